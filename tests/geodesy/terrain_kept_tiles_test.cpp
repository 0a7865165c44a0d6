// The terrain model going from tile to tile and back: the tiles it keeps open read as the
// ones it opens afresh, tile names are found in any case, and the terrain directory is
// listed when the model opens.

#include "terrain_test_support.h"

#include "geodesy/terrain/terrain_model.h"
#include "geodesy/terrain/tile_grid.h"
#include "platform/message.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qaltin::geodesy::terrain {
namespace {

namespace fx = qaltin::testing::terrain_fixture;

// Every node its own values, whatever tile it is in.
point_values by_position(double x, double y)
{
    return {int(y / 1000) % 500 + 1, 100 + int(x / 50) % 300, int(x / 50) % 7 != 0};
}

// A node well inside a tile, a little different for each visit.
eov_point inside(int tile, int visit)
{
    const tile_box b = grid_box(tile);
    return {b.szbfeovx - 8000 - 50 * visit, b.szbfeovy + 12000 + 100 * visit};
}

TEST(TerrainKeptTiles, TilesLeftAndEnteredAgainReadAsOpenedAfresh)
{
    qaltin::ui::message_recorder rec;
    fx::model_dirs d;
    // More tiles than the model keeps, and one whose files are missing.
    const int tiles[] = {97, 98, 84, 83, 85, 96, 110, 111};
    QList<fx::tile_spec> specs;
    for (int t : tiles)
        specs.append({t, QStringLiteral("r%1").arg(t)});
    specs.append({109, QStringLiteral("r109"), true, 100, false, false});
    d.raw_model(specs, by_position);

    terrain_model m;
    ASSERT_TRUE(m.open(d.dirs()).ok());
    // Round and round, then back and forth, with the missing tile in between.
    const int path[] = {97, 98, 84, 83, 85, 96, 110, 111, 97, 98, 84, 109, 83, 85, 96, 110, 111,
                        97, 111, 97, 111, 109, 111, 98, 97, 84, 83, 85, 96, 110};
    int visit = 0;
    for (int t : path) {
        const eov_point p = inside(t, ++visit % 20);
        const point_read r = m.read(p);
        EXPECT_EQ(m.current_tile(), t);
        if (t == 109) {
            EXPECT_EQ(r.status.code, code::tile_raw) << visit;
            EXPECT_EQ(r.values, point_values{}) << visit;
            continue;
        }
        ASSERT_TRUE(r.ok()) << t << " " << qPrintable(r.status.message);
        EXPECT_EQ(r.values, by_position(p.x, p.y)) << "tile " << t << " visit " << visit;
    }
}

TEST(TerrainKeptTiles, TileNamesAreFoundInAnyCaseAndTheDirectoryIsListedAtOpening)
{
    qaltin::ui::message_recorder rec;
    fx::model_dirs d;
    d.raw_model({{97, QStringLiteral("r97")}, {98, QStringLiteral("R98")}, {84, QStringLiteral("r84"), true, 100, false, false}},
                by_position);
    const QDir dtm(d.dtm());
    // The index says "R98", the files are lower case; tile 97 has its files in upper case.
    ASSERT_TRUE(QFile::rename(dtm.filePath(QStringLiteral("R98.hdd")), dtm.filePath(QStringLiteral("r98.hdd"))));
    ASSERT_TRUE(QFile::rename(dtm.filePath(QStringLiteral("R98.fed")), dtm.filePath(QStringLiteral("r98.fed"))));
    ASSERT_TRUE(QFile::rename(dtm.filePath(QStringLiteral("r97.hdd")), dtm.filePath(QStringLiteral("R97.HDD"))));
    ASSERT_TRUE(QFile::rename(dtm.filePath(QStringLiteral("r97.fed")), dtm.filePath(QStringLiteral("R97.Fed"))));

    terrain_model m;
    ASSERT_TRUE(m.open(d.dirs()).ok());
    for (int t : {97, 98}) {
        const eov_point p = inside(t, 1);
        const point_read r = m.read(p);
        ASSERT_TRUE(r.ok()) << t << " " << qPrintable(r.status.message);
        EXPECT_EQ(r.values, by_position(p.x, p.y)) << t;
    }

    // Files put into the directory while the model is open are seen when it opens again.
    fx::write_raw_tile(d.dtm(), {84, QStringLiteral("r84")}, by_position);
    EXPECT_EQ(m.read(inside(84, 1)).status.code, code::tile_raw);
    ASSERT_TRUE(m.open(d.dirs()).ok());
    const point_read later = m.read(inside(84, 1));
    ASSERT_TRUE(later.ok()) << qPrintable(later.status.message);
    EXPECT_EQ(later.values, by_position(inside(84, 1).x, inside(84, 1).y));
}

}  // namespace
}  // namespace qaltin::geodesy::terrain
