// The tracking modem's window on a virtual serial port pair: socat links two pseudo-terminals,
// the form reads one (port 3 of the program's settings points at it) and the test writes
// into the other.

#include "siblings/tracking/forms/qibloz_modemvezerlo.h"

#include "siblings/sibling_database.h"

#include "maps/forms/maps_forms.h"
#include "maps/terkep2_map.h"

#include "common/test_support.h"
#include "shell/app_context.h"
#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace qaltin;
using namespace qaltin::siblings;
using namespace qaltin::siblings::tracking;

namespace {

// Gives each test its own directory, settings file, pseudo-terminal pair and env. The form is
// opened by the test itself, since some tests change the settings first. Members are destroyed in
// reverse order, so form goes before env, and dir goes last.
class modem_form : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_routines();
        // setPath works for the whole process, so it has to come before map_port writes and before
        // the form looks up its port. The real user settings stay untouched.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.file(QStringLiteral("config")));
        map_port(dir.file(QStringLiteral("gps")));
        start_socat();
        // A failed ASSERT in start_socat leaves only that helper, so these lines still run;
        // googletest then skips the test body.
        env.start_dir = dir.path();
        env.set(QStringLiteral("radiocpnum"), 3);
    }
    void TearDown() override
    {
        // The form goes first because it was given the address of env and may hold the port open.
        // The close_all calls then clear process-wide state that would otherwise reach the next
        // test.
        form.reset();
        stop_socat();
        shell::dbc_workspace::instance().close_all();
        db::alias_registry::instance().close_all();
        db::database::close_all();
    }
    // Ties port number 3, the radiocpnum set in SetUp, to a device path. A later call replaces the
    // path, as the test with the missing device does. sync writes the file at once.
    void map_port(const QString& device)
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Qaltin"), QStringLiteral("qaltin"));
        s.setValue(QStringLiteral("soros_portok/3"), device);
        s.sync();
    }
    void start_socat()
    {
        socat = std::make_unique<QProcess>();
        socat->setProcessChannelMode(QProcess::ForwardedChannels);
        socat->start(QStringLiteral("socat"),
                     {QStringLiteral("-d"), QStringLiteral("-d"),
                      QStringLiteral("pty,raw,echo=0,link=%1").arg(dir.file(QStringLiteral("gps"))),
                      QStringLiteral("pty,raw,echo=0,link=%1").arg(dir.file(QStringLiteral("peer")))});
        ASSERT_TRUE(socat->waitForStarted(5000)) << "socat is a test package and must be installed";
        // A started process has not necessarily made its links yet, and opening peer before they
        // exist would fail. The wait ends as soon as both are there.
        ASSERT_TRUE(QTest::qWaitFor([this] {
            return QFileInfo::exists(dir.file(QStringLiteral("gps"))) && QFileInfo::exists(dir.file(QStringLiteral("peer")));
        }, 5000));
        peer = std::make_unique<QFile>(dir.file(QStringLiteral("peer")));
        // Unbuffered passes each write on at once, which send needs to deliver its pieces
        // separately.
        ASSERT_TRUE(peer->open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    }
    void stop_socat()
    {
        peer.reset();
        if (socat && socat->state() != QProcess::NotRunning) {
            socat->kill();
            socat->waitForFinished(5000);
        }
        socat.reset();
    }
    void open_form()
    {
        // The callback turns an event into one text such as F_MOV/RxNewMess, so a test can count
        // and compare events. env is passed by address and must outlive the form.
        form = std::make_unique<qibloz_modemvezerlo>(nullptr, QStringLiteral("NORMAL"),
                                                     [this](const QString& o, const QString& e) { events << o + u'/' + e; }, &env);
        form->show();
    }
    template <typename W>
    W* control(const char* name)
    {
        return form->findChild<W*>(QString::fromLatin1(name));
    }
    // Cuts the bytes into chunks whose sizes repeat through pieces, so a sentence can break at any
    // place. The last chunk is what is left: 33 bytes in sevens go out as 7, 7, 7, 7 and 5. The
    // list must not be empty and its sizes must be positive, or the loop would not advance.
    void send(const QByteArray& bytes, const QList<int>& pieces = {1000})
    {
        qsizetype at = 0;
        for (int i = 0; at < bytes.size(); ++i) {
            const int n = pieces[i % pieces.size()];
            ASSERT_EQ(peer->write(bytes.mid(at, n)), std::min<qsizetype>(n, bytes.size() - at));
            at += n;
            // Runs the event loop, so the form gets a chance to read this chunk before the next is
            // written.
            QTest::qWait(5);
        }
    }
    QString db_file() const { return db::container_path(env.dir_path(QStringLiteral("datadir")), QStringLiteral("qibloz")); }
    // A missing database, a failed query and an empty result all give an invalid QVariant, which
    // is null and converts to 0. That lets rows be polled before the form has stored anything.
    QVariant value(const QString& sql) const
    {
        auto db = db::database::open(db_file(), db::database::mode::existing);
        auto q = db ? db->exec(sql) : result<QSqlQuery>::failure(db.error());
        return q && q->next() ? q->value(0) : QVariant();
    }
    qint64 rows(const char* table) const { return value(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table))).toLongLong(); }

    qaltin::testing::temp_dir dir;
    kornyezet env = qibloz_kornyezet();
    std::unique_ptr<QProcess> socat;
    std::unique_ptr<QFile> peer;
    std::unique_ptr<qibloz_modemvezerlo> form;
    QStringList events;
};

