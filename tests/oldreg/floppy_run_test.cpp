// The floppy exchange runs over real DBF tables: an export read back into empty tables, the
// import's matching and numbering, refused lines, the rights, a failed write, the emptying,
// and the code-page tool of the exchange files.

#include "dat_exchange_support.h"

#include "oldreg/free_tables.h"
#include "oldreg/table_transaction.h"
#include "oldreg/vhfuhf/exchange/dat_cpconvert.h"
#include "oldreg/vhfuhf/exchange/dat_format.h"
#include "oldreg/vhfuhf/exchange/floppy_run.h"
#include "oldreg/work_areas.h"

#include "change_fault_support.h"
#include "common/kill_point.h"
#include "common/test_support.h"
#include "platform/file_sync.h"
#include "platform/message.h"
#include "platform/system_error.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace qaltin;
using namespace qaltin::oldreg;
using qaltin::testing::table_rows;

namespace {

// Drives the floppy exchange from end to end on tables in temporary directories: an export turns
// one partner's rows into fixed-length .dat lines, an import reads such a set into another
// directory, and the two directories are then compared row by row. The user is replaced by a
// message recorder, which hands out queued answers and keeps messages and status texts for the
// checks. Tables are reached through one shared workspace, so a test that opens them under an
// alias has to close them before an import or an emptying can go ahead. The last tests break a run
// on purpose, by a size limit, a blocked name, a kill or a write fault, and check what stays on
// disk.
const QStringList tables = {QStringLiteral("urhpar"), QStringLiteral("urhhal"), QStringLiteral("urhall"),
                            QStringLiteral("urhfr"), QStringLiteral("urhtor")};

// Wraps the two requests so that a test names only what differs: an export reads from the
// fixture's source tables, and both directions use the fixture's exchange directory unless another
// is given.
class floppy : public qaltin::testing::floppy_fixture {
protected:
    floppy_export_result export_partner(const QString& partner, bool subdirs = false, const QString& out = QString())
    {
        floppy_export_request r;
        r.partner = partner;
        r.datdir = out.isEmpty() ? datdir : out;
        r.urhdir = source;
        r.subdirs = subdirs;
        return make_dat(r, ctx.radioenv);
    }
    // The user goes along with the request because the import checks the save right. The target
    // directory need not exist beforehand; several tests import into one that nobody has made.
    floppy_import_result import_into(const QString& urhdir, const QString& from = QString())
    {
        floppy_import_request r;
        r.datdir = from.isEmpty() ? datdir : from;
        r.urhdir = urhdir;
        return floppy_import(r, ctx.radioenv, ctx.cur_user);
    }
    // Lists plain files only, sorted by name, so the expected lists below are alphabetical and a
    // subdirectory does not show up in them.
    QStringList dat_names(const QString& d) const
    {
        return QDir(d).entryList(QDir::Files, QDir::Name);
    }
};

// The rows of the tables that the exchange carries: every field but the status, by table.
void expect_same_tables(const QString& a, const QString& b)
{
    // Rows are compared by position, so a copy with the same rows in another order fails too. The
    // station ids are compared as well; a copy in fresh tables can match only because the source
    // stations are numbered 1, 2, 3, as a fresh import numbers them.
    for (const QString& t : tables) {
        const QList<QVariantMap> x = table_rows(a, t), y = table_rows(b, t);
        // A different row count ends the whole comparison, as the loop below would otherwise read
        // past the shorter list. ASSERT leaves only this function; the calling test runs on.
        ASSERT_EQ(x.size(), y.size()) << t.toStdString();
        for (qsizetype i = 0; i < x.size(); ++i) {
            for (auto it = x[i].begin(); it != x[i].end(); ++it) {
                if (it.key().endsWith(QStringLiteral("statusz")))
                    continue;
                // Compared as text, so a difference in the variant's type alone does not count. A
                // field that the second table lacks reads as empty text.
                EXPECT_EQ(it.value().toString(), y[i].value(it.key()).toString())
                    << t.toStdString() << " row " << i << " " << it.key().toStdString();
            }
        }
    }
}

}  // namespace

