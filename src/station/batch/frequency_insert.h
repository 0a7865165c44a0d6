#pragma once
// The batch insert of one frequency pair and/or one link to a central station into chosen
// cells of a network (`qev_halfrekins_input`), without widgets: the dialog's defaults, the
// checks in their order, each with its message and the box it sends the user to, and the walk
// over the ticked cells. One press of "Rögzít" is one transaction: a failed insert leaves
// none of that press's rows. Pairs are compared in whole hertz.

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace qaltin::station {

class registry_session;

// One cell of the network as the dialog lists it (the list `TmpCurFreqBatIns`).
struct freq_batch_cell {
    bool aktiv = true;
    QString allomaskod, allomasnev, cellanev;
    double azimut = 0;
    qint64 halozatid = 0, siteid = 0, cellaid = 0;
};

// The usage drop-down: a blank entry, then "1- Kizárólagos" … "6- Budapesti közös".
const QStringList& freq_usage_entries();
// The usage code of an entry: the numeric value of its first character (the blank entry 0).
int usage_code_of(const QString& entry);

// What the dialog's boxes hold when "Rögzít" is pressed.
struct freq_insert_input {
    bool ins_freq = true;      // cb_ins_freq
    bool ins_sitelink = true;  // cb_ins_sitelink
    double tx_mhz = 0, rx_mhz = 0;
    QString usage = QStringLiteral("1- Kizárólagos");
    double bw_tx_khz = 12.5, bw_rx_khz = 12.5;
    bool folyvivo = false;
    qint64 ellensiteid = 0;  // the central station, 0 none
};

// The continuous-carrier tick at start: the larger bandwidth is above 1000 kHz.
bool continuous_carrier_default(double bw_tx_khz, double bw_rx_khz);

// The transmit box left: a negative frequency becomes 0 (with the warning shown); otherwise
// a receive frequency of 0 or less takes the typical duplex partner when there is one.
struct tx_left_answer {
    double tx = 0;
    std::optional<double> rx;  // the receive box's new value, nullopt when it stays
};
tx_left_answer transmit_left(double tx, double rx);

// The central-station list: the distinct (station name, station id) pairs of the cells, by name.
QList<std::pair<QString, qint64>> central_stations(const QList<freq_batch_cell>& cells);

// A refused press: its code, the warning shown and the box that gets the focus.
struct freq_insert_refusal {
    int code = 0;
    QString text, title, focus;
};
// The checks -11 … -31 in their order; nullopt when the inputs pass.
std::optional<freq_insert_refusal> check_freq_insert(const freq_insert_input& in);

// The tables the rows go into (the caller's registry under its own names).
struct freq_insert_tables {
    const registry_session* session = nullptr;
    QString freq_table = QStringLiteral("frekvencia");
    QString link_table = QStringLiteral("sitekapcsolat");
};

struct freq_insert_outcome {
    int code = 0;         // `adatmentes`: the smaller count, a check code, -11 / -12 after a failed insert
    int frequencies = 0;  // rows inserted (-11 after a failed one)
    int links = 0;        // links inserted (-12 after a failed one)
};
// `adatmentes`: the checks (a refusal is shown), then every ticked cell in the list's order
// gets the pair unless it already carries it, and its station one link to the central
// station unless it is the central station or already has one. The summary, or the failed
// insert's message, is shown.
freq_insert_outcome adatmentes(const freq_insert_tables& tables, const QList<freq_batch_cell>& cells, const freq_insert_input& in);

}  // namespace qaltin::station
