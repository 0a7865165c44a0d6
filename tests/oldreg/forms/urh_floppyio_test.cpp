// The floppy exchange window and the code-page tool as a user works them: boxes filled from
// the registry window's licence, an export with and without subdirectories read back through
// the window into empty tables, the label that opens the directory picker, and the code-page
// conversion. With QALTIN_SCREENSHOT_DIR set, both windows are saved there as pictures.

#include "../dat_exchange_support.h"

#include "oldreg/codepage/forms/cpconvert_dbf_form.h"
#include "oldreg/forms/oldreg_forms.h"
#include "oldreg/microwave/exchange/forms/mikro_floppyio.h"
#include "oldreg/free_tables.h"
#include "oldreg/vhfuhf/exchange/forms/dat_cpconvert_form.h"
#include "oldreg/vhfuhf/exchange/forms/exchange_form_parts.h"
#include "oldreg/vhfuhf/exchange/forms/urh_floppyio.h"
#include "oldreg/vhfuhf/msdos_import/forms/urh_dbf_konvertalo_form.h"
#include "oldreg/work_areas.h"

#include "common/test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::oldreg;

namespace {

// The checks work through the windows' own widgets: child looks a box, label or button up by
// object name, the test sets text or clicks, and the outcome is read from the widgets, from the
// files written or from a message_recorder. The recorder has to exist before the click whose
// messages it is asked about. Picking of directories and files is replaced by assigning the forms'
// picker and chooser functions, so a click on a label needs no dialog. Screenshots are a side
// product taken by picture, which leaves at once when the variable is unset or empty.
void picture(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Showing the window and running the pending events lets its layout settle before it is
    // grabbed.
    w.show();
    QApplication::processEvents();
    // The result of save is not looked at, so a directory that cannot be written costs the picture
    // and not the test.
    w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// ASSERT_NE needs a function returning void, so a widget missing under this name or of another
// type is reported with EXPECT_NE, and the null pointer still goes back to the caller.
template <class T>
T* child(QWidget& form, const char* name)
{
    T* w = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class floppy_window : public qaltin::testing::floppy_fixture {
protected:
    // The two boxes swap roles with the button pressed afterwards: pb_output reads the tables in
    // urh and writes the files into dat, pb_input reads dat and fills the tables in urh.
    void set_dirs(urh_floppyio& f, const QString& dat, const QString& urh)
    {
        child<QLineEdit>(f, "get_datdir")->setText(dat);
        child<QLineEdit>(f, "get_urhdir")->setText(urh);
    }
};

}  // namespace

TEST_F(floppy_window, opened_for_a_licence_it_fills_the_export_boxes)
{
    // The two codes keep their leading blanks, while the licence number loses its trailing ones
    // and gains an asterisk: "12/2001" with seven blanks becomes "12/2001*".
    urh_floppyio f({QStringLiteral("   7"), QStringLiteral("  1"), QStringLiteral("12/2001       ")});
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Soros URH adatok feldolgozása"));
    EXPECT_EQ(child<QLineEdit>(f, "get_pktol")->text(), QStringLiteral("   7"));
    EXPECT_EQ(child<QLineEdit>(f, "get_hktol")->text(), QStringLiteral("  1"));
    EXPECT_EQ(child<QLineEdit>(f, "get_esztol")->text(), QStringLiteral("12/2001*"));
    EXPECT_TRUE(child<QCheckBox>(f, "cb_ccppc852win")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(f, "cb_ccpwinpc852")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(f, "cb_subdir")->isChecked());
    EXPECT_EQ(child<QLineEdit>(f, "get_datdir")->maxLength(), 200);
    EXPECT_EQ(child<QLineEdit>(f, "get_pktol")->maxLength(), 4);
    picture(f, QStringLiteral("urh_floppyio"));

    // The export of the opened licence takes that licence's stations only.
    ui::message_recorder rec;
    set_dirs(f, datdir, source);
    child<QPushButton>(f, "pb_output")->click();
    // The size alone proves the selection: two records of 929 bytes make 1858, and a station of
    // another licence would lengthen the file.
    EXPECT_EQ(qaltin::testing::read_file(QDir(datdir).filePath("ual.dat")).size(), 2 * 929);
}

TEST_F(floppy_window, an_export_read_back_through_the_window_gives_the_same_rows)
{
    // Each pass has its own output and copy directories, so the second does not start from rows
    // the first has imported.
    for (const bool subdirs : {false, true}) {
        SCOPED_TRACE(subdirs ? "with subdirectories" : "without subdirectories");
        ui::message_recorder rec;
        const QString out = dir.file(subdirs ? QStringLiteral("out_sub") : QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
        urh_floppyio f;
        set_dirs(f, out, source);
        // The code is given without its leading blanks here, unlike the padded value in the test
        // above.
        child<QLineEdit>(f, "get_pktol")->setText(QStringLiteral("7"));
        child<QCheckBox>(f, "cb_subdir")->setChecked(subdirs);
        child<QPushButton>(f, "pb_output")->click();
        QStringList sets{out};
        if (subdirs) {
            // With subdirectories ticked the files lie one level down, so the output directory
            // itself is replaced by the directories found in it. Without NoDotAndDotDot the
            // entries "." and ".." would count as sets too.
            sets.clear();
            for (const QString& d : QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                sets.append(QDir(out).filePath(d));
            ASSERT_EQ(sets.size(), 2);
        }
        // The test does not create this directory; the first import has to make it together with
        // its tables.
        const QString copy = dir.file(subdirs ? QStringLiteral("copy_sub") : QStringLiteral("copy"));
        // Both rounds run before the comparison, so rows added twice would show up as a difference
        // in the row counts below.
        for (int round = 0; round < 2; ++round)  // the second import adds nothing
            for (const QString& s : sets) {
                set_dirs(f, s, copy);
                child<QPushButton>(f, "pb_input")->click();
            }
        for (const char* t : {"urhpar", "urhhal", "urhall", "urhfr", "urhtor"}) {
            const QList<QVariantMap> a = qaltin::testing::table_rows(source, QLatin1String(t));
            const QList<QVariantMap> b = qaltin::testing::table_rows(copy, QLatin1String(t));
            // Equal counts are asserted first because the loop below indexes b with the positions
            // of a. Rows are paired by position, so the import has to keep their order as well.
            ASSERT_EQ(a.size(), b.size()) << t;
            for (qsizetype i = 0; i < a.size(); ++i)
                for (auto it = a[i].begin(); it != a[i].end(); ++it)
                    if (!it.key().endsWith(QStringLiteral("statusz"))) {
                        EXPECT_EQ(it.value().toString(), b[i].value(it.key()).toString()) << t << " " << it.key().toStdString();
                    }
        }
        EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("uall"))) << "each run closes its tables";
    }
}

TEST_F(floppy_window, the_labels_open_the_directory_picker)
{
    urh_floppyio f;
    QString asked_from;
    f.picker = [&](QWidget*, const QString& start) {
        asked_from = start;
        return QStringLiteral("/tmp/valasztott");
    };
    auto* label = child<picker_label>(f, "lb_datdir");
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(f, "get_datdir")->text(), QStringLiteral("/tmp/valasztott/"));
    // An empty string is the picker's answer for no choice, and the box must then keep the
    // directory it had.
    f.picker = [](QWidget*, const QString&) { return QString(); };
    QTest::mouseClick(child<picker_label>(f, "lb_urhdir"), Qt::LeftButton);
    EXPECT_FALSE(child<QLineEdit>(f, "get_urhdir")->text().isEmpty()) << "no choice keeps the box";
}

TEST_F(floppy_window, the_code_page_tool_converts_the_chosen_files)
{
    ui::message_recorder rec;
    dat_cpconvert_form f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Kódlap konvertálás"));
    EXPECT_EQ(child<QLineEdit>(f, "get_curcp")->text(), QStringLiteral("1250"));
    EXPECT_EQ(child<QLineEdit>(f, "get_newcp")->text(), QStringLiteral("852"));
    picture(f, QStringLiteral("dat_cpconvert"));
    // Only the bytes above 7F differ between the two code pages: f5 becomes 8b and f4 becomes 93,
    // while G and r stay. The hex escape ends before r because r is no hex digit; a letter from a
    // to f in its place would be taken into the escape.
    ASSERT_TRUE(qaltin::testing::write_file(QDir(datdir).filePath("uen.dat"), QByteArray("G\xf5r\xf4")));
    child<QLineEdit>(f, "get_datdir")->setText(datdir);
    child<QPushButton>(f, "Command1")->click();
    EXPECT_EQ(qaltin::testing::read_file(QDir(datdir).filePath("uen.dat")), QByteArray("G\x8br\x93"));
    // The directory lacks this file, which gives a status line and does not stop the run: uen.dat
    // is converted and the closing message still comes.
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Adott könyvtárban nincs UPA.DAT file!")));
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.messages().back().text, QStringLiteral("Kovertálás befejezve."));
    // All three off: only the closing message.
    rec.clear();
    for (const char* c : {"cb_upa", "cb_uen", "cb_ual"})
        child<QCheckBox>(f, c)->setChecked(false);
    child<QPushButton>(f, "Command1")->click();
    EXPECT_TRUE(rec.statuses().isEmpty());
    EXPECT_EQ(rec.messages().size(), 1);
}

