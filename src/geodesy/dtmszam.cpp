/*
 * Converts between EOV plane coordinates and geographic latitude and longitude, solves
 * great-circle problems on a sphere, and runs these calculations by operation code. A request
 * enters at dtmszam, which looks the code up in a table; the entry checks and unpacks the
 * arguments, calls a calculation and copies its values into dtmszam_result. Failures travel up as
 * result objects whose error text ends in r.error, with ok left false. Chained calculations hand
 * on unrounded values and round at the end, except kflvfl_irt, which also rounds its input
 * degrees.
 */
#include "geodesy/dtmszam.h"

#include "geodesy/terrain/profile_statistics.h"

#include "geodesy/angle_text.h"
#include "geodesy/fedinfo.h"
#include "platform/text/text.h"
#include "platform/message.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace qaltin::geodesy {

namespace {

using namespace dtm;

// 6379743.001 · 0.99993 is about 6379296.419 m, the factor between radians on the oblique sphere
// and metres on the plane.
constexpr double r_m0 = R * m0;

double deg_to_rad(double d) { return d * pi / 180.0; }
double rad_to_deg(double r) { return r * 180.0 / pi; }

// The arcsine as these formulas take it, arctan(v / √(1 − v²)); no value outside (−1, 1).
std::optional<double> arcsine(double v)
{
    // Written as a negated comparison so that NaN fails it too; at exactly ±1 the square root
    // below would be zero.
    if (!(std::fabs(v) < 1))
        return std::nullopt;
    return std::atan(v / std::sqrt(1 - v * v));
}

double gauss_q(double fi)
{
    const double es = e * std::sin(fi);
    return std::pow((1 - es) / (1 + es), n * e / 2);
}

template <class T>
result<T> out_of_domain()
{
    return result<T>::failure(out_of_domain_error());
}

QString bad_text_error()
{
    return QStringLiteral("A földrajzi koordináta szövege nem értelmezhető!");
}

// ddmmss: degrees, minutes and seconds from characters 1-2, 3-4 and 5-6 (5-7 with
// seconds_width 3); a shorter text reads its missing characters as zeros.
std::optional<std::array<double, 3>> read_dms_fields(const QString& text, int seconds_width = 2)
{
    std::array<double, 3> parts{};
    const int from[3] = {0, 2, 4};
    const int width[3] = {2, 2, seconds_width};
    for (int i = 0; i < 3; ++i) {
        const auto v = text_part_value(text.mid(from[i], width[i]));
        if (!v)
            return std::nullopt;
        parts[i] = *v;
    }
    return parts;
}

QString two_digits(long long v)
{
    // The sign and any hundreds are dropped so that two characters come out: −5 gives "05" and 119
    // gives "19".
    return QString::number(std::llabs(v) % 100).rightJustified(2, u'0');
}

double normalized_bearing(double bearing, int decimals)
{
    // Rounding has to come before fmod: 359.99996 at four decimals becomes 360 and then 0, while
    // the other order would hand back 360.
    return std::fmod(text::round_to(bearing, decimals), 360.0);
}

}  // namespace

// Undoes the projection in three stages: plane to oblique sphere, rotation by fi0 to the upright
// sphere, and sphere to ellipsoid, where the latitude is found by iteration. At the false origin
// ix and iy are 0, so fo and lo are 0, the rotation yields fi0 (47.1 degrees) and the longitude is
// lambda0_deg.
result<geo_point> eovxy_to_latlon_fok(eov_point p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return out_of_domain<geo_point>();
    const double ix = p.x - eov_false_x;
    const double iy = p.y - eov_false_y;
    const double fo = 2 * (std::atan(std::exp(ix / r_m0)) - quarter_pi);
    const double lo = iy / r_m0;
    const auto fs = arcsine(std::sin(fo) * std::cos(fi0) + std::cos(fo) * std::sin(fi0) * std::cos(lo));
    if (!fs)
        return out_of_domain<geo_point>();
    const auto lambda_gomb = arcsine(std::cos(fo) * std::sin(lo) / std::cos(*fs));
    if (!lambda_gomb)
        return out_of_domain<geo_point>();

    const double f1 = std::tan(quarter_pi + *fs / 2);
    // A start value with the latitude-dependent factor left out; the loop below refines it.
    double fi = 2 * std::atan(std::pow(f1 / k, n)) - half_pi;
    const double lambda_deg = (rad_to_deg(*lambda_gomb) + n * lambda0_deg) / n;
    bool converged = false;
    for (int pass = 0; pass < 100 && !converged; ++pass) {
        // Fixed-point step: the latitude of the previous pass feeds gauss_q. A pass shrinks the
        // error to about e² = 0.0067 of its size or less, so a handful of passes is enough.
        const double next = 2 * std::atan(std::pow(f1 / (k * gauss_q(fi)), 1 / n)) - half_pi;
        const double change = next - fi;
        fi = next;
        // 1e-8 rad is about 6 cm on the ground, and the error left after such a step is under a
        // millimetre. NaN fails both comparisons, so the loop runs out and the call fails.
        converged = change >= -iteration_limit && change <= iteration_limit;
    }
    const geo_point g{rad_to_deg(fi), lambda_deg};
    if (!converged || !std::isfinite(g.lat_deg) || !std::isfinite(g.lon_deg))
        return out_of_domain<geo_point>();
    return g;
}

