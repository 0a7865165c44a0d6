#pragma once
// The pictures' calibration browser without its widgets (`mappich_setup`): the catalogue
// opened a second time, the row it starts on (the ticked picture under the last mouse
// position), and the saving of an edited row, one row at a time in its own transaction,
// through the fields' rules, with the extents and the scale positive.

#include "maps/layers/pictures.h"
#include "platform/db/database.h"
#include "shell/user.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qaltin::maps::layers {

// The position that means "none known".
inline constexpr double no_position = -999999999;

// The edited fields of a catalogue row, in the pane's order.
const QStringList& calibration_fields();

class calibration_browser {
public:
    // The catalogue of the picture directory; nothing, with "Nem található mappich.dbf
    // állomány!" and a bell, when it cannot be opened or read.
    static std::optional<calibration_browser> open(const QString& mappicdir);

    // The row the browser starts on: the first row (in `bmpview` order of the ticked groups
    // not too detailed for `m_pixel`) whose picture holds the position; else the first row,
    // telling "Nem találtam a pozicióhoz *.bmp file-t!" unless no position is known.
    int start_row(double eovx, double eovy, const QList<tick_row>& bmpview, double m_pixel) const;

    int row_count() const { return int(rows_.size()); }
    const QVariantMap& row(int i) const { return rows_[i].values; }
    // Stores the edited values of row i; the row in memory changes only when it was stored.
    // Without the worker's save right it refuses with the rights message as its error.
    outcome save(int i, const QVariantMap& values, const shell::dolgozo& worker);

private:
    struct stored {
        qint64 rowid;
        QVariantMap values;
    };
    db::database db_;
    QList<stored> rows_;
};

}  // namespace qaltin::maps::layers
