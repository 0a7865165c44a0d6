#include "station/registry/registry_navigation.h"
#include "station/registry/field_values.h"
#include "station/registry/registry_choice.h"
#include "station/registry/registry_map.h"
#include "station/registry/registry_roles.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

#include "registry_sheet_env.h"

using namespace qaltin;
using namespace qaltin::station;
using namespace qaltin::station::registry;

namespace {

// Partner 000001 with network A (no station) and B (two stations), 000002 without
// networks, 000003 with network C (one station).
class RegistryNavigation : public qaltin::testing::registry_sheet_env {
protected:
    // The base SetUp has to run first, as it prepares what insert writes to. Rows go in from
    // parent to child, because a network stores its partner's id in pid_tulaj and a station its
    // network's id in halozatid.
    void SetUp() override
    {
        qaltin::testing::registry_sheet_env::SetUp();
        p1 = insert(QStringLiteral("partner"), {{"partnerkod", "000001"}, {"nev", "Egy"}});
        insert(QStringLiteral("partner"), {{"partnerkod", "000002"}, {"nev", "Kettő"}});
        p3 = insert(QStringLiteral("partner"), {{"partnerkod", "000003"}, {"nev", "Három"}});
        net_a = insert(QStringLiteral("halozat"), {{"halozatkod", "000010"}, {"okiratszam", "A-1"}, {"pid_tulaj", p1}});
        net_b = insert(QStringLiteral("halozat"), {{"halozatkod", "000020"}, {"okiratszam", "B-1"}, {"pid_tulaj", p1}});
        net_c = insert(QStringLiteral("halozat"), {{"halozatkod", "000030"}, {"okiratszam", "C-1"}, {"pid_tulaj", p3}});
        b1 = insert(QStringLiteral("site"), {{"halozatid", net_b}, {"allomaskod", "0001"}, {"allomasnev", "Béta egy"}});
        b2 = insert(QStringLiteral("site"), {{"halozatid", net_b}, {"allomaskod", "0002"}, {"allomasnev", "Béta kettő"}});
        c1 = insert(QStringLiteral("site"), {{"halozatid", net_c}, {"allomaskod", "0007"}, {"allomasnev", "Cé"}});
        insert(QStringLiteral("jarmu"), {{"halozatid", net_b}, {"sh_name", "Hajó"}});
        // Drops whatever was recorded during seeding, so a test starts with no messages of its
        // own.
        rec.clear();
    }

    // Row ids as insert returned them. Partner 000002 has none here because the tests reach it
    // only through its code.
    qint64 p1 = 0, p3 = 0, net_a = 0, net_b = 0, net_c = 0, b1 = 0, b2 = 0, c1 = 0;
};

}  // namespace

// Walks the sheet with leptetes, whose network_page flag chooses between stepping by station and
// stepping by network. The seeded order is A, B with B1 and B2, then C with C1.
TEST_F(RegistryNavigation, SteppingThroughPartnersNetworksAndStations)
{
    registry_sheet s(session);
    struct row {
        const char* name;
        bool network_page;
        qint64 from_net, from_site;  // -1: an unsaved sheet
        int step;
        // A to_site of 0 expects a network that has no station to show.
        qint64 to_net, to_site;
        const char* status;
    };
    // Overshooting is part of the table. From B1 only B2 and C1 lie ahead, so 10 steps stop at C1
    // with the status text about the last network. Backwards, -10 from C1 stops at network A and
    // the status stays empty.
    const row rows[] = {
        {"unsaved", false, -1, -1, 1, net_a, 0, "Ismeretlen azonosító, ezért az első hálózatra lépek."},
        {"A forward, stations", false, net_a, 0, 1, net_b, b1, ""},
        {"A forward, networks: B with its first station", true, net_a, 0, 1, net_b, b1, ""},
        {"B2 forward, networks: C with its station", true, net_b, b2, 1, net_c, c1, ""},
        {"C back over the partner without networks to A, which has no station", true, net_c, c1, -3, net_a, 0, ""},
        {"B1 forward", false, net_b, b1, 1, net_b, b2, ""},
        {"B2 forward over the partner without networks", false, net_b, b2, 1, net_c, c1, ""},
        {">> near the end", false, net_b, b1, 10, net_c, c1, "Legutolsó hálózatra léptem!"},
        {"<< to the first", false, net_c, c1, -10, net_a, 0, ""},
        {"C back on the network page", true, net_c, 0, -1, net_b, b1, ""},
    };
    // One sheet serves all the rows, so each row first loads its own starting point and doesn't
    // depend on the row before it.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.from_net < 0) {
            s.get_newemptyobject(QStringLiteral("ALL"));
        } else {
            s.database_read(r.from_net, r.from_site);
        }
        const step_result res = leptetes(s, r.network_page, r.step);
        EXPECT_EQ(res.target.halozatid, r.to_net);
        EXPECT_EQ(res.target.siteid, r.to_site);
        // The expected texts are UTF-8 literals with accented letters, so they are converted with
        // fromUtf8 before the comparison.
        EXPECT_EQ(res.status, QString::fromUtf8(r.status));
    }
}

