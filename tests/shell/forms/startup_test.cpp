// The start-up on a start directory of its own: setup table, directories, work tables,
// caption, wizard question, exit.

#include "shell/app_context.h"
#include "shell/forms/main_window.h"
#include "shell/forms/startup.h"
#include "shell/startup_tables.h"
#include "shell/forms/wizard_startinfo.h"

#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace qaltin;
using namespace qaltin::shell;

namespace {

// Stores the wizard switch in the start directory's default setup, so that the start-up
// does not ask.
void store_wizard_switch(const QString& start_dir, int value)
{
    radiokornyezet env;
    env.start_dir = start_dir;
    // A start directory without a setup gets one here, since inic_load makes the setup table when
    // it is missing. A failed ASSERT leaves just this helper, so the calling test still runs on
    // and may then meet the wizard question.
    ASSERT_EQ(env.inic_load(), QStringLiteral("OK"));
    env.qav_wizard_onoff = value;
    ASSERT_TRUE(env.save_qav_wizard_onoff().ok());
}

// Presses a button of the wizard question once it is shown.
void answer_wizard_question(const char* button, bool* asked = nullptr)
{
    // Call this before start_qelmo, which does not return while the question is open. The zero
    // timer waits for an event loop to run and then looks for the question among the top level
    // windows. The flag behind asked must outlive that moment.
    QTimer::singleShot(0, [button, asked] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QStringLiteral("w_info_start_qavwizard"))
                continue;
            // The flag becomes true on a matching caption only, but the button is pressed either
            // way, so a changed caption fails the test instead of hanging it.
            if (asked)
                *asked = w->windowTitle() == QStringLiteral("Tájékoztatás, QAV Varázsló indítás");
            w->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        }
    });
}

// The directories of the default setup under a start directory.
public_paths default_paths(const qaltin::testing::temp_dir& dir)
{
    // The paths are relative with backslashes and count from start_dir: ".\tmp\" ends up as the
    // tmp directory under dir. Tests that use this hand the paths straight to kezd or kezd_check
    // and need no setup table.
    public_paths paths;
    paths.start_dir = dir.path();
    paths.path_mapdir = QStringLiteral(".\\mapdbf\\");
    paths.path_mehdir = QStringLiteral(".\\meh\\");
    paths.path_refdir = QStringLiteral(".\\refdbf\\");
    paths.path_rszdir = QStringLiteral(".\\rsz\\");
    paths.path_workdir = QStringLiteral(".\\tmp\\");
    paths.path_urhdir = QStringLiteral(".\\urhdbf\\");
    paths.path_mikrodir = QStringLiteral(".\\mikrodbf\\");
    paths.path_isatdir = QStringLiteral(".\\isatdbf\\");
    paths.path_mappicdir = QStringLiteral(".\\mappic\\");
    paths.path_musordir = QStringLiteral(".\\musordbf\\");
    return paths;
}

// The tables file of a directory, made with the directory when missing.
db::database tables_of(const QString& dir)
{
    // SQLite makes a missing file but not a missing directory, so the directory has to come first.
    QDir().mkpath(dir);
    auto db = db::database::open(db::directory_tables_path(dir));
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    // A failed open is recorded as a failure and an empty handle goes back, because EXPECT does
    // not end the test.
    return db.ok() ? *db : db::database();
}

// 0 when the connection's writes do not wait for the disk, 2 when they do (the default).
int synchronous(const db::database& db)
{
    // SQLite keeps this setting per connection and not in the file, so the answer tells about the
    // check's writes only if the handle shares the check's connection.
    auto q = db.exec(QStringLiteral("PRAGMA synchronous"));
    return q && q->next() ? q->value(0).toInt() : -1;
}

// Opens a tables file that the start should have made. It makes no directory, unlike tables_of, so
// a directory the start left out shows up as a failure here.
db::database open_tables(const QString& dir)
{
    auto db = db::database::open(db::directory_tables_path(dir), db::database::mode::existing);
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    return db.ok() ? *db : db::database();
}

// One work table as the start should leave it: its directory under the start directory, its number
// of columns, and its tags in the order db.tags() lists them.
struct table_expect {
    const char* dir;
    const char* table;
    int fields;
    QStringList tags;
};

