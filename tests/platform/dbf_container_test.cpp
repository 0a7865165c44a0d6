// A legacy database container with two member tables, made here the way earlier versions
// of the program left them, read back with its structure.

#include "dbf_test_support.h"

#include "common/legacy_container.h"
#include "common/test_support.h"
#include "platform/dbf/container.h"
#include "platform/dbf/files.h"
#include "platform/dbf/writer.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;
namespace check = qaltin::testing::dbf_check;

namespace {

// The fixture writes a container and two member tables into a fresh directory before each of its
// tests, which then open the container, look up its objects and open members through it. The tests
// without the fixture build their own files: containers whose recorded paths point elsewhere, a
// plain table under a container's name, and a directory with odd file names. Objects are tied
// together by parent ids, and a member's file is searched for in the container's directory. The
// members must lie beside the container, since both the path look-up and open_table depend on it.
class dbf_container : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A row holds an id, the parent's id, a type and a name, then optional properties and a
        // deleted flag. The parent id tells the two ekod fields apart: row 5 has parent 4 and
        // belongs to mikropar, row 9 has parent 8 and belongs to mikrohal.
        check::write_container(
            dir.file(QStringLiteral("qorqev.dbc")),
            {{1, 1, "Database", "Database"},
             {2, 1, "Database", "TransactionLog"},
             {3, 1, "Database", "StoredProceduresSource"},
             {4, 1, "Table", "mikropar", container_property(1, "mikropar.dbf") + container_property(7, "Partnerek")},
             {5, 4, "Field", "ekod"},
             {6, 4, "Field", "nev", container_property(7, "A partner neve")},
             {7, 4, "Index", "ekod"},
             // The recorded name differs in case from the file, as after a copy from Windows.
             {8, 1, "Table", "mikrohal", container_property(1, "MIKROHAL.DBF")},
             {9, 8, "Field", "ekod"},
             {10, 8, "Field", "hkod"},
             {11, 8, "Index", "eh"},
             {12, 8, "Relation", "Relation 1", container_property(19, "mikropar")},
             {13, 1, "Table", "torolt", {}, true}});  // removed from the database
        // A failed ASSERT inside the helper leaves only the helper, so SetUp has to ask for it and
        // stop here.
        ASSERT_FALSE(HasFatalFailure());

        qaltin::dbf::write_options member;
        // The members name their container in their own header; opens_member_tables reads this
        // back from the layout.
        member.backlink = QStringLiteral("qorqev.dbc");
        db::table_def par;
        par.fields << check::def("ekod", "C 4") << check::def("nev", "C 30");
        // The keys are padded on the left to the full width of C 4, and the reader must keep those
        // leading blanks: the second key is expected back as three blanks and a 2.
        ASSERT_TRUE(qaltin::dbf::write_table(dir.file(QStringLiteral("mikropar.dbf")), par,
                                             {{QStringLiteral("   1"), QStringLiteral("Magyar Posta Zrt.")},
                                              {QStringLiteral("   2"), QStringLiteral("Érdi Rádiós Kör")}},
                                             member)
                        .ok());
        db::table_def hal;
        hal.fields << check::def("ekod", "C 4") << check::def("hkod", "C 3");
        ASSERT_TRUE(qaltin::dbf::write_table(dir.file(QStringLiteral("mikrohal.dbf")), hal,
                                             {{QStringLiteral("   1"), QStringLiteral("  1")}}, member)
                        .ok());
    }
    // GoogleTest builds a new fixture object for each test, so a test may delete a member file
    // without harm to the others.
    temp_dir dir;
};

