#pragma once
// The quick table edit of the networks: every stored network, every field, a cell written
// through its field's rules when it is left; the key cannot be changed, rows are neither
// added nor deleted.

#include "station/registers/register_frame.h"

#include <QList>
#include <QVariant>

namespace qaltin::station::registry {

// The network ids in stored order.
QList<qint64> network_table_ids(const registry_session& session);
// Writes one field of one network; false (with the message shown) when refused or not written.
bool network_table_change(const registry_session& session, qint64 halozatid, const QString& field, const QVariant& value);

}  // namespace qaltin::station::registry