// Each info_ search returns the text to put back in its box and, in read, an optional target. An
// unset read means that nothing is to be loaded, while a read holding zeros means that the sheet
// is to be emptied.
TEST_F(RegistryNavigation, InfoBarSearches)
{
    registry_sheet s(session);
    // The sheet stays on station C1 of partner 000003 throughout, since the searches hand back a
    // target and don't load it. The restored box below relies on this.
    s.database_read(net_c, c1);
    // Partner codes are padded to six digits; a partner without networks empties the sheet.
    search_result r = info_pkod(s, QStringLiteral("1"));
    EXPECT_EQ(r.box, QStringLiteral("000001"));
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.read->halozatid, net_a);
    r = info_pkod(s, QStringLiteral("2"));
    // Partner 000002 exists but owns no network, so the target is set and its halozatid is 0.
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.read->halozatid, 0);
    rec.clear();
    r = info_pkod(s, QStringLiteral("12"));
    EXPECT_FALSE(r.read);
    EXPECT_EQ(r.box, QStringLiteral("000003"));  // the box gets the sheet's code back
    EXPECT_TRUE(rec.saw(QStringLiteral("Ilyen partnerkód még nincs az adatbázisban rögzítve!")));

    // A hit on the network code also picks the station: network B comes back with B1, its lowest
    // code.
    r = info_hkod(s, QStringLiteral("000001"), QStringLiteral("000020"));
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.read->halozatid, net_b);
    EXPECT_EQ(r.read->siteid, b1);
    rec.clear();
    // Unlike an unknown partner code, an unknown network code gives the message and still returns
    // a target, with halozatid 0.
    r = info_hkod(s, QStringLiteral("000001"), QStringLiteral("000099"));
    EXPECT_TRUE(rec.saw(QStringLiteral("A partner még nem rendelkezik ilyen hálózat kóddal!")));
    EXPECT_EQ(r.read->halozatid, 0);

    // Station codes are padded to four digits, so "2" is looked up and shown as "0002".
    r = info_akod(s, QStringLiteral("000001"), QStringLiteral("000020"), QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(r.box, QStringLiteral("0002"));
    EXPECT_EQ(r.read->siteid, b2);
    rec.clear();
    // "7" becomes "0007", the code of C1 on the sheet, and there is nothing to load even though
    // the search names network 000020.
    r = info_akod(s, QStringLiteral("000001"), QStringLiteral("000020"), QStringLiteral("B"), QStringLiteral("7"));
    EXPECT_FALSE(r.read);  // the sheet's own code
    // With no station 0005 in network B, the target keeps the network and has siteid 0, so the
    // padded code stays in the box beside an empty station.
    r = info_akod(s, QStringLiteral("000001"), QStringLiteral("000020"), QStringLiteral("B"), QStringLiteral("5"));
    EXPECT_EQ(r.box, QStringLiteral("0005"));
    EXPECT_TRUE(rec.saw(QStringLiteral("Ilyen állomáskód ebben a hálózatban nem található!")));
    EXPECT_EQ(r.read->halozatid, net_b);
    EXPECT_EQ(r.read->siteid, 0);
    // The typed "a" comes back in upper case, and the codes 000001 and 000010 lead to network A.
    r = info_okiratszam(s, QStringLiteral("000001"), QStringLiteral("000010"), QStringLiteral("a"));
    EXPECT_EQ(r.box, QStringLiteral("A"));
    EXPECT_EQ(r.read->halozatid, net_a);
}

