// The dialogs of the batch calculations and of the two station exports, driven through their
// controls: the opening values, the buttons, the data-source grid, the list kept on closing.
// With QALTIN_SCREENSHOT_DIR set, each dialog is also saved there as a picture.

#include "station/batch/forms/f_hefferp.h"
#include "station/exports/forms/f_sitedataexport.h"
#include "station/exports/forms/f_sitetoexcel.h"
#include "station/registers/register_frame.h"

#include "registry_test_env.h"
#include "forms/form_picture.h"

#include "platform/ui/program_locale.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

using namespace qaltin;
using namespace qaltin::station;

namespace {

using qaltin::testing::picture;

// Creates the dialogs in code, works their controls by object name and then reads the result from
// the controls, the recorded messages or the files written. Each test starts from a registry with
// one partner, one network and one station, and the codes 111111, HAL1, OK1 and 0001 given to the
// dialogs select that station. A run answers with a number, negative when the user says No, and
// where a question will come its answer is queued beforehand. The last test also starts itself as
// a child process to run under other languages.
class ExportForms : public qaltin::testing::registry_env {
protected:
    // The order is fixed by the ids: the network takes the id of the partner and the station that
    // of the network. The station has no cell and no antenna, which the batch test relies on. The
    // session ends with this method, so the dialogs work from stored data.
    void SetUp() override
    {
        registry_env::SetUp();
        registry_session s(QStringLiteral("t_"));
        ASSERT_TRUE(s.open(ctx.radioenv));
        const auto p = s.db().insert(s.def(QStringLiteral("partner")), {{QStringLiteral("partnerkod"), QStringLiteral("111111")}});
        const auto h = s.db().insert(s.def(QStringLiteral("halozat")), {{QStringLiteral("pid_tulaj"), *p},
                                                                        {QStringLiteral("halozatkod"), QStringLiteral("HAL1")},
                                                                        {QStringLiteral("okiratszam"), QStringLiteral("OK1")}});
        const auto site = s.db().insert(s.def(QStringLiteral("site")), {{QStringLiteral("halozatid"), *h},
                                                                        {QStringLiteral("allomaskod"), QStringLiteral("0001")},
                                                                        {QStringLiteral("allomasnev"), QStringLiteral("Kékestető")},
                                                                        {QStringLiteral("eovx"), 283000}, {QStringLiteral("eovy"), 722000}});
        ASSERT_TRUE(site);
    }
    template <class T>
    T* child(QWidget& w, const char* name)
    {
        auto* c = w.findChild<T*>(QString::fromLatin1(name));
        // An ASSERT needs a function that returns void, so a name not found is recorded here as a
        // failure and null is returned.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

TEST_F(ExportForms, BatchDialogShowsItsPatternsAndTheResultOfAPress)
{
    // The codes arrive as a caller has them and the fields show search patterns: HAL1 gets a star,
    // ok1* becomes upper case and does not get a second one.
    f_hefferp f(nullptr, {QStringLiteral("111111"), QStringLiteral("HAL1"), QStringLiteral("ok1*")});
    EXPECT_EQ(child<QLineEdit>(f, "get_hkod")->text(), QStringLiteral("HAL1*"));
    EXPECT_EQ(child<QLineEdit>(f, "get_okiratszam")->text(), QStringLiteral("OK1*"));
    EXPECT_TRUE(child<QCheckBox>(f, "cb_kozpont")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(f, "cb_calc_antir")->isChecked());
    EXPECT_EQ(child<QPlainTextEdit>(f, "szoveg")->toPlainText(), QStringLiteral("Futási eredmények kijelzése"));
    child<QPushButton>(f, "pb_chkanttipus")->click();
    const QString shown = child<QPlainTextEdit>(f, "szoveg")->toPlainText();
    // The station has no cell, so the text after the slash, where the cell name goes, is empty.
    EXPECT_TRUE(shown.contains(QStringLiteral("Partner; hálózat: 111111; HAL1; OK1\n    A cellához nincs rögzítve antenna.  "
                                              "Áll.kód/cellanév: 0001/\n")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(u'\r'));
    picture(f, QStringLiteral("f_hefferp"));
}

TEST_F(ExportForms, ExportDialogRunsKeepsItsSourcesAndRefusesTheLastRemoval)
{
    const QString second = root + QStringLiteral("Forras2/");
    {
        // The block ends this dialog before the next one is opened, so the next must have its list
        // from what was kept and not from a live window.
        f_sitedataexport f(nullptr, {QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("HAL1*"), QStringLiteral("OK1*")});
        EXPECT_EQ(child<QLineEdit>(f, "selpara_hkod")->text(), QStringLiteral("HAL1*"));
        auto* grid = child<QTableWidget>(f, "grd_datasrc");
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 1)->text(), ctx.radioenv.qev_datadir);
        f.directory_picker = [&](const QString& title, const QString& button, const QString&) {
            EXPECT_EQ(title, QStringLiteral("Könyvtár kiválasztása"));
            EXPECT_EQ(button, QStringLiteral("Elérési útvonal hozzáadása"));
            return second;
        };
        f.add_directory();
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(1, 1)->text(), second);
        // The dialog may not be on the screen, and isVisible would then be false for each control;
        // isVisibleTo asks whether the label would show if its dialog did.
        EXPECT_FALSE(child<QLabel>(f, "lb_kmlfilename")->isVisibleTo(&f));
        child<QLineEdit>(f, "xlsfilename")->setText(dir.file(QStringLiteral("ki.xls")));
        picture(f, QStringLiteral("f_sitedataexport"));
        // One file name gives two files: the second takes its name from the first with _telep
        // added.
        child<QPushButton>(f, "pb_levalogatas")->click();
        EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("ki.xls"))));
        EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("ki_telep.xls"))));
        rec.answer_next(ui::id_yes);
        // Removing a row asks first. Afterwards the remaining row moves up to position 0, so the
        // next press uses the same button name but means the added directory.
        child<QPushButton>(f, "pb_del_0")->click();
        ASSERT_EQ(grid->rowCount(), 1);
        child<QPushButton>(f, "pb_del_0")->click();
        EXPECT_EQ(grid->rowCount(), 1);
        EXPECT_TRUE(rec.saw(QStringLiteral("Legalább egy sornak lennie kell a táblázatban")));
        child<QPushButton>(f, "pb_esc")->click();
    }
    // Opened with korzet and two coordinates, the dialog starts with the area box ticked and
    // selpara_sugar enabled.
    f_sitedataexport again(nullptr, {QStringLiteral("korzet"), QStringLiteral("    283000"), QStringLiteral("    722000")});
    EXPECT_EQ(again.logic().datasrc.first().konyvtar, second) << "the list was kept on closing";
    EXPECT_TRUE(child<QCheckBox>(again, "cb_terulet")->isChecked());
    EXPECT_TRUE(child<QWidget>(again, "selpara_sugar")->isEnabled());
    child<QRadioButton>(again, "og_export_2")->click();
    EXPECT_TRUE(child<QLabel>(again, "lb_kmlfilename")->isVisibleTo(&again));
    EXPECT_FALSE(child<QLabel>(again, "lb_xlsfilename")->isVisibleTo(&again));
    picture(again, QStringLiteral("f_sitedataexport_kml"));
}

