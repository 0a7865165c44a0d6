// The direction table, the pattern lookup and the average ERP of a cell, from their worked
// values: the rows and heights of the table, the attenuation round the circle, the gain in
// the other reference, the EIRP and distance per direction.

#include "station/registry/cell_radiation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qaltin::station::registry;

namespace {

// Builds twelve heights for 0, 30 up to 330 in rising order, so a case names only the directions
// whose height matters to it.
QList<height_point> every_30(const std::function<double(int)>& height)
{
    QList<height_point> h;
    for (int d = 0; d < 360; d += 30)
        h.append({double(d), height(d)});
    return h;
}

// Attenuation in dB by direction counted from the main one. Values between points are
// interpolated, and the point at 0 also closes the circle as 360: 45 gives 3, and so does 315.
const QList<pattern_point> four_points{{0, 0}, {90, 6}, {180, 20}, {270, 6}};

}  // namespace

TEST(CellRadiation, DirectionsAndTheMainDirectionsHeight)
{
    struct row {
        const char* what;
        QList<height_point> heights;
        double azimut;
        qsizetype rows;
        std::optional<int> main_height;
    };
    // Rows are the heights given, or twelve steps of 30 when there are none, plus one for the main
    // direction unless a row already stands there. Its height is interpolated: 100 + 60 * 10 / 30
    // = 120 at 10 degrees, 50 + 60 * 20 / 30 = 90 at 350. Two heights, or a main direction below
    // the first one, give none. In the last case the first of the two points at 30 is the upper
    // neighbour, as 390: 120 - 20 * 210 / 300 = 106.
    const QList<row> cases{
        {"no heights", {}, 45, 13, std::nullopt},
        {"heights every 30, main on one", every_30([](int) { return 80; }), 30, 12, 80},
        {"between 0 and 30", every_30([](int d) { return d == 0 ? 100 : d == 30 ? 160 : 70; }), 10, 13, 120},
        {"past the last, towards 0 as 360", every_30([](int d) { return d == 330 ? 50 : d == 0 ? 110 : 70; }), 350, 13, 90},
        {"two heights only", {{0, 100}, {180, 200}}, 90, 3, std::nullopt},
        {"below the first direction", {{20, 100}, {90, 150}, {200, 120}}, 10, 4, std::nullopt},
        {"one direction twice", {{30, 100}, {30, 140}, {90, 120}}, 300, 4, 106},
    };
    for (const row& c : cases) {
        const QList<direction_row> rows = direction_rows(c.heights, c.azimut);
        ASSERT_EQ(rows.size(), c.rows) << c.what;
        int mains = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Equal neighbours are allowed, because a direction given twice keeps both of its
            // rows.
            if (i > 0) {
                EXPECT_LE(rows[i - 1].irany_deg, rows[i].irany_deg) << c.what;
            }
            if (!rows[i].foirany)
                continue;
            ++mains;
            EXPECT_DOUBLE_EQ(rows[i].irany_deg, c.azimut) << c.what;
            // Both sides are optionals, so a case with nullopt passes only if the main row has no
            // height at all, not a zero.
            EXPECT_EQ(rows[i].heff_m, c.main_height) << c.what;
        }
        EXPECT_EQ(mains, 1) << c.what;
    }
    // Without heights no row has one.
    for (const direction_row& r : direction_rows({}, 45))
        EXPECT_FALSE(r.heff_m.has_value());
}

TEST(CellRadiation, PatternLookupRoundTheCircle)
{
    struct row {
        QList<pattern_point> points;
        double main, asked, attenuation;
    };
    // The asked direction is first turned relative to the main one: 300 from main 0 lies between
    // 270 and 360, so 6 - 6 * 30 / 90 = 4. In the pattern starting at 10, direction 0 is halfway
    // between 350 taken as -10 (4 dB) and 10 (2 dB), hence 3. Points at 10 and 370 coincide on the
    // circle, and the last one's 8 is expected.
    for (const row& c : {row{four_points, 90, 135, 3}, row{four_points, 90, 0, 6}, row{four_points, 90, 45, 3},
                         row{four_points, 90, 90, 0}, row{four_points, 0, 300, 4},
                         // A pattern starting past 0: its last point, 360 lower, is the lower neighbour.
                         row{{{10, 2}, {180, 10}, {350, 4}}, 0, 0, 3},
                         row{{{10, 2}, {180, 10}, {350, 4}}, 0, 355, 3.5},
                         // One point only, or two of one direction: no division by zero.
                         row{{{0, 5}}, 0, 100, 5}, row{{{10, 2}, {370, 8}}, 0, 5, 8}, row{{}, 0, 10, 0}}) {
        EXPECT_NEAR(pattern_attenuation_db(c.points, relative_direction_deg(c.main, c.asked)), c.attenuation, 1e-9)
            << c.main << " " << c.asked;
    }
    // The difference is brought into the circle: 0 - 90 becomes 270, and 10 - 350 becomes 20.
    EXPECT_DOUBLE_EQ(relative_direction_deg(90, 0), 270);
    EXPECT_DOUBLE_EQ(relative_direction_deg(350, 10), 20);
}

