/*
 * Converts a point between EOV and WGS84 by way of the oblique sphere, the IUGG ellipsoid,
 * geocentric coordinates and a seven-parameter datum shift, and formats the results as text.
 * eov_to_wgs works from its arguments alone, while the konv_ conversions read and write the fields
 * of the point. The selected ellipsoid ell is shared state: it must match the coordinates before
 * the geocentric methods are called. koordinatakonverzio is the checked way in, running a
 * conversion on a copy and storing it back on success; the text-returning methods go through it.
 */
#include "geodesy/foldrajzipont.h"

#include "geodesy/angle_text.h"
#include "geodesy/dtmszam.h"
#include "platform/message.h"

#include <cmath>
#include <initializer_list>
#include <optional>

namespace qaltin::geodesy {

namespace {

// The point's own spelling of the projection constants.
constexpr double r_m0 = 6379296.41898993;  // Gauss sphere radius times the scale factor, m
constexpr double k_gomb = 1.003110007693;
constexpr double n_gomb = 1.000719704936;
constexpr radians fi0 = to_radians(degrees{47.1});
constexpr radians lambda0 = to_radians(degrees{19.04857177778});
// Degrees to radians in the WGS84 steps.
constexpr double rho = 57.2957795130824;

// The semi-axes in metres, then (a² − b²)/a² and (a² − b²)/b². The last two depend on the axes, so
// the four values must change together.
constexpr ellipsoid iugg67{6378160.0, 6356774.516, 0.00669460535691778, 0.00673972515705837};
constexpr ellipsoid wgs84{6378137.0, 6356752.3142, 0.006694380004260841, 0.0067394967565869105};

// std::sqrt is not constexpr in the standard, so this may be set during program start; static
// initialisers in another source file must not rely on it.
const double e_iugg = std::sqrt(iugg67.e_negyzet);

// Seven-parameter shift about the centroids of the two datums.
struct datum_shift {
    geocentric from_centroid;
    geocentric to_centroid;
    // Only the small departure from the identity matrix is held here, which is why apply adds the
    // offset itself separately.
    double rows[3][3];
    // A fraction, not a factor near 1: 0.00000201 stretches an offset of 1 km by about 2 mm.
    double scale;
};

// In metres. A point exactly at c_iugg has zero offset and lands on c_wgs, a move of 61.3186,
// −68.6235 and −4.3774 m.
constexpr geocentric c_iugg{4093177.8949, 1426664.3682, 4660979.9295};
constexpr geocentric c_wgs{4093239.2135, 1426595.7447, 4660975.5521};

constexpr datum_shift iugg_to_wgs{
    c_iugg,
    c_wgs,
    {{-0.0000000000072096772996133, 0.0000036317984986337703, 0.0000011087522458057799},
     {-0.0000036317980234401, -0.0000000000066868732773173195, -0.00000042858589727515203},
     {-0.00000110875380233598, 0.000000428581870507847, -0.00000000000070654593287145}},
    0.00000201248984499358};

// This has its own coefficients and is not derived from iugg_to_wgs in code, so a change to one
// shift needs a matching change to the other.
constexpr datum_shift wgs_to_iugg{
    c_wgs,
    c_iugg,
    {{-0.00000000000720956627731084, -0.00000363179808769271, -0.00000110875384941911},
     {0.00000363179856288646, -0.000000000006686762255014859, 0.00000042858191365076096},
     {0.00000110875229288872, -0.000000428585940418308, -0.00000000000070654593287145}},
    -0.0000020124939559274};

geocentric apply(const datum_shift& s, const geocentric& p)
{
    // Rotation and scale act on the offset from the centroid, not on the full geocentric
    // coordinates, so their effect grows with distance from the centroid.
    const double d[3] = {p.x - s.from_centroid.x, p.y - s.from_centroid.y,
                         p.z - s.from_centroid.z};
    double out[3];
    const double to[3] = {s.to_centroid.x, s.to_centroid.y, s.to_centroid.z};
    for (int i = 0; i < 3; ++i)
        out[i] = to[i] + d[i] + (s.rows[i][0] * d[0] + s.rows[i][1] * d[1] + s.rows[i][2] * d[2])
                 + s.scale * d[i];
    return {out[0], out[1], out[2]};
}

bool all_finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// f2(t) of the sphere-to-ellipsoid search; rises with t.
double gauss_f(double t)
{
    const double es = e_iugg * std::sin(t);
    return k_gomb * std::pow(std::tan(pi / 4 + t / 2), n_gomb)
           * std::pow((1 - es) / (1 + es), n_gomb * e_iugg / 2);
}

// The solution t of f2(t) = f1 for the sphere latitude fi_gomb, by Newton's method on
// ln f2(t) − ln f1. With s = sin t, ln tan(π/4 + t/2) is atanh s, so the function is
// ln k + n·(atanh s − e·atanh(e·s)) − atanh(sin fi_gomb), and its slope
// n·(1 − e²) / (cos t·(1 − e²·s²)). Five passes or so from the sphere latitude; nullopt when
// it does not settle on a latitude well inside ±90 degrees.
std::optional<double> gauss_root(double fi_gomb)
{
    const double target = std::atanh(std::sin(fi_gomb)) - std::log(k_gomb);
    const double e2 = iugg67.e_negyzet;
    double t = fi_gomb;
    for (int pass = 0; pass < 20; ++pass) {
        const double s = std::sin(t);
        const double value = n_gomb * (std::atanh(s) - e_iugg * std::atanh(e_iugg * s)) - target;
        // The derivative of atanh(sin t) is 1/cos t and that of e·atanh(e·sin t) is e²·cos t/(1 −
        // e²s²); their difference reduces to this single fraction.
        const double slope = n_gomb * (1 - e2) / (std::cos(t) * (1 - e2 * s * s));
        const double change = value / slope;
        t -= change;
        // 1.5 rad is about 85.9 degrees; past that the slope grows steeply towards the pole. The
        // finite check also stops a NaN input on the first pass.
        if (!std::isfinite(t) || std::fabs(t) > 1.5)
            return std::nullopt;
        if (std::fabs(change) < 1e-15)
            return t;
    }
    // Giving up here is not a failure of the conversion: gomb_ell_fi then decides each grid value
    // by evaluating gauss_f.
    return std::nullopt;
}

// Oblique coordinates of a point relative to the false origin, and the sphere coordinates
// from them.
struct oblique {
    double fo;
    double lo;
};

oblique oblique_of(double y, double x)
{
    return {foldrajzipont::fi_vesszo(x).value, foldrajzipont::lambda_vesszo(y).value};
}

double sphere_fi(oblique o)
{
    // Rotates the oblique sphere back upright. With fo and lo both 0 this is asin(sin fi0), that
    // is 47.1 degrees. An argument past ±1 yields NaN, which eov_to_wgs catches later.
    return std::asin(std::sin(o.fo) * std::cos(fi0.value) + std::cos(o.fo) * std::cos(o.lo) * std::sin(fi0.value));
}

double sphere_lambda(oblique o, double fs)
{
    return std::asin(std::cos(o.fo) * std::sin(o.lo) / std::cos(fs));
}

double nagy_n_of(const ellipsoid& ell, double fi)
{
    const double c = std::cos(fi);
    const double s = std::sin(fi);
    // The radius of curvature in the prime vertical: equal to a at the equator and a²/b at the
    // poles.
    return ell.a * ell.a / std::sqrt(ell.a * ell.a * c * c + ell.b * ell.b * s * s);
}

geocentric nagy_xyz_of(const ellipsoid& ell, double fi, double lambda, double h)
{
    const double n = nagy_n_of(ell, fi);
    return {(n + h) * std::cos(fi) * std::cos(lambda), (n + h) * std::cos(fi) * std::sin(lambda),
            (n * ell.b * ell.b / (ell.a * ell.a) + h) * std::sin(fi)};
}

// Closed formula through the auxiliary angle theta, with no iteration. Longitude is not returned;
// callers take it from y and x. The point must lie off the Earth's axis, because the height is
// found by dividing by cos(fi).
void xyz_filambda_of(const ellipsoid& ell, const geocentric& p, double& fi, double& h)
{
    const double pp = std::sqrt(p.x * p.x + p.y * p.y);
    const double theta = std::atan(p.z * ell.a / (pp * ell.b));
    const double st = std::sin(theta);
    const double ct = std::cos(theta);
    fi = std::atan((p.z + ell.e_v_negyzet * ell.b * st * st * st) / (pp - ell.e_negyzet * ell.a * ct * ct * ct));
    h = pp / std::cos(fi) - nagy_n_of(ell, fi);
}

double oblique_sin_fi(radians fi_gomb, radians lambda_gomb)
{
    return std::sin(fi_gomb.value) * std::cos(fi0.value)
           - std::cos(fi_gomb.value) * std::cos(lambda_gomb.value) * std::sin(fi0.value);
}

QString fixed(double v, int width, int decimals)
{
    return QString::number(v, 'f', decimals).rightJustified(width, u' ');
}

}  // namespace

// The choice stays in ell until the next switch and decides what nagy_n, nagy_xyz and xyz_filambda
// compute, so select the ellipsoid before calling them.
void foldrajzipont::iugg_param() { ell = iugg67; }
void foldrajzipont::wgs_param() { ell = wgs84; }

radians foldrajzipont::fi_vesszo(double x)
{
    // Inverse Mercator latitude; x is measured from the false origin, so x = 0 gives 2·atan(1) −
    // π/2 = 0.
    return {2 * std::atan(std::exp(x / r_m0)) - pi / 2};
}

radians foldrajzipont::lambda_vesszo(double y) { return {y / r_m0}; }

radians foldrajzipont::eov_gomb_fi(double y, double x)
{
    return {sphere_fi(oblique_of(y, x))};
}

radians foldrajzipont::eov_gomb_lambda(double y, double x)
{
    const oblique o = oblique_of(y, x);
    return {sphere_lambda(o, sphere_fi(o))};
}

radians foldrajzipont::gomb_ell_fi(radians fi_gomb)
{
    // Decimal step search: steps of 1 degree down to 1e-9 degree, each time stopping at the
    // last grid value below the solution. The side of a grid value is read from the solution
    // itself, found first; f2 is evaluated only for grid values too close to the solution to
    // tell by it, so the result is the same grid value at a fraction of the evaluations.
    const double f1 = std::tan(pi / 4 + fi_gomb.value / 2);
    const std::optional<double> root = gauss_root(fi_gomb.value);
    // Far above the rounding of f2, far below the finest step (1.7e-11).
    constexpr double undecided = 1e-12;
    // Tells whether a grid value lies below the solution. NaN makes every comparison false, so a
    // NaN latitude leaves the search at once and comes back as NaN.
    const auto below_solution = [&](double t) {
        if (root && t < *root - undecided)
            return true;
        if (root && t > *root + undecided)
            return false;
        return f1 - gauss_f(t) > 0;
    };
    const double one_degree = pi / 180;
    // The loop adds a step before testing, so the first value tested is the sphere latitude
    // itself. The search relies on the solution lying above the sphere latitude minus one degree.
    double t = fi_gomb.value - one_degree;
    double step = 10 * one_degree;
    // Each level walks up until it passes the solution, then takes back one step. For a solution
    // 0.0222 degrees above the start, the 1 and 0.1 degree levels return to the start, the 0.01
    // level stops at +0.02 and the 0.001 level at +0.022. Ten levels leave the result less than
    // about 1e-9 degree low, roughly 0.1 mm.
    for (int level = 0; level < 10; ++level) {
        step /= 10;
        int guard = 0;
        do {
            t += step;
            if (++guard > 1000)  // never reaches the target: no solution here
                return {std::nan("")};
        } while (below_solution(t));
        t -= step;
    }
    return {t};
}

radians foldrajzipont::gomb_ell_lambda(radians lambda_gomb)
{
    return {lambda0.value + lambda_gomb.value / n_gomb};
}

radians foldrajzipont::iugg_gomb_fi(radians fi)
{
    return {2 * (std::atan(gauss_f(fi.value)) - pi / 4)};
}

radians foldrajzipont::iugg_gomb_lambda(radians lambda)
{
    return {n_gomb * (lambda.value - lambda0.value)};
}

double foldrajzipont::gomb_eov_y(radians fi_gomb, radians lambda_gomb)
{
    const double sin_fo = oblique_sin_fi(fi_gomb, lambda_gomb);
    // The positive root is right because fo stays within ±90 degrees, where the cosine is not
    // negative.
    const double cos_fo = std::sqrt(1 - sin_fo * sin_fo);
    return r_m0 * std::asin(std::cos(fi_gomb.value) * std::sin(lambda_gomb.value) / cos_fo);
}

double foldrajzipont::gomb_eov_x(radians fi_gomb, radians lambda_gomb)
{
    const double fo = std::asin(oblique_sin_fi(fi_gomb, lambda_gomb));
    return r_m0 * std::log(std::tan(fo / 2 + pi / 4));
}

double foldrajzipont::nagy_n(radians fi) const { return nagy_n_of(ell, fi.value); }

geocentric foldrajzipont::nagy_xyz(radians fi, radians lambda, double h) const
{
    return nagy_xyz_of(ell, fi.value, lambda.value, h);
}

geocentric foldrajzipont::xyz_iugg_xyz_wgs_h(geocentric p) { return apply(iugg_to_wgs, p); }
geocentric foldrajzipont::xyz_wgs_xyz_iugg_h(geocentric p) { return apply(wgs_to_iugg, p); }

void foldrajzipont::xyz_filambda(const geocentric& p, radians& fi, double& h) const
{
    xyz_filambda_of(ell, p, fi.value, h);
}

result<wgs_position> foldrajzipont::eov_to_wgs(double eovx, double eovy, double h)
{
    using R = result<wgs_position>;
    if (!all_finite({eovx, eovy, h}))
        return R::failure(out_of_domain_error());
    // oblique_of takes the easting first, and both values must have the false origin removed.
    const oblique o = oblique_of(eovy - eov_false_y, eovx - eov_false_x);
    const radians fi_gomb{sphere_fi(o)};
    const radians lambda_gomb{sphere_lambda(o, fi_gomb.value)};
    const double fi_iugg = gomb_ell_fi(fi_gomb).value;
    const double lambda_iugg = gomb_ell_lambda(lambda_gomb).value;
    if (!all_finite({fi_iugg, lambda_iugg}))
        return R::failure(out_of_domain_error());

    const geocentric p = xyz_iugg_xyz_wgs_h(nagy_xyz_of(iugg67, fi_iugg, lambda_iugg, h));
    // The longitude comes from a principal arctangent: beyond ±90 degrees it has no value.
    if (!(p.x > 0))
        return R::failure(out_of_domain_error());
    const double lambda = std::atan(p.y / p.x);
    double fi = 0;
    double wgs_h = 0;
    xyz_filambda_of(wgs84, p, fi, wgs_h);
    if (!all_finite({fi, lambda, wgs_h}))
        return R::failure(out_of_domain_error());
    return wgs_position{fi * rho, lambda * rho, wgs_h};
}

// tfmag is both input and output: it goes in as the height on the IUGG ellipsoid and comes out as
// the WGS84 height, so a second call would start from the shifted value. On failure the
// coordinates and height stay as they were, but ell is switched to IUGG.
outcome foldrajzipont::konv_eov_wgs()
{
    const result<wgs_position> w = eov_to_wgs(eovx, eovy, tfmag);
    if (!w) {
        iugg_param();
        return outcome::failure(w.error());
    }
    wgs_param();
    wgs_fi = w->fi;
    wgs_lambda = w->lambda;
    tfmag = w->h;
    str_wgs_fokpercsec();
    return {};
}

outcome foldrajzipont::konv_wgs_eov()
{
    str_wgs_fokpercsec();
    // The order of the switches matters: nagy_xyz needs the WGS84 ellipsoid for the incoming
    // position, and xyz_filambda needs the IUGG one after the shift.
    wgs_param();
    const geocentric p =
        xyz_wgs_xyz_iugg_h(nagy_xyz(radians{wgs_fi / rho}, radians{wgs_lambda / rho}, tfmag));
    iugg_param();
    if (!(p.x > 0))
        return outcome::failure(out_of_domain_error());
    const radians lambda{std::atan(p.y / p.x)};
    radians fi;
    // The height from the inverse is dropped, so tfmag keeps the WGS84 height.
    double h_unused = 0;
    xyz_filambda(p, fi, h_unused);
    const radians fi_gomb = iugg_gomb_fi(fi);
    const radians lambda_gomb = iugg_gomb_lambda(lambda);
    const double y = eov_false_y + gomb_eov_y(fi_gomb, lambda_gomb);
    const double x = eov_false_x + gomb_eov_x(fi_gomb, lambda_gomb);
    if (!all_finite({x, y}))
        return outcome::failure(out_of_domain_error());
    eovy = y;
    eovx = x;
    return {};
}

outcome foldrajzipont::konv_iugg_eov()
{
    // Uses the dispatcher's formulas, not this class's own, so the EOV result is rounded to 0.1 m.
    const result<eov_point> p = lalo_to_eov({iugg_fi, iugg_lambda});
    if (!p)
        return outcome::failure(p.error());
    eovx = p->x;
    eovy = p->y;
    return {};
}

outcome foldrajzipont::koordinatakonverzio(const QString& referencia,
                                           std::optional<double> long_vizsz,
                                           std::optional<double> lat_fugg,
                                           std::optional<double> h)
{
    if (referencia.isEmpty()) {
        const QString text = QStringLiteral("Kötelező megadni a referencia koordináta rendszert!");
        ui::status(text, 2000, true);
        return outcome::failure(text);
    }
    if (referencia != u"EOV" && referencia != u"IUGG" && referencia != u"WGS") {
        const QString text =
            QStringLiteral("Nem értelmezhető a referencia koordináta rendszerre való hivatkozás");
        ui::status(text, 2000, true);
        return outcome::failure(text);
    }
    const QString not_numbers = QStringLiteral("A koordinátákat és a magasságot számmal kell megadni!");
    // Both coordinates or neither: with neither, the conversion runs on the values already in the
    // point and h is ignored. With both, h is required too.
    if (long_vizsz.has_value() != lat_fugg.has_value())
        return outcome::failure(not_numbers);

    // Work on a copy so that a failed conversion leaves the point as it was.
    foldrajzipont work = *this;
    if (long_vizsz) {
        if (!h || !all_finite({*long_vizsz, *lat_fugg, *h}))
            return outcome::failure(not_numbers);
        if (referencia == u"EOV") {
            work.eovx = *lat_fugg;
            work.eovy = *long_vizsz;
        } else if (referencia == u"IUGG") {
            work.iugg_fi = *lat_fugg;
            work.iugg_lambda = *long_vizsz;
        } else {
            work.wgs_fi = *lat_fugg;
            work.wgs_lambda = *long_vizsz;
        }
        work.tfmag = *h;
    }

    outcome done;
    if (referencia == u"EOV") {
        done = work.konv_eov_wgs();
    } else if (referencia == u"IUGG") {
        // The WGS84 result comes from the EOV point rounded to 0.1 m.
        done = work.konv_iugg_eov();
        if (done)
            done = work.konv_eov_wgs();
    } else {
        done = work.konv_wgs_eov();
    }
    // Copied back after success, so the fields, the texts and the selected ellipsoid change
    // together.
    if (done)
        *this = work;
    return done;
}

QString foldrajzipont::konv_from_eov_retcharwgs84(double long_vizsz, double lat_fugg, double h,
                                                  std::optional<int> nrettipus)
{
    // The conversion runs before nrettipus is looked at, so a missing type returns an empty text
    // although the point has been updated.
    if (!koordinatakonverzio(QStringLiteral("EOV"), long_vizsz, lat_fugg, h) || !nrettipus)
        return {};
    if (*nrettipus == 1)
        return dm_sign_text(wgs_fi) + u" / " + dm_sign_text(wgs_lambda);
    return dms_sign_text(wgs_fi) + u" / " + dms_sign_text(wgs_lambda);
}

void foldrajzipont::str_wgs_fokpercsec()
{
    s_wgs_szelesseg = dms_letter_text(wgs_fi, u'N');
    s_wgs_hosszusag = dms_letter_text(wgs_lambda, u'E');
}

result<QString> foldrajzipont::calc_vp_from_kpeovyx_irany_tav(double nkpeovy, double nkpeovx,
                                                               double nokirany,
                                                               double ntavolsag,
                                                               double nvptfmag)
{
    // Plane angle counted from the easting axis, counter-clockwise.
    const radians alpha = to_radians(degrees{std::fmod(360 - nokirany + 90, 360)});
    // Bearing 0 gives alpha = 450 mod 360 = 90 degrees, so the whole distance goes north into x;
    // bearing 90 gives alpha 0 and goes east into y.
    const double y = nkpeovy + std::cos(alpha.value) * ntavolsag;
    const double x = nkpeovx + std::sin(alpha.value) * ntavolsag;
    // A height that is not positive is replaced by 120 before conversion. On success this point
    // itself becomes the end point.
    const outcome done =
        koordinatakonverzio(QStringLiteral("EOV"), y, x, nvptfmag > 0 ? nvptfmag : 120);
    if (!done)
        return result<QString>::failure(done.error());
    // Longitude comes first here, the reverse of the latitude-first order in the other texts.
    return QString::number(wgs_lambda, 'f', 8) + u',' + QString::number(wgs_fi, 'f', 8);
}

QString foldrajzipont::print_all() const
{
    const auto dm = [](double v, int width) -> QString {
        const dm_parts p = split_dm(v, 7);
        return degree_text(p.negative, p.deg, width) + u'°'
               + units_text(p.min_units, 7).rightJustified(10, u' ');
    };
    const auto dms = [](double v, int width) -> QString {
        const dms_parts p = split_dms(v, 7);
        return degree_text(p.negative, p.deg, width) + u'°'
               + QString::number(p.min).rightJustified(2, u' ') + u'\''
               + units_text(p.sec_units, 7).rightJustified(10, u' ') + u'"';
    };
    return u"Eov X/Y: " + fixed(eovx, 11, 2) + u" / " + fixed(eovy, 11, 2) + u'\n'
           + u"WGS:        Fok: " + fixed(wgs_fi, 15, 12) + u" / " + fixed(wgs_lambda, 15, 12)
           + u'\n' + u"         Fok.perc: " + dm(wgs_fi, 2) + u" / " + dm(wgs_lambda, 3) + u'\n'
           + u"    Fok.perc.sec: " + dms(wgs_fi, 2) + u" / " + dms(wgs_lambda, 3) + u'\n';
}

result<QString> get_s_wgs_from_eov(double neovx, double neovy, double ntfmag)
{
    foldrajzipont p;
    // The easting goes first in this call, so the two parameters are passed in swapped order.
    const outcome done = p.koordinatakonverzio(QStringLiteral("EOV"), neovy, neovx, ntfmag);
    if (!done)
        return result<QString>::failure(done.error());
    return p.s_wgs_szelesseg + u'/' + p.s_wgs_hosszusag;
}

}  // namespace qaltin::geodesy
