#pragma once
// One point in three reference systems: the national grid EOV, geographic coordinates on
// the IUGG 1967 ellipsoid (the datum of EOV) and on WGS84. A caller makes a fresh point,
// sets the input through koordinatakonverzio() and reads the results from the members.
//
// The conversions keep their own constants and step order so that every caller gets the
// same digits as before; a point the formulas cannot reach (far outside the projection
// area) fails instead of giving NaN.

#include "geodesy/geo_types.h"
#include "platform/result.h"

#include <QString>

#include <optional>

namespace qaltin::geodesy {

struct ellipsoid {
    double a = 0;            // semi-major axis, m
    double b = 0;            // semi-minor axis, m
    double e_negyzet = 0;    // first eccentricity squared
    double e_v_negyzet = 0;  // second eccentricity squared
};

// Geocentric coordinates, metres.
struct geocentric {
    double x = 0;
    double y = 0;
    double z = 0;
};

// A WGS84 position: degrees, and the height above the WGS84 ellipsoid in metres.
struct wgs_position {
    double fi = 0;
    double lambda = 0;
    double h = 0;
};

class foldrajzipont {
public:
    double eovx = 0;        // EOV x (northing), m
    double eovy = 0;        // EOV y (easting), m
    double tfmag = 0;       // height, m; above the WGS84 ellipsoid after an EOV to WGS84 run
    double wgs_fi = 0;      // WGS84 latitude, degrees
    double wgs_lambda = 0;  // WGS84 longitude, degrees
    double fed_kod = 0;     // land-cover code, carried for callers
    QString fed_szoveg;
    bool magyar = false;    // inside the country, carried for callers
    double iugg_fi = 0;      // IUGG 1967 latitude, degrees (input of "IUGG" only)
    double iugg_lambda = 0;  // IUGG 1967 longitude, degrees
    double ok_vpeovx = 0;
    double ok_vpeovy = 0;
    double ok_irany = 0;
    double ok_tavolsag = 0;
    QString s_wgs_hosszusag;
    QString s_wgs_szelesseg;
    ellipsoid ell;  // the ellipsoid loaded last

    // referencia: "EOV", "IUGG" or "WGS". long_vizsz is the easting or longitude, lat_fugg
    // the northing or latitude, h the height in metres. Without coordinates the point
    // already held is converted. An empty or unknown reference, a coordinate given without
    // the other or without a height, or a value that is not a finite number fails with the
    // error text, and the point is left as it was.
    outcome koordinatakonverzio(const QString& referencia,
                                std::optional<double> long_vizsz = std::nullopt,
                                std::optional<double> lat_fugg = std::nullopt,
                                std::optional<double> h = std::nullopt);

    // eovx, eovy, tfmag → wgs_fi, wgs_lambda, tfmag (WGS84 height) and the two texts.
    outcome konv_eov_wgs();
    // The same conversion of an EOV point (x the northing) with its height, without a point
    // and without the texts, for callers that only take the numbers.
    static result<wgs_position> eov_to_wgs(double eovx, double eovy, double h);
    // wgs_fi, wgs_lambda, tfmag → eovx, eovy (not rounded); texts from the input.
    outcome konv_wgs_eov();
    // iugg_fi, iugg_lambda → eovx, eovy rounded to 0.1 m (the dispatcher's "LALO_TO_EOV").
    outcome konv_iugg_eov();

    // Converts the EOV point (easting first) and answers the WGS84 position as text:
    // nrettipus 1 degrees and decimal minutes, any other number degrees, minutes and
    // seconds, none an empty text (the point is converted all the same).
    QString konv_from_eov_retcharwgs84(double long_vizsz, double lat_fugg, double h,
                                       std::optional<int> nrettipus = std::nullopt);

    // s_wgs_szelesseg and s_wgs_hosszusag from wgs_fi and wgs_lambda.
    void str_wgs_fokpercsec();

    // End point of a straight line on the EOV plane from (y, x) along a bearing (degrees
    // clockwise from grid north) over a distance (m); stores it in eovx, eovy, converts it
    // with the height (120 when not above 0) and answers "lon,lat" with 8 decimals.
    result<QString> calc_vp_from_kpeovyx_irany_tav(double nkpeovy, double nkpeovx,
                                                    double nokirany, double ntavolsag,
                                                    double nvptfmag);

    // Four-line diagnostic dump of the point.
    QString print_all() const;

    // The steps, callable one by one.
    void iugg_param();
    void wgs_param();
    static radians fi_vesszo(double x);      // x relative to the false origin
    static radians lambda_vesszo(double y);  // y relative to the false origin
    static radians eov_gomb_fi(double y, double x);
    static radians eov_gomb_lambda(double y, double x);
    static radians gomb_ell_fi(radians fi_gomb);
    static radians gomb_ell_lambda(radians lambda_gomb);
    static radians iugg_gomb_fi(radians fi);
    static radians iugg_gomb_lambda(radians lambda);
    static double gomb_eov_y(radians fi_gomb, radians lambda_gomb);
    static double gomb_eov_x(radians fi_gomb, radians lambda_gomb);
    double nagy_n(radians fi) const;
    geocentric nagy_xyz(radians fi, radians lambda, double h) const;
    static geocentric xyz_iugg_xyz_wgs_h(geocentric p);
    static geocentric xyz_wgs_xyz_iugg_h(geocentric p);
    // Latitude and height from geocentric coordinates in one closed step.
    void xyz_filambda(const geocentric& p, radians& fi, double& h) const;
};

// The WGS84 degree-minute-second texts of an EOV point, "latitude/longitude".
result<QString> get_s_wgs_from_eov(double neovx, double neovy, double ntfmag);

}  // namespace qaltin::geodesy
