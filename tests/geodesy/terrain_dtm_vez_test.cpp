// The terrain reader procedure over small synthetic table tiles: its status protocol, the
// profiles and fans in the work tables, the height grid, effective heights and interrupts.

#include "geodesy/terrain/dtm_vez.h"
#include "platform/db/database.h"
#include "platform/message.h"
#include "terrain_test_support.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qaltin::geodesy::terrain {
namespace {

namespace fx = qaltin::testing::terrain_fixture;

// The station: the middle of a 100 m cell, so that every sample north of it reads the node
// 50 m further north, whatever the last metre of the end point.
constexpr double station_x = 240050;
constexpr double station_y = 648050;
// The node that the station itself reads. 240050 lies halfway between 240000 and 240100, and the
// northern one is taken. For y the western node 648000 is read, as the pit in the negative height
// test relies on.
constexpr double station_node_x = 240100;

// Tile 97 filled from fn; tile 84 (south of it) is listed but its table is missing.
struct model {
    // Writes the tile tables at once, so a model is ready for reading as soon as it exists. The
    // function gives the cover code, the height and the inside-the-country flag for a node.
    explicit model(const fx::node_fn& fn)
    {
        dirs.table_model({{97, QStringLiteral("t97")}, {84, QStringLiteral("t84"), true, 100, false, false}}, fn);
    }
    // Without an argument the interrupt question is an empty function, and the procedure runs to
    // its end.
    dtm_vez_options options(std::function<bool()> interrupted = {}) const
    {
        return {dirs.dtm(), dirs.ref(), dirs.work(), std::move(interrupted)};
    }
    // One column of a work table, in storage order.
    QVariantList column(const QString& table, const QString& field) const
    {
        // Opens the work database anew for each call, so it sees what the procedure has left
        // there. The query is declared after the database and is therefore destroyed before it.
        auto db = db::database::open(db::directory_tables_path(dirs.work()));
        QVariantList values;
        auto q = db->exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(field, table));
        // A query that fails gives an empty list, just like a table without rows.
        while (q && q->next())
            values << q->value(0);
        return values;
    }
    fx::model_dirs dirs;
};

// Fires after the given number of questions.
std::function<bool()> stop_after(int answers_before_stop)
{
    // The counter is shared because a std::function copies its callable. Held by value, each copy
    // would count on its own and the stop could come late.
    auto left = std::make_shared<int>(answers_before_stop);
    // The old value is tested and then lowered: with 1 the first question gets false and the
    // second true, with 0 the first already gets true. Once true, it stays so for later questions.
    return [left] { return (*left)-- <= 0; };
}

TEST(TerrainDtmVez, StatusProtocolOfCallsThatCannotWork)
{
    qaltin::ui::message_recorder rec;
    model m(fx::flat);
    // The first argument picks the task and the next two are x and y; what follows depends on the
    // task. The cases have too few arguments, an unknown task, a step of zero, or a point in tile
    // 84, which has no table.
    const struct {
        QVariantList args;
        QString status;
    } cases[] = {
        {{1, 246000.0}, QStringLiteral("!Hiba! Kevés a megadott paraméterek száma!")},
        {{11, 246000.0, 646000.0, 15000.0, 200.0}, QStringLiteral("!Hiba! Kevés a megadott paraméterek száma!")},
        {{99, 246000.0, 646000.0}, QStringLiteral("!Hiba! Rossz metszettípus kérés!")},
        {{3, 246000.0, 646000.0, 1000.0, 0.0, 0.0}, QStringLiteral("!Hiba! A lépésköz és a méret csak pozitív szám lehet!")},
        {{1, 220000.0, 646000.0}, QStringLiteral("!Hiba! Hiányos a terepadatbázis!")},
    };
    for (const auto& c : cases) {
        const dtm_vez_result r = dtm_vez(c.args, m.options());
        EXPECT_FALSE(r.ok) << c.status.toStdString();
        EXPECT_EQ(r.dtmret.status, c.status);
        // The status handed back and the one kept for dtmret() must agree after a failure too.
        EXPECT_EQ(dtmret().status, c.status);
    }
    // Directories without a terrain model. This gives a different status from a listed tile whose
    // table is missing.
    fx::model_dirs none;
    const dtm_vez_result missing = dtm_pont({246000, 646000}, {none.dtm(), none.ref(), none.work(), {}});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.dtmret.status, QStringLiteral("!Hiba! Hiányos a DTM adatbázis!"));
}

