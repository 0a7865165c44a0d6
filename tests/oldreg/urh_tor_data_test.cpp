// The VHF/UHF tower data generator over a synthetic terrain tile and a small antenna
// pattern: the twelve-direction ERP from the main directions, the effective heights and the
// site height from the terrain model, the coordinate checks and "Memo" into the tower record.

#include "oldreg/records.h"
#include "oldreg/urh/urh_erp.h"
#include "oldreg/urh/urh_tor_data.h"

#include "common/test_support.h"
#include "geodesy/terrain_test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace qaltin;
using namespace qaltin::oldreg;
namespace fx = qaltin::testing::terrain_fixture;

namespace {

// The station stands 50 away in each coordinate from the grid point 240100, 648000, which the pit
// test lowers.
constexpr double station_x = 240050;
constexpr double station_y = 648050;

// Gives each test a fresh station with one main direction (60 degrees, ERP 30), an antenna store
// and a terrain model. The generator works on pointers to the station and tower held here, so it
// must not outlive the fixture.
class urh_tor_data : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = root.path();
        const QString ref = ctx.radioenv.dir_path(ctx.radioenv.refdir);
        ASSERT_TRUE(QDir().mkpath(ref));
        ASSERT_TRUE(QDir().mkpath(ctx.radioenv.dir_path(ctx.radioenv.tmpdir)));
        auto opened = geodesy::antenna_store::open(ref);
        ASSERT_TRUE(opened.store);
        store = *opened.store;
        const auto& head = *geodesy::reference_catalogue().table("antenna");
        const auto& pts = *geodesy::reference_catalogue().table("antenna_irkar");
        ASSERT_TRUE(store.database().insert(head, {{"akod", "K1"}, {"sik", "0"}, {"pol", "0"}, {"anttipus", "Yagi 5 elems (K1)"}}).ok());
        // The gain falls from 10 ahead to 0 at the sides and -10 behind. The point at 360 repeats
        // the one at 0, which closes the curve.
        for (const auto& [irany, g] : {std::pair{0.0, 10.0}, {90.0, 0.0}, {180.0, -10.0}, {270.0, 0.0}, {360.0, 10.0}})
            ASSERT_TRUE(store.database().insert(pts, {{"aksp", geodesy::aksp_key("K1", "0", "0")}, {"irany", irany}, {"nyereseg", g}}).ok());
        // Tile 84, south of the station's, is listed but its table is missing.
        model.table_model({{97, QStringLiteral("t97")}, {84, QStringLiteral("t84"), true, 100, false, false}}, fx::flat);
        station.set("eovx", station_x);
        station.set("eovy", station_y);
        station.set("antmag", 25.0);
        station.set("allomasid", 7.0);
        // The name lacks the "(K1)" of the catalogue entry, so the generator has to match the two
        // itself.
        station.set("anttip", "Yagi 5 elems");
        station.set("foir1", 60.0);
        station.set("foerp1", 30.0);
    }
    // The constructor already looks up the antenna and reports the outcome, so a test creates its
    // message recorder before calling this. The terrain directories are set afterwards and take
    // effect in the later calculations.
    std::unique_ptr<tor_data> open()
    {
        auto t = std::make_unique<tor_data>(QStringLiteral("GEN_FROM_OUALL"), ctx.radioenv, &station, &tower);
        t->terrain.dtmdir = model.dtm();
        t->terrain.refdir = model.ref();
        t->terrain.workdir = model.work();
        return t;
    }
    // Expected gains come from the same lookup and pattern, towards `wanted` with the antenna
    // pointing to `main`.
    double gain(double main, double wanted) const
    {
        return geodesy::ant_getantg(store, "K1", "0", "0", main, wanted).db;
    }

    // Declared first and therefore destroyed last, after the store that was opened beneath it.
    qaltin::testing::temp_dir root;
    shell::app_context ctx;
    fx::model_dirs model;
    geodesy::antenna_store store;
    urhallomas station;
    urhtorony tower;
};

