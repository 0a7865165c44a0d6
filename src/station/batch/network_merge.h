#pragma once
// The network merge: the stations of several networks move into one base network, the
// emptied network records may be deleted, and the base network's stations may get the codes
// "0001", "0002", … in the order their rows were written. The merge object
// `halo_osszefuzo_kozos` carries the choices and does the work, in one transaction: a stop
// or a failed write leaves the registry as it was. The selection dialog's rows
// (`merge_selection`) are the search window's list of the selection table with its tick
// column, ordered and searched by the search window's key rules.

#include "station/registers/xfind_list.h"

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qaltin::station {

// Station codes have four digits: a base network of more stations is not renumbered.
inline constexpr int max_renumbered_stations = 9999;

class halo_osszefuzo_kozos {
public:
    QString partnerkod;   // owner partner code of the base network
    QString halozatkod;   // network code of the base network
    QString okiratszam;   // document number of the base network
    int aktivrecdarab = 0;
    QList<qint64> a_aktivhalozatid;  // the ticked networks, in the selection table's stored order
    qint64 newhalozatid = 0;
    int ujrasorszamozas = 10;  // 0 none; any other value renumbers one by one
    bool delsourcerec = false;
    QString dbfnevelo;
    qint64 halozatid = 0;  // the base network, set by the merge
    // The registry the merge writes (the caller's, opened under `dbfnevelo`).
    db::database registry;

    // An array of nsize zeros (10 when nsize is no number).
    void create_a_aktivhalozatid(const QVariant& nsize);
    // The merge: the number of ticked networks + 1 when it ran through; -1 when the partner
    // code is unknown, a ticked network has vanished or a write failed; -2 when the base
    // network is not found; -3 when the base network would hold more stations than a
    // four-digit code can number. Every outcome is shown; below 1 nothing changed.
    int osszefuzes_main();
    // The renumbering of the base network alone, in a transaction of its own: 0 when none is
    // asked, -1 when the base network has no station (or a write failed), -3 when it has more
    // than 9999, otherwise the number of stations renumbered.
    int ujrasorszamozas_main();

    // The stations and the first station of the base network after a successful merge.
    qint64 first_station() const;

private:
    result<int> renumber();
};

// The selection dialog's rows and ticks.
class merge_selection {
public:
    // The selection table (its first tag is the initial order); captions by field name.
    static result<merge_selection> load(const db::database& db, const QString& table, const QMap<QString, QString>& captions);

    xfind_list& list() { return list_; }
    const xfind_list& list() const { return list_; }
    int aktiv_field() const { return aktiv_; }
    bool ticked(int stored_row) const;
    void set_ticked(int stored_row, bool on);
    int ticked_count() const;

    // "Összefűzés": the base network's boxes, the renumbering option (0, 1 or 10) and the
    // delete tick go into the object; the order is removed and the ticked networks' ids fill
    // the array in stored order. Answers the number of ticked rows.
    int confirm(halo_osszefuzo_kozos& merge, const QString& pkod, const QString& hkod, const QString& okirat, int renumbering,
                bool delete_emptied);

private:
    xfind_list list_;
    int aktiv_ = -1;
    int halozatid_ = -1;
};

// The partner-code box left: a non-empty value becomes its number in six digits.
QString merge_partner_code(const QString& typed);

}  // namespace qaltin::station
