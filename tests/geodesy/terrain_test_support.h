#pragma once
// Small synthetic terrain models for the terrain tests: a tile index of 169 rows and tiles
// of either form, table tiles written with the DBF codec and raw tiles as ".hdd"/".fed"
// files, each filled from a function of the node's EOV position.

#include "common/test_support.h"
#include "geodesy/terrain/terrain_model.h"
#include "geodesy/terrain/tile_grid.h"
#include "platform/db/schema.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qaltin::testing::terrain_fixture {

using qaltin::geodesy::terrain::point_values;

// What a node holds, by its EOV position (x north, y east).
using node_fn = std::function<point_values(double x, double y)>;

struct tile_spec {
    int tile = 97;
    QString name;          // file name without extension; empty: no files written
    bool szfile = true;
    double szracs = 100;   // table tiles
    bool szx = false;      // masked
    bool write_files = true;
    int rows = -1;         // table tiles: rows written (all when -1)
};

// A terrain directory, a reference directory and a work directory in a temporary place.
class model_dirs {
public:
    model_dirs();
    QString dtm() const { return dtm_; }
    QString ref() const { return ref_; }
    QString work() const { return work_; }
    qaltin::geodesy::terrain::terrain_dirs dirs() const { return {dtm_, ref_}; }

    // dtmh.dbf in the terrain directory with the table tiles.
    void table_model(const QList<tile_spec>& tiles, const node_fn& fn);
    // dtmh_qor.dbf in the reference directory, the marker, and the raw tiles.
    void raw_model(const QList<tile_spec>& tiles, const node_fn& fn);

private:
    temp_dir root_;
    QString dtm_, ref_, work_;
};

// The index rows: every tile on its grid box; the listed ones with their names and flags,
// the others without data. The coordinates take coordinate_width digits.
void write_index(const QString& path, const QList<tile_spec>& tiles, int coordinate_width = 7);
void write_table_tile(const QString& path, const tile_spec& decl, const node_fn& fn);
// Heights: the absolute value, negative outside the country; covers from the same function.
void write_raw_tile(const QString& dir, const tile_spec& decl, const node_fn& fn);

// Level ground in the country: cover 3, height 100.
point_values flat(double x, double y);

// A table of catalogue fields, {"name", "N 10.1"} …
db::table_def table(const char* name, std::initializer_list<std::pair<const char*, const char*>> fields);

// A model built once for the tests of a suite (Suite: the suite's own class).
template <class Suite>
class shared_model : public ::testing::Test {
protected:
    static void TearDownTestSuite() { dirs_.reset(); }
    static inline std::unique_ptr<model_dirs> dirs_;
};

}  // namespace qaltin::testing::terrain_fixture
