// The conversions against an independent tool, PROJ's cs2cs (HD72 / EOV, EPSG:23700).
// The projection alone must agree to millimetres; the datum shift to WGS84 is the program's
// own seven-parameter set, which PROJ does not carry (it uses a three-parameter shift good
// to about a metre), so there the tolerance is that of PROJ's shift.

#include "geodesy/dtmszam.h"
#include "geodesy/foldrajzipont.h"
#include "common/test_support.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

namespace qaltin::geodesy {
namespace {

// Some points across the country, x northing and y easting.
const eov_point points[] = {{246000, 646000}, {200000, 650000}, {100000, 500000},
                            {300000, 900000}, {150000, 800000}, {330000, 560000}};

// Runs cs2cs on lines of "a b h" and answers the first two numbers of each output line.
std::vector<std::pair<double, double>> cs2cs(const QString& from, const QString& to,
                                             const QStringList& lines)
{
    testing::temp_dir dir;
    const QString input = dir.file("points.txt");
    testing::write_file(input, lines.join('\n').toUtf8() + '\n');
    QByteArray out;
    const int rc = testing::run_program("cs2cs", {"-f", "%.10f", from, to, input}, &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    std::vector<std::pair<double, double>> result;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 2)
            result.emplace_back(f.at(0).toDouble(), f.at(1).toDouble());
    }
    return result;
}

QStringList eov_lines()
{
    QStringList lines;
    for (const eov_point& p : points)
        lines << QString::asprintf("%.3f %.3f 100", p.y, p.x);  // easting first
    return lines;
}

double metres_between(geo_point a, double lat, double lon)
{
    const double dn = (a.lat_deg - lat) * 111132.0;
    const double de = (a.lon_deg - lon) * 111320.0 * std::cos(lat * pi / 180);
    return std::hypot(dn, de);
}

class ProjCrossCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing::have_program("cs2cs"))
            GTEST_SKIP() << "cs2cs (proj-bin) is not installed";
    }
};

TEST_F(ProjCrossCheck, ProjectionAgreesToMillimetres)
{
    const auto hd72 = cs2cs("EPSG:23700", "EPSG:4237", eov_lines());
    ASSERT_EQ(hd72.size(), std::size(points));
    for (size_t i = 0; i < hd72.size(); ++i) {
        const auto [lat, lon] = hd72[i];
        const result<geo_point> dtm = eovxy_to_latlon_fok(points[i]);
        ASSERT_TRUE(dtm);
        EXPECT_LT(metres_between(*dtm, lat, lon), 0.005) << i;
        // The geographic point's own inverse search.
        const double y = points[i].y - eov_false_y;
        const double x = points[i].x - eov_false_x;
        const geo_point own{
            to_degrees(foldrajzipont::gomb_ell_fi(foldrajzipont::eov_gomb_fi(y, x))).value,
            to_degrees(foldrajzipont::gomb_ell_lambda(foldrajzipont::eov_gomb_lambda(y, x))).value};
        EXPECT_LT(metres_between(own, lat, lon), 0.005) << i;
    }
}

TEST_F(ProjCrossCheck, WgsAgreesWithinTheShiftOfProj)
{
    const auto wgs = cs2cs("EPSG:23700", "EPSG:4326", eov_lines());
    ASSERT_EQ(wgs.size(), std::size(points));
    QStringList back_lines;
    for (size_t i = 0; i < wgs.size(); ++i) {
        const auto [lat, lon] = wgs[i];
        foldrajzipont p;
        ASSERT_TRUE(p.koordinatakonverzio("EOV", points[i].y, points[i].x, 100));
        EXPECT_LT(metres_between({p.wgs_fi, p.wgs_lambda}, lat, lon), 1.0) << i;
        back_lines << QString::asprintf("%.10f %.10f 100", p.wgs_fi, p.wgs_lambda);
    }
    // And back: PROJ's EOV of the program's WGS84 point.
    const auto eov = cs2cs("EPSG:4326", "EPSG:23700", back_lines);
    ASSERT_EQ(eov.size(), std::size(points));
    for (size_t i = 0; i < eov.size(); ++i) {
        const auto [e, n] = eov[i];
        EXPECT_LT(std::hypot(e - points[i].y, n - points[i].x), 1.0) << i;
    }
}

}  // namespace
}  // namespace qaltin::geodesy