// Covers the search by station name: no hit, one hit, several hits passed to a callback, and the
// pattern rules themselves.
TEST_F(RegistryNavigation, StationNamePatterns)
{
    registry_sheet s(session);
    s.database_read(net_c, c1);
    rec.clear();
    // Without a hit the box gets the name of the sheet's own station back, which is C1's.
    search_result r = info_allomasnev(s, QStringLiteral("Nincs*"), {});
    EXPECT_FALSE(r.read);
    EXPECT_TRUE(rec.saw(QStringLiteral("Ilyen állomásnév még nincs rögzítve!")));
    EXPECT_EQ(r.box, QStringLiteral("Cé"));

    // Case is ignored, and a single hit is returned without needing the callback, which is empty
    // here.
    r = info_allomasnev(s, QStringLiteral("béta egy"), {});
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.read->siteid, b1);

    QList<name_match> listed;
    // With several hits the callback receives the list and returns a zero-based index. Returning 1
    // selects the second entry, and the target must carry that entry's siteid.
    r = info_allomasnev(s, QStringLiteral("B*"), [&](const QList<name_match>& m) {
        listed = m;
        return 1;
    });
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].allomasnev, QStringLiteral("Béta egy"));
    EXPECT_EQ(r.read->siteid, listed[1].siteid);
    rec.clear();
    // A negative index means that nothing was chosen, which gives a message and no target. The ?
    // stands for the single letter é, so both stations of network B match and the callback is
    // needed.
    r = info_allomasnev(s, QStringLiteral("B?ta*"), [](const QList<name_match>&) { return -1; });
    EXPECT_FALSE(r.read);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs kiválasztott állomásnév!")));

    // Brackets and the dot are plain characters, so "a.c" doesn't match "abc". Trailing spaces in
    // the name don't hinder "*tő", and ? needs exactly one character, so it fails on an empty
    // name.
    for (const auto& [pattern, name, hit] : {std::tuple{"a[b]*", "a[b]c", true}, std::tuple{"a.c", "abc", false},
                                            std::tuple{"*tő", "Kékestető  ", true}, std::tuple{"?", "", false}})
        EXPECT_EQ(name_pattern_matches(QString::fromUtf8(pattern), QString::fromUtf8(name)), hit) << pattern;
}

