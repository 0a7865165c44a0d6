/*
 * Holds the data of one worker and moves it between memory and a database row, and decides whether
 * that worker may change the databases. A dolgozo starts with defaults, then takes its fields from
 * another object or from a table row; a row that cannot be read gives the defaults again.
 * running_worker hands out a copy of the context's user, and check_modify_right tests such an
 * object before a change.
 */
#include "shell/user.h"

#include "shell/app_context.h"

#include "platform/db/database.h"
#include "platform/message.h"

#include <QSqlRecord>

namespace qaltin::shell {

dolgozo::dolgozo()
{
    set_default();
}

void dolgozo::set_default()
{
    csoport.clear();
    csopjel.clear();
    jelszo.clear();
    jog = 0;
    loginname.clear();
    nev.clear();
    osztaly.clear();
    osztjel.clear();
    rog_date = QDate::currentDate();
    rog_uid = 0;
    rovidnev.clear();
    uid = 0;
    userjelleg = 0;
}

// Copies the thirteen stored fields; the mask is not among them, so the object keeps its own.
void dolgozo::read_from_mem(const dolgozo& o)
{
    csoport = o.csoport;
    csopjel = o.csopjel;
    jelszo = o.jelszo;
    jog = o.jog;
    loginname = o.loginname;
    nev = o.nev;
    osztaly = o.osztaly;
    osztjel = o.osztjel;
    rog_date = o.rog_date;
    rog_uid = o.rog_uid;
    rovidnev = o.rovidnev;
    uid = o.uid;
    userjelleg = o.userjelleg;
}

QString dolgozo::jelszo_titkosito(const QString& password) const
{
    // Both texts are brought to exactly ten characters, so the loop can index them without a
    // length test: "ab" becomes "ab--------". A password longer than ten characters counts by its
    // first ten.
    const QString p = password.left(10).leftJustified(10, u'-');
    const QString m = mask.leftJustified(10, u' ').left(10);
    QString out(10, QChar());
    for (int i = 0; i < 10; ++i)
        out[i] = QChar(p.at(i).unicode() ^ m.at(i).unicode());
    return out;
}

void dolgozo::read_from_dbf(const db::database& db, const QString& table, qint64 rowid)
{
    if (rowid < 0) {
        set_default();
        return;
    }
    auto q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(db::quote_identifier(table)), {rowid});
    // A failed query and a missing row end alike: no field keeps a value from an earlier read.
    if (!q || !q->next()) {
        set_default();
        return;
    }
    const QSqlRecord r = q->record();
    const auto s = [&r](const char* f) { return r.value(QString::fromLatin1(f)).toString(); };
    const auto i = [&r](const char* f) { return r.value(QString::fromLatin1(f)).toInt(); };
    csoport = s("csoport");
    csopjel = s("csopjel");
    jelszo = s("jelszo");
    jog = i("jog");
    loginname = s("loginname");
    nev = s("nev");
    osztaly = s("osztaly");
    osztjel = s("osztjel");
    // An empty or unreadable date gives an invalid QDate, which write_to_dbf stores as NULL.
    rog_date = QDate::fromString(s("rog_date"), Qt::ISODate);
    rog_uid = i("rog_uid");
    rovidnev = s("rovidnev");
    uid = i("uid");
    userjelleg = i("userjelleg");
}

qint64 dolgozo::write_to_dbf(const db::database& db, const QString& table, qint64 rowid) const
{
    // A new row is first added empty, then filled by the same UPDATE that serves an existing row.
    if (rowid < 0) {
        auto q = db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(db::quote_identifier(table)));
        if (!q)
            return -1;
        rowid = q->lastInsertId().toLongLong();
    }
    // The order must match the question marks of the UPDATE below, with rowid last for its WHERE.
    const QVariantList values{csoport, csopjel, jelszo, jog, loginname, nev, osztaly, osztjel,
                              rog_date.isValid() ? QVariant(rog_date.toString(Qt::ISODate)) : QVariant(),
                              rog_uid, rovidnev, uid, userjelleg, rowid};
    auto q = db.exec(QStringLiteral("UPDATE %1 SET csoport=?, csopjel=?, jelszo=?, jog=?, loginname=?, nev=?, "
                                    "osztaly=?, osztjel=?, rog_date=?, rog_uid=?, rovidnev=?, uid=?, userjelleg=? "
                                    "WHERE rowid = ?")
                         .arg(db::quote_identifier(table)),
                     values);
    return q ? rowid : -1;
}

dolgozo running_worker()
{
    dolgozo worker;
    if (const app_context* ctx = app_context::current())
        worker.read_from_mem(ctx->cur_user);
    else
        worker.jog = 63;
    return worker;
}

bool check_modify_right(const dolgozo& worker)
{
    if (worker.may_modify())
        return true;
    ui::message(modify_right_text, ui::msg_warning, QStringLiteral("Bocsi"));
    return false;
}

}  // namespace qaltin::shell