TEST_F(ExportForms, SheetDialogTakesTheCodesAndWritesTheSheet)
{
    f_sitetoexcel f(nullptr, {QStringLiteral("111111"), QStringLiteral("HAL1"), QStringLiteral("OK1"), QStringLiteral("0001")});
    EXPECT_EQ(child<QLineEdit>(f, "allomaskod")->text(), QStringLiteral("0001"));
    child<QLineEdit>(f, "xlsfilename")->setText(dir.file(QStringLiteral("lap.xls")));
    picture(f, QStringLiteral("f_sitetoexcel"));
    child<QPushButton>(f, "pb_nyomtatas")->click();
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("lap.xls"))));
    // The only message is the one that says where the sheet went.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QDir::toNativeSeparators(dir.file(QStringLiteral("lap.xls")))));
}

// Each export says which files it wrote and where; a second run onto the same files asks
// first, with No preselected: No leaves the files as they were, Yes writes them again. The
// sheet of one station has a default name of its own, apart from the network export's.
TEST_F(ExportForms, AnExportNamesItsFilesAndAsksBeforeReplacingThem)
{
    struct export_case {
        const char* name;
        std::function<int(const QString&)> run;  // into the file: the run's answer
        QStringList files;                       // what the run writes
        QStringList also_asked{};                // there before, which the run might write
    };
    // Each run builds a new dialog, as a user would get it on opening it again, so nothing held in
    // a dialog carries over from one run to the next.
    const auto sheet = [this](const QString& file) {
        f_sitetoexcel f(nullptr, {QStringLiteral("111111"), QStringLiteral("HAL1"), QStringLiteral("OK1"), QStringLiteral("0001")});
        child<QLineEdit>(f, "xlsfilename")->setText(file);
        return f.sitetoexcel_main();
    };
    // The flag is captured by value because the returned function is called long after this one
    // has ended.
    const auto network = [this](bool kml) {
        return [this, kml](const QString& file) {
            f_sitedataexport f(nullptr, {QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("HAL1*"), QStringLiteral("OK1*")});
            child<QRadioButton>(f, kml ? "og_export_2" : "og_export_1")->click();
            child<QLineEdit>(f, kml ? "kmlfilename" : "xlsfilename")->setText(file);
            return f.leval_main();
        };
    };
    // ki_01.xls is asked about but not rewritten, as this run writes no file of that name. The
    // question in this case therefore has to name three files, in the other two cases one each.
    const export_case cases[] = {
        {"one station's sheet", sheet, {dir.file(QStringLiteral("lap.xls"))}},
        {"the networks' sheets", network(false), {dir.file(QStringLiteral("ki.xls")), dir.file(QStringLiteral("ki_telep.xls"))},
         {dir.file(QStringLiteral("ki_01.xls"))}},
        {"the networks' map", network(true), {dir.file(QStringLiteral("ki.kml"))}},
    };
    for (const export_case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        EXPECT_GE(c.run(c.files[0]), 0);
        // The target does not exist yet, so the one message is the closing one and no question
        // came before it.
        ASSERT_EQ(rec.messages().size(), 1) << rec.messages().value(0).text.toStdString();
        for (const QString& f : c.files) {
            EXPECT_TRUE(QFileInfo::exists(f));
            EXPECT_TRUE(rec.messages()[0].text.contains(QDir::toNativeSeparators(f))) << rec.messages()[0].text.toStdString();
        }
        // The files as a person left them, to tell a new writing from the old.
        for (const QString& f : c.files + c.also_asked)
            ASSERT_TRUE(qaltin::testing::write_file(f, "régi"));
        rec.clear();
        rec.answer_next(ui::id_no);
        // The recorder was cleared, so the single message is the question: after No the run ends
        // with -5 and has no closing message.
        EXPECT_EQ(c.run(c.files[0]), -5);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].code, ui::msg_question_no);
        for (const QString& f : c.files + c.also_asked) {
            EXPECT_TRUE(rec.messages()[0].text.contains(QDir::toNativeSeparators(f))) << rec.messages()[0].text.toStdString();
            EXPECT_EQ(qaltin::testing::read_file(f), QByteArray("régi")) << "No leaves the file";
        }
        rec.clear();
        rec.answer_next(ui::id_yes);
        EXPECT_GE(c.run(c.files[0]), 0);
        for (const QString& f : c.files)
            EXPECT_NE(qaltin::testing::read_file(f), QByteArray("régi")) << "Yes writes it again";
    }
    // With no codes given, the dialogs show their default names: different files in one directory,
    // so neither export by default writes onto the other's main file.
    f_sitetoexcel one(nullptr, {});
    f_sitedataexport all(nullptr, {});
    const QString one_default = child<QLineEdit>(one, "xlsfilename")->text();
    EXPECT_NE(QFileInfo(one_default).fileName(), QFileInfo(child<QLineEdit>(all, "xlsfilename")->text()).fileName());
    EXPECT_EQ(QFileInfo(one_default).absolutePath(), QFileInfo(child<QLineEdit>(all, "xlsfilename")->text()).absolutePath());
}