// Deletes a whole network and then the last station of another, checking that dependent rows go
// along and that links from surviving stations are cleared.
TEST_F(RegistryNavigation, DeletingANetworkOrAStation)
{
    // What hangs below network B's stations, and a link to one of them from a station that stays.
    const qint64 cell = insert(QStringLiteral("cella"), {{"siteid", b1}, {"cellanev", "B1"}});
    // The koordallid value 41 ties this frequency to the frekkoord row added below. That row
    // carries no frequency id, so a delete has to follow the shared number.
    const qint64 freq = insert(QStringLiteral("frekvencia"), {{"cellaid", cell}, {"afr", 160.5}, {"koordallid", 41}});
    insert(QStringLiteral("frekvencia_bc"), {{"frid", freq}, {"prg_nev", "Béta"}});
    insert(QStringLiteral("frekkoord"), {{"koordallid", 41}, {"frektipus", "T"}, {"rel_orszag", "AUT"}});
    insert(QStringLiteral("cellasugarzas"), {{"cellaid", cell}, {"irany", 0}});
    insert(QStringLiteral("siteheff"), {{"siteid", b2}, {"irany", 0}, {"heff", 12}});
    insert(QStringLiteral("sitekapcsolat"), {{"siteid", c1}, {"ellensiteid", b1}});
    // Checks the seeded rows before anything is deleted, so an orphan found later comes from the
    // delete.
    qaltin::testing::expect_no_orphans(session.db());

    registry_sheet s(session);
    s.database_read(net_b, b1);
    // The answer must be queued before the call that asks the question. After a no the function
    // returns nothing and the sheet is still on network B, ready for the second attempt.
    rec.answer_next(ui::id_no);
    EXPECT_FALSE(delete_network(s, worker));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A törlést még idejében leállítottad!")));
    rec.answer_next(ui::id_yes);
    const auto after = delete_network(s, worker);
    ASSERT_TRUE(after);
    // The sheet moves on to the next network, C, and not back to A.
    EXPECT_EQ(after->halozatid, net_c);
    // Of three networks two remain, of three stations only C1, and the one jarmu row belonged to
    // network B.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM jarmu")), 0);
    qaltin::testing::expect_no_orphans(session.db());

    s.database_read(net_c, c1);
    rec.answer_next(ui::id_yes);
    const auto last = delete_station(s, worker);
    ASSERT_TRUE(last);
    // C1 was the only station of network C, so the returned target has siteid 0.
    EXPECT_EQ(last->siteid, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 0);
    qaltin::testing::expect_no_orphans(session.db());

    // An unsaved sheet has no network to delete, so the call ends with a status and no answer is
    // queued for it.
    s.get_newemptyobject(QStringLiteral("ALL"));
    rec.clear();
    EXPECT_FALSE(delete_network(s, worker));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Még nincs rögzítve a törlendő hálózat!")));
}

