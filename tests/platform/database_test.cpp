#include "platform/db/database.h"

#include "common/test_support.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qaltin::db;

namespace {

const char* const schema_text = R"(
table partner
  pid I autoinc
  nev C 40
  freki N 11.5
  aktiv L
  datum D
  megj M
  repeat 0 20 10 N 4 dh%03d
  tag nev
  tag nevfreki nev, freki
)";

catalogue sample()
{
    auto c = catalogue::parse(QString::fromUtf8(schema_text));
    EXPECT_TRUE(c.ok()) << c.error().toStdString();
    return *c;
}

// A database file holding the sample table, created afresh for each test.
class database_table : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db->create_table(t).ok());
    }

    qaltin::testing::temp_dir dir;
    qaltin::result<database> db = database::open(dir.file(QStringLiteral("x.db")));
    const catalogue cat = sample();
    const table_def& t = *cat.table(QStringLiteral("partner"));
};

}  // namespace

TEST(database, catalogue_text_form)
{
    const catalogue c = sample();
    const table_def* t = c.table(QStringLiteral("partner"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->field_names(), (QStringList{"pid", "nev", "freki", "aktiv", "datum", "megj", "dh000", "dh010", "dh020"}));
    EXPECT_TRUE(t->field(QStringLiteral("pid"))->autoinc);
    ASSERT_EQ(t->indexes.size(), 2);
    EXPECT_EQ(t->indexes[1].expression, QStringLiteral("nev, freki"));

    for (const char* bad : {"nev C 4\n", "table t\n x Q\n", "table t\n a C 2\n a C 3\n", "table t\n a C 2 sometimes\n"})
        EXPECT_FALSE(catalogue::parse(QString::fromLatin1(bad)).ok()) << bad;
}

TEST_F(database_table, create_check_and_repair_keep_rows)
{
    EXPECT_TRUE(db->check_table(t).ok());
    EXPECT_EQ(db->tags(t.name), (QStringList{"nev", "nevfreki"}));

    auto id = db->insert(t, {{QStringLiteral("nev"), QStringLiteral("Kovács")}, {QStringLiteral("freki"), 145.1234567}});
    ASSERT_TRUE(id.ok()) << id.error().toStdString();
    EXPECT_EQ(*id, 1);
    EXPECT_FALSE(db->insert(t, {{QStringLiteral("nev"), QString(41, u'x')}}).ok());
    EXPECT_FALSE(db->insert(t, {{QStringLiteral("nincs"), 1}}).ok());
    EXPECT_EQ(db->row_count(t.name), 1);

    // A table that lost a field and a tag is repaired without touching its row.
    ASSERT_TRUE(db->exec(QStringLiteral("DROP INDEX partner__nev")).ok());
    ASSERT_TRUE(db->exec(QStringLiteral("ALTER TABLE partner DROP COLUMN megj")).ok());
    const structure_report rep = db->check_table(t);
    EXPECT_EQ(rep.missing_fields, QStringList{"megj"});
    EXPECT_EQ(rep.missing_tags, QStringList{"nev"});
    ASSERT_TRUE(db->repair_table(t).ok());
    EXPECT_TRUE(db->check_table(t).ok()) << db->check_table(t).describe().toStdString();
    auto q = db->exec(QStringLiteral("SELECT nev, freki FROM partner"));
    ASSERT_TRUE(q.ok() && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("Kovács"));
    EXPECT_DOUBLE_EQ(q->value(1).toDouble(), 145.12346);
}

TEST_F(database_table, transactions_roll_back_unless_committed)
{
    {
        transaction tr(*db);
        ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("a")}}).ok());
        {
            transaction inner(*db);
            ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("b")}}).ok());
        }  // inner rolled back
        EXPECT_EQ(db->row_count(t.name), 1);
    }  // outer rolled back
    EXPECT_EQ(db->row_count(t.name), 0);
    {
        transaction tr(*db);
        ASSERT_TRUE(db->insert(t, {{QStringLiteral("nev"), QStringLiteral("c")}}).ok());
        EXPECT_TRUE(tr.commit());
    }
    EXPECT_EQ(db->row_count(t.name), 1);
}

TEST(database, one_connection_per_file_closed_with_the_last_handle)
{
    qaltin::testing::temp_dir dir;
    const int before = database::open_connection_count();
    {
        auto a = database::open(dir.file(QStringLiteral("x.db")));
        auto b = database::open(QDir(dir.path()).filePath(QStringLiteral("./x.db")));
        ASSERT_TRUE(a.ok() && b.ok());
        EXPECT_EQ(a->sql().connectionName(), b->sql().connectionName());
        EXPECT_EQ(database::open_connection_count(), before + 1);
    }
    EXPECT_EQ(database::open_connection_count(), before);
}

TEST(database, bad_files_are_refused_untouched)
{
    qaltin::testing::temp_dir dir;
    const QByteArray junk = QByteArray("not a database at all ").repeated(100);
    ASSERT_TRUE(qaltin::testing::write_file(dir.file(QStringLiteral("junk.db")), junk));
    auto j = database::open(dir.file(QStringLiteral("junk.db")));
    EXPECT_FALSE(j.ok());
    EXPECT_TRUE(j.error().contains(QStringLiteral("sérült")));
    EXPECT_EQ(qaltin::testing::read_file(dir.file(QStringLiteral("junk.db"))), junk);

    EXPECT_FALSE(database::open(dir.file(QStringLiteral("missing.db")), database::mode::existing).ok());
    EXPECT_FALSE(database::open(dir.file(QStringLiteral("no/such/dir/x.db"))).ok());
}

TEST_F(database_table, rename_moves_the_tags)
{
    ASSERT_TRUE(db->rename_table(QStringLiteral("partner"), QStringLiteral("partner_old")).ok());
    EXPECT_EQ(db->tags(QStringLiteral("partner_old")), (QStringList{"nev", "nevfreki"}));
    // The name is free again for a new table with the same tags.
    ASSERT_TRUE(db->create_table(t).ok());
    EXPECT_EQ(db->tags(QStringLiteral("partner")), (QStringList{"nev", "nevfreki"}));
}
