// Moving over the map: the zoom keys, the fixed scales, the box zoom, the pan buttons and
// the sketch tools with their rubber bands, on an off-screen picture.

#include "map_support.h"

#include "common/qstring_print.h"
#include "platform/message.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::maps;
using qaltin::maps::testing::image_map;

namespace {

// The pixels where two pictures differ.
int differing_pixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

}  // namespace

TEST(map_tools, zoom_keys_centre_on_the_mouse_and_scale_the_extent)
{
    struct row {
        int code, shift;
        double factor;
    };
    for (const row r : {row{key::pgup, 0, 0.5}, row{key::shift_pgup, 1, 0.25}, row{key::pgdn, 0, 2},
                        row{key::shift_pgdn, 1, 4}, row{key::home, 0, 1}}) {
        image_map m(60000);
        m.map.mouse_move({110, 60});
        const geodesy::eov_point p = m.map.eger_eov;
        m.map.key_press(r.code, r.shift);
        EXPECT_DOUBLE_EQ(m.map.view.map_kpex, p.x) << r.code;
        EXPECT_DOUBLE_EQ(m.map.view.map_kpey, p.y) << r.code;
        EXPECT_DOUBLE_EQ(m.map.view.map_dey, 60000 * r.factor) << r.code;
        EXPECT_DOUBLE_EQ(m.map.view.map_ma, 60000 * r.factor * 10 / 3) << r.code;
        // The point under the mouse is the middle of the drawing area now.
        EXPECT_NEAR(m.map.view.eov_to_pixel(p).x(), 360, 1e-9);
    }
    // A key with no zoom says so and leaves the view.
    image_map m(60000);
    ui::message_recorder rec;
    m.map.key_press(65, 1);
    EXPECT_DOUBLE_EQ(m.map.view.map_dey, 60000);
    ASSERT_EQ(rec.statuses().size(), 1);
    EXPECT_EQ(rec.statuses()[0],
              QStringLiteral("Nincs kapcsolt funkció a billentyűhöz!\nnKeyCode:   65,  nShiftAltCtrl:    1   Timer 2 sec!"));
    // Shift changes PgUp's code: PgUp's plain code with the shift held is no zoom key.
    m.map.key_press(key::pgup, 1);
    EXPECT_DOUBLE_EQ(m.map.view.map_dey, 60000);
}

TEST(map_tools, no_zoom_leaves_the_extent_bounds)
{
    image_map m(400);
    for (int i = 0; i < 5; ++i)
        m.map.key_press(key::shift_pgup, 1);
    EXPECT_DOUBLE_EQ(m.map.view.map_dey, min_dey);
    for (int i = 0; i < 20; ++i)
        m.map.key_press(key::shift_pgdn, 1);
    EXPECT_DOUBLE_EQ(m.map.view.map_dey, max_dey);
    m.map.map_zoom_x(QStringLiteral("2"));  // not a number: ignored
    EXPECT_DOUBLE_EQ(m.map.view.map_dey, max_dey);
}

TEST(map_tools, fixed_scales_centre_on_the_click_and_the_country_view_ignores_it)
{
    struct row {
        int code;
        double dey;
    };
    for (const row r : {row{15, 300000}, row{16, 240000}, row{17, 150000}, row{18, 75000}, row{19, 30000},
                        row{20, 15000}, row{21, 7500}}) {
        image_map m;
        m.map.arm_menu_tool(r.code);
        EXPECT_EQ(m.map.pointer, pointer_shape::cross);
        const geodesy::eov_point p = m.map.view.pixel_to_eov({100, 400});
        m.map.click({100, 400});
        EXPECT_DOUBLE_EQ(m.map.view.map_dey, r.dey) << r.code;
        EXPECT_DOUBLE_EQ(m.map.view.map_kpex, p.x) << r.code;
        EXPECT_DOUBLE_EQ(m.map.view.map_kpey, p.y) << r.code;
        EXPECT_EQ(m.map.lmb_act, 0);
        EXPECT_EQ(m.map.pointer, pointer_shape::arrow);
    }
    image_map m;
    m.map.arm_menu_tool(tool::country);
    m.map.click({100, 400});
    EXPECT_DOUBLE_EQ(m.map.view.map_kpex, 200000);
    EXPECT_DOUBLE_EQ(m.map.view.map_kpey, 680000);
    EXPECT_DOUBLE_EQ(m.map.view.map_dey, 600000);
    EXPECT_DOUBLE_EQ(m.map.view.map_ma, 2000000);
}

