// The terrain-model class: distance and direction, point reads with their codes, profiles
// into its tables, the profiles of a link table and the line-of-sight clearance report.

#include "geodesy/terrain/dtmkezelo.h"
#include "platform/db/database.h"
#include "platform/message.h"
#include "terrain_test_support.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <cmath>

namespace qaltin::geodesy::terrain {
namespace {

namespace fx = qaltin::testing::terrain_fixture;

using fx::table;

// Runs a query in the database of a directory and returns its rows as lists of values. It opens a
// connection of its own, so the tests see what was stored and not the state of the object under
// test.
QList<QVariantList> rows(const QString& dir, const QString& sql)
{
    auto db = db::database::open(db::directory_tables_path(dir));
    QList<QVariantList> out;
    auto q = db->exec(sql);
    while (q && q->next()) {
        QVariantList r;
        // The width is taken from the result, so the helper serves a query with however many
        // columns.
        for (int i = 0; i < q->record().count(); ++i)
            r << q->value(i);
        out << r;
    }
    return out;
}

// The directories are built once and shared by the tests of this suite. Tables written to the work
// directory by one test are therefore still there for the next, and a test that needs a clean
// table has to drop it first.
class TerrainDtmkezelo : public fx::shared_model<TerrainDtmkezelo> {
protected:
    // Runs once before the first test of the suite. Tile 84 is listed without a table, which gives
    // the tests a place where reading must fail.
    static void SetUpTestSuite()
    {
        dirs_ = std::make_unique<fx::model_dirs>();
        dirs_->table_model({{97, QStringLiteral("t97")}, {84, QStringLiteral("t84"), true, 100, false, false}}, fx::flat);
    }
    // A new object points at the program's own directories. This has to run before the first read,
    // or the object would not find the model built here.
    void point_to_model(dtmkezelo& k) const
    {
        k.dtmdir = dirs_->dtm();
        k.refdir = dirs_->ref();
        k.tmpdir = dirs_->work();
    }
    // gtest builds a new fixture object for each test, so the messages of one test do not show up
    // in another.
    qaltin::ui::message_recorder rec_;
};

TEST_F(TerrainDtmkezelo, DistanceAndDirectionNeedNoTerrainModel)
{
    dtmkezelo k;  // the program's directories hold no model
    // The constructor already looks for the model and records its absence; no call is needed to
    // get this code.
    EXPECT_EQ(k.ret_valasz, code::missing);
    EXPECT_EQ(k.ret_message, QStringLiteral("!Hiba! Hiányos a DTM adatbázis!"));
    ASSERT_TRUE(k.calcul_kpxyvpxy_irtav());
    // The default points lie 4000 m apart along both axes, about 5657 m in the plane. The distance
    // is measured on the sphere and comes out about 0.1 percent longer, hence the tolerance of 10
    // m.
    EXPECT_NEAR(k.ok_tavolsag, std::hypot(4000, 4000), 10);
    EXPECT_NEAR(k.ok_irany, 45, 0.2);

    // Coinciding points: no direction between them.
    k.kpeovx = 200000;
    k.kpeovy = 650000;
    k.vpeovx = 200000;
    k.vpeovy = 650000;
    ASSERT_TRUE(k.calcul_kpxyvpxy_irtav());
    // Equal points are valid input: the call succeeds, and both the distance and the direction
    // must be replaced by zero, not left from the pair before.
    EXPECT_EQ(k.ok_tavolsag, 0.0);
    EXPECT_EQ(k.ok_irany, 0.0);
}

TEST_F(TerrainDtmkezelo, PointReadsWithCodes)
{
    dtmkezelo k;
    point_to_model(k);
    EXPECT_EQ(k.met_pont_informacio(246000, 646000), 0);
    EXPECT_EQ(k.pont_magassag, 100);
    EXPECT_EQ(k.pont_fedettseg, 3);
    EXPECT_TRUE(k.pont_hun);
    EXPECT_TRUE(k.ret_message.isEmpty());

    // A read can fail by its code without a message box: the text goes to ret_message and the
    // values of the good read before are cleared.
    EXPECT_EQ(k.met_pont_informacio(220000, 646000), code::tile_table);
    EXPECT_EQ(k.ret_message, QStringLiteral("!Hiba! Hiányos a terepadatbázis!"));
    EXPECT_EQ(k.pont_magassag, 0);
    EXPECT_EQ(k.pont_fedettseg, 0);
    EXPECT_FALSE(k.pont_hun);

    EXPECT_EQ(k.met_pont_informacio(416001, 646000), 0);
    // A later success resets ret_valasz, so the tile error does not linger.
    EXPECT_EQ(k.ret_valasz, 0);
}

TEST_F(TerrainDtmkezelo, ProfilesIntoItsTables)
{
    dtmkezelo k;
    point_to_model(k);
    // The order matters: the model is opened, then the profile tables are created, and after that
    // a profile can be written into them.
    ASSERT_EQ(k.dtmopen_start(), 0);
    ASSERT_EQ(k.cr_dtmmetszetxdbf(), 0);
    k.ok_irany = 90;
    k.ok_tavolsag = 1050;
    k.lepeskoz = 100;
    EXPECT_EQ(k.get_metszet_pont_egyirany(1), 0);
    // The object gives up its connection before rows() opens the same database.
    k.database_close();
    const auto samples = rows(dirs_->work(), QStringLiteral("SELECT tavolsag, tfmag, hun FROM dtmmetszet ORDER BY rowid"));
    // 1050 m by 100 gives eleven samples from 0 to 1000 and one for the end at 1050.
    ASSERT_EQ(samples.size(), 12);
    EXPECT_EQ(samples.at(10).at(0).toInt(), 1000);
    EXPECT_EQ(samples.at(11).at(0).toInt(), 1050);
    EXPECT_EQ(samples.at(11).at(1).toDouble(), 100);

    // Start x and y, end x and y, the step, and a number of the caller's that is stored with the
    // header as kulsoid.
    EXPECT_EQ(k.met_pont_pont({240050.0, 648050.0, 244050.0, 648050.0, 200.0, 77}), 0);
    const auto head = rows(dirs_->work(), QStringLiteral("SELECT dtmmethid, tavolsag, lepeskoz, kulsoid FROM dtmmetszeth"));
    ASSERT_EQ(head.size(), 1);
    EXPECT_EQ(head.at(0).at(2).toInt(), 200);
    EXPECT_EQ(head.at(0).at(3).toInt(), 77);
    // 4000 m on the grid are about 4004 m on the sphere, so the stored length is not the plain
    // difference of the coordinates.
    EXPECT_NEAR(head.at(0).at(1).toDouble(), 4004, 4);

    // Cleared so that the single message counted below belongs to the bad call.
    rec_.clear();
    // The step is absent from the list, and none is assumed in its place.
    EXPECT_EQ(k.met_pont_pont({240050.0, 648050.0, 244050.0, 648050.0}), code::bad_arguments);
    ASSERT_EQ(rec_.messages().size(), 1);
    EXPECT_EQ(rec_.messages().at(0).text,
              QStringLiteral("!Hiba! Rossz paraméter átadás a met_pont_pont rutinnak!\r\nSzólj a fejlesztőnek!"));
    EXPECT_EQ(rec_.messages().at(0).title, QStringLiteral("Figyelem"));
    EXPECT_EQ(rec_.messages().at(0).code, qaltin::ui::msg_warning);
}

TEST(TerrainClearance, LineOfSightOverASample)
{
    const double D = 2000, d = 1000;
    // The frequency that makes the first Fresnel radius 10 m at the middle.
    const double f = d * (D - d) / D / std::pow(10 / 17.3147, 2);
    // The rise of the Earth's curve at the middle of the path, flattened by the usual 4/3 factor
    // for refraction: about 0.06 m here.
    const double bulge = d * (D - d) / 1.3333333333333333 / 12756000;
    const double level = 95 + bulge;  // 5 m over the 90 m terrain and the bulge
    // The 500 m height at 1900 m would block the line if it counted. It lies 100 m before the far
    // end, no further than the 100 passed below, and is left out together with the sample at the
    // start.
    const std::vector<profile_sample> samples{
        {0, {}, {3, 90, true}}, {d, {}, {4096, 90, true}}, {1900, {}, {3, 500, true}}};
    const clearance c = line_of_sight(samples, level, level, D, 100, f);
    // The clearance is given in Fresnel radii: 5 m over the ground divided by 10 m.
    EXPECT_NEAR(c.ground, 0.5, 1e-9);
    // The clutter takes 8 of the 5 m, and (5 - 8) / 10 = -0.3: a negative value means the line
    // runs below the top of the cover.
    EXPECT_NEAR(c.cover, -0.3, 1e-9);  // 8 m of clutter for the cover 4096

    const std::vector<profile_sample> mountain{{0, {}, {3, 90, true}}, {d, {}, {3, 5000, true}}};
    const clearance blocked = line_of_sight(mountain, level, level, D, 100, f);
    // The line passes some 4900 m under the peak, about -490 radii. The result is held at -99.9,
    // which still fits the five characters of the report columns.
    EXPECT_EQ(blocked.ground, -99.9);
    EXPECT_EQ(blocked.cover, -99.9);
}

TEST_F(TerrainDtmkezelo, ClearanceReportOfPairs)
{
    dtmkezelo k;
    point_to_model(k);
    // A database that was not opened is refused with a code and one message before a row is read.
    EXPECT_EQ(k.zavreport_atlatas(db::database()), code::zavreport_not_open);
    ASSERT_EQ(rec_.messages().size(), 1);
    EXPECT_EQ(rec_.messages().at(0).text,
              QStringLiteral("!Hiba! Nincs megnyitva a szükséges zavreport.dbf tábla!\r\nSzólj a fejlesztőnek!"));

    auto db = db::database::open(db::directory_tables_path(dirs_->work()));
    ASSERT_TRUE(db.ok());
    const db::table_def zav = table("zavreport", {{"tx_eovx", "N 10.1"},
                                                  {"tx_eovy", "N 10.1"},
                                                  {"rx_eovx", "N 10.1"},
                                                  {"rx_eovy", "N 10.1"},
                                                  {"tx_allomasnev", "C 30"},
                                                  {"rx_allomasnev", "C 30"},
                                                  {"tx_hant", "N 5.1"},
                                                  {"rx_hant", "N 5.1"},
                                                  {"tx_frekvencia", "N 11.5"},
                                                  {"rx_frekvencia", "N 11.5"},
                                                  {"atl43_fold", "N 5.1"},
                                                  {"atl43_fed", "N 5.1"}});
    // The work directory outlives the single test, and rows left in an older table would upset the
    // counts and the order checked below.
    ASSERT_TRUE(db->drop_table(zav.name).ok());
    ASSERT_TRUE(db->create_table(zav).ok());
    // Four hops due north from one station, from 150 m to 12 km, chosen to show the shortcut for
    // very short hops and the different steps.
    for (const double north : {150.0, 900.0, 7000.0, 12000.0})
        ASSERT_TRUE(db->insert(zav, {{QStringLiteral("tx_eovx"), 240050.0},
                                     {QStringLiteral("tx_eovy"), 648050.0},
                                     {QStringLiteral("rx_eovx"), 240050.0 + north},
                                     {QStringLiteral("rx_eovy"), 648050.0},
                                     {QStringLiteral("tx_allomasnev"), QStringLiteral("Adó")},
                                     {QStringLiteral("rx_allomasnev"), QStringLiteral("Vevő")},
                                     {QStringLiteral("tx_hant"), 30.0},
                                     {QStringLiteral("rx_hant"), 30.0},
                                     {QStringLiteral("tx_frekvencia"), 900.0},
                                     {QStringLiteral("rx_frekvencia"), 0.0}})
                        .ok());
    rec_.clear();
    // The count leaves out the 150 m hop, which gets the upper limit of 99.9 without a profile.
    EXPECT_EQ(k.zavreport_atlatas(*db), 3);
    EXPECT_EQ(k.ret_valasz, 0);
    EXPECT_TRUE(rec_.saw(QStringLiteral("Terepmetszet készítés Adó <---> Vevőközött...")));
    const auto results = rows(dirs_->work(), QStringLiteral("SELECT atl43_fold, atl43_fed FROM zavreport ORDER BY rowid"));
    ASSERT_EQ(results.size(), 4);
    EXPECT_EQ(results.at(0), (QVariantList{99.9, 99.9}));
    // 30 m masts over level ground: at the middle of the 900 m hop the first Fresnel radius
    // at 900 MHz is 8.66 m, so the line clears it 3.5 times; the 15 m clutter of a low cover
    // code leaves 1.7. Longer hops have wider zones and more bulge.
    EXPECT_EQ(results.at(1), (QVariantList{3.5, 1.7}));
    // Starts at the third row, since each row is compared with the one before and the first holds
    // the limit value. Within a row the clutter must leave less clearance than the bare ground.
    for (int i = 2; i < 4; ++i) {
        EXPECT_LT(results.at(i).at(0).toDouble(), results.at(i - 1).at(0).toDouble()) << i;
        EXPECT_LT(results.at(i).at(1).toDouble(), results.at(i).at(0).toDouble()) << i;
    }
    const auto steps = rows(dirs_->work(), QStringLiteral("SELECT lepeskoz FROM dtmmetszeth ORDER BY dtmmethid"));
    // The step grows with the length: 50 m for the 900 m hop, 200 m for 7 km and 500 m for 12 km.
    // Three headers for four pairs confirm that the shortest had no profile.
    EXPECT_EQ(steps, (QList<QVariantList>{{50}, {200}, {500}}));
}

TEST_F(TerrainDtmkezelo, ProfilesOfALinkTableReplaceTheirSamples)
{
    dtmkezelo k;
    point_to_model(k);
    auto db = db::database::open(db::directory_tables_path(dirs_->work()));
    ASSERT_TRUE(db.ok());
    // Other runs may have left these tables in the shared directory, and the call below has to
    // find them missing.
    for (const char* t : {"ppcalculh", "ppcalcult", "allomas"})
        ASSERT_TRUE(db->drop_table(QLatin1String(t)).ok());
    EXPECT_EQ(k.met_ppcalculh(*db), code::tables_not_open);
    EXPECT_TRUE(rec_.saw(QStringLiteral("!Hiba! Nincsenek megnyitva szükséges táblák!")));

    const db::table_def links = table("ppcalculh", {{"ppcalchid", "I"}, {"kpallid", "I"}, {"vpallid", "I"}, {"lepeskoz", "N 8.1"}});
    const db::table_def samples = table("ppcalcult", {{"ppcalchid", "I"}, {"tavolsag", "I"}, {"fedettseg", "I"}, {"tfmag", "N 6.1"}, {"hun", "L"}});
    const db::table_def stations = table("allomas", {{"allomasid", "I"}, {"allomasnev", "C 30"}, {"eovx", "N 10.1"}, {"eovy", "N 10.1"}});
    for (const auto* def : {&links, &samples, &stations})
        ASSERT_TRUE(db->create_table(*def).ok());
    // ASSERT_TRUE inside a lambda leaves just the lambda, so a failed insert does not end the test
    // by itself. The HasFatalFailure check after the inserts does that.
    const auto put = [&](const db::table_def& def, const QVariantMap& row) {
        auto id = db->insert(def, row);
        ASSERT_TRUE(id.ok()) << def.name.toStdString() << ": " << id.error().toStdString();
    };
    put(stations, {{QStringLiteral("allomasid"), 1}, {QStringLiteral("allomasnev"), QStringLiteral("Egyik")},
                   {QStringLiteral("eovx"), 240050.0}, {QStringLiteral("eovy"), 648050.0}});
    put(stations, {{QStringLiteral("allomasid"), 2}, {QStringLiteral("allomasnev"), QStringLiteral("Másik")},
                   {QStringLiteral("eovx"), 242050.0}, {QStringLiteral("eovy"), 648050.0}});
    put(links, {{QStringLiteral("ppcalchid"), 10}, {QStringLiteral("kpallid"), 1}, {QStringLiteral("vpallid"), 2},
                {QStringLiteral("lepeskoz"), 500.0}});
    // A link to a station that is not on file keeps what it had.
    put(links, {{QStringLiteral("ppcalchid"), 11}, {QStringLiteral("kpallid"), 1}, {QStringLiteral("vpallid"), 9},
                {QStringLiteral("lepeskoz"), 500.0}});
    // One sample for the link whose end station 9 is not on file. It must survive both runs, which
    // shows that old samples are deleted only where new ones can be made.
    put(samples, {{QStringLiteral("ppcalchid"), 11}, {QStringLiteral("tavolsag"), 0}});
    if (HasFatalFailure())
        return;

    const QString count = QStringLiteral("SELECT ppcalchid, COUNT(*) FROM ppcalcult GROUP BY ppcalchid ORDER BY ppcalchid");
    // The second run is the real check: if samples were added and not replaced, link 10 would have
    // twelve.
    for (int run = 0; run < 2; ++run) {
        // A link with an unknown station is passed over and does not turn the result into an
        // error.
        EXPECT_EQ(k.met_ppcalculh(*db), 0);
        // About 2 km: 0, 500 … 2000 and the end, on the 100 m ground.
        EXPECT_EQ(rows(dirs_->work(), count), (QList<QVariantList>{{10, 6}, {11, 1}})) << run;
    }
    EXPECT_TRUE(rec_.saw(QStringLiteral("Terepmetszet készítés Egyik <---> Másikközött...")));
}

}  // namespace
}  // namespace qaltin::geodesy::terrain
