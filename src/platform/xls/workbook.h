#pragma once
// A one-sheet spreadsheet written as an Excel 5 ("XL5", BIFF5) or Excel 97 (BIFF8) workbook
// in an OLE2 compound file, or as an Excel 2.0 (BIFF2) worksheet, which is a plain record
// stream of its own. The exports fill it cell by cell (or a header row of field names
// and one row per record) and write it once.
//
// Texts: Excel 5 and Excel 2.0 keep them in code page 1250, where a character the page cannot hold
// becomes '?'; Excel 97 keeps them as Unicode in the shared string table. Dates show as
// yyyy.mm.dd. A value or position the format cannot hold is an error of write(), which then
// writes nothing; the file is never cut short or altered silently.

#include "platform/db/schema.h"
#include "platform/result.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <variant>
#include <vector>

namespace qaltin::xls {

enum class format {
    biff5,  // Excel 5 / 95, stream "Book"
    biff8,  // Excel 97 – 2003, stream "Workbook"
    biff2,  // Excel 2.0 worksheet: the records alone, no compound file, no sheet name
};

// What both formats can hold; Excel 5 and Excel 2.0 hold fewer rows.
inline constexpr int max_rows = 65536;
inline constexpr int max_rows_biff5 = 16384;
// The rows a sheet of the format can hold.
constexpr int max_rows_of(format kind)
{
    return kind == format::biff8 ? max_rows : max_rows_biff5;
}
inline constexpr int max_columns = 256;
inline constexpr int max_text_biff5 = 255;    // bytes of a text cell in code page 1250
inline constexpr int max_text_biff8 = 32767;  // UTF-16 units of a text cell
inline constexpr int max_sheet_name = 31;

// "B7": a cell by its zero-based row and column, the way the spreadsheet names it.
QString cell_name(int row, int column);
// The 1900 date system's day number of a date (1900-01-01 is 1, 1900-03-01 is 61);
// nullopt before 1900.
std::optional<double> excel_serial(const QDate& date);

// A text cell refers to the workbook's list of distinct texts.
struct text_ref {
    qint32 index;
    bool operator==(const text_ref&) const = default;
};
using cell_value = std::variant<std::monostate, text_ref, double, QDate, bool>;

class workbook {
public:
    // An empty sheet name takes the written file's base name.
    explicit workbook(QString sheet_name = {});

    // Rows and columns count from 0. An empty text or an invalid date leaves the cell empty.
    void set_text(int row, int column, const QString& text);
    void set_number(int row, int column, double value);
    void set_date(int row, int column, const QDate& date);
    void set_logical(int row, int column, bool value);
    void clear(int row, int column);
    // A value as the database gives it: text, any number, date, bool; null leaves the cell
    // empty. Any other kind of value is an error of write().
    void set(int row, int column, const QVariant& value);

    // Width in characters of the digit zero, as the spreadsheet counts it (at most 255).
    void set_column_width(int column, double characters);

    // The export shape: the field names in row 0 (columns widened to the fields), and each
    // record appended below in field order. Under a header, append_row reads each value as
    // its field's type the way the table stores it (a date kept as ISO text becomes a date,
    // a logical kept as 0/1 a logical); a null value stays an empty cell.
    void set_header(const QList<db::field_def>& fields);
    void append_row(const QVariantList& values);

    int row_count() const { return int(rows_.size()); }
    const QString& sheet_name() const { return sheet_name_; }
    const std::vector<std::vector<cell_value>>& rows() const { return rows_; }
    const QStringList& texts() const { return strings_; }
    const QHash<int, double>& column_widths() const { return widths_; }

    // Writes the whole file atomically: the old file stays in place until the new one is
    // complete. Fails, writing nothing, on a cell or sheet name the format cannot hold, and on
    // more rows than its sheet holds (16,384 in Excel 5 and Excel 2.0, 65,536 in Excel 97).
    outcome write(const QString& path, format kind) const;
    // The characters of the texts that the format keeps as '?' (those code page 1250 cannot
    // hold, for Excel 5 and Excel 2.0), each once in the order met; empty when none. The
    // caller's message names them.
    QString replaced_characters(format kind) const;
    // `replaced_characters` of this workbook added to `seen`, each character once.
    void add_replaced_characters(format kind, QString& seen) const;

private:
    void put(int row, int column, cell_value v);
    void note_problem(QString problem);
    outcome check(format kind, const QString& sheet) const;

    QString sheet_name_;
    std::vector<std::vector<cell_value>> rows_;
    QStringList strings_;  // each distinct text once
    QHash<QString, qint32> string_index_;
    QHash<int, double> widths_;
    QList<db::field_def> header_;
    QString problem_;  // the first cell that could not be stored
};

// The line a run's closing message adds when the format kept these characters as '?'
// (naming the format and each character); empty when there were none.
QString replaced_characters_note(format kind, const QString& replaced);

}  // namespace qaltin::xls