TEST(map_tools, a_box_zooms_to_its_larger_side_in_whole_kilometres_above_five)
{
    struct row {
        double width_m, height_m, dey;
    };
    // 10 m a pixel: the box's metres are its pixels times ten.
    for (const row r : {row{12345, 3000, 12000}, row{3000, 3000, 4000}, row{4500, 1000, 4500},
                        row{0, 3000, 7000}, row{4500, 0, 7000}}) {
        image_map m(7000);
        const QPointF a(100, 80);
        const QPointF b = a + QPointF(r.width_m / 10, r.height_m / 10);
        m.map.pb_winnagyit();
        m.map.click(a);
        EXPECT_EQ(m.map.lmb_act, tool::box_end);
        EXPECT_EQ(m.map.pointer, pointer_shape::size_all);
        m.map.mouse_move(b);
        m.map.click(b);
        EXPECT_EQ(m.map.lmb_act, 0);
        EXPECT_DOUBLE_EQ(m.map.view.map_dey, r.dey) << r.width_m << " x " << r.height_m;
        if (r.width_m > 0 && r.height_m > 0) {
            EXPECT_DOUBLE_EQ(m.map.view.map_ma, r.dey / 600000 * 2000000);
            EXPECT_DOUBLE_EQ(m.map.view.map_kpey, 680000 - 350 * 10 + (100 - 10) * 10 + r.width_m / 2);
        } else {
            EXPECT_DOUBLE_EQ(m.map.view.map_kpex, 200000);
        }
    }
    // A box drawn right to left and bottom to top is the same box.
    image_map m(7000);
    m.map.pb_winnagyit();
    m.map.click({400, 380});
    m.map.click({100, 80});
    EXPECT_DOUBLE_EQ(m.map.view.map_dey, 4000);
}

TEST(map_tools, the_rubber_box_leaves_no_trace_when_it_changes_nothing)
{
    image_map m;
    const QImage before = m.canvas.image().copy();
    m.map.pb_winnagyit();
    m.map.click({100, 80});
    for (const QPointF p : {QPointF(200, 150), QPointF(250, 100), QPointF(150, 300)}) {
        m.map.mouse_move(p);
        EXPECT_GT(differing_pixels(before, m.canvas.image()), 0);
    }
    m.map.mouse_move({100, 300});  // zero width
    m.map.click({100, 300});
    EXPECT_EQ(differing_pixels(before, m.canvas.image()), 0);
    EXPECT_EQ(m.map.lmb_act, 0);
}

TEST(map_tools, pan_moves_the_centre_by_six_tenths_of_the_extent)
{
    struct row {
        int value;
        int north, east;  // in units of 0.6 of the vertical and horizontal extent
    };
    for (const row r : {row{1, 1, -1}, row{2, 1, 0}, row{3, 1, 1}, row{4, 0, -1}, row{5, 0, 0}, row{6, 0, 1},
                        row{7, -1, -1}, row{8, -1, 0}, row{9, -1, 1}}) {
        image_map m(7000);
        const double dex = m.map.view.map_dex;
        m.map.pan(r.value);
        EXPECT_DOUBLE_EQ(m.map.view.map_kpex, 200000 + r.north * 0.6 * dex) << r.value;
        EXPECT_DOUBLE_EQ(m.map.view.map_kpey, 680000 + r.east * 0.6 * 7000) << r.value;
        EXPECT_DOUBLE_EQ(m.map.view.map_dey, 7000);
    }
}

