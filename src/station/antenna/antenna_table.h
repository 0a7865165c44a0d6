#pragma once
// The tabular edit of the antenna table without its widget: the antennas in the editor's
// order, and the change of one cell, which passes the checks of a save (name, type,
// polarisation, field widths, pattern ids that exist) before it is written, in one
// transaction whose result is checked.

#include "station/registers/register_frame.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qaltin::station {

// The antenna ids in the editor's order (name, type, id).
result<QList<qint64>> antenna_table_ids(const registry_session& session);

// Writes the entered value (the cell's text; true/false for a logical field) into the field
// of the antenna. false when refused or not written, with the message shown; the stored
// row is then as it was.
bool antenna_table_change(const registry_session& session, qint64 antid, const QString& field, const QVariant& entered);

}  // namespace qaltin::station
