#pragma once
// The antenna register as the main menu opens it ("qev_antenna", modeless, without
// arguments), and its modal calls for the equipment register and the cell page.

#include <QString>

class QWidget;

namespace qaltin::station {

void register_antenna_forms();

// "NEWANT", or "MODANT" + antid → the saved antenna's antid, 0 without a save.
qint64 qev_antenna_modal(QWidget* parent, const QString& mode, qint64 antid);

}  // namespace qaltin::station