// NMEA writes degrees and minutes together: 4728.1234 is 47 degrees and 28.1234 minutes, about
// 47.4687 north, and 01903.4567 is about 19.0576 east.
const QByteArray budapest = QByteArrayLiteral("$GPGLL,4728.1234,N,01903.4567,E\r\n");
const QByteArray west_of_the_grid = QByteArrayLiteral("$GPGLL,4700.0000,N,01400.0000,E\r\n");

// Appends the sum of the 18 fixed bytes modulo 256 and then 0xFF. The cast counts each byte as 0
// to 255 even where char is signed. Here the sum is 706, which leaves 706 - 512 = 194.
QByteArray frame3()
{
    QByteArray f("#\xCA\x01\x01\x01\x12\xAB\x09\x03\x08\x2F\x1E\x0C\x22\x13\x03\x2D\x43", 18);
    int sum = 0;
    for (char c : f)
        sum += quint8(c);
    return f + char(sum % 256) + char(0xFF);
}

}  // namespace

TEST_F(modem_form, sentences_and_frames_in_awkward_pieces_are_stored_and_shown)
{
    ui::message_recorder rec;
    open_form();
    control<QLineEdit>("radiokod")->setText(QStringLiteral("12"));
    // setText does not emit editingFinished, so the signal is sent by hand to bring about the
    // padding to four digits.
    Q_EMIT control<QLineEdit>("radiokod")->editingFinished();
    EXPECT_EQ(control<QLineEdit>("radiokod")->text(), QStringLiteral("0012"));
    control<QPushButton>("pb_datainp")->click();
    ASSERT_TRUE(form->port().isOpen()) << (rec.messages().isEmpty() ? std::string() : rec.messages()[0].text.toStdString());
    // Each round holds one sentence to be stored, one frame and one sentence off the grid, cut at
    // 1, 7 or 29 bytes. The three rounds give 3 rows and the mixed send below adds 2, hence the 5
    // expected.
    for (const QList<int>& pieces : {QList<int>{1}, QList<int>{7}, QList<int>{29}})
        send(budapest + frame3() + west_of_the_grid, pieces);
    send(budapest + frame3() + budapest, {1, 7, 29});
    ASSERT_TRUE(QTest::qWaitFor([this] { return rows("uzenet") >= 5; }, 5000)) << rows("uzenet");
    // The wait above ends at the fifth row; this pause gives a surplus row time to turn up before
    // the exact count.
    QTest::qWait(100);
    EXPECT_EQ(rows("uzenet"), 5) << "three pieces' Budapest sentences and two at the end; west of the grid is not stored";
    // DISTINCT folds equal rows into one, so the comparison holds only if all five carry the same
    // values. cb_gpsmeres was not ticked, hence no service and szolgid -1.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(DISTINCT radiokod || tipus || irany || esemeny || '/' || szolgid) FROM uzenet"))
                  .toString(),
              QStringLiteral("0012GIGPS/-1"));
    EXPECT_GT(value(QStringLiteral("SELECT min(eovy) FROM uzenet")).toDouble(), 350000);
    EXPECT_TRUE(control<QPlainTextEdit>("edit_data")->toPlainText().contains(QStringLiteral("Rádiókód: 12AB")));
    EXPECT_EQ(events.size(), 5);
    EXPECT_EQ(events.value(0), QStringLiteral("F_MOV/RxNewMess"));
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(modem_form, start_opens_a_service_and_stop_closes_the_port_and_ends_it)
{
    ui::message_recorder rec;
    open_form();
    // The tick makes Start open a service. With idokoz at 0 the button stays usable after the
    // start and becomes SavePoz, which stores the current point on demand.
    control<QCheckBox>("cb_gpsmeres")->setChecked(true);
    control<QSpinBox>("idokoz")->setValue(0);
    control<QPushButton>("pb_datainp")->click();
    ASSERT_TRUE(form->port().isOpen());
    EXPECT_EQ(form->service_id(), 1);
    EXPECT_EQ(control<QPushButton>("pb_datainp")->text(), QStringLiteral("SavePoz"));
    send(budapest);
    ASSERT_TRUE(QTest::qWaitFor([this] { return rows("uzenet") == 1; }, 5000));
    control<QPushButton>("pb_datainp")->click();  // SavePoz stores the point again
    EXPECT_EQ(rows("uzenet"), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(szolgid) FROM uzenet")).toString(), QStringLiteral("1,1"));

    {
        QSerialPort other;
        other.setPortName(dir.file(QStringLiteral("gps")));
        EXPECT_FALSE(other.open(QIODevice::ReadWrite)) << "the running form holds the port";
    }
    control<QPushButton>("pb_datainp_end")->click();
    EXPECT_FALSE(form->port().isOpen());
    {
        // The block is needed: this object really opens the port and has to release it before
        // Start opens it again below.
        QSerialPort other;
        other.setPortName(dir.file(QStringLiteral("gps")));
        EXPECT_TRUE(other.open(QIODevice::ReadWrite)) << "the port is let go: " << other.errorString().toStdString();
    }
    EXPECT_EQ(form->service_id(), -1);
    EXPECT_EQ(control<QPushButton>("pb_datainp")->text(), QStringLiteral("Start"));
    // A missing row would read as null too, so this asks for both the service row and its filled
    // stoptime.
    EXPECT_FALSE(value(QStringLiteral("SELECT stoptime FROM szolgalat WHERE szolgid = 1")).isNull());
    control<QPushButton>("pb_datainp")->click();
    ASSERT_TRUE(form->port().isOpen());
    EXPECT_EQ(form->service_id(), 2);
    EXPECT_EQ(rows("szolgalat"), 2);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(modem_form, without_the_save_right_start_says_so_and_records_nothing)
{
    for (int jog : {0, 1}) {
        shell::app_context ctx;
        ctx.cur_user.jog = jog;
        ui::message_recorder rec;
        open_form();
        control<QCheckBox>("cb_gpsmeres")->setChecked(true);
        control<QSpinBox>("idokoz")->setValue(0);
        control<QPushButton>("pb_datainp")->click();
        ASSERT_EQ(rec.messages().size(), 1) << jog;
        EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Bocsi"));
        EXPECT_FALSE(form->port().isOpen()) << jog;
        EXPECT_EQ(form->service_id(), -1);
        EXPECT_EQ(form->port_state(), QString());
        EXPECT_EQ(control<QPushButton>("pb_datainp")->text(), QStringLiteral("Start"));
        // The form is a member of the fixture and would outlive ctx and rec, which end with each
        // pass.
        form.reset();
    }
    EXPECT_EQ(rows("szolgalat"), 0);
    EXPECT_EQ(rows("uzenet"), 0);
}

TEST_F(modem_form, the_timer_stores_one_row_a_tick_over_a_steady_stream)
{
    ui::message_recorder rec;
    open_form();
    control<QCheckBox>("cb_gpsmeres")->setChecked(true);
    control<QSpinBox>("idokoz")->setValue(1);
    control<QPushButton>("pb_datainp")->click();
    ASSERT_TRUE(form->port().isOpen());
    EXPECT_FALSE(control<QPushButton>("pb_datainp")->isEnabled());
    // Feeds 35 sentences over about 3.7 seconds, 5 ms in send and 100 ms here per round. Rows are
    // then compared with the ticks, not with the 35 sentences, because a received sentence must
    // not store a row by itself while the timer runs.
    for (int i = 0; i < 35; ++i) {
        send(budapest);
        QTest::qWait(100);
    }
    control<QPushButton>("pb_datainp_end")->click();
    const qsizetype ticks = rec.statuses().count(QStringLiteral("Timer esemény történt"));
    EXPECT_GE(ticks, 2);
    EXPECT_GE(rows("uzenet"), ticks - 1) << "a tick before the first position stores nothing";
    EXPECT_LE(rows("uzenet"), ticks);
    EXPECT_TRUE(control<QPushButton>("pb_datainp")->isEnabled());
}

TEST_F(modem_form, a_device_that_does_not_exist_is_told_and_starts_no_service)
{
    // The pair is still running, but port 3 now points to a name without a link. A service may be
    // recorded only after the port has opened, so szolgalat must stay empty.
    map_port(dir.file(QStringLiteral("nincs")));
    ui::message_recorder rec;
    open_form();
    control<QCheckBox>("cb_gpsmeres")->setChecked(true);
    control<QPushButton>("pb_datainp")->click();
    EXPECT_FALSE(form->port().isOpen());
    EXPECT_TRUE(form->port_state().isEmpty());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("A(z) 3. soros port (") + dir.file(QStringLiteral("nincs"))))
        << rec.messages()[0].text.toStdString();
    EXPECT_EQ(rows("szolgalat"), 0);
}

