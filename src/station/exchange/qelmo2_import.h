#pragma once
// `ctrl_import_qelmo2`: the conversion of the older VHF/UHF registry (free tables opened
// through the routine library's "URH_DBF_OPEN") into the station registry. The chosen old
// networks become partners, networks, sites, effective heights, cells, equipment, antennas
// with their patterns, frequencies and site links, each step logged in the exchange event log.
// The whole run is one transaction of the registry: a failed write shows its message, and
// nothing of the run stays, so a retry never doubles half a run. The old tables are only read.
// Widget-free: messages go through the platform's message interface.

#include "shell/environment.h"
#include "shell/user.h"

#include <QString>

namespace qaltin::station::exchange {

struct qelmo2_request {
    int rb_qelmo2 = 1;  // 1 the VHF/UHF registry, 2 the microwave registry
    QString qelmo2_urhdir;
    QString qelmo2_mikrodir;
    QString qev_datadir;  // the registry that receives the rows
    QString partnerkod, halozatkod, okiratszam;  // selection patterns
    QString partnerkod_new;
    bool cb_calcul_txcsill = true;
    bool cb_elevecio_leneg = true;
    bool cb_irkar_toronyerp = false;
    shell::radiokornyezet env;
    shell::dolgozo worker;
};

struct qelmo2_run {
    enum class focus { none, qev_datadir, qelmo2_urhdir, qelmo2_mikrodir };
    bool ok = false;      // false: the run was refused or the registry could not be opened
    bool stored = false;  // the converted rows stayed in the registry
    focus focus_to = focus::none;
    int networks = 0, stations = 0, links = 0;
    QString log_path;
};

inline const QString status_qelmo2_done = QStringLiteral("Konvertálások vége!");
inline const QString msg_no_far_end = QStringLiteral("Nincs meg az ellenállomás! EOV:[");
inline const QString msg_azimuth_far =
    QStringLiteral("!!! Nagy különbség az azimut irányok között! A legközelebbit írtam be ellenállomásként!  Állomás: E;H;Á:");
inline const QString msg_unknown_far_end = QStringLiteral("Ismeretlen ellenállomás!  Állomás: E;H;Á:");
inline const QString msg_huge_erp = QStringLiteral("!!! Óriási átlag teljesítmény!  Kód:");

// A selection pattern of an old key field: trimmed on the right, "*" appended when shorter
// than the field and not ending in "*".
QString qelmo2_pattern(const QString& box, int width);
// Wildcard match (* any run, ? any one character), case and blanks significant.
bool qelmo2_like(const QString& pattern, const QString& value);
// An old period (mmdd, or an operating time hhmm): blank or all zeros give empty, a valid one
// is copied; anything else gives empty and `bad` is set.
QString qelmo2_period(const QString& old, bool& bad);

qelmo2_run ctrl_import_qelmo2(const qelmo2_request& request);

}  // namespace qaltin::station::exchange