TEST(CellRadiation, GainInTheAskedReference)
{
    cell_antenna dipole{10, true, four_points, {}, {}};
    // 135 is 45 off the main direction, so 3 dB are lost. The dipole reference adds 2.15 when the
    // isotropic one is asked: 10 + 2.15 - 3 = 9.15.
    EXPECT_NEAR(gant_egyirany_db(dipole, QStringLiteral("A"), 90, 135, QStringLiteral("G"), QStringLiteral("I")), 9.15, 1e-9);
    EXPECT_NEAR(gant_egyirany_db(dipole, QStringLiteral("A"), 90, 135, QStringLiteral("G"), QStringLiteral("D")), 7, 1e-9);
    // With A as the quantity the result is the attenuation alone, so neither the gain nor the
    // reference enters it.
    EXPECT_NEAR(gant_egyirany_db(dipole, QStringLiteral("A"), 90, 135, QStringLiteral("A"), QStringLiteral("I")), 3, 1e-9);
    cell_antenna isotropic{10, false, {}, four_points, {}};
    // The opposite conversion: 10 - 2.15 - 3 = 4.85, with the pattern now taken from the second
    // slot.
    EXPECT_NEAR(gant_egyirany_db(isotropic, QStringLiteral("C"), 90, 135, QStringLiteral("G"), QStringLiteral("D")), 4.85, 1e-9);
    // The kind names the slot: without points there the gain is the antenna's own.
    EXPECT_NEAR(gant_egyirany_db(isotropic, QStringLiteral("A"), 90, 135, QStringLiteral("G"), QStringLiteral("I")), 10, 1e-9);
    EXPECT_NEAR(gant_egyirany_db(isotropic, QStringLiteral("V"), 90, 135, QStringLiteral("A"), QStringLiteral("I")), 0, 1e-9);
}

TEST(CellRadiation, EirpAndDistancePerDirection)
{
    const cell_antenna antenna{0, false, four_points, {}, {}};
    // Without heights the table steps by 30, so the rows at 0, 90 and 120 read below exist.
    QList<direction_row> rows = direction_rows({}, 90);
    const auto attenuation = [&](double irany) {
        return gant_egyirany_db(antenna, QStringLiteral("A"), 90, irany, QStringLiteral("A"), QStringLiteral("I"));
    };
    // Each row gets the power less the attenuation of its own direction: 120 is 30 off the main
    // one and loses 2 dB, 0 is 270 off and loses 6.
    fill_radiation(rows, 20, 150, attenuation);
    const auto at = [&](double d) {
        for (const direction_row& r : rows)
            if (r.irany_deg == d)
                return r;
        return direction_row{};
    };
    EXPECT_DOUBLE_EQ(*at(120).eirp_dbw, 18);
    EXPECT_DOUBLE_EQ(*at(0).eirp_dbw, 14);
    EXPECT_DOUBLE_EQ(*at(90).eirp_dbw, 20);
    for (const direction_row& r : rows)
        EXPECT_EQ(r.eutav.size(), 5) << r.irany_deg;

    // The same rows are filled again, so this also checks that a missing power clears the EIRP
    // left by the first filling.
    fill_radiation(rows, -999.99, 150, attenuation);
    for (const direction_row& r : rows) {
        EXPECT_EQ(r.eutav, QStringLiteral("---"));
        EXPECT_FALSE(r.eirp_dbw.has_value());
    }
    EXPECT_EQ(eutav_text(0, 20), QStringLiteral("?frq?"));
    EXPECT_EQ(eutav_text(1, 20), QStringLiteral("< 0.1"));
    EXPECT_EQ(eutav_text(150, -120), QStringLiteral("< 0.1"));
    EXPECT_EQ(eutav_text(150, 80), QStringLiteral("> 999"));
    const QString metres = eutav_text(150, 20);
    EXPECT_TRUE(metres.startsWith(u' ') && metres.trimmed().toInt() > 0) << metres.toStdString();
}

TEST(CellRadiation, AverageErp)
{
    const QList<pattern_point> pattern{{0, 0}, {90, 3}, {180, 10}, {270, 3}};
    // The mean is taken in watts, not in dB: 10 dBW less 0, 3, 10 and 3 dB is 10, 5.01, 1 and 5.01
    // W, a quarter of whose sum is 5.256.
    EXPECT_NEAR(average_erp_w(10, true, pattern), (10 + 2 * std::pow(10.0, 0.7) + 1) / 4, 1e-9);
    EXPECT_NEAR(average_erp_w(10, true, pattern), 5.256, 0.001);
    // No pattern means no attenuation, so the average is the full 10 dBW, which is 10 W.
    EXPECT_NEAR(average_erp_w(10, true, {}), 10, 1e-9);
    EXPECT_EQ(average_erp_w(-999.99, true, pattern), 0);
    EXPECT_EQ(average_erp_w(10, false, pattern), 0);
}