TEST_F(modem_form, settings_that_do_not_parse_are_refused_by_name)
{
    // The x stands where the usable setting 9600,n,8,1 has its parity letter. The message must
    // quote the whole text, so the user can see which setting is meant.
    env.set(QStringLiteral("radiocpset"), QStringLiteral("9600,x,8,1"));
    ui::message_recorder rec;
    open_form();
    control<QPushButton>("pb_datainp")->click();
    EXPECT_FALSE(form->port().isOpen());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("„9600,x,8,1”")));
}

TEST_F(modem_form, closing_while_running_ends_the_service_and_closes_the_port)
{
    ui::message_recorder rec;
    open_form();
    control<QCheckBox>("cb_gpsmeres")->setChecked(true);
    control<QPushButton>("pb_datainp")->click();
    ASSERT_TRUE(form->port().isOpen());
    // The window is closed without the stop button, so the form itself has to end the service and
    // release the port, its tables and the database.
    form->close();
    EXPECT_FALSE(form->port().isOpen());
    EXPECT_FALSE(value(QStringLiteral("SELECT stoptime FROM szolgalat WHERE szolgid = 1")).isNull());
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("uzenet")));
    EXPECT_EQ(shell::dbc_workspace::instance().find_named(QStringLiteral("qibloz")), nullptr)
        << "no container was current before: the tracking database is closed";
}

