// The network and station pick list without its window: rows per network or per station,
// the start row, the counter-station filters and the three code searches.

#include "registry_test_env.h"

#include "station/picklists/halozatsite_list.h"

namespace qaltin::station::picklists {
namespace {

// Builds a tiny partner, network and station registry in a temporary database and checks what two
// pick lists make of it. Rows are read from the database first, then wrapped in a list that
// chooses the start row; filters and searches afterwards move or narrow that list in memory. The
// second fixture adds a house number column and another station for the older list, which reads
// and builds its model in one call. Expected answers are row ids, so each test depends on the ids
// and codes inserted here.
class halozatsite : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = db::database::open(dir.file(QStringLiteral("qorqev.db")));
        ASSERT_TRUE(opened.ok());
        db = *opened;
        // The inserts below give no column names, so the column order here must match their value
        // order. The site table deliberately lacks hazszam, which the last test relies on.
        for (const char* ddl : {"CREATE TABLE partner (partnerid INTEGER, partnerkod CHAR(6), nev CHAR(120))",
                                "CREATE TABLE halozat (halozatid INTEGER, pid_tulaj INTEGER, halozatkod CHAR(31), okiratszam CHAR(20))",
                                "CREATE TABLE site (siteid INTEGER, halozatid INTEGER, allomaskod CHAR(4), allomasnev CHAR(30), eovx INTEGER, "
                                "eovy INTEGER, osztaly CHAR(2), varos CHAR(30), utca CHAR(30))"})
            ASSERT_TRUE(db.exec(QString::fromLatin1(ddl)));
        // Owner 000012 holds networks 10 (two stations) and 11 (none); owner 000003 network 20.
        for (const auto& [id, kod] : {std::pair{1, "000012"}, std::pair{2, "000003"}})
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO partner VALUES (?, ?, 'P')"), {id, QString::fromLatin1(kod)}));
        // Network code 000001 exists under both owners, so a network is identified only by owner
        // code and network code together.
        for (const auto& [id, owner, kod] : {std::tuple{10, 1, "000001"}, std::tuple{11, 1, "000002"}, std::tuple{20, 2, "000001"}})
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO halozat VALUES (?, ?, ?, '')"), {id, owner, QString::fromLatin1(kod)}));
        // Station 0007 goes in before 0001, and owner id 1 has the higher partner code, so neither
        // insertion order nor id order can pass for code order.
        for (const auto& [id, net, kod, cls] : {std::tuple{100, 10, "0007", "FB"}, std::tuple{101, 10, "0001", "SF"},
                                                std::tuple{200, 20, "0001", "FH"}})
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO site VALUES (?, ?, ?, 'A', 1, 2, ?, '', '')"),
                                {id, net, QString::fromLatin1(kod), QString::fromLatin1(cls)}));
    }
    halozatsite_list list(halozatsite_call call)
    {
        // Reading depends on the mode alone; the other call values matter when the list is
        // constructed. EXPECT is used because ASSERT can't return from a function with a result.
        auto rows = read_halozatsite_rows(db, call.mode);
        EXPECT_TRUE(rows.ok());
        return halozatsite_list(call, *rows);
    }
    // Collects the answer of each visible row by selecting it and asking ok(). This leaves the
    // last row current, so a start row has to be checked before calling it.
    static QList<qint64> answers(halozatsite_list& l)
    {
        QList<qint64> ids;
        for (int i = 0; i < l.count(); ++i) {
            l.set_current(i);
            ids << l.ok();
        }
        return ids;
    }

    // Members are destroyed in reverse order, so the database handle goes before the directory
    // holding its file.
    testing::temp_dir dir;
    db::database db;
    ui::message_recorder rec;
};