TEST_F(dbf_container, reads_tables_fields_indexes_and_relations)
{
    auto c = qaltin::dbf::container::open(dir.file(QStringLiteral("qorqev.dbc")));
    ASSERT_TRUE(c.ok()) << c.error().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("qorqev.dct"))));  // the container's memo file
    // Thirteen rows were written and row 13 carries the deleted flag, which leaves twelve.
    EXPECT_EQ(c->objects().size(), 12);  // the deleted object is not listed
    ASSERT_EQ(c->tables().size(), 2);

    // The look-up ignores case: the container records the name in small letters.
    const auto* par = c->table(QStringLiteral("MIKROPAR"));
    ASSERT_NE(par, nullptr);
    EXPECT_EQ(par->path, dir.file(QStringLiteral("mikropar.dbf")));
    ASSERT_EQ(par->fields.size(), 2);
    EXPECT_EQ(par->fields[0].name, QStringLiteral("ekod"));
    // Property texts are kept as bytes, so the caller passes the container's code page to decode
    // them.
    EXPECT_EQ(par->fields[1].property_text(7, c->code_page()), QStringLiteral("A partner neve"));
    ASSERT_EQ(par->indexes.size(), 1);
    EXPECT_EQ(par->indexes[0].name, QStringLiteral("ekod"));
    EXPECT_EQ(par->object.property_text(7, c->code_page()), QStringLiteral("Partnerek"));

    const auto* hal = c->table(QStringLiteral("mikrohal"));
    ASSERT_NE(hal, nullptr);
    // The path carries the name as it is on the disk, not the recorded MIKROHAL.DBF, which a
    // case-sensitive file system would not find.
    EXPECT_EQ(hal->path, dir.file(QStringLiteral("mikrohal.dbf")));
    EXPECT_EQ(hal->fields.size(), 2);
    ASSERT_EQ(hal->relations.size(), 1);
    EXPECT_EQ(hal->relations[0].property_text(19, c->code_page()), QStringLiteral("mikropar"));
    EXPECT_EQ(c->table(QStringLiteral("torolt")), nullptr);
}

TEST_F(dbf_container, opens_member_tables)
{
    auto c = qaltin::dbf::container::open(dir.file(QStringLiteral("qorqev.dbc")));
    ASSERT_TRUE(c.ok()) << c.error().toStdString();
    auto t = c->open_table(QStringLiteral("mikropar"));
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    EXPECT_EQ((*t)->layout().backlink, QStringLiteral("qorqev.dbc"));
    ASSERT_EQ((*t)->record_count(), 2u);
    // Records are counted from zero, so this is the second one.
    EXPECT_EQ((*t)->read(1)->values, (QVariantList{QStringLiteral("   2"), QStringLiteral("Érdi Rádiós Kör")}));

    auto missing = c->open_table(QStringLiteral("nincs"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("nincs „nincs” nevű táblája"))) << missing.error().toStdString();
    // The container is already open and still lists the table, so the missing file comes to light
    // in open_table, with another message than an unknown name gets.
    QFile::remove(dir.file(QStringLiteral("mikrohal.dbf")));
    auto gone = c->open_table(QStringLiteral("mikrohal"));
    ASSERT_FALSE(gone.ok());
    EXPECT_TRUE(gone.error().contains(QStringLiteral("nem található"))) << gone.error().toStdString();
}

