#pragma once
// The network and station pick list without its window: owners joined with their networks
// and their stations in owner code, network code, document number and station code order;
// one row per network ("Hal") or per station ("All", "Eall"), the counter-station filters,
// the three code searches. The answer is a network or station id, 0 on an empty view, -1
// without a choice. Nothing is written.

#include "station/picklists/pick_list_model.h"

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace qaltin::station::registry {
class registry_sheet;
}

namespace qaltin::station::picklists {

inline const QString msg_no_pkod = QStringLiteral("Nem található ilyen partnerkód");
inline const QString msg_no_hkod = QStringLiteral("Nem található ilyen hálózatkód!");
inline const QString msg_no_akod = QStringLiteral("Nem található ilyen állomáskód!");

struct halozatsite_row {
    qint64 partnerid = 0;
    QString partnerkod, nev;
    qint64 halozatid = 0;
    QString halozatkod, okiratszam;
    qint64 siteid = 0;  // 0: a network without station ("Hal")
    QString allomaskod, allomasnev;
    qint64 eovx = 0, eovy = 0;
    QString osztaly, varos, utca;
};

// What the list opens with: the mode, the registry's file, the caller's network and its
// owner, its station, and in "Eall" the counter-station of the link row (0: unresolved).
struct halozatsite_call {
    QString mode = QStringLiteral("All");
    QString container;
    qint64 pid_tulaj = 0;
    qint64 halozatid = 0;
    qint64 siteid = 0;
    qint64 ellen_sid = 0;

    QVariantList args() const;
    static halozatsite_call from_args(const QVariantList& args);
    // The caller's sheet as the call.
    static halozatsite_call of(const registry::registry_sheet& sheet, const QString& mode, qint64 ellen_sid = 0);
};

// The base stations: exactly these classes.
bool base_station_class(const QString& osztaly);

class halozatsite_list {
public:
    enum class scope { own_network = 1, own_owner = 2, all = 3 };

    halozatsite_list(const halozatsite_call& call, QList<halozatsite_row> rows);

    bool network_mode() const { return call_.mode == QStringLiteral("Hal"); }
    bool link_mode() const { return call_.mode == QStringLiteral("Eall"); }
    int count() const { return int(visible_.size()); }
    const halozatsite_row& row(int i) const { return rows_.at(visible_.at(i)); }
    int current() const { return current_; }
    void set_current(int i) { current_ = (i >= 0 && i < count()) ? i : (count() > 0 ? 0 : -1); }

    // The counter-station filters of "Eall"; the view goes to its first row.
    void set_filter(scope s, bool base_only);
    // The three boxes: the current row's codes (empty on an empty view).
    QString pkod() const { return current_ >= 0 ? row(current_).partnerkod : QString(); }
    QString hkod() const { return current_ >= 0 ? row(current_).halozatkod : QString(); }
    QString akod() const { return current_ >= 0 ? row(current_).allomaskod : QString(); }
    // The searches when a box is left: the box's value zero-filled (partner and station
    // code), the view on the row found or on its first row with the miss message. Empty
    // values do nothing.
    QString seek_pkod(const QString& typed);
    QString seek_hkod(const QString& pkod, const QString& typed);
    QString seek_akod(const QString& pkod, const QString& hkod, const QString& typed);
    // Ok: the network ("Hal") or station id of the current row, 0 on an empty view.
    qint64 ok() const;

private:
    void start();

    halozatsite_call call_;
    QList<halozatsite_row> rows_;
    QList<int> visible_;
    int current_ = -1;
};

// The rows of the mode from the registry's file.
result<QList<halozatsite_row>> read_halozatsite_rows(const db::database& db, const QString& mode);
// The rows of the call's mode from the registry's file the call names (which must exist).
result<QList<halozatsite_row>> load_halozatsite_rows(const halozatsite_call& call);

// The older counter-station list: the stations of the caller's network when it is stored,
// else of every network of its owner (`whole_owner` set: the option group's second choice),
// in the order of the joined partner, network and station codes, which the type-ahead
// searches. Each entry's key is the station id; its fields are the nine grid columns.
struct sitekapcsolat_list {
    pick_list_model model;
    bool whole_owner = false;
};
inline const QStringList sitekapcsolat_fields{QStringLiteral("partnerkod"), QStringLiteral("halozatkod"), QStringLiteral("allomaskod"),
                                              QStringLiteral("allomasnev"), QStringLiteral("eovx"),       QStringLiteral("eovy"),
                                              QStringLiteral("cim"),        QStringLiteral("pnev"),       QStringLiteral("siteid")};
result<sitekapcsolat_list> read_sitekapcsolat_list(const db::database& db, qint64 halozatid, qint64 pid_tulaj);
// The list of the call's network and owner from the registry's file the call names.
result<sitekapcsolat_list> load_sitekapcsolat_list(const halozatsite_call& call);

// A code left-filled with zeros to its width.
QString zero_filled(const QString& typed, int width);

}  // namespace qaltin::station::picklists
