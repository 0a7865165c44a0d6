/*
 * Drives registry_sheet, which holds one network in memory with its vehicle, station, cells,
 * frequencies, links and heights, against a database file. A test fills the sheet or loads it with
 * database_read, saves it with adatmentes, then checks the stored rows by SQL and the sheet's own
 * state. New rows carry 0 or a negative temporary id until a save succeeds, so ids left as they
 * were show that a failed save kept the sheet. A save is one transaction; triggers, a second
 * SQLite connection and rows deleted by SQL are used to disturb it. Answers to questions are
 * queued in rec before the call that asks.
 */
#include "station/registry/registry_sheet.h"

#include "registry_sheet_env.h"

#include "platform/db/field_rules.h"
#include "platform/message.h"

#include <QFile>
#include <QSqlQuery>

#include <sqlite3.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::station;
using namespace qaltin::station::registry;

namespace {

class RegistrySheet : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        // The base set-up opens the session and fills worker, whose uid 7 is the value the stamp
        // checks look for.
        qaltin::testing::registry_sheet_env::SetUp();
        // A network cannot be saved without an owner, so every fixture starts with one partner.
        owner = insert(QStringLiteral("partner"), {{"partnerkod", "000017"}, {"nev", "Alfa Rádió Kft."}});
    }

    // A sheet with a new network of the service, a new station and no cells.
    void fill_new(registry_sheet& s, const QString& service = QStringLiteral("3"))
    {
        // Order matters here: "ALL" empties the whole sheet and "NEWSITE" empties the station but
        // keeps the network. Station values therefore have to be set after the second call.
        s.get_newemptyobject(QStringLiteral("ALL"));
        s.ohalozat.insert(QStringLiteral("halozatkod"), QStringLiteral("000101"));
        s.ohalozat.insert(QStringLiteral("okiratszam"), QStringLiteral("OK-1"));
        s.ohalozat.insert(QStringLiteral("pid_tulaj"), owner);
        s.ohalozat.insert(QStringLiteral("szolgalat"), service);
        s.ohalozat.insert(QStringLiteral("alszolgalat"), QStringLiteral("531"));
        s.get_newemptyobject(QStringLiteral("NEWSITE"));
        s.osite.insert(QStringLiteral("allomaskod"), QStringLiteral("0001"));
        s.osite.insert(QStringLiteral("allomasnev"), QStringLiteral("Kékestető"));
        s.osite.insert(QStringLiteral("darabszam"), 1);
    }
    void add_frequency(registry_sheet& s, double afr, double vfr, double khz = 12.5)
    {
        sheet_row f{QVariantMap()};
        // Starting from the table definition gives every field a blank value of its own type, so
        // the row is complete even though only a few fields are filled below.
        for (const auto& field : tmpfrekvencia_def().fields)
            f.values.insert(field.name, db::blank_value(field));
        f.values.insert(QStringLiteral("afr"), afr);
        f.values.insert(QStringLiteral("vfr"), vfr);
        // Bandwidths are in kHz on the sheet and in Hz in the table: 12.5 here is stored as 12500.
        f.values.insert(QStringLiteral("txsavszkhz"), khz);
        f.values.insert(QStringLiteral("rxsavszkhz"), khz);
        // The frequency is tied to the current cell, so a cell has to be made first. For an
        // unsaved cell this is its negative temporary id, which the save has to exchange for the
        // real key.
        f.values.insert(QStringLiteral("cellaid"), s.ocella.value(QStringLiteral("cellaid")));
        f.values.insert(QStringLiteral("prg_nev"), QStringLiteral("Kossuth"));
        s.frequencies.append(f);
    }
    // Network, station, two cells of three frequencies each, saved.
    registry_sheet saved_station(const QString& service, const QString& code = QStringLiteral("0001"))
    {
        // The sheet is returned by value but keeps working on the fixture's session, so it must
        // not outlive the test.
        registry_sheet s(session);
        fill_new(s, service);
        s.osite.insert(QStringLiteral("allomaskod"), code);
        for (int c = 0; c < 2; ++c) {
            EXPECT_TRUE(s.cr_site_newcella());
            // The frequencies are all different (100.0, 100.1, 100.2, then 101.0 and so on),
            // because a pair that occurs twice in a cell is refused by the save.
            for (int f = 0; f < 3; ++f)
                add_frequency(s, 100 + c + f * 0.1, 0);
        }
        rec.clear();
        // value(0) gives an empty message when none was recorded, so building the failure text
        // cannot run past the list.
        EXPECT_TRUE(s.adatmentes(worker).saved) << rec.messages().value(0).text.toStdString();
        return s;
    }

    qint64 owner = 0;
};

}  // namespace

