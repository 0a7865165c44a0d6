#include "platform/xml/encoding_rule.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>

namespace qaltin::platform::xml {

namespace {

bool is_c1(unsigned char b)
{
    return b >= 0x80 && b <= 0x9F;
}

// The names the parser and iconv take for ISO-8859-2, upper-cased.
bool latin2_name(const QByteArray& upper)
{
    static const std::array<const char*, 9> names = {"ISO-8859-2", "ISO_8859-2",  "ISO8859-2",      "ISO88592",     "ISO_8859-2:1987",
                                                     "LATIN2",     "L2",          "ISO-IR-101",     "CSISOLATIN2"};
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return upper == n; });
}

}  // namespace

std::optional<encoding_refusal> check_head(QByteArrayView first_bytes)
{
    const QByteArrayView head = first_bytes.first(std::min<qsizetype>(first_bytes.size(), 4));
    const bool utf16_mark = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
    // Markup never holds a zero byte: one among the first characters is the high half of a
    // 16- or 32-bit character ("<\0?\0", "\0\0\0<" and the like, with or without a mark).
    const bool zero = head.contains('\0');
    if (!utf16_mark && !zero)
        return std::nullopt;
    return encoding_refusal{1, QStringLiteral("Az XML fájl 16 vagy 32 bites (UTF-16, UCS-4) kódolású, a program csak 8 bites "
                                              "kódolású (ISO-8859-2 vagy UTF-8) XML fájlt olvas be.")};
}

bool declares_latin2(QByteArrayView head)
{
    QByteArrayView h = head;
    if (h.startsWith("\xEF\xBB\xBF"))
        h = h.sliced(3);
    if (!h.startsWith("<?xml"))
        return false;
    const qsizetype end = h.indexOf("?>");
    const QByteArray decl = (end < 0 ? h : h.first(end)).toByteArray();
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return false;
    qsizetype i = at + 8;
    const auto blanks = [&] {
        while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n'))
            ++i;
    };
    blanks();
    if (i >= decl.size() || decl[i] != '=')
        return false;
    ++i;
    blanks();
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return false;
    const char quote = decl[i++];
    const qsizetype close = decl.indexOf(quote, i);
    if (close < 0)
        return false;
    return latin2_name(decl.mid(i, close - i).toUpper());
}

std::optional<encoding_refusal> check_latin2_chunk(QByteArrayView bytes, qint64& line_counter)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    // Most pieces hold no C1 byte at all: a run of 64 bytes is looked at as one (a loop the
    // compiler widens), and only a run that holds one is searched byte by byte.
    constexpr qsizetype run = 64;
    qsizetype found = -1;
    for (qsizetype i = 0; i < n && found < 0; i += run) {
        const qsizetype m = std::min(run, n - i);
        unsigned any = 0;
        for (qsizetype k = 0; k < m; ++k)
            any |= unsigned(static_cast<unsigned char>(p[i + k] - 0x80) < 0x20);
        if (any)
            for (qsizetype k = 0; k < m; ++k)
                if (is_c1(p[i + k])) {
                    found = i + k;
                    break;
                }
    }
    const qsizetype counted = found < 0 ? n : found;
    qint64 lines = 0;
    for (const unsigned char* nl = p; (nl = static_cast<const unsigned char*>(std::memchr(nl, '\n', size_t(p + counted - nl)))) != nullptr;
         ++nl)
        ++lines;
    line_counter += lines;
    if (found < 0)
        return std::nullopt;
    return encoding_refusal{line_counter,
                            QStringLiteral("Az XML fájl a(z) %1. sorában vezérlőkarakter (0x%2 bájt) áll, ami ISO-8859-2 kódolásban nem "
                                           "jelent betűt: a fájl ISO-8859-2 kódolásúnak mondja magát, de a szövege valószínűleg UTF-8 "
                                           "kódolású. A fájl fejében a valódi kódolását kell megadni.")
                                .arg(line_counter)
                                .arg(QString::number(p[found], 16).toUpper())};
}

qint64 latin2_checked_file::readData(char* data, qint64 max)
{
    const qint64 got = QFile::readData(data, max);
    if (got > 0 && !refusal)
        refusal = check_latin2_chunk(QByteArrayView(data, got), line_);
    return refusal ? -1 : got;
}

}  // namespace qaltin::platform::xml
