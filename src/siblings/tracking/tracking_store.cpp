/*
 * Writes services and GPS messages into the tables open under a prefix, giving each new row a key
 * from a shared counter. meres_start() and savecurgpspoz() check the rights first and then hand
 * their values to store_with_key(), which takes the key and inserts the row in one transaction.
 * They turn its negative codes into their own return codes and messages. meres_stop() only updates
 * an existing row and needs neither counter nor transaction.
 */
#include "siblings/tracking/tracking_store.h"

#include "siblings/sibling_database.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QDateTime>

namespace qaltin::siblings::tracking {

namespace {

const QString mentesi_hiba = QStringLiteral("Mentési hiba");

// Both pointers are null when the alias is unknown or closed. The container can be set while the
// definition is still null, so code that writes tests both.
struct open_table {
    shell::dbc_container* container = nullptr;
    const db::table_def* def = nullptr;
};

open_table table_of(const QString& prefix, const QString& table)
{
    auto [c, name] = shell::dbc_workspace::instance().alias_owner(prefix + table);
    if (!c || !db::alias_registry::instance().is_open(prefix + table))
        return {};
    return {c, c->def(name)};
}

// Takes a key of the counter and writes the row with it in one transaction; the key or a
// negative code: -1 no key, -2 the row was not written (`why` says why).
qint64 store_with_key(const QString& prefix, const shell::dolgozo& worker, const QString& table, const QString& counter,
                      const QString& key_field, QVariantMap values, QString& why)
{
    const open_table t = table_of(prefix, table);
    if (!t.container || !t.def) {
        why = QStringLiteral("A(z) %1 tábla nincs megnyitva.").arg(table);
        return -2;
    }
    const db::database& db = t.container->db;
    // This must begin before the key is taken: each return ahead of commit() then leaves the
    // counter step and the row uncommitted together, and no key is used up by a failed insert.
    db::transaction tx(db);
    if (!tx.active()) {
        why = db.last_error();
        return -2;
    }
    const qint64 key = lastkeydbf_qibloz(prefix + QStringLiteral("lastkeydbf"), counter, worker);
    if (key < 1)
        return -1;  // the counter has said why
    // The key is added here because the caller's values cannot contain it yet.
    values.insert(key_field, key);
    if (auto r = db.insert(*t.def, values); !r) {
        why = r.error();
        return -2;
    }
    if (!tx.commit()) {
        why = db.last_error();
        return -2;
    }
    return key;
}

}  // namespace

QString normalized_radiokod(const QString& text)
{
    // Cutting comes before filling: " ab1 " becomes "0AB1", "ab12cd" becomes "AB12" and an empty
    // text becomes "0000".
    return text.trimmed().toUpper().left(4).rightJustified(4, u'0');
}

bool tracking_store::is_open() const
{
    // Only `uzenet` is looked up; its being open stands for the whole database.
    return table_of(prefix_, QStringLiteral("uzenet")).container != nullptr;
}

qint64 tracking_store::meres_start(const QString& radiokod, const QString& megjegyzes)
{
    // The right is checked before the key is requested, so a refusal leaves the counter untouched.
    if (!shell::check_modify_right(worker_))
        return -12;
    QString why;
    const qint64 id = store_with_key(prefix_, worker_, QStringLiteral("szolgalat"), QStringLiteral("SZOLGID"), QStringLiteral("szolgid"),
                                     {{QStringLiteral("radiokod"), radiokod},
                                      {QStringLiteral("gkvezid"), 1},
                                      {QStringLiteral("starttime"), QDateTime::currentDateTime()},
                                      {QStringLiteral("megjegyzes"), megjegyzes}},
                                     why);
    // `why` is not filled for -1, so this message goes without a reason, while the one for a
    // failed write appends it.
    if (id == -1) {
        ui::message(QStringLiteral("Nem sikerült lefoglalni a szolgálat új azonosítóját!"), ui::msg_warning, mentesi_hiba);
        return -10;
    }
    if (id < 0) {
        ui::message(QStringLiteral("Nem sikerült elmenteni a szolgálat adatait") + shell::str_crlf + why, ui::msg_warning,
                    mentesi_hiba);
        return -11;
    }
    return id;
}

bool tracking_store::meres_stop(qint64 szolgid)
{
    const open_table t = table_of(prefix_, QStringLiteral("szolgalat"));
    // With the table closed, success is answered only for an id below 1, where there is no service
    // to stop.
    if (!t.container || !t.def)
        return szolgid < 1;
    // An id below 1 skips the rights question, so stopping with no service running does not raise
    // the rights message. Keys handed out by store_with_key() start at 1.
    if (szolgid > 0 && !shell::check_modify_right(worker_))
        return false;
    auto done = t.container->db.change(QStringLiteral("UPDATE szolgalat SET stoptime = ? WHERE szolgid = ?"),
                                       {QDateTime::currentDateTime(), szolgid});
    if (!done) {
        ui::message(QStringLiteral("A(z) %1 szolgálat vége nem menthető a szolgalat táblába:").arg(szolgid) + shell::str_crlf
                        + done.error(),
                    ui::msg_warning, mentesi_hiba);
        return false;
    }
    return true;
}

int tracking_store::savecurgpspoz(double eovx, double eovy, const QString& radiokod, qint64 szolgid, qint64* uzenetid)
{
    // The limits themselves pass: x = 1 and y = 350000 are stored, y = 349999 is not. The test
    // stands before the rights check, so a bad position gives -1 without any message.
    if (eovx < 1 || eovy < 350000)
        return -1;
    if (!shell::check_modify_right(worker_))
        return -10;
    QString why;
    const qint64 id = store_with_key(prefix_, worker_, QStringLiteral("uzenet"), QStringLiteral("UZENETID"), QStringLiteral("uzenetid"),
                                     {{QStringLiteral("radiokod"), radiokod},
                                      {QStringLiteral("szolgid"), szolgid},
                                      {QStringLiteral("messnum"), 0},
                                      {QStringLiteral("tipus"), QStringLiteral("G")},
                                      {QStringLiteral("irany"), QStringLiteral("I")},
                                      {QStringLiteral("esemeny"), QStringLiteral("GPS")},
                                      {QStringLiteral("zonauser"), QString()},
                                      {QStringLiteral("idopont"), QDateTime::currentDateTime()},
                                      {QStringLiteral("eovx"), eovx},
                                      {QStringLiteral("eovy"), eovy}},
                                     why);
    // The counter has already reported its failure, so no second message is shown. The caller gets
    // the same -10 as for a missing right or an unwritten row.
    if (id == -1)
        return -10;
    if (id < 0) {
        ui::message(QStringLiteral("Nem sikerült elmenteni a GPS adatait") + shell::str_crlf + why, ui::msg_warning,
                    mentesi_hiba);
        return -10;
    }
    // The caller's variable is written only on success and keeps its old value on every other
    // return.
    if (uzenetid)
        *uzenetid = id;
    ui::status(QStringLiteral("Pozíció mentve.  Eov:%1/%2").arg(eovx, 6, 'f', 0).arg(eovy, 6, 'f', 0), 2000);
    return 1;
}

}  // namespace qaltin::siblings::tracking
