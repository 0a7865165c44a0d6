// The Excel 2.0 worksheet: one stream of records with no compound file around it. Its cells
// carry three attribute bytes: the first names the cell's XF record, the second the number
// format by its position among the FORMAT records (0 general, 1 the date); readers take one
// or the other, so both are written.

#include "platform/xls/biff.h"
#include "platform/xls/bytes.h"

#include <algorithm>

namespace qaltin::xls {

namespace {

namespace record {
constexpr quint16 dimensions = 0x0000;
constexpr quint16 number = 0x0003;
constexpr quint16 label = 0x0004;
constexpr quint16 boolerr = 0x0005;
constexpr quint16 bof = 0x0009;
constexpr quint16 eof = 0x000A;
constexpr quint16 format = 0x001E;
constexpr quint16 datemode = 0x0022;
constexpr quint16 colwidth = 0x0024;
constexpr quint16 font = 0x0031;
constexpr quint16 codepage = 0x0042;
constexpr quint16 xf = 0x0043;
}  // namespace record

constexpr quint8 general_format = 0;
constexpr quint8 date_format = 1;

void add(byte_writer& out, quint16 type, const byte_writer& body)
{
    out.u16(type);
    out.u16(quint16(body.size()));
    out.raw(body.data());
}

void add_u16(byte_writer& out, quint16 type, quint16 value)
{
    byte_writer b;
    b.u16(value);
    add(out, type, b);
}

void add_format(byte_writer& out, const QByteArray& code)
{
    byte_writer b;
    b.u8(quint8(code.size()));
    b.raw(code);
    add(out, record::format, b);
}

// XF 0 is the general cell, XF 1 the date: the same index as their number format.
void add_xf(byte_writer& out, quint8 number_format)
{
    byte_writer b;
    b.u8(0);                     // font 0
    b.u8(0);
    b.u8(number_format | 0x40);  // locked
    b.u8(0);                     // general alignment, no border, no shade
    add(out, record::xf, b);
}

void cell_head(byte_writer& b, int row, int column, quint8 number_format)
{
    b.u16(quint16(row));
    b.u16(quint16(column));
    b.u8(number_format);  // the cell's XF
    b.u8(number_format);  // font 0 in the two high bits
    b.u8(0);              // general alignment, no border, no shade
}

}  // namespace

QByteArray biff2_stream(const workbook& book)
{
    byte_writer out;
    {
        byte_writer b;
        b.u16(0x0002);  // version
        b.u16(0x0010);  // a worksheet
        add(out, record::bof, b);
    }
    add_u16(out, record::codepage, 1250);
    add_u16(out, record::datemode, 0);  // the 1900 date system
    {
        const QByteArray name("Arial");
        byte_writer b;
        b.u16(200);  // 10 points in twips
        b.u16(0);
        b.u8(quint8(name.size()));
        b.raw(name);
        add(out, record::font, b);
    }
    add_format(out, QByteArrayLiteral("General"));
    add_format(out, QByteArrayLiteral("yyyy\\.mm\\.dd"));
    add_xf(out, general_format);
    add_xf(out, date_format);

    const auto& rows = book.rows();
    int columns = 0;
    for (const auto& r : rows)
        columns = std::max(columns, int(r.size()));
    {
        byte_writer b;
        b.u16(0);
        b.u16(quint16(rows.size()));
        b.u16(0);
        b.u16(quint16(columns));
        add(out, record::dimensions, b);
    }
    QList<int> width_columns = book.column_widths().keys();
    std::sort(width_columns.begin(), width_columns.end());
    for (int c : width_columns) {
        byte_writer b;
        b.u8(quint8(c));
        b.u8(quint8(c));
        b.u16(quint16(std::clamp(book.column_widths().value(c) * 256.0, 0.0, 65535.0)));
        add(out, record::colwidth, b);
    }

    QList<QByteArray> texts;
    texts.reserve(book.texts().size());
    for (const QString& s : book.texts())
        texts.append(to_1250(s));
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < int(rows[r].size()); ++c) {
            const cell_value& v = rows[r][c];
            byte_writer b;
            if (const auto* t = std::get_if<text_ref>(&v)) {
                const QByteArray& bytes = texts[t->index];
                cell_head(b, r, c, general_format);
                b.u8(quint8(bytes.size()));
                b.raw(bytes);
                add(out, record::label, b);
            } else if (const auto* n = std::get_if<double>(&v)) {
                cell_head(b, r, c, general_format);
                b.f64(*n);
                add(out, record::number, b);
            } else if (const auto* d = std::get_if<QDate>(&v)) {
                cell_head(b, r, c, date_format);
                b.f64(*excel_serial(*d));
                add(out, record::number, b);
            } else if (const auto* l = std::get_if<bool>(&v)) {
                cell_head(b, r, c, general_format);
                b.u8(*l ? 1 : 0);
                b.u8(0);  // a logical, not an error code
                add(out, record::boolerr, b);
            }
        }
    }
    add(out, record::eof, byte_writer{});
    return out.take();
}

}  // namespace qaltin::xls
