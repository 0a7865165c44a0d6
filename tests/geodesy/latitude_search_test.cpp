// The sphere-to-ellipsoid latitude of the geographic point: the search that first solves for
// the latitude against the search that steps every grid value, kept here as the reference.
// Both must land on the same grid value, to the bit, everywhere in and around the country.

#include "geodesy/foldrajzipont.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qaltin::geodesy {
namespace {

// The point's constants, spelt as the point spells them.
constexpr double k_gomb = 1.003110007693;
constexpr double n_gomb = 1.000719704936;
const double e_iugg = std::sqrt(0.00669460535691778);

double reference_f2(double t)
{
    const double es = e_iugg * std::sin(t);
    return k_gomb * std::pow(std::tan(pi / 4 + t / 2), n_gomb) * std::pow((1 - es) / (1 + es), n_gomb * e_iugg / 2);
}

// The decimal step search evaluating f2 at every step: from one degree below the sphere
// latitude, steps of 1 degree down to 1e-9 degree, each level ending on the last grid value
// below the solution.
double reference_search(double fi_gomb)
{
    const double f1 = std::tan(pi / 4 + fi_gomb / 2);
    const double one_degree = pi / 180;
    double t = fi_gomb - one_degree;
    double step = 10 * one_degree;
    for (int level = 0; level < 10; ++level) {
        step /= 10;
        int guard = 0;
        do {
            t += step;
            if (++guard > 1000)
                return std::nan("");
        } while (f1 - reference_f2(t) > 0);
        t -= step;
    }
    return t;
}

TEST(LatitudeSearch, SameGridValueAsTheStepByStepSearchAcrossTheCountry)
{
    // Every 2 km over the country's box and a margin around it: 16,000 points or so.
    int points = 0;
    for (double x = 20000; x <= 390000; x += 2000)
        for (double y = 400000; y <= 960000; y += 6500) {
            const radians fs = foldrajzipont::eov_gomb_fi(y - eov_false_y, x - eov_false_x);
            const double expected = reference_search(fs.value);
            const double got = foldrajzipont::gomb_ell_fi(fs).value;
            ASSERT_EQ(got, expected) << "x " << x << " y " << y;
            // The grid value lies below the solution by less than the finest step.
            EXPECT_LT(reference_f2(got), std::tan(pi / 4 + fs.value / 2)) << "x " << x << " y " << y;
            EXPECT_GE(reference_f2(got + to_radians(degrees{1e-9}).value), std::tan(pi / 4 + fs.value / 2))
                << "x " << x << " y " << y;
            ++points;
        }
    EXPECT_GT(points, 15000);
}

TEST(LatitudeSearch, SameAtTheOriginTheTestedPointsAndFarLatitudes)
{
    // Sphere latitudes directly: the origin's, whole and odd degrees, the equator, and
    // latitudes near the poles where the solution is far from the start.
    const double sphere_deg[] = {47.1, 47.144393734, 45.0, 48.7, 0.0, -30.5, 60.25, 80.0, 85.9, -85.9, 1e-7};
    for (double d : sphere_deg) {
        const radians fs = to_radians(degrees{d});
        const double expected = reference_search(fs.value);
        const double got = foldrajzipont::gomb_ell_fi(fs).value;
        EXPECT_EQ(got, expected) << d;
    }
    // No solution: both give no number.
    EXPECT_TRUE(std::isnan(foldrajzipont::gomb_ell_fi(radians{std::nan("")}).value));
    EXPECT_TRUE(std::isnan(reference_search(std::nan(""))));
}

}  // namespace
}  // namespace qaltin::geodesy