TEST_F(urh_tor_data, one_main_direction_radiates_through_the_pattern_and_gives_its_erp_back)
{
    ui::message_recorder rec;
    auto t = open();
    ASSERT_FALSE(t->kilepes);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ha igaz, akkor megtaláltam!")));
    EXPECT_EQ(t->anttipus, QStringLiteral("Yagi 5 elems (K1)"));
    // The second run starts from the results of the first and must reproduce them; an ERP that
    // drifted with each calculation would fail here.
    for (int run = 0; run < 2; ++run) {
        t->erp12();
        // Taking the gain in the main direction off its ERP leaves the power fed in: 30 - 10 = 20.
        // At 150 degrees, 90 off the main direction, the gain is 0 and the ERP 20; at 240,
        // directly behind, it is 20 - 10 = 10.
        const double p = 30 - gain(60, 60);
        for (int j = 1; j <= 12; ++j) {
            const double dj = 30.0 * (j - 1);
            // The expected value is rounded to one decimal because the generator's results are
            // compared at that precision.
            EXPECT_NEAR(t->value(QStringLiteral("erp%1").arg(j)).toDouble(), std::round((p + gain(60, dj)) * 10) / 10, 1e-9) << run << " " << dj;
        }
        // The direction on D1, a multiple of 30, gets E1 back.
        EXPECT_DOUBLE_EQ(t->value(QStringLiteral("erp3")).toDouble(), 30.0);
        EXPECT_DOUBLE_EQ(t->value(QStringLiteral("foerp1")).toDouble(), 30.0);
        // No second main direction was given, and -99.9 is what stands for a missing ERP.
        EXPECT_DOUBLE_EQ(t->value(QStringLiteral("foerp2")).toDouble(), -99.9);
    }
}

TEST_F(urh_tor_data, heights_come_from_the_terrain_model_and_bad_coordinates_are_refused)
{
    ui::message_recorder rec;
    auto t = open();
    t->heff12();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Számítás befejezve."))) << rec.statuses().join(u'|').toStdString();
    // Over flat ground the effective height equals the antenna height of 25 in each direction. The
    // missing tile 84 does not stop the calculation here.
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(t->value(QStringLiteral("heff%1").arg(i)).toDouble(), 25.0) << i;
    // The input array counts from 0, while main_heff and the field names count from 1, so foir[1]
    // belongs to foir2.
    t->in.foir[1] = 90;
    t->main_heff(2);
    EXPECT_EQ(t->value("foir2").toDouble(), 90.0);
    EXPECT_EQ(t->value("foheff2").toDouble(), 25.0);
    t->site_height();
    const double site = t->value("tfmag").toDouble();
    // A failed read keeps the height shown.
    t->in.eovx = 220000;
    // About 20 km south of the station, where the terrain table is missing, so the read has to
    // fail.
    t->in.eovy = 646000;
    t->site_height();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("!Hiba! Hiányos a terepadatbázis!")));
    EXPECT_EQ(t->value("tfmag").toDouble(), site);
    // The coordinate bounds of the heff fan: 999000 is taken, 1000000 refused.
    struct coordinate_case {
        double x, y;
        bool refused;
    } cases[] = {{station_x, 999000, false}, {station_x, 1000000, true}, {9999, station_y, true}, {400001, station_y, true}};
    for (const coordinate_case& c : cases) {
        // Without clearing, a refusal from an earlier case would still be found and the next case
        // would be misjudged.
        rec.clear();
        t->in.eovx = c.x;
        t->in.eovy = c.y;
        t->heff12();
        // Checks the coordinate message alone. The accepted y of 999000 lies far from the modelled
        // terrain, so no successful calculation is claimed for it.
        EXPECT_EQ(rec.saw(QStringLiteral("Rossz koordináták lettek megadva!")), c.refused) << c.x << " " << c.y;
    }
}