// Runs the stages of eovxy_to_latlon_fok backwards; gauss_q takes the known latitude, so nothing
// is iterated. A latitude just past 90 degrees makes the tangent negative, pow then returns NaN,
// and arcsine turns that into a failure.
result<eov_point> latlon_to_eov_exact(geo_point g)
{
    if (!std::isfinite(g.lat_deg) || !std::isfinite(g.lon_deg))
        return out_of_domain<eov_point>();
    const double fi = deg_to_rad(g.lat_deg);
    const double t = k * std::pow(std::tan(quarter_pi + fi / 2), n);
    const double fs = deg_to_rad(2 * (rad_to_deg(std::atan(t * gauss_q(fi))) - 45));
    const double lambda_gomb = deg_to_rad(n * (g.lon_deg - lambda0_deg));
    // The minus sign makes this the reverse of the rotation in eovxy_to_latlon_fok, which has a
    // plus in the same place; the two must change together.
    const auto fo =
        arcsine(std::sin(fs) * std::cos(fi0) - std::cos(fs) * std::sin(fi0) * std::cos(lambda_gomb));
    if (!fo)
        return out_of_domain<eov_point>();
    const auto lo = arcsine(std::cos(fs) * std::sin(lambda_gomb) / std::cos(*fo));
    if (!lo)
        return out_of_domain<eov_point>();
    const eov_point p{r_m0 * std::log(std::tan(*fo / 2 + quarter_pi)) + eov_false_x,
                      r_m0 * *lo + eov_false_y};
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return out_of_domain<eov_point>();
    return p;
}

result<eov_point> lalo_to_eov(geo_point g)
{
    const result<eov_point> p = latlon_to_eov_exact(g);
    if (!p)
        return p;
    return eov_point{text::round_to(p->x, 1), text::round_to(p->y, 1)};
}

distance_bearing great_circle(geo_point from, geo_point to)
{
    if (from.lat_deg == to.lat_deg && from.lon_deg == to.lon_deg)
        return {};
    const double f1 = deg_to_rad(from.lat_deg);
    const double f2 = deg_to_rad(to.lat_deg);
    const double dl = deg_to_rad(to.lon_deg) - deg_to_rad(from.lon_deg);
    // Rounding can push the cosine for very near or opposite points slightly past ±1, where acos
    // would return NaN.
    const double c = std::clamp(std::sin(f1) * std::sin(f2) + std::cos(f1) * std::cos(f2) * std::cos(dl),
                                -1.0, 1.0);
    const double d = std::acos(c);
    const double denominator = std::sin(d) * std::cos(f1);
    // Points that coincide on the sphere: no direction between them.
    if (d == 0 || denominator == 0)
        return {d * R, 0};
    // Cosine of the bearing by the spherical law of cosines. Its acos covers 0 to 180 degrees, so
    // the east or west side is settled below.
    const double z = std::clamp((std::sin(f2) - c * std::sin(f1)) / denominator, -1.0, 1.0);
    double alpha = std::acos(z);
    // A negative sine means the target lies to the west, so 90 becomes 270 degrees. Testing the
    // sine and not dl itself handles routes over the 180 degree meridian: from 170 to −170, dl is
    // −340 degrees, its sine is 0.342, and the bearing stays easterly.
    if (std::sin(dl) < 0)
        alpha = 2 * pi - alpha;
    return {d * R, alpha / (2 * pi) * 360};
}

sphere_course course_from(geo_point from, double bearing_deg)
{
    const double f1 = deg_to_rad(from.lat_deg);
    const double a = deg_to_rad(bearing_deg);
    return {std::sin(f1), std::cos(f1), std::sin(a), std::cos(a), deg_to_rad(from.lon_deg)};
}

