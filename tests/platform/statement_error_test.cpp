// The table a failed statement is told by: the tables a statement names, and which of them
// cannot be read when a read over several joined tables fails.

#include "platform/db/statement_error.h"

#include "common/test_support.h"
#include "platform/db/database.h"

#include <gtest/gtest.h>

using namespace qaltin;

namespace {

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
    for (const char* sql : {"CREATE TABLE partner (id INTEGER)", "CREATE TABLE site (id INTEGER, pid INTEGER)",
                            "CREATE TABLE cella_regi (id INTEGER, siteid INTEGER)"})
        ASSERT_TRUE(db->exec(QString::fromLatin1(sql)).ok()) << sql;
    const QString read = QStringLiteral("SELECT * FROM partner p JOIN site s ON s.pid = p.id JOIN cella c ON c.siteid = s.id");
    auto failed = db->exec(read);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(db::unreadable_table(*db, db::tables_of_statement(read)), QStringLiteral("cella"));
    EXPECT_EQ(db::statement_error(*db, read, QStringLiteral("hiba")), QStringLiteral("A(z) cella tábla nem olvasható: hiba"));
    // Every table reads on its own: all of them are named.
    EXPECT_EQ(db::statement_error(*db, QStringLiteral("SELECT nincs FROM partner JOIN site ON 1"), QStringLiteral("hiba")),
              QStringLiteral("A(z) partner, site táblák nem olvashatók: hiba"));
    EXPECT_EQ(db::statement_error(*db, QStringLiteral("INSERT INTO site SELECT * FROM partner"), QStringLiteral("hiba")),
              QStringLiteral("A(z) site táblába nem írható: hiba"));
    EXPECT_EQ(db::statement_error(*db, QStringLiteral("PRAGMA nincs"), QStringLiteral("hiba")), QStringLiteral("hiba"));
}

}  // namespace
