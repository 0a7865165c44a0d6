// Antennas from the old reference pattern tables, from a second registry database, and the
// clean-up of antennas nothing uses.

#include "antenna_fixture.h"

#include "station/antenna/antenna_imports.h"

#include "geodesy/antenna_pattern.h"

#include "platform/text/text.h"

#include <QDir>

using namespace antenna_testing;

namespace {

qint64 antenna_field(const db::database& db, const QString& tipus, const QString& field)
{
    auto q = db.exec(QStringLiteral("SELECT \"%1\" FROM antenna WHERE tipus = ?").arg(field), {tipus});
    return q && q->next() ? q->value(0).toLongLong() : -1;
}

}  // namespace

TEST_F(AntennaRegister, OldTablesGiveTwoAntennasWithASharedCrossPolarPattern)
{
    QDir().mkpath(root + QStringLiteral("ref"));
    auto ref = db::database::open(db::directory_tables_path(root + QStringLiteral("ref")));
    ASSERT_TRUE(ref);
    const db::table_def& head = *geodesy::reference_catalogue().table(QStringLiteral("antenna"));
    const db::table_def& pts = *geodesy::reference_catalogue().table(QStringLiteral("antenna_irkar"));
    ASSERT_TRUE(ref->create_table(head));
    ASSERT_TRUE(ref->create_table(pts));
    for (const char* sik : {"0", "1"})
        for (const char* pol : {"0", "1", "2"}) {
            ASSERT_TRUE(ref->insert(head, {{QStringLiteral("akod"), QStringLiteral("K1")},
                                           {QStringLiteral("sik"), QString::fromLatin1(sik)},
                                           {QStringLiteral("pol"), QString::fromLatin1(pol)},
                                           {QStringLiteral("anttipus"), QStringLiteral("OLD ANT")},
                                           {QStringLiteral("fo_g"), 12.0},
                                           {QStringLiteral("a_nyereseg"), 0},
                                           {QStringLiteral("ehviszony"), 20.0},
                                           {QStringLiteral("frsav"), QStringLiteral("VHF")}}));
            const QString aksp = geodesy::aksp_key(QStringLiteral("K1"), QString::fromLatin1(sik), QString::fromLatin1(pol));
            for (auto [irany, value] : {std::pair{0.0, 12.0}, {180.0, 9.0}, {360.5, 12.0}})
                ASSERT_TRUE(ref->insert(pts, {{QStringLiteral("aksp"), aksp},
                                              {QStringLiteral("irany"), irany},
                                              {QStringLiteral("nyereseg"), value}}));
        }

    old_import_result r = import_regiantennadbf(reg().session(), ctx.radioenv);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.new_antennas, 2);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Feldolgozott antenna rekordok száma:2")));
    const db::database d = db();
    const QString h = QStringLiteral("K1_H"), v = QStringLiteral("K1_V");
    EXPECT_GT(antenna_field(d, h, QStringLiteral("irkarid_hor")), 0);
    EXPECT_GT(antenna_field(d, h, QStringLiteral("irkarid_ver")), 0);
    EXPECT_GT(antenna_field(d, v, QStringLiteral("irkarid_cross")), 0);
    EXPECT_EQ(antenna_field(d, h, QStringLiteral("irkarid_cross")), antenna_field(d, v, QStringLiteral("irkarid_cross")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT irkarid) FROM antennairkar")), 5);
    // 360.5 is stored at 360; the attenuation is fo_g less the old value.
    const qint64 hor = antenna_field(d, h, QStringLiteral("irkarid_hor"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid = ? AND irany = 360"), {hor}), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT csill FROM antennairkar WHERE irkarid = ? AND irany = 180"), {hor}), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iranyitott = 'D' AND polar = 'H' AND varians = 'Régi adatbázisból másolt' "
                                    "FROM antenna WHERE tipus = ?"),
                     {h}),
              1);
    const QString log = qaltin::text::decode(qaltin::testing::read_file(r.log_path), 1250);
    EXPECT_TRUE(log.startsWith(QStringLiteral("Antenna: OLD ANT")));
    EXPECT_TRUE(log.contains(QStringLiteral("      Nem tudtam beolvasni a függőlegessíkhoz tartozó keresztpolarizációs karakterisztikát,\r\n"
                                            "mert már korábban lett egy ilyen beolvasva.")));

    // A second run makes no antenna and stores no pattern again.
    const qint64 rows = scalar(QStringLiteral("SELECT count(*) FROM antennairkar"));
    r = import_regiantennadbf(reg().session(), ctx.radioenv);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.new_antennas, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar")), rows);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna")), 2);
    EXPECT_EQ(antenna_field(d, h, QStringLiteral("irkarid_hor")), hor);
}

