#include "platform/text/text.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

namespace qaltin::text {

QString format_date(const QDate& date)
{
    return date.isValid() ? date.toString(u"yyyy.MM.dd") : QString();
}

QString format_datetime(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(u"yyyy.MM.dd HH:mm:ss") : QString();
}

std::optional<QDate> parse_date(const QString& text)
{
    const QString t = text.trimmed();
    for (const auto* fmt : {u"yyyy.MM.dd", u"yyyy.M.d", u"yyyy-MM-dd", u"yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QString::fromUtf16(fmt));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

namespace {
// Whole powers of ten up to 10^22 are exact doubles, as pow gives them.
constexpr double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimals of the shortest text that reads back as `value`: 2.675 has 3, 999999999999999
// none, 1200 has -2 (a whole number of hundreds).
int decimals_of(double value)
{
    char buf[40];
    const char* const begin = buf;
    const char* const end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    const char* const e = std::find(begin, end, 'e');
    const char* const point = std::find(begin, e, '.');
    const int fraction = point == e ? 0 : int(e - point - 1);
    int exponent = 0;
    if (e != end)
        (void)std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    return fraction - exponent;
}

}  // namespace

double round_to(double value, int decimals)
{
    // Zero keeps its sign, as every value without more decimals than asked stays as it is.
    if (!std::isfinite(value) || value == 0.0)
        return value;
    // Round the decimal representation, not the binary one: 2.675 with 2 decimals is 2.68. The
    // nudge over the binary error stays far below half a unit even where the product keeps only
    // a few binary digits of its fraction.
    const auto rounded = [value](double scale) {
        const double scaled = value * scale;
        const double eps = std::min(std::fabs(scaled) * 4 * std::numeric_limits<double>::epsilon(), 1.0 / 64);
        return std::round(scaled + (scaled >= 0 ? eps : -eps)) / scale;
    };
    const bool exact_scale = decimals >= 0 && decimals < int(std::size(tens));
    // Below 2^51 the product with an exact power of ten misses the whole number of a value with
    // no more decimals than asked by less than half a unit, nudge included, and the quotient
    // gives that value back, every digit of it.
    if (exact_scale && std::fabs(value * tens[decimals]) < 0x1p51)
        return rounded(tens[decimals]);
    // Beyond, the product would lose the last digits of such a value (999999999999999.0 with two
    // decimals became 10^15): it stays as it is, as does one whose magnitude leaves no room for
    // the decimals.
    if (decimals_of(value) <= decimals)
        return value;
    return rounded(exact_scale ? tens[decimals] : std::pow(10.0, decimals));
}

QString format_number(double value, int decimals)
{
    return format_rounded(round_to(value, decimals), decimals);
}

namespace {

// The values format_rounded writes from their digits.
bool written_from_digits(double rounded, int decimals)
{
    return decimals >= 0 && decimals <= 15 && std::isfinite(rounded) && std::fabs(rounded * tens[decimals]) < 1.0e15;
}

}  // namespace

qsizetype format_rounded_size(double rounded, int decimals)
{
    if (!written_from_digits(rounded, decimals))
        return format_rounded(rounded, decimals).size();
    const long long whole = std::llround(rounded * tens[decimals]);
    unsigned long long u = whole < 0 ? 0ULL - static_cast<unsigned long long>(whole) : static_cast<unsigned long long>(whole);
    for (int i = 0; i < decimals; ++i)
        u /= 10;
    qsizetype digits = 1;
    for (; u >= 10; u /= 10)
        ++digits;
    return (whole < 0 ? 1 : 0) + digits + (decimals > 0 ? decimals + 1 : 0);
}

QString format_rounded(double rounded, int decimals)
{
    // A value of at most 15 digits is written from its digits as a whole number: the
    // rounding left it within a hair of one (far below half a unit of its last digit, while
    // the digits stay under 10^15), so the fixed form shows exactly those digits. Others go
    // the general way.
    if (!written_from_digits(rounded, decimals))
        return QString::number(rounded, 'f', decimals);
    const long long whole = std::llround(rounded * tens[decimals]);
    unsigned long long u = whole < 0 ? 0ULL - static_cast<unsigned long long>(whole) : static_cast<unsigned long long>(whole);
    char digits[40];
    char* const end = digits + sizeof digits;
    char* p = end;
    for (int i = 0; i < decimals; ++i, u /= 10)
        *--p = char('0' + u % 10);
    if (decimals > 0)
        *--p = '.';
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (whole < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

std::optional<double> parse_number(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace {

// The plain form that most numbers take (an optional sign, at most 19 digits with or without
// the decimal mark, no exponent), read without building a text: no such number can overflow
// or underflow, and the conversion rounds correctly as QString::toDouble does, so the value is
// the same to the last bit. Anything else is nullopt and goes the general way.
std::optional<double> plain_numeric_value(const QString& text, QChar decimal_mark)
{
    constexpr qsizetype most_digits = 19;
    char buf[most_digits + 3];
    std::size_t len = 0;
    const QChar* c = text.constData();
    const QChar* const end = c + text.size();
    while (c != end && (*c == u' ' || *c == u'\t'))
        ++c;
    if (c != end && (*c == u'+' || *c == u'-')) {
        if (*c == u'-')
            buf[len++] = '-';
        ++c;
    }
    qsizetype digits = 0, before_mark = -1;
    for (; c != end; ++c) {
        const char16_t u = c->unicode();
        if (u >= u'0' && u <= u'9') {
            if (++digits > most_digits)
                return std::nullopt;
            buf[len++] = char(u);
        } else if (*c == decimal_mark && before_mark < 0) {
            before_mark = digits;
            buf[len++] = '.';
        } else {
            break;
        }
    }
    // Digits on both sides of the mark, as in "0.5": ".5" and "5." go the general way.
    if (digits == 0 || before_mark == 0 || before_mark == digits)
        return std::nullopt;
    // What follows the number is ignored, except a letter of an exponent.
    if (c != end && (*c == u'E' || *c == u'e'))
        return std::nullopt;
    double v = 0;
    const auto [at, ec] = std::from_chars(buf, buf + len, v);
    if (ec != std::errc() || at != buf + len)
        return std::nullopt;
    return v;
}

}  // namespace

double numeric_value(const QString& text, QChar decimal_mark)
{
    if (const auto v = plain_numeric_value(text, decimal_mark))
        return *v;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    QString number;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        number += text.at(i++);
    qsizetype digits = 0;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        number += text.at(i++);
        ++digits;
    }
    if (i < n && text.at(i) == decimal_mark) {
        ++i;
        number += u'.';
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            number += text.at(i++);
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent counts only when digits follow it.
    if (i + 1 < n && (text.at(i) == u'E' || text.at(i) == u'e')) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (text.at(j) == u'+' || text.at(j) == u'-')
            exponent += text.at(j++);
        qsizetype exp_digits = 0;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
            exponent += text.at(j++);
            ++exp_digits;
        }
        if (exp_digits > 0)
            number += exponent;
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString str(double n, int width, int decimals)
{
    for (int d = std::max(decimals, 0); d >= 0; --d) {
        const QString s = format_number(n, d);
        if (s.size() <= width)
            return s.rightJustified(width, u' ');
    }
    return format_number(n, 0);
}

QString zero_pad(const QString& code, int width)
{
    const QString c = code.trimmed();
    return c.size() >= width ? c : c.rightJustified(width, u'0');
}

QString zero_pad(qint64 number, int width)
{
    if (number < 0)
        return u'-' + zero_pad(QString::number(-number), width - 1);
    return zero_pad(QString::number(number), width);
}

qint64 code_number(const QString& code)
{
    const double v = numeric_value(code);
    return std::fabs(v) < 9.0e18 ? qint64(v) : 0;
}

QString rtrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n);
}

QString rtrim_space(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

QString pad(const QString& s, int width, bool left_align, QChar fill)
{
    if (s.size() >= width)
        return left_align ? s.left(width) : s.right(width);
    return left_align ? s.leftJustified(width, fill) : s.rightJustified(width, fill);
}

namespace {

QTextCodec* lookup_codec(int code_page)
{
    switch (code_page) {
    case 437: return QTextCodec::codecForName("IBM437");
    case 850: return QTextCodec::codecForName("IBM850");
    case 852: return QTextCodec::codecForName("IBM852");
    case 1250: return QTextCodec::codecForName("windows-1250");
    case 1252: return QTextCodec::codecForName("windows-1252");
    case 28592: return QTextCodec::codecForName("ISO-8859-2");
    case 65001: return QTextCodec::codecForName("UTF-8");
    default: return nullptr;
    }
}

// Looking a codec up by name costs more than converting a short text, so each page is
// looked up once.
QTextCodec* codec_for(int code_page)
{
    static QHash<int, QTextCodec*> cache;
    const auto it = cache.constFind(code_page);
    if (it != cache.constEnd())
        return it.value();
    QTextCodec* c = lookup_codec(code_page);
    cache.insert(code_page, c);
    return c;
}

// The pages whose every byte is one character.
constexpr int single_byte_pages[] = {437, 850, 852, 1250, 1252, 28592};

}  // namespace

const byte_table* single_byte_table(int code_page)
{
    struct entry {
        std::once_flag made;
        byte_table table{};
        bool usable = false;
    };
    static entry entries[std::size(single_byte_pages)];
    const auto* page = std::find(std::begin(single_byte_pages), std::end(single_byte_pages), code_page);
    if (page == std::end(single_byte_pages))
        return nullptr;
    entry& e = entries[page - std::begin(single_byte_pages)];
    std::call_once(e.made, [&e, code_page] {
        QTextCodec* c = lookup_codec(code_page);
        if (!c)
            return;
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString one = c->toUnicode(&byte, 1);
            if (one.size() != 1)
                return;
            e.table[b] = one.at(0).unicode();
        }
        e.usable = true;
    });
    return e.usable ? &e.table : nullptr;
}

QString decode(QByteArrayView bytes, const byte_table& table)
{
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(table[uchar(bytes[i])]);
    return s;
}

bool code_page_supported(int code_page)
{
    return codec_for(code_page) != nullptr;
}

namespace {

// What each character of a single-byte page becomes, asked of the codec once and kept: the
// codec makes a converter of its own for every call, which costs more than converting a
// field, and on these pages a text converts character by character (a character the codec
// leaves out, as it leaves out the invisible format characters, gives no byte). A cell is 0
// until asked; a character the codec writes as more than one byte has its text asked whole.
constexpr std::uint16_t cell_known = 0x8000, cell_encodable = 0x4000, cell_byte = 0x2000, cell_whole = 0x1000;

std::atomic<std::uint16_t>* char_cells(int code_page)
{
    struct entry {
        std::once_flag made;
        std::unique_ptr<std::atomic<std::uint16_t>[]> cells;
    };
    static entry entries[std::size(single_byte_pages)];
    const auto* page = std::find(std::begin(single_byte_pages), std::end(single_byte_pages), code_page);
    if (page == std::end(single_byte_pages))
        return nullptr;
    entry& e = entries[page - std::begin(single_byte_pages)];
    std::call_once(e.made, [&e] { e.cells.reset(new std::atomic<std::uint16_t>[0x10000]()); });
    return e.cells.get();
}

std::uint16_t cell_of(const QTextCodec& c, std::atomic<std::uint16_t>* cells, char16_t u)
{
    std::uint16_t v = cells[u].load(std::memory_order_relaxed);
    if (v != 0)
        return v;
    const QChar ch(u);
    const QByteArray b = c.fromUnicode(&ch, 1);
    v = cell_known;
    if (b.size() > 1)
        v |= cell_whole;
    else if (b.size() == 1)
        v |= cell_byte | std::uint16_t(uchar(b[0]));
    if (c.canEncode(ch))
        v |= cell_encodable;
    cells[u].store(v, std::memory_order_relaxed);
    return v;
}

}  // namespace

QByteArray encode(const QString& text, int code_page)
{
    QTextCodec* c = codec_for(code_page);
    if (!c)
        return text.toLatin1();
    std::atomic<std::uint16_t>* cells = char_cells(code_page);
    if (!cells)
        return c->fromUnicode(text);
    QByteArray out(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (const QChar ch : text) {
        if (ch.isSurrogate())
            return c->fromUnicode(text);
        const std::uint16_t v = cell_of(*c, cells, ch.unicode());
        if (v & cell_whole)
            return c->fromUnicode(text);
        if (v & cell_byte)
            out[n++] = char(v & 0xFF);
    }
    out.truncate(n);
    return out;
}

QString decode(const QByteArray& bytes, int code_page)
{
    if (const byte_table* table = single_byte_table(code_page))
        return decode(QByteArrayView(bytes), *table);
    QTextCodec* c = codec_for(code_page);
    if (!c)
        return QString::fromLatin1(bytes);
    return c->toUnicode(bytes);
}

bool encodable(const QString& text, int code_page)
{
    QTextCodec* c = codec_for(code_page);
    if (!c)
        return false;
    std::atomic<std::uint16_t>* cells = char_cells(code_page);
    if (!cells)
        return c->canEncode(text);
    for (const QChar ch : text) {
        if (ch.isSurrogate())
            return c->canEncode(text);
        if (!(cell_of(*c, cells, ch.unicode()) & cell_encodable))
            return false;
    }
    return true;
}

namespace {

// Pairs of (code page 852 byte, code page 1250 byte) of the Hungarian letters.
constexpr std::array<std::array<uchar, 2>, 17> hungarian_letters{{
    {160, 225}, {181, 193}, {130, 233}, {144, 201}, {161, 237}, {214, 205}, {162, 243}, {224, 211}, {148, 246},
    {153, 214}, {139, 245}, {138, 213}, {163, 250}, {233, 218}, {129, 252}, {154, 220}, {235, 219},
}};

using byte_map = std::array<uchar, 256>;

byte_map letter_map(bool from_852)
{
    byte_map m{};
    for (int b = 0; b < 256; ++b)
        m[b] = uchar(b);
    for (const auto& pair : hungarian_letters)
        m[from_852 ? pair[0] : pair[1]] = from_852 ? pair[1] : pair[0];
    if (!from_852) {
        m[244] = 139;  // ô as ő
        m[212] = 138;  // Ô as Ő
    }
    return m;
}

QByteArray map_bytes(QByteArrayView bytes, const byte_map& m)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = char(m[uchar(bytes[i])]);
    return out;
}

}  // namespace

QByteArray pc852win(QByteArrayView bytes)
{
    static const byte_map m = letter_map(true);
    return map_bytes(bytes, m);
}

QByteArray winpc852(QByteArrayView bytes)
{
    static const byte_map m = letter_map(false);
    return map_bytes(bytes, m);
}

}  // namespace qaltin::text
