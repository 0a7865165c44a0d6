/*
 * Computes direction tables, pattern attenuation, health distances and the average ERP from the
 * values passed in, and keeps no state. direction_rows() gives the rows in ascending order with
 * the main direction marked; fill_radiation() then completes them and calls eutav_text() for the
 * distance. gant_egyirany_db() turns a bearing into an angle from the main direction and looks
 * that angle up in the pattern.
 */
#include "station/registry/cell_radiation.h"

#include "geodesy/eutavolsag.h"

#include <algorithm>
#include <cmath>

namespace qaltin::station::registry {

const QList<pattern_point>& cell_antenna::pattern(const QString& kind) const
{
    if (kind == u"A")
        return horizontal;
    if (kind == u"C")
        return cross;
    return other;
}

double relative_direction_deg(double main_deg, double asked_deg)
{
    double r = std::fmod(360 + asked_deg - main_deg, 360.0);
    // fmod keeps the sign of its first operand, so a main direction more than 360 above the asked
    // one would otherwise come out negative.
    if (r < 0)
        r += 360;
    return r;
}

double pattern_attenuation_db(const QList<pattern_point>& points, double relative_deg)
{
    if (points.isEmpty())
        return 0;
    // Strictly above, so a point exactly at the asked direction becomes the lower neighbour and
    // gives its own value.
    const auto above = std::find_if(points.cbegin(), points.cend(), [&](const pattern_point& p) { return p.irany_deg > relative_deg; });
    pattern_point lower, upper;
    if (above == points.cend()) {
        // Past the last point the first one comes round again 360 degrees on: 10 dB at 350 and 0
        // dB at 0 give 5 dB at 355.
        lower = points.last();
        upper = {points.first().irany_deg + 360, points.first().csill_db};
    } else if (above == points.cbegin()) {
        // Below the first point of a pattern that starts past 0: round the circle backwards.
        lower = {points.last().irany_deg - 360, points.last().csill_db};
        upper = *above;
    } else {
        lower = *(above - 1);
        upper = *above;
    }
    if (upper.irany_deg == lower.irany_deg)
        return lower.csill_db;
    return (upper.csill_db - lower.csill_db) / (upper.irany_deg - lower.irany_deg) * (relative_deg - lower.irany_deg) + lower.csill_db;
}

double gant_egyirany_db(const cell_antenna& antenna, const QString& pattern_kind, double main_deg, double asked_deg,
                        const QString& result_kind, const QString& reference)
{
    // Starts from an isotropic gain asked for against a dipole: 10 dBi becomes 7.85 dBd.
    double correction = -2.15;
    if ((antenna.rel_dbd && reference == u"D") || (!antenna.rel_dbd && reference == u"I"))
        correction = 0;
    else if (antenna.rel_dbd && reference == u"I")
        correction = 2.15;
    const bool attenuation = result_kind == u"A";
    const double base = attenuation ? 0 : antenna.nyereseg_db + correction;
    const QList<pattern_point>& points = antenna.pattern(pattern_kind);
    if (points.isEmpty())
        return base;
    const double c = pattern_attenuation_db(points, relative_direction_deg(main_deg, asked_deg));
    return attenuation ? c : base - c;
}

namespace {

// Directions compare as their two stored decimals.
bool same_direction(double a, double b)
{
    // 12.001 and 12.004 both become 1200 and count as one direction.
    return std::llround(a * 100) == std::llround(b * 100);
}

}  // namespace

QList<direction_row> direction_rows(const QList<height_point>& heights, double azimut_deg)
{
    QList<direction_row> rows;
    if (heights.isEmpty()) {
        for (int d = 0; d < 360; d += 30)
            rows.append({false, double(d), std::nullopt, std::nullopt, QString()});
    } else {
        for (const height_point& h : heights)
            rows.append({false, h.irany_deg, int(std::lround(h.heff_m)), std::nullopt, QString()});
    }
    // The search, the insertion and the interpolation below rely on ascending directions; rows of
    // equal direction keep the order they came in.
    std::stable_sort(rows.begin(), rows.end(), [](const direction_row& a, const direction_row& b) { return a.irany_deg < b.irany_deg; });
    bool found = false;
    for (direction_row& r : rows)
        if (same_direction(r.irany_deg, azimut_deg))
            r.foirany = found = true;
    if (found)
        return rows;
    const auto at = std::find_if(rows.cbegin(), rows.cend(), [&](const direction_row& r) { return r.irany_deg > azimut_deg; });
    const qsizetype index = at - rows.cbegin();
    direction_row main{true, azimut_deg, std::nullopt, std::nullopt, QString()};
    // Below the first direction there is no lower neighbour: the height stays unknown.
    if (heights.size() > 2 && index > 0) {
        const direction_row& low = rows.at(index - 1);
        const bool last = index == rows.size();
        const double d1 = last ? rows.first().irany_deg + 360 : rows.at(index).irany_deg;
        // With heights given, each row was built with one, so there is a value to read here.
        const int h1 = *(last ? rows.first() : rows.at(index)).heff_m;
        const double d0 = low.irany_deg;
        const int h0 = *low.heff_m;
        // 100 m at 30 degrees and 130 m at 60 give 110 m at 40. Equal directions would divide by
        // zero, so the lower neighbour's height is used.
        main.heff_m = d1 == d0 ? h0 : int(std::lround(double(h1 - h0) / (d1 - d0) * (azimut_deg - d0) + h0));
    }
    rows.insert(index, main);
    return rows;
}

QString eutav_text(double f_mhz, double eirp_dbw)
{
    if (f_mhz < 1)
        return QStringLiteral("?frq?");
    double d = 0;
    if (f_mhz > 1) {
        const result<double> distance = geodesy::eutavolsag(1, f_mhz, eirp_dbw);
        d = distance ? *distance : 0.01;
    }
    if (d < 0.1)
        return QStringLiteral("< 0.1");
    if (d > 999)
        return QStringLiteral("> 999");
    return QString::number(std::lround(d)).rightJustified(5, u' ');
}

double average_erp_w(double erp_dbw, bool has_antenna, const QList<pattern_point>& horizontal)
{
    if (erp_dbw < -990 || !has_antenna)
        return 0;
    if (horizontal.isEmpty())
        return std::pow(10.0, erp_dbw / 10);
    // The average is taken in watts, not in decibels: 20 dBW with points of 0 and 3 dB gives 100 W
    // and about 50.1 W, on average about 75.1 W.
    double sum = 0;
    for (const pattern_point& p : horizontal)
        sum += std::pow(10.0, (erp_dbw - p.csill_db) / 10);
    return sum / double(horizontal.size());
}

}  // namespace qaltin::station::registry