TEST(dbf_container_errors, member_paths_never_lead_out_of_the_container_directory)
{
    // A table beside the container's directory that no recorded path may reach.
    temp_dir dir;
    db::table_def plain;
    plain.fields << check::def("nev", "C 5");
    // This is a sound table, so a path that got out would open it and the ASSERT_FALSE below would
    // fail.
    ASSERT_TRUE(qaltin::dbf::write_table(dir.file(QStringLiteral("kint.dbf")), plain, {{QStringLiteral("titok")}}).ok());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("db")));
    const QString db_dir = dir.file(QStringLiteral("db"));
    const QByteArray outside = dir.file(QStringLiteral("kint.dbf")).toUtf8();
    // Two of the rows, ../kint and :kint, have no path property, so the object's name has to serve
    // for the file and must be held to the same rule.
    const QList<check::container_row> tables{
        {2, 1, "Table", "fel", container_property(1, "..\\kint.dbf")},
        {3, 1, "Table", "abszolut", container_property(1, outside)},
        {4, 1, "Table", "meghajto", container_property(1, "c:kint.dbf")},
        {5, 1, "Table", "../kint"},
        // Qt reads a path that starts with a colon from the program's own resources.
        {6, 1, "Table", "eroforras", container_property(1, ":/refdata/kint.dbf")},
        {7, 1, "Table", ":kint"},
    };
    check::write_container(db_dir + QStringLiteral("/regi.dbc"), QList<check::container_row>{{1, 1, "Database", "Database"}} + tables);
    ASSERT_FALSE(HasFatalFailure());

    auto c = qaltin::dbf::container::open(db_dir + QStringLiteral("/regi.dbc"));
    ASSERT_TRUE(c.ok()) << c.error().toStdString();
    // All six must be listed; otherwise the loop could pass without trying a path.
    ASSERT_EQ(c->tables().size(), tables.size());
    for (const auto& t : c->tables()) {
        SCOPED_TRACE(t.name.toStdString());
        // The closing slash keeps a neighbour such as db2 from matching. A prefix alone would let
        // db/../kint.dbf through, which is why the table is also opened.
        EXPECT_TRUE(t.path.startsWith(db_dir + u'/')) << t.path.toStdString();
        auto r = c->open_table(t.name);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().contains(QStringLiteral("nem található"))) << r.error().toStdString();
    }
}

TEST(dbf_container_errors, refuses_a_table_that_is_not_a_container_and_broken_properties)
{
    temp_dir dir;
    db::table_def plain;
    plain.fields << check::def("nev", "C 5");
    ASSERT_TRUE(qaltin::dbf::write_table(dir.file(QStringLiteral("sima.dbc")), plain, {{QStringLiteral("a")}}).ok());
    auto c = qaltin::dbf::container::open(dir.file(QStringLiteral("sima.dbc")));
    ASSERT_FALSE(c.ok());
    EXPECT_TRUE(c.error().contains(QStringLiteral("hiányzik az objectid"))) << c.error().toStdString();

    // A property entry longer than its memo.
    QByteArray broken = container_property(1, "mikropar.dbf");
    // The first byte belongs to the entry's length; 200 is far more than the few bytes that
    // follow.
    broken[0] = char(200);
    EXPECT_FALSE(qaltin::dbf::container::parse_properties(broken).ok());
    EXPECT_EQ(
        qaltin::dbf::container::parse_properties(container_property(1, "a.dbf") + container_property(2, "b"))->size(), 2);
}

}  // namespace

TEST(dbf_files, a_name_looked_up_in_a_directory_stays_there)
{
    temp_dir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("db")));
    ASSERT_TRUE(write_file(dir.file(QStringLiteral("kint.dbf")), "x"));
    ASSERT_TRUE(write_file(dir.file(QStringLiteral("db/:Kettos.DBF")), "x"));
    const QString db_dir = dir.file(QStringLiteral("db"));
    // A colon at the start is part of the file's name, not Qt's resource mark.
    EXPECT_EQ(qaltin::dbf::find_file_nocase(db_dir, QStringLiteral(":kettos.dbf")), db_dir + QStringLiteral("/:Kettos.DBF"));
    // The listing of the whole directory must give the same path as the single look-up.
    EXPECT_EQ(qaltin::dbf::directory_names(db_dir).find(QStringLiteral(":kettos.dbf")), db_dir + QStringLiteral("/:Kettos.DBF"));
    // The new extension takes the case of the old one: DBF turns fpt into FPT. No such file exists
    // here, so the case cannot come from the disk.
    EXPECT_EQ(qaltin::dbf::sibling_path(db_dir + QStringLiteral("/:Kettos.DBF"), QStringLiteral("fpt")),
              db_dir + QStringLiteral("/:Kettos.FPT"));
    // The first two would reach a file that does exist one level up, so an empty answer means the
    // name was refused, not that nothing was there.
    for (const char* name : {"../kint.dbf", "..\\kint.dbf", "..", ":/refdata/schema/setup.schema"})
        EXPECT_TRUE(qaltin::dbf::find_file_nocase(db_dir, QString::fromLatin1(name)).isEmpty()) << name;
}
