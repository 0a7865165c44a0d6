// The tile grid, the split of stored values and point reads from both forms of the terrain
// model, built here as small synthetic tiles.

#include "geodesy/terrain/terrain_model.h"
#include "geodesy/terrain/tile_grid.h"
#include "platform/message.h"
#include "terrain_test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qaltin::geodesy::terrain {
namespace {

namespace fx = qaltin::testing::terrain_fixture;

TEST(TerrainTileGrid, PointsFallIntoTheirTiles)
{
    const struct {
        double x, y;
        bool inside;
        int tile;
    } cases[] = {
        {246000, 646000, true, 97},          // the start tile
        {416000, 646000, true, 12 * 13 + 6}, // northern edge: last band
        {246000, 1008000, true, 7 * 13 + 13},  // eastern edge: last band
        {0, 384000, true, 1},
        {256000, 672000, true, 8 * 13 + 7},  // on tile edges: the tile to the north and east
        {416001, 646000, false, 0},
        {246000, 383999, false, 0},
        {-1, 646000, false, 0},
        {246000, 1008001, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(in_area({c.x, c.y}), c.inside);
        if (c.inside) {
            EXPECT_EQ(tile_of({c.x, c.y}), c.tile);
        }
    }
    EXPECT_EQ(band_x_of(256000), 8);
    EXPECT_EQ(band_y_of(672000), 6);
    EXPECT_TRUE(grid_box(97).contains({224000, 624000}));
    EXPECT_TRUE(grid_box(97).contains({256000, 672000}));
}

TEST(TerrainTileGrid, StoredValuesSplit)
{
    EXPECT_EQ(split_fedmag(196728, false), (point_values{3, 120, true}));
    EXPECT_EQ(split_fedmag(1000, false), (point_values{0, 1000, false}));
    EXPECT_EQ(split_fedmag(make_fedmag(3, 120, true), true), (point_values{3, 120, true}));
    EXPECT_NE(make_fedmag(3, 120, true), 196728);

    EXPECT_EQ(val_int2byte(0x9C, 0xFF), -100);
    EXPECT_EQ(val_int2byte(0x64, 0x00), 100);
    EXPECT_EQ(val_int2byte(0xFF, 0x7F), 32767);
    EXPECT_EQ(val_int2byte(0x00, 0x80), -32768);
    EXPECT_EQ(raw_values(-100, 7), (point_values{7, 100, false}));
    EXPECT_EQ(raw_values(0, 7), (point_values{7, 0, true}));

    // Nodes of the southern and eastern edges take the last land-cover cell.
    EXPECT_EQ(fed_sample_offset({640, 960}), fed_sample_offset({639, 959}));
    EXPECT_EQ(fed_sample_offset({640, 3}), fed_offset + 2 * (639 * 960 + 3));
    EXPECT_EQ(hdd_sample_offset({640, 960}), hdd_offset + 2 * (640 * 961 + 960));
    EXPECT_EQ(table_grid(100), 100);
    EXPECT_EQ(table_grid(25), 50);
}

// A value for every node of the area, so that a read shows which node it took: the cover
// counts 50 m columns from the west, the height 50 m rows from the north.
point_values ramp(double x, double y)
{
    const int r = int((416000 - x) / 50);
    const int c = int((y - 384000) / 50);
    return {c + 1, r + 1, true};
}

class TerrainTableModel : public fx::shared_model<TerrainTableModel> {
protected:
    static void SetUpTestSuite()
    {
        dirs_ = std::make_unique<fx::model_dirs>();
        dirs_->table_model({{97, QStringLiteral("t97")},
                            {98, QStringLiteral("t98m"), true, 100, true},
                            {84, QStringLiteral("t84"), true, 100, false, false},  // listed, file missing
                            {110, QString(), false},
                            {96, QStringLiteral("t96"), true, 25, false, true, 2}},
                           ramp);
    }
};

TEST_F(TerrainTableModel, ReadsTheNorthWestNodeOfTheCell)
{
    terrain_model m;
    ASSERT_TRUE(m.open(dirs_->dirs()).ok());
    EXPECT_FALSE(m.raw_tiles());
    EXPECT_EQ(m.current_tile(), 97);
    // (246000, 646000): row 100, column 220 of the 100 m grid; no tile change needed.
    const point_read r = m.read({246000, 646000});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.values, ramp(246000, 646000));
    EXPECT_EQ(m.current_tile(), 97);
    // 99 m south and east still belong to the same node; 100 m is the next one.
    EXPECT_EQ(m.read({245901, 646099}).values, ramp(246000, 646000));
    EXPECT_EQ(m.read({245900, 646100}).values, ramp(245900, 646100));
}

TEST_F(TerrainTableModel, TilesChangeWithThePoint)
{
    terrain_model m;
    ASSERT_TRUE(m.open(dirs_->dirs()).ok());
    // Masked tile to the east.
    EXPECT_EQ(m.read({250000, 680000}).values, ramp(250000, 680000));
    EXPECT_EQ(m.current_tile(), 98);
    // A tile without data, and points outside the area: zeros, no error.
    for (const eov_point p : {eov_point{260000, 646000}, eov_point{416001, 646000}, eov_point{246000, 383999}}) {
        const point_read r = m.read(p);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.values, point_values{});
    }
    // A tile with `szracs` 25 is on the 50 m grid (only its first rows are written).
    EXPECT_EQ(m.read({255950, 600050}).values, ramp(255950, 600050));
    // The edge shared with the current tile is read from the current one.
    ASSERT_TRUE(m.read({246000, 646000}).ok());
    EXPECT_EQ(m.read({246000, 672000}).values, ramp(246000, 672000));
    EXPECT_EQ(m.current_tile(), 97);
}