TEST_F(RegistrySheet, LoadsCellsFrequenciesLinksAndHeights)
{
    const qint64 net = insert(QStringLiteral("halozat"), {{"halozatkod", "000200"}, {"okiratszam", "D-2"}, {"pid_tulaj", owner}});
    // This station exists only to be deleted further down, which leaves a link pointing at
    // nothing.
    const qint64 gone = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0009"}, {"allomasnev", "Régi"}});
    const qint64 other = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0002"}, {"allomasnev", "Másik"},
                                                         {"varos", "Eger"}, {"utca", "Fő u."}, {"hazszam", "1"}});
    const qint64 site = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Egy"}});
    for (int d = 0; d < 360; d += 10)
        insert(QStringLiteral("siteheff"), {{"siteid", other}, {"irany", d}, {"heff", d / 10.0}});
    // Inserted from 330 down to 0, so finding 0 first and 330 last after the load proves that the
    // heights are sorted by direction.
    for (int d = 330; d >= 0; d -= 30)
        insert(QStringLiteral("siteheff"), {{"siteid", site}, {"irany", d}, {"heff", 5.25}});
    QList<qint64> cell_ids;
    // Nine cells, one more than the eight background colours, to see the colours start again.
    for (int i = 0; i < 9; ++i)
        cell_ids << insert(QStringLiteral("cella"), {{"siteid", site}, {"cellanev", QStringLiteral("C%1").arg(i)}});
    const qint64 with_bc = insert(QStringLiteral("frekvencia"), {{"cellaid", cell_ids[0]}, {"afr", 99.5}, {"txsavsz", 12500}});
    insert(QStringLiteral("frekvencia_bc"), {{"frid", with_bc}, {"prg_nev", "Petőfi"}});
    insert(QStringLiteral("frekvencia"), {{"cellaid", cell_ids[0]}, {"afr", 101.5}});
    insert(QStringLiteral("sitekapcsolat"), {{"siteid", site}, {"ellensiteid", other}});
    // The three links cover three kinds of far end: a station that exists, one that is deleted
    // below, and -1, where the partner and station codes are kept in the link row itself.
    insert(QStringLiteral("sitekapcsolat"), {{"siteid", site}, {"ellensiteid", gone}});
    insert(QStringLiteral("sitekapcsolat"), {{"siteid", site}, {"ellensiteid", -1}, {"partnerkod", "000555"}, {"allomaskod", "0042"}});
    ASSERT_TRUE(session.db().exec(QStringLiteral("DELETE FROM site WHERE siteid = ?"), {gone}));

    registry_sheet s(session);
    // The other station is read first so that the second read has something to replace: 12 heights
    // afterwards, not 48.
    s.database_read(net, other);
    EXPECT_EQ(s.a_siteheff.size(), 36);
    s.database_read(net, site);
    ASSERT_EQ(s.a_siteheff.size(), 12);
    EXPECT_EQ(s.a_siteheff.first().irany, 0);
    EXPECT_EQ(s.a_siteheff.last().irany, 330);
    EXPECT_EQ(s.ohaltulaj.value(QStringLiteral("partnerkod")).toString(), QStringLiteral("000017"));

    ASSERT_EQ(s.cells.size(), 9);
    // Colours run from 1 to 8 by position: index 7 gets 8 and index 8 gets 1 again.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(s.cells[i].values.value(QStringLiteral("rgbhatter")).toInt(), i % 8 + 1) << i;
    EXPECT_EQ(s.current_cell, 0);
    EXPECT_EQ(s.ocella.value(QStringLiteral("cellanev")).toString(), QStringLiteral("C0"));

    ASSERT_EQ(s.frequencies.size(), 2);
    EXPECT_EQ(s.frequencies[0].values.value(QStringLiteral("prg_nev")).toString(), QStringLiteral("Petőfi"));
    EXPECT_DOUBLE_EQ(s.frequencies[0].values.value(QStringLiteral("txsavszkhz")).toDouble(), 12.5);
    // A frequency without a broadcast row is still loaded, with an empty programme name.
    EXPECT_EQ(s.frequencies[1].values.value(QStringLiteral("prg_nev")).toString(), QString());
    EXPECT_EQ(s.otmpfr.value(QStringLiteral("frid")).toLongLong(), with_bc);

    ASSERT_EQ(s.links.size(), 3);
    // Looks a link up by the far station's id, since the test does not rely on the order of the
    // links. An id that is not found gives an empty map.
    const auto link = [&](qint64 ellen) {
        for (const sheet_row& l : s.links)
            if (l.id(QStringLiteral("ellen_sid")) == ellen)
                return l.values;
        return QVariantMap();
    };
    EXPECT_EQ(link(other).value(QStringLiteral("cim")).toString(), QStringLiteral("Eger, Fő u., 1"));
    EXPECT_EQ(link(other).value(QStringLiteral("pnev")).toString(), QStringLiteral("Alfa Rádió Kft."));
    // The link to the deleted station stays in the list, but its far id is read as 0 and its
    // station code is blank.
    EXPECT_EQ(link(0).value(QStringLiteral("allomaskod")).toString(), QString());
    EXPECT_EQ(link(-1).value(QStringLiteral("partnerkod")).toString(), QStringLiteral("000555"));
    EXPECT_FALSE(s.modified());

    // The sheet opens on the newest network and its first station by code.
    registry_sheet first(session);
    first.init();
    // Station 0001 was inserted after 0002 and has the later key, so this result comes from the
    // order of the codes.
    EXPECT_EQ(first.osite.value(QStringLiteral("siteid")).toLongLong(), site);
}

// A sheet is read under one lock of the file, and leaves none: a read while another program
// holds the file fails, says so and keeps the sheet shown; the next one reads, and the file is
// free for a writer afterwards.
TEST_F(RegistrySheet, AReadLeavesNoLockAndOneRefusedKeepsTheSheet)
{
    // This local recorder hides the fixture's rec for the rest of the test.
    ui::message_recorder rec;
    const qint64 net = insert(QStringLiteral("halozat"), {{"halozatkod", "000300"}, {"okiratszam", "E-3"}, {"pid_tulaj", owner}});
    const qint64 site = insert(QStringLiteral("site"), {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Első"}});
    insert(QStringLiteral("cella"), {{"siteid", site}, {"cellanev", "A"}});
    registry_sheet s(session);
    ASSERT_TRUE(s.database_read(net, site));
    EXPECT_FALSE(session.db().in_transaction());
    // A short wait, in milliseconds, lets the blocked read below give up quickly.
    ASSERT_TRUE(session.db().set_busy_timeout(50));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(session.db().path()).constData(), &other), SQLITE_OK);
    // Outside WAL mode an exclusive transaction keeps readers out as well as writers, so the sheet
    // cannot even start its read.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(s.database_read(net, site));
    EXPECT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(s.osite.value(QStringLiteral("allomasnev")).toString(), QStringLiteral("Első"));
    EXPECT_EQ(s.cells.size(), 1);
    // The refused read has to close its own transaction too, or the next read would start inside
    // it.
    EXPECT_FALSE(session.db().in_transaction());
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_TRUE(s.database_read(net, site));
    EXPECT_FALSE(session.db().in_transaction());
    // An exclusive lock is granted only when no other connection holds even a read lock, so this
    // success shows that the session left none behind.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
}