// Twelve tables in four directories, eight of them in tmp. A table added to the start-up needs its
// row here, and one added to tmp also changes the count of 8 expected further down.
const QList<table_expect>& expected_tables()
{
    static const QList<table_expect> t = {
        {"tmp", "metszeth", 34, {"kod", "okirany"}},     {"tmp", "metszet", 28, {"tav", "kod"}},
        {"tmp", "ppth", 57, {"kod", "okirany"}},         {"tmp", "ppt", 10, {"kod"}},
        {"refdbf", "ant", 83, {"akod", "aksp"}},         {"musordbf", "mradqor", 124, {"mr_adokod", "mr_freki"}},
        {"tmp", "musorh", 136, {"kod"}},                 {"tmp", "musorc", 9, {"okirany"}},
        {"tmp", "mrzav", 11, {"freki"}},                 {"tmp", "qorurhpp", 81, {"kod"}},
        {"isatdbf", "uzenet", 8, {"uzenetid", "mainunitid"}},
        {"isatdbf", "mainunit", 7, {"mainunitid", "serialno", "mobilid"}},
    };
    return t;
}

// What a database file holds, as sqlite3's .dump would tell it: every entry of its schema
// in order, then every row of every table with each value as the engine keeps it.
QStringList content_of(const QString& path)
{
    // The result stays empty when the file cannot be opened, so a caller comparing two contents
    // should also check that one of them is not empty.
    QStringList out;
    auto db = db::database::open(path, db::database::mode::existing);
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    if (!db)
        return out;
    // The root page numbers are left out of the query, so two files that differ just in page
    // layout still compare equal.
    auto schema = db->exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"));
    EXPECT_TRUE(schema.ok());
    while (schema && schema->next())
        out << QStringList{schema->value(0).toString(), schema->value(1).toString(), schema->value(2).toString(),
                           schema->value(3).toString()}
                   .join(u'|');
    for (const QString& table : db->tables()) {
        QStringList quoted;
        // quote() writes a value as an SQL literal, which keeps the storage types apart: the
        // integer 1 gives 1, the real gives 1.0, the text gives '1', and NULL differs from an
        // empty text.
        for (const auto& f : db->columns(table))
            quoted << QStringLiteral("quote(%1)").arg(db::quote_identifier(f.name));
        // Rows come in rowid order, so the same rows inserted in another order count as a
        // difference.
        auto rows = db->exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(quoted.join(u','), db::quote_identifier(table)));
        EXPECT_TRUE(rows.ok()) << table.toStdString();
        while (rows && rows->next()) {
            QStringList values;
            for (int i = 0; i < quoted.size(); ++i)
                values << rows->value(i).toString();
            // A table t with the row 1, 'a' gives the line t:1,'a'. The table name in front keeps
            // equal rows of different tables apart.
            out << table + u':' + values.join(u',');
        }
    }
    return out;
}

}  // namespace

