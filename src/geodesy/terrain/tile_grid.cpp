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

// A node index from a count of grid steps; a box of a damaged index can put the point
// beyond any integer, which gives no node (-1) instead of an undefined conversion.
int node_index(double steps)
{
    const double whole = std::floor(steps);
    return std::isfinite(whole) && std::fabs(whole) < 1e9 ? static_cast<int>(whole) : -1;
}

}  // namespace

bool in_area(eov_point p)
{
    return p.x >= area_x_min && p.y >= area_y_min && p.x <= area_x_max && p.y <= area_y_max;
}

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

bool tile_box::contains(eov_point p) const
{
    return p.x >= szjaeovx && p.x <= szbfeovx && p.y >= szbfeovy && p.y <= szjaeovy;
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

node node_of(const tile_box& box, eov_point p, int grid)
{
    return {node_index((box.szbfeovx - p.x) / grid), node_index((p.y - box.szbfeovy) / grid)};
}

qint64 table_record(node n, int grid)
{
    return qint64(n.r) * table_row_nodes(grid) + n.c;
}

qint64 hdd_sample_offset(node n)
{
    return hdd_offset + 2 * (qint64(n.r) * hdd_row_nodes + n.c);
}

qint64 fed_sample_offset(node n)
{
    const qint64 r = std::min(n.r, fed_rows - 1);
    const qint64 c = std::min(n.c, fed_row_cells - 1);
    return fed_offset + 2 * (r * fed_row_cells + c);
}

int val_int2byte(uchar lo, uchar hi)
{
    return hi <= 127 ? 256 * hi + lo : 256 * (hi - 256) + lo;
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

point_values raw_values(int height_sample, int cover_sample)
{
    return {cover_sample, std::abs(height_sample), height_sample >= 0};
}

}  // namespace qaltin::geodesy::terrain
