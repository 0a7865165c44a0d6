#pragma once
// The map's frame and view: the drawing area in window pixels (x to the right, y
// downwards) and the rectangle of the EOV plane it shows (x the northing grows upwards,
// y the easting grows to the right), the transforms between them, the scale, and the
// readout of the mouse position with its distance and bearing from the reference point.

#include "geodesy/geo_types.h"

#include <QPointF>
#include <QString>

namespace qaltin::maps {

// The horizontal extent a view may have, so that no zoom makes the drawing of a layer or
// of the grid endless (nor the view vanish to a point).
inline constexpr double min_dey = 100;
inline constexpr double max_dey = 6000000;

struct map_view {
    // --- frame (window pixels), recomputed by set_property
    double bfx = 10, bfy = 10, bax = 10, bay = 510, jax = 510, jay = 510, jfx = 510, jfy = 10;
    double dx = 500, dy = 500, pkx = 0, pky = 0;
    // --- view (EOV metres)
    double map_kpex = 200000, map_kpey = 680000;
    double map_dey = 600000;
    double map_ma = 2000000;
    double m_pixel = 500;
    double map_bfex = 380000, map_bfey = 400000, map_jaex = 50000, map_jaey = 1000000;
    double map_dex = 330000;

    // The frame from the window's size, then the edges from the centre and the extent.
    void set_property(double window_width, double window_height);
    // The extent (kept within min_dey … max_dey) and the scale that follows from it.
    void set_dey(double dey);
    void centre_on(double x, double y) { map_kpex = x; map_kpey = y; }

    QPointF eov_to_pixel(double eovx, double eovy) const;
    QPointF eov_to_pixel(geodesy::eov_point p) const { return eov_to_pixel(p.x, p.y); }
    geodesy::eov_point pixel_to_eov(QPointF px) const;
};

// Distance (km) and bearing (degrees clockwise from grid north, 0 … 360) from `from` to `to`
// on the EOV plane.
struct distance_bearing_km {
    double km = 0;
    double bearing = 0;
};
distance_bearing_km plane_distance_bearing(geodesy::eov_point from, geodesy::eov_point to);

// The readout texts: the mouse position (`say_eger_eovxy`) and the distance and bearing
// (`say_tavirany`).
QString position_text(geodesy::eov_point p);
QString distance_text(const distance_bearing_km& d);

}  // namespace qaltin::maps
