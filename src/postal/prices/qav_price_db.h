#pragma once
// What the price windows share of the postal database: a connection of their own to it when
// its file and the tables they need are there, and a row written through the catalogue's
// field rules.

#include "shell/environment.h"

#include "platform/db/database.h"
#include "platform/result.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace qaltin::postal {

// The postal database of the environment when its file and every named table exist.
std::optional<db::database> qav_price_db_open(const shell::radiokornyezet& env, const QStringList& tables);

// The edit windows' opening: the work area `alias` must be free, the database file there and
// every named table in it; otherwise the refusal is told and nothing is answered.
std::optional<db::database> qav_price_db_open_checked(const shell::radiokornyezet& env, const QString& alias,
                                                      const QStringList& tables);

// Inserts a row of a postal table; its key.
result<qint64> qav_price_insert(const db::database& db, const QString& table, const QVariantMap& values);

}  // namespace qaltin::postal
