// The import of the MS-DOS program's VHF/UHF tables: new stations numbered, known ones keeping
// their ids, frequency and tower rows found again on a second run, rows without a station
// skipped and counted, a missing table skipped alone, both code pages read alike, the save
// right, and a child killed in the middle.

#include "platform/dbf/files.h"
#include "dat_exchange_support.h"

#include "oldreg/free_tables.h"
#include "oldreg/vhfuhf/msdos_import/urh_dbf_konvertalo.h"
#include "oldreg/work_areas.h"

#include "change_fault_support.h"
#include "common/test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>


using namespace qaltin;
using namespace qaltin::oldreg;
using qaltin::testing::table_rows;

namespace {

using qaltin::testing::number_field;
using qaltin::testing::text_field;

// The file gets the name plus ".dbf" in dir, and its text is encoded in code_page, so one set of
// rows can be written in either of the two pages.
void write_old(const QString& dir, const char* name, const QList<db::field_def>& fields, const QList<QVariantList>& rows,
               int code_page)
{
    qaltin::testing::write_dbf(QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".dbf")), fields, rows, code_page);
}

// The old program's tables: one partner, one licence, two stations, frequencies (one of a
// station that is not there), a tower.
void write_old_tables(const QString& dir, int code_page, bool with_partners = true)
{
    // A failed ASSERT leaves only this helper, not the test that called it. The path is also
    // accepted when the directory is there already.
    ASSERT_TRUE(QDir().mkpath(dir));
    // With with_partners false upa.dbf is not written at all, while the network, station,
    // frequency and tower tables still come out in full.
    if (with_partners)
        write_old(dir, "upa", {text_field("pekod", 4), text_field("nev1", 40), text_field("lev_hely", 30)},
                  {{"   7", QString::fromUtf8("Győri Rádió"), QString::fromUtf8("Tűzkő")}}, code_page);
    // Codes are text, right-aligned with spaces: four places for the partner ("   7"), three for
    // the network ("  1"). The same strings must stand in the later tables, since they join the
    // rows.
    write_old(dir, "uen", {text_field("eekod", 4), text_field("ehkod", 3), text_field("eeszam", 14), text_field("hivonev", 12)},
              {{"   7", "  1", "12/2001", QString::fromUtf8("Őrség")}}, code_page);
    // Both stations share partner, network and document number and differ only in the last part of
    // the key, "  1" against "  9".
    write_old(dir, "ual", {text_field("aekod", 4), text_field("ahkod", 3), text_field("aeszam", 14), text_field("aakod", 3),
                           text_field("varos", 30)},
              {{"   7", "  1", "12/2001", "  1", QString::fromUtf8("Győr")}, {"   7", "  1", "12/2001", "  9", "Sopron"}},
              code_page);
    const QList<db::field_def> fr = {text_field("fekod", 4), text_field("fhkod", 3), text_field("feszam", 14),
                                     text_field("fakod", 3), number_field("afr", 11, 5), number_field("vfr", 11, 5),
                                     text_field("frhj", 1)};
    // The row of station "  9" is written before that of station "  1", so the order of the
    // imported rows shows whether the table was read by key or as it lies. The "NONE" row matches
    // no station.
    write_old(dir, "ufr", fr,
              {{"   7", "  1", "12/2001", "  9", 160.1, 165.1, "B"},
               {"   7", "  1", "12/2001", "  1", 150.0125, 154.6125, "A"},
               {"   5", "  1", "NONE", "  1", 1.0, 2.0, "X"}},
              code_page);
    // One tower belongs to station "  1". The other, of partner "   3", has no station and must be
    // counted as left out.
    write_old(dir, "uto", {text_field("tekod", 4), text_field("thkod", 3), text_field("teszam", 14), text_field("takod", 3),
                           number_field("heff1", 3), number_field("erp1", 5, 1)},
              {{"   7", "  1", "12/2001", "  1", 45.0, 12.5}, {"   3", "  1", "X", "  1", 1.0, 1.0}}, code_page);
}

class msdos_import : public ::testing::Test {
protected:
    // The rights value 63 lets the import save; one test lowers it to 1 to be refused. The
    // registry directory is only named here and not made, so a test without the fixture starts
    // with no registry.
    void SetUp() override
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        ctx.cur_user.jog = 63;
        olddir = dir.file(QStringLiteral("qupti"));
        urhdir = dir.file(QStringLiteral("urhdbf"));
    }
    // The workspace is one shared instance, so a table left open would still be open in the next
    // test. It is emptied here while the temporary directory still exists, as members are
    // destroyed after TearDown.
    void TearDown() override { workspace::instance().close_all(); }
    // An empty from means the usual old directory. The registry directory is the same in each
    // call, so a second run meets what the first one stored.
    msdos_import_result run(const QString& from = QString())
    {
        return urh_dbf_konvertalo({from.isEmpty() ? olddir : from, urhdir}, ctx.radioenv, ctx.cur_user);
    }

    qaltin::testing::temp_dir dir;
    shell::app_context ctx;
    QString olddir, urhdir;
};

