/*
 * Turns the level table into six label descriptions without touching a widget. The first row's
 * lower bound alone decides whether the table is used or the labels keep their names.
 */
#include "maps/eclr_legend.h"


namespace qaltin::maps {

namespace {

// A bound as three characters, right-aligned, rounded to a whole number.
QString bound_text(const QVariant& v)
{
    return QString::number(qRound(v.toDouble())).rightJustified(3, u' ');
}

bool is_number(const QVariant& v)
{
    bool ok = false;
    v.toDouble(&ok);
    return v.isValid() && ok;
}

}  // namespace

QList<eclr_label> eclr_labels(const QList<eclr_set_row>* eclr_set)
{
    QList<eclr_label> labels;
    const bool filled = eclr_set && !eclr_set->isEmpty() && is_number(eclr_set->first().lower);
    for (int i = 0; i < eclr_label_count; ++i) {
        eclr_label l;
        if (!filled) {
            l.text = QStringLiteral("lb%1").arg(i + 1);
        } else {
            const eclr_set_row row = i < eclr_set->size() ? eclr_set->at(i) : eclr_set_row{};
            l.text = bound_text(row.lower) + QStringLiteral("....") + bound_text(row.upper);
            // The lowest byte is red: a colour of 33023 = 255 + 256 * 128 gives red 255, green
            // 128, blue 0.
            l.background = QColor(row.colour & 0xff, (row.colour >> 8) & 0xff, (row.colour >> 16) & 0xff);
            l.visible = row.shown == 1;
        }
        labels.append(l);
    }
    return labels;
}

}  // namespace qaltin::maps
