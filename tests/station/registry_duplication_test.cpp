#include "station/registry/registry_duplication.h"

#include "registry_sheet_env.h"

#include "platform/db/field_rules.h"

using namespace qaltin;
using namespace qaltin::station;
using namespace qaltin::station::registry;

namespace {

class RegistryDuplication : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        qaltin::testing::registry_sheet_env::SetUp();
        owner = insert(QStringLiteral("partner"), {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        net = insert(QStringLiteral("halozat"), {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner},
                                                 {"szolgalat", "1"}, {"alszolgalat", "100"}});
        a = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0007"}, {"allomasnev", "Egy"}, {"varos", "Eger"},
                                            {"utca", "Fő u."}, {"hazszam", "1"}, {"eovx", 250000}, {"eovy", 700000}});
        b = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0008"}, {"allomasnev", "Kettő"}});
        const qint64 other_net = insert(QStringLiteral("halozat"), {{"halozatkod", "000999"}, {"okiratszam", "X"}, {"pid_tulaj", owner}});
        outside = insert(QStringLiteral("site"), {{"halozatid", other_net}, {"allomaskod", "0001"}, {"allomasnev", "Kint"}});
        insert(QStringLiteral("sitekapcsolat"), {{"siteid", a}, {"ellensiteid", b}});
        insert(QStringLiteral("sitekapcsolat"), {{"siteid", b}, {"ellensiteid", a}});
        insert(QStringLiteral("sitekapcsolat"), {{"siteid", a}, {"ellensiteid", outside}});
        const qint64 cell = insert(QStringLiteral("cella"), {{"siteid", a}, {"cellanev", "Nyugat"}, {"azimut", 90}, {"elevacio", -2}});
        insert(QStringLiteral("cella"), {{"siteid", a}, {"cellanev", "Kelet"}, {"azimut", 270}});
        insert(QStringLiteral("cella"), {{"siteid", a}, {"cellanev", "Fel"}, {"azimut", 0}});
        insert(QStringLiteral("cellasugarzas"), {{"cellaid", cell}, {"irany", 0}});
        const qint64 f1 = insert(QStringLiteral("frekvencia"), {{"cellaid", cell}, {"afr", 450.1}, {"vfr", 460.1}, {"txsavsz", 12500}});
        insert(QStringLiteral("frekvencia"), {{"cellaid", cell}, {"afr", 99.5}, {"vfr", 99.5}});
        insert(QStringLiteral("frekvencia_bc"), {{"frid", f1}, {"prg_nev", "Kossuth"}});
        insert(QStringLiteral("csatornanev"), {{"csatnev", "K-12"}, {"afr", 450.1}, {"vfr", 460.1}, {"txsavsz", 12500}});
        insert(QStringLiteral("siteheff"), {{"siteid", a}, {"irany", 0}, {"heff", 12}});
        insert(QStringLiteral("jarmu"), {{"halozatid", net}, {"sh_name", "Hajó"}});
        rec.clear();
    }

    qint64 owner = 0, net = 0, a = 0, b = 0, outside = 0;
};

}  // namespace

TEST_F(RegistryDuplication, ANetworkIsCopiedWithItsStationsLinkedToEachOther)
{
    registry_sheet s(session);
    s.database_read(net, a);
    const network_copy_result r = halozat_duplikalas(s, worker);
    ASSERT_TRUE(r.copied);
    EXPECT_EQ(r.summary, QStringLiteral("Hálózat másolását befejeztem.  Az átmásolt rekordok száma:\r\n"
                                        "  1 db hálózat ;\r\n  2 db site ;\r\n  1 db heff ;\r\n  3 db site kapcsolat ;\r\n"
                                        "  3 db cella ;\r\n  2 db freki ;\r\n  1 db freki_bc ;\r\n"));
    const qint64 copy = s.ohalozat.value(QStringLiteral("halozatid")).toLongLong();
    EXPECT_NE(copy, net);
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("okiratszam")).toString(), QStringLiteral("Copy_OK-1"));
    EXPECT_EQ(s.osite.value(QStringLiteral("allomaskod")).toString(), QStringLiteral("0007"));
    const qint64 a2 = s.osite.value(QStringLiteral("siteid")).toLongLong();
    // The copies point to each other; the outside link still points outside.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat k JOIN site s ON s.siteid = k.ellensiteid "
                                   "WHERE k.siteid = ? AND s.halozatid = ?"),
                    {a2, copy}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE siteid = ? AND ellensiteid = ?"), {a2, outside}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM jarmu")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cellasugarzas")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT rog_uid FROM halozat WHERE halozatid = ?"), {copy}), 7);

    // A full-length document number keeps its first 15 characters after "Copy_".
    ASSERT_TRUE(session.db().exec(QStringLiteral("UPDATE halozat SET okiratszam = ? WHERE halozatid = ?"),
                                  {QStringLiteral("12345678901234567890"), copy}));
    ASSERT_TRUE(halozat_duplikalas(s, worker).copied);
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("okiratszam")).toString(), QStringLiteral("Copy_123456789012345"));
}