TEST_F(halozatsite, networks_or_stations_in_owner_network_and_station_code_order)
{
    halozatsite_list hal = list({QStringLiteral("Hal"), {}, 1, 11, 0, 0});
    EXPECT_EQ(hal.current(), 2);  // the caller's network without station
    EXPECT_EQ(answers(hal), (QList<qint64>{20, 10, 11}));
    EXPECT_EQ(hal.row(1).allomaskod, QStringLiteral("0001"));  // a network shows its first station
    EXPECT_EQ(hal.row(2).siteid, 0);
    halozatsite_list all = list({QStringLiteral("All"), {}, 1, 10, 100, 0});
    // Owner 000003 sorts first, giving 200, 101, 100; the caller's station 100 is therefore at
    // index 2.
    EXPECT_EQ(all.current(), 2);
    EXPECT_EQ(answers(all), (QList<qint64>{200, 101, 100}));
}

TEST_F(halozatsite, a_resolved_link_starts_on_its_counter_station_and_the_filters_narrow_it)
{
    // The last two values are the caller's station 101 and its linked station 200. The start row
    // follows the link, although 200 belongs to another owner.
    halozatsite_list eall = list({QStringLiteral("Eall"), {}, 1, 10, 101, 200});
    EXPECT_EQ(eall.ok(), 200);
    eall.set_filter(halozatsite_list::scope::all, true);
    EXPECT_EQ(answers(eall), (QList<qint64>{200, 100}));  // class SF is not a base station
    eall.set_filter(halozatsite_list::scope::own_network, true);
    EXPECT_EQ(answers(eall), (QList<qint64>{100}));
    eall.set_filter(halozatsite_list::scope::own_network, false);
    EXPECT_EQ(answers(eall), (QList<qint64>{101, 100}));
    // Same answer as for the own network: the owner's other network, 11, has no station in this
    // fixture.
    eall.set_filter(halozatsite_list::scope::own_owner, false);
    EXPECT_EQ(answers(eall), (QList<qint64>{101, 100}));
    // Nothing left: Ok answers 0.
    halozatsite_list none = list({QStringLiteral("Eall"), {}, 1, 11, 0, 0});
    none.set_filter(halozatsite_list::scope::own_network, false);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.ok(), 0);
    // An unknown network or a new one lists every station under the option.
    halozatsite_list fresh = list({QStringLiteral("Eall"), {}, 0, 0, 0, 0});
    fresh.set_filter(halozatsite_list::scope::own_network, false);
    EXPECT_EQ(fresh.count(), 3);
    // "BF" occurs at offset 1 of that string and "SF" at offset 3, so a plain substring search
    // would accept both.
    EXPECT_FALSE(base_station_class(QStringLiteral("BF")));  // not a piece of "FBFSFGFH"
    EXPECT_FALSE(base_station_class(QStringLiteral("SF")));
    EXPECT_TRUE(base_station_class(QStringLiteral("FG")));
}