// Builds the temporary tables from which a network or a station is picked. Each choice owns a
// database file that lasts until xf_dbc_close.
TEST_F(RegistryNavigation, ChoiceTablesOfNetworksAndStations)
{
    registry_sheet s(session);
    s.database_read(net_b, b1);
    insert(QStringLiteral("cella"), {{"siteid", b2}, {"polar", "H"}, {"azimut", 45}});
    auto first_cell = session.db().exec(QStringLiteral("SELECT cellaid FROM cella WHERE siteid = ?"), {b2});
    ASSERT_TRUE(first_cell && first_cell->next());
    // The cell belongs to B2, and its afr and vfr should turn up as Tx and Rx in the station table
    // below.
    insert(QStringLiteral("frekvencia"), {{"cellaid", first_cell->value(0)}, {"afr", 450.5}, {"vfr", 460.5}});
    // Overwriting the result destroys the query it holds, so no open statement lingers on the
    // connection. The same is done further down before a choice is closed.
    first_cell = result<QSqlQuery>::failure(QString());

    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("tmp")));  // the start-up makes it
    auto plain = xf_select_halozat(s, root + QStringLiteral("tmp"));
    ASSERT_TRUE(plain.ok()) << plain.error().toStdString() << (rec.messages().isEmpty() ? std::string() : rec.messages().last().text.toStdString());
    // One row per network, networks without stations too, the lowest station code shown.
    EXPECT_EQ(plain->db.row_count(plain->table), 3);
    // choice_row_of turns a network id into a rowid, and choice_value goes the other way. Rowids
    // start at 1, so a result above 0 means that the row was found.
    const qint64 row_b = choice_row_of(*plain, QStringLiteral("halozatid"), net_b);
    ASSERT_GT(row_b, 0);
    auto q = plain->db.exec(QStringLiteral("SELECT allomaskod FROM ") + db::quote_identifier(plain->table) + QStringLiteral(" WHERE rowid = ?"),
                            {row_b});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("0001"));
    q = result<QSqlQuery>::failure(QString());
    EXPECT_EQ(choice_value(*plain, row_b, QStringLiteral("halozatid")), net_b);
    // The path is copied before closing, because it is needed afterwards to check that the file is
    // gone.
    const QString file = plain->file;
    xf_dbc_close(*plain);
    EXPECT_FALSE(QFile::exists(file));

    // The third argument asks for the merge variant, which leaves out networks without stations,
    // adds an aktiv column and uses a table name other than xfdbf.
    auto merge = xf_select_halozat(s, root + QStringLiteral("tmp"), true);
    ASSERT_TRUE(merge.ok());
    EXPECT_EQ(merge->db.row_count(merge->table), 2);  // network A has no station
    EXPECT_TRUE(merge->db.has_column(merge->table, QStringLiteral("aktiv")));
    EXPECT_NE(merge->table, QStringLiteral("xfdbf"));
    xf_dbc_close(*merge);

    auto sites = xf_select_site(s, root + QStringLiteral("tmp"));
    ASSERT_TRUE(sites.ok());
    EXPECT_EQ(sites->db.row_count(sites->table), 3);
    // B2 is the only station with a cell, so its row is the one that can prove Tx, Rx, Pol and
    // Azimut are filled from the cell and its frequency.
    const qint64 row = choice_row_of(*sites, QStringLiteral("siteid"), b2);
    q = sites->db.exec(QStringLiteral("SELECT Tx, Rx, Pol, Azimut FROM ") + db::quote_identifier(sites->table)
                           + QStringLiteral(" WHERE rowid = ?"),
                       {row});
    ASSERT_TRUE(q && q->next());
    EXPECT_DOUBLE_EQ(q->value(0).toDouble(), 450.5);
    EXPECT_DOUBLE_EQ(q->value(1).toDouble(), 460.5);
    EXPECT_EQ(q->value(2).toString(), QStringLiteral("H"));
    EXPECT_DOUBLE_EQ(q->value(3).toDouble(), 45);
    q = result<QSqlQuery>::failure(QString());
    EXPECT_EQ(sites->captions.value(QStringLiteral("siteid")), QStringLiteral("Site Id"));
    xf_dbc_close(*sites);
}

// A choice that cannot be made says why under its message, and leaves no file behind.
TEST_F(RegistryNavigation, AChoiceThatCannotBeMadeSaysWhy)
{
    registry_sheet s(session);
    const QString tmp = root + QStringLiteral("tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    const struct {
        const char* name;
        const char* gone;  // the registry's table renamed away
        // The selection is held as a callable so that it runs only after the table has been
        // renamed.
        std::function<result<choice_table>()> select;
    } cases[] = {
        {"networks", "partner", [&] { return xf_select_halozat(s, tmp); }},
        {"networks to merge", "site", [&] { return xf_select_halozat(s, tmp, true); }},
        {"stations", "cella", [&] { return xf_select_site(s, tmp); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString gone = QString::fromLatin1(c.gone);
        // Both %1 markers take the same name, so "partner" is renamed to "partner_el". The rename
        // is undone at the end of the round because the next case needs that table.
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_el").arg(gone)));
        rec.clear();
        const auto choice = c.select();
        EXPECT_FALSE(choice.ok());
        // Exactly one message is expected, with the general refusal on its first line and the
        // reason on its second. The reason names the table that was renamed.
        ASSERT_EQ(rec.messages().size(), 1);
        const QStringList lines = rec.messages().first().text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 2) << rec.messages().first().text.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Sikertelen leválogatás miatt nem tudsz keresgélni!"));
        EXPECT_TRUE(lines[1].contains(QStringLiteral("A(z) %1 tábla nem olvasható").arg(gone))) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(QStringLiteral("hiányzik a(z) %1 tábla").arg(gone))) << lines[1].toStdString();
        EXPECT_TRUE(QDir(tmp).entryList(QDir::Files).isEmpty()) << QDir(tmp).entryList(QDir::Files).join(u' ').toStdString();
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1_el RENAME TO %1").arg(gone)));
    }
}

