/*
 * Runs a tracking_store against a newly opened container and reads the tables back with plain SQL,
 * so that return codes, messages and stored rows are checked independently. SetUp opens the
 * container for the prefix t_, and value() and fail_inserts_into() reach the same file through its
 * path, the latter to make one table refuse inserts. Stores with fewer rights or another prefix
 * are built inside the tests beside the fixture's own. The counters in lastkeydbf are checked
 * along with the rows, because a save that fails must leave no gap in the keys.
 */
#include "sibling_test_env.h"

#include "siblings/sibling_database.h"
#include "siblings/tracking/tracking_store.h"

#include "platform/db/database.h"
#include "platform/message.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::siblings;
using namespace qaltin::siblings::tracking;
using qaltin::testing::sibling_start_dir;

namespace {

class tracking_store_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_routines();
        env.start_dir = s.dir.path();
        ui::message_recorder rec;
        ASSERT_EQ(qibloz_dbc_open(env, QStringLiteral("t_")), 4504);
    }
    QVariant value(const QString& sql) const
    {
        return sibling_start_dir::value_in(db::container_path(env.dir_path(QStringLiteral("datadir")), QStringLiteral("qibloz")), sql);
    }
    void fail_inserts_into(const char* table)
    {
        auto db = db::database::open(db::container_path(env.dir_path(QStringLiteral("datadir")), QStringLiteral("qibloz")));
        // The trigger becomes part of the database file, so it also stops the store's own
        // connection and stays until the test ends. The text given to RAISE is what the store's
        // message must pass on.
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TRIGGER no_insert_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'lemez megtelt'); END")
                                 .arg(QString::fromLatin1(table)))
                        .ok());
    }

    sibling_start_dir s;
    kornyezet env = qibloz_kornyezet();
    static shell::dolgozo worker_with(int jog)
    {
        shell::dolgozo w;
        w.jog = jog;
        return w;
    }
    // Built with the fixture, so before SetUp has opened the container; the store therefore has to
    // find its tables when it is used, not when it is constructed. 63 sets the six lowest right
    // bits.
    tracking_store store{QStringLiteral("t_"), worker_with(63)};
};

}  // namespace

TEST_F(tracking_store_test, positions_are_stored_under_the_service_with_consecutive_keys)
{
    ui::message_recorder rec;
    EXPECT_EQ(normalized_radiokod(QStringLiteral(" 12 ")), QStringLiteral("0012"));
    EXPECT_EQ(normalized_radiokod(QStringLiteral("ab1")), QStringLiteral("0AB1"));
    const qint64 service = store.meres_start(QStringLiteral("0012"), QStringLiteral("első kör"));
    EXPECT_EQ(service, 1);
    qint64 id = 0;
    EXPECT_EQ(store.savecurgpspoz(240000.5, 650000.25, QStringLiteral("0012"), service, &id), 1);
    EXPECT_EQ(id, 1);
    // Out-of-range positions return -1 without a message, which the empty recorder at the end
    // confirms. They take no key either: the next accepted position gets 2.
    EXPECT_EQ(store.savecurgpspoz(-1, -1, QStringLiteral("0012"), service), -1);
    EXPECT_EQ(store.savecurgpspoz(240000, 349999, QStringLiteral("0012"), service), -1) << "west of the grid";
    EXPECT_EQ(store.savecurgpspoz(240010, 650010, QStringLiteral("0012"), -1, &id), 1);
    EXPECT_EQ(id, 2);
    // A position saved outside a service keeps -1 as its szolgid. The last three columns are
    // joined without a separator, so GIGPS is their combined text.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(uzenetid || ':' || szolgid || ':' || tipus || irany || esemeny, '|') FROM uzenet")).toString(),
              QStringLiteral("1:1:GIGPS|2:-1:GIGPS"));
    EXPECT_TRUE(store.meres_stop(service));
    EXPECT_FALSE(value(QStringLiteral("SELECT stoptime FROM szolgalat WHERE szolgid = 1")).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT megjegyzes FROM szolgalat")).toString(), QStringLiteral("első kör"));
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(tracking_store_test, a_row_that_cannot_be_written_gives_its_key_back_and_says_so)
{
    fail_inserts_into("uzenet");
    ui::message_recorder rec;
    // A refused insert gives -10, apart from the -1 for a position off the grid, because here the
    // user must hear that data was lost.
    EXPECT_EQ(store.savecurgpspoz(240000, 650000, QStringLiteral("0012"), -1), -10);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Nem sikerült elmenteni a GPS adatait\r\n")));
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("lemez megtelt")));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Mentési hiba"));
    EXPECT_EQ(value(QStringLiteral("SELECT uzenetid FROM lastkeydbf")).toInt(), 0) << "the counter is as it was";
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM uzenet")).toInt(), 0);
    EXPECT_FALSE(rec.statuses().join(u'|').contains(QStringLiteral("Pozíció mentve")));

    // The trigger on uzenet is still there; the table name in the trigger's name keeps the two
    // from clashing.
    fail_inserts_into("szolgalat");
    rec.clear();
    EXPECT_EQ(store.meres_start(QStringLiteral("0012"), QString()), -11);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Nem sikerült elmenteni a szolgálat adatait")));
    EXPECT_EQ(value(QStringLiteral("SELECT szolgid FROM lastkeydbf")).toInt(), 0);
}