// The first licence of an empty registry is typed on the new-network sheet: its fee
// multipliers, country and dates are stored as that sheet has them.
TEST_F(RegistrySheet, AnEmptyRegistryOpensOnTheNewNetworkSheet)
{
    registry_sheet s(session);
    ASSERT_TRUE(s.init());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("dijszor_k")).toDouble(), 100);
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("dijszor_e")).toDouble(), 100);
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("kerelemdate")).toDate(), today);
    EXPECT_EQ(s.osite.value(QStringLiteral("orszag")).toString(), QStringLiteral("HNG"));
    EXPECT_EQ(s.osite.value(QStringLiteral("ubedate")).toDate(), today);
    // The defaults filled in by init do not count as a change; otherwise an untouched new sheet
    // would look edited.
    EXPECT_FALSE(s.modified()) << "nothing typed yet";

    // The fields are typed straight over what init prepared. Calling fill_new here would start
    // another new sheet and no longer test the one init opened.
    s.ohalozat.insert(QStringLiteral("halozatkod"), QStringLiteral("000101"));
    s.ohalozat.insert(QStringLiteral("okiratszam"), QStringLiteral("OK-1"));
    s.ohalozat.insert(QStringLiteral("pid_tulaj"), owner);
    s.ohalozat.insert(QStringLiteral("szolgalat"), QStringLiteral("3"));
    s.ohalozat.insert(QStringLiteral("alszolgalat"), QStringLiteral("531"));
    s.osite.insert(QStringLiteral("allomaskod"), QStringLiteral("0001"));
    s.osite.insert(QStringLiteral("allomasnev"), QStringLiteral("Kékestető"));
    s.osite.insert(QStringLiteral("darabszam"), 1);
    ASSERT_TRUE(s.adatmentes(worker).saved);
    // The multipliers and the date were never set by the test, so a matching row means that the
    // sheet's defaults reached the table.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat WHERE dijszor_k = 100 AND dijszor_e = 100 AND kerelemdate = ?"),
                    {today}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE orszag = 'HNG' AND ubedate = ?"), {today}), 1);
}

TEST_F(RegistrySheet, NewNetworkStationCellsAndFrequenciesGetTheirIdsInOrder)
{
    registry_sheet s(session);
    fill_new(s);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(s.cr_site_newcella());
        // Temporary ids count downwards: -1, -2, -3. Each frequency added in the loop refers to
        // the id of its own round.
        EXPECT_EQ(s.ocella.value(QStringLiteral("cellaid")).toLongLong(), -(i + 1));
        // The name goes into the row of the cells list, and the query further down finds it in the
        // stored cell.
        s.cells[s.current_cell].values.insert(QStringLiteral("cellanev"), QStringLiteral("cella %1").arg(i + 1));
        add_frequency(s, 150.0 + i, 154.6 + i);
    }
    EXPECT_TRUE(s.modified());
    const save_result r = s.adatmentes(worker);
    ASSERT_TRUE(r.saved) << r.summary.toStdString();
    // Land mobile without fee categories: saved, with the warning at the end.
    EXPECT_EQ(r.summary, QStringLiteral("Hálózat adatai mentve.\r\nJármű adatai mentve.\r\nÁllomás adatai mentve.\r\n"
                                        "Állomás heff adatai mentve.\r\nÁllomás kapcsolatok adatai mentve.\r\n"
                                        "Állomás cella adatai mentve.\r\nÁllomás frekvencia adatai mentve.\r\n\n"
                                        "Tarifa kategóriák beállítása nem megfelelő!"));
    const qint64 net = s.ohalozat.value(QStringLiteral("halozatid")).toLongLong();
    const qint64 site = s.osite.value(QStringLiteral("siteid")).toLongLong();
    EXPECT_GT(net, 0);
    EXPECT_GT(site, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT halozatid FROM site WHERE siteid = ?"), {site}), net);
    // Cells in the order they were made, each frequency with its own cell, bandwidths in Hz.
    auto q = session.db().exec(QStringLiteral("SELECT c.cellanev, f.afr, f.txsavsz FROM cella c JOIN frekvencia f "
                                              "ON f.cellaid = c.cellaid ORDER BY c.cellaid"));
    ASSERT_TRUE(q.ok());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(q->next());
        EXPECT_EQ(q->value(0).toString(), QStringLiteral("cella %1").arg(i + 1));
        EXPECT_DOUBLE_EQ(q->value(1).toDouble(), 150.0 + i);
        EXPECT_EQ(q->value(2).toLongLong(), 12500);
    }
    // Three rows were fetched but the end of the result was not reached, so the query may still
    // hold a read lock. Replacing the result destroys the query before the next writes.
    q = result<QSqlQuery>::failure(QString());
    // Stamps on the network and the station only.
    EXPECT_EQ(count(QStringLiteral("SELECT rog_uid FROM halozat WHERE halozatid = ?"), {net}), 7);
    EXPECT_EQ(count(QStringLiteral("SELECT rog_uid FROM site WHERE siteid = ?"), {site}), 7);
    EXPECT_FALSE(s.modified());
    // The save has put the real keys into the sheet in place of the temporary ids. The second save
    // below depends on this: with negative ids left over it would insert the cells again.
    for (const sheet_row& c : s.cells)
        EXPECT_GT(c.id(QStringLiteral("cellaid")), 0);

    // The sheet read back equals the sheet saved.
    registry_sheet again(session);
    again.database_read(net, site);
    ASSERT_EQ(again.cells.size(), 3);
    ASSERT_EQ(again.frequencies.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again.cells[i].id(QStringLiteral("cellaid")), s.cells[i].id(QStringLiteral("cellaid")));
        EXPECT_EQ(again.frequencies[i].id(QStringLiteral("frid")), s.frequencies[i].id(QStringLiteral("frid")));
    }
    // A second save updates the same rows.
    ASSERT_TRUE(s.adatmentes(worker).saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cella")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia")), 3);
}

