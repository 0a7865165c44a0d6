#pragma once
// Small value types for the geodesy calculations, so that a point of the national grid is
// never taken for a geographic one and degrees are never taken for radians.

#include <QString>

#include <numbers>

namespace qaltin::geodesy {

inline constexpr double pi = std::numbers::pi;

struct radians {
    double value = 0;
};

struct degrees {
    double value = 0;
};

constexpr radians to_radians(degrees d) { return {d.value * pi / 180.0}; }
constexpr degrees to_degrees(radians r) { return {r.value * 180.0 / pi}; }

// A point of the national grid (EOV), metres: x is the northing, y the easting.
struct eov_point {
    double x = 0;
    double y = 0;
};

// A geographic point in decimal degrees, north and east positive.
struct geo_point {
    double lat_deg = 0;
    double lon_deg = 0;
};

// The false origin of the national grid.
inline constexpr double eov_false_x = 200000.0;
inline constexpr double eov_false_y = 650000.0;

// Shown when a point lies so far from the projection area that the formulas have no value.
inline QString out_of_domain_error()
{
    return QStringLiteral("A pont kívül esik az EOV vetület értelmezési tartományán, "
                          "nem számítható át!");
}

}  // namespace qaltin::geodesy
