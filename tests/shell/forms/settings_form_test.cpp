// The settings form `qelmo_ini`: its boxes, picking a folder, making an edited setup the
// running one (and storing it), and refusing directories that cannot be used.

#include "shell/app_context.h"
#include "shell/forms/main_window.h"
#include "shell/main_notice.h"
#include "shell/forms/settings_form.h"
#include "shell/forms/startup.h"

#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;
using qaltin::testing::read_file;

namespace {

// Describes one row of the form as the test expects it. label_name and box are object names used
// to find the widgets; label and status are visible texts. A null status means that the row's
// status tip is not checked.
struct box_expect {
    const char* label_name;
    const char* label;
    const char* box;
    int max_length;
    const char* status;
};

// The visible texts hold accented letters and are decoded as UTF-8, while the object names are
// plain ASCII and go through fromLatin1. Only the two QAV rows allow 250 characters; the other
// rows allow 200.
const box_expect boxes[] = {
    {"lb_munka", "Munka: ", "get_workpath", 200, "Átmeneti állományok könyvtára"},
    {"lb_referencia", "Referenciák: ", "get_refpath", 200, "Referencia adatok könyvtára"},
    {"lb_dtm", "DTM adatok: ", "get_dtmpath", 200, "Digitalizált terepadatok könyvtára"},
    {"lb_urh", "Qelmo2 URH adatok: ", "get_urhpath", 200, "URH adatok könyvtára"},
    {"lb_mikro", "Qelmo2 mikro adatok: ", "get_mikropath", 200, "Mikrohullámú adatok könyvtára"},
    {"lb_qevminta", "QEV minta adatok: ", "get_qev_refdir", 200, "QEV minta adatok, üzenetek könyvtára"},
    {"lb_qevdata", "QEV-adatok: ", "get_qev_datadir", 200, "QEV adatok könyvtára"},
    {"lb_mintadir", "Qelmo2 minta adatbázis: ", "get_mintadir", 200, "Qelmo2 minta adatbázis könyvtára"},
    {"lb_qubrefdir", "QUB minta adatok: ", "get_qubrefdir", 200, nullptr},
    {"lb_qubdatadir", "QUB-adatok: ", "get_qubdatadir", 200, nullptr},
    {"lb_qav_dir_ref", "QAV minta adatok: ", "get_qav_dir_ref", 250,
     "Postai nyilvántartás referencia adatbázisának könyvtára"},
    {"lb_qav_dir_data", "QAV nyilvántartási adatok: ", "get_qav_dir_data", 250, "Posta nyilvántartási adatok könyvtára"},
};

// ASSERT_NE needs a function that returns void, so a missing box is reported with EXPECT_NE and
// null is returned. Callers use the result at once, so the name must be one the form has.
QLineEdit* box(QWidget& form, const char* name)
{
    auto* b = form.findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// setText alone emits neither textEdited nor editingFinished, so both are emitted by hand, in the
// order a user's typing and leaving the box would give. The second one stands for leaving the box,
// when the form completes the path.
void type_into(QWidget& form, const char* name, const QString& text)
{
    QLineEdit* b = box(form, name);
    b->setFocus();
    b->setText(text);
    Q_EMIT b->textEdited(text);
    Q_EMIT b->editingFinished();
}

// A failed ASSERT_NE returns from this helper only, and the calling test goes on. click() does
// nothing on a disabled button, so the tests check the form's result afterwards.
void click(QWidget& form, const char* button)
{
    auto* b = form.findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

// Loads the setup of start_dir before changing the one switch and storing it. It works on an
// environment of its own and needs no running program.
void store_wizard_switch(const QString& start_dir)
{
    radiokornyezet env;
    env.start_dir = start_dir;
    ASSERT_EQ(env.inic_load(), QStringLiteral("OK"));
    env.qav_wizard_onoff = -1;
    ASSERT_TRUE(env.save_qav_wizard_onoff().ok());
}

// Reads the setup into a new object, so the values come from storage and not from the running
// context. Comparing the two tells a change that was stored from one that was only applied.
radiokornyezet stored_setup(const QString& start_dir)
{
    radiokornyezet env;
    env.start_dir = start_dir;
    EXPECT_EQ(env.inic_load(), QStringLiteral("OK"));
    return env;
}

// A running program on a start directory of its own.
struct running {
    // Declared before run, so it is destroyed after it: the program is gone before its start
    // directory is removed.
    qaltin::testing::temp_dir dir;
    std::unique_ptr<running_program> run;
    // The recorder is asked for only so that the caller must create one first; messages raised
    // during the start then have a recorder in place. The wizard switch is stored before
    // start_qelmo, which starts on that same directory.
    explicit running(ui::message_recorder&)
    {
        store_wizard_switch(dir.path());
        run = start_qelmo(dir.path());
    }
    app_context& ctx() { return *run->context; }
    // The raw bytes of the table file in the start directory. Equal bytes before and after a step
    // show that the step left the file as it was, whatever the field.
    QByteArray setup_bytes() { return read_file(db::directory_tables_path(dir.path())); }
};

// Runs `body` with the current directory moved to `dir` (a form without the main program
// finds its setup there).
template <class F>
void in_directory(const QString& dir, F body)
{
    // The current directory belongs to the whole process, so it is put back for later tests. A
    // failed ASSERT inside a lambda body returns from the lambda only, so the restore still runs.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir));
    body();
    QDir::setCurrent(before);
}

}  // namespace

TEST(settings_form, boxes_labels_and_completion)
{
    ui::message_recorder rec;
    running r(rec);
    // Created after the program has started, so its boxes are filled from the running setup; the
    // work directory below is the one in force.
    form_radioini form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Környezeti változók beállítása"));
    EXPECT_EQ(form.objectName(), QStringLiteral("form_radioini"));
    EXPECT_EQ(box(form, "get_workpath")->text(), QStringLiteral(".\\tmp\\"));
    for (const box_expect& b : boxes) {
        auto* label = form.findChild<QLabel*>(QString::fromLatin1(b.label_name));
        ASSERT_NE(label, nullptr) << b.label_name;
        EXPECT_EQ(label->text(), QString::fromUtf8(b.label));
        QLineEdit* edit = box(form, b.box);
        EXPECT_EQ(edit->maxLength(), b.max_length) << b.box;
        if (b.status) {
            EXPECT_EQ(edit->statusTip(), QString::fromUtf8(b.status)) << b.box;
        }
        // A directory typed without its closing separator gets one when the box is left.
        type_into(form, b.box, QStringLiteral("  .\\Adat\\%1  ").arg(QString::fromLatin1(b.box)));
        // The typed text had two blanks at each end and no closing separator. For get_workpath, "
        // .\Adat\get_workpath  " becomes ".\Adat\get_workpath\": blanks trimmed, letter case kept,
        // one backslash added.
        EXPECT_EQ(edit->text(), QStringLiteral(".\\Adat\\%1\\").arg(QString::fromLatin1(b.box)));
    }
    // A path written with forward slashes is closed with a forward slash, not a backslash. The
    // form's own copy of the setup, read through oenv(), follows the box.
    type_into(form, "get_dtmpath", QStringLiteral("/srv/Terep/DTM"));
    EXPECT_EQ(box(form, "get_dtmpath")->text(), QStringLiteral("/srv/Terep/DTM/"));
    EXPECT_EQ(form.oenv().dtmdir, QStringLiteral("/srv/Terep/DTM/"));
    // The running setup has not changed by typing.
    EXPECT_EQ(r.ctx().radioenv.dtmdir, QStringLiteral(".\\dtm\\"));

    // The limit of this box is 250 characters, so 249 leave room for exactly the one separator
    // that is added: 249 + 1 = 250. The completed path must come through without being cut.
    const QString long_value = QString(249, u'x');
    type_into(form, "get_qav_dir_data", long_value);
    EXPECT_EQ(box(form, "get_qav_dir_data")->text(), long_value + u'\\');
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(settings_form, picked_folder_keeps_its_case)
{
    ui::message_recorder rec;
    running r(rec);
    const QString folder = r.dir.file(QStringLiteral("Adatok/QEV_Minta"));
    ASSERT_TRUE(QDir().mkpath(folder));
    form_radioini form;
    QColor while_open;
    int asked_field = -1;
    QString answer = folder;
    // Stands in for the folder dialog. It captures by reference, so it can record the field number
    // and the label's colour while the picker is open, and a later change of answer reaches it.
    form.set_directory_picker([&](QWidget*, const QString&, int field) {
        asked_field = field;
        while_open = form.findChild<QLabel*>(QStringLiteral("lb_qevminta"))->palette().color(QPalette::Window);
        return answer;
    });
    auto* label = form.findChild<QLabel*>(QStringLiteral("lb_qevminta"));
    const QColor before = label->palette().color(QPalette::Window);
    // Field 5 is the QEV sample directory, which is also row 5 of the boxes table counted from
    // zero. Its label is red only while the picker is open and has its former colour afterwards.
    form.pick_directory(5);
    EXPECT_EQ(asked_field, 5);
    EXPECT_EQ(while_open, QColor(255, 0, 0));
    EXPECT_EQ(label->palette().color(QPalette::Window), before);
    EXPECT_EQ(box(form, "get_qev_refdir")->text(), folder + u'/');
    EXPECT_EQ(form.oenv().qev_refdir, folder + u'/');

    // An empty answer must leave the folder picked before in the box, not clear it.
    answer.clear();  // the picker cancelled
    form.pick_directory(5);
    EXPECT_EQ(box(form, "get_qev_refdir")->text(), folder + u'/');
}

TEST(settings_form, save_and_apply_makes_the_new_directories_and_keeps_the_old_ones)
{
    ui::message_recorder rec;
    running r(rec);
    const QString old_work = db::directory_tables_path(r.dir.file(QStringLiteral("tmp")));
    const QByteArray old_tables = read_file(old_work);
    // If the old table file could not be read, the comparison at the end would hold for two empty
    // arrays and prove nothing, so the test stops here.
    ASSERT_FALSE(old_tables.isEmpty());
    const QString caption = r.run->window->windowTitle();

    form_radioini form;
    form.show();
    // One directory is given relative to the start directory and one as an absolute path with a
    // blank in its name. Neither exists yet, so saving has to create both.
    type_into(form, "get_workpath", QStringLiteral(".\\Uj_Munka"));
    type_into(form, "get_urhpath", r.dir.file(QStringLiteral("Regi URH")));
    click(form, "pbsave_radioini");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();

    // Running, in the path variables and stored.
    EXPECT_EQ(r.ctx().radioenv.tmpdir, QStringLiteral(".\\Uj_Munka\\"));
    // The running setup and the path variables are separate copies of the same directories, so
    // each is checked; the window caption must stay as it was.
    EXPECT_EQ(r.ctx().paths->path_workdir, QStringLiteral(".\\Uj_Munka\\"));
    EXPECT_EQ(r.ctx().paths->path_urhdir, r.dir.file(QStringLiteral("Regi URH/")));
    EXPECT_EQ(stored_setup(r.dir.path()).tmpdir, QStringLiteral(".\\Uj_Munka\\"));
    EXPECT_EQ(stored_setup(r.dir.path()).urhdir, r.dir.file(QStringLiteral("Regi URH/")));
    EXPECT_EQ(r.run->window->windowTitle(), caption);

    // The new directories with their work tables; the old ones as they were.
    EXPECT_TRUE(QFileInfo(r.dir.file(QStringLiteral("Regi URH"))).isDir());
    // The relative name is resolved against the start directory, so the new work directory is
    // looked for there. Finding the listed tables shows that it was filled, not just created.
    auto work = db::database::open(db::directory_tables_path(r.dir.file(QStringLiteral("Uj_Munka"))),
                                   db::database::mode::existing);
    ASSERT_TRUE(work.ok());
    for (const char* t : {"metszeth", "metszet", "ppth", "ppt", "musorh", "musorc", "mrzav", "qorurhpp"})
        EXPECT_TRUE(work->table_exists(QString::fromLatin1(t))) << t;
    EXPECT_EQ(read_file(old_work), old_tables);
}

TEST(settings_form, a_save_the_setup_table_refuses_says_so_and_the_next_start_has_the_old_setup)
{
    ui::message_recorder rec;
    running r(rec);
    auto start = db::database::open(db::directory_tables_path(r.dir.path()), db::database::mode::existing);
    ASSERT_TRUE(start.ok());
    // RAISE(ABORT) makes every UPDATE that reaches a row of radioini fail with the given text and
    // undoes the statement. The same text is looked for in the message shown to the user.
    ASSERT_TRUE(start->exec(QStringLiteral("CREATE TRIGGER no_change BEFORE UPDATE ON radioini "
                                           "BEGIN SELECT RAISE(ABORT, 'a lemez megtelt'); END"))
                    .ok());
    // Taken after the trigger is created, because the trigger is itself written to this file. An
    // earlier copy would differ even if the save stored nothing.
    const QByteArray setup = r.setup_bytes();

    form_radioini form;
    form.show();
    type_into(form, "get_workpath", QStringLiteral(".\\Uj_Munka"));
    click(form, "pbsave_radioini");
    ASSERT_EQ(rec.messages().size(), 1);
    const QString said = rec.messages()[0].text;
    EXPECT_TRUE(said.startsWith(QStringLiteral("A beállítások mentése nem sikerült, csak ebben a futásban érvényesek:")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("radioini táblájába"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("a lemez megtelt"))) << said.toStdString();
    // The failed save still counts for this run: the running setup has the new directory while the
    // stored one keeps ".\tmp\", which is what the next start will load.
    EXPECT_EQ(r.ctx().radioenv.tmpdir, QStringLiteral(".\\Uj_Munka\\")) << "applied to the run";
    EXPECT_EQ(r.setup_bytes(), setup);
    EXPECT_EQ(stored_setup(r.dir.path()).tmpdir, QStringLiteral(".\\tmp\\"));
}

TEST(settings_form, apply_changes_the_run_but_not_the_stored_setup)
{
    ui::message_recorder rec;
    running r(rec);
    const QByteArray setup = r.setup_bytes();
    form_radioini form;
    form.show();
    type_into(form, "get_refpath", QStringLiteral(".\\Ref2"));
    // This button applies without storing. The running setup and the path variables change and the
    // new directory gets its tables, but the setup file stays byte for byte the same.
    click(form, "pbsetup_radioini");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(r.ctx().radioenv.refdir, QStringLiteral(".\\Ref2\\"));
    EXPECT_EQ(r.ctx().paths->path_refdir, QStringLiteral(".\\Ref2\\"));
    auto ref = db::database::open(db::directory_tables_path(r.dir.file(QStringLiteral("Ref2"))),
                                  db::database::mode::existing);
    ASSERT_TRUE(ref.ok());
    EXPECT_TRUE(ref->table_exists(QStringLiteral("ant")));
    EXPECT_EQ(r.setup_bytes(), setup);
    EXPECT_EQ(stored_setup(r.dir.path()).refdir, QStringLiteral(".\\refdbf\\"));
}

TEST(settings_form, unusable_directories_are_refused_and_nothing_changes)
{
    ui::message_recorder rec;
    running r(rec);
    // A plain file used in two ways below: as a path that exists but is no directory, and as the
    // parent in "egy_fajl.txt/tmp", where no directory can be created.
    ASSERT_TRUE(qaltin::testing::write_file(r.dir.file(QStringLiteral("egy_fajl.txt")), "x"));
    // Each case puts one bad value into one box. The message text is a fragment that has to occur
    // in the warning. An empty box, blanks only and a lone backslash all count as no directory
    // given, and the warning names the row by its label without the colon.
    const struct {
        const char* what;
        const char* box;
        QString value;
        const char* message;
    } cases[] = {
        {"empty box", "get_workpath", QString(), "„Munka” könyvtár nincs megadva!"},
        {"blanks only", "get_qav_dir_data", QStringLiteral("   "), "„QAV nyilvántartási adatok” könyvtár nincs megadva!"},
        {"a lone backslash", "get_refpath", QStringLiteral("\\"), "„Referenciák” könyvtár nincs megadva!"},
        {"wildcard", "get_dtmpath", QStringLiteral(".\\dtm*\\"), "nem használható karakter áll: *"},
        {"a file, not a directory", "get_mikropath", r.dir.file(QStringLiteral("egy_fajl.txt")), "helyén állomány van"},
        {"directory that cannot be made", "get_workpath", r.dir.file(QStringLiteral("egy_fajl.txt/tmp")),
         "nem hozhatók létre"},
    };
    const QByteArray setup = r.setup_bytes();
    // env refers to the running setup, so the checks in the loop see its current state. The
    // strings and the paths below are copies taken before the first attempt.
    const radiokornyezet& env = r.ctx().radioenv;
    const QString tmpdir = env.tmpdir, refdir = env.refdir, mikrodir = env.mikrodir, qavdata = env.qav_dir_data;
    const public_paths paths = *r.ctx().paths;
    for (const auto& c : cases) {
        // Both buttons must refuse alike, so each case runs once with each, on a new form. The
        // recorder is cleared every time because exactly one message per attempt is expected.
        for (const char* button : {"pbsave_radioini", "pbsetup_radioini"}) {
            rec.clear();
            form_radioini form;
            form.show();
            type_into(form, c.box, c.value);
            click(form, button);
            ASSERT_EQ(rec.messages().size(), 1) << c.what;
            EXPECT_TRUE(rec.messages()[0].text.contains(QString::fromUtf8(c.message)))
                << c.what << ": " << rec.messages()[0].text.toStdString();
            EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
            // A result of 0 is also QDialog::Rejected, so the result alone could not tell a form
            // still open from one that was closed. Being visible is what shows that it stayed
            // open.
            EXPECT_TRUE(form.isVisible()) << c.what << ": the form stays open";
            EXPECT_EQ(form.result(), 0) << c.what;
            EXPECT_EQ(r.setup_bytes(), setup) << c.what;
            EXPECT_EQ(env.tmpdir, tmpdir);
            EXPECT_EQ(env.refdir, refdir);
            EXPECT_EQ(env.mikrodir, mikrodir);
            EXPECT_EQ(env.qav_dir_data, qavdata);
            EXPECT_EQ(r.ctx().paths->path_workdir, paths.path_workdir);
            EXPECT_EQ(r.ctx().paths->path_mikrodir, paths.path_mikrodir);
        }
    }
    // A lone backslash or an empty path, if taken literally, could lead to the root of the file
    // system; no table file may have been made there.
    EXPECT_FALSE(QFileInfo::exists(QDir::rootPath() + QStringLiteral("tables.db")));
}

TEST(settings_form, leaving_without_a_button_changes_nothing)
{
    ui::message_recorder rec;
    running r(rec);
    const QByteArray setup = r.setup_bytes();
    // Covers both ways out: reject(), which QDialog calls for the Escape key, and the form's own
    // cancel button. The typed directory must be neither applied nor created.
    for (const bool by_escape : {false, true}) {
        form_radioini form;
        form.show();
        type_into(form, "get_workpath", QStringLiteral(".\\masik\\"));
        if (by_escape)
            form.reject();
        else
            click(form, "pbesc_radioini");
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(r.ctx().radioenv.tmpdir, QStringLiteral(".\\tmp\\"));
    }
    EXPECT_EQ(r.setup_bytes(), setup);
    EXPECT_FALSE(QFileInfo::exists(r.dir.file(QStringLiteral("masik"))));
}

TEST(settings_form, without_the_main_program)
{
    // The test is about a form with no context behind it, so no program started by an earlier test
    // may still be alive.
    ASSERT_EQ(app_context::current(), nullptr);
    qaltin::testing::temp_dir dir;
    ui::message_recorder rec;
    // With no running program the form finds its setup through the current directory, so
    // everything down to the last file check happens inside the temporary one.
    in_directory(dir.path(), [&] {
        store_wizard_switch(dir.path());
        const QByteArray setup = read_file(db::directory_tables_path(dir.path()));

        // "Beállít" has nothing to make current: it closes and changes nothing.
        {
            form_radioini form;
            form.show();
            type_into(form, "get_workpath", QStringLiteral(".\\egyedul"));
            click(form, "pbsetup_radioini");
            EXPECT_EQ(form.result(), QDialog::Accepted);
        }
        EXPECT_EQ(read_file(db::directory_tables_path(dir.path())), setup);

        // "Ment + Beállít" stores the setup and closes.
        {
            form_radioini form;
            form.show();
            type_into(form, "get_workpath", QStringLiteral(".\\egyedul"));
            click(form, "pbsave_radioini");
            EXPECT_EQ(form.result(), QDialog::Accepted);
        }
        // The setup is stored, but the directory it names is not created, unlike a save made with
        // the program running.
        EXPECT_EQ(stored_setup(dir.path()).tmpdir, QStringLiteral(".\\egyedul\\"));
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("egyedul"))));
    });
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(settings_form, menu_bar_opens_the_form_modally)
{
    ui::message_recorder rec;
    running r(rec);
    QAction* bar = nullptr;
    // The action is found by object name among all actions below the menu bar, so the test does
    // not depend on the menu it sits in or on its caption.
    for (QAction* a : r.run->window->menuBar()->findChildren<QAction*>())
        if (a->objectName() == u"bar_qelmo_ini")
            bar = a;
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isEnabled());
    QString seen;
    // Has to be set before the trigger, which does not return until the modal form closes. The
    // timer fires in the form's own event loop, notes its name and rejects it; without that the
    // test would wait forever. If no modal form opens, seen stays empty and the check fails.
    QTimer::singleShot(0, [&seen] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen = modal->objectName();
            static_cast<QDialog*>(modal)->reject();
        }
    });
    bar->trigger();
    EXPECT_EQ(seen, QStringLiteral("form_radioini"));
}