// A save refused at any step, or one whose write fails, leaves the registry as it was and
// the sheet as the user made it.
TEST_F(RegistrySheet, ARefusedOrFailedStepWritesNothing)
{
    // Each case either damages the filled sheet through spoil or names in trigger the table whose
    // insert is made to fail. line is the refusal expected in the summary.
    struct row {
        const char* name;
        std::function<void(registry_sheet&)> spoil;
        const char* line;
        const char* trigger;  // a write that fails, instead of missing data
    };
    // The steps run in the order network, vehicle, station, cells, frequencies, and the rows
    // follow it. The later a case fails, the more rows were already written and have to be rolled
    // back. The ship case needs service 5, with a vehicle that has a type and an owner but no
    // name. The last case adds the pair 150.0/154.6 a second time to the same cell.
    const row rows[] = {
        {"network code", [](registry_sheet& s) { s.ohalozat.insert(QStringLiteral("halozatkod"), QString()); },
         "Hálózat adatokat nem mentettem el hiba vagy megszakítás miatt.", nullptr},
        {"owner", [](registry_sheet& s) { s.ohalozat.insert(QStringLiteral("pid_tulaj"), 0); },
         "Hálózat adatokat nem mentettem el hiba vagy megszakítás miatt.", nullptr},
        {"network insert", [](registry_sheet&) {}, "Hálózat adatokat nem mentettem el hiba vagy megszakítás miatt.", "halozat"},
        {"ship name", [](registry_sheet& s) {
             s.ohalozat.insert(QStringLiteral("szolgalat"), QStringLiteral("5"));
             s.ojarmu.insert(QStringLiteral("sh_ship_type"), QStringLiteral("X"));
             s.ojarmu.insert(QStringLiteral("pid_tulaj"), 1);
         },
         "Jármű adatokat nem mentettem el kitöltetlenség vagy megszakítás miatt.", nullptr},
        {"station name", [](registry_sheet& s) { s.osite.insert(QStringLiteral("allomasnev"), QString()); },
         "Állomás adatokat nem mentettem el kitöltetlenség vagy megszakítás miatt.", nullptr},
        {"equipment count", [](registry_sheet& s) { s.osite.insert(QStringLiteral("darabszam"), 0); },
         "Állomás adatokat nem mentettem el kitöltetlenség vagy megszakítás miatt.", nullptr},
        {"station insert", [](registry_sheet&) {}, "Állomás adatokat nem mentettem el kitöltetlenség vagy megszakítás miatt.", "site"},
        {"cell insert", [](registry_sheet&) {}, "Állomás cella adatait nem mentettem el kitöltetlenség vagy megszakítás miatt.", "cella"},
        {"frequency insert", [](registry_sheet&) {},
         "Állomás frekvencia adatait nem mentettem el kitöltetlenség vagy megszakítás miatt.", "frekvencia"},
        {"pair twice", [this](registry_sheet& s) { add_frequency(s, 150.0, 154.6); },
         "Állomás frekvencia adatait nem mentettem el kitöltetlenség vagy megszakítás miatt.", nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        registry_sheet s(session);
        fill_new(s);
        ASSERT_TRUE(s.cr_site_newcella());
        add_frequency(s, 150.0, 154.6);
        // Spoiling comes after the sheet is complete, so that the one damaged value is the only
        // reason for a refusal.
        r.spoil(s);
        if (r.trigger) {
            // SQLite takes no bound parameter for a table name, so the name is put into the text.
            // RAISE(ABORT) makes the insert fail as a real write error would.
            ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER spoil BEFORE INSERT ON %1 "
                                                         "BEGIN SELECT RAISE(ABORT, 'nem írható'); END")
                                              .arg(QString::fromLatin1(r.trigger))));
        }
        rec.clear();
        const save_result res = s.adatmentes(worker);
        if (r.trigger) {
            // Dropped right after the save, before the checks, so that the next case does not meet
            // a trigger left over from this one.
            ASSERT_TRUE(session.db().exec(QStringLiteral("DROP TRIGGER spoil")));
        }
        EXPECT_FALSE(res.saved);
        EXPECT_TRUE(res.summary.contains(QString::fromUtf8(r.line))) << res.summary.toStdString();
        EXPECT_TRUE(res.summary.endsWith(QStringLiteral("A mentést visszavontam, az adatbázis változatlan maradt.")));
        // Nothing was written, so no step says it was: the refusal and the rollback alone.
        const QString lead = QString::fromUtf8(r.line).startsWith(QStringLiteral("Hálózat")) ? QStringLiteral("\r\n") : QString();
        EXPECT_EQ(res.summary, lead + QString::fromUtf8(r.line) + QStringLiteral("\r\nA mentést visszavontam, az adatbázis változatlan maradt."));
        EXPECT_FALSE(res.summary.contains(QStringLiteral("mentve"))) << res.summary.toStdString();
        EXPECT_EQ(rec.messages().last().text, res.summary);
        EXPECT_FALSE(session.db().in_transaction());
        // For a case such as "frequency insert" the network, station and cell had already been
        // inserted when the write failed. Zero rows everywhere shows that the rollback covered
        // them as well.
        for (const char* t : {"halozat", "jarmu", "site", "cella", "frekvencia"})
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(t))), 0) << t;
        // The sheet keeps its new rows and temporary ids.
        EXPECT_EQ(s.ohalozat.value(QStringLiteral("halozatid")).toLongLong(), 0);
        EXPECT_EQ(s.osite.value(QStringLiteral("siteid")).toLongLong(), 0);
        EXPECT_EQ(s.cells.value(0).id(QStringLiteral("cellaid")), -1);
    }
}

