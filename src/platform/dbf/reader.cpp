/*
 * Turns the records of a DBF table into QVariant values. Opening parses the header, settles the
 * code page and opens the memo file when a field needs one; the later calls rely on that state. A
 * record is found by its index from the header and record lengths, and a field is a slice of it
 * that decode() converts by type, with memo_of() following memo pointers. The null flag is looked
 * at before the field's own bytes. Failures travel back as texts that name the file, and for a bad
 * value also the record and field.
 */
#include "platform/dbf/reader.h"

#include "platform/db/field_rules.h"
#include "platform/dbf/bytes.h"
#include "platform/dbf/code_page.h"
#include "platform/dbf/files.h"
#include "platform/text/text.h"

#include <QDateTime>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <cstring>

namespace qaltin::dbf {

namespace {

// The largest header the format can record (its length is a 16-bit number).
constexpr qint64 max_header = 65535;

// Drops trailing blanks and zero bytes without copying. For "AB" and ten blanks, one word step
// takes the length from 12 to 4 and the byte loop takes it to 2.
QByteArrayView trim_right(QByteArrayView b)
{
    qsizetype n = b.size();
    // Text fields are mostly padding: eight blanks at a time first.
    constexpr quint64 eight_blanks = 0x2020202020202020ull;
    // The word is loaded with memcpy because its address in the record need not be aligned.
    for (quint64 word = 0; n >= 8 && (std::memcpy(&word, b.data() + n - 8, 8), word == eight_blanks);)
        n -= 8;
    while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\0'))
        --n;
    return b.first(n);
}

// Only blanks are dropped at the front; zero bytes there stay and make a number fail to parse.
QByteArrayView trim(QByteArrayView b)
{
    b = trim_right(b);
    qsizetype i = 0;
    while (i < b.size() && b[i] == ' ')
        ++i;
    return b.sliced(i);
}

bool all_of(QByteArrayView b, char c)
{
    for (char x : b)
        if (x != c)
            return false;
    return true;
}

// A date field's yyyymmdd; an invalid date when it names no day. Eight digits are read
// directly; anything else (blanks within a part, signs) as numbers of their own.
QDate date_of(QByteArrayView b)
{
    int part[3] = {};
    const int width[3] = {4, 2, 2};
    qsizetype at = 0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < width[i]; ++k, ++at) {
            if (at >= b.size() || b[at] < '0' || b[at] > '9') {
                // The first character that is no digit discards the parts read so far and parses
                // the whole field again: "2024 1 5" gives the fifth of January 2024.
                bool ok_y = false, ok_m = false, ok_d = false;
                const QDate d(b.sliced(0, 4).toInt(&ok_y), b.sliced(4, 2).toInt(&ok_m), b.sliced(6, 2).toInt(&ok_d));
                return ok_y && ok_m && ok_d ? d : QDate();
            }
            part[i] = part[i] * 10 + (b[at] - '0');
        }
    return QDate(part[0], part[1], part[2]);
}

// A number of the usual form [-]digits[.digits] with at most 15 digits in all: both its
// digits as a whole number and the power of ten are exact doubles, so their quotient is the
// correctly rounded value, the same double a full parse gives. False for any other form.
bool short_decimal(const char* p, const char* end, double& out)
{
    // The index is the count of decimals, which cannot pass the 15 digits allowed, so it stays
    // within the 16 entries.
    static constexpr double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // "-12.50" collects 1250 with two decimals; 1250 / 100 gives 12.5, and the sign is put on
    // last.
    qint64 digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + (*p - '0');
            decimals += point;
            // Leading zeros count too, so a zero-padded number of 16 digits goes to the full
            // parse.
            if (++count > 15)
                return false;
        } else if (*p == '.' && !point && count > 0) {
            point = true;
        } else {
            return false;
        }
    }
    // A lone sign and a number ending in its point, such as "12.", are left to the full parse.
    if (count == 0 || (point && decimals == 0))
        return false;
    const double v = double(digits) / tens[decimals];
    out = negative ? -v : v;
    return true;
}

// Only these fields need a code page, so a table without them opens even when its mark is unknown.
bool is_text_field(const field& f)
{
    return !f.binary && (f.def.type == db::field_type::character || f.def.type == db::field_type::memo);
}

}  // namespace