// While a view (the data read from a postal XML file) points the running postal data at its
// working copy, the form shows and stores the setup's own postal directory and provider, says
// that a view is on, and both buttons end the view: the running setup is the own one again.
TEST(settings_form, a_switched_view_is_told_and_never_stored)
{
    for (const char* button : {"pbsave_radioini", "pbsetup_radioini"}) {
        SCOPED_TRACE(button);
        ui::message_recorder rec;
        running r(rec);
        // A copy, not a reference, taken before the postal fields are changed; it is what the form
        // must show, restore and store.
        const radiokornyezet own = r.ctx().radioenv;
        // Sets up the state of a switched view by hand: the own setup is put aside in own_setup,
        // the running postal directory and provider point elsewhere, and the main notice is on.
        r.ctx().own_setup = own;
        r.ctx().radioenv.qav_dir_data = QStringLiteral(".\\tmp\\qavxmlimp\\");
        r.ctx().radioenv.qav_defszolgaltatocegid = 77;
        main_notice::instance().show(QStringLiteral("Figyelem!"), QStringLiteral("Ön az xml állományból beolvasott adatbázist tudja megtekinteni jelenleg."));

        form_radioini form;
        form.show();
        auto* view = form.findChild<QLabel*>(QStringLiteral("lb_nezet"));
        ASSERT_NE(view, nullptr);
        // The label names the directory of the view, while the box below shows the postal
        // directory of the own setup.
        EXPECT_TRUE(view->text().contains(QStringLiteral("qavxmlimp"))) << view->text().toStdString();
        EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("get_qav_dir_data"))->text(), own.qav_dir_data);
        // With QALTIN_SCREENSHOT_DIR set, the form is saved there as a picture.
        if (const QString shots = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR"); !shots.isEmpty()) {
            QApplication::processEvents();
            form.grab().save(QDir(shots).filePath(QStringLiteral("qelmo_ini_nezet.png")));
        }
        click(form, button);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // The view is over in all its parts: directory and provider are back, own_setup is empty
        // and the notice has no title. The stored setup holds the own values with either button.
        EXPECT_EQ(r.ctx().radioenv.qav_dir_data, own.qav_dir_data);
        EXPECT_EQ(r.ctx().radioenv.qav_defszolgaltatocegid, own.qav_defszolgaltatocegid);
        EXPECT_FALSE(r.ctx().own_setup.has_value());
        EXPECT_TRUE(main_notice::instance().title.isEmpty());
        EXPECT_EQ(stored_setup(r.dir.path()).qav_dir_data, own.qav_dir_data);
        EXPECT_EQ(stored_setup(r.dir.path()).qav_defszolgaltatocegid, own.qav_defszolgaltatocegid);
    }
    // Without a view the form says nothing of one.
    ui::message_recorder rec;
    // Each program in the loop ended with its pass, so this one starts without a view. The label
    // must not exist at all; a hidden one would fail the check.
    running r(rec);
    form_radioini form;
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("lb_nezet")), nullptr);
}
