// The work areas of the old registries: each alias of a shared table image keeps its own
// filter, as it keeps its own pointer and order; steps, searches and relations respect it,
// while the records read and write every stored row.

#include "oldreg/free_tables.h"
#include "oldreg/records.h"
#include "oldreg/table_transaction.h"
#include "oldreg/work_areas.h"

#include "common/hungarian_words.h"
#include "common/test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "urh_support.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

// A start directory of the test's own and a VHF/UHF set made in it.
class urh_set_test : public ::testing::Test {
protected:
    void make_set(const urh_rows& rows)
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        urhdir = dir.file(QStringLiteral("urhdbf"));
        make_urh_set(ctx.radioenv, urhdir, rows);
    }
    void TearDown() override { workspace::instance().close_all(); }

    temp_dir dir;
    shell::app_context ctx;
    QString urhdir;
};

class alias_filters : public urh_set_test {
protected:
    void SetUp() override
    {
        urh_rows rows;
        rows.par = {urh_partner(1, "Egy"), urh_partner(2, "Kettő"), urh_partner(3, "Három")};
        rows.hal = {urh_licence(1, 1, "A1"), urh_licence(2, 1, "B1"), urh_licence(3, 1, "C1")};
        // Stations of partners 1, 2, 1, 3, 2 in file order.
        rows.all = {urh_station(1, 1, "A1", 1, 1), urh_station(2, 1, "B1", 1, 2), urh_station(1, 1, "A1", 2, 3),
                    urh_station(3, 1, "C1", 1, 4), urh_station(2, 1, "B1", 2, 5)};
        rows.fr = {urh_frequency(2, 150.1, 155.1), urh_frequency(2, 150.2, 155.2)};
        make_set(rows);
        ui::message_recorder quiet;
        ASSERT_GT(urh_dbf_open(urhdir, QStringLiteral("uny"), ctx.radioenv), 0);
        ASSERT_GT(urh_dbf_open(urhdir, QStringLiteral("ur"), ctx.radioenv), 0);
    }
    work_area& area(const char* alias) { return *workspace::instance().find(QString::fromLatin1(alias)); }
    static row_filter field_is(const QString& field, const QString& value)
    {
        return [field, value](const table_image& img, int row) {
            return img.row(row)[img.field(field)].toString() == value;
        };
    }
    // The station ids the area passes over from its first row to its end.
    static QList<qint64> walk(work_area& a)
    {
        QList<qint64> ids;
        for (a.go_top(); !a.eof(); a.skip())
            ids.append(qint64(a.value(QStringLiteral("allomasid")).toDouble()));
        return ids;
    }
};

TEST_F(alias_filters, each_alias_steps_and_seeks_within_its_own_filter)
{
    work_area& uny = area("unyall");
    work_area& ur = area("urall");
    ASSERT_EQ(&uny.image(), &ur.image());
    uny.set_filter(field_is(QStringLiteral("aekod"), QStringLiteral("   2")), QStringLiteral("aekod = '   2'"));
    EXPECT_EQ(uny.filter_condition(), QStringLiteral("aekod = '   2'"));
    EXPECT_EQ(walk(uny), (QList<qint64>{2, 5}));
    EXPECT_EQ(walk(ur), (QList<qint64>{1, 3, 2, 5, 4}));

    struct step_case {
        qint64 from;
        int by;
        qint64 to;  // 0: the end
        bool bof;
    } cases[] = {{2, 1, 5, false}, {5, 1, 0, false}, {5, -1, 2, false}, {2, -1, 2, true}, {2, 10, 0, false}, {5, -10, 2, true}};
    for (const step_case& c : cases) {
        uny.go_top();
        while (!uny.eof() && qint64(uny.value(QStringLiteral("allomasid")).toDouble()) != c.from)
            uny.skip();
        uny.skip(c.by);
        EXPECT_EQ(qint64(uny.value(QStringLiteral("allomasid")).toDouble()), c.to) << c.from << " by " << c.by;
        EXPECT_EQ(uny.bof(), c.bof) << c.from << " by " << c.by;
    }
    uny.go_end();
    uny.skip(-1);
    EXPECT_EQ(uny.value(QStringLiteral("allomasid")).toDouble(), 5.0);
    uny.go_bottom();
    EXPECT_EQ(uny.value(QStringLiteral("allomasid")).toDouble(), 5.0);

    // A key the filter hides is not found; a beginning shared with passing rows finds them.
    EXPECT_FALSE(uny.seek(QStringLiteral("   1")));
    EXPECT_TRUE(uny.eof());
    EXPECT_TRUE(ur.seek(QStringLiteral("   1")));
    EXPECT_TRUE(uny.seek(QStringLiteral("   2")));
    EXPECT_EQ(uny.value(QStringLiteral("allomasid")).toDouble(), 2.0);

    // Setting or lifting a filter leaves the pointer where it stands.
    ur.go_top();
    uny.clear_filter();
    EXPECT_FALSE(uny.has_filter());
    EXPECT_TRUE(uny.filter_condition().isEmpty());
    EXPECT_EQ(uny.value(QStringLiteral("allomasid")).toDouble(), 2.0);
    EXPECT_EQ(walk(uny), (QList<qint64>{1, 3, 2, 5, 4}));
}

