#pragma once
// The structure of a DBF table as its header records it: the dialect, the fields with their
// byte positions and flags, the code-page mark and the Visual FoxPro container backlink.

#include "platform/db/schema.h"
#include "platform/result.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace qaltin::dbf {

// The fixed parts of a header: the table header, one descriptor a field, and the
// Visual FoxPro backlink after the field terminator.
constexpr int header_size = 32;
constexpr int descriptor_size = 32;
constexpr int backlink_size = 263;

enum class dialect {
    dbase3,         // 0x03, 0x83 with a DBT memo file (0x8B: dBase IV memo, read only)
    foxpro2,        // 0xF5 with an FPT memo file (0x03 when the table has no memo)
    visual_foxpro,  // 0x30, 0x31 with autoincrement, 0x32 with varchar fields; FPT memo
};

struct field {
    db::field_def def;        // name, xBase type, width, decimals, autoinc, nullable
    int offset = 0;           // byte position in the record; byte 0 is the deleted flag
    bool binary = false;      // texts kept untranslated (read as QByteArray)
    quint32 autoinc_next = 0; // next autoincrement value
    quint8 autoinc_step = 0;
    int null_bit = -1;        // bit of the hidden null-flags field, -1 when not nullable
};

struct layout {
    quint8 version = 0;
    dialect kind = dialect::visual_foxpro;
    QDate last_update;
    quint32 record_count = 0;
    int header_length = 0;
    int record_length = 0;
    quint8 table_flags = 0;  // 0x01 index, 0x02 memo, 0x04 database container
    quint8 code_page_mark = 0;
    QString backlink;        // the container a Visual FoxPro table belongs to, empty for free tables
    QList<field> fields;     // visible fields in file order (the null-flags field is not listed)
    int null_flags_offset = -1;
    int null_flags_width = 0;

    bool has_memo_fields() const;
    // Index of a field by name (case does not matter), -1 when absent.
    int field_index(const QString& name) const;
    // The fields as a catalogue table: lower-case names, the file's types and widths.
    db::table_def table_def(const QString& name = QString()) const;
};

// Parses a header (the bytes from offset 0 to at least the field terminator) of the file
// at path; the path only names the file in error texts. file_size checks the records fit.
result<layout> parse_header(const QByteArray& bytes, qint64 file_size, const QString& path);

// The header bytes (through the backlink area) of a layout; the field offsets, header and
// record lengths of the layout must already be set.
QByteArray build_header(const layout& l);

// "0x1A": a byte as the error texts show it.
QString hex_byte(quint8 v);

// "A(z) „path” DBF állomány hibás: what"
QString file_error(const QString& path, const QString& what);

}  // namespace qaltin::dbf
