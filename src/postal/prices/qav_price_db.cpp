#include "postal/prices/qav_price_db.h"

#include "postal/base/qav_database.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"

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

std::optional<db::database> qav_price_db_open_checked(const shell::radiokornyezet& env, const QString& alias,
                                                      const QStringList& tables)
{
    const QString problema = QStringLiteral("Probléma");
    const QString folytatas = QStringLiteral("Ezért most nem folytatom.");
    if (db::alias_registry::instance().is_open(alias)) {
        ui::message(QStringLiteral("Valami használja az '%1' munkaterületet, ezért újból nem tudom megnyitni.").arg(alias) + u'\n'
                        + folytatas,
                    ui::msg_warning, problema);
        return std::nullopt;
    }
    if (!QFileInfo::exists(qav_dbc_file(env))) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!") + u'\n' + folytatas,
                    ui::msg_warning, problema);
        return std::nullopt;
    }
    auto db = qav_price_db_open(env, tables);
    if (!db)
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a ") + u'\n'
                        + QStringLiteral("zónadefiníciós, és/vagy ahhoz szorosan csatlakozó tábla/táblák.") + u'\n' + folytatas,
                    ui::msg_warning, problema);
    return db;
}

result<qint64> qav_price_insert(const db::database& db, const QString& table, const QVariantMap& values)
{
    const db::table_def* def = qav_table_def(table);
    if (!def)
        return result<qint64>::failure(QStringLiteral("Ismeretlen tábla: ") + table);
    return db.insert(*def, values);
}

}  // namespace qaltin::postal
