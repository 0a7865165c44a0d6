#pragma once
// The member rows of one owner (a settlement group's postcodes, a price zone's countries),
// written by difference inside the caller's transaction: a stored row whose member is still
// wanted stays with its id, the other rows and a second row of one member go, and the members
// not stored yet get a row each, in the order wanted.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QString>

namespace qaltin::postal {

// `wanted`: the member ids, each once. The failure's text is the engine's; the caller names
// the table in its message.
outcome qav_write_members(const db::database& db, const QString& table, const QString& owner_field, qint64 owner,
                          const QString& member_field, const QList<int>& wanted);

}  // namespace qaltin::postal
