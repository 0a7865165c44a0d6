// The batch calculations on a small registry and a synthetic terrain tile: average ERP from
// the horizontal pattern (with the "no value" of a power past 999 W), ground heights and the
// twelve effective heights, link length and azimuth of fixed stations, the skips, the lines
// of the result text; and that a press of the button is one transaction.

#include "station/batch/hefferp_batch.h"
#include "station/registers/register_frame.h"

#include "geodesy/terrain/dtmkezelo.h"

#include "../geodesy/terrain_test_support.h"
#include "common/damaged_table.h"
#include "registry_test_env.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cmath>

using namespace qaltin;
using namespace qaltin::station;
namespace fx = qaltin::testing::terrain_fixture;

namespace {

// Runs the batch calculations end to end on a registry whose stations, cells and antennas each
// represent one case, then reads the stored values, the result text and the recorded messages.
// Setup fills the registry and a terrain model; each test creates a batch, switches calculations
// on or off, and presses the button by calling szamitasok(). Some tests replace the terrain
// function, so that averages and failures can be checked with chosen numbers. Others make a write
// or a read fail and verify that the whole run leaves no values behind.
std::string str(const QString& s)
{
    return s.toStdString();
}

// The station stands on a node 50 m above the level ground around it.
constexpr double hill_x = 240050, hill_y = 648050;
// The raised point lies 50 more in x and 50 less in y than the station coordinates above, yet the
// ground height expected at the station is 150. Move both pairs together, or the height tests lose
// their 150 and 50.
fx::point_values hill(double x, double y)
{
    return {3, x == 240100 && y == 648000 ? 150 : 100, true};
}

class HeffErp : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        // Everything below writes through this session, so it has to be open before the first
        // insert.
        session = std::make_unique<registry_session>(QStringLiteral("t_"));
        ASSERT_TRUE(session->open(ctx.radioenv));
        const qint64 partner = insert(QStringLiteral("partner"), {{QStringLiteral("partnerkod"), QStringLiteral("111111")}});
        net = insert(QStringLiteral("halozat"), {{QStringLiteral("pid_tulaj"), partner},
                                                {QStringLiteral("halozatkod"), QStringLiteral("HAL1")},
                                                {QStringLiteral("okiratszam"), QStringLiteral("OK1")}});
        const qint64 fixed = insert(QStringLiteral("halozat"), {{QStringLiteral("pid_tulaj"), partner},
                                                               {QStringLiteral("halozatkod"), QStringLiteral("MIKRO")},
                                                               {QStringLiteral("okiratszam"), QStringLiteral("OK2")}});
        // Both patterns are equal in all four directions, 3 dB down for the first and 0 dB for the
        // second, so the average can be worked out by hand.
        for (auto [irkarid, csill] : {std::pair{1, 3.0}, {2, 0.0}})
            for (double irany : {0.0, 90.0, 180.0, 270.0})
                insert(QStringLiteral("antennairkar"), {{QStringLiteral("irkarid"), irkarid}, {QStringLiteral("irany"), irany},
                                                        {QStringLiteral("csill"), csill}});
        const qint64 a3 = antenna(QStringLiteral("Három"), 1, QStringLiteral("IR"));
        const qint64 a0 = antenna(QStringLiteral("Nulla"), 2, QStringLiteral("IR"));
        // Neither of these antennas has a pattern. Only the directional one should be reported for
        // it, because ND marks the non-directional case.
        const qint64 plain = antenna(QStringLiteral("Sima"), 0, QStringLiteral("IR"));
        const qint64 nd = antenna(QStringLiteral("Kör"), 0, QStringLiteral("ND"));
        s1 = site(net, QStringLiteral("0001"), QStringLiteral("FB"), hill_x, hill_y);
        c_3db = cell(s1, QStringLiteral("három dB"), a3, 10, 0);
        c_0db = cell(s1, QStringLiteral("nulla"), a0, 10, 0);
        // 31 dB above a watt is 10^3.1, about 1259 W, which is past the 999 W limit.
        c_odd = cell(s1, QStringLiteral("fura"), a0, 31, 0);
        c_plain = cell(s1, QStringLiteral("sima"), plain, 0, 20);
        c_nd = cell(s1, QStringLiteral("kör"), nd, 0, 20);
        // This station has no class and no cell, so it serves both as the skipped station for
        // effective heights and as the missing-cell case for the ERP lines.
        s2 = site(net, QStringLiteral("0002"), QString(), hill_x, hill_y);
        // The only station with a nonzero rog_uid. Its cell gets an average of 7 below, while a
        // calculation would give 10, so an overwrite would show.
        s3 = site(net, QStringLiteral("0003"), QStringLiteral("FP"), hill_x, hill_y, 100);
        c_imported = cell(s3, QStringLiteral("import"), a0, 10, 0);
        ASSERT_TRUE(session->db().exec(QStringLiteral("UPDATE cella SET erpatlag = 7 WHERE cellaid = ?"), {c_imported}).ok());
        // The two ends differ by 3000 in x and 4000 in y, a 3-4-5 triangle giving 5 km and a plane
        // bearing of 53.13 degrees.
        fx1 = site(fixed, QStringLiteral("0004"), QStringLiteral("FX"), 250000, 650000);
        fx2 = site(fixed, QStringLiteral("0005"), QStringLiteral("FX"), 253000, 654000);
        fx1_cell = cell(fx1, QStringLiteral("a"), a0, 10, 0);
        fx2_cell = cell(fx2, QStringLiteral("b"), a0, 10, 0);
        // The link is stored in both directions, so that each station has a counter station to be
        // measured against.
        insert(QStringLiteral("sitekapcsolat"), {{QStringLiteral("siteid"), fx1}, {QStringLiteral("ellensiteid"), fx2}});
        insert(QStringLiteral("sitekapcsolat"), {{QStringLiteral("siteid"), fx2}, {QStringLiteral("ellensiteid"), fx1}});
        model.table_model({{97, QStringLiteral("t97")}}, hill);
    }
    void TearDown() override
    {
        // The session has to be released before the base class takes down the environment it was
        // opened in.
        session.reset();
        registry_env::TearDown();
    }
    qint64 insert(const QString& table, const QVariantMap& row)
    {
        // A failed insert is reported with its table and error but doesn't stop the test; the
        // caller then gets id 0.
        auto id = session->db().insert(session->def(table), row);
        EXPECT_TRUE(id) << str(table) << " " << str(id.error());
        return id ? *id : 0;
    }
    qint64 antenna(const QString& nev, int irkarid, const QString& iranyitott)
    {
        return insert(QStringLiteral("antenna"), {{QStringLiteral("nev"), nev}, {QStringLiteral("tipus"), QStringLiteral("T")},
                                                  {QStringLiteral("iranyitott"), iranyitott},
                                                  {QStringLiteral("irkarid_hor"), irkarid}});
    }
    qint64 site(qint64 halozatid, const QString& kod, const QString& osztaly, double x, double y, int rog_uid = 0)
    {
        return insert(QStringLiteral("site"), {{QStringLiteral("halozatid"), halozatid}, {QStringLiteral("allomaskod"), kod},
                                               {QStringLiteral("osztaly"), osztaly}, {QStringLiteral("eovx"), x},
                                               {QStringLiteral("eovy"), y}, {QStringLiteral("rog_uid"), rog_uid}});
    }
    qint64 cell(qint64 siteid, const QString& nev, qint64 antid, double erp, double pado)
    {
        return insert(QStringLiteral("cella"), {{QStringLiteral("siteid"), siteid}, {QStringLiteral("cellanev"), nev},
                                                {QStringLiteral("antid"), antid}, {QStringLiteral("erp"), erp},
                                                {QStringLiteral("pado"), pado}});
    }
    // Reads through registry_db() rather than the session, so it still works after a test has
    // closed the session. A failed query, a missing row and NULL all turn into 0 when converted to
    // a number, so an expected 0 means "nothing stored" here.
    QVariant value(const QString& sql, const QVariantList& binds = {}) const
    {
        auto q = registry_db().exec(sql, binds);
        return q && q->next() ? q->value(0) : QVariant();
    }
    double erpatlag(qint64 cellaid) const
    {
        return value(QStringLiteral("SELECT erpatlag FROM cella WHERE cellaid = ?"), {cellaid}).toDouble();
    }
    QList<std::pair<double, double>> heff_rows(qint64 siteid) const
    {
        QList<std::pair<double, double>> rows;
        // Sorting by direction fixes the row positions that the tests compare by index.
        auto q = registry_db().exec(QStringLiteral("SELECT irany, heff FROM siteheff WHERE siteid = ? ORDER BY irany"), {siteid});
        while (q && q->next())
            rows.append({q->value(0).toDouble(), q->value(1).toDouble()});
        return rows;
    }
    // The batch over every network, on the synthetic model.
    std::unique_ptr<qev_calc_kot_hefferp> batch(QVariantList args = {QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*")})
    {
        auto b = std::make_unique<qev_calc_kot_hefferp>(args);
        // The terrain directories must be set before szamitasok() is called, so that heights come
        // from the synthetic tile.
        b->dtm_options = {model.dtm(), model.ref(), model.work(), {}};
        return b;
    }

    std::unique_ptr<registry_session> session;
    fx::model_dirs model;
    qint64 net = 0, s1 = 0, s2 = 0, s3 = 0, fx1 = 0, fx2 = 0, fx1_cell = 0, fx2_cell = 0;
    qint64 c_3db = 0, c_0db = 0, c_odd = 0, c_plain = 0, c_nd = 0, c_imported = 0;
};

TEST_F(HeffErp, OpeningPatternsTakeTheOwnPartnerCodeAndAClosingStar)
{
    // The own partner code is set before construction because the constructor copies it into the
    // opening pattern. Without arguments the network pattern is a bare star.
    ctx.radioenv.fh_ceg_partnerkod = QStringLiteral("480480");
    qev_calc_kot_hefferp none;
    EXPECT_EQ(none.get_ekod, QStringLiteral("480480"));
    EXPECT_EQ(none.get_hkod, QStringLiteral("*"));
    // Trailing blanks are dropped before the star is added, and a pattern already ending in one
    // doesn't get a second. The partner code is left without a star.
    qev_calc_kot_hefferp given({QStringLiteral("111111"), QStringLiteral("HAL1  "), QStringLiteral("OK*")});
    EXPECT_EQ(given.get_ekod, QStringLiteral("111111"));
    EXPECT_EQ(given.get_hkod, QStringLiteral("HAL1*"));
    EXPECT_EQ(given.get_okiratszam, QStringLiteral("OK*"));
}

TEST_F(HeffErp, AverageErpFromTheHorizontalPatternAndItsLines)
{
    auto b = batch();
    // The ERP, ground height and effective height calculations are on by default, so a test for
    // one switches the others off. The link calculation is off until asked for.
    b->cb_calc_tfmag = b->cb_calc_heff = false;
    b->cb_modrec = true;
    b->szamitasok();
    // 10 dB less the pattern's 3 dB is 7 dB, and 10^0.7 is 5.01 W. With the 0 dB pattern the same
    // cell power stays 10 W.
    EXPECT_NEAR(erpatlag(c_3db), 5.01, 0.005);
    EXPECT_NEAR(erpatlag(c_0db), 10, 1e-9);
    EXPECT_NEAR(erpatlag(c_odd), -999.99, 1e-9) << "past 999 W: no value, not 0 W";
    // Without a pattern the average comes from pado: 20 dB is 10^2, or 100 W, although erp is 0 in
    // both cells.
    EXPECT_NEAR(erpatlag(c_plain), 100, 1e-9);
    EXPECT_NEAR(erpatlag(c_nd), 100, 1e-9);
    EXPECT_NEAR(erpatlag(c_imported), 7, 1e-9) << "an imported station keeps its values";
    const QString& t = b->szoveg;
    EXPECT_TRUE(t.startsWith(QStringLiteral("--- Kisugárzott teljesítmény átlagának kiszámítása ------------------------\r\n\r\n\n"
                                            "  Partner; hálózat: 111111; HAL1; OK1\r\n")))
        << str(t);
    EXPECT_TRUE(t.contains(QStringLiteral("  !!! Fura teljesítmény:  Partner; hálózat: 111111; HAL1; OK1; 0001\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("A(z) Sima/T antennának nincs rögzítve karakterisztika.\r\n")));
    EXPECT_FALSE(t.contains(QStringLiteral("A(z) Kör/T"))) << "a non-directional antenna needs no pattern";
    // The cell name after the slash is empty because the station has no cell at all.
    EXPECT_TRUE(t.contains(QStringLiteral("      A cellához nincs rögzítve antenna.  Áll.kód/cellanév: 0002/\r\n")));
    // Nine is eight real cells, five on s1, one on s3 and two on the fixed stations, plus the
    // empty row of s2, which is counted as well.
    EXPECT_TRUE(t.contains(QStringLiteral("\r\n") + QString(50, u'=') + QStringLiteral("\r\n    Összesen 9 darab cella rekord ellenőrizve.\r\n\r\n\n")))
        << str(t);
}

TEST_F(HeffErp, GroundAndEffectiveHeightsFromTheTerrainModel)
{
    // Three directions exist beforehand with a wrong height of 1. Directions 0 and 30 belong to
    // the twelve; 10 is an extra one that must also be recalculated.
    ASSERT_TRUE(session->db()
                    .exec(QStringLiteral("INSERT INTO siteheff (siteid, irany, heff) VALUES (?, 0, 1), (?, 10, 1), (?, 30, 1)"),
                          {s1, s1, s1})
                    .ok());
    auto b = batch();
    b->cb_calc_erp = false;
    b->szamitasok();
    EXPECT_EQ(value(QStringLiteral("SELECT tfmag FROM site WHERE siteid = ?"), {s1}).toInt(), 150);
    // Ten missing directions are added to the three stored ones, making 13 rows without
    // duplicates. Each is the station's 150 m less the 100 m around it.
    QList<std::pair<double, double>> want{{0, 50}, {10, 50}};
    for (int d = 30; d <= 330; d += 30)
        want.append({double(d), 50});
    EXPECT_EQ(heff_rows(s1), want);
    EXPECT_EQ(value(QStringLiteral("SELECT heffatlag FROM site WHERE siteid = ?"), {s1}).toDouble(), 50);
    EXPECT_TRUE(heff_rows(s2).isEmpty()) << "a station outside the central classes is left alone";
    // This is the station whose ERP average is protected; the protection doesn't extend to its
    // effective heights.
    EXPECT_EQ(heff_rows(s3).size(), 12) << "an FP station is central";
    // With ERP switched off the text keeps its opening line and the headings are appended, whereas
    // an ERP run starts the text with its own heading.
    EXPECT_TRUE(b->szoveg.startsWith(QStringLiteral("Futási eredmények kijelzése\r\n\n--- Tf.magasság értékek számítása")))
        << str(b->szoveg);
    EXPECT_TRUE(rec.saw(QStringLiteral("Heff számítás. Állomás azonosító:111111; HAL1; OK1; 0001")));
    EXPECT_TRUE(rec.saw(QStringLiteral("Befejeztem a számításokat!")));
}

TEST_F(HeffErp, OnlyTheTwelveDirectionsAreAveragedAndNegativeHeightsCountAsZero)
{
    ASSERT_TRUE(session->db().exec(QStringLiteral("INSERT INTO siteheff (siteid, irany, heff) VALUES (?, 10, 0)"), {s1}).ok());
    auto b = batch();
    b->cb_calc_erp = b->cb_calc_tfmag = false;
    // Replacing the terrain function gives each direction a different height: -1 at 0 degrees, 0
    // at 10, 2 at 30 and up to 32 at 330. A wrong choice of directions therefore changes the
    // average.
    b->terrain.heff = [](geodesy::eov_point, double direction) {
        geodesy::terrain::dtm_vez_result r;
        r.ok = true;
        r.heff = direction / 10 - 1;
        return r;
    };
    b->szamitasok();
    const auto rows = heff_rows(s1);
    ASSERT_EQ(rows.size(), 13);
    EXPECT_EQ(rows[1], (std::pair<double, double>{10, 0}));
    // The negative height is stored as it is; it becomes zero only in the average.
    EXPECT_EQ(rows[0], (std::pair<double, double>{0, -1}));
    // (0 + 2 + 5 + … + 32) / 12
    EXPECT_NEAR(value(QStringLiteral("SELECT heffatlag FROM site WHERE siteid = ?"), {s1}).toDouble(), 15.58, 1e-9);
}

TEST_F(HeffErp, ATerrainFailureStopsOnlyItsCalculation)
{
    // A known average is stored first, so that the test can tell an untouched value from one
    // computed from only two directions.
    ASSERT_TRUE(session->db().exec(QStringLiteral("UPDATE site SET heffatlag = 9 WHERE siteid = ?"), {s1}).ok());
    auto b = batch();
    b->cb_calc_erp = b->cb_calc_tfmag = false;
    b->cb_calc_antir = true;
    int calls = 0;
    b->terrain.heff = [&](geodesy::eov_point, double) {
        geodesy::terrain::dtm_vez_result r;
        // The counter runs across calls, so exactly the first two directions succeed and the third
        // ends the effective height calculation.
        r.ok = ++calls <= 2;
        r.heff = 20;
        r.dtmret.status = r.ok ? QStringLiteral("   20") : QStringLiteral("!Hiba! Hiányos a terepadatbázis!");
        return r;
    };
    b->szamitasok();
    EXPECT_TRUE(rec.saw(QStringLiteral("!Hiba! Hiányos a terepadatbázis!")));
    // Missing terrain isn't treated like a failed write: the run goes on and is saved, including
    // the two finished directions.
    EXPECT_EQ(heff_rows(s1).size(), 2) << "the rows written before stay";
    EXPECT_EQ(value(QStringLiteral("SELECT heffatlag FROM site WHERE siteid = ?"), {s1}).toDouble(), 9);
    EXPECT_NEAR(value(QStringLiteral("SELECT szolgsug FROM site WHERE siteid = ?"), {fx1}).toDouble(), 5.0, 1e-9)
        << "the link calculation still runs";
}

TEST_F(HeffErp, LinkedFixedStationsGetDistanceAndBearingTowardsEachOther)
{
    auto b = batch();
    b->cb_calc_erp = b->cb_calc_tfmag = b->cb_calc_heff = false;
    b->cb_calc_antir = true;
    b->szamitasok();
    EXPECT_NEAR(value(QStringLiteral("SELECT szolgsug FROM site WHERE siteid = ?"), {fx1}).toDouble(), 5.0, 1e-9);
    EXPECT_NEAR(value(QStringLiteral("SELECT szolgsug FROM site WHERE siteid = ?"), {fx2}).toDouble(), 5.0, 1e-9);
    // The bearings of the terrain geometry: near the plane's 53.13° and its reverse, with the
    // meridians' convergence between the two ends.
    const auto bearing = [](double x1, double y1, double x2, double y2) {
        geodesy::terrain::dtmkezelo g;
        g.kpeovx = x1;
        g.kpeovy = y1;
        g.vpeovx = x2;
        g.vpeovy = y2;
        EXPECT_TRUE(g.calcul_kpxyvpxy_irtav());
        return std::round(g.ok_irany * 100) / 100;
    };
    const double there = value(QStringLiteral("SELECT azimut FROM cella WHERE cellaid = ?"), {fx1_cell}).toDouble();
    const double back = value(QStringLiteral("SELECT azimut FROM cella WHERE cellaid = ?"), {fx2_cell}).toDouble();
    EXPECT_DOUBLE_EQ(there, bearing(250000, 650000, 253000, 654000));
    EXPECT_DOUBLE_EQ(back, bearing(253000, 654000, 250000, 650000));
    EXPECT_NEAR(there, 53.13, 0.2);
    // The reverse bearing is 53.13 plus 180 degrees.
    EXPECT_NEAR(back, 233.13, 0.2);
    EXPECT_TRUE(b->szoveg.contains(QStringLiteral("--- Fix áll. ant.irányok számítása -------------------\r\n\r\n\n"
                                                  "  Partner; hálózat: 111111; HAL1; OK1\r\n  Partner; hálózat: 111111; MIKRO; OK2\r\n")))
        << str(b->szoveg);
}

TEST_F(HeffErp, NoMatchEndsAfterTheErpLineOrLeavesOnlyHeadings)
{
    auto b = batch({QStringLiteral("999999"), QStringLiteral("*"), QStringLiteral("*")});
    b->szamitasok();
    // The ERP calculation finds no cells and ends the run, so the ground height heading never
    // appears even though that calculation is on.
    EXPECT_TRUE(b->szoveg.endsWith(QStringLiteral("\r\nNincs adat a szűrő szerinti kódokon!\r\n"))) << str(b->szoveg);
    EXPECT_FALSE(b->szoveg.contains(QStringLiteral("Tf.magasság")));

    b->cb_calc_erp = false;
    // Without ERP the run appends to the existing text, so the earlier output has to be cleared
    // for the exact comparison below.
    b->szoveg.clear();
    b->szamitasok();
    EXPECT_EQ(b->szoveg, QStringLiteral("\r\n\n--- Tf.magasság értékek számítása -------------------\r\n\r\n\n"
                                        "\r\n\n--- Heff értékek számítása ----------------------\r\n\r\n\n"));
}

TEST_F(HeffErp, AFailedWriteUndoesTheWholePressAndSaysSo)
{
    // The average height is written after the ERP averages, the ground height and the direction
    // rows of s1. Failing at that point leaves all three kinds of earlier writes to be undone.
    ASSERT_TRUE(session->db()
                    .exec(QStringLiteral("CREATE TRIGGER t_no_heff BEFORE UPDATE OF heffatlag ON site "
                                         "BEGIN SELECT RAISE(ABORT, 'a lemez megtelt'); END"))
                    .ok());
    auto b = batch();
    b->szamitasok();
    EXPECT_EQ(erpatlag(c_3db), 0) << "the averages written before the failure are undone";
    EXPECT_EQ(value(QStringLiteral("SELECT tfmag FROM site WHERE siteid = ?"), {s1}).toInt(), 0);
    EXPECT_TRUE(heff_rows(s1).isEmpty());
    // One message is expected for the whole run, not one per station, and it carries the
    // database's own error text.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Hiba"));
    EXPECT_TRUE(rec.messages()[0].text.startsWith(
        QStringLiteral("Sikertelen írás a nyilvántartásba, a számítások eredménye nem került mentésre!")));
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("a lemez megtelt"))) << str(rec.messages()[0].text);
}

// The patterns' table damaged on the disk: its rows cannot be read, though the registry
// opens. No pattern is taken for none: the run stops, names the table, and keeps nothing it
// computed.
TEST_F(HeffErp, ATableThatCannotBeReadStopsTheRunAndKeepsNothing)
{
    // All handles to the registry are closed before its file is damaged, so the batch has to open
    // it again and read the damaged content.
    session.reset();
    shell::dbc_workspace::instance().close_all();
    qaltin::testing::damaged_table damaged;
    damaged.damage(db::container_path(root + QStringLiteral("data"), QStringLiteral("qorqev")), QStringLiteral("antennairkar"));
    // A fatal assertion inside the helper only returns from the helper, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    auto b = batch();
    b->szamitasok();
    // The batch and its workspace are released before checking, so the values below are read from
    // what was really kept in the registry.
    b.reset();
    shell::dbc_workspace::instance().close_all();
    EXPECT_EQ(erpatlag(c_3db), 0) << "an average was kept from a run that could not read its table";
    EXPECT_EQ(value(QStringLiteral("SELECT tfmag FROM site WHERE siteid = ?"), {s1}).toInt(), 0);
    EXPECT_TRUE(heff_rows(s1).isEmpty());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(
        QStringLiteral("Sikertelen olvasás a nyilvántartásból, a számítások eredménye nem került mentésre!")))
        << str(rec.messages()[0].text);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("A(z) antennairkar tábla nem olvasható"))) << str(rec.messages()[0].text);
}