TEST_F(tracking_store_test, without_a_counter_table_nothing_is_stored)
{
    // SetUp opened nothing for this prefix. The right 2 is enough to save, so the failures below
    // come from the missing tables and not from the rights.
    tracking_store closed(QStringLiteral("nincs_"), worker_with(2));
    ui::message_recorder rec;
    EXPECT_EQ(closed.meres_start(QStringLiteral("0012"), QString()), -11);
    EXPECT_EQ(closed.savecurgpspoz(240000, 650000, QStringLiteral("0012"), -1), -10);
    EXPECT_EQ(rec.messages().size(), 2);
    EXPECT_FALSE(closed.is_open());
    EXPECT_TRUE(store.is_open());
}

TEST_F(tracking_store_test, without_the_save_right_nothing_is_stored)
{
    // None of these values has bit 1 or bit 2 set: 57 is 32 + 16 + 8 + 1. Other rights, however
    // many, do not add up to the right to save.
    for (int jog : {0, 1, 8, 57}) {
        tracking_store plain(QStringLiteral("t_"), worker_with(jog));
        ui::message_recorder rec;
        EXPECT_LT(plain.meres_start(QStringLiteral("0012"), QStringLiteral("tilos")), 0) << jog;
        EXPECT_EQ(plain.savecurgpspoz(240000, 650000, QStringLiteral("0012"), -1), -10) << jog;
        EXPECT_EQ(rec.messages().size(), 2) << jog;
        for (const auto& m : rec.messages()) {
            EXPECT_EQ(m.title, QStringLiteral("Bocsi"));
            EXPECT_EQ(m.text, QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"));
        }
        EXPECT_FALSE(rec.statuses().join(u'|').contains(QStringLiteral("Pozíció mentve")));
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM uzenet")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM szolgalat")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT uzenetid || '/' || szolgid FROM lastkeydbf")).toString(), QStringLiteral("0/0"))
        << "no key is taken";

    ui::message_recorder rec;
    const qint64 service = store.meres_start(QStringLiteral("0012"), QString());
    ASSERT_GT(service, 0);
    // Stopping a service needs the same right as starting it; the service is started by the
    // fixture's store so that there is a row whose stoptime could change.
    EXPECT_FALSE(tracking_store(QStringLiteral("t_"), worker_with(1)).meres_stop(service));
    EXPECT_TRUE(value(QStringLiteral("SELECT stoptime FROM szolgalat")).isNull());
    for (int jog : {2, 4}) {
        EXPECT_EQ(tracking_store(QStringLiteral("t_"), worker_with(jog)).savecurgpspoz(240000, 650000, QStringLiteral("0012"), service), 1)
            << "bit 1 or bit 2 alone is the right: " << jog;
    }
}