TEST_F(AntennaRegister, OldTablesMissingShowTheMessage)
{
    rec.clear();
    EXPECT_FALSE(import_regiantennadbf(reg().session(), ctx.radioenv).opened);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs meg az összes régi antenna tábla")));
}

TEST_F(AntennaRegister, CopyFromASecondRegistryCopiesSharedPatternsOnce)
{
    const QString other_dir = root + QStringLiteral("other");
    QDir().mkpath(other_dir);
    auto other = db::database::open(db::container_path(other_dir, QStringLiteral("qorqev")));
    ASSERT_TRUE(other);
    const db::table_def& ant = reg().session().def(QStringLiteral("antenna"));
    const db::table_def& irkar = reg().session().def(QStringLiteral("antennairkar"));
    ASSERT_TRUE(other->create_table(ant));
    ASSERT_TRUE(other->create_table(irkar));
    ASSERT_TRUE(other->insert(ant, {{QStringLiteral("nev"), QStringLiteral("SRC")}, {QStringLiteral("tipus"), QStringLiteral("T")},
                                    {QStringLiteral("irkarid_hor"), 7}, {QStringLiteral("irkarid_ver"), 7},
                                    {QStringLiteral("irkarid_cross"), 9}}));
    ASSERT_TRUE(other->insert(ant, {{QStringLiteral("nev"), QStringLiteral("HERE")}, {QStringLiteral("tipus"), QStringLiteral("T")}}));
    for (double d : {0.0, 90.0, 180.0})
        ASSERT_TRUE(other->insert(irkar, {{QStringLiteral("irkarid"), 7}, {QStringLiteral("irany"), d}, {QStringLiteral("csill"), d / 10}}));
    save_new(QStringLiteral("HERE"), QStringLiteral("T"));

    int ticked_in_advance = -1;
    const antenna_tick_list tick = [&](const db::database& list, bool del) {
        EXPECT_FALSE(del);
        auto q = list.exec(QStringLiteral("SELECT count(*) FROM tmpantennalist WHERE masol"));
        ticked_in_advance = q && q->next() ? q->value(0).toInt() : -1;
        return 1;
    };
    const QString chosen = other_dir + QStringLiteral("/qorqev.dbc");
    EXPECT_EQ(import_qelmo3_antennadbf(reg().session(), ctx.radioenv, chosen, tick), 1);
    EXPECT_EQ(ticked_in_advance, 1);  // only the antenna the registry lacks
    const db::database d = db();
    auto q = d.exec(QStringLiteral("SELECT irkarid_hor, irkarid_ver, irkarid_cross FROM antenna WHERE nev = 'SRC'"));
    ASSERT_TRUE(q && q->next());
    EXPECT_GT(q->value(0).toLongLong(), 0);
    EXPECT_EQ(q->value(0).toLongLong(), q->value(1).toLongLong());
    EXPECT_EQ(q->value(2).toLongLong(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar")), 3);

    // The current database as the source changes nothing.
    rec.clear();
    const QString own = db().path().left(db().path().size() - 3) + QStringLiteral(".dbc");
    EXPECT_LT(import_qelmo3_antennadbf(reg().session(), ctx.radioenv, own, tick), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Te kis ravasz!")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna")), 2);
}

TEST_F(AntennaRegister, CleanUpOffersOnlyAntennasNothingUses)
{
    QList<qint64> ids;
    for (const char* name : {"CELL", "KOORD", "EQUIP", "FREE"}) {
        reg().new_record();
        ids.append(save_new(QString::fromLatin1(name), QStringLiteral("T")));
    }
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO cella (siteid, antid) VALUES (1, ?)"), {ids[0]}));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO koordall (koordallid, antid) VALUES (1, ?)"), {ids[1]}));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO berendezes (tipus, antid) VALUES ('B', ?)"), {ids[2]}));
    QList<qint64> offered;
    const antenna_tick_list tick = [&](const db::database& list, bool del) {
        EXPECT_TRUE(del);
        auto q = list.exec(QStringLiteral("SELECT antid FROM tmpantennalist"));
        while (q && q->next())
            offered.append(q->value(0).toLongLong());
        list.exec(QStringLiteral("UPDATE tmpantennalist SET masol = 1"));
        return 1;
    };
    EXPECT_EQ(delete_notusedantenna(reg().session(), ctx.radioenv, tick), 1);
    EXPECT_EQ(offered, QList<qint64>{ids[3]});
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna")), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna WHERE antid = ?"), {ids[3]}), 0);
}