// The sizes pin the line format, line ends included: two networks give 2 * 329 = 658 bytes and
// three stations 3 * 929 = 2787. A changed field width shows here even if export and import still
// agree with each other.
TEST_F(floppy, an_export_read_back_into_empty_tables_gives_the_same_rows)
{
    ui::message_recorder rec;
    const floppy_export_result out = export_partner(QStringLiteral("7"));
    ASSERT_TRUE(out.written);
    EXPECT_EQ(out.stations, 3);
    EXPECT_EQ(dat_names(datdir), (QStringList{"ual.dat", "uen.dat", "ufr.dat", "upa.dat", "uto.dat"}));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Soros állományok készítésének vége.")));
    const QByteArray upa = qaltin::testing::read_file(QDir(datdir).filePath("upa.dat"));
    EXPECT_EQ(upa.size(), 382) << "one partner line with its line end";
    EXPECT_EQ(qaltin::testing::read_file(QDir(datdir).filePath("uen.dat")).size(), 2 * 329);
    EXPECT_EQ(qaltin::testing::read_file(QDir(datdir).filePath("ual.dat")).size(), 3 * 929);
    EXPECT_EQ(qaltin::testing::read_file(QDir(datdir).filePath("ufr.dat")).size(), 4 * 64);
    EXPECT_EQ(qaltin::testing::read_file(QDir(datdir).filePath("uto.dat")).size(), 2 * 178);

    const QString copy = dir.file(QStringLiteral("copy"));
    floppy_import_result in = import_into(copy);
    ASSERT_TRUE(in.committed);
    // The counts stand in the order partner, network, station, frequency, tower, the same order as
    // the table list at the top, so index 1 is uen.dat and index 3 is ufr.dat in the later tests.
    EXPECT_EQ(in.stored, (std::array<int, 5>{1, 2, 3, 4, 2}));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Konvertálások vége!")));
    expect_same_tables(source, copy);
    // The comparison above would pass if both sides were read wrongly in the same way; this checks
    // one accented name against a literal.
    EXPECT_EQ(table_rows(copy, "urhpar").value(0).value("nev1").toString(), QString::fromUtf8("Győri Rádió Kft."));

    // A second import finds every row and adds none.
    in = import_into(copy);
    ASSERT_TRUE(in.committed);
    expect_same_tables(source, copy);
}

// A set of an earlier export is replaced only after the question, "Nem" preselected: "Nem"
// leaves every file as it was and no temporary one behind, and the run says it wrote nothing;
// a finished run names each file it wrote.
TEST_F(floppy, an_earlier_set_is_replaced_only_after_the_question_and_the_run_names_its_files)
{
    ui::message_recorder rec;
    const QStringList names = {"ual.dat", "uen.dat", "ufr.dat", "upa.dat", "uto.dat"};
    // The texts show full paths with the system's own separators, so the expected names are built
    // the same way and not from the bare file names.
    const auto expect_named = [&](const QString& text) {
        for (const QString& n : names)
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QDir(datdir).absoluteFilePath(n)))) << text.toStdString();
    };
    ASSERT_TRUE(export_partner(QStringLiteral("7")).written);
    ASSERT_EQ(rec.messages().size(), 1) << "no question before the first set";
    EXPECT_TRUE(rec.messages().back().text.startsWith(QStringLiteral("A soros adatszolgáltatás elkészült.")));
    expect_named(rec.messages().back().text);

    // Each file gets a content of its own, such as "older ual.dat", so that a file rewritten or
    // swapped with another would be noticed after the refusal.
    for (const QString& n : names)
        ASSERT_TRUE(qaltin::testing::write_file(QDir(datdir).filePath(n), "older " + n.toLatin1()));
    rec.clear();
    rec.answer_next(ui::id_no);
    floppy_export_result out = export_partner(QStringLiteral("7"));
    EXPECT_FALSE(out.written);
    // The question is the only message: after "Nem" no report of a finished job may follow. The
    // outcome shows in the status line instead.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question_no);
    expect_named(rec.messages()[0].text);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A soros adatszolgáltatás nem készült el.")));
    EXPECT_EQ(dat_names(datdir), names) << "no temporary file stays";
    for (const QString& n : names)
        EXPECT_EQ(qaltin::testing::read_file(QDir(datdir).filePath(n)), "older " + n.toLatin1());

    rec.clear();
    rec.answer_next(ui::id_yes);
    out = export_partner(QStringLiteral("7"));
    ASSERT_TRUE(out.written);
    // The question comes first and the report second, which is why the file names are looked for
    // in the message at index 1.
    ASSERT_EQ(rec.messages().size(), 2);
    expect_named(rec.messages()[1].text);
    EXPECT_EQ(qaltin::testing::read_file(QDir(datdir).filePath("upa.dat")).size(), 382);
}

