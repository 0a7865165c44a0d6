#include "platform/xls/biff.h"

#include "platform/xls/bytes.h"

#include <QTextCodec>
#include <QtGlobal>

#include <algorithm>

namespace qaltin::xls {

namespace {

namespace record {
constexpr quint16 bof = 0x0809;
constexpr quint16 eof = 0x000A;
constexpr quint16 codepage = 0x0042;
constexpr quint16 window1 = 0x003D;
constexpr quint16 datemode = 0x0022;
constexpr quint16 font = 0x0031;
constexpr quint16 number_format = 0x041E;
constexpr quint16 xf = 0x00E0;
constexpr quint16 style = 0x0293;
constexpr quint16 boundsheet = 0x0085;
constexpr quint16 sst = 0x00FC;
constexpr quint16 continue_ = 0x003C;
constexpr quint16 extsst = 0x00FF;
constexpr quint16 dimensions = 0x0200;
constexpr quint16 colinfo = 0x007D;
constexpr quint16 label = 0x0204;
constexpr quint16 labelsst = 0x00FD;
constexpr quint16 number = 0x0203;
constexpr quint16 boolerr = 0x0205;
constexpr quint16 window2 = 0x023E;
}  // namespace record

constexpr quint16 default_xf = 15;  // the first cell XF, after the 15 style XFs
constexpr quint16 date_xf = 16;
constexpr quint16 date_format = 164;  // the first number format of the workbook's own
const char* const date_format_code = "yyyy\\.mm\\.dd";
constexpr int style_xfs = 15;
constexpr int fonts = 4;  // font 4 is never used by Excel, so four fonts come first

class stream_writer {
public:
    explicit stream_writer(format kind) : kind_(kind), limit_(kind == format::biff5 ? 2080 : 8224) {}

    format kind() const { return kind_; }
    bool biff8() const { return kind_ == format::biff8; }
    int limit() const { return limit_; }
    int pos() const { return out_.size(); }

