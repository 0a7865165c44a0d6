// The older two-window map's own behaviour on the shared map: events raised to every
// caller (but no timer or picture events), the pan step of `map_movepixel` pixels, "-Z-"
// widening by half in the click, keys and the wheel doing nothing, closing with the
// caller's consent while its `mapview` stays, and the layers it draws by its settings.

#include "layers_support.h"
#include "map_support.h"

#include "common/qstring_print.h"
#include "maps/layers/terkep2_layers.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qaltin;
using namespace qaltin::maps;
using qaltin::maps::testing::fake_caller;
using qaltin::maps::testing::recording_canvas;

namespace {

// The older set's map on a 1000 × 500 picture, its view `dey` metres wide and centred at
// 200000, 680000.
struct older_map {
    explicit older_map(double dey, map_caller* caller)
    {
        map.older = true;
        terkep_startparameter start;
        start.maximised = false;
        start.width = 1000;
        start.height = 500;
        map.set_canvas(&canvas);
        map.start(caller, &start, QSize(1366, 700), [] { return mapsetup{}; });
        map.view.set_dey(dey);
        map.set_property();
    }
    image_canvas canvas{QSize(1000, 500)};
    terkep2_map map;
};

}  // namespace

TEST(older_map, a_pan_steps_two_hundred_pixels_on_each_axis)
{
    fake_caller caller;
    older_map m(980000, &caller);  // 980 pixels between the margins
    ASSERT_DOUBLE_EQ(m.map.view.m_pixel, 1000);
    const struct {
        int button;
        double north, east;
    } cases[] = {{6, 0, 200000}, {4, 0, -200000}, {2, 200000, 0}, {8, -200000, 0}, {1, 200000, -200000}, {9, -200000, 200000}};
    for (const auto& c : cases) {
        const double x = m.map.view.map_kpex, y = m.map.view.map_kpey;
        m.map.pan(c.button);
        EXPECT_DOUBLE_EQ(m.map.view.map_kpex - x, c.north) << c.button;
        EXPECT_DOUBLE_EQ(m.map.view.map_kpey - y, c.east) << c.button;
    }
}

TEST(older_map, zoom_out_widens_by_half_and_zoom_in_halves_at_the_click)
{
    fake_caller caller;
    older_map m(100000, &caller);
    m.map.pb_kicsinyit();
    const QPointF at(700, 100);
    m.map.mouse_move(at);
    const geodesy::eov_point p = m.map.eger_eov;
    m.map.click(at);
    EXPECT_DOUBLE_EQ(m.map.view.map_dey, 150000);
    EXPECT_DOUBLE_EQ(m.map.view.map_kpex, p.x);
    EXPECT_DOUBLE_EQ(m.map.view.map_kpey, p.y);
    EXPECT_EQ(m.map.lmb_act, tool::none);
    EXPECT_EQ(m.map.pointer, pointer_shape::arrow);
    m.map.pb_nagyit();
    m.map.click({500, 250});
    EXPECT_DOUBLE_EQ(m.map.view.map_dey, 75000);
}

TEST(older_map, keys_and_the_wheel_do_nothing)
{
    ui::message_recorder rec;
    fake_caller caller;
    older_map m(100000, &caller);
    for (const int code : {key::pgup, key::pgdn, key::home, int('a')})
        m.map.key_press(code, 0);
    m.map.mouse_wheel(120, 0, {100, 100});
    EXPECT_DOUBLE_EQ(m.map.view.map_dey, 100000);
    EXPECT_TRUE(rec.statuses().isEmpty());
}

TEST(older_map, every_event_reaches_the_caller_but_the_timer_and_picture_ones)
{
    fake_caller caller;
    caller.takes_events = false;  // the older set does not ask
    older_map m(100000, &caller);
    caller.events.clear();
    m.map.clear_and_redraw();
    m.map.mouse_move({200, 200});
    m.map.timerpozevent();
    m.map.timerpozevent();
    m.map.dblclick({200, 200});
    EXPECT_EQ(caller.events, (QStringList{QStringLiteral("F_MAP:REFRESH_BEFORE"), QStringLiteral("F_MAP:REFRESH_AFTER"),
                                          QStringLiteral("F_MAP:DBLCLICK")}));
}

TEST(older_map, closing_asks_the_caller_and_lets_go_of_its_reference_but_not_its_mapview)
{
    fake_caller caller;
    caller.takes_events = false;
    caller.before_close_answer = false;
    older_map m(100000, &caller);
    EXPECT_FALSE(m.map.closewindow());
    EXPECT_EQ(caller.events.last(), QStringLiteral("F_MAP:BeforeCloseMap"));
    EXPECT_TRUE(caller.mapwindow);
    caller.before_close_answer = true;
    bool released = false;
    m.map.on_release = [&] { released = true; };
    EXPECT_TRUE(m.map.closewindow());
    EXPECT_TRUE(released);
    EXPECT_FALSE(caller.mapwindow);
    EXPECT_TRUE(caller.mapview);
}

TEST(older_map, its_layers_follow_its_settings_and_cut_names_at_the_right_edge)
{
    qaltin::maps::testing::map_dir d;
    d.add(QStringLiteral("konth"), {{"konthaz", 1000000}, {"firstrec", 1}});
    for (int i = 0; i < 3; ++i)
        d.add(QStringLiteral("kont"), {{"kontaz", 1000000}, {"konteovx", 200000}, {"konteovy", 670000 + 10000 * i}});
    // A settlement whose name runs past the window's right edge.
    d.add(QStringLiteral("city"), {{"city_id", 1}, {"city_nev", "Hosszúnevűfalva"}, {"city_ex", 200000},
                                   {"city_ey", 728000}, {"city_fo", 20000}, {"on_citynev", 1}, {"jelkep_r", 0}});
    fake_caller caller;
    recording_canvas canvas;
    terkep2_map map;
    map.older = true;
    terkep_startparameter start;
    start.maximised = false;
    start.width = 500;
    start.height = 500;
    mapsetup settings;
    settings.maporszag = 1;
    settings.citydbf = 1;
    settings.cityminfo = 8000;
    settings.mapscale = 0;
    start.mapset = settings;
    map.set_canvas(&canvas);
    map.start(&caller, &start, QSize(1366, 700), {});
    map.mapdir = d.path();
    map.view.set_dey(100000);
    map.set_layers(layers::terkep_layers());
    map.clear_and_redraw();
    // The border drawn in red, width 2; the settlement's circle and its name cut at the edge.
    ASSERT_GE(canvas.lines.size(), 2);
    EXPECT_EQ(canvas.lines[0].pen, (map_pen{QColor(255, 0, 0), 2}));
    // (the other circle is the reference point's)
    EXPECT_EQ(std::count_if(canvas.circles.begin(), canvas.circles.end(), [](const auto& c) { return c.second == 1; }), 1);
    ASSERT_EQ(canvas.texts.size(), 1) << canvas.texts.value(1).text.toStdString();
    const double left = map.view.eov_to_pixel(200000, 728000).x();
    EXPECT_LE(left + 5.0 * canvas.texts[0].text.size(), 500.0);
    EXPECT_LT(canvas.texts[0].text.size(), QStringLiteral("Hosszúnevűfalva").size());
    // The grid is off in these settings: no label.
    for (const auto& t : canvas.texts)
        EXPECT_NE(t.text.trimmed().toInt(), 200);
}