// A text the sheet's code page cannot hold comes out as "?", and the run's closing message
// names each such character once and the form that could not hold it; the map keeps them and
// says nothing of them.
TEST_F(ExportForms, AnExportNamesTheCharactersItsSheetCouldNotHold)
{
    {
        registry_session s(QStringLiteral("t_"));
        ASSERT_TRUE(s.open(ctx.radioenv));
        // One station is stored, so the update needs no condition. Ω appears twice and must be
        // named once, in the order of first appearance: Ω☃. The accented Hungarian letters must
        // not be listed, since the sheets can hold them.
        ASSERT_TRUE(s.db().exec(QStringLiteral("UPDATE site SET allomasnev = ?"), {QString::fromUtf8("Ω-adó ☃ Ω Kékestető")}));
    }
    struct case_ {
        const char* name;
        std::function<int(const QString&)> run;
        const char* file;
        QString note;  // what the message must say of the characters; empty: nothing
    };
    const auto network = [this](bool kml) {
        return [this, kml](const QString& file) {
            f_sitedataexport f(nullptr, {QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("HAL1*"), QStringLiteral("OK1*")});
            child<QRadioButton>(f, kml ? "og_export_2" : "og_export_1")->click();
            child<QLineEdit>(f, kml ? "kmlfilename" : "xlsfilename")->setText(file);
            return f.leval_main();
        };
    };
    const case_ cases[] = {
        {"one station's sheet",
         [this](const QString& file) {
             f_sitetoexcel f(nullptr, {QStringLiteral("111111"), QStringLiteral("HAL1"), QStringLiteral("OK1"), QStringLiteral("0001")});
             child<QLineEdit>(f, "xlsfilename")->setText(file);
             return f.sitetoexcel_main();
         },
         "lap.xls", QString::fromUtf8("Az Excel 2.0 formátum nem tudja tárolni ezeket a karaktereket, helyükön \"?\" áll: Ω☃")},
        {"the networks' sheets", network(false), "ki.xls",
         QString::fromUtf8("Az Excel 5 formátum nem tudja tárolni ezeket a karaktereket, helyükön \"?\" áll: Ω☃")},
        {"the networks' map", network(true), "ki.kml", QString()},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        EXPECT_GE(c.run(dir.file(QString::fromLatin1(c.file))), 0);
        ASSERT_EQ(rec.messages().size(), 1);
        const QString said = rec.messages()[0].text;
        // For the map the word itself must be absent; for the sheets the note has to be the last
        // line, after whatever the message says of the files.
        if (c.note.isEmpty())
            EXPECT_FALSE(said.contains(QStringLiteral("karakter"))) << said.toStdString();
        else
            EXPECT_TRUE(said.endsWith(QStringLiteral("\r\n") + c.note)) << said.toStdString();
    }
}

