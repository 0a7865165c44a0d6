#pragma once
// The summary of several field-strength rasters and its coverage statistics. Rasters and the
// summary address their samples alike: (n + 1) values a row of the grid points from `bfy`
// to `bfy` + `szel`, rows from `bfx` down to `bfx` − `mag`; a sample of one grid is read
// in another at the nearest grid point, when the point lies within it (edges included).

#include <QString>

#include <optional>
#include <vector>

namespace qaltin::planning::rasters {

// A raster or a summary: its rectangle, step and values.
struct raster_grid {
    qint64 bfx = 0, bfy = 0, szel = 0, mag = 0, bont = 0;
    std::vector<int> values;
    qint64 columns() const { return bont > 0 ? szel / bont + 1 : 0; }
    qint64 rows() const { return bont > 0 ? mag / bont + 1 : 0; }
    bool empty() const { return values.empty(); }
    // The value at the point, nullopt outside the rectangle.
    std::optional<int> at(double x, double y) const;
    bool contains(const raster_grid& inner) const;
};

// Merges a raster into the summary, keeping the larger value: an empty summary becomes the
// raster; a raster inside it raises its samples; any other makes the summary the union
// rectangle at the summary's step, with −99 where neither reaches. True when it grew.
bool merge_raster(raster_grid& summary, const raster_grid& raster);

// A settlement of the map's settlement table.
struct settlement {
    qint64 id = 0;
    QString postcode, name;
    qint64 population = 0;
    double ex = 0, ey = 0;
};

// The samples reaching the limit (d) and those above −90 (v, the examined ones).
struct coverage_counts {
    qint64 served = 0, examined = 0;
};
coverage_counts count_coverage(const raster_grid& summary, double limit);

// The settlements whose sample (the grid point at or north-west of their point) reaches the
// limit; settlements without postcode are ignored.
std::vector<settlement> served_settlements(const raster_grid& summary, const std::vector<settlement>& cities,
                                           double limit);
// The older count: the settlements nearest within half a step (and a metre) of a sample
// above the limit, each once.
std::vector<settlement> served_settlements_by_cell(const raster_grid& summary, const std::vector<settlement>& cities,
                                                   double limit);

// The text of the statistics box.
QString statistics_text(const raster_grid& summary, const coverage_counts& area_m2, double limit, qint64 population);

}  // namespace qaltin::planning::rasters