TEST(TerrainDtmVez, PointReadsAndAFailedReadLeavesNoOldValues)
{
    // The height is x / 1000, so a value tells which place was read: 246 at x 246000 and 250 at x
    // 250000.
    model m([](double x, double) { return point_values{3, int(x / 1000), true}; });
    const dtm_vez_result good = dtm_pont({246000, 646000}, m.options());
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.dtmret.status, QStringLiteral("OK"));
    EXPECT_EQ(good.dtmret.magassag, 246);
    EXPECT_EQ(good.dtmret.fedettseg, 3);
    EXPECT_TRUE(good.dtmret.hun);

    const dtm_vez_result bad = dtm_pont({220000, 646000}, m.options());
    EXPECT_FALSE(bad.ok);
    // The failed read must put back zeros and false. The 246, 3 and true of the read before would
    // otherwise pass for this point.
    EXPECT_EQ(bad.dtmret.magassag, 0);
    EXPECT_EQ(bad.dtmret.fedettseg, 0);
    EXPECT_FALSE(bad.dtmret.hun);

    // A failure must not stick: the next good point gets its own values and the status OK again.
    const dtm_vez_result again = dtm_pont({250000, 646000}, m.options());
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.dtmret.status, QStringLiteral("OK"));
    EXPECT_EQ(again.dtmret.magassag, 250);
}

TEST(TerrainDtmVez, ProfileSampleCounts)
{
    model m(fx::flat);
    const struct {
        double length, step;
        int samples;
        double last;
    } cases[] = {{15000, 200, 76, 15000}, {1050, 100, 12, 1050}, {1000.5, 100, 11, 1000}};
    // 15000 by 200 gives 75 steps and the start, 76 samples. 1050 by 100 gives 0 to 1000 and the
    // end, 12. At 1000.5 the end lies too close behind 1000 to get a sample of its own, so 11
    // remain.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const dtm_vez_result r = dtm_vez({3, station_x, station_y, c.length, c.step, 90.0}, m.options());
        ASSERT_TRUE(r.ok) << r.dtmret.status.toStdString();
        const QVariantList d = m.column(QStringLiteral("met"), QStringLiteral("mtav"));
        // Fatal, because the line for the last sample but one would index outside a shorter list.
        ASSERT_EQ(d.size(), c.samples);
        EXPECT_EQ(d.last().toDouble(), c.last);
        // With a length of 1050 the last step is a short one, so the sample before the end is at
        // 1000 and not at 950.
        EXPECT_EQ(d.at(d.size() - 2).toDouble(), c.last == 1050 ? 1000 : c.last - c.step);
        // A single profile gets the code 1, set to the right in four characters.
        EXPECT_EQ(m.column(QStringLiteral("meth"), QStringLiteral("mhkod")), QVariantList{QStringLiteral("   1")});
        EXPECT_EQ(m.column(QStringLiteral("met"), QStringLiteral("mmag")).first().toDouble(), 100);
    }
}

TEST(TerrainDtmVez, EffectiveHeightOverLevelGroundIsTheAntennaHeight)
{
    qaltin::ui::message_recorder rec;
    model m(fx::flat);
    // The antenna stands 25 m above ground of 100 m, and the mean height along the profile is also
    // 100 m: 100 + 25 - 100 = 25.
    const dtm_vez_result one = dtm_heff({station_x, station_y}, 15000, 200, 0, 25, m.options());
    ASSERT_TRUE(one.ok) << one.dtmret.status.toStdString();
    // On success the status carries the height itself, set to the right in five characters, while
    // heff holds it as a number.
    EXPECT_EQ(one.dtmret.status, QStringLiteral("   25"));
    EXPECT_EQ(one.heff, 25);

    const dtm_vez_result fan =
        dtm_vez({10, station_x, station_y, 15000.0, 200.0, 0.0, 330.0, 30.0, 25.0, QStringLiteral("CCIR")}, m.options());
    ASSERT_TRUE(fan.ok) << fan.dtmret.status.toStdString();
    EXPECT_EQ(fan.dtmret.status, QStringLiteral("   25"));
    QVariantList codes;
    // Directions from 0 to 330 by 30 degrees make twelve profiles, with 330 included. Their codes
    // run from 1 to 12 in the order of the directions.
    for (int i = 1; i <= 12; ++i)
        codes << QString::number(i).rightJustified(4, u' ');
    EXPECT_EQ(m.column(QStringLiteral("meth"), QStringLiteral("mhkod")), codes);
    EXPECT_EQ(m.column(QStringLiteral("tmpheff"), QStringLiteral("mhkod")), codes);
    EXPECT_EQ(m.column(QStringLiteral("tmpheff"), QStringLiteral("mhirany")).last().toDouble(), 330);
    for (const QVariant& h : m.column(QStringLiteral("tmpheff"), QStringLiteral("heffektiv")))
        EXPECT_EQ(h.toDouble(), 25);
    EXPECT_TRUE(rec.saw(QStringLiteral("Metszet iránya: 330")));
}

