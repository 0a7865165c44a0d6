#pragma once
// The quick table edits of the networks and of the stations: every stored row, every field,
// a cell written through its field's rules when it is left; the key cannot be changed, rows
// are neither added nor deleted.

#include "station/registers/register_frame.h"

#include <QList>
#include <QVariant>

namespace qaltin::station::registry {

// One registry table as its quick table edit shows it.
struct quick_table {
    QString table;    // "halozat", "site"
    QString key;      // its key field, read-only
    QString order;    // the order of the rows (an index's fields, then the key)
    QString refusal;  // the first line of the message of a change not written
};
// The networks in stored order; the stations in the order of tag hid_akod.
const quick_table& network_quick_table();
const quick_table& site_quick_table();

// The keys of the rows, in the table's order; a failure naming the table when it cannot be
// read (the grid then shows no row, and says why).
result<QList<qint64>> quick_table_ids(const registry_session& session, const quick_table& table);
// The rows themselves, field → value, in the same order.
result<QList<std::pair<qint64, QVariantMap>>> quick_table_rows(const registry_session& session, const quick_table& table);
// Writes one field of one row; false (with the message shown) when refused or not written.
bool quick_table_change(const registry_session& session, const quick_table& table, qint64 id, const QString& field,
                        const QVariant& value);

inline result<QList<qint64>> network_table_ids(const registry_session& session)
{
    return quick_table_ids(session, network_quick_table());
}
inline bool network_table_change(const registry_session& session, qint64 halozatid, const QString& field, const QVariant& value)
{
    return quick_table_change(session, network_quick_table(), halozatid, field, value);
}

}  // namespace qaltin::station::registry
