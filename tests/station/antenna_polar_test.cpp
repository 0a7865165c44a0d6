// The polar diagram's geometry: the scale and rings for typical ranges, the curve
// interpolated degree by degree, and the reading under the mouse.

#include "station/antenna/polar_geometry.h"

#include "common/qstring_print.h"

#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>

using namespace qaltin;
using namespace qaltin::station;

namespace {

// Samples a pattern that rises from 0 at 0 degrees to max at 180 and falls back: with max 40, 90
// degrees gives 40 * sin(45°), about 28.3. The last of the 36 points is at 350, so closing the
// circle is left to polar_layout.
QList<std::pair<double, double>> every_ten(double max)
{
    QList<std::pair<double, double>> p;
    for (int d = 0; d < 360; d += 10)
        p.append({double(d), max * std::abs(std::sin(qDegreesToRadians(d / 2.0)))});
    return p;
}

}  // namespace

TEST(PolarDiagram, ScaleAndRings)
{
    struct scale_case {
        const char* name;
        double max;
        double top;
        QList<double> rings;
    };
    // The tops follow from the larger of the maximum and the minimum plus 15, with 5 added: 25
    // gives 30, 40 gives 45, and a flat 0 gives 15 + 5 = 20. The rings stay below the top and are
    // 5 dB apart, or 10 in the 40 dB case.
    const scale_case cases[] = {
        {"0-25 dB", 25, 30, {0, 5, 10, 15, 20, 25}},
        {"0-40 dB", 40, 45, {0, 10, 20, 30, 40}},
        {"all 0 dB", 0, 20, {0, 5, 10, 15}},
    };
    for (const scale_case& c : cases) {
        SCOPED_TRACE(c.name);
        const polar_geometry g = polar_layout(306, 316, every_ten(c.max));
        ASSERT_FALSE(g.empty);
        EXPECT_DOUBLE_EQ(g.centerx, 150);
        EXPECT_DOUBLE_EQ(g.centery, 150);
        EXPECT_DOUBLE_EQ(g.sugar, 145);
        EXPECT_DOUBLE_EQ(g.top, c.top);
        EXPECT_DOUBLE_EQ(g.bottom, 0);
        EXPECT_EQ(g.ring_values, c.rings);
        EXPECT_DOUBLE_EQ(g.db_per_pixel, c.top / 145);
        // The curve closes on itself at 360.
        EXPECT_NEAR(g.curve.first().x(), g.curve.last().x(), 1e-9);
        EXPECT_NEAR(g.curve.first().y(), g.curve.last().y(), 1e-9);
    }
    // All 0 dB runs on the outer ring.
    const polar_geometry flat = polar_layout(306, 316, every_ten(0));
    // Attenuation grows towards the centre, so 0 dB lies at the full radius of 145.
    for (const QPointF& p : flat.curve)
        EXPECT_NEAR(std::hypot(p.x() - 150, p.y() - 150), 145, 1e-9);
    // A single point spans no curve and counts as empty, just like no points.
    EXPECT_TRUE(polar_layout(306, 316, {{0, 1}}).empty);
    EXPECT_TRUE(polar_layout(306, 316, {}).empty);
}

TEST(PolarDiagram, CurveIsInterpolatedDegreeByDegreeAndTheReadingFollowsTheScale)
{
    const polar_geometry g = polar_layout(306, 316, {{0, 0}, {90, 10}, {180, 20}, {270, 10}});
    // One starting point, then 91 points for each of the four 90 degree spans, both ends included;
    // the last span runs from 270 back to 360.
    ASSERT_EQ(g.curve.size(), 1 + 4 * 91);
    EXPECT_DOUBLE_EQ(g.top, 25);  // a1 + 15 = 15 < 20, then + 5
    // Maps 0 dB to radius 145 and the top to radius 5. With top 25, 5 dB lands at 20 / 25 * 140 +
    // 5 = 117 and 15 dB at 61.
    auto distance = [&](double a) { return (g.top - a) / (g.top - g.bottom) * (g.sugar - 5) + 5; };
    const QPointF at45 = g.curve[1 + 45];
    EXPECT_NEAR(std::hypot(at45.x() - 150, at45.y() - 150), distance(5), 1e-9);
    EXPECT_GT(at45.y(), 150);  // 45 degrees points down and right
    // Skips the starting point and the 91 points of the first span; 45 degrees into the second
    // span the value is halfway between 10 and 20.
    const QPointF at135 = g.curve[1 + 91 + 45];
    EXPECT_NEAR(std::hypot(at135.x() - 150, at135.y() - 150), distance(15), 1e-9);

    // The centre reads 145 * 25 / 145 = 25.0, the rim 145 pixels to the right reads 0.0, and 5
    // pixels beyond the rim the value turns negative, about -0.9.
    EXPECT_EQ(polar_reading(g, 150, 150), QStringLiteral("%1dB").arg(g.sugar * g.db_per_pixel, 7, 'f', 1));
    EXPECT_EQ(polar_reading(g, 295, 150), QStringLiteral("    0.0dB"));
    EXPECT_TRUE(polar_reading(g, 300, 150).startsWith(QStringLiteral("   -")));
}