TEST(startup, first_start_creates_setup_directories_and_work_tables)
{
    qaltin::testing::temp_dir dir;
    // Storing the switch already makes the setup table in the new directory. The start that
    // follows reads it and makes the directories and the work tables.
    store_wizard_switch(dir.path(), -1);
    ui::message_recorder rec;
    {
        // The inner block ends the run before the files are examined, so the checks below see what
        // it left on the disk.
        auto run = start_qelmo(dir.path());
        EXPECT_EQ(run->window->windowTitle(), QStringLiteral("Qaltin program   /Ver.:6.2.8/    >Env.: Alapeset<"));
        EXPECT_EQ(run->context->cur_user.jog, 63);
        // These two versions differ from each other, from the 6.2.8 of the caption and from the
        // 6.1.0 stored in radioini, so a mix-up of any two of the four fails the test.
        EXPECT_EQ(run->context->radioenv.dbc_verzioszam_qev, QStringLiteral("6.2.9"));
        EXPECT_EQ(run->context->radioenv.qav_dbc_verzioszam, QStringLiteral("6.2.3"));
        EXPECT_EQ(run->context->paths->path_workdir, QStringLiteral(".\\tmp\\"));
    }
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();

    // All ten directories of the setup are made, although only four of them receive tables.
    for (const char* d : {"mapdbf", "meh", "refdbf", "rsz", "tmp", "urhdbf", "mikrodbf", "isatdbf", "mappic", "musordbf"})
        EXPECT_TRUE(QFileInfo(dir.file(QString::fromLatin1(d))).isDir()) << d;

    for (const auto& t : expected_tables()) {
        db::database db = open_tables(dir.file(QString::fromLatin1(t.dir)));
        const QString name = QString::fromLatin1(t.table);
        // An ASSERT, because the column and tag checks mean nothing without the table. The first
        // missing table ends the test.
        ASSERT_TRUE(db.table_exists(name)) << t.table;
        EXPECT_EQ(db.columns(name).size(), t.fields) << t.table;
        EXPECT_EQ(db.tags(name), t.tags) << t.table;
    }

    db::database work = open_tables(dir.file(QStringLiteral("tmp")));
    // musorh does not start empty: it gets one default row. Its codes are text padded on the left,
    // "   1" to four characters and "  0" to three, so a comparison without the blanks would fail.
    auto q = work.exec(QStringLiteral("SELECT kod, aantkod, lepeskoz, fstenyezo FROM musorh"));
    ASSERT_TRUE(q.ok());
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("   1"));
    EXPECT_EQ(q->value(1).toString(), QStringLiteral("  0"));
    EXPECT_EQ(q->value(2).toDouble(), 1000.0);
    // The default has seven decimals and is not 4/3. The two differ by about 3.3e-8, far more than
    // the 4 units in the last place that EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(q->value(3).toDouble(), 1.3333333);
    // No second row may follow the default one.
    EXPECT_FALSE(q->next());

    // The setup table lives in the tables file of the start directory itself, not in one of the
    // directories below it.
    db::database start = open_tables(dir.path());
    EXPECT_EQ(start.row_count(QStringLiteral("radioini")), 1);
    auto s = start.exec(QStringLiteral("SELECT setupname, defaultenv, verzioszam, tmpdir FROM radioini"));
    ASSERT_TRUE(s.ok() && s->next());
    EXPECT_EQ(s->value(0).toString(), QStringLiteral("Alapeset"));
    EXPECT_EQ(s->value(1).toInt(), 1);
    EXPECT_EQ(s->value(2).toString(), QStringLiteral("6.1.0"));
    EXPECT_EQ(s->value(3).toString(), QStringLiteral(".\\tmp\\"));
}

