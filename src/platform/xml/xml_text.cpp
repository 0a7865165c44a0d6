/*
 * Escapes text for XML and turns it into the bytes of a single-byte code page. Escaping measures
 * the growth first, so the target string is sized once and then filled in place. Encoding looks
 * each character up in a table that is built on first use and shared by later calls; file text the
 * table refuses goes to the converter, and after that character by character to numeric
 * references. Escape before encoding, since the "&" of a numeric reference would otherwise be
 * escaped as well.
 */
#include "platform/xml/xml_text.h"

#include "platform/text/text.h"

#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>

namespace qaltin::platform::xml {

namespace {

constexpr int iso_8859_2 = 28592;

// The entity of a character that the markup reserves; null for any other.
const char16_t* entity_of(char16_t c)
{
    switch (c) {
    case u'&': return u"&amp;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'"': return u"&quot;";
    case u'\'': return u"&apos;";
    default: return nullptr;
    }
}

// The byte of every character a single-byte code page holds, 0 for the others (the byte 0
// stands for U+0000 only).
using byte_table = std::array<unsigned char, 0x10000>;

byte_table bytes_of(int code_page)
{
    // The table is the decoder turned round: each byte is decoded and kept only if it gives one
    // character that encodes back to the same byte. If two bytes give the same character, the
    // lower one stays. Byte 0 is skipped because its entry is 0 already.
    byte_table t{};
    for (int b = 1; b < 256; ++b) {
        const QString c = text::decode(QByteArray(1, char(b)), code_page);
        if (c.size() == 1 && c.at(0) != QChar::ReplacementCharacter && t[c.at(0).unicode()] == 0 &&
            text::encode(c, code_page) == QByteArray(1, char(b)))
            t[c.at(0).unicode()] = static_cast<unsigned char>(b);
    }
    return t;
}

const byte_table& table_of(int code_page)
{
    // Both tables are built at the first call, whichever code page is asked for. Any number other
    // than 1250 gets the ISO-8859-2 table, so a third code page needs its own branch here.
    static const byte_table iso = bytes_of(iso_8859_2);
    static const byte_table windows = bytes_of(1250);
    return code_page == 1250 ? windows : iso;
}

}  // namespace

qsizetype entity_growth(QStringView value)
{
    // An entity replaces its character, hence the minus one: "a<b" grows by 3, as the four
    // characters of "&lt;" take the place of one.
    qsizetype extra = 0;
    for (const QChar c : value)
        if (const char16_t* e = entity_of(c.unicode()))
            extra += std::char_traits<char16_t>::length(e) - 1;
    return extra;
}

// Checks no bounds and writes no terminator; the caller provides exactly value.size() +
// entity_growth(value) characters.
QChar* put_escaped(QChar* out, QStringView value)
{
    for (const QChar c : value) {
        if (const char16_t* e = entity_of(c.unicode())) {
            for (; *e; ++e)
                *out++ = QChar(*e);
        } else {
            *out++ = c;
        }
    }
    return out;
}

void append_escaped(QString& to, QStringView value)
{
    // The old length is taken before the resize and data() after it, because resizing may move the
    // buffer. For the same reason the value must not be a view into the string being extended.
    const qsizetype at = to.size();
    to.resize(at + value.size() + entity_growth(value));
    put_escaped(to.data() + at, value);
}

QString escape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    append_escaped(out, value);
    return out;
}

std::optional<QByteArray> encode_by_table(const QString& text, int code_page)
{
    const byte_table& bytes = table_of(code_page);
    QByteArray out(text.size(), Qt::Uninitialized);
    char* to = out.data();
    const QChar* from = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Both code pages keep ASCII as it is: a run of it goes through without the table.
        constexpr qsizetype run = 16;
        while (i + run <= n) {
#if defined(__SSE2__)
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 8));
            // The mask keeps the bits above 0x7f of both halves at once: "á" (0x00e1) leaves
            // 0x0080, so its lane is not zero and the run stops. A run passes only when all lanes
            // compare equal to zero, which gives the full 0xffff.
            const __m128i beyond = _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi16(short(0xff80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xffff)
                break;
            // Packing narrows sixteen UTF-16 units to sixteen bytes; values below 0x80 come
            // through the saturation unchanged.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(low, high));
#else
            char16_t any = 0;
            for (qsizetype k = 0; k < run; ++k)
                any |= from[i + k].unicode();
            if (any >= 0x80)
                break;
            for (qsizetype k = 0; k < run; ++k)
                to[k] = char(from[i + k].unicode());
#endif
            to += run;
            i += run;
        }
        // A text whose length the runs use up, such as 32 ASCII characters, ends here; going on
        // would read and write past its last character.
        if (i == n)
            break;
        const char16_t c = from[i].unicode();
        const unsigned char b = bytes[c];
        // A 0 in the table means "no byte" except for U+0000 itself, so the character has to be
        // looked at too.
        if (b == 0 && c != 0)
            return std::nullopt;
        *to++ = char(b);
    }
    return out;
}

QByteArray encode_file_text(const QString& text)
{
    constexpr int iso_8859_2 = 28592;
    // Most texts are made of the code page's characters alone: byte by byte from the table.
    if (auto fast = encode_by_table(text, iso_8859_2))
        return *fast;
    if (text::encodable(text, iso_8859_2))
        return text::encode(text, iso_8859_2);
    QByteArray out;
    out.reserve(text.size() + 16);
    // Whole code points are needed here, so that a character outside the basic plane gives one
    // reference: U+1F600 becomes "&#128512;" and not two references for its surrogate halves.
    const QList<uint> points = text.toUcs4();
    for (const uint cp : points) {
        const char32_t c = cp;
        const QString one = QString::fromUcs4(&c, 1);
        if (text::encodable(one, iso_8859_2))
            out += text::encode(one, iso_8859_2);
        else
            out += "&#" + QByteArray::number(cp) + ';';
    }
    return out;
}

}  // namespace qaltin::platform::xml
