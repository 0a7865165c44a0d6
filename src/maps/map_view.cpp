/*
 * Derives the pixel frame and the EOV rectangle from a centre and an extent, and converts points
 * between the two. The conversions use the edges and m_pixel that set_property computed, so after
 * set_dey or centre_on it has to run again before a point is converted.
 */
#include "maps/map_view.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace qaltin::maps {

void map_view::set_property(double window_width, double window_height)
{
    bax = bfx = bfy = jfy = 10;
    bay = jay = window_height - 10;
    jfx = jax = window_width - 10;
    dx = jax - bax;
    dy = bay - bfy;
    pkx = bax + dx / 2;
    pky = bay - dy / 2;
    // A window too small for a drawing area still gets one pixel, so that nothing divides by 0.
    m_pixel = map_dey / std::max(dx, 1.0);
    map_bfex = map_kpex + dy / 2 * m_pixel;
    map_bfey = map_kpey - dx / 2 * m_pixel;
    map_jaex = map_kpex - dy / 2 * m_pixel;
    map_jaey = map_kpey + dx / 2 * m_pixel;
    map_dex = map_bfex - map_jaex;
}

void map_view::set_dey(double dey)
{
    map_dey = std::clamp(dey, min_dey, max_dey);
    // An extent of 600000 m gives 2000000, the scale's denominator.
    map_ma = map_dey / 6 * 20;
}

QPointF map_view::eov_to_pixel(double eovx, double eovy) const
{
    return {bax + (eovy - map_bfey) / m_pixel, bay - (eovx - map_jaex) / m_pixel};
}

geodesy::eov_point map_view::pixel_to_eov(QPointF px) const
{
    return {map_bfex - (px.y() - bfy) * m_pixel, map_bfey + (px.x() - bfx) * m_pixel};
}

distance_bearing_km plane_distance_bearing(geodesy::eov_point from, geodesy::eov_point to)
{
    const double north = to.x - from.x;
    const double east = to.y - from.y;
    distance_bearing_km d;
    d.km = std::sqrt(north * north + east * east) / 1000;
    // Keeps the division below from a zero divisor; two equal points give bearing 0.
    if (east == 0) {
        d.bearing = north >= 0 ? 0 : 180;
        return d;
    }
    double theta = qRadiansToDegrees(std::atan(north / east));
    if (east < 0)
        theta += 180;
    // theta runs counterclockwise from east, a bearing clockwise from north. One north and one
    // west: atan gives -45, plus 180 is 135, and 450 - 135 = 315.
    d.bearing = std::fmod(450 - theta, 360.0);
    if (d.bearing < 0)
        d.bearing += 360;
    return d;
}

QString position_text(geodesy::eov_point p)
{
    return QStringLiteral("%1 /%2").arg(qRound64(p.x), 7).arg(qRound64(p.y), 7);
}

QString distance_text(const distance_bearing_km& d)
{
    return QStringLiteral("%1 km / %2°").arg(d.km, 7, 'f', 1).arg(d.bearing, 5, 'f', 1);
}

}  // namespace qaltin::maps