TEST_F(RegistryDuplication, AStoppedOrFailedCopyLeavesNothing)
{
    registry_sheet s(session);
    s.database_read(net, a);
    const qint64 sites = count(QStringLiteral("SELECT count(*) FROM site"));
    int asked = 0;
    EXPECT_FALSE(halozat_duplikalas(s, worker, [&] { return ++asked == 2; }).copied);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), sites);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 2);

    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER spoil BEFORE INSERT ON cella BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    rec.clear();
    EXPECT_FALSE(halozat_duplikalas(s, worker).copied);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem tudtam elmenteni a duplikált cella adatait!")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 2);
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("halozatid")).toLongLong(), net);

    shell::dolgozo reader;
    rec.clear();
    EXPECT_FALSE(halozat_duplikalas(s, reader).copied);
    EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal rendelkező")));
}

TEST_F(RegistryDuplication, StationsInMemoryAndTheirCounterStations)
{
    registry_sheet s(session);
    s.database_read(net, a);
    dup_site_in_memory(s);
    EXPECT_EQ(s.osite.value(QStringLiteral("siteid")).toLongLong(), 0);
    EXPECT_EQ(s.osite.value(QStringLiteral("allomaskod")).toString(), QStringLiteral("0008"));
    EXPECT_EQ(s.osite.value(QStringLiteral("allomasnev")).toString(), QStringLiteral("Egy"));
    for (const sheet_row& c : s.cells)
        EXPECT_LT(c.id(QStringLiteral("cellaid")), 0);
    ASSERT_EQ(s.frequencies.size(), 2);
    EXPECT_EQ(s.frequencies[0].id(QStringLiteral("frid")), -2);
    EXPECT_EQ(s.links.size(), 2);
    // Saving it leaves the source station's rows as they were.
    s.osite.insert(QStringLiteral("darabszam"), 1);
    s.osite.insert(QStringLiteral("allomaskod"), QStringLiteral("0009"));
    ASSERT_TRUE(s.adatmentes(worker).saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cella WHERE siteid = ?"), {a}), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cella")), 6);

    registry_sheet t(session);
    t.database_read(net, a);
    dup_site_ellenall_in_memory(t);
    ASSERT_EQ(t.links.size(), 1);
    EXPECT_EQ(t.links[0].id(QStringLiteral("ellen_sid")), a);
    EXPECT_EQ(t.links[0].values.value(QStringLiteral("allomaskod")).toString(), QStringLiteral("0007"));
    QHash<QString, std::pair<double, double>> cells;
    for (const sheet_row& c : t.cells)
        cells.insert(c.values.value(QStringLiteral("cellanev")).toString(),
                     {c.values.value(QStringLiteral("azimut")).toDouble(), c.values.value(QStringLiteral("elevacio")).toDouble()});
    EXPECT_EQ(cells.value(QStringLiteral("Nyugat")), (std::pair<double, double>{270, 2}));
    EXPECT_EQ(cells.value(QStringLiteral("Kelet")).first, 90);
    EXPECT_EQ(cells.value(QStringLiteral("Fel")).first, 0);
    bool swapped = false, simplex = false;
    for (const sheet_row& f : t.frequencies) {
        const double afr = f.values.value(QStringLiteral("afr")).toDouble();
        if (afr == 460.1) {
            swapped = true;
            EXPECT_DOUBLE_EQ(f.values.value(QStringLiteral("vfr")).toDouble(), 450.1);
            EXPECT_EQ(f.values.value(QStringLiteral("csatnev")).toString(), QStringLiteral("K-12"));
            EXPECT_LT(f.id(QStringLiteral("frid")), 0);
        }
        if (afr == 99.5) {
            simplex = true;
            EXPECT_GT(f.id(QStringLiteral("frid")), 0);  // unchanged
        }
    }
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(simplex);
    EXPECT_EQ(next_station_code(QStringLiteral("9999")), QStringLiteral("0000"));
    EXPECT_EQ(next_station_code(QStringLiteral("xx")), QStringLiteral("0001"));
}