TEST(exchange_forms, are_registered_under_their_menu_names)
{
    // Registration has to come first, as the loop only asks whether the names are known and opens
    // no window.
    register_forms();
    for (const char* name : {"urh_floppyio", "dat_cpconvert", "cpconvert_dbf", "urh_dbf_konvertalo", "mikro_floppyio"})
        EXPECT_TRUE(shell::form_registry::instance().has(QLatin1String(name))) << name;
}

TEST(cpconvert_dbf_window, shows_the_recorded_code_page_and_keeps_it_after_recording)
{
    qaltin::testing::temp_dir dir;
    shell::app_context ctx;
    // The defaults are set before start_dir so that they cannot replace the temporary directory.
    ctx.radioenv.set_default();
    ctx.radioenv.start_dir = dir.path();
    ctx.cur_user.jog = 63;
    ui::message_recorder rec;
    cpconvert_dbf_form missing;
    EXPECT_EQ(missing.windowTitle(), QStringLiteral("Kódlap beállítások"));
    EXPECT_TRUE(child<QLineEdit>(missing, "get_dbfname")->text().endsWith(QStringLiteral("urhpar.dbf")));
    EXPECT_EQ(child<QLineEdit>(missing, "get_curcp")->text(), QStringLiteral("0")) << "no table there yet";
    EXPECT_EQ(child<QLineEdit>(missing, "get_newcp")->text(), QStringLiteral("1250"));
    picture(missing, QStringLiteral("cpconvert_dbf"));

    const QString urhdir = dir.file(QStringLiteral("urhdbf"));
    // The opening serves to make a set of tables in the new directory; the areas are closed again
    // before the tool works on one of the files.
    ASSERT_GT(urh_dbf_open(urhdir, QStringLiteral("x"), ctx.radioenv), 0);
    (void)urh_dbf_close(QStringLiteral("x"));  // answers 0 in every case
    const QString path = QDir(urhdir).filePath(QStringLiteral("urhhal.dbf"));
    cpconvert_dbf_form f;
    f.chooser = [&](QWidget*) { return path; };
    QTest::mouseClick(child<picker_label>(f, "lb_dbfname"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(f, "get_curcp")->text(), QStringLiteral("1250"));
    child<QLineEdit>(f, "get_newcp")->setText(QStringLiteral("852"));
    child<QPushButton>(f, "pb_konv")->click();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Konvertáló program lefutott")));
    EXPECT_EQ(child<QLineEdit>(f, "get_curcp")->text(), QStringLiteral("1250")) << "not read again";
    // Recording leaves the box as it was, so the file is read again to prove that 852 was really
    // stored in it.
    f.read_current();
    EXPECT_EQ(child<QLineEdit>(f, "get_curcp")->text(), QStringLiteral("852"));
}

TEST_F(floppy_window, the_msdos_import_window_runs_the_import_into_its_directory)
{
    ui::message_recorder rec;
    urh_dbf_konvertalo_form f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Adatbázis konvertáló"));
    EXPECT_TRUE(child<QLineEdit>(f, "get_olddbfdir")->text().startsWith(QDir::toNativeSeparators(dir.path())))
        << "beside the start directory, not on drive c:";
    picture(f, QStringLiteral("urh_dbf_konvertalo"));
    // The fixture's tables stand in for the old program's: same field names, no old station keys.
    const QString target = dir.file(QStringLiteral("Uj_Adatok"));
    f.picker = [&](QWidget*, const QString&) { return target; };
    QTest::mouseClick(child<picker_label>(f, "lb_urhdir"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(f, "get_urhdir")->text(), target + QStringLiteral("/")) << "the picked case kept";
    // This directory does not exist, so the run finds no source table. It is still expected to
    // reach its closing status and to leave the new tables in the target.
    child<QLineEdit>(f, "get_olddbfdir")->setText(dir.file(QStringLiteral("nincs")));
    child<QPushButton>(f, "pb_input")->click();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A megadott útvonalon nincs upa.dbf file!")));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Konvertálások vége!")));
    EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath(QStringLiteral("urhall.dbf"))));
}