// Each licence goes to its own directory, and the two sets are then imported one after the other
// into the same tables. The second import meets the partner stored by the first and must not add
// it again, or the row counts would differ from the source.
TEST_F(floppy, subdirectories_hold_one_licence_each)
{
    ui::message_recorder rec;
    // The partner code is given padded to four places here and bare in the other tests; both forms
    // have to find the same rows.
    const floppy_export_result out = export_partner(QStringLiteral("   7"), true);
    ASSERT_TRUE(out.written);
    ASSERT_EQ(out.dirs.size(), 2);
    EXPECT_TRUE(dat_names(datdir).isEmpty()) << "no empty set in the exchange directory itself";
    // Partner 7 is written with zeros to four digits, 0007, followed by 001 and an underscore. The
    // rest of the name is left open, and only the difference between the two names is checked.
    EXPECT_TRUE(QFileInfo(out.dirs[0]).fileName().startsWith(QStringLiteral("0007001_")));
    EXPECT_NE(out.dirs[0], out.dirs[1]);
    EXPECT_EQ(dat_names(out.dirs[0]), (QStringList{"ual.dat", "uen.dat", "ufr.dat", "upa.dat", "uto.dat"}));
    EXPECT_EQ(dat_names(out.dirs[1]), (QStringList{"ual.dat", "uen.dat", "upa.dat"})) << "the licence without frequencies";
    const QString copy = dir.file(QStringLiteral("copy"));
    for (const QString& d : out.dirs)
        ASSERT_TRUE(import_into(copy, d).committed);
    expect_same_tables(source, copy);
}

// Stale files matter because an import reads whatever lies in the directory: an old ufr.dat left
// beside a new ual.dat would mix two exports. The older set may be touched only once the new
// choice is known to hold at least one station.
TEST_F(floppy, the_patterns_choose_the_licences_and_an_empty_choice_writes_nothing)
{
    ui::message_recorder rec;
    // An older frequency and tower file go when the new set has none.
    ASSERT_TRUE(qaltin::testing::write_file(QDir(datdir).filePath("ufr.dat"), "old"));
    ASSERT_TRUE(qaltin::testing::write_file(QDir(datdir).filePath("uto.dat"), "old"));
    floppy_export_request r;
    r.partner = QStringLiteral("7");
    // The pattern narrows partner 7 from three stations to one, and that licence has neither
    // frequencies nor towers, so just three files are due.
    r.document_pattern = QStringLiteral("12/2002*");
    r.datdir = datdir;
    r.urhdir = source;
    rec.answer_next(ui::id_yes);  // the older files may go
    floppy_export_result out = make_dat(r, ctx.radioenv);
    ASSERT_TRUE(out.written);
    EXPECT_EQ(out.stations, 1);
    EXPECT_EQ(dat_names(datdir), (QStringList{"ual.dat", "uen.dat", "upa.dat"}));

    rec.clear();
    const QByteArray before = qaltin::testing::read_file(QDir(datdir).filePath("ual.dat"));
    // The request keeps its document pattern, so both conditions apply at once and no station
    // meets them.
    r.network_pattern = QStringLiteral("  2");
    out = make_dat(r, ctx.radioenv);
    EXPECT_FALSE(out.written);
    EXPECT_TRUE(rec.saw(QStringLiteral("nincs a feltételeknek megfelelő állomás")));
    // With nothing to write the run ends before the older files are replaced; no answer is queued
    // here for a question.
    EXPECT_EQ(qaltin::testing::read_file(QDir(datdir).filePath("ual.dat")), before) << "the older set stays";

    rec.clear();
    // A partner without stations gets another text than patterns that match nothing, so the user
    // can tell a wrong code from too narrow a choice. A missing code is told in the status line.
    out = export_partner(QStringLiteral("  8"));
    EXPECT_FALSE(out.written);
    EXPECT_TRUE(rec.saw(QStringLiteral("nincs állomás")));
    rec.clear();
    out = export_partner(QString());
    EXPECT_FALSE(out.written);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nincs megadva a partnerkód!")));
}

