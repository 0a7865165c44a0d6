// The table a failed statement is told by: the tables a statement names, and which of them
// cannot be read when a read over several joined tables fails.

#include "platform/db/statement_error.h"

#include "common/damaged_table.h"
#include "common/test_support.h"
#include "platform/db/database.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qaltin;

namespace {

// Each table is listed once, in the order it first appears: site is joined twice in the first case
// but named once. Tables in subqueries count, keywords may be in lower case, a name keeps its own
// letter case, and a quoted name loses its quotes with each doubled quote inside made single. A
// statement that names no table gives an empty list.
TEST(statement_error, tables_a_statement_reads_and_writes)
{
    const struct {
        const char* sql;
        QStringList tables;
    } cases[] = {
        {"SELECT * FROM site s JOIN halozat h ON h.halozatid = s.halozatid LEFT JOIN site v ON v.siteid = s.siteid",
         {"site", "halozat"}},
        {"SELECT a FROM cella WHERE x = (SELECT MIN(rowid) FROM sitekapcsolat WHERE siteid = ?)", {"cella", "sitekapcsolat"}},
        {"select a from \"furcsa \"\"név\"\"\" join Frekvencia on 1", {"furcsa \"név\"", "Frekvencia"}},
        {"INSERT INTO tmprep_halpid SELECT * FROM partner", {"tmprep_halpid", "partner"}},
        {"UPDATE tmprep_siterepmemo SET sheff = ?", {"tmprep_siterepmemo"}},
        {"DELETE FROM radioini WHERE rowid = ?", {"radioini"}},
        {"PRAGMA busy_timeout = 1000", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::tables_of_statement(QString::fromUtf8(c.sql)), c.tables) << c.sql;
}

TEST(statement_error, names_the_table_that_cannot_be_read_or_written)
{
    qaltin::testing::temp_dir dir;
    auto db = db::database::open(dir.file(QStringLiteral("t.db")));
    ASSERT_TRUE(db.ok());
    // cella is left out on purpose, so the join below fails on it. cella_regi is there so that a
    // table whose name merely begins alike is not taken for the missing one.
    for (const char* sql : {"CREATE TABLE partner (id INTEGER)", "CREATE TABLE site (id INTEGER, pid INTEGER)",
                            "CREATE TABLE cella_regi (id INTEGER, siteid INTEGER)"})
        ASSERT_TRUE(db->exec(QString::fromLatin1(sql)).ok()) << sql;
    const QString read = QStringLiteral("SELECT * FROM partner p JOIN site s ON s.pid = p.id JOIN cella c ON c.siteid = s.id");
    auto failed = db->exec(read);
    ASSERT_FALSE(failed.ok());
    // partner and site can be read, so the search has to pass over them and stop at the third
    // table of the statement.
    EXPECT_EQ(db::unreadable_table(*db, db::tables_of_statement(read)), QStringLiteral("cella"));
    EXPECT_EQ(db::statement_error(*db, read, QStringLiteral("hiba")), QStringLiteral("A(z) cella tábla nem olvasható: hiba"));
    // Every table reads on its own: all of them are named.
    EXPECT_EQ(db::statement_error(*db, QStringLiteral("SELECT nincs FROM partner JOIN site ON 1"), QStringLiteral("hiba")),
              QStringLiteral("A(z) partner, site táblák nem olvashatók: hiba"));
    // For a write only the target is named: partner, which the statement merely reads, stays out
    // of the sentence.
    EXPECT_EQ(db::statement_error(*db, QStringLiteral("INSERT INTO site SELECT * FROM partner"), QStringLiteral("hiba")),
              QStringLiteral("A(z) site táblába nem írható: hiba"));
    // With no table to name, the given message comes back unchanged.
    EXPECT_EQ(db::statement_error(*db, QStringLiteral("PRAGMA nincs"), QStringLiteral("hiba")), QStringLiteral("hiba"));
}

// The reads that tell a failure from an empty answer: a table whose rows cannot be read
// fails each of them naming the table, where an empty table answers no row.
TEST(statement_error, checked_reads_tell_a_table_that_cannot_be_read_from_an_empty_one)
{
    qaltin::testing::temp_dir dir;
    const QString file = dir.file(QStringLiteral("t.db"));
    {
        // The inner block closes this connection before the file is damaged, so the rows are
        // written and the later reads start on a fresh connection without pages cached here.
        auto db = db::database::open(file);
        ASSERT_TRUE(db.ok());
        // The recursive query fills serult with 300 rows, each with a text of 100 digits. These
        // 30,000 characters spread the table over several pages at SQLite's default page size,
        // while ures stays empty.
        for (const char* sql : {"CREATE TABLE ures (id INTEGER, nev TEXT)", "CREATE TABLE serult (id INTEGER, nev TEXT)",
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                "INSERT INTO serult SELECT i, printf('%0100d', i) FROM n"})
            ASSERT_TRUE(db->exec(QString::fromLatin1(sql)).ok()) << sql;
    }
    // Declared before the second connection, so if an assertion leaves the test early, that
    // connection is destroyed first and this object after it.
    qaltin::testing::damaged_table damaged;
    damaged.damage(file, QStringLiteral("serult"));
    // A fatal assertion inside a called function returns only from that function, so the test has
    // to ask for it here or it would go on with an undamaged file.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto db = db::database::open(file, db::database::mode::existing);
    ASSERT_TRUE(db.ok());
    // Each read over every row of the table; what it answers for the empty table.
    const struct {
        const char* name;
        // The first value is true only when the read succeeded and found nothing; a failed read
        // gives false and its error text. Both are needed, since a failure taken for an empty
        // answer is the mistake this test looks for.
        std::function<std::pair<bool, QString>(const QString& sql)> read;  // (empty answer, failure)
    } reads[] = {
        {"all", [&](const QString& sql) { auto r = db::read_all(*db, sql); return std::pair{r && r->isEmpty(), r ? QString() : r.error()}; }},
        {"all maps", [&](const QString& sql) { auto r = db::read_all_maps(*db, sql); return std::pair{r && r->isEmpty(), r ? QString() : r.error()}; }},
        {"first", [&](const QString& sql) { auto r = db::read_first(*db, sql); return std::pair{r && !*r, r ? QString() : r.error()}; }},
        {"first map", [&](const QString& sql) { auto r = db::read_first_map(*db, sql); return std::pair{r && !*r, r ? QString() : r.error()}; }},
        {"value", [&](const QString& sql) {
             // -7 is the value asked for when there is no row. The ids stored in serult run from 1
             // to 300, so it cannot be mistaken for one that was read.
             auto r = db::read_value(*db, sql, {}, -7);
             return std::pair{r && r->toInt() == -7, r ? QString() : r.error()};
         }},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        const auto [empty, none] = r.read(QStringLiteral("SELECT id, nev FROM ures WHERE nev <> 'x' LIMIT 1"));
        EXPECT_TRUE(empty);
        EXPECT_TRUE(none.isEmpty()) << none.toStdString();
        // No row holds 'x', as every stored text is made of digits. The condition therefore keeps
        // LIMIT 1 from ending the read at an early row, and even the reads that want a single row
        // have to go on until they meet the damage.
        const auto [answered, failure] = r.read(QStringLiteral("SELECT id, nev FROM serult WHERE nev = 'x' LIMIT 1"));
        EXPECT_FALSE(answered);
        EXPECT_TRUE(failure.startsWith(QStringLiteral("A(z) serult tábla nem olvasható: "))) << failure.toStdString();
    }
    // The result holding the open database is replaced first, so the connection is given up before
    // the file under it is repaired.
    db = result<db::database>::failure(QString());
    damaged.repair();
}

}  // namespace