TEST_F(modem_form, both_looks_fit_the_screen_with_their_captions)
{
    ui::message_recorder rec;
    for (const char* mode : {"NORMAL", "GPS"}) {
        form = std::make_unique<qibloz_modemvezerlo>(nullptr, QString::fromLatin1(mode), nullptr, &env);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        const bool gps = QByteArray(mode) == "GPS";
        EXPECT_EQ(form->windowTitle(), gps ? QStringLiteral("Közvetlen GPS mérés") : QStringLiteral("Rádió modem vezérlése soros porton keresztül"));
        EXPECT_EQ(form->palette().color(QPalette::Window) == QColor(255, 255, 128), gps);
        EXPECT_LE(form->width(), 1366);
        EXPECT_LE(form->height(), 768);
        for (const char* name : {"lb_pr_ceg_nev", "radiokod", "idokoz", "get_portnum", "get_portset", "szolgid", "megjegyzes",
                                 "edit_data", "cb_gpsmeres", "pb_datainp", "pb_datainp_end", "pb_view", "pb_esc"}) {
            QWidget* w = form->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(w, nullptr) << name;
            EXPECT_TRUE(w->isVisible()) << name;
            // geometry is relative to a control's parent, so this check fits controls placed
            // directly on the form.
            EXPECT_TRUE(form->rect().contains(w->geometry())) << name;
        }
        EXPECT_EQ(control<QSpinBox>("get_portnum")->value(), 3);
        EXPECT_EQ(form->worker().jog, 63) << "alone, the form has every right";
        EXPECT_EQ(control<QLineEdit>("get_portset")->text(), QStringLiteral("9600,n,8,1"));
        if (const QString shots = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR"); !shots.isEmpty()) {
            EXPECT_TRUE(form->grab().save(QDir(shots).filePath(QStringLiteral("qibloz_modemvezerlo_%1.png").arg(QString::fromLatin1(mode)))));
        }
        form.reset();
    }
}