TEST(startup, second_start_changes_nothing)
{
    qaltin::testing::temp_dir dir;
    store_wizard_switch(dir.path(), -1);
    ui::message_recorder rec;
    // The returned run is not kept, so it is destroyed at the end of this statement and the
    // changes below are made between two runs.
    start_qelmo(dir.path());
    {
        db::database work = open_tables(dir.file(QStringLiteral("tmp")));
        // metszet is empty after a first start, so this row tells whether the table was made anew:
        // the count would fall back to 0.
        ASSERT_TRUE(work.exec(QStringLiteral("INSERT INTO metszet (kod, tav) VALUES ('A', 12.5)")).ok());
        // The UPDATE needs no WHERE because musorh holds just its default row. A second start that
        // added the default again would give 2 rows, and one that replaced it would lose 'kept'.
        ASSERT_TRUE(work.exec(QStringLiteral("UPDATE musorh SET kpnev = 'kept'")).ok());
    }
    start_qelmo(dir.path());
    db::database work = open_tables(dir.file(QStringLiteral("tmp")));
    EXPECT_EQ(work.row_count(QStringLiteral("metszet")), 1);
    EXPECT_EQ(work.row_count(QStringLiteral("musorh")), 1);
    auto q = work.exec(QStringLiteral("SELECT kpnev FROM musorh"));
    ASSERT_TRUE(q.ok() && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("kept"));
    EXPECT_EQ(open_tables(dir.path()).row_count(QStringLiteral("radioini")), 1);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(startup, old_profile_head_table_is_rebuilt_keeping_its_rows)
{
    qaltin::testing::temp_dir dir;
    QDir(dir.path()).mkpath(QStringLiteral("tmp"));
    {
        auto db = db::database::open(db::directory_tables_path(dir.file(QStringLiteral("tmp"))));
        ASSERT_TRUE(db.ok());
        // An earlier shape of the table, with 3 columns and the tag kod alone, against the 34
        // columns and two tags expected after the rebuild.
        auto cat = db::catalogue::parse(QStringLiteral("table metszeth\n kod C 4\n kpnev C 30\n okirany N 5.1\n tag kod\n"));
        ASSERT_TRUE(cat.ok());
        ASSERT_TRUE(db->create_table(*cat->table(QStringLiteral("metszeth"))).ok());
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO metszeth (kod, kpnev, okirany) VALUES ('   7', 'Kékes', 45.5), ('  12', 'Gyula', 90)")).ok());
    }
    // kezd gets its paths directly, so this test needs neither a setup table nor an answer to the
    // wizard question.
    const public_paths paths = default_paths(dir);
    ui::message_recorder rec;
    ASSERT_TRUE(kezd(paths));

    db::database work = open_tables(dir.file(QStringLiteral("tmp")));
    EXPECT_EQ(work.columns(QStringLiteral("metszeth")).size(), 34);
    EXPECT_EQ(work.tags(QStringLiteral("metszeth")), (QStringList{"kod", "okirany"}));
    // The rebuild keeps the former table beside the new one as metszeth_old, with both rows and
    // its single tag. The rows are copied, not moved.
    EXPECT_EQ(work.row_count(QStringLiteral("metszeth_old")), 2);
    EXPECT_EQ(work.tags(QStringLiteral("metszeth_old")), QStringList{"kod"});
    auto q = work.exec(QStringLiteral("SELECT kod, kpnev, okirany, kp_varos FROM metszeth ORDER BY rowid"));
    ASSERT_TRUE(q.ok());
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("   7"));
    EXPECT_EQ(q->value(1).toString(), QStringLiteral("Kékes"));
    EXPECT_DOUBLE_EQ(q->value(2).toDouble(), 45.5);
    // The former table had no kp_varos, so there is nothing to copy into it. The comparison
    // accepts NULL and an empty text alike.
    EXPECT_EQ(q->value(3).toString(), QString());
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(1).toString(), QStringLiteral("Gyula"));
    EXPECT_FALSE(q->next());

    // Lost tags come back; a table that keeps some of its tags is left as it is.
    ASSERT_TRUE(open_tables(dir.file(QStringLiteral("refdbf"))).exec(QStringLiteral("DROP INDEX ant__akod")).ok());
    ASSERT_TRUE(kezd(paths));
    EXPECT_EQ(open_tables(dir.file(QStringLiteral("refdbf"))).tags(QStringLiteral("ant")), QStringList{"aksp"});
    db::database ref = open_tables(dir.file(QStringLiteral("refdbf")));
    // A tag is an index named after the table and the tag with two underscores between. With aksp
    // gone as well, ant has no tag left, and only then does kezd make both again.
    ASSERT_TRUE(ref.exec(QStringLiteral("DROP INDEX ant__aksp")).ok());
    ASSERT_TRUE(kezd(paths));
    EXPECT_EQ(ref.tags(QStringLiteral("ant")), (QStringList{"akod", "aksp"}));
}

TEST(startup, kezd_operations)
{
    qaltin::testing::temp_dir dir;
    public_paths paths;
    // Only the work directory is set, as the operation tested here needs no other.
    paths.start_dir = dir.path();
    paths.path_workdir = QStringLiteral(".\\tmp\\");
    ui::message_recorder rec;
    // The second argument picks a single operation. This one makes uzenet in the work directory,
    // whereas a full start puts that table into isatdbf.
    EXPECT_TRUE(kezd(paths, QStringLiteral("CR_WORK_UZENET")));
    db::database work = open_tables(dir.file(QStringLiteral("tmp")));
    EXPECT_EQ(work.tables(), QStringList{"uzenet"});

    // An unknown operation still returns success. It shows a status text and leaves the tables as
    // they were.
    EXPECT_TRUE(kezd(paths, QStringLiteral("X")));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ezt még nem tanították meg!")));
    EXPECT_EQ(work.tables(), QStringList{"uzenet"});
}

