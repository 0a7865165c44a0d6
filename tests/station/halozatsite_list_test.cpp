// The network and station pick list without its window: rows per network or per station,
// the start row, the counter-station filters and the three code searches.

#include "registry_test_env.h"

#include "station/picklists/halozatsite_list.h"

namespace qaltin::station::picklists {
namespace {

class halozatsite : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = db::database::open(dir.file(QStringLiteral("qorqev.db")));
        ASSERT_TRUE(opened.ok());
        db = *opened;
        for (const char* ddl : {"CREATE TABLE partner (partnerid INTEGER, partnerkod CHAR(6), nev CHAR(120))",
                                "CREATE TABLE halozat (halozatid INTEGER, pid_tulaj INTEGER, halozatkod CHAR(31), okiratszam CHAR(20))",
                                "CREATE TABLE site (siteid INTEGER, halozatid INTEGER, allomaskod CHAR(4), allomasnev CHAR(30), eovx INTEGER, "
                                "eovy INTEGER, osztaly CHAR(2), varos CHAR(30), utca CHAR(30))"})
            ASSERT_TRUE(db.exec(QString::fromLatin1(ddl)));
        // Owner 000012 holds networks 10 (two stations) and 11 (none); owner 000003 network 20.
        for (const auto& [id, kod] : {std::pair{1, "000012"}, std::pair{2, "000003"}})
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO partner VALUES (?, ?, 'P')"), {id, QString::fromLatin1(kod)}));
        for (const auto& [id, owner, kod] : {std::tuple{10, 1, "000001"}, std::tuple{11, 1, "000002"}, std::tuple{20, 2, "000001"}})
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO halozat VALUES (?, ?, ?, '')"), {id, owner, QString::fromLatin1(kod)}));
        for (const auto& [id, net, kod, cls] : {std::tuple{100, 10, "0007", "FB"}, std::tuple{101, 10, "0001", "SF"},
                                                std::tuple{200, 20, "0001", "FH"}})
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO site VALUES (?, ?, ?, 'A', 1, 2, ?, '', '')"),
                                {id, net, QString::fromLatin1(kod), QString::fromLatin1(cls)}));
    }
    halozatsite_list list(halozatsite_call call)
    {
        auto rows = read_halozatsite_rows(db, call.mode);
        EXPECT_TRUE(rows.ok());
        return halozatsite_list(call, *rows);
    }
    static QList<qint64> answers(halozatsite_list& l)
    {
        QList<qint64> ids;
        for (int i = 0; i < l.count(); ++i) {
            l.set_current(i);
            ids << l.ok();
        }
        return ids;
    }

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
    EXPECT_EQ(all.current(), 2);
    EXPECT_EQ(answers(all), (QList<qint64>{200, 101, 100}));
}

TEST_F(halozatsite, a_resolved_link_starts_on_its_counter_station_and_the_filters_narrow_it)
{
    halozatsite_list eall = list({QStringLiteral("Eall"), {}, 1, 10, 101, 200});
    EXPECT_EQ(eall.ok(), 200);
    eall.set_filter(halozatsite_list::scope::all, true);
    EXPECT_EQ(answers(eall), (QList<qint64>{200, 100}));  // class SF is not a base station
    eall.set_filter(halozatsite_list::scope::own_network, true);
    EXPECT_EQ(answers(eall), (QList<qint64>{100}));
    eall.set_filter(halozatsite_list::scope::own_network, false);
    EXPECT_EQ(answers(eall), (QList<qint64>{101, 100}));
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
    EXPECT_EQ(all.seek_pkod(QString()), QString());
}

}  // namespace
}  // namespace qaltin::station::picklists
