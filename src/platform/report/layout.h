#pragma once
// Datasheet layouts described in code. A layout is a list of bands (page header, group
// header, detail, page footer) whose fields name the values of the rows it runs over; a
// document is the layouts of one run, one after the other, drawn as one job with continuous
// page numbers.

#include <QList>
#include <QString>
#include <QVariantMap>

namespace qaltin::report {

enum class band_kind { page_header, group_header, detail, footer };

enum class band_style {
    table_row,    // one line per row under column heads (the heads repeat on every page)
    label_value,  // "caption: value" pairs in two columns
    memo,         // a prepared text in a fixed-pitch font, its lines kept as they are
    text,         // a fixed text (title, note)
};

struct column {
    QString caption;
    QString field;       // the row's value printed here
    double width = 1;    // share of the line (table columns), ignored elsewhere
    bool right = false;  // right-aligned (numbers)
};

struct band {
    band_kind kind = band_kind::detail;
    band_style style = band_style::text;
    QList<column> columns;
    QString text;  // fixed text of a text band, heading of a memo band
};

struct layout {
    QString name;   // the layout's own name ("qevrep_site")
    QString title;  // printed in the page header of each page
    // A group header is printed when this field of the row changes (or on the first row).
    QString group_field;
    bool page_per_group = false;  // every group after the first starts a new page
    QList<band> bands;

    layout& add(band b)
    {
        bands.append(std::move(b));
        return *this;
    }
};

using data_row = QVariantMap;

struct sheet {
    layout lay;
    QList<data_row> rows;
};

// The sheets of one job in the order they print.
struct document {
    QList<sheet> sheets;
    bool empty() const { return sheets.isEmpty(); }
    void add(layout lay, QList<data_row> rows) { sheets.append(sheet{std::move(lay), std::move(rows)}); }
};

// Shorthands for building bands.
band title_band(const QString& text);
band text_band(band_kind kind, const QString& text);
band fields_band(band_kind kind, QList<column> columns);
band table_band(QList<column> columns);
band memo_band(band_kind kind, const QString& heading, const QString& field);

}  // namespace qaltin::report