TEST_F(urh_tor_data, a_terrain_below_the_antenna_gives_no_negative_height)
{
    // The station stands in a pit 190 m below everything around it.
    fx::model_dirs pit;
    pit.table_model({{97, QStringLiteral("t97")}},
                    [](double x, double y) { return fx::point_values{3, x == 240100 && y == 648000 ? 10 : 200, true}; });
    ui::message_recorder rec;
    auto t = open();
    // Replaces the directories that open() has just set; this must come before heff12 reads the
    // terrain.
    t->terrain.dtmdir = pit.dtm();
    t->terrain.refdir = pit.ref();
    t->terrain.workdir = pit.work();
    t->in.antmag = 10;
    t->heff12();
    // Ground at 10 plus an antenna of 10 gives 20, which is 180 below the surrounding 200. The
    // result is held at 0 instead of -180.
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(t->value(QStringLiteral("heff%1").arg(i)).toDouble(), 0.0) << i;
}

TEST_F(urh_tor_data, memo_writes_the_twelve_directions_into_the_tower_record)
{
    // An attached tower: "Memo" without a calculation keeps its heights and ERPs.
    tower.set("allomasid", 7.0);
    // Each field gets its own value, such as heff5 = 105 and erp5 = 5, so a mixed-up direction or
    // column would show.
    for (int i = 1; i <= 12; ++i) {
        tower.set(QStringLiteral("heff%1").arg(i), double(100 + i));
        tower.set(QStringLiteral("erp%1").arg(i), double(i));
    }
    {
        ui::message_recorder rec;
        auto t = open();
        t->memo();
    }
    for (int i = 1; i <= 12; ++i) {
        // The directions are written even without a calculation: ir1 is 0 and ir12 is 330.
        EXPECT_EQ(tower.value(QStringLiteral("ir%1").arg(i)).toDouble(), 30.0 * (i - 1));
        EXPECT_EQ(tower.value(QStringLiteral("heff%1").arg(i)).toDouble(), double(100 + i));
        EXPECT_EQ(tower.value(QStringLiteral("erp%1").arg(i)).toDouble(), double(i));
    }
    // After a calculation the computed values; the station record is not touched.
    ui::message_recorder rec;
    auto t = open();
    t->heff12();
    t->erp12();
    t->memo();
    EXPECT_EQ(tower.value("allomasid").toDouble(), 7.0);
    // The computed 25 has replaced the 105 stored above, just as 30 replaces the 3 in erp3.
    EXPECT_EQ(tower.value("heff5").toDouble(), 25.0);
    EXPECT_EQ(tower.value("erp3").toDouble(), 30.0);
    EXPECT_EQ(station.value("tfmag").toDouble(), 0.0);
}

TEST_F(urh_tor_data, an_unknown_antenna_type_takes_no_antenna_until_one_is_chosen)
{
    // Has to be set before open(), since the type is looked up during construction.
    station.set("anttip", "Dipól");
    ui::message_recorder rec;
    auto t = open();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem beazonosítható antenna!")));
    EXPECT_TRUE(t->anttipus.isEmpty());
    t->erp12();
    EXPECT_TRUE(rec.saw(QStringLiteral("Típus...")));
    // Without an antenna the calculation asks for a type and leaves the ERP at the missing value.
    EXPECT_DOUBLE_EQ(t->value("erp1").toDouble(), -99.9);
    EXPECT_FALSE(t->choose_antenna(QString()));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem történt választás!")));
    ASSERT_TRUE(t->choose_antenna(geodesy::aksp_key("K1", "0", "0")));
    EXPECT_EQ(t->anttipus, QStringLiteral("Yagi 5 elems (K1)"));
    t->erp12();
    // The same 30 as with an antenna recognised at the start, so a later choice serves the
    // calculation equally well.
    EXPECT_DOUBLE_EQ(t->value("erp3").toDouble(), 30.0);
}

}  // namespace
