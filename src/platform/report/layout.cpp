/*
 * Each builder starts from a default band and sets its kind, its style and whichever of text and
 * columns that style uses; the rest keeps the struct's defaults.
 */
#include "platform/report/layout.h"

namespace qaltin::report {

band title_band(const QString& text)
{
    return text_band(band_kind::page_header, text);
}

band text_band(band_kind kind, const QString& text)
{
    band b;
    b.kind = kind;
    b.style = band_style::text;
    b.text = text;
    return b;
}

band fields_band(band_kind kind, QList<column> columns)
{
    band b;
    b.kind = kind;
    b.style = band_style::label_value;
    b.columns = std::move(columns);
    return b;
}

band table_band(QList<column> columns)
{
    band b;
    b.kind = band_kind::detail;
    b.style = band_style::table_row;
    b.columns = std::move(columns);
    return b;
}

band memo_band(band_kind kind, const QString& heading, const QString& field)
{
    band b;
    b.kind = kind;
    b.style = band_style::memo;
    b.text = heading;
    // The heading goes in twice, as the band's text and as the caption of its single column.
    b.columns = {column{heading, field}};
    return b;
}

}  // namespace qaltin::report