result<std::unique_ptr<reader>> reader::open(const QString& path, const read_options& options)
{
    using R = result<std::unique_ptr<reader>>;
    auto file = mapped_file::open(path);
    if (!file)
        return R::failure(QStringLiteral("A(z) „%1” DBF állomány nem nyitható meg: %2").arg(path, file.error()));
    std::unique_ptr<reader> r(new reader);
    r->path_ = path;
    r->file_ = std::move(*file);
    // The header is copied once: it is small, and parsing it must not depend on a mapping.
    const QByteArray head = r->file_->view(0, max_header).toByteArray();
    auto l = parse_header(head, r->file_->size(), path);
    if (!l)
        return R::failure(l.error());
    r->layout_ = std::move(*l);

    bool has_text = false;
    for (const auto& f : r->layout_.fields)
        has_text = has_text || is_text_field(f);
    // The caller's code page wins over the mark in the file. A mark of 0 means the file names
    // none, and the caller's fallback is used; a result of 0 after this means the page is unknown.
    const quint8 mark = r->layout_.code_page_mark;
    if (options.code_page > 0)
        r->code_page_ = options.code_page;
    else if (mark == 0)
        r->code_page_ = options.unmarked_code_page;
    else
        r->code_page_ = code_page_for_mark(mark);
    if (has_text && r->code_page_ == 0)
        return R::failure(file_error(path, QStringLiteral("a fejléc ismeretlen kódlapjelet (%1) tartalmaz; adja meg a tábla kódlapját.")
                                               .arg(hex_byte(mark))));
    if (has_text && !text::code_page_supported(r->code_page_))
        return R::failure(file_error(path, QStringLiteral("a tábla a(z) %1 kódlapon íródott, ezt a program nem tudja olvasni.")
                                               .arg(r->code_page_)));
    r->text_table_ = text::single_byte_table(r->code_page_);

    if (r->layout_.has_memo_fields()) {
        const quint8 v = r->layout_.version;
        // The version byte picks the memo format; anything but the two DBT versions is first taken
        // as FPT.
        memo_kind kind = v == 0x83 ? memo_kind::dbt3 : v == 0x8B ? memo_kind::dbt4 : memo_kind::fpt;
        QString memo = sibling_path(path, QFileInfo(path).suffix().compare(u"dbc", Qt::CaseInsensitive) == 0
                                              ? QStringLiteral("dct")
                                              : kind == memo_kind::fpt ? QStringLiteral("fpt") : QStringLiteral("dbt"));
        // Version 0x03 does not tell which memo format is used, so the file on disk decides: the
        // FPT is tried first, then a dBase III DBT. If neither exists, the error below names the
        // DBT.
        if (v == 0x03 && !QFileInfo::exists(memo)) {
            memo = sibling_path(path, QStringLiteral("dbt"));
            kind = memo_kind::dbt3;
        }
        if (!QFileInfo::exists(memo))
            return R::failure(file_error(path, QStringLiteral("a tábla memóállománya („%1”) hiányzik.").arg(memo)));
        auto m = memo_reader::open(memo, kind);
        if (!m)
            return R::failure(QStringLiteral("A(z) „%1” memóállomány hibás: %2").arg(memo, m.error()));
        r->memo_ = std::move(*m);
    }
    return r;
}

reader::~reader() = default;

QString reader::memo_path() const
{
    return memo_ ? memo_->path() : QString();
}

// An index past the record count gives an empty view. The position is computed in 64 bits, since
// index times record length can exceed 32. Where the table is neither mapped nor read whole, the
// view holds only until the next record is fetched.
QByteArrayView reader::raw(quint32 index) const
{
    if (index >= layout_.record_count)
        return {};
    return file_->view(layout_.header_length + qint64(index) * layout_.record_length, layout_.record_length);
}

QByteArrayView reader::raw(quint32 index, int f) const
{
    const QByteArrayView r = raw(index);
    if (r.isEmpty() || f < 0 || f >= layout_.fields.size())
        return {};
    const field& fd = layout_.fields[f];
    // The offset counts from the start of the record, deleted flag included, so it is used as it
    // stands.
    return r.sliced(fd.offset, fd.def.width);
}

// A record that does not exist counts as not deleted.
bool reader::deleted(quint32 index) const
{
    const QByteArrayView r = raw(index);
    return !r.isEmpty() && r[0] == '*';
}

// Record numbers in the texts start from 1, while index starts from 0. The field number must be
// valid, as it is used here unchecked.
QString reader::value_error(quint32 index, int f, const QString& what) const
{
    return file_error(path_, QStringLiteral("a(z) %1. rekord „%2” mezője: %3")
                                 .arg(index + 1).arg(layout_.fields[f].def.name.toLower(), what));
}

result<QVariant> reader::value(quint32 index, int f) const
{
    // The index is widened before 1 is added, so the largest 32-bit index does not show as record
    // 0.
    if (index >= layout_.record_count || f < 0 || f >= layout_.fields.size())
        return result<QVariant>::failure(file_error(path_, QStringLiteral("nincs %1. rekord vagy %2. mező.")
                                                               .arg(qint64(index) + 1).arg(f + 1)));
    const QByteArrayView r = raw(index);
    const field& fd = layout_.fields[f];
    bool is_null = false;
    if (fd.null_bit >= 0) {
        // The flags are packed eight to a byte, lowest bit first: null_bit 10 is bit 2 of the
        // second byte.
        const quint8 flags = quint8(r[layout_.null_flags_offset + fd.null_bit / 8]);
        is_null = (flags >> (fd.null_bit % 8)) & 1;
    }
    QVariant v;
    if (QString error = decode(index, f, r.sliced(fd.offset, fd.def.width), is_null, v); !error.isEmpty())
        return result<QVariant>::failure(std::move(error));
    return v;
}