TEST_F(floppy_window, the_microwave_exchange_window_takes_codes_and_skips_a_file_on_request)
{
    ui::message_recorder rec;
    mikro_floppyio f({QStringLiteral("  12"), QStringLiteral("  1")});
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Qelmo2 formátumú mikro (dbf) adatok felolvasása"));
    EXPECT_EQ(child<QLineEdit>(f, "get_pkod")->text(), QStringLiteral("  12"));
    EXPECT_EQ(child<QLineEdit>(f, "get_hkod")->text(), QStringLiteral("  1"));
    EXPECT_FALSE(child<QLineEdit>(f, "fill_pkod")->isEnabled());
    child<QCheckBox>(f, "cb_fill_xkod")->setChecked(true);
    EXPECT_TRUE(child<QLineEdit>(f, "fill_pkod")->isEnabled());
    // Switched off again so that the import further down runs without the fill codes.
    child<QCheckBox>(f, "cb_fill_xkod")->setChecked(false);
    picture(f, QStringLiteral("mikro_floppyio"));
    // A code box left takes its number right-aligned.
    QLineEdit* pkod = child<QLineEdit>(f, "get_pkod");
    pkod->setText(QStringLiteral("7"));
    // The window need not be shown or active here, so the event is sent by hand. sendEvent
    // delivers it at once and takes no ownership, which allows it to live on the stack.
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(pkod, &left);
    EXPECT_EQ(pkod->text(), QStringLiteral("   7"));

    // Free names: the partner file is skipped, Cancel on the network file stops the run.
    const QString qor = dir.file(QStringLiteral("qor"));
    ASSERT_TRUE(QDir().mkpath(qor));
    child<QLineEdit>(f, "get_qordir")->setText(qor);
    child<QLineEdit>(f, "get_mikrodir")->setText(dir.file(QStringLiteral("mikrodbf")));
    child<QCheckBox>(f, "cb_kotottfilenev")->setChecked(false);
    QList<mikro_file> asked;
    // The two empty answers differ: an empty string skips the one file, nullopt cancels the run.
    // The return type is spelled out because the two return statements have different types.
    f.chooser = [&](mikro_file k) -> std::optional<QString> {
        asked.append(k);
        if (k == mikro_file::eng)
            return QString();
        return std::nullopt;
    };
    child<QPushButton>(f, "pb_input")->click();
    // The list shows the order of asking and that nothing is asked after the cancel. The outer
    // parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(asked, (QList<mikro_file>{mikro_file::eng, mikro_file::hal}));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Konvertálások vége!")));
    // The export writes the five files.
    child<QPushButton>(f, "pb_output")->click();
    // The box for fixed names is still off, yet the export is expected to use these five names.
    for (const char* n : {"engfile.dbf", "halfile.dbf", "allfile.dbf", "antfile.dbf", "berfile.dbf"})
        EXPECT_TRUE(QFileInfo::exists(QDir(qor).filePath(QLatin1String(n)))) << n;
}
