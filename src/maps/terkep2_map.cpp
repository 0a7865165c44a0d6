/*
 * Turns mouse, key and button input into changes of one `view` and redraws the canvas from it. A
 * control arms a tool by setting `lmb_act`; the next click acts on it at the map position that the
 * last mouse move left in `eger_eov`. Zooms and pans change the centre or the extent and end in
 * clear_and_redraw(), which runs the layers and raises the caller's events around them. Rubber
 * bands and the reference mark are drawn in XOR mode: the same shape drawn again disappears, so
 * these calls have to come in pairs.
 */
#include "maps/terkep2_map.h"

#include "geodesy/terrain/run_context.h"
#include "maps/layers/terkep2_layers.h"
#include "maps/plot/hpgl_plot.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "shell/interrupt.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>

namespace qaltin::maps {

namespace {

// Shown for a tool code that a click has no case for, and for a right click while a tool other
// than the drawing ones is armed.
const QString not_there = QStringLiteral("A művelet még nincs kidolgozva!");

}  // namespace

// The code less 15 is the index into the table: 15 gives 300000, 17 gives 150000, 21 gives 7500.
// The 0 for other codes is what lets click() fall through to its "not there" message.
double fixed_scale_dey(int code)
{
    static constexpr double dey[] = {300000, 240000, 150000, 75000, 30000, 15000, 7500};
    return code >= tool::scale_1m && code <= tool::scale_25k ? dey[code - tool::scale_1m] : 0;
}

terkep2_map::terkep2_map() = default;
terkep2_map::~terkep2_map() = default;

terkep2_map::placement terkep2_map::start(map_caller* caller, const terkep_startparameter* startop, QSize room,
                                          const std::function<mapsetup()>& load_settings)
{
    caller_ = caller;
    vaneventinterface_ = caller && caller->vaneventinterface();
    // Declared outside the branch because `env` may point to it until the three directories have
    // been read.
    shell::radiokornyezet own;
    const shell::radiokornyezet* env = caller ? caller->oenv() : nullptr;
    if (!env) {
        shell::dolgozo worker;
        shell::load_form_environment(own, worker);
        env = &own;
    }
    mapdir = env->dir_path(env->mapdir);
    mappicdir = env->dir_path(env->mappicdir);
    workdir = env->dir_path(env->tmpdir);
    placement at;
    at.panel = QPoint(20, 5);
    // Works out the switches from the stored settings. Used without start parameters only; with
    // them the switches come from the parameters, even where these bring a `mapset` of their own.
    const auto derive = [this] {
        eovskalaenable = mapset.mapscale == 1;
        citynameenable = mapset.citydbf == 1;
        citynamelimit = mapset.cityminfo;
    };
    if (!startop) {
        view.set_dey(view.map_dey * view.map_ma / 2000000);
        at.at = QPoint(10, 10);
        // 95 % of what remains right of and below the corner: a room 1010 wide gives 0.95 * 1000 =
        // 950.
        at.size = QSize(qRound(0.95 * (room.width() - at.at.x())), qRound(0.95 * (room.height() - at.at.y())));
        if (load_settings)
            mapset = load_settings();
        derive();
        mappiclist = mapset.mappichdbf == 0 ? QString() : QStringLiteral("None");
    } else {
        view.centre_on(startop->centre_x, startop->centre_y);
        // The extent grows in proportion to the scale, 600000 at 2000000; a scale of 500000 gives
        // 150000, the same as the third entry of the fixed scales.
        view.set_dey(600000 * startop->scale / 2000000);
        refpont_eovx = startop->ref_x;
        refpont_eovy = startop->ref_y;
        screen_print_type = startop->screen_print_type;
        at.panel = QPoint(startop->panel_left, startop->panel_top);
        at.at = QPoint(startop->f_terkep_left, startop->f_terkep_top);
        at.size = startop->maximised ? QSize(room.width() - at.at.x() - 8, room.height() - at.at.y() - 30)
                                     : QSize(startop->width, startop->height);
        eovskalaenable = startop->eovskalaenable;
        citynameenable = startop->citynameenable;
        citynamelimit = startop->citynamelimit;
        mappiclist = startop->mappiclist;
        if (startop->mapset)
            mapset = *startop->mapset;
        else if (load_settings)
            mapset = load_settings();
    }
    // Applies to both branches: neither side of the window opens under 300, whatever the room or
    // the parameters say.
    at.size = at.size.expandedTo(QSize(300, 300));
    size_ = at.size;
    eger_eov = {10, 10};
    set_property();
    readout();
    // Counts as the first activation, so a canvas set before start() is cleared here, and a later
    // resize() redraws.
    activate();
    return at;
}

void terkep2_map::resize(QSize size)
{
    size_ = size;
    // Before the first activation there is no picture to renew, so the view alone takes the new
    // size; afterwards refresh() passes the size on to the view.
    if (naktivalas > 0)
        clear_and_redraw();
    else
        set_property();
}

void terkep2_map::activate()
{
    if (++naktivalas == 1 && canvas_)
        canvas_->clear();
}

// Answers an invalid QVariant when the event is not passed on, which closewindow() takes as
// consent. events_on() also makes sure that `caller_` is not null.
QVariant terkep2_map::raise(const QString& eventid, double p3, double p4, double p5)
{
    // Only a caller that takes events hears of them ("PRN_AfterMapPic" as well); the older
    // set has no position timer, picture hook or picture event.
    if (!events_on())
        return {};
    if (older && (eventid == u"TimerPoz" || eventid == u"ReFresh_AfterMapPic" || eventid == u"PRN_AfterMapPic"))
        return {};
    return caller_->eventinterface(QStringLiteral("F_MAP"), eventid, p3, p4, p5);
}

// --- pens

void terkep2_map::xor_pen(pen_style style)
{
    // In this mode a second stroke over the same pixels restores them, which is how the bands are
    // erased without a redraw.
    if (canvas_)
        canvas_->pen = {Qt::black, 1, style, draw_mode::xor_pen};
}

void terkep2_map::solid_pen(double width)
{
    if (canvas_)
        canvas_->pen = {Qt::black, width, pen_style::solid, draw_mode::copy};
}

// Draws the box or, if it is on the canvas already, takes it away; `selbox_` must not change
// between the two calls.
void terkep2_map::draw_box()
{
    xor_pen();
    if (canvas_)
        canvas_->box(selbox_);
}

// The ends are kept in map coordinates and turned into pixels at each call, so the band fits the
// new picture after the view has changed.
void terkep2_map::draw_rubber_line()
{
    xor_pen();
    if (canvas_)
        canvas_->line(eov_px(vonal_elozo_eovx, vonal_elozo_eovy), eov_px(vonal_futo_eovx, vonal_futo_eovy));
}

void terkep2_map::draw_rubber_circle()
{
    xor_pen();
    // `korsugar` is in metres; dividing by the metres per pixel gives the radius on the canvas.
    if (canvas_)
        canvas_->circle(eov_px(korkozep_eovx, korkozep_eovy), korsugar / view.m_pixel);
}

// --- mouse

void terkep2_map::readout()
{
    say_eger_eovxy = position_text(eger_eov);
    say_tavirany = distance_text(plane_distance_bearing({refpont_eovx, refpont_eovy}, eger_eov));
    if (on_changed)
        on_changed();
}

void terkep2_map::mouse_move(QPointF px)
{
    // click() and dblclick() compare with this to find out whether the move was already handled.
    mouse_px_ = px;
    eger_eov = view.pixel_to_eov(px);
    readout();
    switch (lmb_act) {
    case tool::box_end:
        // The old box has to be erased with its old corner before the corner moves; the other
        // order would leave it on the picture.
        draw_box();
        selbox_.setBottomRight(px);
        draw_box();
        break;
    case tool::vonal:
        // A y of 0 means that no start point has been clicked yet, so there is no band to erase.
        if (vonal_elozo_eovy != 0) {
            draw_rubber_line();
            vonal_futo_eovx = eger_eov.x;
            vonal_futo_eovy = eger_eov.y;
            draw_rubber_line();
        }
        break;
    case tool::kor:
        if (korkozep_eovy != 0) {
            draw_rubber_circle();
            // The radius follows the mouse as the distance from the centre: offsets of 300 m and
            // 400 m make 500 m.
            korsugar = std::hypot(eger_eov.x - korkozep_eovx, eger_eov.y - korkozep_eovy);
            draw_rubber_circle();
        }
        break;
    default:
        break;
    }
}

void terkep2_map::click(QPointF px)
{
    // The tool acts where the mouse is: a click that comes without the move before it
    // moves the rubber band there first.
    if (px != mouse_px_)
        mouse_move(px);
    const geodesy::eov_point at = eger_eov;
    const int code = lmb_act;
    switch (code) {
    case tool::none:
        return;
    case tool::refpont:
        ui::bell();
        refpont_eovx = at.x;
        refpont_eovy = at.y;
        say_eger_eovxy = position_text(at);
        // The mouse stands on the new reference point, so the distance shown is the empty result,
        // not one worked out again.
        say_tavirany = distance_text({});
        set_pointer(pointer_shape::arrow);
        // arm_menu_tool() has already removed the old mark, so this call draws the new one.
        refpont_to_scr();
        lmb_act = tool::none;
        return;
    case tool::box_start:
        ui::bell();
        ui::status(QStringLiteral("A kijelölés elindult..."), 2000);
        // The first click only moves on to the second stage; mouse_move() now stretches the box,
        // and the next click closes it.
        lmb_act = tool::box_end;
        set_pointer(pointer_shape::size_all);
        selbox_ = QRectF(px, px);
        draw_box();
        return;
    case tool::box_end:
        // Cleared before zoom_to_box(), since the redraw there would otherwise bring the finished
        // box back.
        lmb_act = tool::none;
        set_pointer(pointer_shape::arrow);
        // Takes the band away. This matters for a box without width or height, where no redraw
        // follows to wipe it.
        draw_box();
        solid_pen(1);
        zoom_to_box();
        return;
    case tool::zoom_out:
        map_zoom_x(older ? 1.5 : 2);
        return;
    case tool::zoom_in:
        map_zoom_x(0.5);
        return;
    case tool::country:
        view.centre_on(200000, 680000);
        view.set_dey(600000);
        break;
    case tool::pont:
        // The dot has a fixed radius of 4 pixels. The tool stays armed, so further clicks set more
        // dots.
        solid_pen(2);
        if (canvas_)
            canvas_->circle(px, 4);
        return;
    case tool::vonal:
        if (vonal_elozo_eovy == 0) {
            vonal_elozo_eovx = vonal_futo_eovx = at.x;
            vonal_elozo_eovy = vonal_futo_eovy = at.y;
            // Draws a band of no length, so that the next mouse move has something to erase before
            // it draws.
            draw_rubber_line();
        } else {
            // Erases the dotted band, then draws the same stretch solid. Its end becomes the start
            // of the next stretch, so clicks A, B, C leave the lines A to B and B to C until the
            // tool is switched off.
            draw_rubber_line();
            solid_pen(2);
            if (canvas_)
                canvas_->line(eov_px(vonal_elozo_eovx, vonal_elozo_eovy), eov_px(vonal_futo_eovx, vonal_futo_eovy));
            vonal_elozo_eovx = vonal_futo_eovx = at.x;
            vonal_elozo_eovy = vonal_futo_eovy = at.y;
            draw_rubber_line();
        }
        return;
    case tool::kor:
        if (korkozep_eovy == 0) {
            korkozep_eovx = at.x;
            korkozep_eovy = at.y;
            korsugar = 0;
            draw_rubber_circle();
        } else {
            draw_rubber_circle();
            solid_pen(2);
            if (canvas_)
                canvas_->circle(eov_px(korkozep_eovx, korkozep_eovy), korsugar / view.m_pixel);
            // A centre of 0 makes the next click choose a new centre, while the tool stays armed.
            korkozep_eovx = korkozep_eovy = korsugar = 0;
            xor_pen();
        }
        return;
    default:
        if (const double dey = fixed_scale_dey(code); dey > 0) {
            view.centre_on(at.x, at.y);
            view.set_dey(dey);
            break;
        }
        // An unknown code leaves the tool armed; a fixed scale breaks out above and reaches the
        // common end below.
        ui::status(not_there, 2000);
        return;
    }
    // The country view and the fixed scales end here.
    lmb_act = tool::none;
    set_pointer(pointer_shape::arrow);
    clear_and_redraw();
}

void terkep2_map::zoom_to_box()
{
    // The box may have been drawn in any direction; normalising makes the top left corner the
    // north-western one.
    const QRectF box = selbox_.normalized();
    if (box.width() == 0 || box.height() == 0)
        return;
    const geodesy::eov_point top_left = view.pixel_to_eov(box.topLeft());
    const geodesy::eov_point bottom_right = view.pixel_to_eov(box.bottomRight());
    view.centre_on((top_left.x + bottom_right.x) / 2, (top_left.y + bottom_right.y) / 2);
    // x grows to the north and y to the east. The extent is the larger of the width and 4/3 of the
    // height: 12000 m by 9900 m gives 13200, which is then cut to 13000. Extents up to 5000 stay
    // exact.
    double dey = std::max(bottom_right.y - top_left.y, 4.0 / 3.0 * (top_left.x - bottom_right.x));
    if (dey > 5000)
        dey = std::floor(dey / 1000) * 1000;
    view.set_dey(dey);
    clear_and_redraw();
}

void terkep2_map::dblclick(QPointF px)
{
    // While a tool is armed the clicks belong to it, so the caller hears nothing.
    if (lmb_act != tool::none)
        return;
    if (px != mouse_px_)
        mouse_move(px);
    raise(QStringLiteral("DBLCLICK"), eger_eov.x, eger_eov.y, view.m_pixel);
}

bool terkep2_map::right_click()
{
    if (lmb_act == tool::none)
        return true;
    if (armed_drawing_tool()) {
        switch_off_drawing_tool();
        return false;
    }
    ui::status(not_there, 2000);
    return false;
}

void terkep2_map::menu_dismissed()
{
    ui::message(QStringLiteral("Fejlesztés alatt a kért funkció"), ui::mb_ok, QStringLiteral("Üzenet"));
}

void terkep2_map::key_press(int code, int shift)
{
    if (older || lmb_act != tool::none)
        return;
    struct zoom_key {
        int code, shift;
        double factor;
    };
    // Code and shift state must both match. The factor multiplies the extent, so 0.5 zooms in and
    // 4 zooms far out; 1 keeps the scale and just centres the map on the mouse position.
    static constexpr zoom_key keys[] = {
        {key::pgup, 0, 0.5}, {key::shift_pgup, 1, 0.25}, {key::pgdn, 0, 2}, {key::shift_pgdn, 1, 4}, {key::home, 0, 1},
    };
    for (const zoom_key& k : keys)
        if (k.code == code && k.shift == shift) {
            map_zoom_x(k.factor);
            return;
        }
    ui::status(QStringLiteral("Nincs kapcsolt funkció a billentyűhöz!\nnKeyCode: %1,  nShiftAltCtrl:%2   Timer 2 sec!")
                   .arg(code, 4)
                   .arg(shift, 5),
               2000);
}

void terkep2_map::mouse_wheel(int direction, int shift, QPointF px)
{
    if (older)
        return;
    // The wheel is only reported in the status line; the view does not change.
    ui::status(QStringLiteral("Event: f_terkep.MouseWheel\nIrány: %1\nShift: %2\n  x/y: %3/%4")
                   .arg(direction)
                   .arg(shift)
                   .arg(qRound(px.x()))
                   .arg(qRound(px.y())),
               2000);
}

// --- controls

void terkep2_map::pan(int value)
{
    if (lmb_act != tool::none || value < 1 || value > 9)
        return;
    // The nine buttons are read row by row: 1 is north-west, 5 the middle, 9 south-east. For 6,
    // row is 1 and col is 2, so the centre moves east; with an extent of 100000 the step is 60000.
    // Button 5 moves nothing but still redraws.
    const int row = (value - 1) / 3;  // 0 north, 1 middle, 2 south
    const int col = (value - 1) % 3;  // 0 west, 1 middle, 2 east
    // The older set steps `map_movepixel` pixels' worth on both axes.
    const double step_x = older ? map_movepixel * view.m_pixel : 0.6 * view.map_dex;
    const double step_y = older ? map_movepixel * view.m_pixel : 0.6 * view.map_dey;
    const double north = row == 0 ? step_x : row == 2 ? -step_x : 0;
    const double east = col == 0 ? -step_y : col == 2 ? step_y : 0;
    view.centre_on(view.map_kpex + north, view.map_kpey + east);
    set_pointer(pointer_shape::arrow);
    clear_and_redraw();
}

void terkep2_map::arm_menu_tool(int code)
{
    if (lmb_act != tool::none)
        return;
    // The mark is in XOR mode, so this call removes it; click() draws it again at the chosen
    // place.
    if (code == tool::refpont)
        refpont_to_scr();  // the marker goes while the new place is chosen
    lmb_act = code;
    set_pointer(pointer_shape::cross);
}

void terkep2_map::arm_zoom(int code, const QString& refused, const QString& prompt)
{
    // A running tool is not replaced: its rubber band would stay on the picture with nothing left
    // to erase it.
    if (lmb_act != tool::none) {
        ui::status(refused, 2000);
        return;
    }
    lmb_act = code;
    set_pointer(pointer_shape::cross);
    if (!prompt.isEmpty())
        ui::status(prompt, 2000);
}

void terkep2_map::pb_winnagyit()
{
    arm_zoom(tool::box_start, QStringLiteral("Nem lehet a nagyitást aktiválni!"), QString());
}

void terkep2_map::pb_kicsinyit()
{
    arm_zoom(tool::zoom_out, QStringLiteral("Nem lehet a kicsinyitést aktiválni!"),
             QStringLiteral("Adja meg az új középpontot!"));
}

void terkep2_map::pb_nagyit()
{
    arm_zoom(tool::zoom_in, QStringLiteral("Nem lehet a nagyitást aktiválni!"),
             QStringLiteral("Nagyításhoz adja meg a középpontot!"));
}

void terkep2_map::switch_off_drawing_tool()
{
    set_pointer(pointer_shape::arrow);
    // The band has to go while its points are still known and before the solid pen is set; the
    // zeros below then mark both tools as not started.
    if (lmb_act == tool::vonal && vonal_elozo_eovy != 0)
        draw_rubber_line();
    if (lmb_act == tool::kor && korkozep_eovy != 0)
        draw_rubber_circle();
    solid_pen(1);
    vonal_elozo_eovx = vonal_elozo_eovy = vonal_futo_eovx = vonal_futo_eovy = 0;
    korkozep_eovx = korkozep_eovy = korsugar = 0;
    lmb_act = tool::none;
}

void terkep2_map::pbg_rajzmuv(const QString& name)
{
    if (name.isEmpty())
        return;
    // An armed drawing tool may be swapped for another, but a zoom or the reference point has to
    // finish first.
    if (lmb_act != tool::none && !armed_drawing_tool()) {
        ui::bell();
        ui::status(QStringLiteral("Nem aktiválható más művelet miatt!"), 2000);
        return;
    }
    const int pressed = name == u"PONT" ? tool::pont : name == u"VONAL" ? tool::vonal : name == u"KOR" ? tool::kor : 0;
    if (const int was = armed_drawing_tool()) {
        switch_off_drawing_tool();
        // Pressing the button of the armed tool just switches it off. A different name goes on to
        // arm the new tool, or ends in the message below if it is unknown.
        if (was == pressed)
            return;
    }
    if (!pressed) {
        ui::bell();
        ui::status(QStringLiteral("Nem értelmezett művelet!"), 2000);
        return;
    }
    set_pointer(pointer_shape::cross);
    lmb_act = pressed;
    const char* texts[] = {"Mozgassa az egeret a megfelelő pontra!", "Mozgassa az egeret a megfelelő pontokra!",
                           "Mozgassa az egeret a középpontba!"};
    // The drawing codes are 31, 33 and 35, so this gives the indexes 0, 1 and 2; a new tool has to
    // keep to that spacing or change the lookup.
    ui::status(QString::fromUtf8(texts[(pressed - tool::pont) / 2]), 2000);
}

void terkep2_map::start_eclr_scx()
{
    // Modes other than "E" and "U" do nothing here.
    if (screen_print_type == u"E")
        legend_shown = !legend_shown;
    else if (screen_print_type == u"U")
        ui::message(QStringLiteral("Ide tartozik az információk megjelenítésére szolgáló rutin hívása.\n"
                                   "Szóljon a fejlesztőnek!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
}

// Derives the same three switches as start() does without parameters; a switch added there belongs
// here as well.
void terkep2_map::settings_changed(const mapsetup& settings)
{
    mapset = settings;
    eovskalaenable = mapset.mapscale == 1;
    citynameenable = mapset.citydbf == 1;
    citynamelimit = mapset.cityminfo;
    clear_and_redraw();
}

// --- drawing

void terkep2_map::map_zoom_x(const QVariant& nzoomx)
{
    // The factor comes as a QVariant; one that is not a number leaves tool, view and picture as
    // they were.
    if (!geodesy::terrain::is_number(nzoomx))
        return;
    // Disarmed first, so that the redraw does not bring back a rubber band.
    lmb_act = tool::none;
    set_pointer(pointer_shape::arrow);
    view.centre_on(eger_eov.x, eger_eov.y);
    view.set_dey(view.map_dey * nzoomx.toDouble());
    clear_and_redraw();
}

// Draws the mark, or removes it if it is already at this place. The pen is put back afterwards, so
// a caller in the middle of its own drawing is not disturbed. A reference y of 0 or less means no
// mark.
void terkep2_map::refpont_to_scr()
{
    if (refpont_eovy <= 0 || !canvas_)
        return;
    const map_pen saved = canvas_->pen;
    const QPointF at = eov_px(refpont_eovx, refpont_eovy);
    canvas_->pen = {QColor(85, 85, 85), 2, pen_style::solid, draw_mode::xor_pen};
    canvas_->line(at - QPointF(5, 0), at + QPointF(5, 0));
    canvas_->line(at - QPointF(0, 5), at + QPointF(0, 5));
    canvas_->pen.width = 1;
    canvas_->circle(at, 6);
    canvas_->pen = saved;
}

bool terkep2_map::drawraszter_to_scr()
{
    // Just a caller that is also a `raster_caller` has a raster; for others, or without a canvas,
    // there is nothing to do and the answer is still true.
    auto* planning = dynamic_cast<layers::raster_caller*>(caller_);
    if (!planning || !canvas_)
        return true;
    co_aeclr = layers::set_co_aeclr(planning->a_eclr());
    // Lets the window show the new legend before the raster drawing begins.
    if (on_changed)
        on_changed();
    layers::layer_target t = layers::target_of(*this);
    return layers::drawraszter_to_scr(t, *planning);
}

bool terkep2_map::drawraszter_to_hpgl()
{
    auto* planning = dynamic_cast<layers::raster_caller*>(caller_);
    // Does nothing unless a plot is being written, as `plot_run` is null outside a print.
    if (!planning || !plot_run)
        return true;
    return plot_run->drawraszter_to_hpgl(*planning);
}

bool terkep2_map::interrupted()
{
    // The watch exists only while refresh() runs its layers; at other times the answer is false.
    return watch_ && watch_->interrupted();
}

void terkep2_map::refresh()
{
    if (!canvas_)
        return;
    if (!older)
        canvas_->line({0, 0}, {3, 0});
    raise(QStringLiteral("REFRESH_BEFORE"));
    // Pen, font and position are reset after the caller's event, so whatever it drew with does not
    // carry over into the layers.
    canvas_->pen = {};
    canvas_->font = QFont(QStringLiteral("Times New Roman"), 8);
    canvas_->move_to({1, 1});
    set_property();
    {
        // The watch lives in this block alone, and `watch_` is set back to null before the block
        // ends so that it never points to a destroyed object.
        shell::interrupt_watch watch;
        watch_ = &watch;
        for (const auto& layer : layers_.pictures)
            if (!watch.interrupted())
                layer(*this);
        if (!older)
            canvas_->line({0, 0}, {3, 0});
        // Raised between the two groups, so what the caller draws here lies over the pictures and
        // under the vector layers.
        raise(QStringLiteral("ReFresh_AfterMapPic"));
        for (const auto& layer : layers_.vectors)
            if (!watch.interrupted())
                layer(*this);
        ui::clear_status();
        watch_ = nullptr;
    }
    raise(QStringLiteral("REFRESH_AFTER"));
    // Relies on the canvas having been cleared: over a mark still standing, the XOR stroke would
    // remove it.
    refpont_to_scr();
    place_markers();
}

void terkep2_map::clear_and_redraw()
{
    if (canvas_)
        canvas_->clear();
    refresh();
    // A rubber band being drawn comes back on the new picture.
    if (lmb_act == tool::box_end)
        draw_box();
    else if (lmb_act == tool::vonal && vonal_elozo_eovy != 0)
        draw_rubber_line();
    else if (lmb_act == tool::kor && korkozep_eovy != 0)
        draw_rubber_circle();
}

void terkep2_map::place_markers()
{
    // The markers keep their map position; their pixels are worked out again from the changed
    // view, and then the window is told to move them.
    for (const auto& m : markers_)
        m->calcul_eov_to_pixel(&view);
    if (refpont_icon_)
        refpont_icon_->calcul_eov_to_pixel(&view);
    if (on_markers_moved)
        on_markers_moved();
}

// --- the caller

void terkep2_map::timerpozevent()
{
    if (older || lmb_act != tool::none)
        return;
    if (eger_eov.x == timer_eovx && eger_eov.y == timer_eovy) {
        // One event per rest of the mouse: the first tick after a move stores the position, the
        // next one at the same place raises the event, and later ones stay quiet until the mouse
        // moves. With the list open the rest counts as handled without an event.
        if (!timer_xy_marellenorzott) {
            timer_xy_marellenorzott = true;
            if (!owcurxy_shown)
                raise(QStringLiteral("TimerPoz"), eger_eov.x, eger_eov.y, view.m_pixel);
        }
        return;
    }
    timer_xy_marellenorzott = false;
    timer_eovx = eger_eov.x;
    timer_eovy = eger_eov.y;
    if (owcurxy_shown) {
        // Lowered before the callback, so the list already counts as closed while it runs.
        owcurxy_shown = false;
        if (close_owcurxy)
            close_owcurxy();
    }
}

bool terkep2_map::closewindow()
{
    if (released_)
        return true;
    if (events_on()) {
        const QVariant answer = raise(QStringLiteral("BeforeCloseMap"));
        // Only a real boolean false keeps the window open; an empty answer or one of another type
        // lets it close.
        if (answer.typeId() == QMetaType::Bool && !answer.toBool())
            return false;
    }
    map_caller* caller = caller_;
    if (caller && !older)
        caller->set_mapview(false);
    // Set before the callbacks, so a closing call made from inside them returns at once and asks
    // nothing again. The caller is kept in a local variable because `caller_` is already null when
    // it is told last.
    released_ = true;
    caller_ = nullptr;
    if (on_release)
        on_release();
    if (caller)
        caller->forget_mapwindow();
    return true;
}

void terkep2_map::release_without_asking()
{
    if (released_)
        return;
    // The caller is dropped without a single call to it, as it may be on its way out.
    released_ = true;
    caller_ = nullptr;
    if (on_release)
        on_release();
}

QVariant terkep2_map::eventinterface(const QString& eventid, double p3, double p4, double p5, double p6)
{
    if (eventid == u"LINE_EOV_TO_EOV" || eventid == u"LineXor_EovToEov") {
        if (canvas_) {
            // Both event names draw the same solid line of width 2, from (p3, p4) to (p5, p6) in
            // map coordinates. The answer is true even without a canvas.
            solid_pen(2);
            canvas_->line(eov_px(p3, p4), eov_px(p5, p6));
            canvas_->pen.width = 1;
        }
        return true;
    }
    // The plot's requests write into the plot that is being written; outside a run they
    // write nothing.
    if (eventid == u"CIRCLE_EOV_PRN" || eventid == u"LINE_EOV_TO_EOV_PRN" || eventid == u"LINE_EOV_TO_PRN") {
        // False tells the caller that no plot is running and nothing was written.
        if (!plot_run)
            return false;
        if (eventid == u"CIRCLE_EOV_PRN")
            plot_run->circle_eov_prn(p3, p4, p5);
        else if (eventid == u"LINE_EOV_TO_EOV_PRN")
            plot_run->line_eov_to_eov_prn(p3, p4, p5, p6);
        else
            plot_run->line_eov_to_prn(p3, p4);
        return true;
    }
    ui::status(QStringLiteral("Nem azonosítható feladat!"), 2000, true);
    return false;
}

terkep_objektum& terkep2_map::add_terkep_objektum(const QString& name, const QString& cfelirat, bool icon,
                                                  const QString& cikonfile)
{
    // A name stands for one marker: adding it again destroys the earlier one, and references to
    // that one become invalid. Other markers stay at their address, since the list holds pointers.
    std::erase_if(markers_, [&](const auto& m) { return m->name == name; });
    markers_.push_back(std::make_unique<terkep_objektum>(name, cfelirat, icon, cikonfile, marker_text_width));
    if (on_markers_moved)
        on_markers_moved();
    return *markers_.back();
}

terkep_objektum* terkep2_map::marker(const QString& name)
{
    // Gives nullptr for an unknown name; the map keeps ownership of the marker it returns.
    for (const auto& m : markers_)
        if (m->name == name)
            return m.get();
    return nullptr;
}

void terkep2_map::setpozicio_eov(terkep_objektum& m, double x, double y)
{
    m.setpozicio_eov(x, y, &view);
    if (on_markers_moved)
        on_markers_moved();
}

void terkep2_map::refpontobj_to_scr()
{
    // Created at the first call and only moved by later ones; from then on place_markers() keeps
    // it in step with the view.
    if (!refpont_icon_)
        refpont_icon_.emplace();
    refpont_icon_->setpozicio_eov(refpont_eovx, refpont_eovy, &view);
    if (on_markers_moved)
        on_markers_moved();
}

}  // namespace qaltin::maps
