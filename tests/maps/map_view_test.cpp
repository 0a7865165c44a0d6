// The map's frame and view: the drawing area of a window, the transforms between pixels
// and EOV metres both ways, the start's extent and window size, and the readout's distance
// and bearing.

#include "maps/map_view.h"
#include "maps/terkep2_map.h"

#include "common/qstring_print.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::maps;

// Checks the view's frame arithmetic, its transforms between pixels and EOV metres, the limits on
// the extent, the readout, and what starting a map makes of its parameters. In EOV, x grows
// northward and y eastward, so x goes with the pixel row and y with the pixel column. The pixel
// cases set centre and extent before the window size, then compare the derived values. The start
// cases go through `terkep2_map` and check the extent, switches and window place that result.
TEST(map_view, a_720_by_520_window_frames_the_default_view)
{
    map_view v;
    v.set_property(720, 520);
    EXPECT_EQ(v.dx, 700);
    EXPECT_EQ(v.dy, 500);
    EXPECT_EQ(v.bax, 10);
    EXPECT_EQ(v.bay, 510);
    EXPECT_EQ(v.pkx, 360);
    EXPECT_EQ(v.pky, 260);
    // The width alone fixes the metres per pixel: 600000 m over 700 px is about 857.14. The height
    // follows from it, so 500 px cover about 428571 m.
    const double m = 600000.0 / 700;
    EXPECT_DOUBLE_EQ(v.m_pixel, m);
    EXPECT_DOUBLE_EQ(v.map_bfex, 200000 + 250 * m);
    EXPECT_DOUBLE_EQ(v.map_bfey, 680000 - 350 * m);
    EXPECT_DOUBLE_EQ(v.map_jaex, 200000 - 250 * m);
    EXPECT_DOUBLE_EQ(v.map_jaey, 680000 + 350 * m);
    EXPECT_DOUBLE_EQ(v.map_dex, 500 * m);
    // The centre of the view is the centre of the drawing area.
    const QPointF centre = v.eov_to_pixel(200000, 680000);
    EXPECT_NEAR(centre.x(), 360, 1e-9);
    EXPECT_NEAR(centre.y(), 260, 1e-9);
}

TEST(map_view, pixels_and_eov_convert_there_and_back)
{
    map_view v;
    v.centre_on(245678.5, 612345.25);
    v.set_dey(37000);
    v.set_property(1003, 611);
    // With 10 px margins a 1003 by 611 window's drawing area ends at 993, 601, the second point.
    // The third and last points lie outside the area, so the transforms must not clamp to it.
    for (const QPointF px : {QPointF(10, 10), QPointF(993, 601), QPointF(0, 0), QPointF(517.25, 33.5), QPointF(-40, 900)}) {
        const geodesy::eov_point e = v.pixel_to_eov(px);
        const QPointF back = v.eov_to_pixel(e);
        EXPECT_NEAR(back.x(), px.x(), 1e-7);
        EXPECT_NEAR(back.y(), px.y(), 1e-7);
        // The tools' form of the transform gives the same pixel.
        EXPECT_NEAR(v.bfx + (e.y - v.map_bfey) / v.m_pixel, px.x(), 1e-7);
        EXPECT_NEAR(v.bfy + (v.map_bfex - e.x) / v.m_pixel, px.y(), 1e-7);
    }
    // North is up and east is right.
    EXPECT_LT(v.eov_to_pixel(250000, 612345).y(), v.eov_to_pixel(240000, 612345).y());
    EXPECT_LT(v.eov_to_pixel(245000, 600000).x(), v.eov_to_pixel(245000, 620000).x());
}

TEST(map_view, the_extent_stays_within_its_bounds_and_gives_the_scale)
{
    struct row {
        double asked, kept;
    };
    for (const row r : {row{150000, 150000}, row{100, 100}, row{99.9, 100}, row{0, 100}, row{-5, 100},
                        row{6000000, 6000000}, row{6000001, 6000000}, row{1e300, 6000000}}) {
        map_view v;
        v.set_dey(r.asked);
        EXPECT_DOUBLE_EQ(v.map_dey, r.kept) << r.asked;
        // The scale follows the kept extent, not the asked one: 150000 m gives 1:500000, while
        // asking for 99.9 m keeps 100 m and gives about 1:333.
        EXPECT_DOUBLE_EQ(v.map_ma, r.kept * 10 / 3) << r.asked;
    }
}

