#pragma once
// The arithmetic of the terrain model: which of the 13 × 13 tiles holds an EOV point, where
// a grid node lies in a table tile or a raw tile, and how the stored values split into
// land cover, height and the in-country flag. What a read does for every sample is defined
// here, so that a profile's reads make no call for it.

#include "geodesy/geo_types.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qaltin::geodesy::terrain {

// The modelled area, metres.
inline constexpr double area_x_min = 0;
inline constexpr double area_x_max = 416000;
inline constexpr double area_y_min = 384000;
inline constexpr double area_y_max = 1008000;
inline constexpr double band_x = 32000;  // north to south
inline constexpr double band_y = 48000;  // west to east
inline constexpr int bands = 13;
inline constexpr int tile_count = bands * bands;
// Opening the model positions the index on this tile (x 224000–256000, y 624000–672000).
inline constexpr int start_tile = 97;

// Table tiles: nodes by rows from the northern edge, each row from west to east.
inline constexpr int table_row_nodes_100 = 481;
inline constexpr int table_row_nodes_50 = 961;

// Raw tiles, always on the 50 m grid: 16-bit little-endian samples from these offsets.
inline constexpr int raw_grid = 50;
inline constexpr qint64 hdd_offset = 80986;
inline constexpr int hdd_row_nodes = 961;
inline constexpr int hdd_rows = 641;
inline constexpr qint64 fed_offset = 80022;
inline constexpr int fed_row_cells = 960;
inline constexpr int fed_rows = 640;

// The tiles flagged `szx` store every `fedmag` combined by exclusive or with this value; the
// reader combines it again before splitting. The same value for every masked tile.
inline constexpr quint32 fedmag_mask = 0x5A3C96E1u;

// What a point of the model reads as.
struct point_values {
    int fedettseg = 0;  // land-cover code
    int magassag = 0;   // ground height, whole metres
    bool hun = false;   // inside the country
    bool operator==(const point_values&) const = default;
};

inline bool in_area(eov_point p)
{
    return p.x >= area_x_min && p.y >= area_y_min && p.x <= area_x_max && p.y <= area_y_max;
}
// Band of a coordinate, 0 … 12 (the northern and eastern edges belong to the last band).
int band_x_of(double x);
int band_y_of(double y);
// Record number (1 … 169) of the tile row of a point inside the area.
int tile_of(eov_point p);

// The box of a tile as the index describes it: x from `szjaeovx` (south) to `szbfeovx`
// (north), y from `szbfeovy` (west) to `szjaeovy` (east), edges included.
struct tile_box {
    double szbfeovx = 0, szbfeovy = 0, szjaeovx = 0, szjaeovy = 0;
    bool contains(eov_point p) const { return p.x >= szjaeovx && p.x <= szbfeovx && p.y >= szbfeovy && p.y <= szjaeovy; }
};
// The box of a tile number on the regular grid (what a complete index holds).
tile_box grid_box(int tile);

// Grid spacing of a table tile: 100 when `szracs` is 100, 50 for every other value.
int table_grid(double szracs);
int table_row_nodes(int grid);

// The grid node at the north-west corner of the cell holding the point: row from the
// northern edge, column from the western edge; both truncated, never rounded. A point that
// lies beyond any integer count of steps from the box (a damaged index) gets -1.
struct node {
    int r = 0;
    int c = 0;
};
namespace detail {
// A node index from a count of grid steps; a box of a damaged index can put the point
// beyond any integer, which gives no node (-1) instead of an undefined conversion.
inline int node_index(double steps)
{
    const double whole = std::floor(steps);
    return std::isfinite(whole) && std::fabs(whole) < 1e9 ? static_cast<int>(whole) : -1;
}
}  // namespace detail
inline node node_of(const tile_box& box, eov_point p, int grid)
{
    return {detail::node_index((box.szbfeovx - p.x) / grid), detail::node_index((p.y - box.szbfeovy) / grid)};
}

// Record of a node in a table tile, numbered from 0.
qint64 table_record(node n, int grid);
// Byte offsets of a node's height sample and of its land-cover cell (the last row and
// column of cells serve the nodes of the southern and eastern edges).
inline qint64 hdd_sample_offset(node n)
{
    return hdd_offset + 2 * (qint64(n.r) * hdd_row_nodes + n.c);
}
inline qint64 fed_sample_offset(node n)
{
    const qint64 r = std::min(n.r, fed_rows - 1);
    const qint64 c = std::min(n.c, fed_row_cells - 1);
    return fed_offset + 2 * (r * fed_row_cells + c);
}

// Two bytes, low first, as a 16-bit two's-complement value.
inline int val_int2byte(uchar lo, uchar hi)
{
    return hi <= 127 ? 256 * hi + lo : 256 * (hi - 256) + lo;
}

// A table tile's value: land cover × 65536 + height; in the country when the cover is
// above 0. `masked` undoes the tile's masking first.
point_values split_fedmag(qint64 stored, bool masked);
// The value a writer stores for cover and height (masked or not).
qint64 make_fedmag(int fedettseg, int magassag, bool masked);

// A raw height sample: a negative one marks a node outside the country.
inline point_values raw_values(int height_sample, int cover_sample)
{
    return {cover_sample, std::abs(height_sample), height_sample >= 0};
}

}  // namespace qaltin::geodesy::terrain