TEST(map_tools, an_armed_tool_holds_keys_pan_and_menu)
{
    // Each tool armed in turn: keys, pan and the menu do nothing; the right click switches
    // a drawing tool off and says of every other that there is no such action.
    struct row {
        std::function<void(terkep2_map&)> arm;
        int code;
        bool drawing;
    };
    const row rows[] = {
        {[](terkep2_map& m) { m.pb_winnagyit(); }, tool::box_start, false},
        {[](terkep2_map& m) { m.pb_kicsinyit(); }, tool::zoom_out, false},
        {[](terkep2_map& m) { m.pb_nagyit(); }, tool::zoom_in, false},
        {[](terkep2_map& m) { m.arm_menu_tool(tool::refpont); }, tool::refpont, false},
        {[](terkep2_map& m) { m.arm_menu_tool(18); }, 18, false},
        {[](terkep2_map& m) { m.pbg_rajzmuv(QStringLiteral("PONT")); }, tool::pont, true},
        {[](terkep2_map& m) { m.pbg_rajzmuv(QStringLiteral("VONAL")); }, tool::vonal, true},
        {[](terkep2_map& m) { m.pbg_rajzmuv(QStringLiteral("KOR")); }, tool::kor, true},
    };
    for (const row& r : rows) {
        image_map m(7000);
        r.arm(m.map);
        ASSERT_EQ(m.map.lmb_act, r.code);
        ui::message_recorder rec;
        m.map.mouse_move({300, 300});
        m.map.key_press(key::pgup, 0);
        m.map.pan(6);
        m.map.arm_menu_tool(tool::zoom_in);
        EXPECT_DOUBLE_EQ(m.map.view.map_dey, 7000) << r.code;
        EXPECT_DOUBLE_EQ(m.map.view.map_kpey, 680000) << r.code;
        EXPECT_EQ(m.map.lmb_act, r.code);
        EXPECT_TRUE(rec.statuses().isEmpty()) << r.code;
        EXPECT_FALSE(m.map.right_click()) << r.code;
        if (r.drawing) {
            EXPECT_EQ(m.map.lmb_act, 0);
            EXPECT_TRUE(rec.statuses().isEmpty());
        } else {
            EXPECT_EQ(m.map.lmb_act, r.code);
            EXPECT_EQ(rec.statuses(), QStringList{QStringLiteral("A művelet még nincs kidolgozva!")});
        }
        // The zoom buttons arm only while nothing is armed.
        rec.clear();
        if (!r.drawing) {
            m.map.pb_nagyit();
            m.map.pb_kicsinyit();
            EXPECT_EQ(m.map.lmb_act, r.code);
            EXPECT_EQ(rec.statuses(), (QStringList{QStringLiteral("Nem lehet a nagyitást aktiválni!"),
                                                   QStringLiteral("Nem lehet a kicsinyitést aktiválni!")}));
        }
    }
    // Idle, the right click opens the menu.
    image_map m;
    EXPECT_TRUE(m.map.right_click());
}

TEST(map_tools, three_line_clicks_leave_two_solid_segments_and_nothing_else)
{
    image_map m;
    const QImage before = m.canvas.image().copy();
    m.map.pbg_rajzmuv(QStringLiteral("VONAL"));
    EXPECT_EQ(m.map.armed_drawing_tool(), tool::vonal);
    const QPointF points[] = {{100, 100}, {300, 150}, {250, 400}};
    for (const QPointF p : points) {
        // The rubber line follows the mouse on its way to the next point.
        m.map.mouse_move(p + QPointF(-37, 23));
        m.map.mouse_move(p);
        m.map.click(p);
    }
    m.map.mouse_move({500, 450});
    m.map.pbg_rajzmuv(QStringLiteral("VONAL"));
    EXPECT_EQ(m.map.lmb_act, 0);

    // The same two segments drawn on a map started alike: every other pixel as it was.
    image_map reference;
    reference.canvas.pen = {Qt::black, 2, pen_style::solid, draw_mode::copy};
    reference.canvas.line(points[0], points[1]);
    reference.canvas.line(points[1], points[2]);
    ASSERT_EQ(differing_pixels(before, m.canvas.image()) > 0, true);
    EXPECT_EQ(differing_pixels(m.canvas.image(), reference.canvas.image()), 0);
}