TEST_F(alias_filters, a_relation_finds_no_child_row_that_its_filter_hides)
{
    ASSERT_EQ(urh_dbf_relation(QStringLiteral("uny"), QStringLiteral("ALL_EHSZA")), 3101);
    ASSERT_EQ(urh_dbf_relation(QStringLiteral("ur"), QStringLiteral("ALL_EHSZA")), 3101);
    area("unypar").set_filter(field_is(QStringLiteral("pekod"), QStringLiteral("   1")), QStringLiteral("pekod = '   1'"));
    work_area& uny = area("unyall");
    work_area& ur = area("urall");
    uny.seek(QStringLiteral("   2"));
    ur.seek(QStringLiteral("   2"));
    EXPECT_TRUE(area("unypar").eof());
    EXPECT_EQ(area("urpar").value(QStringLiteral("nev1")).toString().trimmed(), QStringLiteral("Kettő"));
    uny.seek(QStringLiteral("   1"));
    EXPECT_EQ(area("unypar").value(QStringLiteral("nev1")).toString().trimmed(), QStringLiteral("Egy"));
}

TEST_F(alias_filters, records_read_and_write_the_rows_a_filter_hides)
{
    work_area& fr = area("unyfr");
    work_area& stations = area("unyall");
    // Only the first frequency of station 2 passes, and station 2 itself is hidden.
    fr.set_filter([](const table_image& img, int row) { return img.row(row)[img.field(QStringLiteral("afr"))].toDouble() < 150.15; },
                  QStringLiteral("afr < 150.15"));
    stations.set_filter(field_is(QStringLiteral("aekod"), QStringLiteral("   1")), QStringLiteral("aekod = '   1'"));

    urhallomasfreki list;
    ASSERT_EQ(list.read_from_dbf(QStringLiteral("unyfr"), 2), 1);
    EXPECT_EQ(list.fr_darab, 2);
    {
        table_transaction tx;
        ASSERT_EQ(list.write_to_dbf(tx, QStringLiteral("unyfr"), 2), 1);
        ASSERT_TRUE(tx.commit());
    }
    urhallomas st;
    st.set(QStringLiteral("aekod"), QStringLiteral("   2"));
    st.set(QStringLiteral("ahkod"), QStringLiteral("  1"));
    st.set(QStringLiteral("aeszam"), QStringLiteral("B1"));
    st.set(QStringLiteral("aakod"), QStringLiteral("  1"));
    st.set(QStringLiteral("allomasid"), 2.0);
    st.set(QStringLiteral("varos"), QStringLiteral("Győr"));
    {
        table_transaction tx;
        ASSERT_EQ(st.write_to_dbf(tx, QStringLiteral("unyall")), 1);
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_TRUE(fr.has_filter());
    EXPECT_TRUE(stations.has_filter());
    const QDir d(urhdir);
    EXPECT_EQ(stored_rows(d.filePath(QStringLiteral("urhfr.dbf")), {QStringLiteral("allomasid")}).size(), 2);
    const QStringList all = stored_rows(d.filePath(QStringLiteral("urhall.dbf")), {QStringLiteral("allomasid"), QStringLiteral("varos")});
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[1], QStringLiteral("allomasid=2 varos=Győr"));
}

}  // namespace

// The old registry's name order reads as the alphabet does, and a search by a name's
// beginning finds it wherever the order puts it ("Ábrahámhegy" among the A's, "Ö" after "Ó").
TEST(old_registry_order, names_follow_the_hungarian_alphabet_and_are_found_by_their_beginning)
{
    shell::app_context ctx;
    ctx.radioenv.set_default();
    temp_dir dir;
    ctx.radioenv.start_dir = dir.path();
    const QString urhdir = dir.file(QStringLiteral("urhdbf"));
    urh_rows rows;
    const QStringList stored = hungarian_names_as_stored();
    for (int i = 0; i < stored.size(); ++i)
        rows.par.append(urh_partner(i + 1, stored[i]));
    make_urh_set(ctx.radioenv, urhdir, rows);
    {
        ui::message_recorder quiet;
        ASSERT_GT(urh_dbf_open(urhdir, QStringLiteral("uny"), ctx.radioenv), 0);
    }
    work_area& par = *workspace::instance().find(QStringLiteral("unypar"));
    par.set_order(QStringLiteral("nev"));
    QStringList walked;
    for (par.go_top(); !par.eof(); par.skip())
        walked << par.value(QStringLiteral("nev1")).toString().trimmed();
    EXPECT_EQ(walked, hungarian_sorted_names());
    for (const QString& name : hungarian_sorted_names()) {
        ASSERT_TRUE(par.seek(name.left(2))) << name.toStdString();
        EXPECT_TRUE(par.value(QStringLiteral("nev1")).toString().startsWith(name.left(2))) << name.toStdString();
    }
    workspace::instance().close_all();
}

