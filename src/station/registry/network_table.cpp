#include "station/registry/network_table.h"

#include "platform/message.h"

namespace qaltin::station::registry {

QList<qint64> network_table_ids(const registry_session& session)
{
    QList<qint64> ids;
    auto q = session.db().exec(QStringLiteral("SELECT halozatid FROM halozat ORDER BY rowid"));
    while (q && q->next())
        ids << q->value(0).toLongLong();
    return ids;
}

bool network_table_change(const registry_session& session, qint64 halozatid, const QString& field, const QVariant& value)
{
    const db::table_def& def = session.def(QStringLiteral("halozat"));
    const db::field_def* f = def.field(field);
    if (!f || f->autoinc || field.compare(QStringLiteral("halozatid"), Qt::CaseInsensitive) == 0)
        return false;
    db::transaction tx(session.db());
    auto up = tx.active() ? session.db().update(def, {{f->name, value}}, QStringLiteral("halozatid = ?"), {halozatid})
                          : result<int>::failure(session.db().last_error());
    if (!up || !tx.commit()) {
        ui::message(QStringLiteral("A hálózat adatai nem módosíthatók:") + QStringLiteral("\r\n")
                        + (up ? tx.error() : up.error()),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    return true;
}

}  // namespace qaltin::station::registry
