#pragma once
// Filling a polygon on a canvas by vertical strokes, one for each whole x from the smallest
// vertex x to the largest, between the pairs of edge crossings of that column.

#include "maps/map_canvas.h"

#include <QList>
#include <QPointF>

namespace qaltin::maps {

// Whether the value lies between the two bounds, ends included, whichever is the smaller.
bool between_num(double ertek, double hatar1, double hatar2);

// -1 under two vertices (nothing drawn), else 0; the canvas's pen colour is left at the
// colour (red + 256 green + 65536 blue).
int qumpoligon(map_canvas& window, const QList<QPointF>& sarok, int rgbcolor);

}  // namespace qaltin::maps
