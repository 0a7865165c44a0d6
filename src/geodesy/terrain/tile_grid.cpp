#include "geodesy/terrain/tile_grid.h"

#include <algorithm>
#include <cmath>

namespace qaltin::geodesy::terrain {

namespace {

int band(double offset, double width)
{
    // A point exactly on the far edge would make band 13; it belongs to the last one.
    return std::clamp(static_cast<int>(std::trunc(offset / width)), 0, bands - 1);
}

}  // namespace

int band_x_of(double x)
{
    return band(x - area_x_min, band_x);
}

int band_y_of(double y)
{
    return band(y - area_y_min, band_y);
}

int tile_of(eov_point p)
{
    return band_x_of(p.x) * bands + band_y_of(p.y) + 1;
}

tile_box grid_box(int tile)
{
    const int bx = (tile - 1) / bands;
    const int by = (tile - 1) % bands;
    tile_box b;
    b.szjaeovx = area_x_min + bx * band_x;
    b.szbfeovx = b.szjaeovx + band_x;
    b.szbfeovy = area_y_min + by * band_y;
    b.szjaeovy = b.szbfeovy + band_y;
    return b;
}

int table_grid(double szracs)
{
    return szracs == 100 ? 100 : 50;
}

int table_row_nodes(int grid)
{
    return grid == 100 ? table_row_nodes_100 : table_row_nodes_50;
}

qint64 table_record(node n, int grid)
{
    return qint64(n.r) * table_row_nodes(grid) + n.c;
}

point_values split_fedmag(qint64 stored, bool masked)
{
    quint32 bits = static_cast<quint32>(stored);
    if (masked)
        bits ^= fedmag_mask;
    const qint64 value = static_cast<qint32>(bits);
    point_values v;
    // The cover is the whole part of the quotient; the height the remainder taken the way
    // the old tiles were made (never negative).
    v.fedettseg = static_cast<int>(value / 65536);
    v.magassag = static_cast<int>(((value % 65536) + 65536) % 65536);
    v.hun = v.fedettseg > 0;
    return v;
}

qint64 make_fedmag(int fedettseg, int magassag, bool masked)
{
    const qint64 value = qint64(fedettseg) * 65536 + magassag;
    if (!masked)
        return value;
    return static_cast<quint32>(static_cast<quint32>(value) ^ fedmag_mask);
}

}  // namespace qaltin::geodesy::terrain
