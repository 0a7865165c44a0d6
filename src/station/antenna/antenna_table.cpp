/*
 * Lists antenna ids and changes one cell of a stored antenna row. A change reads the row afresh,
 * converts the entered value by the field's type, puts it into a copy of the row and has that
 * whole copy checked. Only the changed field is then written, in its own transaction.
 */
#include "station/antenna/antenna_table.h"

#include "station/antenna/antenna_register.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

namespace qaltin::station {

namespace {

const QString t_ant = QStringLiteral("antenna");

bool is_slot_field(const QString& f)
{
    return f.startsWith(QStringLiteral("irkarid_"));
}

}  // namespace

result<QList<qint64>> antenna_table_ids(const registry_session& session)
{
    const auto rows = db::read_all(session.db(), QStringLiteral("SELECT antid FROM antenna ORDER BY nev, tipus, antid"));
    if (!rows)
        return result<QList<qint64>>::failure(rows.error());
    QList<qint64> ids;
    for (const QVariantList& row : *rows)
        ids.append(row.value(0).toLongLong());
    return ids;
}

bool antenna_table_change(const registry_session& session, qint64 antid, const QString& field, const QVariant& entered)
{
    const auto stored = session.read_row(t_ant, QStringLiteral("antid"), antid);
    if (!stored)
        return tell_read_failure(stored.error());
    // A key that no row holds ends silently; only a failed read has a message here.
    if (!*stored)
        return false;
    const db::field_def* f = session.def(t_ant).field(field);
    QVariantMap values = **stored;
    QString refusal;
    if (f && f->type == db::field_type::logical) {
        values.insert(field, entered.toBool());
    } else if (f && f->is_number()) {
        const QString text = entered.toString();
        // An emptied number cell counts as 0, which in a slot field means no pattern and so skips
        // the lookup below.
        const auto v = parse_number(text.isEmpty() ? QStringLiteral("0") : text);
        if (!v) {
            refusal = QStringLiteral("Hibás szám: >") + text + QStringLiteral("<");
        } else if (is_slot_field(field) && *v != 0) {
            // A negative id is refused without a query, so a temporary pattern id cannot be
            // entered here.
            if (*v < 0)
                refusal = QStringLiteral("Nincs %1 azonosítójú iránykarakterisztika!").arg(text);
            else if (const auto there = db::read_first(session.db(), QStringLiteral("SELECT 1 FROM antennairkar WHERE irkarid = ? LIMIT 1"),
                                                       {qint64(*v)});
                     !there)
                return tell_read_failure(there.error());
            else if (!*there)
                refusal = QStringLiteral("Nincs %1 azonosítójú iránykarakterisztika!").arg(text);
        }
        if (v)
            values.insert(field, *v);
    } else {
        values.insert(field, entered.toString());
    }
    if (!refusal.isEmpty()) {
        ui::message(refusal, ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    QString focus;
    // The whole row goes in, because the check expects a complete record, not one field.
    if (!antenna_register::check_record(values, &focus))
        return false;
    const db::database& db = session.db();
    db::transaction tx(db);
    auto r = db.update(session.def(t_ant), {{field, values.value(field)}}, QStringLiteral("antid = ?"), {antid});
    // Commit is reached only when exactly one row was updated; 0 rows, say after a deletion
    // meanwhile, count as failure.
    const bool ok = tx.active() && r && *r == 1 && tx.commit();
    if (!ok)
        ui::message(QStringLiteral("Nem sikerült elmenteni az antenna adatait") + QStringLiteral("\r\n")
                        + (r ? db.last_error() : r.error()),
                    ui::msg_warning, QStringLiteral("Mentési hiba"));
    return ok;
}

}  // namespace qaltin::station