// Solves the spherical triangle for the angular distance distance_m / R. With plain std::asin an
// argument past ±1 becomes NaN and, like a non-finite input, ends in the failure below.
result<geo_point> sphere_end_point(const sphere_course& c, double distance_m)
{
    const double v = distance_m / R;
    const double sin_v = std::sin(v);
    const double f2 = std::asin(std::cos(v) * c.sin_f1 + sin_v * c.cos_f1 * c.cos_a);
    const double l2 = c.l1 + std::asin(c.sin_a * sin_v / std::cos(f2));
    if (!std::isfinite(f2) || !std::isfinite(l2))
        return out_of_domain<geo_point>();
    return geo_point{rad_to_deg(f2), rad_to_deg(l2)};
}

result<geo_point> sphere_end_point(geo_point from, double bearing_deg, double distance_m)
{
    return sphere_end_point(course_from(from, bearing_deg), distance_m);
}

result<distance_bearing> kxyvxy_irt(eov_point from, eov_point to)
{
    const result<geo_point> a = eovxy_to_latlon_fok(from);
    const result<geo_point> b = eovxy_to_latlon_fok(to);
    if (!a || !b)
        return out_of_domain<distance_bearing>();
    distance_bearing db = great_circle(*a, *b);
    db.azimut = normalized_bearing(db.azimut, 4);
    return db;
}

result<distance_bearing> kflvfl_irt(const QString& lat1, const QString& lon1,
                                    const QString& lat2, const QString& lon2)
{
    double v[4];
    const QString* texts[4] = {&lat1, &lon1, &lat2, &lon2};
    for (int i = 0; i < 4; ++i) {
        const auto f = read_dms_fields(*texts[i]);
        if (!f)
            return result<distance_bearing>::failure(bad_text_error());
        // The points snap to a grid of about 11 m in latitude before the distance is taken: for
        // "470840" the value is 47 + 520/3600 = 47.14444, which becomes 47.1444.
        v[i] = text::round_to((*f)[0] + ((*f)[1] * 60 + (*f)[2]) / 3600, 4);
    }
    distance_bearing db = great_circle({v[0], v[1]}, {v[2], v[3]});
    db.azimut = normalized_bearing(db.azimut, 0);
    return db;
}

result<eov_point> end_point_eov(geo_point from, double bearing_deg, double distance_m)
{
    return end_point_eov(course_from(from, bearing_deg), distance_m);
}

result<eov_point> end_point_eov(const sphere_course& c, double distance_m)
{
    const result<geo_point> end = sphere_end_point(c, distance_m);
    if (!end)
        return result<eov_point>::failure(end.error());
    // The unrounded conversion is needed here: rounding to 0.1 m and then to whole metres would
    // take 123.46 to 123.5 and on to 124 instead of 123.
    const result<eov_point> p = latlon_to_eov_exact(*end);
    if (!p)
        return p;
    return eov_point{text::round_to(p->x, 0), text::round_to(p->y, 0)};
}

result<eov_point> eovirtav_to_eov(eov_point from, double bearing_deg, double distance_m)
{
    const result<geo_point> start = eovxy_to_latlon_fok(from);
    if (!start)
        return result<eov_point>::failure(start.error());
    return end_point_eov(*start, bearing_deg, distance_m);
}

// Truncation keeps the sign, so the parts of a negative value are zero or negative and the carries
// step away from zero. 46.99999 splits into 46, 59 and 59.964; the seconds round to 60 and the
// carry runs through both fields, giving "470000".
QString six_digit_text(double value_deg)
{
    long long deg = static_cast<long long>(std::trunc(value_deg));
    const double s = (value_deg - static_cast<double>(deg)) * 3600;
    long long min = static_cast<long long>(std::trunc(s / 60));
    long long sec = std::llround(s - static_cast<double>(min) * 60);
    // A second that rounds to 60 belongs to the next minute.
    if (std::llabs(sec) >= 60) {
        sec = 0;
        min += value_deg < 0 ? -1 : 1;
    }
    if (std::llabs(min) >= 60) {
        min = 0;
        deg += value_deg < 0 ? -1 : 1;
    }
    return two_digits(deg) + two_digits(min) + two_digits(sec);
}

result<six_digit_texts> eovxy_to_filamda(eov_point p)
{
    const result<geo_point> g = eovxy_to_latlon_fok(p);
    if (!g)
        return result<six_digit_texts>::failure(g.error());
    return six_digit_texts{six_digit_text(g->lat_deg), six_digit_text(g->lon_deg)};
}