TEST_F(halozatsite, code_searches_fill_with_zeros_and_report_misses)
{
    halozatsite_list all = list({QStringLiteral("All"), {}, 0, 0, 0, 0});
    struct search_case {
        int box;
        const char* typed;
        const char* shown;
        qint64 answer;
        QString message;
    };
    // The cases share one list and must run in this order. The first lands on station 101, and its
    // owner and network codes are what let "7" find station 100 next. Each miss returns the padded
    // code, reports one status and moves to row 200, the first in the list.
    const search_case cases[] = {
        {0, "12", "000012", 101, {}},
        {2, "7", "0007", 100, {}},
        {1, "2", "000002", 200, msg_no_hkod},  // network 000002 has no station: the first row
        {0, "99", "000099", 200, msg_no_pkod},
        {2, "5", "0005", 200, msg_no_akod},
    };
    for (const search_case& c : cases) {
        SCOPED_TRACE(c.typed);
        rec.clear();
        const QString typed = QString::fromLatin1(c.typed);
        const QString shown = c.box == 0   ? all.seek_pkod(typed)
                              : c.box == 1 ? all.seek_hkod(QStringLiteral("000012"), typed)
                                           : all.seek_akod(all.pkod(), all.hkod(), typed);
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        EXPECT_EQ(all.ok(), c.answer);
        EXPECT_EQ(rec.statuses(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    // Empty input stays empty instead of being padded to 000000.
    EXPECT_EQ(all.seek_pkod(QString()), QString());
}

// The older counter-station list: the same registry with house numbers, a station in
// network 11 and an address on station 100.
class sitekapcsolat : public halozatsite {
protected:
    void SetUp() override
    {
        // The base setup must run first: it creates the table altered below, and its nine-value
        // station inserts no longer fit once the tenth column exists.
        halozatsite::SetUp();
        ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE site ADD COLUMN hazszam CHAR(10)")));
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO site VALUES (110, 11, '0003', 'C', 5, 6, 'FB', '', '', '')")));
        // The trailing blanks check that address parts are trimmed before being joined with
        // commas.
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE site SET varos = 'Pécs  ', utca = 'Fő u.', hazszam = '3 ' WHERE siteid = 100")));
    }
    static QList<qint64> keys(const pick_list_model& m)
    {
        QList<qint64> ids;
        for (int i = 0; i < m.count(); ++i)
            ids << m.row(i).key;
        return ids;
    }
};

TEST_F(sitekapcsolat, the_own_network_when_stored_else_every_network_of_the_owner)
{
    const struct {
        qint64 halozatid, pid_tulaj;
        QList<qint64> stations;
        bool whole_owner;
    } cases[] = {
        {10, 1, {101, 100}, false},
        {0, 1, {101, 100, 110}, true},
        {0, 2, {200}, true},
        {0, 99, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.halozatid * 1000 + c.pid_tulaj);
        auto l = read_sitekapcsolat_list(db, c.halozatid, c.pid_tulaj);
        ASSERT_TRUE(l.ok());
        EXPECT_EQ(keys(l->model), c.stations);
        EXPECT_EQ(l->whole_owner, c.whole_owner);
        EXPECT_EQ(l->model.ok(), c.stations.isEmpty() ? -1 : c.stations.first());
    }
    auto l = read_sitekapcsolat_list(db, 10, 1);
    const QVariantMap row = l->model.row(1).fields;
    // The sort key joins owner, network and station codes of 6, 6 and 4 characters: 000012,
    // 000001, 0007.
    EXPECT_EQ(l->model.row(1).order_value.toString(), QStringLiteral("0000120000010007"));
    EXPECT_EQ(row.value(QStringLiteral("cim")).toString(), QStringLiteral("Pécs, Fő u., 3"));
    EXPECT_EQ(row.value(QStringLiteral("pnev")).toString(), QStringLiteral("P"));
    EXPECT_EQ(row.value(QStringLiteral("eovx")).toLongLong(), 1);
}

TEST_F(sitekapcsolat, the_type_ahead_runs_over_the_joined_codes)
{
    auto l = read_sitekapcsolat_list(db, 0, 1);
    ASSERT_TRUE(l.ok());
    pick_list_model& m = l->model;
    const typed_text hit = m.type(QStringLiteral("0000120000020"));
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.text, QStringLiteral("0000120000020003"));
    // Thirteen characters were typed, so the selection starts at 13 and covers only the completed
    // "003".
    EXPECT_EQ(hit.select_from, 13);
    EXPECT_EQ(m.ok(), 110);
    // A miss stays on the row and says so.
    m.set_current(0);
    rec.clear();
    const typed_text miss = m.type(QStringLiteral("0000129"));
    EXPECT_FALSE(miss.found);
    EXPECT_EQ(m.ok(), 101);
    EXPECT_EQ(rec.statuses(), QStringList{msg_prefix_not_found});
}

// Uses the base fixture on purpose, since the derived one adds the column whose absence must make
// the read fail.
TEST_F(halozatsite, the_older_counter_station_list_reports_an_unreadable_registry)
{
    // This registry's stations have no house number.
    EXPECT_FALSE(read_sitekapcsolat_list(db, 10, 1).ok());
}

}  // namespace
}  // namespace qaltin::station::picklists
