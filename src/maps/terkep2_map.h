#pragma once
// The map window `terkep2` without its widgets: its view, the left-mouse tools and their
// rubber bands, zooming and panning, the readout, the redraw with its caller events, the
// position timer's step, closing with the caller's consent, the caller's drawing requests
// and the markers placed on it. The window wires its mouse, keys, buttons and menu to it
// and shows its canvas; everything the map draws goes through the canvas.

#include "maps/layers/raster.h"
#include "maps/map_caller.h"
#include "maps/map_canvas.h"
#include "maps/map_markers.h"
#include "maps/map_view.h"
#include "maps/mapsetup.h"
#include "maps/plot/def_printer.h"
#include "maps/terkep_startparameter.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qaltin::shell {
class interrupt_watch;
}

namespace qaltin::maps::plot {
class hpgl_plot;
}

namespace qaltin::maps {

class terkep2_map;

// What a redraw draws under the caller's drawing: the pictures, then the vector layers,
// the names and the grid. Each step tests `interrupted()` between its records and stops
// once it answers true.
struct map_layers {
    std::vector<std::function<void(terkep2_map&)>> pictures;
    std::vector<std::function<void(terkep2_map&)>> vectors;
};

enum class pointer_shape { arrow, cross, size_all };

// The tool codes (`lmb_act`).
namespace tool {
inline constexpr int none = 0;
inline constexpr int refpont = 5;
inline constexpr int box_start = 10;
inline constexpr int box_end = 11;
inline constexpr int zoom_out = 12;
inline constexpr int zoom_in = 13;
inline constexpr int country = 14;
inline constexpr int scale_1m = 15;  // 15 … 21: the fixed scales
inline constexpr int scale_25k = 21;
inline constexpr int pont = 31;
inline constexpr int vonal = 33;
inline constexpr int kor = 35;
}  // namespace tool

// The platform's key codes the map answers (shift state 0 or 1).
namespace key {
inline constexpr int pgup = 18, shift_pgup = 57, pgdn = 3, shift_pgdn = 51, home = 1;
}

// The extent of a fixed scale's tool code (15 … 21), 0 for any other code.
double fixed_scale_dey(int code);

class terkep2_map {
public:
    terkep2_map();
    ~terkep2_map();
    terkep2_map(const terkep2_map&) = delete;
    terkep2_map& operator=(const terkep2_map&) = delete;

    // --- start
    // Where and how large the window opens, inside a client area of `room`.
    struct placement {
        QPoint at;
        QSize size;
        QPoint panel;
    };
    // The caller (nullptr: none) and the start parameters (nullptr: the defaults and the
    // stored settings); `load_settings` answers the stored settings ("LOAD").
    placement start(map_caller* caller, const terkep_startparameter* startop, QSize room,
                    const std::function<mapsetup()>& load_settings);
    void set_canvas(map_canvas* canvas) { canvas_ = canvas; }
    map_canvas* canvas() const { return canvas_; }
    void set_layers(map_layers layers) { layers_ = std::move(layers); }

    // --- what the window shows
    map_view view;
    int lmb_act = tool::none;
    pointer_shape pointer = pointer_shape::arrow;
    QString say_eger_eovxy, say_tavirany;
    geodesy::eov_point eger_eov{10, 10};
    double refpont_eovx = 200000, refpont_eovy = 680000;
    QString screen_print_type = QStringLiteral("N");
    bool eovskalaenable = false, citynameenable = false;
    int citynamelimit = 5000;
    QString mappiclist;
    mapsetup mapset;
    // The directories of the layers, the pictures and the temporary files (absolute): the
    // caller's environment's, else the program's (or the default setup's).
    QString mapdir, mappicdir, workdir;
    int naktivalas = 0;
    bool legend_shown = false;  // `co_aeclr` in mode "E"
    // The legend's labels of the last raster drawing.
    QList<layers::legend_label> co_aeclr;
    // The drawing tool whose button shows armed (its caption hidden): 31, 33, 35 or 0.
    int armed_drawing_tool() const { return lmb_act >= tool::pont && lmb_act <= tool::kor ? lmb_act : 0; }

    // --- the window's size and events
    void resize(QSize size);
    QSize size() const { return size_; }
    void activate();
    void mouse_move(QPointF px);
    void click(QPointF px);
    void dblclick(QPointF px);
    // A right click: true when the shortcut menu is to open (idle); otherwise the armed
    // drawing tool is switched off or the message says the action is not there.
    bool right_click();
    // The shortcut menu closed without a choice.
    void menu_dismissed();
    void key_press(int nkeycode, int nshiftaltctrl);
    void mouse_wheel(int direction, int shift, QPointF px);

    // --- controls
    void pan(int value);                 // pbg_mapmove 1 … 9
    void arm_menu_tool(int code);        // the shortcut menu's entries 5, 12 … 21
    void pb_winnagyit();
    void pb_kicsinyit();
    void pb_nagyit();
    void pbg_rajzmuv(const QString& name);  // "PONT", "VONAL", "KOR"
    void start_eclr_scx();                  // "Infó"
    // A settings object back from the dialog: kept, the switches derived again, redrawn.
    void settings_changed(const mapsetup& settings);