TEST(startup, unusable_directory_is_reported_and_nothing_is_lost)
{
    qaltin::testing::temp_dir dir;
    store_wizard_switch(dir.path(), -1);
    // A file stands where the work directory should be.
    ASSERT_TRUE(qaltin::testing::write_file(dir.file(QStringLiteral("tmp")), "keep me"));
    ui::message_recorder rec;
    start_qelmo(dir.path());
    // One message stands for the whole directory, not one for each of the eight tables that belong
    // in it.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("egy fájl áll")));
    EXPECT_EQ(qaltin::testing::read_file(dir.file(QStringLiteral("tmp"))), QByteArray("keep me"));
    // The setup is in the start directory's own file, so the trouble with tmp does not touch it.
    EXPECT_EQ(open_tables(dir.path()).row_count(QStringLiteral("radioini")), 1);
}

TEST(startup, corrupt_setup_file_is_reported_and_left_untouched)
{
    qaltin::testing::temp_dir dir;
    // 25 characters repeated 200 times make 5000 bytes that do not begin with SQLite's header
    // text, so SQLite refuses the file. An empty file would not do, since SQLite takes that for a
    // new database.
    const QByteArray garbage = QByteArray("this is not a table file ").repeated(200);
    ASSERT_TRUE(qaltin::testing::write_file(dir.file(QStringLiteral("tables.db")), garbage));
    ui::message_recorder rec;
    // The wizard question is asked: the setup could not be read. Answer it by its button.
    answer_wizard_question("pb_wizard_off");
    auto run = start_qelmo(dir.path());
    // Further messages may follow, but the first has to name the setup table. The ASSERT also
    // guards the index below.
    ASSERT_GE(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("radioini")));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Probléma"));
    EXPECT_EQ(qaltin::testing::read_file(dir.file(QStringLiteral("tables.db"))), garbage);
    // The run goes on with the built-in defaults.
    EXPECT_EQ(run->window->windowTitle(), QStringLiteral("Qaltin program   /Ver.:6.2.8/    >Env.: Alapeset<"));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("tmp"))).isDir());
}

namespace {

// The start-up on a start directory it cannot write to says so.
void read_only_start_directory_is_reported()
{
    qaltin::testing::temp_dir dir;
    // Read and execute without write: the directory can be entered and listed, but no file or
    // directory can be made in it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ui::message_recorder rec;
    // The setup cannot be made here, so no stored switch keeps the question away and it has to be
    // answered.
    answer_wizard_question("pb_wizard_off");
    start_qelmo(dir.path());
    // The right to write comes back before the checks, because a failed ASSERT returns at once and
    // temp_dir could then not clear the directory.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_GE(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("radioini")));
}

}  // namespace

TEST(startup, read_only_start_directory_is_reported)
{
    if (!qaltin::testing::running_as_root()) {
        read_only_start_directory_is_reported();
        return;
    }
    // Root writes into read-only directories: a child gives root up and checks it there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the threadsafe style the child runs the test program anew up to this statement instead of
    // going on from a forked copy. Its failures are not counted in the parent, so it reports them
    // by its exit code: 0 for success, 1 for failed checks, 2 when it could not give root up.
    EXPECT_EXIT(
        {
            if (const QString why = qaltin::testing::become_unprivileged(); !why.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(why));
                // _Exit ends the child without running destructors or exit handlers, so nothing of
                // the parent's test run is cleaned up twice.
                std::_Exit(2);
            }
            read_only_start_directory_is_reported();
            // The child's failures, where the parent shows them.
            const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
            for (int i = 0; i < result->total_part_count(); ++i)
                std::fprintf(stderr, "%s\n", result->GetTestPartResult(i).message());
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(startup, wizard_question_answer_is_stored)
{
    struct row { const char* button; int stored; };
    // Each answer gets a start directory of its own, since the stored answer of the first would
    // keep the second question from showing.
    for (const row r : {row{"pb_wizard_off", -1}, row{"pb_wizard_on", 1}}) {
        qaltin::testing::temp_dir dir;
        ui::message_recorder rec;
        bool asked = false;
        answer_wizard_question(r.button, &asked);
        auto run = start_qelmo(dir.path());
        EXPECT_TRUE(asked) << r.button;
        EXPECT_EQ(run->context->radioenv.qav_wizard_onoff, r.stored);
        // A fresh environment reads the setup back from the file, which proves that the answer was
        // stored and not just kept in the running program.
        radiokornyezet env;
        env.start_dir = dir.path();
        env.inic_load();
        EXPECT_EQ(env.qav_wizard_onoff, r.stored) << r.button;
        // The first run has to be gone before the next start in the same directory.
        run.reset();
        // Once answered, a later start asks nothing (a question would block this test).
        start_qelmo(dir.path());
    }
}

TEST(startup, the_wizard_question_shows_once_the_main_window_is_on_the_screen)
{
    qaltin::testing::temp_dir dir;
    ui::message_recorder rec;
    // At the moment the question shows, the main window is exposed already.
    struct show_watch : QObject {
        bool shown = false;
        bool main_exposed = false;
        // Installed on the application, this filter sees the events of its objects before they do,
        // so the Show event arrives here while the question is only about to appear.
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // The shown flag limits the work to the first Show, so the exposure is taken once and
            // a single press is scheduled.
            if (e->type() == QEvent::Show && o->objectName() == QStringLiteral("w_info_start_qavwizard") && !shown) {
                shown = true;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<main_window*>(w))
                        main_exposed = w->windowHandle() && w->windowHandle()->isExposed();
                // The press waits for the event loop, because the question is still in the middle
                // of being shown at this point.
                QTimer::singleShot(0, [] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->isVisible() && w->objectName() == QStringLiteral("w_info_start_qavwizard"))
                            w->findChild<QPushButton*>(QStringLiteral("pb_wizard_off"))->click();
                });
            }
            // Returning true would swallow the event, so each one is passed on.
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    auto run = start_qelmo(dir.path());
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.shown);
    EXPECT_TRUE(watch.main_exposed);
    EXPECT_EQ(run->context->radioenv.qav_wizard_onoff, -1);
}

