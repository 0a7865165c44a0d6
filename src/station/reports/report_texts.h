#pragma once
// The ready-made texts the datasheets print, as pure functions of the registry values:
// partner roles of a network, the effective-height grid, the link table, the filter-curve
// table and the health safety-distance texts; and the code patterns of the selection.

#include <QList>
#include <QString>

#include <optional>

namespace qaltin::station {

// ---- code patterns

// A filter as the user typed it: trailing blanks dropped and, when complete is true, a "*"
// appended unless it ends with one (so an empty filter becomes "*").
QString complete_filter(const QString& filter, bool complete);
// The filter as a GLOB pattern bound to the selection query: "*" any run, "?" any one
// character, letter case counting; every other character, "[" included, stands for itself.
QString filter_glob(const QString& filter);

// ---- partner roles of a network

// Role bits: licence holder 2, operator 4, payer 8, sender 16, designer 64.
struct network_partners {
    qint64 tulaj = 0, uzemelteto = 0, fizeto = 0, bekuldo = 0, tervezo = 0;
    qint64 ugyintezo = 0;  // the case officer, an employee id
};

struct role_row {
    qint64 partnerid = 0;
    int pidtipus = 0;
    QString pidszoveg;
    qint64 dolgozoid = 0;
    bool operator==(const role_row&) const = default;
};

int bitset_pidtipus(const network_partners& n, qint64 partnerid);
QString get_pidszoveg(int bits);
// One row per partner with all its roles, in the order licence holder, operator, payer,
// sender, designer; the case officer goes on the row that carries the sender role.
QList<role_row> fill_tmprep_halpid(const network_partners& n);

// ---- effective heights

struct heff_point {
    double irany = 0;
    double heff = 0;
};
// Blocks of 18 (direction, height) pairs sorted by direction, at most 50 pairs.
QString fill_tmprep_siteheff(QList<heff_point> points);

// ---- links

struct freq_pair {
    double afr = 0;  // transmit, MHz
    double vfr = 0;  // receive, MHz
};

struct counter_station {
    qint64 siteid = 0;
    QString partnerkod, halozatkod, okiratszam, allomaskod;
    QString allomasnev, varos, utca;
    QList<freq_pair> frequencies;
};

// Field widths of the codes in the link table.
inline constexpr int width_partnerkod = 6, width_halozatkod = 31, width_okiratszam = 20, width_allomaskod = 4;

// The link table of a station: a three-line head and three lines per matching frequency
// pair; empty when the station has no frequency or nothing matches.
QString fill_tmprep_sitekapcsolat(const QList<freq_pair>& own, const QList<counter_station>& counters);

// ---- filter curves

struct filter_point {
    qint64 deltahz = 0;
    double csill = 0;
};
// Blocks of 10 points sorted by offset.
QString get_char_szurokarakterisztika(QList<filter_point> points);

// ---- health safety distance

struct pattern_point {
    double irany = 0;
    double csill = 0;
};

struct safety_cell {
    double erp = 0;  // dBW
    double afr = 0;  // the cell's first transmit frequency, MHz (0: none)
    double azimut = 0;
    bool rel_dbd = false;
    qint64 irkarid_hor = 0, irkarid_ver = 0;
    QList<pattern_point> horizontal;  // points of the horizontal pattern
};

inline const QString text_receiver_only = QStringLiteral("Vevőre nincs értelmezve eü távolság.");
inline const QString text_low_power = QStringLiteral("< 0.3m");
inline const QString text_not_available = QStringLiteral("n/a");
inline const QString text_no_pattern = QStringLiteral("m.  Antenna karakterisztika nincs megadva.");

// The distance of a power at the cell's frequency with 2 decimals, "n/a" when it cannot be
// computed (no frequency, a power out of range).
QString safety_distance_text(double afr, double p_dbw);
// The direction grid of a cell over its horizontal pattern.
QString fill_tmprep_eutavolsag(const safety_cell& cell);
// The text of a cell on the safety-distance sheet. Every cell gets one: a cell whose antenna
// has no horizontal pattern points gets the omnidirectional distance.
QString safety_text(const safety_cell& cell);

// ---- antenna patterns on the antenna sheet

// Slot bits: Vienna horizontal 2, Vienna vertical 4, horizontal 8, vertical 16, cross-polar 32.
QString slot_names(int irkartipus);
// The points of a pattern in blocks of 12 directions.
QString pattern_points_text(const QList<pattern_point>& points);

}  // namespace qaltin::station