result<QString> eov_to_foldrajzi_char(eov_point p)
{
    const result<six_digit_texts> t = eovxy_to_filamda(p);
    if (!t)
        return result<QString>::failure(t.error());
    const auto seven = [](const QString& s) -> QString {
        return s.mid(0, 2) + u'°' + s.mid(2, 2) + u'’' + s.mid(4, 2) + u'”';
    };
    return seven(t->szelesseg) + u" / " + seven(t->hosszusag);
}

result<six_digit_texts> ekirtav_to_filambda(const QString& lat, const QString& lon,
                                            double bearing_deg, double distance_m)
{
    // Padding on the right makes "4708" read as 47°08'00" and "47083" as 47°08'30".
    const auto a = read_dms_fields(lat.leftJustified(6, u'0'));
    const auto b = read_dms_fields(lon.leftJustified(6, u'0'));
    if (!a || !b)
        return result<six_digit_texts>::failure(bad_text_error());
    const geo_point start{(*a)[0] + (*a)[1] / 60 + (*a)[2] / 3600,
                          (*b)[0] + (*b)[1] / 60 + (*b)[2] / 3600};
    const result<geo_point> end = sphere_end_point(start, bearing_deg, distance_m);
    if (!end)
        return result<six_digit_texts>::failure(end.error());
    return six_digit_texts{six_digit_text(end->lat_deg), six_digit_text(end->lon_deg)};
}

result<eov_point> foldrajzi_to_eov(const QString& lat, const QString& lon)
{
    const auto a = read_dms_fields(lat, 3);
    const auto b = read_dms_fields(lon, 3);
    if (!a || !b)
        return result<eov_point>::failure(bad_text_error());
    // The exact conversion lets the truncation below see the full fraction: 99.96 becomes 99,
    // while a value first rounded to 0.1 m would become 100.
    const result<eov_point> p = latlon_to_eov_exact({(*a)[0] + ((*a)[1] * 60 + (*a)[2]) / 3600,
                                                     (*b)[0] + ((*b)[1] * 60 + (*b)[2]) / 3600});
    if (!p)
        return p;
    return eov_point{std::trunc(p->x), std::trunc(p->y)};
}

