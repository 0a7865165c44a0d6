#pragma once
// The geometry of the polar diagram of one radiation pattern (`qupla_grafview_antdiagram`):
// twelve spokes, rings of equal attenuation steps and the pattern as a curve interpolated
// degree by degree, as plain computation; and the pattern's points from the work table.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <utility>

namespace qaltin::station {

struct polar_geometry {
    double centerx = 20, centery = 20;
    double sugar = 10;
    double db_per_pixel = 2;
    double top = 0, bottom = 0;
    bool empty = true;           // fewer than two points: nothing is drawn
    QList<double> ring_values;   // dB below the outer ring of each ring drawn
    QList<double> ring_radii;
    QList<QPointF> curve;        // the pen's path, from the first point on
};

// The drawing for a surface of width × height pixels; pairs are (direction, attenuation)
// in the work table's order. A direction d lies at the angle d clockwise from the axis that
// points right.
polar_geometry polar_layout(int width, int height, const QList<std::pair<double, double>>& pairs);

// The reading under the mouse at (x, y): the dB below the outer ring, as "%7.1f" + "dB".
QString polar_reading(const polar_geometry& g, double x, double y);

// The point on the spoke of the direction at the distance from the centre.
QPointF polar_point(const polar_geometry& g, double direction, double distance);

// The (direction, attenuation) pairs of the pattern in the work table `tmpscxantirkar`, in
// the table's order; a failure naming the table when it cannot be read.
result<QList<std::pair<double, double>>> polar_pairs(const db::database& work, qint64 irkarid);

}  // namespace qaltin::station