// The files of the exports come out byte for byte the same whatever the language of the
// environment: each run is a child of this test, started under the language, with the
// program's locales as the program sets them at start. Where the C library's Hungarian
// locale can be made (localedef), the child has it too.
TEST_F(ExportForms, ExportedFilesDoNotDependOnTheLanguage)
{
    // The places in this list are used as numbers below: 0 is the station's sheet, 1 and 3 are the
    // names given to the network export, and 2 is the file it writes beside 1.
    const QString names[] = {QStringLiteral("lap.xls"), QStringLiteral("ki.xls"), QStringLiteral("ki_telep.xls"), QStringLiteral("ki.kml")};
    // The variable tells the two roles apart. Set, it names the directory into which this process,
    // a child, writes the four files; unset, the process is the parent that starts the children
    // and compares.
    if (const QByteArray out = qgetenv("QALTIN_LANGUAGE_RUN"); !out.isEmpty()) {
        // The number locale is set before a dialog exists, and the check makes sure that the C
        // library agrees, whatever language the child was started under.
        ui::use_program_number_locale();
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        const QDir into(QString::fromLocal8Bit(out));
        f_sitetoexcel one(nullptr, {QStringLiteral("111111"), QStringLiteral("HAL1"), QStringLiteral("OK1"), QStringLiteral("0001")});
        child<QLineEdit>(one, "xlsfilename")->setText(into.filePath(names[0]));
        EXPECT_GE(one.sitetoexcel_main(), 0);
        for (const bool kml : {false, true}) {
            f_sitedataexport all(nullptr, {QStringLiteral("halozat"), QStringLiteral("111111"), QStringLiteral("HAL1*"), QStringLiteral("OK1*")});
            child<QRadioButton>(all, kml ? "og_export_2" : "og_export_1")->click();
            child<QLineEdit>(all, kml ? "kmlfilename" : "xlsfilename")->setText(into.filePath(kml ? names[3] : names[1]));
            EXPECT_GE(all.leval_main(), 0);
        }
        // Without this return the child would go on to start children of its own.
        return;
    }
    // Stays empty where localedef is missing or fails; the runs are then made without LOCPATH.
    QStringList c_library;
    if (qaltin::testing::have_program(QStringLiteral("localedef"))) {
        const QString locales = dir.file(QStringLiteral("locales"));
        ASSERT_TRUE(QDir().mkpath(locales));
        QByteArray said;
        // A name with a slash makes localedef write the locale to that path and not to the
        // system's collection, so no special rights are needed.
        if (qaltin::testing::run_program(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("hu_HU"), QStringLiteral("-f"),
                                                                      QStringLiteral("UTF-8"), locales + QStringLiteral("/hu_HU.UTF-8")},
                                         &said) == 0)
            c_library << QStringLiteral("LOCPATH=") + locales;
    }
    // The first entry is the one the others are compared with. LC_ALL outranks LANG and the single
    // LC_ variables, so it is emptied wherever those are to take effect.
    const QStringList languages[] = {
        {QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LC_ALL=")},
        {QStringLiteral("LANG=hu_HU.UTF-8"), QStringLiteral("LC_ALL=")},
        {QStringLiteral("LC_ALL=hu_HU.UTF-8")},
        // As the program leaves the environment at its start.
        {QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LC_ALL="), QStringLiteral("LC_TIME=hu_HU.UTF-8"),
         QStringLiteral("LC_NUMERIC=hu_HU.UTF-8"), QStringLiteral("LC_MONETARY=hu_HU.UTF-8")},
    };
    QList<QList<QByteArray>> runs;
    for (const QStringList& language : languages) {
        SCOPED_TRACE(language.join(u' ').toStdString());
        const QString out = dir.file(QStringLiteral("run%1").arg(runs.size()));
        ASSERT_TRUE(QDir().mkpath(out));
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        qaltin::testing::start_self(run, QStringLiteral("ExportForms.ExportedFilesDoNotDependOnTheLanguage"),
                                    QStringList{QStringLiteral("QALTIN_LANGUAGE_RUN=") + out} + language + c_library);
        ASSERT_TRUE(run.waitForFinished(120000));
        const QByteArray said = run.readAll();
        // A test program ends with a code other than 0 when a check fails, so this carries the
        // child's own expectations over to the parent.
        ASSERT_EQ(run.exitCode(), 0) << said.toStdString();
        QList<QByteArray> files;
        for (const QString& name : names) {
            files << qaltin::testing::read_file(QDir(out).filePath(name));
            // Two missing files would compare as equal, so each must first have content.
            EXPECT_FALSE(files.last().isEmpty()) << name.toStdString();
        }
        if (!runs.isEmpty()) {
            for (int i = 0; i < files.size(); ++i) {
                EXPECT_TRUE(files[i] == runs.first()[i]) << names[i].toStdString() << " differs from the one under C.UTF-8";
            }
        }
        runs << files;
    }
    // Equal files could still all have a decimal comma, so the map is also checked for the point
    // itself. The last run is the one with LC_NUMERIC set to Hungarian.
    EXPECT_TRUE(runs.last()[3].contains("<coordinates>20.01")) << "the map's coordinates have a decimal point";
}

}  // namespace