namespace {

std::optional<double> number_arg(const QVariantList& args, int i)
{
    if (i >= args.size())
        return std::nullopt;
    // The type is checked before converting, because QVariant would also turn a numeric text or a
    // bool into a double; such arguments are refused. Infinity and NaN count as missing.
    switch (args.at(i).typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double v = args.at(i).toDouble();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> text_arg(const QVariantList& args, int i)
{
    if (i >= args.size() || args.at(i).typeId() != QMetaType::QString)
        return std::nullopt;
    return args.at(i).toString();
}

QString bad_arguments_error()
{
    return QStringLiteral("Hiányzó vagy hibás paraméter a DTMSZAM -ben!");
}

// Fills r from a result of one of the calculations; false when it failed.
template <class T>
bool take(const result<T>& from, dtmszam_result& r, const std::function<void(const T&)>& set)
{
    if (!from) {
        r.error = from.error();
        return false;
    }
    set(*from);
    r.ok = true;
    return true;
}

using operation = std::function<void(const QVariantList&, dtmszam_result&)>;

// Operations on EOV points with up to two more numbers.
operation on_numbers(int count, std::function<void(const double*, dtmszam_result&)> run)
{
    // The captures are by value because the returned operation outlives this call. count may be at
    // most 4, the size of v, and surplus arguments are ignored.
    return [count, run](const QVariantList& args, dtmszam_result& r) {
        double v[4] = {};
        for (int i = 0; i < count; ++i) {
            const auto x = number_arg(args, i);
            if (!x) {
                r.error = bad_arguments_error();
                return;
            }
            v[i] = *x;
        }
        run(v, r);
    };
}

void set_eov(dtmszam_result& r, const result<eov_point>& p, bool end_point)
{
    // The template argument is written out because T cannot be deduced from a lambda passed as a
    // std::function. The reference captures hold since take calls the setter before it returns.
    take<eov_point>(p, r, [&r, end_point](const eov_point& e) {
        (end_point ? r.ret_vpeovx : r.kooreovx) = e.x;
        (end_point ? r.ret_vpeovy : r.kooreovy) = e.y;
    });
}

void set_texts(dtmszam_result& r, const result<six_digit_texts>& t)
{
    take<six_digit_texts>(t, r, [&r](const six_digit_texts& s) {
        r.konv_eszelesseg = s.szelesseg;
        r.konv_khosszusag = s.hosszusag;
    });
}

void set_distance(dtmszam_result& r, const result<distance_bearing>& d)
{
    take<distance_bearing>(d, r, [&r](const distance_bearing& v) {
        r.distan = v.distan;
        r.azimut = v.azimut;
    });
}

const QHash<QString, operation>& operations()
{
    // Built on the first call and kept until the program ends. The calculations behind the entries
    // check their own domain; the entries check the presence and type of the arguments.
    static const QHash<QString, operation> table = {
        {QStringLiteral("GET_FEDMAG"), on_numbers(1, [](const double* v, dtmszam_result& r) {
             r.fedmag = fedinfo_to_fedmag(static_cast<int>(std::trunc(v[0])));
             r.ok = true;
         })},
        {QStringLiteral("GET_TAVIRANY"), on_numbers(4, [](const double* v, dtmszam_result& r) {
             set_distance(r, kxyvxy_irt({v[0], v[1]}, {v[2], v[3]}));
         })},
        {QStringLiteral("GET_TAVIRANY_FL"),
         [](const QVariantList& args, dtmszam_result& r) {
             // The texts are latitude and longitude of the first point, then of the second; none
             // is dereferenced until all four are present.
             std::optional<QString> t[4];
             for (int i = 0; i < 4; ++i)
                 if (!(t[i] = text_arg(args, i))) {
                     r.error = bad_arguments_error();
                     return;
                 }
             set_distance(r, kflvfl_irt(*t[0], *t[1], *t[2], *t[3]));
         }},
        {QStringLiteral("EOV_TO_FOLDRAJZI"), on_numbers(2, [](const double* v, dtmszam_result& r) {
             set_texts(r, eovxy_to_filamda({v[0], v[1]}));
         })},
        {QStringLiteral("EOV_TO_FOLDRAJZI_CHAR"),
         on_numbers(2, [](const double* v, dtmszam_result& r) {
             take<QString>(eov_to_foldrajzi_char({v[0], v[1]}), r,
                           [&r](const QString& s) { r.text = s; });
         })},
        {QStringLiteral("EOV_TO_LatLon_Fok"), on_numbers(2, [](const double* v, dtmszam_result& r) {
             take<geo_point>(eovxy_to_latlon_fok({v[0], v[1]}), r, [&r](const geo_point& g) {
                 r.return_latlonfok_lat = g.lat_deg;
                 r.return_latlonfok_lon = g.lon_deg;
             });
         })},
        {QStringLiteral("FOLDRAJZI_TO_EOV"),
         [](const QVariantList& args, dtmszam_result& r) {
             const auto lat = text_arg(args, 0);
             const auto lon = text_arg(args, 1);
             if (!lat || !lon) {
                 r.error = bad_arguments_error();
                 return;
             }
             set_eov(r, foldrajzi_to_eov(*lat, *lon), false);
         }},
        {QStringLiteral("EKIRTAV_TO_EK"),
         [](const QVariantList& args, dtmszam_result& r) {
             const auto lat = text_arg(args, 0);
             const auto lon = text_arg(args, 1);
             const auto bearing = number_arg(args, 2);
             const auto distance = number_arg(args, 3);
             if (!lat || !lon || !bearing || !distance) {
                 r.error = bad_arguments_error();
                 return;
             }
             set_texts(r, ekirtav_to_filambda(*lat, *lon, *bearing, *distance));
         }},
        {QStringLiteral("KPEOV_IRTAV_TO_VP"), on_numbers(4, [](const double* v, dtmszam_result& r) {
             set_eov(r, eovirtav_to_eov({v[0], v[1]}, v[2], v[3]), true);
         })},
        {QStringLiteral("LALO_TO_EOV"), on_numbers(2, [](const double* v, dtmszam_result& r) {
             set_eov(r, lalo_to_eov({v[0], v[1]}), false);
         })},
    };
    return table;
}

}  // namespace

dtmszam_result dtmszam(const QString& muvelet, const QVariantList& args)
{
    dtmszam_result r;
    // Both must be empty: an empty code with arguments goes on to the lookup and fails there as
    // unknown.
    if (muvelet.isEmpty() && args.isEmpty()) {
        // Called without anything: the profile statistics of the work tables.
        const terrain::profile_statistics_result stats = terrain::profile_statistics();
        r.ok = stats.ok;
        r.error = stats.error;
        return r;
    }
    const auto it = operations().constFind(muvelet);
    if (it == operations().constEnd()) {
        r.error = QStringLiteral("Nem értelmezhető művelet DTMSZAM -ben!");
        // The unknown code also raises a status message; wrong arguments and failed calculations
        // are reported through r.error alone.
        ui::status(r.error, 1000, true);
        return r;
    }
    it.value()(args, r);
    return r;
}

}  // namespace qaltin::geodesy
