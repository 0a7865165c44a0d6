// Profile statistics over the profile work tables: Fresnel clearance, CCIR Δh and effective
// height, the Okumura window figures, heads that cannot be computed and interrupts.

#include "geodesy/terrain/profile_statistics.h"
#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/message.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace qaltin::geodesy::terrain {
namespace {

// One head row for the metszeth table together with the functions that give its samples. Left out,
// fed is 0 at every distance, so only the cover tests need to supply it.
struct head_spec {
    const char* kod;
    double oktav, lepeskoz, freki;
    std::function<double(double tav)> height;
    std::function<int(double tav)> fed = [](double) { return 0; };
};

// Each test gets its own directory with a fresh database holding the two work tables. The code
// under test is handed only the directory's path, and the tests read its results back through db_.
class TerrainProfileStatistics : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto schema = db::catalogue::load(QStringLiteral(":/refdata/schema/work.schema"));
        ASSERT_TRUE(schema.ok()) << schema.error().toStdString();
        schema_ = *schema;
        auto db = db::database::open(db::directory_tables_path(dir_.path()));
        ASSERT_TRUE(db.ok());
        db_ = *db;
        for (const char* t : {"metszeth", "metszet"})
            ASSERT_TRUE(db_.create_table(*schema_.table(QLatin1String(t))).ok());
    }

    // Stores one head and a metszet row for every step from 0 up to and including oktav, so 8000 m
    // by 100 gives 81 samples. lepeskoz must be above zero or the loop never ends. A failed
    // assertion leaves only this function, not the test that called it.
    void add(const head_spec& h)
    {
        const QString kod = QString::fromLatin1(h.kod);
        ASSERT_TRUE(db_.insert(*schema_.table(QStringLiteral("metszeth")),
                               {{QStringLiteral("kod"), kod}, {QStringLiteral("okirany"), 30.0},
                                {QStringLiteral("oktav"), h.oktav}, {QStringLiteral("lepeskoz"), h.lepeskoz},
                                {QStringLiteral("freki"), h.freki}, {QStringLiteral("aantmag"), 10.0},
                                {QStringLiteral("vantmag"), 5.0}})
                        .ok());
        // Whole-metre steps add up exactly in a double, which lets the height functions and
        // sample() compare distances for equality.
        for (double tav = 0; tav <= h.oktav; tav += h.lepeskoz)
            ASSERT_TRUE(db_.insert(*schema_.table(QStringLiteral("metszet")),
                                   {{QStringLiteral("kod"), kod}, {QStringLiteral("tav"), tav},
                                    {QStringLiteral("tfmag"), h.height(tav)}, {QStringLiteral("felmag"), 0.0},
                                    {QStringLiteral("fed"), h.fed(tav)}})
                            .ok());
    }

    // The column name is put into the SQL text because a placeholder can only stand for a value. A
    // failed query or an absent head gives -12345, which no test expects, while an empty field
    // would read as 0.
    double head(const char* kod, const char* field)
    {
        auto q = db_.exec(QStringLiteral("SELECT %1 FROM metszeth WHERE kod = ?").arg(QLatin1String(field)),
                          {QString::fromLatin1(kod)});
        return q && q->next() ? q->value(0).toDouble() : -12345;
    }
    // As head(), for the sample whose tav equals the given distance exactly; a distance between
    // two steps finds no row and gives -12345.
    double sample(const char* kod, double tav, const char* field)
    {
        auto q = db_.exec(QStringLiteral("SELECT %1 FROM metszet WHERE kod = ? AND tav = ?").arg(QLatin1String(field)),
                          {QString::fromLatin1(kod), tav});
        return q && q->next() ? q->value(0).toDouble() : -12345;
    }

    // Declared before db_, so it is destroyed after it: the directory outlives the database object
    // that uses a file in it.
    qaltin::testing::temp_dir dir_;
    db::catalogue schema_;
    db::database db_;
    qaltin::ui::message_recorder rec_;
};