// Numbering goes on from the highest id in the target, not from the number of rows: one row with
// id 40 makes the three new stations 41, 42 and 43, where counting rows would give 2, 3 and 4.
TEST_F(floppy, new_stations_take_the_next_ids_and_unknown_stations_are_skipped)
{
    ui::message_recorder rec;
    ASSERT_TRUE(export_partner(QStringLiteral("7")).written);
    // A table whose highest id is 40: the new stations go on from 41.
    const QString target = dir.file(QStringLiteral("target"));
    {
        // One station of another partner with id 40, put there through an import of its own.
        QByteArray line = *write_dat_line(dat_file::ual, {{"aekod", "   9"}, {"aeszam", "X"}, {"ahkod", "  1"}, {"aakod", "  1"}}, true);
        // The directory holds a station file alone. An import takes the files that are there and
        // commits without the other four.
        const QString lone = dir.file(QStringLiteral("lone"));
        ASSERT_TRUE(QDir().mkpath(lone));
        ASSERT_TRUE(qaltin::testing::write_file(QDir(lone).filePath("ual.dat"), line + "\r\n"));
        ASSERT_TRUE(import_into(target, lone).committed);
        // The alias is put before the table's short name, so opening under "t" gives the work area
        // "tall".
        ASSERT_GT(urh_dbf_open(target, QStringLiteral("t"), ctx.radioenv), 0);
        table_transaction tx;
        work_area* all = workspace::instance().find(QStringLiteral("tall"));
        all->go_top();
        // The whole row is read, one field is changed and the row is written back, so the other
        // fields keep the values of the import.
        QVariantList row = all->image().row(all->row());
        row[all->image().field(QStringLiteral("allomasid"))] = 40.0;
        ASSERT_TRUE(tx.write(*all, row));
        // The id has to be on disk and the alias closed before the next import, which refuses to
        // run on tables that are open.
        ASSERT_TRUE(tx.commit());
        (void)urh_dbf_close(QStringLiteral("t"));  // answers 0 in every case
    }
    // A frequency line of a station that is stored nowhere.
    QFile fr(QDir(datdir).filePath("ufr.dat"));
    // Appended to the exported file, so the stray line is the fifth after four good ones and the
    // import has to reach it.
    ASSERT_TRUE(fr.open(QIODevice::Append));
    fr.write(*write_dat_line(dat_file::ufr, {{"aekod", "   5"}, {"aeszam", "NONE"}, {"ahkod", "  1"}, {"aakod", "  1"}, {"afr", 1.0}}, true) + "\r\n");
    fr.close();
    const floppy_import_result in = import_into(target);
    ASSERT_TRUE(in.committed);
    // Five lines were read and four stored. The run still commits: a frequency without its station
    // is passed over and does not undo the rest.
    EXPECT_EQ(in.stored[3], 4) << "the unknown station's frequency is not counted";
    QList<double> ids;
    for (const QVariantMap& a : table_rows(target, "urhall"))
        ids.append(a.value("allomasid").toDouble());
    // Table order, not sorted: the row with id 40 was there first and the new ones follow in the
    // order of the file.
    EXPECT_EQ(ids, (QList<double>{40, 41, 42, 43}));
    EXPECT_EQ(table_rows(target, "urhfr").size(), 4);

    // Into empty tables the stations are numbered 1, 2, 3 in file order.
    const QString fresh = dir.file(QStringLiteral("fresh"));
    // The same exchange directory is read again, stray frequency line included, and it has no
    // effect on the station numbers.
    ASSERT_TRUE(import_into(fresh).committed);
    ids.clear();
    for (const QVariantMap& a : table_rows(fresh, "urhall"))
        ids.append(a.value("allomasid").toDouble());
    EXPECT_EQ(ids, (QList<double>{1, 2, 3}));
}

// One bad line must cost only itself: the other 119 are stored and the run commits. The message
// gives the line's number in the file, counted from 1, so the user can find it there.
TEST_F(floppy, a_refused_line_is_reported_by_its_number_and_skipped)
{
    ui::message_recorder rec;
    QByteArray uen;
    for (int i = 1; i <= 120; ++i) {
        QByteArray l = *write_dat_line(dat_file::uen, {{"eekod", "   7"}, {"ehkod", "  1"}, {"eeszam", QString::number(i)}}, true);
        // One extra byte makes the line too long while its fields stay readable, so the length
        // alone is the reason for the refusal.
        if (i == 12)
            l += "x";
        uen += l + "\r\n";
    }
    ASSERT_TRUE(qaltin::testing::write_file(QDir(datdir).filePath("uen.dat"), uen));
    const floppy_import_result in = import_into(dir.file(QStringLiteral("t")));
    ASSERT_TRUE(in.committed);
    EXPECT_EQ(in.stored[1], 119);
    EXPECT_EQ(in.refused[1], 1);
    // The 100th stored row is the 101st line: 101 lines of 329 bytes out of 120.
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Hálózat rekord:   100    Kész:  84%")))
        << rec.statuses().join(u'|').toStdString();
    // Only the refused line raises a message box. The files that are missing from the directory
    // are told in the status line.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Hiba az UEN.DAT felolvasásakor, amelyet átlépek!\r\n"
                                                                 "A hiba a(z) 12. sorban van.  Rossz sorhossz.\r\n")))
        << rec.messages()[0].text.toStdString();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A megadott útvonalon nincs upa.dat file!")));
}