TEST_F(HeffErp, WithoutTheSaveRightNothingIsWritten)
{
    // The right is lowered after setup, which still needs to write. A permitted run would store 10
    // for this cell, so 0 shows that the refusal came before any write.
    ctx.cur_user.jog = 1;
    auto b = batch();
    b->szamitasok();
    EXPECT_EQ(erpatlag(c_0db), 0);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Bocsi"));
}

TEST_F(HeffErp, AntennaCheckListsWhatIsMissingAndWritesNothing)
{
    auto b = batch();
    b->check_antenna();
    // The check reports the same gaps as the ERP run but lays them out differently: the network
    // line isn't indented, and the missing antenna line has four leading blanks, not six.
    EXPECT_TRUE(b->szoveg.startsWith(QStringLiteral("--- Cellák és antennák kitöltöttségének ellenőrzése "
                                                    "------------------------------\r\n\r\n\nPartner; hálózat: 111111; HAL1; OK1\r\n")))
        << str(b->szoveg);
    EXPECT_TRUE(b->szoveg.contains(QStringLiteral("\r\n    A cellához nincs rögzítve antenna.  Áll.kód/cellanév: 0002/\r\n")));
    EXPECT_TRUE(b->szoveg.contains(QStringLiteral("\r\nA(z) Sima/T antennának nincs rögzítve karakterisztika.\r\n")));
    EXPECT_EQ(erpatlag(c_0db), 0);
}

}  // namespace