namespace {

// A stand-in of the map subsystem that records what the registry asks of it.
struct recorded_map {
    // Calls in the order they arrive, from the window and the selection alike, so a test can
    // compare the sequence across both.
    QStringList calls;
    terkep_startparameter started;
    std::function<QVariant(const QString&, const QString&, double, double, double)> events;
};

// Holds a plain pointer to the log, which has to outlive the window.
struct stand_in_window : map_window {
    recorded_map* log;
    bool open = true;
    explicit stand_in_window(recorded_map* l) : log(l) {}
    bool is_open() const override { return open; }
    void bring_to_front() override { log->calls << QStringLiteral("front"); }
    void clear_and_redraw() override { log->calls << QStringLiteral("redraw"); }
    void close() override
    {
        // Closing is a request: the registry is asked through BeforeCloseMap, and the window stays
        // open unless the answer is true.
        if (log->events(QStringLiteral("F_MAP"), QStringLiteral("BeforeCloseMap"), 0, 0, 0).toBool())
            open = false;
    }
};

// Logs each request and keeps just one piece of state, whether the list is open. open_list sets it
// and dbc_close clears it, which decides between opening and redrawing on a later start.
struct stand_in_selection : map_selection {
    recorded_map* log;
    bool list = false;
    explicit stand_in_selection(recorded_map* l) : log(l) {}
    bool select_from_qelmo3_site(const QString& kind, const QString& prefix, qint64 id) override
    {
        log->calls << QStringLiteral("select %1 %2 %3").arg(kind, prefix).arg(id);
        return true;
    }
    void dbc_close() override { log->calls << QStringLiteral("dbc_close"); list = false; }
    void ge_site_mapview_main() override { log->calls << QStringLiteral("kml"); }
    void draw_scr_dbc(map_window&) override { log->calls << QStringLiteral("draw"); }
    // QString::arg prints a double with six significant digits by default, so coordinates such as
    // 650001 appear whole in the log.
    void find_dblclick_allomas(double x, double y, double m) override { log->calls << QStringLiteral("dbl %1 %2 %3").arg(x).arg(y).arg(m); }
    void find_timerpoz_allomas(map_window&, double x, double y, double m) override
    {
        log->calls << QStringLiteral("timer %1 %2 %3").arg(x).arg(y).arg(m);
    }
    bool list_open() const override { return list; }
    void open_list(const QString& title) override { list = true; log->calls << title; }
    void redraw_list() override { log->calls << QStringLiteral("list redraw"); }
};

}  // namespace