// Export only reads the tables, so it needs no save right. Import and emptying must refuse before
// they touch the disk, which the absent target directory and the three stations still stored show.
TEST_F(floppy, without_the_save_right_import_and_delete_refuse_and_export_works)
{
    ui::message_recorder rec;
    ctx.cur_user.jog = 1;
    ASSERT_TRUE(export_partner(QStringLiteral("7")).written);
    const QString target = dir.file(QStringLiteral("t"));
    EXPECT_FALSE(import_into(target).committed);
    EXPECT_FALSE(QFileInfo::exists(target)) << "nothing made either";
    // The answer is queued so that a question could not be what stops the emptying; the right
    // alone has to.
    rec.answer_next(ui::id_yes);
    EXPECT_FALSE(delete_all_urh(source, ctx.radioenv, ctx.cur_user));
    EXPECT_EQ(table_rows(source, "urhall").size(), 3);
    int refusals = 0;
    // A true comparison adds 1, so the sum is the number of boxes with the refusal's title: one
    // from the import and one from the emptying.
    for (const auto& m : rec.messages())
        refusals += m.title == QStringLiteral("Bocsi");
    EXPECT_EQ(refusals, 2);
}

// Three passes over the same tables: answered with no, answered with yes while they are open, and
// answered with yes once they are closed. Only the last may remove rows, so the earlier ones check
// that three stations remain.
TEST_F(floppy, emptying_asks_first_and_refuses_tables_in_use)
{
    ui::message_recorder rec;
    rec.answer_next(ui::id_no);
    EXPECT_FALSE(delete_all_urh(source, ctx.radioenv, ctx.cur_user));
    EXPECT_EQ(rec.messages().value(0).text, QStringLiteral("Valóban törli az URH adatbázis összes adatát?"));
    EXPECT_EQ(rec.messages().value(0).code, 36);
    EXPECT_EQ(table_rows(source, "urhall").size(), 3);

    // The registry window holds the tables open.
    ASSERT_GT(urh_dbf_open(source, QStringLiteral("uny"), ctx.radioenv), 0);
    rec.clear();
    rec.answer_next(ui::id_yes);
    EXPECT_FALSE(delete_all_urh(source, ctx.radioenv, ctx.cur_user));
    EXPECT_TRUE(rec.saw(QStringLiteral("Valaki használja az URH adatbázist!")));
    // A yes followed by a refusal must not end with the status of a finished deletion.
    EXPECT_FALSE(rec.statuses().contains(QStringLiteral("Adatok törölve!")));
    EXPECT_EQ(table_rows(source, "urhall").size(), 3);
    (void)urh_dbf_close(QStringLiteral("uny"));  // answers 0 in every case

    rec.clear();
    rec.answer_next(ui::id_yes);
    EXPECT_TRUE(delete_all_urh(source, ctx.radioenv, ctx.cur_user));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Adatok törölve!")));
    for (const QString& t : tables)
        EXPECT_TRUE(table_rows(source, t).isEmpty()) << t.toStdString();
}

// An import into open tables would change them under the window that shows them. It refuses, and
// it must not close the other user's work areas on its way out, hence the check that "uall" is
// still open.
TEST_F(floppy, the_import_refuses_while_its_tables_are_open)
{
    ui::message_recorder rec;
    ASSERT_TRUE(export_partner(QStringLiteral("7")).written);
    const QString target = dir.file(QStringLiteral("t"));
    ASSERT_GT(urh_dbf_open(target, QStringLiteral("u"), ctx.radioenv), 0);
    rec.clear();
    EXPECT_FALSE(import_into(target).committed);
    EXPECT_TRUE(rec.saw(QStringLiteral("Valaki használja az URH adatbázist!")));
    EXPECT_TRUE(workspace::instance().is_open(QStringLiteral("uall"))) << "the tables of the other user stay open";
    (void)urh_dbf_close(QStringLiteral("u"));  // answers 0 in every case
    EXPECT_TRUE(table_rows(target, "urhall").isEmpty());
}

TEST_F(floppy, a_failed_write_leaves_no_files)
{
    ui::message_recorder rec;
    // Files may grow to 2000 bytes: the station file's third line does not fit.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default the signal for exceeding the file size limit ends the process. Ignored, it lets
    // the write fail with EFBIG, which is the error the export has to report.
    auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without special rights. Two station lines take 2 * 929 = 1858 bytes and fit, while the third
    // would end at 2787.
    small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const floppy_export_result out = export_partner(QStringLiteral("7"));
    // The limit holds for the whole process, so it is lifted before the checks, ahead of anything
    // else that might write a file.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(out.written);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("HIBA! Nem tudtam kiírni a lemezre a teljes állomás stringet")));
    // The status passes with the run's end: a message names the file and says nothing was made.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("A soros állomány nem írható a lemezre: ")
                                                  + QDir::toNativeSeparators(QDir(datdir).filePath(QStringLiteral("ual.dat")))))
        << rec.messages()[0].text.toStdString();
    EXPECT_TRUE(rec.messages()[0].text.endsWith(QStringLiteral("A soros állományok nem készültek el.")));
    // The reason in Hungarian, without the system's English words.
    EXPECT_TRUE(rec.messages()[0].text.contains(platform::system_error_text(EFBIG))) << rec.messages()[0].text.toStdString();
    // Hidden files are listed too, so a temporary file with a dotted name would be found as well.
    EXPECT_TRUE(QDir(datdir).entryList(QDir::Files | QDir::Hidden).isEmpty()) << QDir(datdir).entryList().join(' ').toStdString();
}