TEST(map_view, bearings_and_distances_from_the_reference_point)
{
    struct row {
        geodesy::eov_point to;
        double km, bearing;
        const char* text;
    };
    const geodesy::eov_point ref{200000, 680000};
    // Bearings run clockwise from north: 4000 m more y is due east, 90, and 6000 m less is 270,
    // not -90. Two equal points have no direction and must give 0.
    const row rows[] = {
        {{203000, 680000}, 3, 0, "    3.0 km /   0.0°"},
        {{200000, 684000}, 4, 90, "    4.0 km /  90.0°"},
        {{195000, 680000}, 5, 180, "    5.0 km / 180.0°"},
        {{200000, 674000}, 6, 270, "    6.0 km / 270.0°"},
        {{200000, 680000}, 0, 0, "    0.0 km /   0.0°"},
        {{210000, 690000}, std::sqrt(200.0), 45, "   14.1 km /  45.0°"},
        {{190000, 670000}, std::sqrt(200.0), 225, "   14.1 km / 225.0°"},
        {{210000, 670000}, std::sqrt(200.0), 315, "   14.1 km / 315.0°"},
    };
    for (const row& r : rows) {
        const distance_bearing_km d = plane_distance_bearing(ref, r.to);
        EXPECT_NEAR(d.km, r.km, 1e-9) << r.text;
        EXPECT_NEAR(d.bearing, r.bearing, 1e-9) << r.text;
        EXPECT_EQ(distance_text(d), QString::fromUtf8(r.text));
    }
    // Both coordinates are rounded to the nearest metre, not cut: 654321.6 becomes 654322.
    EXPECT_EQ(position_text({234567.4, 654321.6}), QStringLiteral(" 234567 / 654322"));
}

TEST(map_view, start_parameters_set_the_extent_and_the_window)
{
    const QSize room(1366, 700);
    {
        terkep_startparameter p;
        p.scale = 500000;
        p.f_terkep_left = 40;
        p.f_terkep_top = 15;
        terkep2_map map;
        const auto at = map.start(nullptr, &p, room, [] { return mapsetup{}; });
        // The extent is 0.3 times the scale number: 500000 gives 150000 m.
        EXPECT_DOUBLE_EQ(map.view.map_dey, 150000);
        EXPECT_DOUBLE_EQ(map.view.map_ma, 500000);
        // Window state 3 fills the client area from the window's place.
        EXPECT_EQ(at.at, QPoint(40, 15));
        // The width loses the window's left, 40, and 8 more; the height loses its top, 15, and 30
        // more.
        EXPECT_EQ(at.size, QSize(1366 - 48, 700 - 45));
        EXPECT_EQ(map.naktivalas, 1);
    }
    {
        terkep_startparameter p;
        p.maximised = false;
        p.panel_left = 33;
        p.panel_top = 7;
        terkep2_map map;
        const auto at = map.start(nullptr, &p, room, [] { return mapsetup{}; });
        EXPECT_EQ(at.size, QSize(700, 500));
        EXPECT_EQ(at.panel, QPoint(33, 7));
        EXPECT_DOUBLE_EQ(map.view.map_dey, 600000);
    }
    {
        // Without start parameters: the country at 1:2000000 and the stored settings'
        // switches.
        mapsetup stored;
        stored.mapscale = 0;
        stored.citydbf = 1;
        stored.cityminfo = 12000;
        stored.mappichdbf = 1;
        terkep2_map map;
        const auto at = map.start(nullptr, nullptr, room, [&] { return stored; });
        EXPECT_DOUBLE_EQ(map.view.map_dey, 600000);
        // A stored `mapscale` of 0 turns the grid off.
        EXPECT_FALSE(map.eovskalaenable);
        EXPECT_TRUE(map.citynameenable);
        EXPECT_EQ(map.citynamelimit, 12000);
        EXPECT_EQ(map.mappiclist, QStringLiteral("None"));
        // Without parameters the window takes 95% of the room less 10 px each way.
        EXPECT_EQ(at.size, QSize(qRound(0.95 * 1356), qRound(0.95 * 690)));
    }
    {
        // Start parameters without a settings object: the stored settings, and the
        // parameters' own switches.
        terkep_startparameter p;
        p.eovskalaenable = true;
        p.citynamelimit = 5000;
        mapsetup stored;
        stored.mapscale = 0;
        stored.mapfine = 7;
        terkep2_map map;
        map.start(nullptr, &p, room, [&] { return stored; });
        EXPECT_EQ(map.mapset.mapfine, 7);
        // The stored `mapscale` of 0 would switch the grid off, so this shows that the parameters
        // win.
        EXPECT_TRUE(map.eovskalaenable);
        EXPECT_EQ(map.citynamelimit, 5000);
    }
}
