// A profile's points and reads in bulk are the very points and values of one at a time: the
// walk's points, which come from a polynomial where it settles their whole metres, are each
// the point computed alone (to the bit, the sign of a zero included), over short and long
// walks in every direction; the reads of a list of points, which go straight to a mapped
// tile's samples, are what reading each point alone answers, up to and with the first
// failed read.

#include "geodesy/terrain/profile.h"
#include "geodesy/terrain/terrain_model.h"
#include "platform/message.h"
#include "terrain_test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace qaltin::geodesy::terrain {
namespace {

namespace fx = qaltin::testing::terrain_fixture;

bool same_bits(eov_point a, eov_point b)
{
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0;
}

TEST(TerrainProfilePoints, EveryPointIsThePointComputedAlone)
{
    const eov_point starts[] = {{240025, 648025}, {100123.4, 500321.7}, {350777, 900555}, {20001, 400001}, {415000, 1007000}};
    const struct {
        double length, step;
    } walks[] = {
        {20000, 100},    // the terrain reader's profile
        {20000, 333},    // its last point at the length itself
        {50000, 50},     //
        {7000, 25},      //
        {150, 10},       // too few points for a polynomial
        {400000, 1000},  // a walk across the country
        {3000000, 20000},  // far beyond it: the polynomial fails its check
    };
    int walks_checked = 0;
    for (const eov_point start : starts)
        for (const auto& w : walks)
            for (double bearing = 0; bearing < 360; bearing += 7.3) {
                SCOPED_TRACE(std::to_string(start.x) + " " + std::to_string(start.y) + ", " + std::to_string(w.length) + " m by "
                             + std::to_string(w.step) + " at " + std::to_string(bearing));
                const result<bearing_walk> walk = bearing_walk::from(start, bearing);
                ASSERT_TRUE(walk.ok());
                const QList<double> distances = profile_distances(w.length, w.step);
                std::vector<eov_point> points;
                const QString error = walk->points(distances, points);
                // One at a time, up to the first that fails.
                std::vector<eov_point> alone;
                QString alone_error;
                for (const double d : distances) {
                    const result<eov_point> p = walk->at(d);
                    if (!p) {
                        alone_error = p.error();
                        break;
                    }
                    alone.push_back(*p);
                }
                ASSERT_EQ(points.size(), alone.size());
                EXPECT_EQ(error, alone_error);
                for (size_t i = 0; i < points.size(); ++i)
                    if (!same_bits(points[i], alone[i])) {
                        ADD_FAILURE() << "point " << i << " at " << distances[qsizetype(i)] << " m: " << points[i].x << " "
                                      << points[i].y << " instead of " << alone[i].x << " " << alone[i].y;
                        break;
                    }
                ++walks_checked;
            }
    EXPECT_GT(walks_checked, 1000);
}

// Heights and covers that differ from node to node, so that a wrong node shows.
point_values varied(double x, double y)
{
    const int r = int(x / 50);
    const int c = int(y / 50);
    const int h = (r * 7 + c * 13) % 900 - 40;
    return {1 + (r + c) % 7, std::abs(h), h >= 0};
}

class TerrainProfileReads : public fx::shared_model<TerrainProfileReads> {
protected:
    static void SetUpTestSuite()
    {
        dirs_ = std::make_unique<fx::model_dirs>();
        // Tiles with files, one listed without data, one whose cover file is missing.
        dirs_->raw_model({{97, QStringLiteral("r97")},
                          {98, QStringLiteral("r98")},
                          {96, QStringLiteral("r96")},
                          {110, QStringLiteral("r110")},
                          {84, QStringLiteral("r84")},
                          {85, QString(), false}},
                         varied);
        QFile::remove(QDir(dirs_->dtm()).filePath(QStringLiteral("r84.fed")));
    }
};

TEST_F(TerrainProfileReads, ReadingAListReadsWhatEachPointReadAloneReads)
{
    qaltin::ui::message_recorder rec;
    const struct {
        const char* name;
        std::vector<eov_point> points;
    } lists[] = {
        {"across tiles and their edges",
         {{240000, 648000},
          {240000, 672000},  // the eastern edge of the start tile
          {240000, 672001},
          {239999.9, 671999.9},
          {224000, 650000},  // the southern edge
          {223999, 650000},
          {256000, 650000},  // the northern edge
          {224000, 624000},  // the south-western corner
          {230000, 625000},
          {230000, 623999},
          {240000, 648000}}},
        {"out of the area and in a tile without data",
         {{240000, 648000}, {-5, 648000}, {240000, 383999}, {240000, 648050}, {260000, 680000}, {240000, 648100}}},
        {"into a tile whose files do not open", {{240000, 648000}, {240050, 648050}, {258000, 650000}, {240000, 648000}}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        terrain_model bulk, single;
        ASSERT_TRUE(bulk.open(dirs_->dirs()).ok());
        ASSERT_TRUE(single.open(dirs_->dirs()).ok());
        std::vector<point_values> values;
        const terrain_status status = bulk.read_all(l.points, values);
        std::vector<point_values> alone;
        terrain_status alone_status;
        for (const eov_point p : l.points) {
            const point_read r = single.read(p);
            if (!r.ok()) {
                alone_status = r.status;
                break;
            }
            alone.push_back(r.values);
        }
        EXPECT_EQ(values, alone);
        EXPECT_EQ(status.code, alone_status.code);
        EXPECT_EQ(status.message, alone_status.message);
        EXPECT_EQ(bulk.current_tile(), single.current_tile());
    }
}

// A walk of the terrain reader's kind over the model: its samples are the points of the walk
// and the values read at them.
TEST_F(TerrainProfileReads, AProfileIsItsWalksPointsAndTheirValues)
{
    qaltin::ui::message_recorder rec;
    terrain_model model, single;
    ASSERT_TRUE(model.open(dirs_->dirs()).ok());
    ASSERT_TRUE(single.open(dirs_->dirs()).ok());
    for (double bearing = 0; bearing < 360; bearing += 11.25) {
        SCOPED_TRACE(bearing);
        const profile_run run = sample_profile(model, {240025, 648025}, bearing, 20000, 100);
        const result<bearing_walk> walk = bearing_walk::from({240025, 648025}, bearing);
        ASSERT_TRUE(walk.ok());
        const QList<double> distances = profile_distances(20000, 100);
        size_t i = 0;
        terrain_status status;
        for (; i < size_t(distances.size()); ++i) {
            const result<eov_point> p = walk->at(distances[qsizetype(i)]);
            ASSERT_TRUE(p.ok());
            const point_read r = single.read(*p);
            if (!r.ok()) {
                status = r.status;
                break;
            }
            ASSERT_LT(i, run.samples.size());
            EXPECT_EQ(run.samples[i].distance, distances[qsizetype(i)]);
            EXPECT_TRUE(same_bits(run.samples[i].point, *p));
            EXPECT_EQ(run.samples[i].values, r.values);
        }
        EXPECT_EQ(run.samples.size(), i);
        EXPECT_EQ(run.status.code, status.code);
    }
}

}  // namespace
}  // namespace qaltin::geodesy::terrain