TEST_F(TerrainTableModel, AMissingTileFailsTheReadAndTheNextTileReadsAgain)
{
    terrain_model m;
    ASSERT_TRUE(m.open(dirs_->dirs()).ok());
    ASSERT_TRUE(m.read({246000, 646000}).ok());
    const point_read missing = m.read({220000, 646000});
    EXPECT_EQ(missing.status.code, code::tile_table);
    EXPECT_EQ(missing.status.message, QStringLiteral("!Hiba! Hiányos a terepadatbázis!"));
    EXPECT_EQ(missing.values, point_values{});
    // A row of the 50 m tile beyond what it holds is not read as ground either.
    EXPECT_EQ(m.read({250000, 600000}).status.code, code::tile_table);
    EXPECT_EQ(m.read({246000, 646000}).values, ramp(246000, 646000));
}

TEST(TerrainModelOpen, PresenceAndTheStartTile)
{
    qaltin::ui::message_recorder rec;
    {
        fx::model_dirs none;
        terrain_model m;
        const terrain_status s = m.open(none.dirs());
        EXPECT_EQ(s.code, code::missing);
        EXPECT_EQ(s.message, QStringLiteral("!Hiba! Hiányos a DTM adatbázis!"));
        EXPECT_FALSE(m.is_open());
    }
    {
        fx::model_dirs d;
        d.table_model({{97, QStringLiteral("t97"), true, 100, false, false}}, fx::flat);
        terrain_model m;
        const terrain_status s = m.open(d.dirs());
        EXPECT_EQ(s.code, code::start_table);
        EXPECT_EQ(s.message, QStringLiteral("!Hiba! Hiányos a terepadatbázis, vagy rossz az elérési útvonal!"));
        // The marker alone, without the raw index, is no model.
        ASSERT_TRUE(qaltin::testing::write_file(QDir(d.dtm()).filePath(QStringLiteral("u0605.hdd")), "x"));
        QFile::remove(QDir(d.dtm()).filePath(QStringLiteral("dtmh.dbf")));
        EXPECT_FALSE(terrain_model::present(d.dirs()));
    }
}

class TerrainRawModel : public fx::shared_model<TerrainRawModel> {
protected:
    // Heights count rows from the north, covers columns from the west; row 5 lies outside
    // the country.
    static point_values node(double x, double y)
    {
        const int r = int((256000 - x) / 50);
        const int c = int((y - 624000) / 50);
        return {c + 1, 100 + r % 300, r != 5};
    }
    static void SetUpTestSuite()
    {
        dirs_ = std::make_unique<fx::model_dirs>();
        dirs_->raw_model({{97, QStringLiteral("r97")}, {98, QStringLiteral("r98")}, {84, QStringLiteral("r84")}},
                         node);
        QFile::remove(QDir(dirs_->dtm()).filePath(QStringLiteral("r84.fed")));
    }
};