// Another program reading the registry holds its commit off: every staged row was written in
// the transaction, yet nothing landed, and no step may say it did.
TEST_F(RegistrySheet, ASaveWhoseCommitFailsSaysNothingWasSaved)
{
    registry_sheet s(session);
    fill_new(s);
    ASSERT_TRUE(s.cr_site_newcella());
    add_frequency(s, 150.0, 154.6);
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(session.db().path()).constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // BEGIN alone takes no lock in SQLite. The SELECT takes the read lock and the open transaction
    // keeps it, so writers can stage their rows but cannot commit them.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM halozat;", nullptr, nullptr, nullptr), SQLITE_OK);
    rec.clear();
    const save_result res = s.adatmentes(worker);
    // The reader is released before the checks, so that no lock on the file remains for the counts
    // and the second save.
    sqlite3_exec(reader, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_FALSE(res.saved);
    // Only the rollback line is left: no step was refused, so none is named, and the steps that
    // had run are not reported as saved.
    EXPECT_EQ(res.summary, QStringLiteral("A mentést visszavontam, az adatbázis változatlan maradt."));
    for (const auto& m : rec.messages())
        EXPECT_FALSE(m.text.contains(QStringLiteral("mentve"))) << m.text.toStdString();
    EXPECT_FALSE(session.db().in_transaction());
    for (const char* t : {"halozat", "site", "cella", "frekvencia"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(t))), 0) << t;
    EXPECT_EQ(s.ohalozat.value(QStringLiteral("halozatid")).toLongLong(), 0);
    EXPECT_TRUE(s.modified());
    // Once the reader has gone the same sheet saves.
    EXPECT_TRUE(s.adatmentes(worker).saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia")), 1);
}

// A network, vehicle or station deleted behind the sheet (by another user) is stored anew
// only when the user says so; No stops the save with nothing written.
TEST_F(RegistrySheet, ARowDeletedMeanwhileIsStoredAnewOnlyOnYes)
{
    struct row {
        const char* table;
        const char* key;
        const char* question;
    };
    const row rows[] = {
        {"halozat", "halozatid", "Nem található ilyen azonosítóval rendelkező hálózat bejegyzés!"},
        {"jarmu", "jarmuid", "Nem található ilyen azonosítóval rendelkező jármű bejegyzés!"},
        {"site", "siteid", "Nem található ilyen azonosítóval rendelkező állomás bejegyzés!"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.table);
        // The rows left by the previous case are cleared from the bottom up, frequencies first and
        // networks last, so that no row loses its parent on the way.
        for (const char* t : {"frekvencia", "cella", "site", "jarmu", "halozat"})
            ASSERT_TRUE(session.db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t))));
        registry_sheet s(session);
        // Service 5 is used for all three cases because it keeps a vehicle, so each of the three
        // tables has a row to delete.
        fill_new(s, QStringLiteral("5"));
        s.ojarmu.insert(QStringLiteral("sh_name"), QStringLiteral("Kisfaludy"));
        s.ojarmu.insert(QStringLiteral("sh_ship_type"), QStringLiteral("Gőzös"));
        s.ojarmu.insert(QStringLiteral("pid_tulaj"), owner);
        ASSERT_TRUE(s.adatmentes(worker).saved);
        const qint64 old_id = s.osite.value(QStringLiteral("siteid")).toLongLong();
        const QString table = QString::fromLatin1(r.table);
        const QString key = QString::fromLatin1(r.key);
        const qint64 id = (QLatin1String(r.table) == QLatin1String("halozat") ? s.ohalozat
                           : QLatin1String(r.table) == QLatin1String("jarmu") ? s.ojarmu : s.osite).value(key).toLongLong();
        ASSERT_GT(id, 0);
        // Deleted by SQL, so the sheet still holds the positive id and will try to update a row
        // that is gone.
        ASSERT_TRUE(session.db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, key), {id}));
        // The table was emptied above and its only row has just been deleted, so this is 0 here
        // and the later + 1 means exactly one new row.
        const qint64 rows_before = count(QStringLiteral("SELECT count(*) FROM %1").arg(table));

        rec.clear();
        rec.answer_next(ui::id_no);
        const save_result refused = s.adatmentes(worker);
        EXPECT_FALSE(refused.saved);
        EXPECT_TRUE(rec.saw(QString::fromUtf8(r.question)));
        EXPECT_FALSE(refused.summary.contains(QStringLiteral("mentve")));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(table)), rows_before);

        rec.clear();
        rec.answer_next(ui::id_yes);
        // A network stored anew asks whether its station is copied or moved: moved.
        rec.answer_next(ui::id_no);
        ASSERT_TRUE(s.adatmentes(worker).saved);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(table)), rows_before + 1);
        // Storing one row anew must not duplicate the other two, so each table has to end with a
        // single row.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM jarmu")), 1);
        // When the station itself was deleted its row is a new one, so the id is compared only in
        // the other two cases.
        if (QLatin1String(r.table) != QLatin1String("site")) {
            EXPECT_EQ(s.osite.value(QStringLiteral("siteid")).toLongLong(), old_id) << "the station stays the same row";
        }
    }
}