TEST_F(RegistryDuplication, LinksAreResolvedByCodesAndAttachedOnce)
{
    registry_sheet s(session);
    s.database_read(net, b);
    ASSERT_EQ(s.links.size(), 1);
    // Exact codes of a stored station fill the row; unknown codes mark it -1.
    sheet_row row = store_memvar_of_tmpsitekapcsolat(s.session().blank(QStringLiteral("partner")), {}, {}, 0);
    row.values.insert(QStringLiteral("partnerkod"), QStringLiteral("000017"));
    row.values.insert(QStringLiteral("halozatkod"), QStringLiteral("000999"));
    row.values.insert(QStringLiteral("okiratszam"), QStringLiteral("X"));
    row.values.insert(QStringLiteral("allomaskod"), QStringLiteral("0001"));
    s.links.append(row);
    tsk_seek_ellensitedata(s, 1);
    EXPECT_EQ(s.links[1].id(QStringLiteral("ellen_sid")), outside);
    EXPECT_EQ(s.links[1].values.value(QStringLiteral("allomasnev")).toString(), QStringLiteral("Kint"));
    EXPECT_EQ(s.links[1].values.value(QStringLiteral("pnev")).toString(), QStringLiteral("Alfa Kft."));
    s.links[1].values.insert(QStringLiteral("allomaskod"), QStringLiteral("0002"));
    tsk_seek_ellensitedata(s, 1);
    EXPECT_EQ(s.links[1].id(QStringLiteral("ellen_sid")), -1);
    EXPECT_EQ(s.links[1].values.value(QStringLiteral("allomasnev")).toString(), QString());
    // The station itself is no counter station; a row with a code missing is undetermined.
    sheet_row self = store_memvar_of_tmpsitekapcsolat(s.session().blank(QStringLiteral("partner")), {}, {}, 0);
    self.values.insert(QStringLiteral("partnerkod"), QStringLiteral("000017"));
    self.values.insert(QStringLiteral("halozatkod"), QStringLiteral("000101"));
    self.values.insert(QStringLiteral("okiratszam"), QStringLiteral("OK-1"));
    self.values.insert(QStringLiteral("allomaskod"), QStringLiteral("0008"));
    s.links.append(self);
    rec.clear();
    tsk_seek_ellensitedata(s, 2);
    EXPECT_TRUE(rec.saw(QStringLiteral("Az állomás önmagához nem kapcsolható!")));
    EXPECT_EQ(s.links[2].id(QStringLiteral("ellen_sid")), 0);
    s.links[1].values.insert(QStringLiteral("okiratszam"), QString());
    tsk_seek_ellensitedata(s, 1);
    EXPECT_EQ(s.links[1].id(QStringLiteral("ellen_sid")), 0);
    // A cleared code with a name shown clears what is shown.
    s.links[0].values.insert(QStringLiteral("halozatkod"), QString());
    rec.clear();
    tsk_seek_ellensitedata(s, 0);
    EXPECT_TRUE(rec.statuses().value(0).startsWith(QStringLiteral("Valamelyik azonosító nincs kitöltve, ezért")));
    EXPECT_EQ(s.links[0].id(QStringLiteral("ellen_sid")), 0);

    // Station b works on the reverse pair of a's first frequency: a is attached once.
    registry_sheet t(session);
    t.database_read(net, b);
    t.links.clear();
    ASSERT_TRUE(t.cr_site_newcella());
    for (int i = 0; i < 2; ++i) {
        sheet_row f;
        for (const auto& fd : tmpfrekvencia_def().fields)
            f.values.insert(fd.name, db::blank_value(fd));
        f.values.insert(QStringLiteral("afr"), 460.1);
        f.values.insert(QStringLiteral("vfr"), 450.1);
        f.values.insert(QStringLiteral("cellaid"), -1);
        t.frequencies.append(f);
    }
    rec.clear();
    EXPECT_EQ(fill_haloellenall(t), 1);
    ASSERT_EQ(t.links.size(), 1);
    EXPECT_EQ(t.links[0].id(QStringLiteral("ellen_sid")), a);
    EXPECT_TRUE(rec.saw(QStringLiteral("Csatolt állomások száma: 1")));
    rec.clear();
    EXPECT_EQ(fill_haloellenall(t), 1);  // already listed: nothing more
    EXPECT_EQ(t.links.size(), 1);
    EXPECT_TRUE(rec.messages().isEmpty());
}