TEST(TerrainDtmVez, FanWithNegativeHeightsAllowedReportsZeroMean)
{
    // The station stands in a pit 190 m below everything around it.
    model m([](double x, double y) {
        // Only the node read at the station is 10 m high. Shifting the station or the node rule
        // would lift it out of the pit and change the expected heights.
        return point_values{3, x == station_node_x && y == 648000 ? 10 : 200, true};
    });
    // Runs the same four directions, 0 to 270 by 90, and varies just the last argument, which
    // permits heights below zero.
    const auto fan = [&](QVariant allowed) {
        return dtm_vez({10, station_x, station_y, 10000.0, 500.0, 0.0, 270.0, 90.0, 10.0, QStringLiteral("CCIR"),
                        3000.0, allowed},
                       m.options());
    };
    const dtm_vez_result allowed = fan(1);
    ASSERT_TRUE(allowed.ok) << allowed.dtmret.status.toStdString();
    // The reported mean is 0 although each direction has 10 + 10 - 200 = -180. The negative values
    // are to be read from the table, not from the status.
    EXPECT_EQ(allowed.dtmret.status, QStringLiteral("    0"));
    EXPECT_EQ(m.column(QStringLiteral("tmpheff"), QStringLiteral("heffektiv")),
              (QVariantList{-180.0, -180.0, -180.0, -180.0}));
    EXPECT_EQ(m.column(QStringLiteral("tmpheff"), QStringLiteral("mhadotfmag")).first().toDouble(), 10);

    // Without the permission the same -180 is stored as 0. Finding four rows again also shows that
    // a new run replaces the rows of the last one.
    ASSERT_TRUE(fan(0).ok);
    EXPECT_EQ(m.column(QStringLiteral("tmpheff"), QStringLiteral("heffektiv")), (QVariantList{0.0, 0.0, 0.0, 0.0}));
}

TEST(TerrainDtmVez, OneDirectionStopsAtTheFirstHeightOfZero)
{
    // North of the station: 100 m up to 3 km, then 60 m up to `zero_from`, then 0, then 500.
    const auto terrain = [](double zero_from) {
        // Captured by value, because the returned function is used after the outer call has ended
        // and its parameter is gone.
        return [zero_from](double x, double) {
            // Distances count from the node read at the station. A sample 3000 m north, at 243050,
            // reads node 243100, so dn comes out as 3000 exactly.
            const double dn = x - station_node_x;
            const int h = dn < 3000 ? 100 : dn < zero_from ? 60 : dn < 5000 ? 0 : 500;
            return point_values{3, h, true};
        };
    };
    {
        model m(terrain(3500));  // 3000, 3200 and 3400 are taken
        // 100 + 10 - 60 = 50. The sample at 3600 m reads 0 and ends the collection; taking the 500
        // m ground beyond 5 km into the mean would give a quite different result.
        const dtm_vez_result r = dtm_heff({station_x, station_y}, 15000, 200, 0, 10, m.options());
        ASSERT_TRUE(r.ok) << r.dtmret.status.toStdString();
        EXPECT_EQ(r.dtmret.status, QStringLiteral("   50"));
    }
    {
        model m(terrain(3300));  // only 3000 and 3200
        // Here the sample at 3400 m already reads 0. Two heights are too few where the three of
        // the case above were enough.
        const dtm_vez_result r = dtm_heff({station_x, station_y}, 15000, 200, 0, 10, m.options());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.dtmret.status, QStringLiteral("!Hiba: Kevés a tereppontok száma a heff számításhoz!"));
        // No height is given at all, so a caller can tell this from an effective height of zero.
        EXPECT_FALSE(r.heff);
    }
}

TEST(TerrainDtmVez, HeightGridRunsFromTheNorthernRowWestToEast)
{
    // The height grows by 1 for each 100 m to the north and does not depend on y, so a value in
    // the grid names its row.
    model m([](double x, double y) { return point_values{3, int((x - 224000) / 100), y >= 648000}; });
    const dtm_vez_result r = dtm_vez({6, station_x, station_y, 1000.0, 100.0}, m.options());
    ASSERT_TRUE(r.ok) << r.dtmret.status.toStdString();
    const QVariantList first = m.column(QStringLiteral("d3d"), QStringLiteral("m1"));
    ASSERT_EQ(first.size(), 11);
    // Row 1 is 500 m north of the centre: node x 240600.
    EXPECT_EQ(first.first().toDouble(), 166);
    // The last row is 500 m south of the centre, at 239550, and reads node 239600: (239600 -
    // 224000) / 100 = 156.
    EXPECT_EQ(first.last().toDouble(), 156);
    // The grid is square: 1000 m by 100 makes eleven rows, and the columns run from m1 to m11.
    EXPECT_EQ(m.column(QStringLiteral("d3d"), QStringLiteral("m11")).size(), 11);
}