TEST_F(TerrainRawModel, ReadsHeightsCoversAndTheCountryFlag)
{
    terrain_model m;
    ASSERT_TRUE(m.open(dirs_->dirs()).ok());
    EXPECT_TRUE(m.raw_tiles());
    EXPECT_EQ(m.read({246000, 646000}).values, node(246000, 646000));
    EXPECT_EQ(m.read({245951, 646049}).values, node(246000, 646000));
    // Row 5 is stored negative: height 105 outside the country.
    EXPECT_EQ(m.read({255750, 646000}).values, (point_values{441, 105, false}));
    // The southern edge (row 640) takes its cover from row 639, the height from its own row.
    const point_read edge = m.read({224000, 672000});
    ASSERT_TRUE(edge.ok());
    EXPECT_EQ(edge.values.magassag, 100 + 640 % 300);
    EXPECT_EQ(edge.values.fedettseg, 960);
    EXPECT_EQ(m.read({250000, 680000}).values, node(250000, 680000));
}

TEST_F(TerrainRawModel, ATileWhoseFilesDoNotOpenFailsInsteadOfReadingZero)
{
    qaltin::ui::message_recorder rec;
    terrain_model m;
    ASSERT_TRUE(m.open(dirs_->dirs()).ok());
    const point_read r = m.read({220000, 646000});
    EXPECT_EQ(r.status.code, code::tile_raw);
    EXPECT_EQ(r.status.message, QStringLiteral("!Hiba! Nem tudtam alacsony szinten megnyitni *.hdd, *.fed  file-t!"));
    EXPECT_EQ(r.values, point_values{});
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem tudtam megnyitni *.hdd, *.fed  file-t!")));
    EXPECT_EQ(m.read({246000, 646000}).values, node(246000, 646000));
}

TEST(TerrainModelOpen, RawStartTileFailuresAndTheTableModelWinning)
{
    qaltin::ui::message_recorder rec;
    fx::model_dirs d;
    d.raw_model({{97, QStringLiteral("r97")}, {98, QStringLiteral("r98"), true, 100, false, false}}, fx::flat);
    {
        terrain_model m;
        ASSERT_TRUE(m.open(d.dirs()).ok());
        const point_read r = m.read({250000, 680000});
        EXPECT_EQ(r.status.code, code::tile_raw);
        EXPECT_EQ(r.status.message, QStringLiteral("!Hiba! Hiányos a terepadatbázis, vagy rossz az elérési útvonal!"));
    }
    QFile::remove(QDir(d.dtm()).filePath(QStringLiteral("r97.fed")));
    for (const front_end fe : {front_end::dtm_vez, front_end::dtmkezelo}) {
        rec.clear();
        terrain_model m(fe);
        const terrain_status s = m.open(d.dirs());
        EXPECT_EQ(s.code, code::start_files);
        EXPECT_EQ(s.message, QStringLiteral("!Hiba! Nem tudtam alacsony szinten megnyitni *.hdd, *.fed  file-t!"));
        EXPECT_EQ(rec.statuses().value(0), fe == front_end::dtm_vez
                                               ? QStringLiteral("Nem tudtam megnyitni *.hdd, *.fed  file-t!")
                                               : QStringLiteral("Nem tudtam alacsony szinten megnyitni *.hdd, *.fed  file-t!"));
    }
    QFile::remove(QDir(d.dtm()).filePath(QStringLiteral("r97.hdd")));
    terrain_model m;
    const terrain_status s = m.open(d.dirs());
    EXPECT_EQ(s.code, code::start_hdd);
    EXPECT_EQ(s.message, QStringLiteral("!Hiba! Híányos a terepadatbázis, vagy rossz az elérési útvonal!"));

    // With a table model beside it, the table model is used.
    d.table_model({{97, QStringLiteral("t97")}}, [](double, double) { return point_values{5, 321, true}; });
    ASSERT_TRUE(m.open(d.dirs()).ok());
    EXPECT_FALSE(m.raw_tiles());
    EXPECT_EQ(m.read({246000, 646000}).values, (point_values{5, 321, true}));
}

}  // namespace
}  // namespace qaltin::geodesy::terrain