TEST_F(TerrainProfileStatistics, CcirPassOverEveryHead)
{
    // The step at 2000 m shows which samples are averaged: one of the 100 m heights in the mean
    // would move the result off 10 + 100 - 200 = -90.
    add({"   1", 8000, 100, 450, [](double t) { return t < 2000 ? 100.0 : 200.0; }});
    add({"   2", 8000, 100, 20, [](double) { return 100.0; }});  // below 30 MHz
    add({"   3", 1000, 100, 450, [](double t) { return t < 200 ? 100.0 : 0.0; }});
    // The 300 m stretch takes in both its ends and all else is at 1000 m, so a window one sample
    // too wide on either side raises the mean.
    add({"   4", 20000, 100, 450, [](double t) { return t >= 3000 && t <= 15000 ? 300.0 : 1000.0; }});
    // The ground rises 1 m with each sample, so a window off by one changes the spread. The first
    // sample beyond 10 km, at 10100 m, is 201 m high; those at 20 and 25 km are 300 and 350 m.
    add({"   5", 30000, 100, 450, [](double t) { return 100 + t / 100; }});
    // A single 2000 m peak at 200 m on level ground puts the next sample, at 300 m, deep behind
    // it.
    add({"   6", 1000, 100, 450, [](double t) { return t == 200 ? 2000.0 : 100.0; }});

    const profile_statistics_result r = profile_statistics(dir_.path(), [] { return false; });
    // A head that cannot be computed does not fail the run: it is listed in failed_heads and the
    // heads after it are still worked out.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.failed_heads, QStringList{QStringLiteral("   2")});
    EXPECT_TRUE(rec_.saw(QStringLiteral("Rossz a megadott frekvencia, kisebb 30 MHz-nél!!!")));
    // The number is the head's okirany, 30.0 in add(), padded to three characters.
    EXPECT_TRUE(rec_.saw(QStringLiteral(" 30 irányban CCIR heff számítása")));
    EXPECT_TRUE(rec_.saw(QStringLiteral(" 30 irányban japán dh számítása")));

    // 8 km: the samples from 2000 m on count.
    EXPECT_EQ(head("   1", "heff"), 10 + 100 - 200);
    EXPECT_EQ(head("   2", "heff"), 0);  // left as it was
    EXPECT_EQ(sample("   2", 500, "cdh"), 0);
    // The third sample is at 0 m: only the first two get their marks.
    EXPECT_EQ(head("   3", "heff"), 10);
    EXPECT_EQ(sample("   3", 100, "atlatas"), 99.9);
    EXPECT_EQ(sample("   3", 100, "cdh"), 50);
    EXPECT_EQ(sample("   3", 200, "cdh"), 0);
    // 20 km: 3000 … 15000 m.
    EXPECT_EQ(head("   4", "heff"), 10 + 1000 - 300);
    // 30 km: Δh 50 closer than 20 km, then 0.8 × the spread of the samples beyond 10 km.
    EXPECT_EQ(sample("   5", 19900, "cdh"), 50);
    EXPECT_NEAR(sample("   5", 20000, "cdh"), 0.8 * (300 - 201), 1e-9);
    EXPECT_NEAR(sample("   5", 25000, "cdh"), 0.8 * (350 - 201), 1e-9);
    // A clearance below what the field holds is stored at its limit.
    EXPECT_EQ(sample("   6", 300, "atlatas"), -9.9);
}

TEST_F(TerrainProfileStatistics, OkumuraWindows)
{
    // Marks the 30 samples from 0 to 2900 m and none from 3000 m on.
    const auto fed = [](double t) { return t < 3000 ? 16384 : 0; };
    // This head and the next differ only in frequency, so the different fedconst at 6000 m comes
    // from the length of the window.
    add({"   7", 12000, 100, 900, [](double) { return 100.0; }, fed});
    add({"   8", 12000, 100, 450, [](double) { return 100.0; }, fed});
    add({"   9", 12000, 100, 450, [](double t) { return t < 6000 ? 100.0 : 300.0; }});

    ASSERT_TRUE(profile_statistics(dir_.path(), [] { return false; }).ok);
    // At 6000 m (sample 61): 900 MHz looks back 30 samples, 450 MHz 100.
    EXPECT_EQ(sample("   7", 6000, "fedconst"), 1.0);
    // Only 61 samples exist up to 6000 m, fewer than the 100 asked for, so the divisor is 61. The
    // sum 331 is 30 marked samples at 10 and 31 others at 1.
    EXPECT_NEAR(sample("   8", 6000, "fedconst"), 331.0 / 61, 0.05);
    // The slope needs 100 samples behind it.
    EXPECT_EQ(sample("   9", 9900, "jteta"), 0);
    // At 10 km: the last 3 km average 300 (31 heights over 30), the 3 km from the start 100.
    EXPECT_NEAR(sample("   9", 10000, "jteta"), (31 * 300.0 / 30 - 31 * 100.0 / 30) / 10, 0.001);
    // Below 13 km the window starts at the 30th sample (2900 m): 31 heights of 100, 31 of 300.
    EXPECT_EQ(sample("   9", 9000, "jhmax"), 300);
    EXPECT_EQ(sample("   9", 9000, "jhmin"), 100);
    // The window from 2900 to 9000 m has 62 samples, and (31 × 100 + 31 × 300) / 62 = 200.
    EXPECT_EQ(sample("   9", 9000, "hatlag"), 200);
    EXPECT_EQ(sample("   9", 9000, "jdh"), 0.8 * 200);
}