namespace {

// A table closed and opened again reads what its file holds at the new opening, whether the
// file was left alone, changed by another program under the same size and time, or changed by
// the program itself (whose rows may differ from what the file keeps of them).
class reopened_tables : public urh_set_test {
protected:
    void SetUp() override
    {
        urh_rows rows;
        rows.par = {urh_partner(1, "Egy"), urh_partner(2, "Kettő")};
        make_set(rows);
        par_path = QDir(urhdir).filePath(QStringLiteral("urhpar.dbf"));
        open();
    }
    void open()
    {
        ui::message_recorder quiet;
        ASSERT_GT(urh_dbf_open(urhdir, QStringLiteral("uk"), ctx.radioenv), 0);
    }
    void close() { (void)urh_dbf_close(QStringLiteral("uk")); }
    work_area& par() { return *workspace::instance().find(QStringLiteral("ukpar")); }
    // The partner of the row renamed and the change committed.
    void rename(int row, const QString& name)
    {
        table_transaction tx;
        work_area& p = par();
        p.go_row(row);
        QVariantList values = p.image().row(row);
        values[p.image().field(QStringLiteral("nev1"))] = name;
        ASSERT_TRUE(tx.write(p, values));
        ASSERT_TRUE(tx.commit());
    }
    // The partners' names in file order.
    QStringList names()
    {
        QStringList out;
        const table_image& img = par().image();
        for (int r = 0; r < img.row_count(); ++r)
            out << img.row(r)[img.field(QStringLiteral("nev1"))].toString();
        return out;
    }

    QString par_path;
};

TEST_F(reopened_tables, read_what_the_file_holds_at_the_new_opening)
{
    ASSERT_EQ(names(), (QStringList{QStringLiteral("Egy"), QStringLiteral("Kettő")}));
    struct change_case {
        const char* what;
        // Changes the closed file.
        std::function<void(const QString& path)> change;
        QStringList names;
    };
    const std::vector<change_case> cases{
        {"left alone", [](const QString&) {}, {QStringLiteral("Egy"), QStringLiteral("Kettő")}},
        // Another program's change in place: one letter, the size and the time kept to the
        // nanosecond, as a copy that keeps times leaves them.
        {"same size and time",
         [](const QString& path) {
             struct stat before {};
             ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
             QByteArray bytes = read_file(path);
             const qsizetype at = bytes.indexOf("Egy ");
             ASSERT_GE(at, 0);
             bytes[at + 2] = 'z';
             ASSERT_TRUE(write_file(path, bytes));
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
             struct stat after {};
             ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
             ASSERT_EQ(after.st_size, before.st_size);
             ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
         },
         {QStringLiteral("Egz"), QStringLiteral("Kettő")}},
        {"rows added",
         [](const QString& path) { put_table_rows(path, {urh_partner(1, "Egy"), urh_partner(2, "Kettő"), urh_partner(3, "Három")}); },
         {QStringLiteral("Egy"), QStringLiteral("Kettő"), QStringLiteral("Három")}},
        {"removed", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, {}},
    };
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.what);
        close();
        c.change(par_path);
        if (c.names.isEmpty()) {
            // The opening makes the table anew from its template: an empty one, not the rows
            // of the file that went.
            open();
            EXPECT_EQ(par().image().row_count(), 0);
            continue;
        }
        open();
        EXPECT_EQ(names(), c.names);
    }
}

TEST_F(reopened_tables, rows_the_program_changed_are_read_again_from_the_file)
{
    // The image holds the row as written, with the blanks the file does not keep: the file's
    // bytes stay those it was read from, and still the rows are read again.
    const QByteArray before = read_file(par_path);
    rename(0, QStringLiteral("Egy   "));
    ASSERT_EQ(names().first(), QStringLiteral("Egy   "));
    ASSERT_EQ(read_file(par_path), before);
    close();
    open();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Egy"), QStringLiteral("Kettő")}));
    // A name of another length changes the file's bytes.
    rename(1, QStringLiteral("Négy  "));
    close();
    open();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Egy"), QStringLiteral("Négy")}));
}

TEST_F(reopened_tables, an_opening_under_other_tags_orders_by_them)
{
    close();
    const db::table_def* def = oldreg_catalogue().table(QStringLiteral("urhpar"));
    ASSERT_NE(def, nullptr);
    db::table_def untagged = *def;
    untagged.indexes.clear();
    auto plain = workspace::instance().open(QStringLiteral("plainpar"), par_path, untagged);
    ASSERT_TRUE(plain) << plain.error().toStdString();
    EXPECT_EQ((*plain)->image().find_tag(QStringLiteral("pekod")), nullptr);
    workspace::instance().close(QStringLiteral("plainpar"));
    auto tagged = workspace::instance().open(QStringLiteral("tagpar"), par_path, *def);
    ASSERT_TRUE(tagged) << tagged.error().toStdString();
    EXPECT_NE((*tagged)->image().find_tag(QStringLiteral("pekod")), nullptr);
    workspace::instance().close(QStringLiteral("tagpar"));
}

}  // namespace