TEST(startup, window_size_is_limited)
{
    qaltin::testing::temp_dir dir;
    app_context ctx;
    main_window w(&ctx);
    // Both sides are over the limit and both are cut: 2000 to 1900 and 1200 to 980. The second
    // size, 1280 by 720, is under it and must stay as it is.
    w.resize(2000, 1200);
    w.limit_size();
    EXPECT_EQ(w.size(), QSize(1900, 980));
    w.resize(1280, 720);
    w.limit_size();
    EXPECT_EQ(w.size(), QSize(1280, 720));
}

TEST(startup, exit_bar_closes_databases_and_ends_with_status_zero)
{
    qaltin::testing::temp_dir dir;
    store_wizard_switch(dir.path(), -1);
    ui::message_recorder rec;
    auto run = start_qelmo(dir.path());
    // A handle that is still held when the program exits, to show that the exit closes connections
    // in use as well.
    auto held = db::database::open(db::directory_tables_path(dir.file(QStringLiteral("tmp"))));
    ASSERT_TRUE(held.ok());
    QAction* exit_bar = nullptr;
    // The entry is found by its caption without the & that marks the shortcut letter. text()
    // returns a copy, so the menu itself does not change.
    for (QAction* a : run->window->menuBar()->findChildren<QAction*>())
        if (a->text().remove(u'&') == QStringLiteral("Kilépés a programból"))
            exit_bar = a;
    ASSERT_NE(exit_bar, nullptr);
    // The action has to fire inside the event loop, since a quit asked for before exec() would
    // have no effect.
    QTimer::singleShot(0, exit_bar, &QAction::trigger);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(held->is_open());
    EXPECT_EQ(db::database::open_connection_count(), 0);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("See You Later!")));
}

// How the start-up check writes: a directory's missing tables land together or not at all,
// only the work directory's file skips waiting for the disk, and a check that finds
// everything in place writes nothing (another running program's write lock does not hold it
// up).
TEST(startup_tables, a_table_that_cannot_be_made_leaves_its_directory_as_it_was)
{
    qaltin::testing::temp_dir dir;
    const public_paths paths = default_paths(dir);
    {
        // A view stands where the work directory's ppt table should be made.
        db::database work = tables_of(dir.file(QStringLiteral("tmp")));
        // Tables and views share one set of names in SQLite, so making the table ppt fails while
        // this view stands.
        ASSERT_TRUE(work.exec(QStringLiteral("CREATE VIEW ppt AS SELECT 1 AS kod")).ok());
    }
    const outcome failed = kezd_check(paths);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().contains(QStringLiteral("ppt"))) << failed.error().toStdString();
    // The tables made before it in the same directory are gone with it.
    db::database work = tables_of(dir.file(QStringLiteral("tmp")));
    // tables() does not list views: the blocking view still exists here, and the list is
    // nevertheless empty.
    EXPECT_TRUE(work.tables().isEmpty()) << work.tables().join(u' ').toStdString();

    ASSERT_TRUE(work.exec(QStringLiteral("DROP VIEW ppt")).ok());
    ASSERT_TRUE(kezd_check(paths));
    // The eight tables that expected_tables() puts into tmp.
    EXPECT_EQ(work.tables().size(), 8);
}