// Fetches the record once and decodes its fields from that one view. The first field that fails
// makes the whole read fail, and no partial record is returned.
result<record> reader::read(quint32 index) const
{
    record out;
    if (index >= layout_.record_count)
        return result<record>::failure(file_error(path_, QStringLiteral("nincs %1. rekord.").arg(qint64(index) + 1)));
    // The memo file has a buffer of its own, so the view stays valid while memos are read.
    const QByteArrayView r = raw(index);
    out.deleted = r[0] == '*';
    out.values = QVariantList(layout_.fields.size());
    // The list already has its full size, so decode() can write each value into its slot through
    // this pointer.
    QVariant* values = out.values.data();
    for (int f = 0; f < layout_.fields.size(); ++f) {
        const field& fd = layout_.fields[f];
        bool is_null = false;
        if (fd.null_bit >= 0)
            is_null = (quint8(r[layout_.null_flags_offset + fd.null_bit / 8]) >> (fd.null_bit % 8)) & 1;
        if (QString error = decode(index, f, r.sliced(fd.offset, fd.def.width), is_null, values[f]); !error.isEmpty())
            return result<record>::failure(std::move(error));
    }
    return out;
}

// Converts the bytes b of one field into out. The answer is an error text, empty on success; out
// is set only on success. Callers must have checked index and f, and b must be the full width of
// the field, because the binary types read fixed positions in it.
QString reader::decode(quint32 index, int f, QByteArrayView b, bool is_null, QVariant& out) const
{
    using db::field_type;
    const field& fd = layout_.fields[f];
    // The value goes straight into its place, with no result to move it through.
    const auto set = [&out](QVariant&& v) {
        out.swap(v);
        return QString();
    };
    // Decided before the bytes are looked at, so whatever a null field holds cannot cause an
    // error.
    if (is_null)
        return set(QVariant());
    auto bad = [&](const QString& what) { return value_error(index, f, what); };
    auto shown = [&](QByteArrayView v) { return QString::fromLatin1(v.data(), v.size()); };
    switch (fd.def.type) {
    case field_type::character:
        // Binary fields keep their full width, trailing blanks and zero bytes included, as these
        // may be data.
        if (fd.binary)
            return set(QVariant(b.toByteArray()));
        if (text_table_)
            return set(QVariant(text::decode(trim_right(b), *text_table_)));
        return set(QVariant(text::decode(trim_right(b).toByteArray(), code_page_)));
    case field_type::numeric:
    case field_type::floating: {
        const QByteArrayView t = trim(b);
        // A blank number is no error; db::blank_value() settles from the field definition what it
        // yields.
        if (t.isEmpty())
            return set(db::blank_value(fd.def));
        // Parsed in place: a large tile is read number by number.
        const char* first = t.data();
        const char* last = first + t.size();
        // std::from_chars does not accept a leading plus sign.
        if (*first == '+')
            ++first;
        // Whole numbers are tried as integers first, because a double loses digits above 2^53. The
        // parse must reach the end: "12.5" stops at the point, goes on to the double path and is
        // rounded to 13.
        if (fd.def.decimals == 0) {
            qlonglong n = 0;
            const auto [end, ec] = std::from_chars(first, last, n);
            if (ec == std::errc() && end == last)
                return set(QVariant(n));
        }
        double d = 0;
        if (short_decimal(first, last, d)) {
            if (fd.def.decimals == 0)
                return set(QVariant(qlonglong(std::llround(d))));
            return set(QVariant(d));
        }
        // Takes what short_decimal() refuses, such as exponents and numbers of more than 15
        // digits.
        auto [end, ec] = std::from_chars(first, last, d);
        if (ec != std::errc() || end != last) {
            // Some writers put a decimal comma.
            QByteArray copy(first, last - first);
            // "3,5" stops at the comma above and is parsed again as 3.5. With a thousands point,
            // "1.234,5" becomes "1.234.5" and is refused.
            copy.replace(',', '.');
            const auto [e2, ec2] = std::from_chars(copy.cbegin(), copy.cend(), d);
            if (ec2 != std::errc() || e2 != copy.cend() || !std::isfinite(d))
                return bad(QStringLiteral("„%1” nem szám.").arg(shown(b)));
        }
        // std::from_chars also reads "inf" and "nan" as numbers; they are refused here.
        if (!std::isfinite(d))
            return bad(QStringLiteral("„%1” nem szám.").arg(shown(b)));
        // The limit lies just under the largest 64-bit integer, so the rounding cannot overflow.
        // Larger values stay doubles.
        if (fd.def.decimals == 0 && std::fabs(d) < 9.2e18)
            return set(QVariant(qlonglong(std::llround(d))));
        return set(QVariant(d));
    }
    case field_type::integer:
        return set(QVariant(qlonglong(bytes::le32s(b.data()))));
    case field_type::double_:
        return set(QVariant(bytes::le_double(b.data())));
    case field_type::currency:
        // Currency is stored as a whole number of ten-thousandths: 123456 is 12.3456.
        return set(QVariant(double(bytes::le64s(b.data())) / 10000.0));
    case field_type::logical:
        switch (b[0]) {
        case 'T': case 't': case 'Y': case 'y': return set(QVariant(true));
        // Unset marks (blank, '?' and zero byte) read as false, not as null.
        case 'F': case 'f': case 'N': case 'n': case ' ': case '?': case '\0': return set(QVariant(false));
        default: return bad(QStringLiteral("„%1” nem logikai érték.").arg(shown(b)));
        }
    case field_type::date: {
        // An unfilled date becomes null; other bytes that name no day are an error.
        if (all_of(b, ' ') || all_of(b, '0') || all_of(b, '\0'))
            return set(QVariant());
        const QDate d = date_of(b);
        if (!d.isValid())
            return bad(QStringLiteral("„%1” nem dátum.").arg(shown(b)));
        return set(QVariant(d));
    }
    case field_type::datetime: {
        if (all_of(b, ' ') || all_of(b, '\0'))
            return set(QVariant());
        // The first four bytes are a Julian day number, the last four the milliseconds since
        // midnight.
        const qint32 day = bytes::le32s(b.data());
        const quint32 ms = bytes::le32(b.data() + 4);
        const QDate d = QDate::fromJulianDay(day);
        if (day <= 0 || !d.isValid() || ms >= 86400000u)
            return bad(QStringLiteral("érvénytelen időpont (nap %1, ezredmásodperc %2).").arg(day).arg(ms));
        // The table engine keeps whole seconds; stored milliseconds may be off by one.
        const quint32 secs = (ms + 500) / 1000;
        // Rounding can reach the end of the day: 86399500 ms gives 86400 seconds. The date must
        // then move on, because QTime::addSecs() wraps to midnight and would leave the old day.
        if (secs >= 86400)
            return set(QVariant(QDateTime(d.addDays(1), QTime(0, 0))));
        return set(QVariant(QDateTime(d, QTime(0, 0).addSecs(int(secs)))));
    }
    case field_type::memo:
    case field_type::general: {
        auto m = memo_of(index, f, b);
        // The text from memo_of() already names the file, record and field, so it is passed on
        // without bad().
        if (!m)
            return m.error();
        if (fd.def.type == field_type::general || fd.binary)
            return set(QVariant(*m));
        return set(QVariant(text::decode(*m, code_page_)));
    }
    }
    return bad(QStringLiteral("ismeretlen mezőtípus."));
}