    // --- operations
    void set_property() { view.set_property(size_.width(), size_.height()); }
    void map_zoom_x(const QVariant& nzoomx);
    void refpont_to_scr();
    // The field-strength raster of a planning caller (its answer to "ReFresh_AfterMapPic"),
    // with the legend filled first; true.
    bool drawraszter_to_scr();
    // The same raster into the plot being written (its answer to "PRN_AfterMapPic"); true.
    bool drawraszter_to_hpgl();
    // The plot being written while a print runs (the caller's "_PRN" requests write into
    // it); nullptr otherwise.
    plot::hpgl_plot* plot_run = nullptr;
    // The plot frame (`prnset`), kept from one print to the next.
    plot::def_printer prnset;
    // The full redraw (after clearing); `clear_and_redraw` does both.
    void refresh();
    void clear_and_redraw();
    // Whether the user chose to stop the running redraw (handles the pending key presses).
    bool interrupted();
    void timerpozevent();
    // Closes unless the caller vetoes; true when the window is released.
    bool closewindow();
    // Let go of without asking, when the caller goes away.
    void release_without_asking();
    bool released() const { return released_; }

    // --- the caller's requests
    QVariant eventinterface(const QString& eventid, double para3 = 0, double para4 = 0, double para5 = 0,
                            double para6 = 0);
    terkep_objektum& add_terkep_objektum(const QString& cobjname, const QString& cfelirat, bool llegyenikon,
                                         const QString& cikonfile);
    terkep_objektum* marker(const QString& name);
    // setpozicio_eov of a marker of this map: placed in this map's frame, and shown there.
    void setpozicio_eov(terkep_objektum& marker, double x, double y);
    const std::vector<std::unique_ptr<terkep_objektum>>& markers() const { return markers_; }
    void refpontobj_to_scr();
    const std::optional<terkep_referenciapont>& refpont_icon() const { return refpont_icon_; }
    // The list of the stations under the cursor (`owcurxy`), which the caller opens: whether
    // it shows, and how the timer closes it once the mouse moves.
    bool owcurxy_shown = false;
    std::function<void()> close_owcurxy;

    // --- what the window does for the map
    std::function<void()> on_release;         // the window goes
    std::function<void()> on_changed;         // readout, pointer or tool changed
    std::function<void()> on_markers_moved;   // markers placed anew
    std::function<void()> on_front;           // bring to the front
    std::function<bool()> on_setup;           // "SetUp": the dialog ran (settings_changed was called)
    text_width_fn marker_text_width;

    // The caller's event when it takes events ("PRN_AfterMapPic" also in mode "E").
    QVariant raise(const QString& eventid, double p3 = 0, double p4 = 0, double p5 = 0);
    // The older set (`terkep`) raises every event without asking the caller.
    bool events_on() const { return caller_ && (older || vaneventinterface_); }
    map_caller* caller() const { return caller_; }

    // The older two-window set (`fs_map`): the same view and tools, but its layers follow
    // `mapset` alone, a pan steps `map_movepixel` pixels, "-Z-" widens by half, keys, the
    // wheel and the position timer do nothing, and closing leaves the caller's `mapview`.
    bool older = false;
    double map_movepixel = 200;

private:
    void set_pointer(pointer_shape p)
    {
        pointer = p;
        if (on_changed)
            on_changed();
    }
    void readout();
    void zoom_to_box();
    // The zoom buttons arm only while nothing is armed.
    void arm_zoom(int code, const QString& refused, const QString& prompt);
    void switch_off_drawing_tool();
    void xor_pen(pen_style style = pen_style::dotted);
    void solid_pen(double width);
    void draw_box();
    void draw_rubber_line();
    void draw_rubber_circle();
    QPointF eov_px(double x, double y) const { return view.eov_to_pixel(x, y); }
    void place_markers();

    map_canvas* canvas_ = nullptr;
    map_layers layers_;
    map_caller* caller_ = nullptr;
    bool vaneventinterface_ = false;
    QSize size_{520, 520};
    QPointF mouse_px_{10, 10};
    QRectF selbox_{0, 0, 1, 1};
    // The line and circle tools' values, EOV metres (a start or centre y of 0: none yet).
    double vonal_elozo_eovx = 0, vonal_elozo_eovy = 0, vonal_futo_eovx = 0, vonal_futo_eovy = 0;
    double korkozep_eovx = 0, korkozep_eovy = 0, korsugar = 0;
    double timer_eovx = 0, timer_eovy = 0;
    bool timer_xy_marellenorzott = false;
    bool released_ = false;
    shell::interrupt_watch* watch_ = nullptr;
    std::vector<std::unique_ptr<terkep_objektum>> markers_;
    std::optional<terkep_referenciapont> refpont_icon_;
};

}  // namespace qaltin::maps
