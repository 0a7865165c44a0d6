#pragma once
// The EOV and geographic calculations that the calculation dialogs and the old-registry
// exchange ask for by operation code: EOV to and from IUGG 1967 latitude and longitude,
// great-circle distance and bearing, and the end point reached along a bearing.
//
// These formulas are separate from the geographic point's: same projection, constants
// spelled with other precision and an iterative inverse; each keeps its own digits.

#include "geodesy/geo_types.h"
#include "platform/result.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <utility>

namespace qaltin::geodesy {

// Constants of the dispatcher's formulas.
namespace dtm {
inline constexpr double R = 6379743.001;  // Gauss sphere radius (also of the great circles), m
inline constexpr double m0 = 0.99993;
inline constexpr double e = 0.0818205679;
inline constexpr double k = 1.0031100083;
inline constexpr double n = 1.0007197049;
inline constexpr double fi0 = 0.822050077689329;  // rad
inline constexpr double lambda0_deg = 19.04857177777778;
inline constexpr double half_pi = 1.570796326794897;
inline constexpr double quarter_pi = 0.785398163397448;
inline constexpr double iteration_limit = 0.00000001;  // rad
}  // namespace dtm

struct distance_bearing {
    double distan = 0;  // m
    double azimut = 0;  // degrees clockwise from north
};

// EOV → IUGG latitude and longitude, not rounded.
result<geo_point> eovxy_to_latlon_fok(eov_point p);
// IUGG latitude and longitude → EOV, not rounded.
result<eov_point> latlon_to_eov_exact(geo_point g);
// "LALO_TO_EOV": rounded to 0.1 m.
result<eov_point> lalo_to_eov(geo_point g);

// Great-circle distance and bearing between two IUGG points on the sphere of radius R,
// not rounded. Identical points give distance 0 and bearing 0.
distance_bearing great_circle(geo_point from, geo_point to);
// End point on the sphere from a point along a bearing (degrees) over a distance (m).
result<geo_point> sphere_end_point(geo_point from, double bearing_deg, double distance_m);
// A start point and a bearing with their sines and cosines taken once, for many end points
// along the same bearing (a terrain profile); the same digits as from the start and bearing.
struct sphere_course {
    double sin_f1 = 0, cos_f1 = 0;  // start latitude
    double sin_a = 0, cos_a = 0;    // bearing
    double l1 = 0;                  // start longitude, rad
};
sphere_course course_from(geo_point from, double bearing_deg);
result<geo_point> sphere_end_point(const sphere_course& c, double distance_m);

// "GET_TAVIRANY": between two EOV points, bearing rounded to 4 decimals.
result<distance_bearing> kxyvxy_irt(eov_point from, eov_point to);
// "GET_TAVIRANY_FL": between two points given as six-digit texts, bearing in whole degrees.
result<distance_bearing> kflvfl_irt(const QString& lat1, const QString& lon1,
                                    const QString& lat2, const QString& lon2);
// End point on the sphere from an IUGG point, in EOV whole metres.
result<eov_point> end_point_eov(geo_point from, double bearing_deg, double distance_m);
result<eov_point> end_point_eov(const sphere_course& c, double distance_m);
// "KPEOV_IRTAV_TO_VP": end point in EOV, whole metres.
result<eov_point> eovirtav_to_eov(eov_point from, double bearing_deg, double distance_m);

// Six-digit texts (ddmmss) of latitude and longitude.
struct six_digit_texts {
    QString szelesseg;  // latitude
    QString hosszusag;  // longitude
};
// "EOV_TO_FOLDRAJZI"
result<six_digit_texts> eovxy_to_filamda(eov_point p);
// "EOV_TO_FOLDRAJZI_CHAR": 47°08’40” / 19°02’55” (21 characters).
result<QString> eov_to_foldrajzi_char(eov_point p);
// "EKIRTAV_TO_EK": texts filled with 0 on the right to six digits.
result<six_digit_texts> ekirtav_to_filambda(const QString& lat, const QString& lon,
                                            double bearing_deg, double distance_m);
// "FOLDRAJZI_TO_EOV": whole metres, the fraction dropped.
result<eov_point> foldrajzi_to_eov(const QString& lat, const QString& lon);

// The ddmmss text of decimal degrees (seconds rounded; a rounded 60 is carried).
QString six_digit_text(double value_deg);

// What an operation hands back; only the values of the operation that ran are set.
struct dtmszam_result {
    bool ok = false;
    QString error;
    std::optional<double> distan;
    std::optional<double> azimut;
    QString konv_eszelesseg;
    QString konv_khosszusag;
    std::optional<double> return_latlonfok_lat;
    std::optional<double> return_latlonfok_lon;
    std::optional<double> kooreovx;
    std::optional<double> kooreovy;
    std::optional<double> ret_vpeovx;
    std::optional<double> ret_vpeovy;
    std::optional<int> fedmag;  // "GET_FEDMAG"
    QString text;               // "EOV_TO_FOLDRAJZI_CHAR"
};

// The operation by its code (exact, case included) with its arguments: numbers as numeric
// QVariants, texts as QStrings. An unknown code shows the status text for a second and
// fails; a missing argument or one of the wrong kind fails with an error text.
dtmszam_result dtmszam(const QString& muvelet, const QVariantList& args = {});

}  // namespace qaltin::geodesy
