#pragma once
// What the datasheets of both old registries share: the selection patterns, the rows read from
// the tables opened once more for a run, the values printed as the registry windows show them,
// sheets built page by page under the windows' own captions, and the job sent to the preview,
// the printer or a PDF file.

#include "platform/db/schema.h"
#include "platform/report/layout.h"
#include "shell/environment.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace qaltin::oldreg {

class work_area;

// A selection field's pattern: the text with its trailing blanks cut and "*" added.
QString selection_pattern(const QString& field);
// Whether the whole stored code (leading blanks included) matches: "*" any run of
// characters, "?" exactly one, every other character itself.
bool code_matches(const QString& pattern, const QString& stored);

// Every field of the area's row under its own name, texts without their trailing blanks
// (the leading ones belong to the codes).
report::data_row sheet_row_of(const work_area& area);
// The row of a related table found by its tag's key, its fields prefixed with the table.
void add_sheet_related(report::data_row& row, work_area* area, const QString& tag_name, const QString& key,
                       const QString& table);
// The job to the preview, the printer, or the PDF file when one is named; values that had
// to be shortened to fit are named to the user after it went out.
outcome send_sheets(const report::document& doc, bool preview, const QString& pdf_file);

// A value as the registry windows show it: numbers with the decimals they are stored with,
// dates as "yyyy.MM.dd.", a logical as "Igen" or "Nem"; texts as they are.
QVariant shown_value(const db::field_def& f, const QVariant& v);
// A sheet's row with every "table.field" value of a registry table shown so.
report::data_row shown_row(report::data_row row);
QList<report::data_row> shown_rows(const QList<report::data_row>& rows);

// A page's caption standing alone: without its closing colons and blanks, its inner blanks
// folded.
QString caption_alone(const QString& caption);

// A field of a sheet and the caption it is printed under.
struct sheet_field {
    QString field;
    QString caption;
};

// A sheet built page by page: its title, each page's fields under the page's heading (short
// ones two to a line, a long text on a line of its own in the fixed-pitch font, where its
// whole width fits), and after a table's pages the fields of it no page placed.
class page_sheet {
public:
    // `caption` names a field no page shows.
    page_sheet(const QString& name, const QString& title, QString (*caption)(const QString& table, const QString& field));

    // An empty heading puts the fields under the one before.
    void page(const QString& heading, const QString& table, const QList<sheet_field>& fields);
    // The field is on the sheet elsewhere (a key the sheet shows under another table).
    void placed(const QString& table, const QString& field) { placed_[table].append(field); }
    void rest(const QString& table);
    // A table on one page: its page, then the rest of it.
    void table(const QString& heading, const QString& table, const QList<sheet_field>& fields)
    {
        page(heading, table, fields);
        rest(table);
    }
    const report::layout& layout() const { return layout_; }

private:
    report::layout layout_;
    QString (*caption_)(const QString&, const QString&);
    QHash<QString, QStringList> placed_;
};

// A registry's tables opened once more under a run's own prefix while it lives; at its end
// they are closed and the work area selected before is selected again.
class reopened_tables {
public:
    using opener = int (*)(const QString& dir, const QString& prefix, const shell::radiokornyezet& env);
    using closer = int (*)(const QString& prefix);
    reopened_tables(opener open, closer close, const QString& dir, QString prefix, const shell::radiokornyezet& env);
    ~reopened_tables();
    reopened_tables(const reopened_tables&) = delete;
    reopened_tables& operator=(const reopened_tables&) = delete;

    // The open routine's answer: negative after its own message.
    int opened() const { return opened_; }
    // The table of the set under the prefix ("par" names "<prefix>par"), nullptr when not open.
    work_area* area(const char* suffix) const;

private:
    closer close_;
    QString prefix_, selected_;
    int opened_ = 0;
};

// Whether the quick print may take its areas: none of them is held by another job (else it
// says so).
bool quick_print_areas_free(const QString& prefix, const QList<const char*>& suffixes);
// The quick print's job out: a sheet not found and a failed output are shown. Answers
// whether it went out.
bool send_quick_sheet(const report::document& doc, const QString& missing, const QString& pdf_file);

// A work table of a run: `name`.dbf in the work directory, made when missing.
outcome write_work_table(const QString& dir, const QString& name, const QList<db::field_def>& fields,
                         const QList<QVariantList>& rows);

// What a datasheet run of either registry keeps: where its job goes, the sheets, the selected
// stations and whether the stop key ended it.
class sheet_run {
public:
    bool preview = false;
    // When set, the job is written into this PDF file instead.
    QString pdf_file;
    shell::radiokornyezet env;

    const report::document& document() const { return doc_; }
    // The `alkod` of the selected stations in their order.
    const QStringList& selection() const { return selection_; }
    bool interrupted() const { return interrupted_; }

protected:
    // Forgets the run before.
    void restart();
    // "Elkészült:" and the share done.
    static void show_progress(qsizetype done, qsizetype total);
    // The status after the sheets, then the job out (a failure shown); answers whether it went.
    bool send();

    report::document doc_;
    QStringList selection_;
    bool interrupted_ = false;
};

}  // namespace qaltin::oldreg
