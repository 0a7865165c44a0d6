#pragma once
// What the calculation forms compute, without their widgets: free-space and plane-earth
// attenuation, and the power form's conversion between watts and dBW with its start rules
// and the frequencies of its health-limit distances.

#include <QList>
#include <QString>
#include <QVariant>

namespace qaltin::geodesy {

// dB; distance in km, frequency in MHz, antenna heights in m.
double szabadteri_csillapitas(double d_km, double f_mhz);
double sikfold_csillapitas(double d_km, double h1_m, double h2_m);

double w_to_dbw(double w);
double dbw_to_w(double dbw);

// The power form's start from its call arguments: a value that is not a number starts at
// 1 W; a power out of the form's range starts at 1 W (0 dBW) with `warning` to show.
struct power_start {
    double w = 1;
    double dbw = 0;
    QString warning;  // status text shown with a bell, empty when none
};
power_start power_init(const QVariant& value, const QString& unit);

// Typed into the boxes: a watt value must be above 0, a dBW value below this.
inline constexpr double dbw_typed_limit = 70;
QString negative_power_warning();
QString too_large_dbw_warning();

// The rows of health-limit distances: label and the frequency passed (MHz).
struct eu_band {
    QString label;
    double f_mhz;
};
const QList<eu_band>& eu_bands();

}  // namespace qaltin::geodesy