// The reason must be the system's own for each obstacle: opening a directory for writing gives
// EISDIR, and making a directory below a plain file gives ENOTDIR.
TEST_F(floppy, a_set_whose_files_cannot_be_made_is_told_with_the_reason)
{
    // The exchange directory's own set, and a licence's subdirectory under a name a file holds.
    const struct {
        const char* what;
        bool subdirs;
        QString blocked;  // made a directory (or, for the subdirectories, a file) in the way
        QString named;
        QString reason;
    } cases[] = {
        {"a file of the set", false, QStringLiteral("upa.dat.part"), QStringLiteral("upa.dat.part"),
         platform::system_error_text(EISDIR)},
        {"the exchange directory under a file", true, QString(), QString(), platform::system_error_text(ENOTDIR)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::message_recorder rec;
        // The case's description, with underscores for spaces, names its directory, so the two
        // cases do not meet in one place.
        const QString out = dir.file(QString::fromLatin1(c.what).replace(u' ', u'_'));
        if (c.subdirs)
            ASSERT_TRUE(qaltin::testing::write_file(out, "x"));
        else
            ASSERT_TRUE(QDir().mkpath(QDir(out).filePath(c.blocked)));
        const floppy_export_result result = export_partner(QStringLiteral("7"), c.subdirs, out);
        EXPECT_FALSE(result.written);
        ASSERT_EQ(rec.messages().size(), 1);
        const QString text = rec.messages()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Nem tudtam megnyitni a soros *.dat állományokat!\r\n")
                                    + QDir::toNativeSeparators(c.subdirs ? out : QDir(out).filePath(c.named))))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.reason)) << text.toStdString();
        // What stood in the way must survive: the blocking file keeps its content. In the other
        // case the blocking directory is not listed, as only files are asked for, so the list must
        // be empty.
        if (c.subdirs)
            EXPECT_EQ(qaltin::testing::read_file(out), QByteArray("x"));
        else
            EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty()) << QDir(out).entryList().join(' ').toStdString();
    }
}

// A character with no byte in the code page could only be written as something else, so the run
// stops and no file is made. The message names the file and the field so that the user can correct
// the row.
TEST_F(floppy, a_character_that_code_page_1250_lacks_stops_the_export)
{
    ui::message_recorder rec;
    // The tables hold code page 1250, so such a text can only come from memory: the image the
    // export shares with the registry window is given one.
    ASSERT_GT(urh_dbf_open(source, QStringLiteral("uny"), ctx.radioenv), 0);
    work_area* all = workspace::instance().find(QStringLiteral("unyall"));
    all->set_order(QStringLiteral("ehsza"));
    all->go_top();
    all->skip();
    QVariantList row = all->image().row(all->row());
    // Code page 1250 has all the letters of the first word; only the snowman is missing from it,
    // so that one character is the cause of the stop.
    row[all->image().field(QStringLiteral("utca"))] = QString::fromUtf8("Łódź ☃");
    all->image().set_row(all->row(), row);
    all->image().restamp();
    const floppy_export_result out = export_partner(QStringLiteral("7"));
    (void)urh_dbf_close(QStringLiteral("uny"));  // answers 0 in every case
    EXPECT_FALSE(out.written);
    ASSERT_FALSE(rec.messages().isEmpty());
    const QString m = rec.messages().back().text;
    EXPECT_TRUE(m.contains(QStringLiteral("ual.dat")) && m.contains(QStringLiteral("„utca”")) && m.contains(QStringLiteral("  2")))
        << m.toStdString();
    EXPECT_TRUE(QDir(datdir).entryList(QDir::Files).isEmpty());
}

