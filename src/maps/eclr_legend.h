#pragma once
// The labels of the legend window "E->Szín": one a level of the field-strength colours, each
// "lower....upper" in the level's colour, shown only for a level that is on. Without levels
// (or with no lower bound in the first one) the labels keep their names "lb1" … "lb6".

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace qaltin::maps {

// A row of the legend's level table: on (1), colour (red + 256 green + 65536 blue), lower
// and upper bound of E. A bound that is no number is an empty QVariant.
struct eclr_set_row {
    int shown = 0;
    int colour = 0;
    QVariant lower;
    QVariant upper;
};

struct eclr_label {
    QString text;
    std::optional<QColor> background;  // none: the window's own
    bool visible = true;
};

inline constexpr int eclr_label_count = 6;

// The six labels for the table (missing rows count as rows that are off).
QList<eclr_label> eclr_labels(const QList<eclr_set_row>* eclr_set);

}  // namespace qaltin::maps