TEST(TerrainDtmVez, InterruptsEndTheLoops)
{
    qaltin::ui::message_recorder rec;
    model m(fx::flat);
    // The second question is answered with a stop. Two of the twelve profiles are in the table by
    // then, and the fan still reports OK.
    const dtm_vez_result fan =
        dtm_vez({4, station_x, station_y, 2000.0, 500.0, 0.0, 330.0, 30.0}, m.options(stop_after(1)));
    EXPECT_TRUE(fan.ok);
    EXPECT_EQ(fan.dtmret.status, QStringLiteral("OK"));
    EXPECT_EQ(m.column(QStringLiteral("meth"), QStringLiteral("mhkod")).size(), 2);

    const dtm_vez_result heff = dtm_vez(
        {10, station_x, station_y, 10000.0, 500.0, 0.0, 330.0, 30.0, 25.0, QStringLiteral("CCIR")}, m.options(stop_after(0)));
    EXPECT_FALSE(heff.ok);
    // For effective heights an interrupt is a failure with a status of its own, and the result
    // table stays empty, so no partial mean can be taken for a full one.
    EXPECT_EQ(heff.dtmret.status, QStringLiteral("!HibaKod:-9999"));
    EXPECT_TRUE(m.column(QStringLiteral("tmpheff"), QStringLiteral("mhkod")).isEmpty());

    const dtm_vez_result grid = dtm_vez({6, station_x, station_y, 1000.0, 100.0}, m.options(stop_after(2)));
    EXPECT_TRUE(grid.ok);
    // The grid keeps what it has: the third question stops it after three of its eleven rows. The
    // call counts as successful and just the status tells of the interrupt.
    EXPECT_EQ(grid.dtmret.status, QStringLiteral("MEGSZAKIT"));
    EXPECT_EQ(m.column(QStringLiteral("d3d"), QStringLiteral("m1")).size(), 3);
}

TEST(TerrainDtmVez, ProfilesFromATableTakeTheirCodesAndStopOnInterrupt)
{
    model m(fx::flat);
    {
        // The block closes the connection before the procedure opens the same work database.
        auto db = db::database::open(db::directory_tables_path(m.dirs.work()));
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE utvonal (kpeovx, kpeovy, vpeovx, vpeovy, lepeskoz, kod)")).ok());
        // The codes differ in length, and one is already padded, to show how they are stored in
        // the header table.
        for (const char* kod : {"7", "  12", "A"})
            ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO utvonal VALUES (240050, 648050, 241050, 648050, 100, ?)"),
                                 {QString::fromLatin1(kod)})
                            .ok());
    }
    // The end points, the step and the code come from the rows of the named table, so the two
    // coordinates in the call are plain zeros.
    const dtm_vez_result all = dtm_vez({7, 0.0, 0.0, QStringLiteral("utvonal")}, m.options());
    ASSERT_TRUE(all.ok) << all.dtmret.status.toStdString();
    EXPECT_EQ(all.dtmret.status, QStringLiteral("OK"));
    EXPECT_EQ(m.column(QStringLiteral("meth"), QStringLiteral("mhkod")),
              (QVariantList{QStringLiteral("   7"), QStringLiteral("  12"), QStringLiteral("   A")}));
    // 1000 m of the grid are a little over 1001 m on the sphere: 0 … 1000 and the end.
    const double length = m.column(QStringLiteral("meth"), QStringLiteral("mhoktav")).first().toDouble();
    EXPECT_GT(length, 1001);
    EXPECT_LT(length, 1002);
    // Three profiles of twelve samples: eleven from 0 to 1000 and the end point a little beyond
    // 1001.
    EXPECT_EQ(m.column(QStringLiteral("met"), QStringLiteral("mkod")).size(), 3 * 12);

    const dtm_vez_result stopped = dtm_vez({7, 0.0, 0.0, QStringLiteral("utvonal")}, m.options(stop_after(1)));
    EXPECT_TRUE(stopped.ok);
    EXPECT_EQ(stopped.dtmret.status, QStringLiteral("MEGSZAKIT"));
    // One profile is written here, where the fan above writes two before the same counter stops
    // it.
    EXPECT_EQ(m.column(QStringLiteral("meth"), QStringLiteral("mhkod")).size(), 1);

    const dtm_vez_result unknown = dtm_vez({7, 0.0, 0.0, QStringLiteral("nincs; DROP TABLE met")}, m.options());
    EXPECT_FALSE(unknown.ok);
    // A name that matches no table in the work directory ends with the status for tables that are
    // not open.
    EXPECT_EQ(unknown.dtmret.status, QStringLiteral("!Hiba! Nincsenek megnyitva szükséges táblák!"));
}

}  // namespace
}  // namespace qaltin::geodesy::terrain