TEST(map_tools, switching_from_a_started_line_to_the_circle_removes_the_rubber_line)
{
    image_map m;
    const QImage before = m.canvas.image().copy();
    m.map.pbg_rajzmuv(QStringLiteral("VONAL"));
    m.map.click({100, 100});
    m.map.mouse_move({300, 200});
    EXPECT_GT(differing_pixels(before, m.canvas.image()), 0);
    m.map.pbg_rajzmuv(QStringLiteral("KOR"));
    EXPECT_EQ(m.map.lmb_act, tool::kor);
    EXPECT_EQ(differing_pixels(before, m.canvas.image()), 0);

    // The circle: its centre, the rubber circle following the mouse, and the final one.
    m.map.click({360, 260});
    m.map.mouse_move({400, 260});
    m.map.mouse_move({360, 310});
    m.map.click({360, 310});
    EXPECT_EQ(m.map.lmb_act, tool::kor);
    m.map.mouse_move({10, 10});
    image_map reference;
    reference.canvas.pen = {Qt::black, 2, pen_style::solid, draw_mode::copy};
    reference.canvas.circle({360, 260}, 50);
    EXPECT_EQ(differing_pixels(m.canvas.image(), reference.canvas.image()), 0);
    // A right click switches the circle off; a started one leaves no rubber band.
    m.map.click({100, 100});
    m.map.mouse_move({130, 100});
    EXPECT_FALSE(m.map.right_click());
    EXPECT_EQ(m.map.lmb_act, 0);
    EXPECT_EQ(differing_pixels(m.canvas.image(), reference.canvas.image()), 0);
}

TEST(map_tools, the_reference_point_moves_to_the_click)
{
    image_map m;
    const QImage with_marker = m.canvas.image().copy();
    ui::message_recorder rec;
    m.map.arm_menu_tool(tool::refpont);
    // The marker goes while the new place is chosen.
    EXPECT_GT(differing_pixels(with_marker, m.canvas.image()), 0);
    m.map.click({110, 60});
    const geodesy::eov_point p = m.map.view.pixel_to_eov({110, 60});
    EXPECT_DOUBLE_EQ(m.map.refpont_eovx, p.x);
    EXPECT_DOUBLE_EQ(m.map.refpont_eovy, p.y);
    EXPECT_EQ(m.map.say_tavirany, QStringLiteral("    0.0 km /   0.0°"));
    EXPECT_EQ(m.map.lmb_act, 0);
    // Later readouts measure from it: 100 pixels east is 200 m.
    m.map.mouse_move({210, 60});
    EXPECT_EQ(m.map.say_tavirany, QStringLiteral("    0.2 km /  90.0°"));
    // The marker was drawn again at its new place.
    image_map reference;
    reference.map.refpont_to_scr();
    reference.map.refpont_eovx = p.x;
    reference.map.refpont_eovy = p.y;
    reference.map.refpont_to_scr();
    EXPECT_EQ(differing_pixels(m.canvas.image(), reference.canvas.image()), 0);
}

TEST(map_tools, an_unknown_drawing_tool_and_a_group_click_without_a_name)
{
    image_map m;
    ui::message_recorder rec;
    m.map.pbg_rajzmuv(QString());
    EXPECT_TRUE(rec.statuses().isEmpty());
    m.map.pbg_rajzmuv(QStringLiteral("SOKSZOG"));
    EXPECT_EQ(rec.statuses(), QStringList{QStringLiteral("Nem értelmezett művelet!")});
    m.map.pb_nagyit();
    rec.clear();
    m.map.pbg_rajzmuv(QStringLiteral("PONT"));
    EXPECT_EQ(rec.statuses(), QStringList{QStringLiteral("Nem aktiválható más művelet miatt!")});
    EXPECT_EQ(m.map.lmb_act, tool::zoom_in);
}