// Reads the memo a field points to. Visual FoxPro keeps the block number as four binary bytes, the
// other dialects as decimal text, where a blank field means block 0 and so an empty memo. It must
// be called only for memo and general fields, since memo_ is opened only when the table has memo
// fields.
result<QByteArray> reader::memo_of(quint32 index, int f, QByteArrayView b) const
{
    using R = result<QByteArray>;
    quint32 block = 0;
    if (layout_.kind == dialect::visual_foxpro) {
        block = bytes::le32(b.data());
    } else {
        const QByteArrayView t = trim(b);
        bool ok = true;
        if (!t.isEmpty())
            block = t.toUInt(&ok);
        if (!ok)
            return R::failure(value_error(index, f, QStringLiteral("a memó mutatója („%1”) nem szám.")
                                                        .arg(QString::fromLatin1(b.data(), b.size()))));
    }
    auto m = memo_->read(block);
    if (!m)
        return R::failure(value_error(index, f, m.error()));
    return m;
}

// Gives the memo's bytes without decoding text, whether or not the field is binary. It does not
// look at the null flag.
result<QByteArray> reader::memo_bytes(quint32 index, int f) const
{
    const QByteArrayView b = raw(index, f);
    // A field number out of range is given a type that is no memo, so the test below refuses it.
    const auto t = f >= 0 && f < layout_.fields.size() ? layout_.fields[f].def.type : db::field_type::character;
    if (b.isEmpty() || (t != db::field_type::memo && t != db::field_type::general))
        return result<QByteArray>::failure(file_error(path_, QStringLiteral("nincs %1. rekord vagy %2. memómező.")
                                                                 .arg(qint64(index) + 1).arg(f + 1)));
    return memo_of(index, f, b);
}

}  // namespace qaltin::dbf
