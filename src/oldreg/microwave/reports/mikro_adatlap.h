#pragma once
// The microwave registry's datasheet run without its widgets: the stations whose partner,
// network and station codes match three patterns, read from the microwave tables opened once
// more under "mr", give per network a partner-and-network sheet followed by the sheets of its
// stations, then one sheet per antenna type and per equipment type they use; the sheets go as
// one job to the preview, the printer or a PDF file. A key press asks whether to stop.

#include "platform/report/layout.h"
#include "shell/environment.h"

#include <QString>
#include <QStringList>

namespace qaltin::oldreg {

// A selection field's pattern: the text with its trailing blanks cut and "*" added.
QString selection_pattern(const QString& field);
// Whether the whole stored code (leading blanks included) matches: "*" any run of
// characters, "?" exactly one, every other character itself.
bool code_matches(const QString& pattern, const QString& stored);

class work_area;

// The sheet helpers both old registries print with. Every field of the area's row under its
// own name, texts without their trailing blanks (the leading ones belong to the codes).
report::data_row sheet_row_of(const work_area& area);
// A sheet of every field of a catalogue table, long texts on lines of their own.
report::layout table_sheet_layout(const QString& name, const QString& title, const QString& table);
// Two such sheets as one: the second table's fields under the heading after the first's.
report::layout table_pair_sheet_layout(const QString& name, const QString& title, const QString& table,
                                       const QString& heading, const QString& second);
// The row of a related table found by its tag's key, its fields prefixed with the table.
void add_sheet_related(report::data_row& row, work_area* area, const QString& tag_name, const QString& key,
                       const QString& table);
// The job to the preview, the printer, or the PDF file when one is named.
outcome send_sheets(const report::document& doc, bool preview, const QString& pdf_file);

report::layout mikro_adatlap_parhal();
report::layout mikro_adatlap_allomas();
report::layout mikro_adatlap_antenna();
report::layout mikro_adatlap_berendezes();

class mikro_adatlap_run {
public:
    QString partnerkod, halozatkod, allomaskod;
    bool cb_halozat = true, cb_allomas = true, cb_berendezes = true, cb_antenna = true;
    bool preview = true;
    // When set, the job is written into this PDF file instead.
    QString pdf_file;
    shell::radiokornyezet env;

    // The printing of the print button; answers whether a job went out.
    bool print();

    const report::document& document() const { return doc_; }
    // The `alkod` of the selected stations in their order.
    const QStringList& selection() const { return selection_; }
    bool interrupted() const { return interrupted_; }

private:
    report::document doc_;
    QStringList selection_;
    bool interrupted_ = false;
};

// The microwave window's quick print: one sheet of the active page's record straight to the
// printer (or into a PDF file), through tables opened once more under "mr" and closed again;
// the work area selected before is selected again. Codes are given as stored.
enum class quick_page { partner, network, station, equipment, antenna };
struct quick_print_key {
    QString ekod, hkod, akod, bertipus, anttipus;
};
bool mikro_quick_print(quick_page page, const quick_print_key& key, const shell::radiokornyezet& env,
                       const QString& pdf_file = QString());

}  // namespace qaltin::oldreg