    void add(quint16 type, const byte_writer& body)
    {
        Q_ASSERT(body.size() <= limit_);
        out_.u16(type);
        out_.u16(quint16(body.size()));
        out_.raw(body.data());
    }
    void patch_u32(int at, quint32 v) { out_.patch_u32(at, v); }
    QByteArray take() { return out_.take(); }

private:
    format kind_;
    int limit_;
    byte_writer out_;
};

bool needs_utf16(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

// The characters of an Excel 97 string: one byte each when every character fits in
// Latin-1, else UTF-16.
void put_chars(byte_writer& out, const QString& s, bool wide)
{
    for (QChar c : s) {
        if (wide)
            out.u16(c.unicode());
        else
            out.u8(quint8(c.unicode()));
    }
}

// A name or format code: Excel 5 as code page 1250 bytes after a length (one byte, or two
// where long_count), Excel 97 as a Unicode string with its option byte.
void put_string(byte_writer& out, format kind, const QString& s, bool long_count)
{
    if (kind == format::biff5) {
        const QByteArray bytes = to_1250(s);
        long_count ? out.u16(quint16(bytes.size())) : out.u8(quint8(bytes.size()));
        out.raw(bytes);
        return;
    }
    const bool wide = needs_utf16(s);
    long_count ? out.u16(quint16(s.size())) : out.u8(quint8(s.size()));
    out.u8(wide ? 1 : 0);
    put_chars(out, s, wide);
}

void add_bof(stream_writer& w, quint16 substream)
{
    byte_writer b;
    if (w.biff8()) {
        b.u16(0x0600);
        b.u16(substream);
        b.u16(0x0DBB);  // build and year of the writing application
        b.u16(0x07CC);
        b.u32(0);       // file history flags
        b.u32(0x06);    // lowest version that can read every record
    } else {
        b.u16(0x0500);
        b.u16(substream);
        b.u16(0x096C);
        b.u16(0x07C9);
    }
    w.add(record::bof, b);
}

void add_empty(stream_writer& w, quint16 type)
{
    w.add(type, byte_writer());
}

void add_u16(stream_writer& w, quint16 type, quint16 value)
{
    byte_writer b;
    b.u16(value);
    w.add(type, b);
}

void add_font(stream_writer& w)
{
    byte_writer b;
    b.u16(200);     // 10 points, in twentieths
    b.u16(0);       // plain
    b.u16(0x7FFF);  // the window text colour
    b.u16(400);     // normal weight
    b.u16(0);       // no super- or subscript
    b.u8(0);        // no underline
    b.u8(2);        // family: swiss
    b.u8(238);      // character set: Central European
    b.u8(0);
    put_string(b, w.kind(), QStringLiteral("Arial"), false);
    w.add(record::font, b);
}

// Style XFs (parent 0xFFF) take every attribute as given; cell XFs take from their style
// those attributes whose "used" bit is clear.
void add_xf(stream_writer& w, bool style, quint16 format_index, quint8 used)
{
    byte_writer b;
    b.u16(0);  // font
    b.u16(format_index);
    b.u16(style ? 0xFFF5 : 0x0001);  // locked; style XF with no parent, or cell XF of style 0
    const quint8 bottom_aligned = 0x20;
    if (w.biff8()) {
        b.u8(bottom_aligned);
        b.u8(0);  // rotation
        b.u8(0);  // indent, shrink, merge
        b.u8(quint8(used << 2));
        b.u32(0);        // borders
        b.u32(0);        // border colours, fill pattern
        b.u16(0x20C0);   // pattern colours: window text on window background
    } else {
        b.u16(quint16(bottom_aligned | (used << 10)));
        b.u32(0x000020C0);  // pattern colours, no fill, no bottom border
        b.u32(0);           // other borders
    }
    w.add(record::xf, b);
}

void add_window1(stream_writer& w)
{
    byte_writer b;
    b.u16(0);       // position and size of the window, in twips
    b.u16(0);
    b.u16(0x3A5C);
    b.u16(0x23BE);
    b.u16(0x0038);  // scroll bars and sheet tabs shown
    b.u16(0);       // active sheet
    b.u16(0);       // first tab shown
    b.u16(1);       // selected sheets
    b.u16(0x0258);  // tab bar width ratio
    w.add(record::window1, b);
}

void add_window2(stream_writer& w)
{
    byte_writer b;
    b.u16(0x06B6);  // grid, headers, zeros, outline symbols; selected and shown sheet
    b.u16(0);       // top row
    b.u16(0);       // left column
    if (w.biff8()) {
        b.u16(64);  // grid colour: automatic
        b.u16(0);
        b.u16(0);   // zoom of page break preview and of normal view: default
        b.u16(0);
        b.u32(0);
    } else {
        b.u32(0);
    }
    w.add(record::window2, b);
}

// The shared string table: each text once, in the order the cells first use them. Texts
// run on into CONTINUE records; a string's head and first character stay together, and each
// CONTINUE that goes on within a string starts with the string's option byte again.
void add_sst(stream_writer& w, const QStringList& texts, quint32 total)
{
    const int unique = int(texts.size());
    const int per_bucket = std::max(unique / 128 + 1, 8);
    struct bucket {
        quint32 stream_pos;
        quint16 record_offset;
    };
    QList<bucket> buckets;

    byte_writer body;
    quint16 type = record::sst;
    body.u32(total);
    body.u32(quint32(unique));
    auto flush = [&] {
        w.add(type, body);
        body.clear();
        type = record::continue_;
    };
    for (int i = 0; i < unique; ++i) {
        const QString& s = texts[i];
        const bool wide = needs_utf16(s);
        const int char_size = wide ? 2 : 1;
        if (body.size() + 3 + char_size > w.limit())
            flush();
        if (i % per_bucket == 0)
            buckets.append({quint32(w.pos() + 4 + body.size()), quint16(4 + body.size())});
        body.u16(quint16(s.size()));
        body.u8(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < s.size()) {
            const int room = (w.limit() - body.size()) / char_size;
            if (room == 0) {
                flush();
                body.u8(wide ? 1 : 0);
                continue;
            }
            const qsizetype take = std::min<qsizetype>(room, s.size() - done);
            put_chars(body, s.mid(done, take), wide);
            done += take;
        }
    }
    flush();

    byte_writer ext;
    ext.u16(quint16(per_bucket));
    for (const bucket& b : buckets) {
        ext.u32(b.stream_pos);
        ext.u16(b.record_offset);
        ext.u16(0);
    }
    w.add(record::extsst, ext);
}

void put_cell_head(byte_writer& b, int row, int column, quint16 xf)
{
    b.u16(quint16(row));
    b.u16(quint16(column));
    b.u16(xf);
}

// Where each text goes: Excel 97 keeps the texts in first-use order, each cell by its
// table position; the sheet's extent goes into its DIMENSIONS.
struct sheet_layout {
    QList<qint32> sst_index;  // by the workbook's text index
    QStringList sst;
    quint32 text_cells = 0;
    int last_row = -1;
    int last_column = -1;
};

sheet_layout lay_out(const workbook& book)
{
    sheet_layout l;
    const auto& rows = book.rows();
    l.sst_index = QList<qint32>(book.texts().size(), -1);
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < int(rows[r].size()); ++c) {
            const cell_value& v = rows[r][c];
            if (std::holds_alternative<std::monostate>(v))
                continue;
            l.last_row = r;
            l.last_column = std::max(l.last_column, c);
            if (const auto* t = std::get_if<text_ref>(&v)) {
                ++l.text_cells;
                if (l.sst_index[t->index] < 0) {
                    l.sst_index[t->index] = qint32(l.sst.size());
                    l.sst.append(book.texts()[t->index]);
                }
            }
        }
    }
    return l;
}

// The globals; answers where in the stream the sheet's position is to be filled in.
int add_globals(stream_writer& w, const QString& sheet_name, const sheet_layout& layout)
{
    const format kind = w.kind();
    add_bof(w, 0x0005);
    add_u16(w, record::codepage, kind == format::biff8 ? 1200 : 1250);
    add_window1(w);
    add_u16(w, record::datemode, 0);  // dates count from 1900
    for (int i = 0; i < fonts; ++i)
        add_font(w);
    {
        byte_writer b;
        b.u16(date_format);
        put_string(b, kind, QString::fromLatin1(date_format_code), kind == format::biff8);
        w.add(record::number_format, b);
    }
    const quint8 ignore_all = 0x3F;
    add_xf(w, true, 0, 0);
    for (int i = 1; i < style_xfs; ++i)
        add_xf(w, true, 0, ignore_all);
    add_xf(w, false, 0, 0);
    const quint8 own_number_format = 0x01;
    add_xf(w, false, date_format, own_number_format);
    {
        byte_writer b;
        b.u16(0x8000);  // built-in style of XF 0
        b.u8(0);        // "Normal"
        b.u8(0xFF);
        w.add(record::style, b);
    }
    const int sheet_offset_at = w.pos() + 4;
    {
        byte_writer b;
        b.u32(0);  // the sheet's position, filled in once known
        b.u8(0);   // visible
        b.u8(0);   // worksheet
        put_string(b, kind, sheet_name, false);
        w.add(record::boundsheet, b);
    }
    if (kind == format::biff8)
        add_sst(w, layout.sst, layout.text_cells);
    add_empty(w, record::eof);
    return sheet_offset_at;
}

void add_dimensions(stream_writer& w, const sheet_layout& layout)
{
    byte_writer b;
    const quint32 row_end = quint32(layout.last_row + 1);
    if (w.biff8()) {
        b.u32(0);
        b.u32(row_end);
    } else {
        // The end row is one past the last; a sheet that reaches row 65536 gives the last
        // row itself, the most the field holds.
        b.u16(0);
        b.u16(quint16(std::min<quint32>(row_end, 0xFFFF)));
    }
    b.u16(0);
    b.u16(quint16(layout.last_column + 1));
    b.u16(0);
    w.add(record::dimensions, b);
}

void add_column_widths(stream_writer& w, const QHash<int, double>& widths)
{
    QList<int> columns = widths.keys();
    std::sort(columns.begin(), columns.end());
    for (int c : columns) {
        byte_writer b;
        b.u16(quint16(c));
        b.u16(quint16(c));
        b.u16(quint16(std::clamp(qRound(widths.value(c) * 256), 0, 0xFFFF)));  // 1/256 of a character
        b.u16(default_xf);
        b.u16(0);
        b.u16(0);
        w.add(record::colinfo, b);
    }
}

void add_cells(stream_writer& w, const workbook& book, const sheet_layout& layout)
{
    QList<QByteArray> texts_1250;
    if (!w.biff8()) {
        texts_1250.reserve(book.texts().size());
        for (const QString& s : book.texts())
            texts_1250.append(to_1250(s));
    }
    const auto& rows = book.rows();
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < int(rows[r].size()); ++c) {
            const cell_value& v = rows[r][c];
            byte_writer b;
            if (const auto* t = std::get_if<text_ref>(&v)) {
                put_cell_head(b, r, c, default_xf);
                if (w.biff8()) {
                    b.u32(quint32(layout.sst_index[t->index]));
                    w.add(record::labelsst, b);
                } else {
                    const QByteArray& bytes = texts_1250[t->index];
                    b.u16(quint16(bytes.size()));
                    b.raw(bytes);
                    w.add(record::label, b);
                }
            } else if (const auto* n = std::get_if<double>(&v)) {
                put_cell_head(b, r, c, default_xf);
                b.f64(*n);
                w.add(record::number, b);
            } else if (const auto* d = std::get_if<QDate>(&v)) {
                put_cell_head(b, r, c, date_xf);
                b.f64(*excel_serial(*d));
                w.add(record::number, b);
            } else if (const auto* l = std::get_if<bool>(&v)) {
                put_cell_head(b, r, c, default_xf);
                b.u8(*l ? 1 : 0);
                b.u8(0);  // a logical, not an error code
                w.add(record::boolerr, b);
            }
        }
    }
}

}  // namespace

QByteArray to_1250(const QString& text)
{
    // Looked up once: finding a codec by name costs more than converting a cell.
    static QTextCodec* const codec = QTextCodec::codecForName("windows-1250");
    return codec->fromUnicode(text);
}

QByteArray biff_stream(const workbook& book, format kind, const QString& sheet_name)
{
    const sheet_layout layout = lay_out(book);
    stream_writer w(kind);
    const int sheet_offset_at = add_globals(w, sheet_name, layout);
    w.patch_u32(sheet_offset_at, quint32(w.pos()));
    add_bof(w, 0x0010);
    add_dimensions(w, layout);
    add_column_widths(w, book.column_widths());
    add_cells(w, book, layout);
    add_window2(w);
    add_empty(w, record::eof);
    return w.take();
}

}  // namespace qaltin::xls