TEST_F(RegistrySheet, ServiceChangesDropTheVehicleAndTheBroadcastRows)
{
    registry_sheet s = saved_station(QStringLiteral("1"));
    // Two cells of three frequencies each give six broadcast rows.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia_bc")), 6);
    s.ohalozat.insert(QStringLiteral("szolgalat"), QStringLiteral("3"));
    ASSERT_TRUE(s.adatmentes(worker).saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia_bc")), 0);
    qaltin::testing::expect_no_orphans(session.db());
    s.ohalozat.insert(QStringLiteral("szolgalat"), QStringLiteral("1"));
    ASSERT_TRUE(s.adatmentes(worker).saved);
    // Only the stored broadcast rows were dropped; the programme names stayed on the sheet. Going
    // back to service 1 therefore writes all six again under the same name.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia_bc WHERE prg_nev = 'Kossuth'")), 6);

    // A maritime network's vehicle goes when the network becomes land mobile.
    registry_sheet m(session);
    // Begins with service 5 so that there is a stored vehicle for the change to 3 to remove.
    fill_new(m, QStringLiteral("5"));
    m.osite.insert(QStringLiteral("allomaskod"), QStringLiteral("0002"));
    m.ojarmu.insert(QStringLiteral("sh_name"), QStringLiteral("Kisfaludy"));
    m.ojarmu.insert(QStringLiteral("sh_ship_type"), QStringLiteral("Gőzös"));
    m.ojarmu.insert(QStringLiteral("pid_tulaj"), owner);
    ASSERT_TRUE(m.adatmentes(worker).saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM jarmu")), 1);
    m.ohalozat.insert(QStringLiteral("szolgalat"), QStringLiteral("3"));
    ASSERT_TRUE(m.adatmentes(worker).saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM jarmu")), 0);
    // The vehicle is blanked on the sheet as well as deleted from the table.
    EXPECT_EQ(m.ojarmu.value(QStringLiteral("sh_name")).toString(), QString());
    qaltin::testing::expect_no_orphans(session.db());
}

TEST_F(RegistrySheet, TariffCategoriesAreCheckedAfterTheSave)
{
    registry_sheet s(session);
    fill_new(s, QStringLiteral("2"));
    // Service 2 with categories 7, 14 and 12 is an allowed combination. Changing only the
    // equipment category to 3 below makes it a wrong one.
    s.ohalozat.insert(QStringLiteral("haldijkat"), QStringLiteral("7"));
    s.osite.insert(QStringLiteral("alldijkat"), QStringLiteral("14"));
    s.osite.insert(QStringLiteral("berdijkat"), QStringLiteral("12"));
    rec.clear();
    save_result r = s.adatmentes(worker);
    ASSERT_TRUE(r.saved);
    EXPECT_TRUE(r.summary.endsWith(QStringLiteral("Tarifa kategóriák rendben.")));
    // Correct categories are reported in the status line alone, with no message to close.
    EXPECT_TRUE(rec.messages().isEmpty());
    ASSERT_FALSE(rec.statuses().isEmpty());

    s.osite.insert(QStringLiteral("berdijkat"), QStringLiteral("3"));
    rec.clear();
    r = s.adatmentes(worker);
    // Wrong categories do not undo the save: the result is still saved, the count below finds the
    // new category in the table, and the user only gets a warning.
    ASSERT_TRUE(r.saved);
    EXPECT_TRUE(r.summary.endsWith(QStringLiteral("\r\n\nTarifa kategóriák beállítása nem megfelelő!")));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE berdijkat = '3'")), 1);
}

TEST_F(RegistrySheet, AnEmptyStationSheetSavesTheNetworkOnly)
{
    registry_sheet s(session);
    fill_new(s);
    // Empties the station again after fill_new has filled it, leaving a complete network above a
    // blank station.
    s.get_newemptyobject(QStringLiteral("NEWSITE"));
    rec.clear();
    const save_result r = s.adatmentes(worker);
    // A blank station is skipped and the network is kept. This differs from a station that is
    // filled in but lacks its name or equipment count, which rolls back the whole save.
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(r.summary, QStringLiteral("Hálózat adatai mentve.\r\nJármű adatai mentve.\r\n"
                                        "Állomás adatokat nem mentettem el kitöltetlenség vagy megszakítás miatt."));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_info);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 0);
}

TEST_F(RegistrySheet, AStationOfAnotherNetworkIsCopiedWithItsCellsOrMoved)
{
    registry_sheet s = saved_station(QStringLiteral("3"));
    const qint64 first_net = s.ohalozat.value(QStringLiteral("halozatid")).toLongLong();
    const qint64 first_site = s.osite.value(QStringLiteral("siteid")).toLongLong();
    // A new network takes the station on screen: Yes copies it with cells and frequencies.
    s.ohalozat.insert(QStringLiteral("halozatid"), 0);
    s.ohalozat.insert(QStringLiteral("halozatkod"), QStringLiteral("000102"));
    rec.clear();
    rec.answer_next(ui::id_yes);
    ASSERT_TRUE(s.adatmentes(worker).saved);
    EXPECT_TRUE(rec.saw(QStringLiteral("A hálózathoz csatolt állomást másoljam az új kódra?")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 2);
    // Everything doubles with the copy: 2 cells become 4 and 6 frequencies become 12. The next
    // check makes sure that the original station still has its own two cells.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cella")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia")), 12);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cella WHERE siteid = ?"), {first_site}), 2);
    EXPECT_NE(s.osite.value(QStringLiteral("siteid")).toLongLong(), first_site);

    // Cancel writes nothing; No moves the station.
    registry_sheet t(session);
    // Starts again from the first network, so the station on this sheet is the original one and
    // not the copy.
    t.database_read(first_net, first_site);
    t.ohalozat.insert(QStringLiteral("halozatid"), 0);
    t.ohalozat.insert(QStringLiteral("halozatkod"), QStringLiteral("000103"));
    rec.clear();
    rec.answer_next(2);
    const save_result cancelled = t.adatmentes(worker);
    // The question comes up during the save, so cancelling also has to take back the new network:
    // the count below stays at 2.
    EXPECT_FALSE(cancelled.saved);
    EXPECT_TRUE(cancelled.summary.contains(QStringLiteral("a felhasználó leállította a további mentést")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 2);
    rec.answer_next(ui::id_no);
    // The cancelled sheet is saved again as it is. With No the station keeps its key and only its
    // network id changes, so there are still two stations.
    ASSERT_TRUE(t.adatmentes(worker).saved);
    EXPECT_EQ(count(QStringLiteral("SELECT halozatid FROM site WHERE siteid = ?"), {first_site}),
              t.ohalozat.value(QStringLiteral("halozatid")).toLongLong());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 2);
}

TEST_F(RegistrySheet, DeletingABroadcastStationTakesEverythingBelowIt)
{
    registry_sheet a = saved_station(QStringLiteral("1"), QStringLiteral("0001"));
    registry_sheet b = saved_station(QStringLiteral("1"), QStringLiteral("0002"));
    const qint64 site_a = a.osite.value(QStringLiteral("siteid")).toLongLong();
    const qint64 site_b = b.osite.value(QStringLiteral("siteid")).toLongLong();
    // Adds rows in the tables that saved_station does not fill, so that the deletion has something
    // to remove at each level.
    for (const sheet_row& c : a.cells)
        insert(QStringLiteral("cellasugarzas"), {{"cellaid", c.id(QStringLiteral("cellaid"))}, {"irany", 0}});
    insert(QStringLiteral("siteheff"), {{"siteid", site_a}, {"irany", 0}, {"heff", 10}});
    insert(QStringLiteral("sitekapcsolat"), {{"siteid", site_a}, {"ellensiteid", site_b}});
    // The second link points at the station to be deleted from the other side. It has to go too,
    // or it would refer to a station that no longer exists.
    insert(QStringLiteral("sitekapcsolat"), {{"siteid", site_b}, {"ellensiteid", site_a}});

    ASSERT_TRUE(a.delete_site(site_a));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 1);
    // Half of everything is left: the two cells and six frequencies of the other station. Both
    // networks stay, because deleting a station does not touch its network.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cella")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia_bc")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cellasugarzas")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM siteheff")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sitekapcsolat")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 2);
    qaltin::testing::expect_no_orphans(session.db());

    // A deletion that fails midway deletes nothing.
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON site BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    rec.clear();
    EXPECT_FALSE(b.delete_site(site_b));
    EXPECT_TRUE(rec.saw(QStringLiteral("az adatbázis változatlan maradt")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia")), 6);
    qaltin::testing::expect_no_orphans(session.db());
}

TEST_F(RegistrySheet, EquipmentAndAntennaDefaultsFillTheStationAndCell)
{
    struct row {
        double khz;
        const char* designator;
    };
    // The bandwidth of the equipment selects the emission designator. A width outside the list,
    // such as 30, gives an empty designator, yet the width itself is still copied to the station.
    for (const row& r : {row{12.5, "8K50F3EJN"}, row{20.0, "14K0F3EJN"}, row{25.0, "16K0F3EJN"}, row{200, "271KG7WWT"}, row{30, ""}}) {
        registry_sheet s(session);
        fill_new(s);
        s.oberendezes.insert(QStringLiteral("txsavszkhz"), r.khz);
        rec.clear();
        s.fill_site_from_ber();
        EXPECT_TRUE(rec.messages().isEmpty());
        EXPECT_EQ(s.osite.value(QStringLiteral("txadasmod")).toString(), QString::fromLatin1(r.designator)) << r.khz;
        EXPECT_DOUBLE_EQ(s.osite.value(QStringLiteral("txsavszkhz")).toDouble(), r.khz);
    }

    const qint64 ant10 = insert(QStringLiteral("antenna"), {{"nev", "Tíz"}, {"nyereseg", 10}, {"polar", "H"}});
    const qint64 ant15 = insert(QStringLiteral("antenna"), {{"nev", "Tizenöt"}, {"nyereseg", 15}, {"polar", "V"}});
    // The same equipment is applied to a station without a class and to one of class FR, which
    // is_basestation accepts.
    for (const char* cls : {"", "FR"}) {
        registry_sheet s(session);
        fill_new(s);
        s.osite.insert(QStringLiteral("osztaly"), QString::fromLatin1(cls));
        s.oberendezes.insert(QStringLiteral("antid"), ant10);
        s.oberendezes.insert(QStringLiteral("pado_default"), 20);
        s.fill_site_from_ber();
        ASSERT_EQ(s.cells.size(), 1);  // made for the antenna
        const QVariantMap& c = s.cells[0].values;
        EXPECT_EQ(c.value(QStringLiteral("cellaid")).toLongLong(), -1);
        EXPECT_EQ(c.value(QStringLiteral("antid")).toLongLong(), ant10);
        EXPECT_EQ(c.value(QStringLiteral("polar")).toString(), QStringLiteral("V"));  // a new cell's polarisation stays
        // The loss is the antenna gain with its sign turned: gain 10 gives -10.
        EXPECT_DOUBLE_EQ(c.value(QStringLiteral("txcsill")).toDouble(), -10);
        // -999.99 marks a value that is not given. The default power of 20 is taken over only
        // without a class, and the radiated power follows it: 20 plus gain 10 is 30. The FR
        // station gets neither.
        EXPECT_DOUBLE_EQ(c.value(QStringLiteral("pado")).toDouble(), *cls ? -999.99 : 20);
        EXPECT_DOUBLE_EQ(c.value(QStringLiteral("erp")).toDouble(), *cls ? -999.99 : 30);
    }

    registry_sheet s(session);
    fill_new(s);
    ASSERT_TRUE(s.cr_site_newcella());
    // These values fit an antenna with gain 10, which is the old gain passed to the call below.
    s.cells[0].values.insert(QStringLiteral("erp"), 30);
    s.cells[0].values.insert(QStringLiteral("txcsill"), -10);
    s.cells[0].values.insert(QStringLiteral("rxcsill"), -10);
    s.oantenna = **session.read_row(QStringLiteral("antenna"), QStringLiteral("antid"), ant15);
    // The argument is the gain of the antenna being replaced, and the values move by the
    // difference: 15 - 10 = 5, so the ERP goes from 30 to 35 and both losses from -10 to -15.
    ASSERT_TRUE(s.fill_cellaant_from_antenna(10));
    EXPECT_DOUBLE_EQ(s.ocella.value(QStringLiteral("erp")).toDouble(), 35);
    EXPECT_DOUBLE_EQ(s.ocella.value(QStringLiteral("txcsill")).toDouble(), -15);
    EXPECT_DOUBLE_EQ(s.ocella.value(QStringLiteral("rxcsill")).toDouble(), -15);
    // Without an ERP the losses still follow the gain.
    s.cells[0].values.insert(QStringLiteral("erp"), -999.99);
    s.oantenna = **session.read_row(QStringLiteral("antenna"), QStringLiteral("antid"), ant10);
    ASSERT_TRUE(s.fill_cellaant_from_antenna(15));
    // The marker must not be shifted like a number, or it would turn into a false power. The loss
    // still moves back from -15 to -10.
    EXPECT_DOUBLE_EQ(s.ocella.value(QStringLiteral("erp")).toDouble(), -999.99);
    EXPECT_DOUBLE_EQ(s.ocella.value(QStringLiteral("txcsill")).toDouble(), -10);
    // Changing the antenna of an existing cell does take over the antenna's polarisation, unlike
    // the cell made from the equipment above.
    EXPECT_EQ(s.ocella.value(QStringLiteral("polar")).toString(), QStringLiteral("H"));
}

TEST_F(RegistrySheet, NewCellIdsAndStationClasses)
{
    registry_sheet s = saved_station(QStringLiteral("3"));
    ASSERT_TRUE(s.cr_site_newcella());
    // The two saved cells have positive keys, so the temporary ids start from -1 again.
    EXPECT_EQ(s.ocella.value(QStringLiteral("cellaid")).toLongLong(), -1);
    ASSERT_TRUE(s.cr_site_newcella());
    EXPECT_EQ(s.ocella.value(QStringLiteral("cellaid")).toLongLong(), -2);
    EXPECT_EQ(s.ocella.value(QStringLiteral("rgbhatter")).toInt(), 3);
    s.remove_cell(s.current_cell);
    ASSERT_TRUE(s.cr_site_newcella());
    // Removing the cell with -2 frees that id. The next one is again one below the lowest
    // temporary id in use, which keeps the ids unique within the sheet.
    EXPECT_EQ(s.ocella.value(QStringLiteral("cellaid")).toLongLong(), -2);

    // The first letter decides in these cases: F or B in front makes a base station, while an F in
    // second place, as in XF and RF, does not.
    for (const auto& [cls, base] : {std::pair{"FX", true}, std::pair{"FR", true}, std::pair{"BT", true}, std::pair{"ML", false},
                                    std::pair{"X", false}, std::pair{"XF", false}, std::pair{"RF", false}, std::pair{"", false}})
        EXPECT_EQ(is_basestation(QString::fromLatin1(cls)), base) << cls;
}

TEST_F(RegistrySheet, AUserWithoutRightsWritesNothing)
{
    registry_sheet s(session);
    fill_new(s);
    shell::dolgozo reader;
    // A far lower rights value than the fixture's worker has, so the save is turned down and
    // nothing is written.
    reader.jog = 1;
    rec.clear();
    EXPECT_FALSE(s.adatmentes(reader).saved);
    EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal rendelkező")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM halozat")), 0);
}