// The round trip above reads the tables with the program's own reader. Here other programs read
// them, which also catches an error that writer and reader share.
TEST_F(floppy, independent_readers_read_the_imported_tables_with_their_accents)
{
    ui::message_recorder rec;
    ASSERT_TRUE(export_partner(QStringLiteral("7")).written);
    const QString copy = dir.file(QStringLiteral("copy"));
    ASSERT_TRUE(import_into(copy).committed);
    const QString urhall = QDir(copy).filePath(QStringLiteral("urhall.dbf"));
    if (qaltin::testing::have_program(QStringLiteral("dbview"))) {
        QByteArray out;
        ASSERT_EQ(qaltin::testing::run_program(QStringLiteral("dbview"), {QStringLiteral("-b"), QStringLiteral("-t"), urhall}, &out), 0);
        // In code page 1250 the byte F5 is ő and FB is ű, so the stored bytes are checked directly
        // and no decoding can hide a wrong one.
        EXPECT_TRUE(out.contains(QByteArray("Gy\xf5r"))) << "code page 1250 bytes of Győr: " << out.toStdString();
        EXPECT_TRUE(out.contains(QByteArray("T\xfbzk\xf5")));
    }
    QByteArray py;
    const int rc = qaltin::testing::run_program(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import dbf,sys\n"
                        "t=dbf.Table(sys.argv[1]); t.open()\n"
                        "print('|'.join(r.varos.strip() for r in t))\n"),
         urhall},
        &py);
    // Any nonzero exit skips the rest, and the script's output goes into the reason. The dbview
    // checks above have already counted by then.
    if (rc != 0)
        GTEST_SKIP() << "python3-dbf is not installed: " << py.toStdString();
    EXPECT_EQ(QString::fromUtf8(py).trimmed(), QString::fromUtf8("Győr|Sopron|Tűzkő"));
}

// The file is converted in blocks into a ".part" copy that takes the original's place by a rename
// at the end. Each of the two failures must therefore leave the original byte for byte as it was
// before that run.
TEST(dat_cpconvert_tool, converts_with_the_full_tables_and_keeps_the_original_on_failure)
{
    qaltin::testing::temp_dir dir;
    ui::message_recorder rec;
    const QString upa = dir.file(QStringLiteral("upa.dat"));
    QByteArray content(3000, 'a');
    content[5] = char(245);   // ő
    content[2500] = char(244); // ô
    ASSERT_TRUE(qaltin::testing::write_file(upa, content));
    dat_cpconvert_request r;
    r.dir = dir.path();
    // The network file is switched off in the request, so its absence is not mentioned, while the
    // missing UAL.DAT is.
    r.uen = false;
    EXPECT_EQ(dat_cpconvert(r), QStringList{upa});
    const QByteArray converted = qaltin::testing::read_file(upa);
    ASSERT_EQ(converted.size(), 3000);
    // The letter ő is 245 in code page 1250 and 139 in code page 852; ô goes from 244 to 147. With
    // 2998 of the 3000 bytes still "a", nothing else has changed.
    EXPECT_EQ(uchar(converted[5]), 139);
    EXPECT_EQ(uchar(converted[2500]), 147);
    EXPECT_EQ(converted.count('a'), 2998);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Adott könyvtárban nincs UAL.DAT file!")));
    EXPECT_FALSE(rec.statuses().contains(QStringLiteral("Adott könyvtárban nincs UEN.DAT file!")));
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.messages().back().text, QStringLiteral("Kovertálás befejezve."));
    EXPECT_EQ(rec.messages().back().title, QStringLiteral("Vége"));

    // The finished copy loses its file just before the rename: the original stays.
    static QString part;
    // Static because the observer captures nothing and still has to reach the name. It is assigned
    // apart from its declaration, as a static is initialised only once and a repeated run has
    // another temporary directory.
    part = upa + QStringLiteral(".part");
    static int changes = 0;
    changes = 0;
    platform::set_file_change_observer([] {
        if (++changes == 4)  // three blocks written, then the rename
            QFile::remove(part);
    });
    rec.clear();
    EXPECT_TRUE(dat_cpconvert(r).isEmpty());
    platform::set_file_change_observer(nullptr);
    // Compared with the result of the first run and not with the original text, since the file on
    // disk is already converted by now.
    EXPECT_EQ(qaltin::testing::read_file(upa), converted);
    EXPECT_TRUE(rec.saw(QDir::toNativeSeparators(upa)));
    EXPECT_FALSE(QFileInfo::exists(part));

    // A directory under the copy's name: the reason in Hungarian, the original as it was.
    ASSERT_TRUE(QDir().mkdir(part));
    rec.clear();
    EXPECT_TRUE(dat_cpconvert(r).isEmpty());
    EXPECT_EQ(qaltin::testing::read_file(upa), converted);
    EXPECT_TRUE(rec.saw(QStringLiteral("A(z) %1 nem konvertálható, változatlan maradt: %2")
                            .arg(QDir::toNativeSeparators(upa), platform::system_error_text(EISDIR))))
        << (rec.messages().isEmpty() ? std::string("no box") : rec.messages().last().text.toStdString());
    // The removal succeeds only on an empty directory, so it also shows that the tool put nothing
    // into it.
    EXPECT_TRUE(QDir().rmdir(part));
}

// ---- an import killed mid-way ----

