#pragma once
// The pictures' calibration browser "Illesztési jellemzők" (`mappich_setup`): the
// catalogue's rows in a list and the current row in an edit pane; each edited row is
// stored as it is left. No rows are added or deleted here.

#include "maps/mapsetup.h"

#include <QString>

class QWidget;

namespace qaltin::maps {

// Shown over `parent` (modal); false when the catalogue cannot be opened. The browser
// starts on the ticked picture under (eovx, eovy).
bool run_mappich_setup(QWidget* parent, const QString& mappicdir, double eovx, double eovy,
                       const QList<tick_row>& bmpview, double m_pixel);

}  // namespace qaltin::maps
