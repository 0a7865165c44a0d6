/*
 * Reads the networks and the stations for quick editing and writes single changed cells back. A
 * quick_table record supplies the table, key and order names, so the same functions serve both
 * tables. Rows are read by listing the ordered keys first and then fetching each row by its key; a
 * change is checked against the session's field definitions and runs in its own transaction.
 */
#include "station/registry/network_table.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

namespace qaltin::station::registry {

const quick_table& network_quick_table()
{
    static const quick_table t{QStringLiteral("halozat"), QStringLiteral("halozatid"), QStringLiteral("rowid"),
                               QStringLiteral("A hálózat adatai nem módosíthatók:")};
    return t;
}

const quick_table& site_quick_table()
{
    static const quick_table t{QStringLiteral("site"), QStringLiteral("siteid"), QStringLiteral("halozatid, allomaskod, siteid"),
                               QStringLiteral("Az állomás adatai nem módosíthatók:")};
    return t;
}

result<QList<qint64>> quick_table_ids(const registry_session& session, const quick_table& table)
{
    // Names of the program's own tables and fields, never of input.
    const auto rows = db::read_all(session.db(), QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(table.key, table.table, table.order));
    if (!rows)
        return result<QList<qint64>>::failure(rows.error());
    QList<qint64> ids;
    for (const QVariantList& row : *rows)
        ids << row.value(0).toLongLong();
    return ids;
}

result<QList<std::pair<qint64, QVariantMap>>> quick_table_rows(const registry_session& session, const quick_table& table)
{
    using answer = result<QList<std::pair<qint64, QVariantMap>>>;
    const auto ids = quick_table_ids(session, table);
    if (!ids)
        return answer::failure(ids.error());
    QList<std::pair<qint64, QVariantMap>> rows;
    for (qint64 id : *ids) {
        const auto row = session.read_row(table.table, table.key, id);
        if (!row)
            return answer::failure(row.error());
        // A row that vanished after the keys were listed stays in the answer as an empty map, so
        // positions still match the key list.
        rows.append({id, row->value_or(QVariantMap())});
    }
    return rows;
}

bool quick_table_change(const registry_session& session, const quick_table& table, qint64 id, const QString& field,
                        const QVariant& value)
{
    const db::table_def& def = session.def(table.table);
    const db::field_def* f = def.field(field);
    // The key test ignores case, so HALOZATID is turned away like halozatid, before any
    // transaction begins.
    if (!f || f->autoinc || field.compare(table.key, Qt::CaseInsensitive) == 0)
        return false;
    db::transaction tx(session.db());
    // A transaction that did not start becomes a failed result, so the one message below covers
    // start, update and commit.
    auto up = tx.active() ? session.db().update(def, {{f->name, value}}, table.key + QStringLiteral(" = ?"), {id})
                          : result<int>::failure(session.db().last_error());
    if (!up || !tx.commit()) {
        ui::message(table.refusal + QStringLiteral("\r\n") + (up ? tx.error() : up.error()), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    return true;
}

}  // namespace qaltin::station::registry