TEST_F(TerrainProfileStatistics, MissingTablesAndInterrupts)
{
    add({"   1", 2000, 100, 450, [](double) { return 100.0; }});
    add({"   2", 2000, 100, 450, [](double) { return 100.0; }});

    // Answering yes to the first question ends the run before any figure is stored, with the same
    // error text as missing tables.
    const profile_statistics_result stopped = profile_statistics(dir_.path(), [] { return true; });
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.error, QStringLiteral("Nem találom a METSZETH vagy a METSZET állományokat"));
    EXPECT_EQ(head("   1", "heff"), 0);

    // Stopped after the first head: its CCIR figures are written, nothing of the second
    // pass is.
    int asked = 0;
    // The first two questions are answered no and the third yes. Unlike the stop at the first
    // question, this counts as ok with interrupted set, and what was already computed stays
    // stored.
    const profile_statistics_result partly = profile_statistics(dir_.path(), [&asked] { return ++asked > 2; });
    EXPECT_TRUE(partly.ok);
    EXPECT_TRUE(partly.interrupted);
    EXPECT_EQ(head("   1", "heff"), 10);
    EXPECT_EQ(head("   2", "heff"), 0);
    EXPECT_EQ(sample("   1", 500, "jhmax"), 0);

    qaltin::testing::temp_dir empty;
    const profile_statistics_result missing = profile_statistics(empty.path(), [] { return false; });
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(rec_.saw(QStringLiteral("Nem találom a METSZETH vagy a METSZET állományokat")));
}

TEST_F(TerrainProfileStatistics, AFailedWriteStopsTheRunNamesItsTableAndStoresNothing)
{
    // The heads' effective height of the first pass; the samples' slope of the second.
    const struct {
        // The second case fails only in the second pass, when the first pass has already produced
        // its figures, so it shows that those are undone as well.
        const char* trigger;
        const char* table;
    } cases[] = {{"BEFORE UPDATE OF heff ON metszeth", "metszeth"}, {"BEFORE UPDATE OF jteta ON metszet", "metszet"}};
    add({"   1", 2000, 100, 450, [](double) { return 100.0; }});
    add({"   2", 2000, 100, 450, [](double) { return 100.0; }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The trigger makes SQLite refuse the update with this text, which must reach the caller
        // inside the error.
        ASSERT_TRUE(db_.exec(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'a lemez megtelt'); END")
                                 .arg(QLatin1String(c.trigger)))
                        .ok());
        const profile_statistics_result r = profile_statistics(dir_.path(), [] { return false; });
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("A terepmetszet-statisztika nem menthető: A(z) %1 táblába nem írható: ")
                                           .arg(QLatin1String(c.table))))
            << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QStringLiteral("a lemez megtelt"))) << r.error.toStdString();
        EXPECT_TRUE(rec_.saw(r.error));
        // Both heads are checked in both tables, since a failure at one head must also take back
        // what was written for the other.
        for (const char* kod : {"   1", "   2"}) {
            EXPECT_EQ(head(kod, "heff"), 0) << kod;
            EXPECT_EQ(sample(kod, 500, "cdh"), 0) << kod;
            EXPECT_EQ(sample(kod, 500, "jhmax"), 0) << kod;
        }
        // The next case creates a trigger of the same name, and the last run needs the tables
        // writable again.
        ASSERT_TRUE(db_.exec(QStringLiteral("DROP TRIGGER refuse")).ok());
    }
    // The same database takes a full run after the two failures, so they leave nothing behind that
    // blocks later writes.
    ASSERT_TRUE(profile_statistics(dir_.path(), [] { return false; }).ok);
    EXPECT_EQ(head("   1", "heff"), 10);
}

}  // namespace
}  // namespace qaltin::geodesy::terrain
