#pragma once
// The user object `dolgozo`: who works with the program and the rights bit set `jog`.
// There is no login: the running user has every right (63).

#include <QDate>
#include <QString>

namespace qaltin::db {
class database;
}

namespace qaltin::shell {

class dolgozo {
public:
    dolgozo();

    QString csoport, csopjel, jelszo;
    int jog = 0;
    QString loginname, nev, osztaly, osztjel;
    QDate rog_date;
    int rog_uid = 0;
    QString rovidnev;
    int uid = 0;
    int userjelleg = 0;

    void set_default();
    void read_from_mem(const dolgozo& other);
    // Always true: the program has no login.
    bool jelszo_hasonlito() const { return true; }
    // The password cut or padded with "-" to ten characters, each combined by exclusive or
    // with the scrambling mask.
    QString jelszo_titkosito(const QString& password) const;

    // A row of any table with fields of these thirteen names. read: rowid < 0 (the table's
    // end) leaves the defaults. write: rowid < 0 appends a row; answers the row's rowid.
    void read_from_dbf(const db::database& db, const QString& table, qint64 rowid);
    qint64 write_to_dbf(const db::database& db, const QString& table, qint64 rowid) const;

    // Bit 1 or bit 2 of `jog` allows changes to the databases.
    bool may_modify() const { return (jog & 0b110) != 0; }

    // The ten-character scrambling mask; a setting with this default.
    static QString default_mask() { return QStringLiteral("Q7#mK2!vX9"); }
    QString mask = default_mask();
};

// The user a part of the program works for: the running program's, or one with every right
// when the part runs without one (started alone).
dolgozo running_worker();

// The rights test of every save and delete: false, after the message titled "Bocsi",
// when the worker may not change the databases.
bool check_modify_right(const dolgozo& worker);
// Its message, for a refusal that is told inside another message.
inline const QString modify_right_text = QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!");

}  // namespace qaltin::shell