TEST_F(modem_form, the_route_is_drawn_on_the_map_while_it_is_shown)
{
    maps::register_forms();
    // The map keeps its own settings in the program's work directory.
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("tmp")));
    // The destructor also runs when an ASSERT leaves the test early, so the work directory is
    // restored before the fixture removes the temporary one.
    struct back_home {
        QString dir;
        ~back_home() { QDir::setCurrent(dir); }
    } home{here};
    ui::message_recorder rec;
    open_form();
    control<QPushButton>("pb_view")->click();
    ASSERT_TRUE(form->mapview());
    ASSERT_NE(form->mapwindow(), nullptr);
    ASSERT_TRUE(form->mapwindow()->is_open());
    ASSERT_TRUE(form->route().is_open());
    control<QPushButton>("pb_view")->click();  // shown already: only a bell
    EXPECT_TRUE(form->mapwindow()->is_open());
    EXPECT_EQ(form->eventinterface(QStringLiteral("F_MAP"), QStringLiteral("PRN_GET_FELIRAT")).toString(), QStringLiteral("Útvonal térkép"));

    control<QPushButton>("pb_datainp")->click();
    send(budapest);
    ASSERT_TRUE(QTest::qWaitFor([this] { return rows("uzenet") == 1; }, 5000));
    maps::terkep2_map* map = form->mapwindow()->map();
    ASSERT_NE(map, nullptr);
    maps::terkep_objektum* marker = map->marker(QStringLiteral("DirectGpsPoz"));
    ASSERT_NE(marker, nullptr);
    // The marker has to follow the position just received; a difference of up to 1 in each
    // coordinate is allowed.
    EXPECT_NEAR(marker->eovx, form->current_point().eovx, 1);
    EXPECT_NEAR(marker->eovy, form->current_point().eovy, 1);

    // The table name is taken while the route is still open. The context menu request ends the map
    // view, and the route's table must then be gone from the database in tmpdir.
    const QString table = form->route().table();
    Q_EMIT control<QPushButton>("pb_view")->customContextMenuRequested(QPoint(1, 1));
    EXPECT_FALSE(form->mapview());
    EXPECT_FALSE(form->route().is_open());
    EXPECT_FALSE(db::database::open(db::directory_tables_path(env.dir_path(QStringLiteral("tmpdir"))))->table_exists(table));
    for (const auto& m : rec.messages())
        ADD_FAILURE() << m.text.toStdString();
}
