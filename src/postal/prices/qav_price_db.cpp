/*
 * Passes the price windows' opening and insert calls on to the shared postal routines, so that
 * those windows depend on this one place.
 */
#include "postal/prices/qav_price_db.h"

#include "postal/base/qav_database.h"
#include "postal/base/qav_member_group.h"

namespace qaltin::postal {

std::optional<db::database> qav_price_db_open(const shell::radiokornyezet& env, const QStringList& tables)
{
    return qav_open_tables(env, tables);
}

// The one thing added here is the wording that describes this group of tables to the shared
// opening routine.
std::optional<db::database> qav_price_db_open_checked(const shell::radiokornyezet& env, const QString& alias,
                                                      const QStringList& tables)
{
    return qav_open_tables_checked(env, alias, tables,
                                   QStringLiteral("zónadefiníciós, és/vagy ahhoz szorosan csatlakozó tábla/táblák."));
}

result<qint64> qav_price_insert(const db::database& db, const QString& table, const QVariantMap& values)
{
    return qav_insert_row(db, table, values);
}

}  // namespace qaltin::postal
