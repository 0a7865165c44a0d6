// The orphan check that every delete test relies on: it must see each key that names no
// row, and nothing else.

#include "common/orphans.h"
#include "common/test_support.h"

#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace qaltin;
namespace tst = qaltin::testing;

namespace {

// Holds one relation of each form the check must read: a plain key, a key by text, a table
// pointing to itself with -1 exempted by "none", a parent chosen by the value of tipus, and a key
// that may match either of two fields.
const char* const schema_text = R"(
table halozat
  halid I autoinc
  kod C 4
table allomas
  siteid I autoinc
  halid I
  kodja C 4
  ellenid I
  relation halid -> halozat.halid
  relation kodja -> halozat.kod
  relation ellenid -> allomas.siteid none -1
table helyettes
  tipus C 20
  id_tipus I
  relation id_tipus -> halozat.halid when tipus = halozat
  relation id_tipus -> allomas.siteid when tipus = allomas
table antenna
  hor I
  ver I
table pont
  irkarid I
  relation irkarid -> antenna.hor | antenna.ver
)";

// Each test gets its own database file with all the schema's tables, still empty. Members are
// destroyed in reverse order, so db goes before the directory that holds its file.
struct orphan_db {
    tst::temp_dir dir;
    db::catalogue cat;
    db::database db;

    orphan_db()
    {
        auto c = db::catalogue::parse(QString::fromUtf8(schema_text));
        EXPECT_TRUE(c.ok()) << c.error().toStdString();
        cat = *c;
        auto d = db::database::open(dir.file(QStringLiteral("minta.db")));
        EXPECT_TRUE(d.ok()) << d.error().toStdString();
        db = *d;
        for (const auto& t : cat.tables())
            EXPECT_TRUE(db.create_table(t).ok()) << t.name.toStdString();
    }
    void put(const char* table, const QVariantMap& values)
    {
        auto r = db.insert(*cat.table(QString::fromLatin1(table)), values);
        EXPECT_TRUE(r.ok()) << table << ": " << r.error().toStdString();
    }
};

}  // namespace

TEST(orphans, every_key_that_names_no_row_is_told_once_with_its_count)
{
    orphan_db t;
    t.put("halozat", {{"kod", "H1"}});  // halid 1
    t.put("antenna", {{"hor", 5}, {"ver", 6}});
    // Keys that name a row, and keys that name none by design.
    t.put("allomas", {{"halid", 1}, {"kodja", "H1"}, {"ellenid", 1}});
    // Zero, an empty text and null count as no key in any relation; -1 is passed over only because
    // the ellenid relation says "none -1".
    t.put("allomas", {{"halid", 0}, {"kodja", ""}, {"ellenid", -1}});
    t.put("allomas", {{"halid", QVariant()}, {"kodja", QVariant()}, {"ellenid", 0}});
    t.put("helyettes", {{"tipus", "halozat"}, {"id_tipus", 1}});
    // Names the third allomas row above, whose autoinc siteid is 3.
    t.put("helyettes", {{"tipus", "allomas"}, {"id_tipus", 3}});
    t.put("helyettes", {{"tipus", "cim"}, {"id_tipus", 99}});  // a type no relation covers
    t.put("pont", {{"irkarid", 5}});
    // 5 is found in hor and 6 in ver: a match in one of the two fields is enough.
    t.put("pont", {{"irkarid", 6}});
    EXPECT_EQ(tst::orphans(t.db, t.cat), QStringList());

    // Then one of each kind that names nothing.
    t.put("allomas", {{"halid", 7}, {"kodja", "H9"}, {"ellenid", -2}});
    // Repeats halid 7, so that value is told once with 2 rows, while its other two keys name rows
    // and add nothing.
    t.put("allomas", {{"halid", 7}, {"kodja", "H1"}, {"ellenid", 1}});
    t.put("helyettes", {{"tipus", "halozat"}, {"id_tipus", 3}});  // 3 is a station, not a network
    t.put("helyettes", {{"tipus", "allomas"}, {"id_tipus", 1}});
    t.put("pont", {{"irkarid", 8}});
    t.put("pont", {{"irkarid", 8}});
    t.put("pont", {{"irkarid", 8}});
    // The whole list is compared, so the order counts too: it follows the relations as the schema
    // lists them, and a relation without orphans has no line.
    EXPECT_EQ(tst::orphans(t.db, t.cat),
              (QStringList{"allomas.halid -> halozat.halid: 7 (2 rows)", "allomas.kodja -> halozat.kod: H9 (1 rows)",
                           "allomas.ellenid -> allomas.siteid none -1: -2 (1 rows)",
                           "helyettes.id_tipus -> halozat.halid when tipus = halozat: 3 (1 rows)",
                           "pont.irkarid -> antenna.hor | antenna.ver: 8 (3 rows)"}));
}

TEST(orphans, a_parent_table_the_file_lacks_leaves_every_key_an_orphan_and_a_missing_child_has_none)
{
    orphan_db t;
    t.put("allomas", {{"halid", 1}});
    // Without the parent table, halid 1 can name nothing and is told. Without pont there are no
    // keys to look up, so its relation adds no line.
    ASSERT_TRUE(t.db.drop_table(QStringLiteral("halozat")).ok());
    ASSERT_TRUE(t.db.drop_table(QStringLiteral("pont")).ok());
    EXPECT_EQ(tst::orphans(t.db, t.cat), QStringList{"allomas.halid -> halozat.halid: 1 (1 rows)"});
}

TEST(orphans, a_relation_whose_field_the_file_lacks_is_told_not_passed)
{
    orphan_db t;
    // The table stays but the relation's field is gone. The check returns a line for it instead of
    // an empty list, which would read as no orphans.
    ASSERT_TRUE(t.db.exec(QStringLiteral("ALTER TABLE pont RENAME COLUMN irkarid TO masik")).ok());
    EXPECT_EQ(tst::orphans(t.db, t.cat),
              QStringList{"pont.irkarid -> antenna.hor | antenna.ver: a field is missing, not checked"});
}

TEST(orphans, expect_no_orphans_fails_the_test_for_an_orphan_and_passes_a_clean_file)
{
    orphan_db t;
    t.put("halozat", {{"kod", "H1"}});
    t.put("allomas", {{"halid", 1}});
    // Called bare, so a failure raised for these matching rows would fail this test itself.
    tst::expect_no_orphans(t.db, t.cat);
    t.put("allomas", {{"halid", 4}});
    // The macro catches the failure and passes only if exactly one non-fatal failure containing
    // this text was raised.
    EXPECT_NONFATAL_FAILURE(tst::expect_no_orphans(t.db, t.cat), "allomas.halid -> halozat.halid: 4 (1 rows)");
    // A file with no catalogue of its name is not passed unchecked.
    EXPECT_NONFATAL_FAILURE(tst::expect_no_orphans(t.db), "no catalogue for");
}
