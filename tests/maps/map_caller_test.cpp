// The map and the window that opened it: the events of a redraw and their order, the
// interrupted redraw, the resting-mouse report of the timer, closing with and without the
// caller's consent, and the caller's drawing requests.

#include "map_support.h"

#include "common/qstring_print.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "shell/interrupt.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::maps;
using qaltin::maps::testing::fake_caller;
using qaltin::maps::testing::image_map;
using qaltin::maps::testing::recording_canvas;

namespace {

// Counts by adding each comparison as 0 or 1. The loops follow the size of a, so b must be at
// least as large.
int differing_pixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace

TEST(map_caller, a_redraw_tells_the_caller_before_between_and_after_the_layers)
{
    fake_caller caller;
    QStringList order;
    // The caller's events and the layers write into one list, which is what makes their order
    // relative to each other visible.
    caller.on_event = [&](const QString& e) { order << e; };
    image_map m(7000, &caller);
    // Two groups of layers: the first is drawn before ReFresh_AfterMapPic is sent, the second
    // after it.
    m.map.set_layers({{[&](terkep2_map&) { order << QStringLiteral("képek"); }},
                      {[&](terkep2_map&) { order << QStringLiteral("vektorok"); }}});
    // Opening the map has already redrawn it once and put events in the list.
    order.clear();
    m.map.clear_and_redraw();
    EXPECT_EQ(order, (QStringList{QStringLiteral("REFRESH_BEFORE"), QStringLiteral("képek"),
                                  QStringLiteral("ReFresh_AfterMapPic"), QStringLiteral("vektorok"),
                                  QStringLiteral("REFRESH_AFTER")}));
    // caller.events was not cleared, so the prefix is checked on the events of the opening redraw
    // as well.
    for (const QString& e : caller.events)
        EXPECT_TRUE(e.startsWith(QStringLiteral("F_MAP:")));
}

TEST(map_caller, yes_to_the_interrupt_skips_the_layers_but_not_the_caller_nor_the_marker)
{
    // Not passed to anything here, yet its megszakitas is changed by the interrupt: the context is
    // reached through shared state. Declared first, it is destroyed after both maps.
    shell::app_context ctx;
    fake_caller caller;
    image_map m(7000, &caller);
    image_map without_marker(7000);
    without_marker.map.refpont_to_scr();  // the reference marker taken off again
    QStringList layers;
    // A key pressed while the pictures are drawn: the question answered yes.
    m.map.set_layers({{[&](terkep2_map& map) {
                           layers << QStringLiteral("képek");
                           // The question is put and answered inside this call, so the map already
                           // counts as interrupted while its first layer is still running.
                           shell::esc_repvez();
                           EXPECT_TRUE(map.interrupted());
                       }},
                      {[&](terkep2_map&) { layers << QStringLiteral("vektorok"); },
                       [&](terkep2_map&) { layers << QStringLiteral("rács"); }}});
    // Has to stand before the redraw, since it supplies the yes to the question asked in the
    // middle of it.
    ui::message_recorder rec(ui::id_yes);
    caller.events.clear();
    m.map.clear_and_redraw();
    // The list is not cleared before the redraw, so a single entry also shows that set_layers
    // stores the layers without drawing them.
    EXPECT_EQ(layers, QStringList{QStringLiteral("képek")});
    // The flag stays up after the interrupted redraw; it is the start of the next one that lowers
    // it, as the end of the test checks.
    EXPECT_EQ(ctx.megszakitas, 1);
    EXPECT_TRUE(caller.events.contains(QStringLiteral("F_MAP:ReFresh_AfterMapPic")));
    EXPECT_EQ(caller.events.last(), QStringLiteral("F_MAP:REFRESH_AFTER"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question);
    // The marker is on the picture.
    EXPECT_GT(differing_pixels(m.canvas.image(), without_marker.canvas.image()), 0);
    // The next redraw starts again with the flag down and draws every layer.
    m.map.set_layers({{[&](terkep2_map&) { layers << QStringLiteral("képek"); }},
                      {[&](terkep2_map&) { layers << QStringLiteral("vektorok"); }}});
    layers.clear();
    m.map.clear_and_redraw();
    EXPECT_EQ(layers, (QStringList{QStringLiteral("képek"), QStringLiteral("vektorok")}));
    EXPECT_EQ(ctx.megszakitas, 0);
}

TEST(map_caller, a_caller_without_events_hears_nothing_and_is_not_asked_to_close)
{
    fake_caller caller;
    // Set before the map is opened, because the constructor of image_map already redraws and would
    // send events.
    caller.takes_events = false;
    // This answer would keep the map open if it were asked for, so a successful closewindow below
    // proves that the question was not put.
    caller.before_close_answer = false;
    image_map m(7000, &caller);
    bool released = false;
    m.map.on_release = [&] { released = true; };
    m.map.clear_and_redraw();
    m.map.mouse_move({200, 200});
    m.map.dblclick({200, 200});
    // Two ticks, because the first merely notes a new position and the second would report it.
    m.map.timerpozevent();
    m.map.timerpozevent();
    EXPECT_TRUE(caller.events.isEmpty());
    EXPECT_TRUE(m.map.closewindow());
    EXPECT_TRUE(released);
    EXPECT_TRUE(caller.events.isEmpty());
    // Letting go of the window does not depend on events: set_mapview and forget_mapwindow are
    // called even on a caller that takes none.
    EXPECT_FALSE(caller.mapview);
    EXPECT_FALSE(caller.mapwindow);
}

TEST(map_caller, a_caller_that_answers_false_keeps_its_map)
{
    fake_caller caller;
    caller.before_close_answer = false;
    image_map m(7000, &caller);
    int released = 0;
    m.map.on_release = [&] { ++released; };
    // A refusal leaves everything as it was: the caller is asked, but the map is not released,
    // on_release is not run and the caller's two flags stay true.
    EXPECT_FALSE(m.map.closewindow());
    EXPECT_EQ(caller.events.last(), QStringLiteral("F_MAP:BeforeCloseMap"));
    EXPECT_FALSE(m.map.released());
    EXPECT_TRUE(caller.mapview);
    EXPECT_TRUE(caller.mapwindow);
    EXPECT_EQ(released, 0);
    // An answer that is not false lets it go: mapview false, mapwindow let go.
    for (const QVariant& answer : {QVariant(), QVariant(0), QVariant(true)}) {
        // An invalid variant and the number 0 both convert to false with toBool(), yet they let
        // the map go. Refusing takes a real boolean false.
        fake_caller c;
        c.before_close_answer = answer;
        image_map map(7000, &c);
        EXPECT_TRUE(map.map.closewindow());
        EXPECT_FALSE(c.mapview);
        EXPECT_FALSE(c.mapwindow);
    }
}

TEST(map_caller, the_timer_reports_each_resting_position_once)
{
    fake_caller caller;
    image_map m(7000, &caller);
    caller.events.clear();
    // Counts over the whole list, which is not cleared again, so the expected numbers below are
    // running totals.
    const auto timer_events = [&] { return caller.events.count(QStringLiteral("F_MAP:TimerPoz")); };
    m.map.mouse_move({200, 150});
    // A report takes two ticks at one place: this one finds a position it has not seen and
    // remembers it, the next finds it unchanged.
    m.map.timerpozevent();  // a new position: seen
    EXPECT_EQ(timer_events(), 0);
    m.map.timerpozevent();  // resting: reported
    EXPECT_EQ(timer_events(), 1);
    const geodesy::eov_point p = m.map.view.pixel_to_eov({200, 150});
    EXPECT_EQ(caller.values.last(), (QList<double>{p.x, p.y, 10}));
    m.map.timerpozevent();
    m.map.timerpozevent();
    EXPECT_EQ(timer_events(), 1);
    // Moved and resting again: once more.
    m.map.mouse_move({210, 150});
    // Three ticks for one report: the first notes the new place, the second reports it, the third
    // stays silent. The total goes from 1 to 2.
    m.map.timerpozevent();
    m.map.timerpozevent();
    m.map.timerpozevent();
    EXPECT_EQ(timer_events(), 2);

    // The list of the stations under the cursor shows: no report; moving closes the list.
    int closed = 0;
    m.map.close_owcurxy = [&] { ++closed; };
    m.map.owcurxy_shown = true;
    // The move itself closes the list, through the callback, and lowers the flag; the tick after
    // it then notes the new position.
    m.map.mouse_move({300, 150});
    m.map.timerpozevent();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(m.map.owcurxy_shown);
    // The position has been noted, so the coming tick would be the reporting one. With the list
    // shown again it must stay silent, and the total remains 2.
    m.map.owcurxy_shown = true;
    m.map.timerpozevent();
    EXPECT_EQ(timer_events(), 2);

    // A tool armed: the timer does nothing at all.
    m.map.owcurxy_shown = false;
    m.map.pbg_rajzmuv(QStringLiteral("PONT"));
    m.map.mouse_move({320, 170});
    // Twice the two ticks that a report needs, so the silence comes from the armed tool.
    for (int i = 0; i < 4; ++i)
        m.map.timerpozevent();
    EXPECT_EQ(timer_events(), 2);
    // The same request a second time switches the tool off. The mouse has not moved since, and its
    // resting place is still reported after two ticks.
    m.map.pbg_rajzmuv(QStringLiteral("PONT"));
    m.map.timerpozevent();
    m.map.timerpozevent();
    EXPECT_EQ(timer_events(), 3);
}

TEST(map_caller, a_double_click_reports_the_mouse_position_unless_a_tool_is_armed)
{
    fake_caller caller;
    image_map m(7000, &caller);
    caller.events.clear();
    // No mouse_move comes first: the reported place is taken from the double click's own position.
    m.map.dblclick({50, 60});
    ASSERT_EQ(caller.events, QStringList{QStringLiteral("F_MAP:DBLCLICK")});
    const geodesy::eov_point p = m.map.view.pixel_to_eov({50, 60});
    EXPECT_EQ(caller.values.last(), (QList<double>{p.x, p.y, 10}));
    // Arms the zoom-in tool, so the next double click adds no event and the count stays at 1.
    m.map.pb_nagyit();
    m.map.dblclick({70, 60});
    EXPECT_EQ(caller.events.size(), 1);
}

TEST(map_caller, the_callers_drawing_requests)
{
    recording_canvas canvas;
    terkep2_map map;
    map.set_canvas(&canvas);
    map.start(nullptr, nullptr, QSize(730, 540), [] { return mapsetup{}; });
    map.resize(QSize(720, 520));
    // The drawing area is the width less 20 pixels, so 1400 m over 700 pixels gives 2 m a pixel.
    map.view.set_dey(1400);
    map.set_property();
    ui::message_recorder rec;
    for (const char* request : {"LINE_EOV_TO_EOV", "LineXor_EovToEov"}) {
        canvas.lines.clear();
        // The first point is the centre of the view, pixel 360, 260. The second lies 100 m north
        // and 200 m east; at 2 m a pixel that is 50 up and 100 to the right, so 460, 210.
        EXPECT_EQ(map.eventinterface(QString::fromLatin1(request), 200000, 680000, 200100, 680200), QVariant(true));
        ASSERT_EQ(canvas.lines.size(), 1) << request;
        EXPECT_EQ(canvas.lines[0].from, QPointF(360, 260));
        EXPECT_EQ(canvas.lines[0].to, QPointF(460, 210));
        // Both requests draw with the same solid copying pen, the one with Xor in its name too.
        EXPECT_EQ(canvas.lines[0].pen, (map_pen{Qt::black, 2, pen_style::solid, draw_mode::copy}));
        // The width of 2 holds for the requested line alone; afterwards the canvas has its thin
        // pen back.
        EXPECT_EQ(canvas.pen.width, 1);
    }
    canvas.lines.clear();
    // An unknown request answers false, draws nothing and leaves a status line. As the recorder
    // was there from the start, the single status also shows that the two known requests left
    // none.
    EXPECT_EQ(map.eventinterface(QStringLiteral("KOR_RAJZOLAS"), 1, 2, 3, 4), QVariant(false));
    EXPECT_TRUE(canvas.lines.isEmpty());
    EXPECT_EQ(rec.statuses(), QStringList{QStringLiteral("Nem azonosítható feladat!")});
}

TEST(map_caller, markers_keep_their_eov_place_through_every_redraw)
{
    image_map m(1400);
    terkep_objektum& mark = m.map.add_terkep_objektum(QStringLiteral("jarmu1"), QStringLiteral("ABC-123"), true, QString());
    EXPECT_EQ(mark.height, 29);
    EXPECT_TRUE(mark.ikonfile.isEmpty());
    m.map.setpozicio_eov(mark, 200000, 680000);
    // The marker's corner stands 5 pixels left of and above its point. The tooltip gives this
    // corner in pixels, but the point itself in EOV.
    EXPECT_EQ(mark.left, 360 - 5);
    EXPECT_EQ(mark.top, 260 - 5);
    EXPECT_EQ(mark.tooltip, QStringLiteral("Pixel: [355,255]  ,   Eov: [200000,680000]"));
    m.map.key_press(key::pgup, 0);  // centred on 10, 10 and twice as near
    // The expected place is worked out again from the zoomed view, so the marker must have been
    // moved by the redraw from its EOV position, not left at its old pixels.
    const QPointF at = m.map.view.eov_to_pixel(200000, 680000);
    EXPECT_EQ(mark.left, qRound(at.x()) - 5);
    EXPECT_EQ(mark.top, qRound(at.y()) - 5);
    // Without an icon it is one line high.
    terkep_objektum& plain = m.map.add_terkep_objektum(QStringLiteral("felirat"), QString(), false, QString());
    EXPECT_EQ(plain.height, 19);
    // The label was passed as a null string, so the marker shows a text of its own.
    EXPECT_EQ(plain.felirat, QStringLiteral(" Felirat "));
    // The reference image stands with its middle on the reference point.
    m.map.refpontobj_to_scr();
    ASSERT_TRUE(m.map.refpont_icon());
    const QPointF ref = m.map.view.eov_to_pixel(m.map.refpont_eovx, m.map.refpont_eovy);
    EXPECT_EQ(m.map.refpont_icon()->left, qRound(ref.x()) - 16);
}

TEST(map_caller, the_callers_environment_names_the_map_directories)
{
    struct caller_with_env : fake_caller {
        shell::radiokornyezet env;
        // Hands out a pointer to the member, so the environment lives exactly as long as the
        // caller.
        const shell::radiokornyezet* oenv() const override { return &env; }
    } caller;
    // Filled in before start, which reads it. The directories are relative to start_dir: a leading
    // ".\" and the closing separator are dropped and backslashes turned, so ".\terkepek\" and
    // "kepek\" are joined in the same way.
    caller.env.start_dir = QStringLiteral("/srv/radio");
    caller.env.mapdir = QStringLiteral(".\\terkepek\\");
    caller.env.mappicdir = QStringLiteral("kepek\\");
    caller.env.tmpdir = QStringLiteral(".\\munka\\");
    terkep2_map map;
    map.start(&caller, nullptr, QSize(800, 600), [] { return mapsetup{}; });
    EXPECT_EQ(map.mapdir, QStringLiteral("/srv/radio/terkepek"));
    EXPECT_EQ(map.mappicdir, QStringLiteral("/srv/radio/kepek"));
    EXPECT_EQ(map.workdir, QStringLiteral("/srv/radio/munka"));
    // Without one, the running program's.
    shell::app_context ctx;
    ctx.radioenv.start_dir = QStringLiteral("/home/u");
    ctx.radioenv.mapdir = QStringLiteral(".\\mapdbf\\");
    terkep2_map own;
    own.start(nullptr, nullptr, QSize(800, 600), [] { return mapsetup{}; });
    EXPECT_EQ(own.mapdir, QStringLiteral("/home/u/mapdbf"));
}

TEST(map_caller, a_resize_redraws_once_the_map_has_been_activated)
{
    fake_caller caller;
    recording_canvas canvas;
    terkep2_map map;
    map.set_canvas(&canvas);
    map.resize(QSize(600, 400));  // before the start: nothing drawn
    EXPECT_TRUE(caller.events.isEmpty());
    EXPECT_EQ(canvas.clears, 0);
    map.start(&caller, nullptr, QSize(800, 600), [] { return mapsetup{}; });
    // start counts as the first activation, so no separate call to activate is needed before a
    // resize redraws.
    EXPECT_EQ(map.naktivalas, 1);
    EXPECT_EQ(canvas.clears, 1);  // the first activation clears
    const double dey = map.view.map_dey;
    map.resize(QSize(1000, 500));
    // Exactly one, and it is the resize's: the start cleared the canvas but sent no REFRESH_AFTER.
    EXPECT_EQ(caller.events.count(QStringLiteral("F_MAP:REFRESH_AFTER")), 1);
    // Centre and extent stay; the metres per pixel follow the width.
    EXPECT_DOUBLE_EQ(map.view.map_dey, dey);
    // The margins take 10 pixels on each side, so a window 1000 wide has 980 to draw on.
    EXPECT_DOUBLE_EQ(map.view.m_pixel, dey / 980);
    map.activate();
    EXPECT_EQ(map.naktivalas, 2);
    EXPECT_EQ(canvas.clears, 2);  // the resize's; a later activation does not clear
}

TEST(map_caller, the_info_button_by_the_windows_mode)
{
    struct row {
        const char* mode;
        bool legend;
        int messages;
    };
    for (const row r : {row{"N", false, 0}, row{"G", false, 0}, row{"E", true, 0}, row{"U", false, 1}}) {
        terkep_startparameter p;
        p.screen_print_type = QString::fromLatin1(r.mode);
        terkep2_map map;
        map.start(nullptr, &p, QSize(800, 600), [] { return mapsetup{}; });
        // Made after the start, so that just the button's messages are counted.
        ui::message_recorder rec;
        map.start_eclr_scx();
        EXPECT_EQ(map.legend_shown, r.legend) << r.mode;
        // ASSERT, because the first message is read by index below.
        ASSERT_EQ(rec.messages().size(), r.messages) << r.mode;
        if (r.messages) {
            EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
            EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem"));
            EXPECT_TRUE(rec.messages()[0].text.endsWith(QStringLiteral("Szóljon a fejlesztőnek!")));
        }
        // The button works as a switch: in mode E the second press hides the legend again, and in
        // the other modes it stays hidden.
        map.start_eclr_scx();
        EXPECT_FALSE(map.legend_shown) << r.mode;
    }
}
