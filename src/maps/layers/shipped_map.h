#pragma once
// The map data that ship with the program (":/refdata/maps/"): national borders, rivers and
// lakes, the capital and the county seats with their postcodes, kept as WGS84 positions. A
// map directory without layer data gets them as its layer tables (konth, kont, city,
// citykont in tables.db) and its vector map database vmap.db, each position turned into EOV by the geodesy's WGS84
// conversion, so that both map windows draw a background from the first start on.

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace qaltin::maps::layers {

// One shipped line-layer point: its polyline number (`kontaz`) and its position.
struct shipped_point {
    qint64 kontaz = 0;
    double lon = 0, lat = 0;   // WGS84, degrees
    double eovx = 0, eovy = 0;  // EOV, metres, rounded to 0.1 m as the layer tables keep them
};

// The shipped line-layer points in storage order (the layers in code order, the points of a
// polyline one after another), converted into EOV.
result<QList<shipped_point>> shipped_line_points();

// The shipped settlements as rows of the `city` table, their positions in EOV.
result<QList<QVariantMap>> shipped_cities();

// Lays the shipped data down in the existing directory `mapdir`: the layer tables when none
// of konth, kont, city and citykont holds a row, vmap.db when it is missing or holds no
// object; each file in one transaction, so that a failure leaves it as it was. Data already
// there are never touched. Answers whether anything was written.
result<bool> lay_down_shipped_map(const QString& mapdir);

}  // namespace qaltin::maps::layers

namespace qaltin::maps::layers {

// What a map window does as it opens: an earlier system's map directory is taken over once,
// an older settlement table gets its postcodes, a directory without layer data gets the
// shipped ones, and the missing tables are made empty, so that the settings lists and the drawing find them. What fails is told (the map
// opens all the same, without the layers that could not be made).
void prepare_map_dirs(const QString& mapdir, const QString& mappicdir);

}  // namespace qaltin::maps::layers