TEST_F(RegistrySheet, CodeListsAndTheSteppingChain)
{
    // The code lists come from the start directory's code-list table, sorted by text.
    const code_list places = load_aanttelhely_from_listitemcode(dir.path());
    ASSERT_TRUE(places.loaded);
    // With fewer than two rows the loop below would compare nothing and pass without checking the
    // order.
    ASSERT_GE(places.rows.size(), 2);
    for (qsizetype i = 1; i < places.rows.size(); ++i)
        EXPECT_LE(places.rows[i - 1].first.localeAwareCompare(places.rows[i].first), 0);
    EXPECT_TRUE(load_agsmsys_from_listitemcode(dir.path()).loaded);

    // Partners by code, their networks by code and document, the stations by code; a
    // partner without networks and a network without stations are positions of their own.
    const qint64 b = insert(QStringLiteral("partner"), {{"partnerkod", "000009"}, {"nev", "Béta"}});
    const qint64 lonely = insert(QStringLiteral("partner"), {{"partnerkod", "000099"}, {"nev", "Magányos"}});
    // Both networks of the owner share code 000002, so the document decides between them: A comes
    // before B although B was inserted first.
    const qint64 n2 = insert(QStringLiteral("halozat"), {{"halozatkod", "000002"}, {"okiratszam", "B"}, {"pid_tulaj", owner}});
    const qint64 n1 = insert(QStringLiteral("halozat"), {{"halozatkod", "000002"}, {"okiratszam", "A"}, {"pid_tulaj", owner}});
    const qint64 n3 = insert(QStringLiteral("halozat"), {{"halozatkod", "000001"}, {"okiratszam", "Z"}, {"pid_tulaj", b}});
    const qint64 s2 = insert(QStringLiteral("site"), {{"halozatid", n1}, {"allomaskod", "0002"}});
    const qint64 s1 = insert(QStringLiteral("site"), {{"halozatid", n1}, {"allomaskod", "0001"}});
    const auto pos = [](qint64 p, qint64 n, qint64 s) { return std::tuple{p, n, s}; };
    // Turns the positions into tuples, which can be compared as a whole list in one check.
    const auto flat = [](const QList<chain_position>& c) {
        QList<std::tuple<qint64, qint64, qint64>> out;
        for (const chain_position& x : c)
            out.append({x.partnerid, x.halozatid, x.siteid});
        return out;
    };
    // One position for each station. A level with nothing below it is filled with 0: a network
    // without stations has station 0, and a partner without networks has 0 for both.
    EXPECT_EQ(flat(*setrelation_phs(session.db(), QStringLiteral("SkipAll"))),
              (QList<std::tuple<qint64, qint64, qint64>>{pos(b, n3, 0), pos(owner, n1, s1), pos(owner, n1, s2),
                                                         pos(owner, n2, 0), pos(lonely, 0, 0)}));
    // One position for each network: the owner's first network appears only with station 0001, so
    // the five positions above become four.
    EXPECT_EQ(flat(*setrelation_phs(session.db(), QStringLiteral("SkipHal"))),
              (QList<std::tuple<qint64, qint64, qint64>>{pos(b, n3, 0), pos(owner, n1, s1), pos(owner, n2, 0), pos(lonely, 0, 0)}));
}