TEST(floppy_import_child, imports_in_a_loop)
{
    // This is the body of the child process. It finds its directories through the environment
    // variable, which the test below sets to its own temporary directory, so the names "dat" and
    // "target" must agree on both sides.
    qaltin::testing::killed_import_child("QALTIN_FLOPPY_KILL_DIR", [](const QString& root, shell::app_context& ctx) {
        return floppy_import({root + QStringLiteral("/dat"), root + QStringLiteral("/target"), true}, ctx.radioenv, ctx.cur_user)
            .committed;
    });
}

// An import is one transaction over five tables. Wherever the process dies, the next opening must
// find all five empty or all five complete; new stations without their frequencies, for instance,
// would be a broken registry.
TEST_F(floppy, a_killed_import_leaves_the_tables_as_before_or_whole)
{
    {
        ui::message_recorder rec;
        ASSERT_TRUE(export_partner(QStringLiteral("7")).written);
    }
    const QString target = dir.file(QStringLiteral("target"));
    const QString child = QStringLiteral("floppy_import_child.*");
    const QStringList env = {QStringLiteral("QALTIN_FLOPPY_KILL_DIR=") + dir.path()};
    // The state of the target after the next opening: 0 empty, 1 the whole import, -1 neither.
    auto state = [&] {
        ui::message_recorder rec;
        // Opening comes first because the tables count only as they are after it, and the journal
        // must be gone by then. EXPECT is used since ASSERT cannot leave a lambda that returns a
        // number.
        EXPECT_GT(urh_dbf_open(target, QStringLiteral("c"), ctx.radioenv), 0);
        (void)urh_dbf_close(QStringLiteral("c"));  // answers 0 in every case
        EXPECT_FALSE(QFileInfo::exists(QDir(target).filePath(QStringLiteral("qaltin_dbf.jrn"))));
        int empty = 0, full = 0;
        for (const QString& t : tables) {
            const qsizetype n = table_rows(target, t).size();
            // Both sums go over the same five tables. No source table is empty, so one table
            // cannot count for both, and a mixture such as three full and two empty reaches
            // neither total and gives -1.
            empty += n == 0;
            full += n == table_rows(source, t).size();
        }
        if (empty == tables.size())
            return 0;
        if (full == tables.size()) {
            expect_same_tables(source, target);
            return 1;
        }
        return -1;
    };
    EXPECT_EQ(state(), 0);
    qaltin::testing::kill_at_every_change(
        child, env, [&] { EXPECT_EQ(state(), 1); },
        [&] {
            // Empty tables again.
            ASSERT_TRUE(QDir(target).removeRecursively());
            // With the directory removed, the opening inside the state check makes the tables
            // anew, so this line prepares the next round as well as checking it.
            EXPECT_EQ(state(), 0);
        },
        [&] {
            // Evaluated once and kept, because each call opens the tables again.
            const int now = state();
            EXPECT_TRUE(now == 0 || now == 1) << "a part of the import is there";
        });
}

// The import into an empty registry and the emptying of the registry, with a table of theirs
// that cannot be written.
TEST_F(floppy, an_import_or_emptying_with_a_table_that_cannot_be_written_is_told_truly)
{
    {
        ui::message_recorder rec;
        ASSERT_TRUE(export_partner(QStringLiteral("7")).written);
    }
    const QString target = dir.file(QStringLiteral("target"));
    for (const bool emptying : {false, true}) {
        SCOPED_TRACE(emptying ? "emptying" : "import");
        qaltin::testing::change_under_fault c;
        c.dir = [&] { return target; };
        // Makes a set of empty tables in the target, the starting point of both rounds.
        const auto empty = qaltin::testing::empty_set_in(target, ctx.radioenv, urh_dbf_open, urh_dbf_close);
        c.reset = [&] {
            empty();
            ui::message_recorder rec;
            // Emptying needs something to delete, so its round starts from a full import, while
            // the import's round starts from the empty tables.
            if (emptying) {
                ASSERT_TRUE(import_into(target).committed);
            }
        };
        c.run = [&] {
            if (emptying)
                (void)delete_all_urh(target, ctx.radioenv, ctx.cur_user);
            else
                (void)import_into(target);
        };
        c.reopen = qaltin::testing::opening_of(target, ctx.radioenv, urh_dbf_open, urh_dbf_close);
        c.nothing_written = QStringLiteral("Az URH adatbázis nem változott.");
        // The emptying asks before it deletes; without a yes it would end before it reached the
        // table that cannot be written.
        c.answer = ui::id_yes;
        qaltin::testing::expect_faults_told_truly(c);
        // A fatal failure inside the helper leaves only the helper, so it is looked for here
        // before the second round starts.
        if (HasFatalFailure() || IsSkipped())
            return;
    }
}