// Follows one map link from its first start through a restart, events, a KML start and closing,
// comparing the logged calls at each stage.
TEST_F(RegistryNavigation, TheMapIsAskedForItsSelectionAndAnsweredItsEvents)
{
    recorded_map log;
    // Two factories are installed, one for the selection and one for the window. Both capture log
    // by reference, so they must not be called after this test ends.
    set_map_services({[&] { return std::make_unique<stand_in_selection>(&log); },
                      [&](const terkep_startparameter& p, auto events) {
                          log.started = p;
                          log.events = events;
                          return std::make_unique<stand_in_window>(&log);
                      }});
    registry_map_link link(QStringLiteral("fu_"));
    // An empty kind is treated as "Hal" and selects by network id. The three ids are network,
    // partner and station, and the kind decides which one is used; "Par" below takes p1.
    EXPECT_TRUE(link.xt_terkepinditas(QString(), {net_b, p1, b1}));
    // The stations go on the map's first picture.
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("select Hal fu_ %1").arg(net_b), QStringLiteral("Térképen megjelenő állomások táblázata"),
                                      QStringLiteral("draw")}));
    EXPECT_EQ(log.started.f_terkep_left, 40);
    EXPECT_EQ(log.started.f_terkep_top, 15);
    EXPECT_EQ(log.started.screen_print_type, QStringLiteral("G"));
    EXPECT_EQ(log.started.citynamelimit, 5000);
    EXPECT_TRUE(link.mapview());

    // A second start replaces the selection and redraws the open map and list.
    log.calls.clear();
    EXPECT_TRUE(link.xt_terkepinditas(QStringLiteral("Par"), {net_b, p1, b1}));
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("select Par fu_ %1").arg(p1), QStringLiteral("list redraw"),
                                      QStringLiteral("front"), QStringLiteral("redraw")}));

    log.calls.clear();
    // The three events forwarded to the selection show up in the log as draw, dbl and timer, while
    // REFRESH_AFTER itself returns an invalid QVariant.
    EXPECT_EQ(link.eventinterface(QStringLiteral("F_MAP"), QStringLiteral("REFRESH_AFTER")), QVariant());
    link.eventinterface(QStringLiteral("F_MAP"), QStringLiteral("DBLCLICK"), 250000, 650000, 12.5);
    link.eventinterface(QStringLiteral("F_MAP"), QStringLiteral("TimerPoz"), 250001, 650001, 3);
    EXPECT_EQ(link.eventinterface(QStringLiteral("F_MAP"), QStringLiteral("PRN_GET_FELIRAT")), QVariant(QString()));
    EXPECT_EQ(link.eventinterface(QStringLiteral("F_MAP"), QStringLiteral("REFRESH_BEFORE")), QVariant(true));
    // An event from a name other than F_MAP is ignored. REFRESH_AFTER is sent twice, yet the log
    // holds a single draw.
    EXPECT_EQ(link.eventinterface(QStringLiteral("MASIK"), QStringLiteral("REFRESH_AFTER")), QVariant());
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("draw"), QStringLiteral("dbl 250000 650000 12.5"),
                                      QStringLiteral("timer 250001 650001 3")}));

    // A KML start writes the file; the open map keeps its own selection.
    log.calls.clear();
    EXPECT_TRUE(link.xt_terkepinditas(QStringLiteral("HalKml"), {net_b, p1, b1}));
    // The KML start closes the selection it made itself, and neither draws nor brings the window
    // to the front.
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("select HalKml fu_ %1").arg(net_b), QStringLiteral("kml"), QStringLiteral("dbc_close")}));
    EXPECT_TRUE(link.mapview());

    log.calls.clear();
    link.close_map();
    EXPECT_FALSE(link.mapview());
    // Only the release of the selection is required here; the other calls made while closing are
    // left open.
    EXPECT_TRUE(log.calls.contains(QStringLiteral("dbc_close")));
    // Removes the factories while log still exists. Without them a start returns false.
    set_map_services({});
    EXPECT_FALSE(link.xt_terkepinditas(QStringLiteral("Hal"), {net_b, p1, b1}));
}

// Fills the delpreselect table in the given directory, with networks when the flag is true and
// stations when it is false, and returns the number of rows.
TEST_F(RegistryNavigation, TheDeletePreselectionListsNetworksOrStations)
{
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("tmp")));
    registry_sheet s(session);
    s.database_read(net_b, b1);
    auto rows = del_fill_preselect(s, root + QStringLiteral("tmp"), true);
    ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
    EXPECT_EQ(*rows, 3);  // every network once, partners in code order
    // The same directory is filled again, and the count of 2 instead of 5 shows that the new list
    // replaces the old one.
    rows = del_fill_preselect(s, root + QStringLiteral("tmp"), false);
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(*rows, 2);  // the stations of the network on screen
    auto work = db::database::open(db::directory_tables_path(root + QStringLiteral("tmp")));
    auto q = work->exec(QStringLiteral("SELECT allomaskod, onoff FROM delpreselect ORDER BY rowid"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("0001"));
    // Rows start with onoff at 0, so nothing is marked for deletion beforehand.
    EXPECT_EQ(q->value(1).toInt(), 0);
    q = result<QSqlQuery>::failure(QString());
    // An unsaved network on a station page has nothing to list.
    s.get_newemptyobject(QStringLiteral("ALL"));
    rows = del_fill_preselect(s, root + QStringLiteral("tmp"), false);
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(*rows, 0);
}

