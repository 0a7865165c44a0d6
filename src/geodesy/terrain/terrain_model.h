#pragma once
// The terrain model of both storage forms behind one reader: the table-tile model (the
// index `dtmh.dbf` and one DBF table per tile in the terrain directory) and the raw-tile
// model (the index `dtmh_qor.dbf` in the reference directory, ".hdd" and ".fed" files per
// tile in the terrain directory). An open model keeps its current tile and the few it stood
// on last open, memory-mapped, and addresses a node in constant time; the index is consulted
// only when a point leaves the current tile. The terrain directory is listed once, at
// opening, to find the tiles' files in any case.
//
// A read either answers the point's values or fails with its code and text; a failed read
// never hands back the values of an earlier point.

#include "geodesy/geo_types.h"
#include "geodesy/terrain/tile_grid.h"

#include <QString>

#include <memory>
#include <vector>

namespace qaltin::geodesy::terrain {

// The codes of the terrain-model class; the procedure shows only the texts.
namespace code {
inline constexpr int ok = 0;
inline constexpr int missing = -1;           // neither form of the model is present
inline constexpr int start_table = -2;       // table tiles: the start tile's table is missing
inline constexpr int start_hdd = -3;         // raw tiles: the start tile's ".hdd" is missing
inline constexpr int start_files = -4;       // raw tiles: the start tile's files do not open
inline constexpr int tile_table = -11;       // table tiles: a later tile's table is missing
inline constexpr int tile_raw = -21;         // raw tiles: a later tile's files are missing
}  // namespace code

namespace msg {
QString dtm_missing();          // "!Hiba! Hiányos a DTM adatbázis!"
QString start_table_missing();  // −2
QString start_hdd_missing();    // −3 (the accent as the model has always spelt it)
QString files_not_opened();     // −4
QString tile_table_missing();   // −11
QString tile_raw_missing();     // −21
}  // namespace msg

// Which front end reads: the status window shown when a raw tile will not open differs.
enum class front_end { dtm_vez, dtmkezelo };

// Absolute directories.
struct terrain_dirs {
    QString dtmdir;  // terrain directory
    QString refdir;  // reference directory (raw-tile index)
};

struct terrain_status {
    int code = code::ok;
    QString message;
    bool ok() const { return code == code::ok; }
};

struct point_read {
    terrain_status status;
    point_values values;  // 0, 0, false unless the read succeeded
    bool ok() const { return status.ok(); }
};

class terrain_model {
public:
    explicit terrain_model(front_end fe = front_end::dtmkezelo);
    ~terrain_model();
    terrain_model(const terrain_model&) = delete;
    terrain_model& operator=(const terrain_model&) = delete;

    // `dtmh.dbf` in the terrain directory, or `dtmh_qor.dbf` in the reference directory
    // together with the marker `u0605.hdd` in the terrain directory.
    static bool present(const terrain_dirs& dirs);

    // Presence test and opening on the start tile; the table-tile model wins when both are
    // present. A failure leaves the model closed.
    terrain_status open(const terrain_dirs& dirs);
    point_read read(eov_point p);
    // The points read in order, as read() reads them one after another: their values are
    // appended to `values` up to the first read that fails, whose status it answers. The
    // points that stay inside a mapped raw tile are read straight from its files, the tile
    // and its bounds looked at once per tile instead of once per point.
    terrain_status read_all(const std::vector<eov_point>& points, std::vector<point_values>& values);
    void close();

    bool is_open() const;
    bool raw_tiles() const { return raw_; }  // `qordtm`
    // The tile the index stands on, 0 when none.
    int current_tile() const;

private:
    struct tile_row;
    struct open_tile;
    struct state;
    terrain_status fail_open(int code, QString message);
    terrain_status enter_tile(int tile);
    // Open the tile's files and make it the current tile, kept among the recent ones.
    terrain_status open_table_tile(const tile_row& row, int tile, int failure_code, const QString& failure_text);
    terrain_status open_raw_tile(const tile_row& row, int tile, bool start);
    point_read read_table(eov_point p);
    point_read read_raw(eov_point p);

    // The current raw tile's box and mapped samples, while it has them.
    struct raw_span {
        tile_box box;
        const uchar* hdd = nullptr;
        qint64 hdd_size = 0;
        const uchar* fed = nullptr;
        qint64 fed_size = 0;
    };
    raw_span current_span() const;

    front_end front_end_;
    bool raw_ = false;
    std::unique_ptr<state> s_;
};

}  // namespace qaltin::geodesy::terrain
