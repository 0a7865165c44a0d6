#pragma once
// What a cell radiates around its station: the table of directions (the effective heights,
// or every 30 degrees, with the main direction added and its height interpolated), the
// attenuation of an antenna pattern toward a direction, the EIRP and health-limit distance
// per direction, and the cell's average ERP over its horizontal pattern. Pure functions;
// the registry's antenna rows are read by the caller.

#include <QList>
#include <QString>

#include <cmath>
#include <optional>

namespace qaltin::station::registry {

// One point of an antenna pattern: degrees from the main direction, attenuation in dB.
struct pattern_point {
    double irany_deg = 0;
    double csill_db = 0;
};

// One effective height of the station: direction from north, height in metres.
struct height_point {
    double irany_deg = 0;
    double heff_m = 0;
};

// The antenna of a cell as the lookups need it.
struct cell_antenna {
    double nyereseg_db = 0;  // gain
    bool rel_dbd = false;    // the gain is relative to a half-wave dipole (else isotropic)
    QList<pattern_point> horizontal, cross, other;  // `irkarid_hor`, `irkarid_cross`, `irkarid_vahor`
    // The pattern the kind names: "A" horizontal, "C" cross-polar, anything else the third slot.
    const QList<pattern_point>& pattern(const QString& kind) const;
};

// The direction relative to the main direction, 0 up to below 360.
double relative_direction_deg(double main_deg, double asked_deg);

// The attenuation of a pattern (ascending directions) at a relative direction: linear
// between the last point at or below it and the first point above it, round the circle
// past the last point; below the first point of a pattern that does not start at 0 the
// last point, 360 degrees lower, is the lower neighbour. Two points of one direction give
// the lower one's value. 0 for an empty pattern.
double pattern_attenuation_db(const QList<pattern_point>& points, double relative_deg);

// `get_gant_egyirany` for a found antenna. result_kind "A": the attenuation toward the
// direction; otherwise the gain toward it, relative to a dipole (reference "D") or to an
// isotropic radiator ("I"), the antenna's own reference corrected by 2.15 dB.
double gant_egyirany_db(const cell_antenna& antenna, const QString& pattern_kind, double main_deg, double asked_deg,
                        const QString& result_kind, const QString& reference);

// One row of the direction table (`tmptorony`).
struct direction_row {
    bool foirany = false;             // the main direction
    double irany_deg = 0;
    std::optional<int> heff_m;        // no height for the direction when empty
    std::optional<double> eirp_dbw;   // not computed when empty
    QString eutav;                    // five characters
};

// The directions of the table: one per effective height (every 30 degrees when there are
// none), the main direction added when it is not one of them, its height interpolated
// between its neighbours when more than two heights are given.
QList<direction_row> direction_rows(const QList<height_point>& heights, double azimut_deg);

// The health-limit distance as the table shows it: "?frq?" without a frequency (below
// 1 MHz), "< 0.1", "> 999" or whole metres right-aligned in five characters. A distance
// that cannot be computed counts as the smallest.
QString eutav_text(double f_mhz, double eirp_dbw);

// Fills the EIRP (the cell's ERP less the attenuation toward the row's direction) and the
// distance of every row; a cell that does not transmit (ERP not above -99) gets "---".
// attenuation: the horizontal pattern's attenuation toward a direction from north.
template <typename Attenuation>
void fill_radiation(QList<direction_row>& rows, double erp_dbw, double f_mhz, Attenuation attenuation);

// The average ERP in watts over every point of the horizontal pattern, each point once;
// 10^(ERP/10) without a pattern, 0 for a cell without ERP (below -990) or without an antenna.
double average_erp_w(double erp_dbw, bool has_antenna, const QList<pattern_point>& horizontal);

// ---- inline

template <typename Attenuation>
void fill_radiation(QList<direction_row>& rows, double erp_dbw, double f_mhz, Attenuation attenuation)
{
    for (direction_row& r : rows) {
        if (erp_dbw > -99) {
            const double eirp = std::round((erp_dbw - attenuation(r.irany_deg)) * 100) / 100;
            r.eirp_dbw = eirp;
            r.eutav = eutav_text(f_mhz, eirp);
        } else {
            r.eirp_dbw.reset();
            r.eutav = QStringLiteral("---");
        }
    }
}

}  // namespace qaltin::station::registry
