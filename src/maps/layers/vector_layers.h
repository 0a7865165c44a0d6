#pragma once
// The map's vector background: the fixed line layers, the user contours, the settlements,
// the vector map database and the EOV kilometre grid, each drawn through the map canvas in
// the view's pixels. Every drawing tests the interruption between its records, objects and
// layers and answers the flag `megszakitas` (0 go on, 1 stop), so that later layers are
// skipped; each leaves the pen at width 1, solid, black.

#include "maps/map_canvas.h"
#include "maps/map_view.h"
#include "maps/mapsetup.h"
#include "platform/result.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>

namespace qaltin::db {
class database;
}

namespace qaltin::maps::layers {

// What a layer draws on: the canvas, the view it shows, the map's directories, and the
// question whether the user chose to stop (empty: never).
struct layer_target {
    map_canvas& canvas;
    const map_view& view;
    QString mapdir;
    std::function<bool()> interrupted;
    bool stop() const { return interrupted && interrupted(); }
    int flag() const { return stop() ? 1 : 0; }
    bool inside(double eovx, double eovy) const
    {
        return eovx >= view.map_jaex && eovx <= view.map_bfex && eovy >= view.map_bfey && eovy <= view.map_jaey;
    }
    QPointF px(double eovx, double eovy) const { return view.eov_to_pixel(eovx, eovy); }
    void reset_pen() { canvas.pen = map_pen{}; }
};

// An RGB integer (red + 256 green + 65536 blue) as a colour.
QColor rgb_color(qint64 value);

// --- fixed line layers (`konthdbf_to_scr`, `kontdbf_to_scr`)
struct line_layer {
    int mapsetup::*flag;
    qint64 code;
    double width;
    QColor color;
    const char* status;
};
// The six layers in the order they are drawn.
const std::array<line_layer, 6>& line_layers();
int konthdbf_to_scr(layer_target& t, const mapsetup& settings);
// One layer from its `firstrec`, in storage order, every (skip + 1)-th point and the last.
// `db` holds `konth` and `kont`.
int kontdbf_to_scr(layer_target& t, const db::database& db, qint64 code, double width, const QColor& color, int skip);

// --- user contours (`ukonthtoscr`): the contours ticked in `ukhview`, in `ukhaz` order.
int ukonthtoscr(layer_target& t, const mapsetup& settings);
// Whether the contour's key is ticked with "*" in the settings' `ukhview`.
bool contour_ticked(const mapsetup& settings, int ukhtip, int ukhtipsz);
// A contour's points from its point 0 (at most 999), in `uk_az` order: key, EOV x and y;
// empty when its point 0 is missing. `db` holds `ukont`.
result<QList<QVariantList>> contour_points(const db::database& db, int ukhtip, int ukhtipsz);

// --- settlements (`citydbf_to_scr`)
struct city_options {
    bool older = false;  // the older window: sign (outline or circle) and a cut name
    int limit = 5000;    // shown when its population is above (`citynamelimit` / `cityminfo`)
    double right_edge = 0;  // the window's right edge, px (older window)
};
int citydbf_to_scr(layer_target& t, const city_options& options);
// The outline a settlement row of `city` is drawn with (`on_kontur` 1, `kontur_db` above 2
// and its points in `citykont`, in drawing order: EOV x and y); empty when it has none.
result<QList<QVariantList>> city_outline(const db::database& db, const QVariantMap& city);
// The part of `name` that the older window writes from `left`: at most 19 average character
// widths of the canvas's font, and no further than `right_edge`; empty when no room is left.
QString cut_city_name(const map_canvas& canvas, const QString& name, double left, double right_edge);

// --- vector map database (`vmapdbc_to_scr`): the active rows of the display set "Alap".
int vmapdbc_to_scr(layer_target& t);

// --- EOV grid (`eovhalo_to_scr`)
// The grid spacing, metres, for a view `dey` metres wide.
double grid_spacing(double dey);
int eovhalo_to_scr(layer_target& t);

// The older window's vector background in its order: line layers, user contours,
// settlements and grid, each as its setting switches it and only while no stop was asked.
int terkep_vector_layers(layer_target& t, const mapsetup& settings, double right_edge);

}  // namespace qaltin::maps::layers
