/*
 * Reads the sender's data from the registry with SQL: the contact list of one company, and a whole
 * row of a table found by a key field. Both readers hand back a result, so a query that fails
 * becomes a message naming the table, worded by the one helper they share.
 */
#include "station/exchange/contact_choice.h"

#include "platform/db/field_rules.h"

#include <QSqlError>

namespace qaltin::station::exchange {

namespace {

QString unreadable(const QString& table, const QString& error)
{
    return QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(table, error);
}

}  // namespace

result<contact_choice> read_contact_choice(const db::database& db, qint64 partnerid)
{
    const QString table = QStringLiteral("partnerdolgozo");
    contact_choice choice;
    // One row is enough to tell an empty registry from a company without contacts: the first
    // returns early with the flag false, the second gives an empty list with the flag true.
    auto any = db.exec(QStringLiteral("SELECT 1 FROM partnerdolgozo LIMIT 1"));
    if (!any)
        return result<contact_choice>::failure(unreadable(table, any.error()));
    choice.registry_has_contacts = any->next();
    if (!choice.registry_has_contacts)
        return choice;
    // partnerid is equal in all the rows found, so rowid settles their order.
    auto q = db.exec(QStringLiteral("SELECT nev, telefon, mobil, dolgozoid FROM partnerdolgozo WHERE partnerid = ? ORDER BY partnerid, rowid"),
                     {partnerid});
    if (!q)
        return result<contact_choice>::failure(unreadable(table, q.error()));
    while (q->next())
        choice.apartdolgsel.append({q->value(0).toString(),
                                    q->value(1).toString().trimmed() + QStringLiteral("; ") + q->value(2).toString().trimmed(),
                                    q->value(3).toLongLong()});
    // A read that fails partway ends the rows early: the list would miss contacts.
    if (q->lastError().isValid())
        return result<contact_choice>::failure(unreadable(table, q->lastError().text()));
    return choice;
}

result<QVariantMap> read_sender_row(const registry_session& session, const QString& table, const QString& key_field, qint64 key)
{
    const db::table_def& def = session.def(table);
    // A field name cannot be bound like a value, so it is checked against the table's definition
    // and then quoted; the key itself is bound.
    if (!def.has_field(key_field))
        return result<QVariantMap>::failure(unreadable(table, QStringLiteral("nincs %1 mezője.").arg(key_field)));
    auto q = session.db().exec(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY rowid LIMIT 1")
                                   .arg(db::quote_identifier(table), db::quote_identifier(key_field)),
                               {key});
    if (!q)
        return result<QVariantMap>::failure(unreadable(table, q.error()));
    QVariantMap row = session.blank(table);
    if (q->next())
        for (const db::field_def& f : def.fields)
            row.insert(f.name, db::from_stored(f, q->value(f.name)));
    return row;
}

}  // namespace qaltin::station::exchange