// A registry table that cannot be read (renamed by another program while the window is open)
// is no empty table: a read of the sheet, a step, a search, a role taken and a delete each
// say which table, the sheet on screen stays, and every stored row stays as it was.
TEST_F(RegistryNavigation, ATableThatCannotBeReadStopsTheStepAndWritesNothing)
{
    // Gives B1 one cell, so a sheet that was reloaded or emptied by a failing call would show in
    // its cell count.
    insert(QStringLiteral("cella"), {{"siteid", b1}, {"cellanev", "Cella"}});
    const QStringList tables{QStringLiteral("partner"), QStringLiteral("halozat"), QStringLiteral("site"), QStringLiteral("cella"),
                             QStringLiteral("jarmu")};
    // Turns every row of the listed tables into one line of text in rowid order, such as
    // "partner:" followed by the values joined with |. It has to run while the tables have their
    // own names, so before the rename and after it is undone.
    const auto dump = [&] {
        QStringList out;
        for (const QString& t : tables) {
            auto q = session.db().exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t));
            EXPECT_TRUE(q.ok()) << q.error().toStdString();
            while (q && q->next()) {
                QStringList cells;
                for (int i = 0; i < q->record().count(); ++i)
                    cells << q->value(i).toString();
                out << t + u':' + cells.join(u'|');
            }
        }
        return out;
    };
    const struct {
        const char* name;
        const char* table;
        std::function<void(registry_sheet&)> run;
    } cases[] = {
        // The station read without its cells would be shown as one that has none.
        {"read", "cella", [&](registry_sheet& s) { EXPECT_FALSE(s.database_read(net_c, c1)); }},
        {"step", "site", [&](registry_sheet& s) { EXPECT_TRUE(leptetes(s, false, 1).failed); }},
        {"search", "site",
         [&](registry_sheet& s) {
             EXPECT_FALSE(info_akod(s, QStringLiteral("000001"), QStringLiteral("000020"), QStringLiteral("B"), QStringLiteral("2")).read);
         }},
        // The owner that cannot be read is not unlinked.
        {"role", "partner", [&](registry_sheet& s) { EXPECT_FALSE(set_role(s, partner_role::owner, p3)); }},
        // The stations that cannot be listed are not left behind without their network.
        {"delete", "site",
         [&](registry_sheet& s) {
             // The yes carries the delete past its question, so the refusal can only come from the
             // table that cannot be read.
             rec.answer_next(ui::id_yes);
             EXPECT_FALSE(delete_network(s, worker));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromLatin1(c.table);
        registry_sheet s(session);
        // The sheet is loaded before the rename, as it needs the same tables that are about to
        // disappear.
        ASSERT_TRUE(s.database_read(net_b, b1));
        ASSERT_EQ(s.cells.size(), 1);
        const QStringList before = dump();
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_el").arg(table)).ok());
        rec.clear();
        c.run(s);
        EXPECT_TRUE(rec.saw(QStringLiteral("A(z) %1 tábla nem olvasható").arg(table))) << "no message names the table";
        EXPECT_EQ(id_of(s.ohalozat, "halozatid"), net_b);
        // Matters most for the role case: partner p3 was requested as owner, and the sheet must
        // still show p1.
        EXPECT_EQ(id_of(s.ohalozat, "pid_tulaj"), p1);
        EXPECT_EQ(id_of(s.osite, "siteid"), b1);
        EXPECT_EQ(s.cells.size(), 1);
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1_el RENAME TO %1").arg(table)).ok());
        EXPECT_EQ(dump(), before);
    }
}
