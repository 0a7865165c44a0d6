/*
 * Gathers cells in a grid of rows that grows on demand and turns them into one of three file
 * formats. Cell setters store through put, and a text is kept once in a list that cells refer to
 * by index. Setters return no errors: the first refused value is remembered, and write fails on it
 * through check before a byte is built. write settles the sheet name, checks, builds the whole
 * file in memory and saves it last. In the export shape set_header comes before append_row, which
 * reads values by the header's fields.
 */
#include "platform/xls/workbook.h"

#include "platform/db/field_rules.h"
#include "platform/system_error.h"
#include "platform/text/text.h"
#include "platform/xls/biff.h"
#include "platform/xls/compound_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>

#include <algorithm>
#include <cmath>

namespace qaltin::xls {

namespace {

// Shared by the name derived from a file, which replaces these characters, and the check, which
// refuses them.
const QString forbidden_in_sheet_names = QStringLiteral(":\\/?*[]");

QString format_name(format kind)
{
    switch (kind) {
    case format::biff5: return QStringLiteral("Excel 5");
    case format::biff2: return QStringLiteral("Excel 2.0");
    case format::biff8: break;
    }
    return QStringLiteral("Excel 97");
}

// A sheet name made from a file name: the characters a sheet name cannot hold become '_'.
QString sheet_name_from_file(const QString& path)
{
    // completeBaseName drops only the last suffix: "a.b.xls" gives "a.b".
    QString name = QFileInfo(path).completeBaseName().left(max_sheet_name);
    for (QChar& c : name) {
        if (forbidden_in_sheet_names.contains(c) || !text::encodable(QString(c), 1250))
            c = u'_';
    }
    return name.isEmpty() ? QStringLiteral("Munka1") : name;
}

// Returns the reason for refusal, or an empty string when the name is acceptable.
QString check_sheet_name(const QString& name, format kind)
{
    if (kind == format::biff2)
        return {};  // an Excel 2.0 worksheet keeps no name
    if (name.isEmpty())
        return QStringLiteral("A munkalap neve nem lehet üres.");
    if (name.size() > max_sheet_name)
        return QStringLiteral("A(z) '%1' munkalapnév túl hosszú: legfeljebb %2 karakter lehet.")
            .arg(name)
            .arg(max_sheet_name);
    for (QChar c : name) {
        if (forbidden_in_sheet_names.contains(c))
            return QStringLiteral("A(z) '%1' munkalapnévben nem szerepelhet a(z) '%2' karakter.").arg(name, c);
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("A(z) '%1' munkalapnév nem kezdődhet és nem végződhet aposztróffal.").arg(name);
    // Excel 97 is left out of this test because its names are not bound to the code page.
    if (kind == format::biff5 && !text::encodable(name, 1250))
        return QStringLiteral("A(z) '%1' munkalapnév olyan karaktert tartalmaz, amely az Excel 5 "
                              "formátum 1250-es kódlapján nem írható.")
            .arg(name);
    return {};
}

// Display width of a field's values in characters, by its type.
int field_display_width(const db::field_def& f)
{
    // Character and numeric fields bring their own width; the other types get a fixed one, such as
    // 10 for a date shown as yyyy.mm.dd.
    switch (f.type) {
    case db::field_type::character:
    case db::field_type::numeric:
    case db::field_type::floating: return f.width;
    case db::field_type::integer: return 11;
    case db::field_type::double_:
    case db::field_type::currency: return 20;
    case db::field_type::logical: return 5;
    case db::field_type::date: return 10;
    case db::field_type::datetime: return 19;
    case db::field_type::memo:
    case db::field_type::general: return 30;
    }
    return 10;
}

}  // namespace

QString cell_name(int row, int column)
{
    QString letters;
    // Letters are base 26 without a zero digit, hence the c - 1 in both steps. Column 27 starts
    // with c = 28: 27 % 26 = 1 gives 'B', then c = 27 / 26 = 1 gives 'A', so the result is "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

std::optional<double> excel_serial(const QDate& date)
{
    // Day 60 is the 29 February 1900 that never was, kept by the format for compatibility.
    if (!date.isValid() || date.year() < 1900)
        return std::nullopt;
    const QDate leap_gap(1900, 3, 1);
    // The base moves back a day from 1 March on, which leaves number 60 unused: 28 February 1900
    // is 59 days after 31 December 1899, and 1 March is 61 days after 30 December.
    return double(date < leap_gap ? QDate(1899, 12, 31).daysTo(date) : QDate(1899, 12, 30).daysTo(date));
}

workbook::workbook(QString sheet_name) : sheet_name_(std::move(sheet_name)) {}

// Keeps the first problem only, and nothing resets it: once one is noted, every later write of
// this workbook fails.
void workbook::note_problem(QString problem)
{
    if (problem_.isEmpty())
        problem_ = std::move(problem);
}

void workbook::put(int row, int column, cell_value v)
{
    // Tested against the largest format, since the target format is known only in write; check
    // applies the smaller row limit of the others.
    if (row < 0 || column < 0 || row >= max_rows || column >= max_columns) {
        note_problem(QStringLiteral("A munkalap legfeljebb %1 sort és %2 oszlopot tartalmazhat; a(z) %3. sor "
                                    "%4. oszlopa nem fér el benne.")
                         .arg(max_rows)
                         .arg(max_columns)
                         .arg(row + 1)
                         .arg(column + 1));
        return;
    }
    // Emptying a cell that does not exist must not grow the grid, or row_count() and with it the
    // place of the next appended row would change.
    if (std::holds_alternative<std::monostate>(v) && (row >= row_count() || column >= int(rows_[row].size())))
        return;
    if (row >= row_count())
        rows_.resize(row + 1);
    auto& cells = rows_[row];
    // Rows keep their own lengths, so readers of rows_ must take each row's size instead of
    // assuming a common column count.
    if (column >= int(cells.size()))
        cells.resize(column + 1);
    cells[column] = std::move(v);
}

void workbook::set_text(int row, int column, const QString& text)
{
    if (text.isEmpty()) {
        clear(row, column);
        return;
    }
    // The index map and the list grow together: a new text gets the list's size before the append
    // as its index. Entries are not removed when a cell is overwritten, so the indexes held by
    // other cells stay valid.
    auto it = string_index_.constFind(text);
    if (it == string_index_.constEnd()) {
        it = string_index_.insert(text, qint32(strings_.size()));
        strings_.append(text);
    }
    put(row, column, text_ref{*it});
}

void workbook::set_number(int row, int column, double value)
{
    // NaN and the infinities stop here, so the cells hold finite numbers only.
    if (!std::isfinite(value)) {
        note_problem(QStringLiteral("A(z) %1 cellába szánt érték nem véges szám.").arg(cell_name(row, column)));
        return;
    }
    put(row, column, value);
}

void workbook::set_date(int row, int column, const QDate& date)
{
    // Must come before the serial test, because excel_serial gives nullopt for a null date too,
    // and an empty cell would turn into an error.
    if (date.isNull()) {
        clear(row, column);
        return;
    }
    // biff2_stream dereferences the serial of a stored date without testing it, so no date without
    // one may reach the grid.
    if (!excel_serial(date)) {
        note_problem(QStringLiteral("A(z) %1 cellába szánt dátum (%2) 1900 előtti, a munkalap nem tárolhatja.")
                         .arg(cell_name(row, column), text::format_date(date)));
        return;
    }
    put(row, column, date);
}

void workbook::set_logical(int row, int column, bool value)
{
    put(row, column, value);
}

void workbook::clear(int row, int column)
{
    put(row, column, std::monostate{});
}

void workbook::set(int row, int column, const QVariant& value)
{
    // In Qt 6 a variant holding an empty QString or a null QDate is not itself null; it passes on,
    // and set_text or set_date clears the cell.
    if (value.isNull()) {
        clear(row, column);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar: set_text(row, column, value.toString()); return;
    case QMetaType::Bool: set_logical(row, column, value.toBool()); return;
    case QMetaType::QDate: set_date(row, column, value.toDate()); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: set_number(row, column, value.toDouble()); return;
    // A QDateTime also ends here, as it has no case of its own.
    default:
        note_problem(QStringLiteral("A(z) %1 cellába szánt érték típusa (%2) nem írható munkalapra.")
                         .arg(cell_name(row, column), QString::fromLatin1(value.typeName())));
    }
}

void workbook::set_column_width(int column, double characters)
{
    if (column < 0 || column >= max_columns) {
        note_problem(QStringLiteral("A munkalapnak legfeljebb %1 oszlopa lehet; a(z) %2. oszlop szélessége nem "
                                    "állítható be.")
                         .arg(max_columns)
                         .arg(column + 1));
        return;
    }
    // Setting a column again replaces its width, and values outside 0 to 255 are clamped without
    // noting a problem.
    widths_.insert(column, std::clamp(characters, 0.0, 255.0));
}

void workbook::set_header(const QList<db::field_def>& fields)
{
    header_ = fields;
    for (int c = 0; c < fields.size(); ++c) {
        const db::field_def& f = fields[c];
        set_text(0, c, f.name);
        // The wider of name and values counts, plus one character to spare: a field "ID" of width
        // 10 gives 11.
        set_column_width(c, std::max<int>(f.name.size(), field_display_width(f)) + 1);
    }
}

void workbook::append_row(const QVariantList& values)
{
    // The new row goes below the last one stored, which is row 1 after a header with fields and
    // row 0 without one.
    const int row = row_count();
    if (row >= max_rows) {
        note_problem(QStringLiteral("A munkalap legfeljebb %1 sort tartalmazhat; a(z) %2. sor nem fér el benne.")
                         .arg(max_rows)
                         .arg(row + 1));
        return;
    }
    // Added before any value is set, so a record made up of nulls still takes its row and later
    // records do not move up.
    rows_.emplace_back();
    for (int c = 0; c < values.size(); ++c) {
        // Values beyond the header's fields, or all values when there is no header, are stored by
        // their own type.
        const QVariant& v = values[c];
        set(row, c, c < header_.size() && !v.isNull() ? db::from_stored(header_[c], v) : v);
    }
}

// Stands between the grid and the stream builders, which narrow row numbers and text lengths
// without testing them. An empty outcome means the format can hold everything.
outcome workbook::check(format kind, const QString& sheet) const
{
    if (!problem_.isEmpty())
        return outcome::failure(problem_);
    if (row_count() > max_rows_of(kind))
        return outcome::failure(QStringLiteral("Az %1 formátum munkalapja legfeljebb %2 sort tartalmazhat; a tábla %3 sort adna.")
                                    .arg(format_name(kind))
                                    .arg(max_rows_of(kind))
                                    .arg(row_count()));
    if (const QString bad = check_sheet_name(sheet, kind); !bad.isEmpty())
        return outcome::failure(bad);
    // Each distinct text is measured once; only a text that is too long sends us looking for
    // its first cell.
    const bool in_1250 = kind != format::biff8;
    // The limit and the measure go together: bytes after conversion for the code page formats,
    // UTF-16 units for Excel 97. In Excel 2.0 the length is written as one byte, so 255 is the
    // most it can express.
    const int limit = in_1250 ? max_text_biff5 : max_text_biff8;
    auto length = [in_1250](const QString& s) { return in_1250 ? int(to_1250(s).size()) : int(s.size()); };
    std::vector<bool> too_long(strings_.size());
    bool any = false;
    // The assignment runs first, marking this text, and its result is then merged into any; with a
    // limit of 255, a length of 255 passes and 256 is marked.
    for (int i = 0; i < strings_.size(); ++i)
        any |= too_long[i] = length(strings_[i]) > limit;
    if (!any)
        return {};
    // Rows are searched from the top and each from the left, so the message names the first
    // offending cell in reading order.
    for (int r = 0; r < row_count(); ++r) {
        for (int c = 0; c < int(rows_[r].size()); ++c) {
            const auto* t = std::get_if<text_ref>(&rows_[r][c]);
            if (t && too_long[t->index])
                return outcome::failure(QStringLiteral("A(z) %1 cella szövege %2 karakter hosszú; az %3 formátum "
                                                       "cellájában legfeljebb %4 karakter lehet.")
                                            .arg(cell_name(r, c))
                                            .arg(length(strings_[t->index]))
                                            .arg(format_name(kind))
                                            .arg(limit));
        }
    }
    return {};  // a text no cell uses any more
}

QString workbook::replaced_characters(format kind) const
{
    if (kind == format::biff8)
        return QString();
    static QTextCodec* const codec = QTextCodec::codecForName("windows-1250");
    QString out;
    // Goes through the list of distinct texts, not the cells, so the order is that in which the
    // texts were first stored.
    for (const QString& s : strings_)
        for (const char32_t u : s.toUcs4())
            if (const QString c = QString::fromUcs4(&u, 1); !out.contains(c) && !codec->canEncode(c))
                out += c;
    return out;
}

// Lets a caller collect over several workbooks in one string; what seen already holds keeps its
// place, and Excel 97 adds nothing.
void workbook::add_replaced_characters(format kind, QString& seen) const
{
    const QString mine = replaced_characters(kind);
    for (const char32_t u : mine.toUcs4())
        if (const QString c = QString::fromUcs4(&u, 1); !seen.contains(c))
            seen += c;
}

QString replaced_characters_note(format kind, const QString& replaced)
{
    if (replaced.isEmpty())
        return QString();
    // Excel 97 has no branch because replaced_characters gives an empty string for it, which has
    // already returned.
    const QString name = kind == format::biff2 ? QStringLiteral("Excel 2.0") : QStringLiteral("Excel 5");
    return QStringLiteral("Az %1 formátum nem tudja tárolni ezeket a karaktereket, helyükön \"?\" áll: %2").arg(name, replaced);
}

outcome workbook::write(const QString& path, format kind) const
{
    // Settled before the check, so a name taken from the path is tested like a given one.
    const QString sheet = sheet_name_.isEmpty() ? sheet_name_from_file(path) : sheet_name_;
    if (outcome ok = check(kind, sheet); !ok)
        return outcome::failure(QStringLiteral("A(z) %1 munkafüzet nem írható: %2").arg(path, ok.error()));

    // An Excel 2.0 file is the bare record stream and drops the sheet name; the others are
    // wrapped, under the stream name their format expects.
    const QByteArray file =
        kind == format::biff2
            ? biff2_stream(*this)
            : compound_file(kind == format::biff5 ? QStringLiteral("Book") : QStringLiteral("Workbook"),
                            biff_stream(*this, kind, sheet));
    // QSaveFile writes to a temporary file and replaces the target only in commit(); leaving
    // earlier discards the temporary file and keeps the old one.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return outcome::failure(
            QStringLiteral("A(z) %1 munkafüzet nem hozható létre: %2").arg(path, platform::file_error_text(out)));
    // A short write skips commit(), so an incomplete file cannot replace the old one.
    if (out.write(file) != file.size() || !out.commit())
        return outcome::failure(
            QStringLiteral("A(z) %1 munkafüzet írása nem sikerült: %2").arg(path, platform::file_error_text(out)));
    return {};
}

}  // namespace qaltin::xls