TEST(startup_tables, only_the_work_directory_skips_waiting_for_the_disk)
{
    qaltin::testing::temp_dir dir;
    const public_paths paths = default_paths(dir);
    // Handles held open share the connections the check lays the tables down with.
    db::database work = tables_of(dir.file(QStringLiteral("tmp")));
    db::database ref = tables_of(dir.file(QStringLiteral("refdbf")));
    db::database isat = tables_of(dir.file(QStringLiteral("isatdbf")));
    ASSERT_TRUE(kezd_check(paths));
    EXPECT_EQ(synchronous(work), 0);  // OFF
    EXPECT_EQ(synchronous(ref), 2);   // FULL, the default
    EXPECT_EQ(synchronous(isat), 2);
    EXPECT_TRUE(work.table_exists(QStringLiteral("metszeth")));
    EXPECT_TRUE(ref.table_exists(QStringLiteral("ant")));
}

TEST(startup_tables, a_first_start_copies_each_file_holding_what_its_tables_built_one_by_one_hold)
{
    qaltin::testing::temp_dir dir;
    ASSERT_TRUE(kezd_check(default_paths(dir)));
    qaltin::testing::temp_dir built;
    // Builds the same four files afresh from the table definitions, as work.db, ref.db, musor.db
    // and isat.db, to compare with those the start laid down.
    ASSERT_TRUE(write_start_images(built.path()));
    struct row { const char* dir; const char* image; };
    for (const row r : {row{"tmp", "work"}, row{"refdbf", "ref"}, row{"musordbf", "musor"}, row{"isatdbf", "isat"}}) {
        SCOPED_TRACE(r.dir);
        const QString image = QStringLiteral(":/start_tables/%1.db").arg(QLatin1String(r.image));
        const QString laid = db::directory_tables_path(dir.file(QString::fromLatin1(r.dir)));
        // The program carries the image, and the start laid down its very bytes.
        ASSERT_TRUE(QFileInfo::exists(image));
        QFile carried(image);
        ASSERT_TRUE(carried.open(QIODevice::ReadOnly));
        EXPECT_EQ(qaltin::testing::read_file(laid), carried.readAll());
        // The file is written under a draft name first, and no draft may remain once it has its
        // own name.
        EXPECT_FALSE(QFileInfo::exists(db::new_file_path(laid)));
        // What the image holds is what the tables of today's definitions hold.
        const QStringList want = content_of(built.file(QString::fromLatin1(r.image) + QStringLiteral(".db")));
        // Two files that could not be read would both give an empty content and pass as equal.
        EXPECT_FALSE(want.isEmpty());
        EXPECT_EQ(content_of(laid), want);
    }
}

TEST(startup_tables, a_check_that_finds_everything_in_place_writes_nothing)
{
    qaltin::testing::temp_dir dir;
    const public_paths paths = default_paths(dir);
    ASSERT_TRUE(kezd_check(paths));
    // Another program holds the write lock of the reference directory's file.
    const QString other = QStringLiteral("other_program");
    {
        // A connection name of its own makes this a separate SQLite connection. A lock taken
        // through a shared connection would not stand in the way of the check.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        db.setDatabaseName(db::directory_tables_path(dir.file(QStringLiteral("refdbf"))));
        ASSERT_TRUE(db.open());
        QSqlQuery lock(db);
        // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
        // write. Other connections can still read.
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // A check that began a write would wait out the lock and fail.
        ui::message_recorder rec;
        EXPECT_TRUE(kezd(paths));
        EXPECT_TRUE(rec.messages().isEmpty());
        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
    }
    // Qt wants a connection removed only after the last QSqlDatabase and QSqlQuery using it are
    // gone, hence the block that ends above.
    QSqlDatabase::removeDatabase(other);
}
