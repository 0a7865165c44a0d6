/*
 * Turns the header bytes of a DBF table into a layout, and a layout back into header bytes.
 * parse_header picks the dialect from the version byte, walks the field descriptors while adding
 * up their widths, then holds the sums against the lengths in the header and the size of the file.
 * build_header puts the same values at the same positions, but trusts the lengths and offsets
 * already set in the layout. The names kept by field_name are the one state that outlives a call.
 */
#include "platform/dbf/layout.h"

#include "platform/dbf/bytes.h"

#include <string>
#include <unordered_map>
#include <utility>

namespace qaltin::dbf {

namespace {

constexpr quint8 flag_system = 0x01;
constexpr quint8 flag_nullable = 0x02;
constexpr quint8 flag_binary = 0x04;
constexpr quint8 flag_autoinc = 0x08;

// Several version bytes share a dialect. The byte itself stays in layout::version, so build_header
// writes back the one that was read. A byte not listed here makes parse_header refuse the table.
std::optional<dialect> dialect_of(quint8 version)
{
    switch (version) {
    case 0x03:
    case 0x83:
    case 0x8B:
        return dialect::dbase3;
    case 0xF5:
        return dialect::foxpro2;
    case 0x30:
    case 0x31:
    case 0x32:
        return dialect::visual_foxpro;
    default:
        return std::nullopt;
    }
}

// The width a fixed-size type must have in the dialect; 0 when the type's width is free.
int fixed_width(db::field_type t, dialect d)
{
    using db::field_type;
    // A memo or general field holds a block number: 4 binary bytes in Visual FoxPro, 10 digits of
    // text before it. So an 'M' field of width 10 is refused in a 0x30 table and accepted in a
    // 0x03 one.
    switch (t) {
    case field_type::date: return 8;
    case field_type::logical: return 1;
    case field_type::integer: return 4;
    case field_type::double_:
    case field_type::currency:
    case field_type::datetime: return 8;
    case field_type::memo:
    case field_type::general: return d == dialect::visual_foxpro ? 4 : 10;
    default: return 0;
    }
}

// build_header writes the field_type value itself as the type byte, so each enumerator's value has
// to be the letter matched here.
std::optional<db::field_type> type_of(char c, dialect d)
{
    using db::field_type;
    switch (c) {
    case 'C': return field_type::character;
    case 'N': return field_type::numeric;
    case 'F': return field_type::floating;
    case 'D': return field_type::date;
    case 'L': return field_type::logical;
    case 'M': return field_type::memo;
    case 'G': return field_type::general;
    default: break;
    }
    // The letters below count in Visual FoxPro tables alone: a 'B' field in a dBase III table is
    // an unknown type.
    if (d != dialect::visual_foxpro)
        return std::nullopt;
    switch (c) {
    case 'I': return field_type::integer;
    case 'B': return field_type::double_;
    case 'Y': return field_type::currency;
    case 'T': return field_type::datetime;
    default: return std::nullopt;
    }
}

// A descriptor's field name (up to 11 bytes, ended by a zero byte, blanks around it dropped).
// The names met first are made into texts once and shared: a set's tables are opened again
// and again, each with the same few dozen names.
QString field_name(const char* d)
{
    // One list for each thread, so no lock is needed. The key is the raw bytes, before trimming.
    thread_local std::unordered_map<std::string, QString> known;
    // A name may fill all 11 bytes without a zero byte; the limit keeps the type byte that follows
    // out of it.
    std::string raw(d, qstrnlen(d, 11));  // short enough to need no allocation of its own
    if (const auto it = known.find(raw); it != known.end())
        return it->second;
    QString name = QString::fromLatin1(raw.data(), qsizetype(raw.size())).trimmed();
    // The first names met are kept, no more: a user's many tables or a file of made-up names
    // neither grow the list nor change it.
    if (known.size() < 512)
        known.emplace(std::move(raw), name);
    return name;
}

}  // namespace

QString hex_byte(quint8 v)
{
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(2, u'0');
}

QString file_error(const QString& path, const QString& what)
{
    // Both texts go in with one arg call, so a "%2" inside a path is not taken for a place to
    // fill.
    return QStringLiteral("A(z) „%1” DBF állomány hibás: %2").arg(path, what);
}

bool layout::has_memo_fields() const
{
    for (const auto& f : fields)
        if (f.def.type == db::field_type::memo || f.def.type == db::field_type::general)
            return true;
    return false;
}

// Of fields with the same name the first is found, as parse_header does not refuse duplicates. The
// hidden null-flags field is not in the list and cannot be found.
int layout::field_index(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].def.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

db::table_def layout::table_def(const QString& name) const
{
    db::table_def t;
    t.name = name;
    for (const auto& f : fields) {
        db::field_def d = f.def;
        // Lowered in the copy only; the layout keeps the name as the file spells it.
        d.name = d.name.toLower();
        t.fields.append(d);
    }
    return t;
}

// The bytes must reach at least to the 0x0D after the descriptors; file_size is passed separately
// because the records need not be among them. The first rule broken ends the reading.
result<layout> parse_header(const QByteArray& bytes, qint64 file_size, const QString& path)
{
    auto fail = [&](const QString& what) { return result<layout>::failure(file_error(path, what)); };
    if (bytes.size() < header_size)
        return fail(QStringLiteral("a fájl csonka, a %1 bájtos fejléc sem fér el benne.").arg(header_size));
    const char* p = bytes.constData();
    layout l;
    l.version = quint8(p[0]);
    const auto kind = dialect_of(l.version);
    if (!kind)
        return fail(QStringLiteral("ismeretlen táblaváltozat (%1).").arg(hex_byte(l.version)));
    l.kind = *kind;
    // The year counts from 1900: 124 is 2024. An impossible date is no error here: it stays
    // invalid, and build_header then writes today's.
    l.last_update = QDate(1900 + quint8(p[1]), quint8(p[2]), quint8(p[3]));
    l.record_count = bytes::le32(p + 4);
    l.header_length = bytes::le16(p + 8);
    l.record_length = bytes::le16(p + 10);
    l.table_flags = quint8(p[28]);
    l.code_page_mark = quint8(p[29]);

    const bool vfp = l.kind == dialect::visual_foxpro;
    int pos = header_size;
    // Byte 0 of a record is its deletion mark. Widths 10 and 5 give offsets 1 and 11, and a record
    // length of 16.
    int offset = 1;
    int null_bits = 0;
    // Room for as many fields as the header can describe, at most: a table is opened often.
    l.fields.reserve(qMax<qsizetype>(0, (qMin<qsizetype>(bytes.size(), l.header_length) - header_size) / descriptor_size));
    for (;;) {
        // Tested before the byte is read: the given bytes and the header's stated length may each
        // end first.
        if (pos >= bytes.size() || pos >= l.header_length)
            return fail(QStringLiteral("a mezőleírások vége (0x0D) hiányzik a fejlécből."));
        if (quint8(p[pos]) == 0x0D)
            break;
        if (pos + descriptor_size > bytes.size() || pos + descriptor_size > l.header_length)
            return fail(QStringLiteral("a(z) %1. mező leírása csonka.").arg(l.fields.size() + 1));
        const char* d = p + pos;
        const QString fname = field_name(d);
        const char type = d[11];
        const int width = quint8(d[16]);
        const int decimals = quint8(d[17]);
        const quint8 flags = vfp ? quint8(d[18]) : 0;
        pos += descriptor_size;
        if (fname.isEmpty())
            return fail(QStringLiteral("a(z) %1. mezőnek nincs neve.").arg(l.fields.size() + 1));
        if (width == 0)
            return fail(QStringLiteral("a(z) „%1” mező hossza 0.").arg(fname));
        if (vfp && type == '0') {
            // The hidden field whose bits say which nullable fields hold null.
            if (l.null_flags_offset >= 0)
                return fail(QStringLiteral("két null-jelző mező van a fejlécben."));
            // The field takes room in the record, so the offset moves on, but it is not listed
            // among the fields.
            l.null_flags_offset = offset;
            l.null_flags_width = width;
            offset += width;
            continue;
        }
        const auto t = type_of(type, l.kind);
        if (!t)
            return fail(QStringLiteral("a(z) „%1” mező típusa (%2) ismeretlen.")
                            .arg(fname, QChar::isPrint(uchar(type)) ? QString(QLatin1Char(type)) : hex_byte(uchar(type))));
        const int need = fixed_width(*t, l.kind);
        if (need && width != need)
            return fail(QStringLiteral("a(z) „%1” mező hossza (%2) nem illik a(z) %3 típushoz (%4).")
                            .arg(fname).arg(width).arg(QLatin1Char(type)).arg(need));
        field f;
        f.def.name = fname;
        f.def.type = *t;
        f.def.width = width;
        f.def.decimals = decimals;
        f.def.nullable = (flags & flag_nullable) != 0;
        f.def.autoinc = (flags & flag_autoinc) != 0 && *t == db::field_type::integer;
        f.binary = (flags & flag_binary) != 0;
        f.offset = offset;
        if (f.def.autoinc) {
            f.autoinc_next = bytes::le32(d + 19);
            f.autoinc_step = quint8(d[23]);
        }
        // Bits are numbered over the nullable fields alone: nullable, plain, nullable get bits 0,
        // none and 1.
        if (f.def.nullable)
            f.null_bit = null_bits++;
        offset += width;
        l.fields.append(std::move(f));
    }
    if (l.fields.isEmpty())
        return fail(QStringLiteral("a fejléc egy mezőt sem ír le."));
    // Checked after the loop, since the hidden field may follow the fields it serves. Nine
    // nullable fields need a width of 2, as 1 * 8 < 9.
    if (null_bits > 0 && l.null_flags_width * 8 < null_bits)
        return fail(QStringLiteral("a null-jelző mező hiányzik vagy túl rövid."));
    // With at least one field of non-zero width the sum is 2 or more, so this also keeps the
    // division by record_length below from meeting a zero.
    if (offset != l.record_length)
        return fail(QStringLiteral("a fejléc szerinti rekordhossz (%1) nem egyezik a mezők hosszainak összegével (%2).")
                        .arg(l.record_length).arg(offset));
    const int terminator_end = pos + 1;
    if (l.header_length < terminator_end)
        return fail(QStringLiteral("a fejléc hossza (%1) kisebb a mezőleírásokénál (%2).")
                        .arg(l.header_length).arg(terminator_end));
    if (vfp && l.header_length >= terminator_end + backlink_size && bytes.size() >= terminator_end + backlink_size) {
        const char* b = p + terminator_end;
        l.backlink = QString::fromLatin1(b, int(qstrnlen(b, backlink_size)));
    }
    const qint64 data = file_size - l.header_length;
    // Bytes after the last whole record are allowed: 33 bytes of data with records of 16 hold 2,
    // so a count of 2 passes and 3 fails.
    const qint64 complete = data < 0 ? 0 : data / l.record_length;
    if (data < 0 || complete < qint64(l.record_count))
        return fail(QStringLiteral("a fájl csonka: a fejléc szerint %1 rekordja van, de csak %2 teljes rekord fér el benne.")
                        .arg(l.record_count).arg(complete));
    return l;
}

// The caller sets header_length to cover the descriptors, the 0x0D and, for Visual FoxPro, the
// back link: the buffer is made once at that size and filled through plain pointers.
QByteArray build_header(const layout& l)
{
    const bool vfp = l.kind == dialect::visual_foxpro;
    QByteArray out(l.header_length, '\0');
    char* p = out.data();
    p[0] = char(l.version);
    const QDate d = l.last_update.isValid() ? l.last_update : QDate::currentDate();
    p[1] = char(qBound(0, d.year() - 1900, 255));
    p[2] = char(d.month());
    p[3] = char(d.day());
    bytes::put_le32(p + 4, l.record_count);
    bytes::put_le16(p + 8, quint16(l.header_length));
    bytes::put_le16(p + 10, quint16(l.record_length));
    p[28] = char(l.table_flags);
    p[29] = char(l.code_page_mark);

    auto descriptor = [&](char* e, const QByteArray& name, char type, int offset, int width, int decimals,
                          quint8 flags) {
        // At most 10 bytes are copied, so the 11th keeps the buffer's zero and ends the name.
        std::memcpy(e, name.constData(), size_t(qMin<qsizetype>(name.size(), 10)));
        e[11] = type;
        if (vfp)
            bytes::put_le32(e + 12, quint32(offset));
        e[16] = char(width);
        e[17] = char(decimals);
        e[18] = char(flags);
    };
    char* e = p + header_size;
    for (const auto& f : l.fields) {
        quint8 flags = 0;
        if (vfp) {
            if (f.def.nullable)
                flags |= flag_nullable;
            if (f.binary)
                flags |= flag_binary;
            if (f.def.autoinc)
                flags |= flag_autoinc | flag_binary;
        }
        descriptor(e, f.def.name.toUpper().toLatin1(), static_cast<char>(f.def.type), f.offset, f.def.width,
                   f.def.decimals, flags);
        if (f.def.autoinc) {
            bytes::put_le32(e + 19, f.autoinc_next);
            e[23] = char(f.autoinc_step);
        }
        e += descriptor_size;
    }
    // Its descriptor is written last, so its bytes must stand last in the record too: parse_header
    // finds offsets by adding widths in descriptor order, not from the stored ones.
    if (l.null_flags_offset >= 0) {
        descriptor(e, QByteArrayLiteral("_NullFlags"), '0', l.null_flags_offset, l.null_flags_width, 0,
                   flag_system | flag_binary);
        e += descriptor_size;
    }
    *e++ = 0x0D;
    if (vfp) {
        const QByteArray link = l.backlink.toLatin1();
        // A shorter link is ended by the zeros already in the buffer.
        std::memcpy(e, link.constData(), size_t(qMin<qsizetype>(link.size(), backlink_size)));
    }
    return out;
}

}  // namespace qaltin::dbf
