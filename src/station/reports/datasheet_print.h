#pragma once
// The single datasheets the registers print for the record on screen: the antenna sheet of
// the antenna register and the equipment sheet of the equipment register, to the preview
// or to the current printer. An id below 1 shows the printing run's warning and prints nothing.

#include <QtGlobal>

namespace qaltin::station {

void print_antenna_datasheet(qint64 antid, bool preview);
void print_equipment_datasheet(qint64 berid, bool preview);

}  // namespace qaltin::station
