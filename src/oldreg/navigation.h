#pragma once
// Moves of the old registries' windows over their work areas, shared by the VHF/UHF and the
// microwave window: a pointer past either end brought back onto the table, the step to the
// neighbouring group of rows (the next partner, the next network), and a lookup of a stored
// row by the beginning of its key that moves no pointer.

#include "oldreg/work_areas.h"

#include <QString>
#include <QStringList>

namespace qaltin::oldreg {

// Puts an area standing past its end or before its start onto its last or first row; the
// text says which ("Legutolsó rekordon állok!", "Legelső rekordon állok!"), empty otherwise.
QString clamp_to_table(work_area& area);

// Steps (by the sign of `step`) one row at a time while the named fields hold the values of
// the row it started on, with "Lépegetek..." in the status window meanwhile; the area ends on
// a row of the table (the first or last at either end).
void step_group(work_area& area, const QStringList& fields, int step);

// The first stored row whose key under the tag begins with `key`, -1 when none: a lookup that
// moves no pointer and that no filter hides a row from.
int stored_row(work_area& area, const QString& tag_name, const QString& key);

// A field of a stored row without its trailing blanks.
QString stored_row_text(work_area& area, int row, const char* field);

}  // namespace qaltin::oldreg