// Keeps the order of the rows, so a comparison checks both the ids and their sequence. A row
// without an id would show as 0.
QList<double> ids_of(const QList<QVariantMap>& rows)
{
    QList<double> out;
    for (const QVariantMap& r : rows)
        out.append(r.value("allomasid").toDouble());
    return out;
}

}  // namespace

TEST_F(msdos_import, stations_are_numbered_and_a_second_run_changes_nothing)
{
    ui::message_recorder rec;
    write_old_tables(olddir, 852);
    msdos_import_result r = run();
    ASSERT_TRUE(r.committed);
    // Order: partners, networks, stations, frequencies, towers. Three frequency rows less the
    // "NONE" one make 2, and two tower rows less the one of partner "   3" make 1.
    EXPECT_EQ(r.stored, (std::array<int, 5>{1, 1, 2, 2, 1}));
    EXPECT_EQ(r.frequencies_without_station, 1);
    EXPECT_EQ(r.towers_without_station, 1);
    // The end names the five tables read.
    const QString end = rec.statuses().isEmpty() ? QString() : rec.statuses().last();
    EXPECT_TRUE(end.startsWith(QStringLiteral("Konvertálások vége! Beolvasott táblák: "))) << end.toStdString();
    // The message gives full paths in the platform's own separators, so the expected text is built
    // the same way from the file found on disk.
    for (const char* f : {"upa.dbf", "uen.dbf", "ual.dbf", "ufr.dbf", "uto.dbf"})
        EXPECT_TRUE(end.contains(QDir::toNativeSeparators(dbf::find_file_nocase(olddir, QLatin1String(f))))) << f << " " << end.toStdString();
    EXPECT_TRUE(end.endsWith(QStringLiteral(". Állomás nélkül kimaradt: 1 frekvencia és 1 torony rekord."))) << end.toStdString();
    const QList<QVariantMap> stations = table_rows(urhdir, "urhall");
    // In an empty registry numbering starts at 1 and follows the key: "  1" gets 1 and "  9" gets
    // 2.
    EXPECT_EQ(ids_of(stations), (QList<double>{1, 2}));
    EXPECT_EQ(stations.value(0).value("varos").toString(), QString::fromUtf8("Győr"));
    QList<QVariantMap> fr = table_rows(urhdir, "urhfr");
    ASSERT_EQ(fr.size(), 2);
    // Read in the order of the station key: station "  1" first.
    EXPECT_EQ(fr[0].value("allomasid").toDouble(), 1.0);
    // 150.0125 stood in the second row of the old table. Coming first here with id 1, it shows
    // that rows are taken by key and still get their own station.
    EXPECT_DOUBLE_EQ(fr[0].value("afr").toDouble(), 150.0125);
    EXPECT_EQ(fr[1].value("allomasid").toDouble(), 2.0);
    for (const QVariantMap& f : fr)
        EXPECT_NE(f.value("allomasid").toDouble(), 0.0) << "no row without its station";
    EXPECT_EQ(table_rows(urhdir, "urhtor").value(0).value("heff1").toDouble(), 45.0);
    EXPECT_EQ(table_rows(urhdir, "urhpar").value(0).value("lev_hely").toString(), QString::fromUtf8("Tűzkő"));

    // All five tables are kept with every field and in row order, so a doubled, changed or moved
    // row after the second run shows up.
    const QList<QVariantMap> before[] = {table_rows(urhdir, "urhpar"), table_rows(urhdir, "urhhal"), stations, fr,
                                         table_rows(urhdir, "urhtor")};
    // A run that finds everything already there still counts as committed.
    ASSERT_TRUE(run().committed);
    const QList<QVariantMap> after[] = {table_rows(urhdir, "urhpar"), table_rows(urhdir, "urhhal"), table_rows(urhdir, "urhall"),
                                        table_rows(urhdir, "urhfr"), table_rows(urhdir, "urhtor")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(before[i], after[i]) << "table " << i;
}

// A directory without any of the old tables: the run says so, naming the directory and the
// tables it looked for, and the registry stays as it was.
TEST_F(msdos_import, a_directory_without_old_tables_is_named_in_the_end_message)
{
    ui::message_recorder rec;
    // The directory exists but is empty, so the run gets as far as looking for the tables.
    ASSERT_TRUE(QDir().mkpath(olddir));
    const msdos_import_result r = run();
    EXPECT_TRUE(r.read_files.isEmpty());
    // Stops the test before last() is called on an empty list.
    ASSERT_FALSE(rec.messages().isEmpty());
    const QString said = rec.messages().last().text;
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(olddir))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("nincs beolvasható tábla (upa.dbf, uen.dbf, ual.dbf, ufr.dbf, uto.dbf)"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Az URH adatbázis nem változott."))) << said.toStdString();
    EXPECT_TRUE(table_rows(urhdir, "urhall").isEmpty());
}

TEST_F(msdos_import, a_known_station_keeps_its_id_and_fields_the_old_table_lacks)
{
    ui::message_recorder rec;
    // The registry holds the fixture: station "  1" of 12/2001 is id 1 with its frequencies.
    qaltin::testing::write_floppy_fixture(urhdir, ctx.radioenv);
    // Written in code page 1250 here, so the matching of known stations is also tried with the
    // second page.
    write_old_tables(olddir, 1250);
    ASSERT_TRUE(run().committed);
    const QList<QVariantMap> stations = table_rows(urhdir, "urhall");
    // Three stations come from the fixture. Station "  1" is found again and only "  9" is new, so
    // 3 + 1 = 4. The ASSERT also guards the indexing below.
    ASSERT_EQ(stations.size(), 4);
    EXPECT_EQ(ids_of(stations), (QList<double>{1, 2, 3, 4})) << "the new station  9 takes 4";
    // The old station table has no eovx column, so the fixture's value must survive the
    // overwriting of the row.
    EXPECT_DOUBLE_EQ(stations[0].value("eovx").toDouble(), 250001.0) << "a field the old table lacks keeps its value";
    EXPECT_EQ(stations[3].value("aakod").toString(), QStringLiteral("  9"));
    const QList<QVariantMap> partners = table_rows(urhdir, "urhpar");
    // Partner "   7" is found by its code: the row is overwritten with the old name and no second
    // one is added.
    ASSERT_EQ(partners.size(), 1);
    EXPECT_EQ(partners[0].value("nev1").toString(), QString::fromUtf8("Győri Rádió"));
    EXPECT_EQ(partners[0].value("pvalt_dat").toDate(), QDate(1999, 3, 5)) << "kept";
    // Station 1 had 151.0125/155.61875 and 152.0125/156.61875; the old 150.0125 is added.
    EXPECT_EQ(table_rows(urhdir, "urhfr").size(), 4 + 1 + 1);
    EXPECT_EQ(table_rows(urhdir, "urhtor").size(), 2) << "station 1's tower overwritten";
}

TEST_F(msdos_import, a_missing_partner_table_skips_only_the_partners)
{
    ui::message_recorder rec;
    write_old_tables(olddir, 852, false);
    const msdos_import_result r = run();
    ASSERT_TRUE(r.committed);
    // Looked for among all statuses, since the run goes on after this line and says more.
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A megadott útvonalon nincs upa.dbf file!")));
    EXPECT_TRUE(table_rows(urhdir, "urhpar").isEmpty());
    // Stations and frequencies come in as in the full run, although their partner has no row.
    EXPECT_EQ(table_rows(urhdir, "urhall").size(), 2);
    EXPECT_EQ(table_rows(urhdir, "urhfr").size(), 2);
}

TEST_F(msdos_import, both_code_pages_give_the_same_accents)
{
    ui::message_recorder rec;
    const QString other = dir.file(QStringLiteral("qupti1250"));
    write_old_tables(olddir, 852);
    write_old_tables(other, 1250);
    // Makes sure that the two sources really differ on disk, for otherwise equal results would
    // prove nothing. The ő of Győr, for one, is byte 8B in page 852 and F5 in 1250.
    ASSERT_NE(qaltin::testing::read_file(QDir(olddir).filePath("ual.dbf")), qaltin::testing::read_file(QDir(other).filePath("ual.dbf")));
    ASSERT_TRUE(run().committed);
    const QList<QVariantMap> first = table_rows(urhdir, "urhall");
    // The second import must also start from nothing. Over the first result it would only find
    // known stations again, and the comparison would say little.
    ASSERT_TRUE(QDir(urhdir).removeRecursively());
    ASSERT_TRUE(run(other).committed);
    EXPECT_EQ(first, table_rows(urhdir, "urhall"));
    EXPECT_EQ(table_rows(urhdir, "urhhal").value(0).value("hivonev").toString(), QString::fromUtf8("Őrség"));
}

TEST_F(msdos_import, without_the_save_right_nothing_changes)
{
    ui::message_recorder rec;
    write_old_tables(olddir, 852);
    // Replaces the 63 of SetUp before run() hands the user to the import.
    ctx.cur_user.jog = 1;
    EXPECT_FALSE(run().committed);
    // value(0) gives an empty entry when nothing was said, so the check fails without reading past
    // the list.
    EXPECT_EQ(rec.messages().value(0).title, QStringLiteral("Bocsi"));
    // The refusal comes before the registry directory is made.
    EXPECT_FALSE(QFileInfo::exists(urhdir));
}

// The kill test below starts this one as a process of its own, through the test filter and the
// environment variable. The subdirectory names must stay equal to those in SetUp, because the root
// passed is the parent's temporary directory.
TEST(msdos_import_child, imports_in_a_loop)
{
    qaltin::testing::killed_import_child("QALTIN_MSDOS_KILL_DIR", [](const QString& root, shell::app_context& ctx) {
        return urh_dbf_konvertalo({root + QStringLiteral("/qupti"), root + QStringLiteral("/urhdbf")}, ctx.radioenv, ctx.cur_user)
            .committed;
    });
}

TEST_F(msdos_import, a_killed_import_leaves_the_tables_as_before_or_whole)
{
    ui::message_recorder rec;
    write_old_tables(olddir, 852);
    // With known rows in the registry the import both overwrites and adds, so a kill can fall into
    // either kind of change.
    qaltin::testing::write_floppy_fixture(urhdir, ctx.radioenv);
    const QString keep = dir.file(QStringLiteral("keep"));
    ASSERT_TRUE(QDir().mkpath(keep));
    const QStringList tables = {"urhpar", "urhhal", "urhall", "urhfr", "urhtor"};
    for (const QString& t : tables)
        ASSERT_TRUE(QFile::copy(QDir(urhdir).filePath(t + ".dbf"), QDir(keep).filePath(t + ".dbf")));
    // Reads all five tables as one value, so a state in which one table is new and another old
    // equals neither of the two accepted ones.
    auto rows = [&](const QString& d) {
        QList<QList<QVariantMap>> out;
        for (const QString& t : tables)
            out.append(table_rows(d, t));
        return out;
    };
    const auto before = rows(urhdir);
    QList<QList<QVariantMap>> whole;
    // The three functions take the finished result, put the starting state back and judge what a
    // kill left behind.
    qaltin::testing::kill_at_every_change(
        QStringLiteral("msdos_import_child.*"), {QStringLiteral("QALTIN_MSDOS_KILL_DIR=") + dir.path()},
        [&] {
            // The later checks compare with this, so it has to be filled before them. If it
            // equalled the starting state, a half-done import could not be told from a whole one.
            whole = rows(urhdir);
            ASSERT_NE(before, whole);
        },
        [&] {
            for (const QString& t : tables) {
                // QFile::copy refuses to overwrite, so the table has to be removed first.
                QFile::remove(QDir(urhdir).filePath(t + ".dbf"));
                ASSERT_TRUE(QFile::copy(QDir(keep).filePath(t + ".dbf"), QDir(urhdir).filePath(t + ".dbf")));
            }
        },
        [&] {
            // Must come before the rows are read: opening finishes or undoes a change that was cut
            // off, and only the state after it is judged.
            ASSERT_GT(urh_dbf_open(urhdir, QStringLiteral("c"), ctx.radioenv), 0);  // puts back a cut-off change
            (void)urh_dbf_close(QStringLiteral("c"));  // answers 0 in every case
            const auto now = rows(urhdir);
            EXPECT_TRUE(now == before || now == whole) << "a part of the import is there";
        });
}

// The import into an empty registry with a table of it that cannot be written.
TEST_F(msdos_import, a_table_that_cannot_be_written_is_told_truly)
{
    write_old_tables(olddir, 852);
    // The helper drives everything through these functions: reset makes an empty registry, run
    // imports into it, reopen opens it again afterwards.
    qaltin::testing::change_under_fault c;
    c.dir = [&] { return urhdir; };
    c.reset = qaltin::testing::empty_set_in(urhdir, ctx.radioenv, urh_dbf_open, urh_dbf_close);
    // The result is dropped because a fault is expected; what counts is whether the message agrees
    // with the tables.
    c.run = [&] { (void)run(); };
    c.reopen = qaltin::testing::opening_of(urhdir, ctx.radioenv, urh_dbf_open, urh_dbf_close);
    // The same sentence closes the message about a directory without old tables. It may be said
    // only when the registry is really untouched.
    c.nothing_written = QStringLiteral("Az URH adatbázis nem változott.");
    qaltin::testing::expect_faults_told_truly(c);
}
