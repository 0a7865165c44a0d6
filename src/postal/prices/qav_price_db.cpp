#include "postal/prices/qav_price_db.h"

#include "postal/base/qav_database.h"

#include <QFileInfo>

#include <algorithm>

namespace qaltin::postal {

std::optional<db::database> qav_price_db_open(const shell::radiokornyezet& env, const QStringList& tables)
{
    const QString file = qav_dbc_file(env);
    if (!QFileInfo::exists(file))
        return std::nullopt;
    auto db = db::database::open(file, db::database::mode::existing);
    if (!db || !std::all_of(tables.begin(), tables.end(), [&](const QString& t) { return db->table_exists(t); }))
        return std::nullopt;
    return *db;
}

result<qint64> qav_price_insert(const db::database& db, const QString& table, const QVariantMap& values)
{
    const db::table_def* def = qav_table_def(table);
    if (!def)
        return result<qint64>::failure(QStringLiteral("Ismeretlen tábla: ") + table);
    return db.insert(*def, values);
}

}  // namespace qaltin::postal