// A licence whose network code fits two networks: the codes name a station only of the first
// network they fit (by document number as typed, then its order); the same station code in
// another network of the licence leaves the row held by its codes.
TEST_F(RegistryDuplication, ALinkLooksOnlyInTheFirstNetworkTheCodesFit)
{
    const qint64 first = insert(QStringLiteral("halozat"), {{"halozatkod", "000500"}, {"okiratszam", "L-1"}, {"pid_tulaj", owner}});
    const qint64 second = insert(QStringLiteral("halozat"), {{"halozatkod", "000500"}, {"okiratszam", "L-12"}, {"pid_tulaj", owner}});
    const qint64 in_first = insert(QStringLiteral("site"), {{"halozatid", first}, {"allomaskod", "0003"}, {"allomasnev", "Első"}});
    const qint64 in_second = insert(QStringLiteral("site"), {{"halozatid", second}, {"allomaskod", "0004"}, {"allomasnev", "Második"}});
    struct row {
        const char* okiratszam;
        const char* allomaskod;
        qint64 ellen_sid;
    };
    const row rows[] = {
        {"L-1", "0004", -1},          // only the second network has the station
        {"L", "0004", -1},            // both fit; the first is looked in
        {"L-1", "0003", in_first},
        {"L-12", "0004", in_second},  // the whole number names the second network
        {"L-12", "0003", -1},
    };
    registry_sheet s(session);
    s.database_read(net, b);
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.okiratszam) + " " + r.allomaskod);
        s.links.clear();
        sheet_row link = store_memvar_of_tmpsitekapcsolat(s.session().blank(QStringLiteral("partner")), {}, {}, 0);
        link.values.insert(QStringLiteral("partnerkod"), QStringLiteral("000017"));
        link.values.insert(QStringLiteral("halozatkod"), QStringLiteral("000500"));
        link.values.insert(QStringLiteral("okiratszam"), QString::fromLatin1(r.okiratszam));
        link.values.insert(QStringLiteral("allomaskod"), QString::fromLatin1(r.allomaskod));
        s.links.append(link);
        tsk_seek_ellensitedata(s, 0);
        EXPECT_EQ(s.links[0].id(QStringLiteral("ellen_sid")), r.ellen_sid);
    }
}

TEST_F(RegistryDuplication, ANetworkSheetCopyStartsWithoutStationOrVehicle)
{
    registry_sheet s(session);
    s.database_read(net, a);
    ASSERT_FALSE(s.ojarmu.value(QStringLiteral("sh_name")).toString().isEmpty());
    dup_network_sheet(s);
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("halozatid")).toLongLong(), 0);
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("halozatkod")).toString(), QString());
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("okiratszam")).toString(), QStringLiteral("OK-1"));
    EXPECT_EQ(s.osite.value(QStringLiteral("siteid")).toLongLong(), 0);
    EXPECT_TRUE(s.cells.isEmpty());
    EXPECT_EQ(s.ojarmu.value(QStringLiteral("sh_name")).toString(), QString());
    EXPECT_EQ(get_cim_from_para(QStringLiteral("Eger  "), QString(), QStringLiteral("1 ")), QStringLiteral("Eger, , 1"));
}
