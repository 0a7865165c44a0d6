// An import killed in the middle of a list of exchange files: a child process imports two
// files a round through the import run itself and is killed with SIGKILL at a random one of
// its writes. After every kill the registry passes SQLite's integrity check, every network of
// a file is there whole (its stations, cells and frequencies) or not at all, nothing is left
// without its owner, and every round the child had finished is there.
// An export killed over an older file: a child exports the registry over the same target a
// round after another and is killed at each write of the file's own bytes, before and after
// its rename, and at random ones of its database writes; the target is always a whole file,
// the older one or the new one, every database passes the integrity check, and the part a
// killed run left is replaced by the next export, never taken for its output.

#include "registry_test_env.h"

#include "station/exchange/export_control.h"
#include "station/exchange/import_control.h"

#include "common/kill_point.h"
#include "common/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace qaltin;
using namespace qaltin::station;

namespace {

constexpr int files_per_round = 2;
constexpr int stations_per_file = 2;
constexpr int kills_wanted = 30;
// Networks in the registry an export is killed over: enough for a file of several blocks.
constexpr int export_networks = 160;

void point_the_registry(shell::app_context& ctx, const QString& root)
{
    ctx.radioenv.set_default();
    ctx.radioenv.qev_datadir = root + QStringLiteral("data/");
    ctx.radioenv.qev_refdir = root + QStringLiteral("ref/");
    ctx.radioenv.tmpdir = root + QStringLiteral("tmp/");
    ctx.radioenv.start_dir = root;
    ctx.radioenv.dbc_verzioszam_qev = shell::qev_program_version;
    ctx.cur_user.jog = 63;
}

// A file of one network named by its document number, with its stations, each with a
// transmitter on its own frequency.
QByteArray network_file(const QString& number)
{
    QString stations;
    for (int s = 1; s <= stations_per_file; ++s)
        stations += QStringLiteral("<STATION><TCS_NAME>Állomás %1</TCS_NAME><TCS_STATION_IDENT>%1</TCS_STATION_IDENT>"
                                   "<TRANSMITTER><EQP_EQUIP_NAME>Adó %1</EQP_EQUIP_NAME><FREQUENCY><EFL_FREQ>%2</EFL_FREQ>"
                                   "</FREQUENCY></TRANSMITTER></STATION>\n")
                        .arg(s)
                        .arg(450000000 + s * 100000);
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SPECTRAEXCHANGE version=\"2.61.0\" "
                           "xmlns=\"http://www.lstelcom.com/Schema/SPECTRAexchange\">\n<APPLICATION><SV_SV_ID>3</SV_SV_ID>"
                           "<AP_REF_NUMBER>%1</AP_REF_NUMBER>\n")
                .arg(number)
            + stations + QStringLiteral("</APPLICATION>\n</SPECTRAEXCHANGE>\n"))
        .toUtf8();
}

QString document(qint64 round, int file) { return QStringLiteral("K%1-%2").arg(round).arg(file); }

class crash_import : public ::testing::Test {
protected:
    crash_import()
        : dir_(QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/qaltin-crash-XXXXXX")
                                                                  : QDir::tempPath() + QStringLiteral("/qaltin-crash-XXXXXX"))
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root = dir_.path() + u'/';
        point_the_registry(ctx, root);
    }
    void TearDown() override { shell::dbc_workspace::instance().close_all(); }
    qint64 scalar(const db::database& db, const QString& sql, const QVariantList& binds = {})
    {
        auto q = db.exec(sql, binds);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    // The registry as the next start of the program finds it.
    void check_registry(const QList<QByteArray>& finished)
    {
        const db::database db = *db::database::open(db::container_path(root + QStringLiteral("data"), QStringLiteral("qorqev")));
        auto ic = db.exec(QStringLiteral("PRAGMA integrity_check"));
        ASSERT_TRUE(ic && ic->next());
        ASSERT_EQ(ic->value(0).toString(), QStringLiteral("ok"));
        // Every network whole: its stations, each with its cell and frequency.
        auto n = db.exec(QStringLiteral("SELECT halozatid, okiratszam FROM halozat"));
        ASSERT_TRUE(n.ok());
        while (n->next()) {
            const QVariant id = n->value(0);
            const std::string name = n->value(1).toString().toStdString();
            EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM site WHERE halozatid = ?"), {id}), stations_per_file) << name;
            EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM cella c JOIN site s ON s.siteid = c.siteid WHERE s.halozatid = ?"), {id}),
                      stations_per_file)
                << name;
            EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM frekvencia f JOIN cella c ON c.cellaid = f.cellaid JOIN site s "
                                                "ON s.siteid = c.siteid WHERE s.halozatid = ?"),
                             {id}),
                      stations_per_file)
                << name;
        }
        // Nothing without its owner.
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM site WHERE halozatid NOT IN (SELECT halozatid FROM halozat)")), 0);
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM cella WHERE siteid NOT IN (SELECT siteid FROM site)")), 0);
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM frekvencia WHERE cellaid NOT IN (SELECT cellaid FROM cella)")), 0);
        // What the child had finished importing before it was killed, each once.
        for (const QByteArray& line : finished) {
            const QList<QByteArray> w = line.split(' ');
            ASSERT_TRUE(w.size() == 2 && w[0] == "I") << line.toStdString();
            for (int f = 1; f <= files_per_round; ++f)
                EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM halozat WHERE okiratszam = ?"), {document(w[1].toLongLong(), f)}), 1)
                    << line.toStdString();
        }
    }

    // Every database file of the run passes SQLite's integrity check.
    void check_databases()
    {
        QDirIterator it(root, {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
        int checked = 0;
        while (it.hasNext()) {
            const QString file = it.next();
            const auto db = db::database::open(file);
            ASSERT_TRUE(db.ok()) << file.toStdString() << ": " << db.error().toStdString();
            auto ic = db->exec(QStringLiteral("PRAGMA integrity_check"));
            ASSERT_TRUE(ic && ic->next()) << file.toStdString();
            EXPECT_EQ(ic->value(0).toString(), QStringLiteral("ok")) << file.toStdString();
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }

    QTemporaryDir dir_;
    QString root;
    shell::app_context ctx;
    ui::message_recorder rec;
};

}  // namespace

// Runs in a child process only: imports its rounds' lists of files until it is killed (or its
// rounds are done), and says after each round that its files landed.
TEST(crash_import_child, imports_in_a_loop)
{
    const QString root = qEnvironmentVariable("QALTIN_CRASH_IMPORT_DIR");
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of killed_imports_leave_whole_files";
    const qint64 first = qEnvironmentVariableIntValue("QALTIN_CRASH_IMPORT_FIRST");
    qaltin::testing::install_kill_point();
    ui::message_recorder rec(ui::id_yes);
    shell::app_context ctx;
    point_the_registry(ctx, root);
    // A kill falls within the first rounds: a few more are laid down than it can reach.
    const qint64 last = first + std::min(qaltin::testing::child_rounds(), 10) - 1;
    // The files are laid down before the counting starts: only the import's writes are killed.
    QStringList lists;
    const QString in = root + QStringLiteral("in/");
    ASSERT_TRUE(QDir().mkpath(in));
    for (qint64 round = first; round <= last; ++round) {
        QStringList files;
        for (int f = 1; f <= files_per_round; ++f) {
            const QString path = in + document(round, f) + QStringLiteral(".xml");
            ASSERT_TRUE(qaltin::testing::write_file(path, network_file(document(round, f))));
            files << path;
        }
        lists << files.join(QStringLiteral("\r\n"));
    }
    shell::dolgozo worker;
    worker.jog = 63;
    worker.uid = 7;
    qaltin::testing::start_kill_count();
    for (qint64 round = first; round <= last; ++round) {
        exchange::import_request r;
        r.rb_xmlfile_multiinput = 2;
        r.xmlfile_multi = lists[int(round - first)];
        r.qevurhdir = root + QStringLiteral("data");
        r.env = ctx.radioenv;
        r.worker = worker;
        const exchange::import_run run = exchange::ctrl_import_xmlfile(r);
        ASSERT_TRUE(run.ok);
        ASSERT_EQ(run.imported.size(), files_per_round) << (rec.messages().isEmpty() ? std::string() : rec.messages().last().text.toStdString());
        std::printf("I %lld\n", static_cast<long long>(round));
        std::fflush(stdout);
    }
    qaltin::testing::end_kill_count();
}

TEST_F(crash_import, killed_imports_leave_whole_files)
{
    // The registry exists before the first child starts, as on a machine in use.
    {
        registry_session session(QStringLiteral("kp_"));
        ASSERT_TRUE(session.open(ctx.radioenv));
    }
    shell::dbc_workspace::instance().close_all();

    const quint32 seed = qaltin::testing::test_seed();
    SCOPED_TRACE("random seed " + std::to_string(seed) + " (QALTIN_TEST_SEED)");
    QRandomGenerator random(seed);
    const QString child = QStringLiteral("crash_import_child.*");
    const QString dir = QStringLiteral("QALTIN_CRASH_IMPORT_DIR=") + root;
    const auto first = [](qint64 run) -> QString {
        return QStringLiteral("QALTIN_CRASH_IMPORT_FIRST=") + QString::number(run * 100000);
    };
    // The kills fall anywhere within the first two rounds of imports; the rounds counted land
    // in the registry as its first networks.
    const auto counted = qaltin::testing::changes_in_rounds(child, {dir, first(0)}, 2);
    ASSERT_TRUE(counted.ok()) << counted.error().toStdString();
    const qint64 changes = *counted;
    check_registry({"I 0", "I 1"});
    int kills = 0;
    int kills_after_a_round = 0;
    while (kills < kills_wanted && !HasFailure()) {
        ++kills;
        const qint64 kill_at = 1 + qint64(random.bounded(quint32(changes)));
        SCOPED_TRACE("kill " + std::to_string(kills) + " at change " + std::to_string(kill_at) + " of " + std::to_string(changes));
        const auto lines = qaltin::testing::killed_child_lines(child, {dir, first(kills)}, kill_at);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        if (!lines->isEmpty())
            ++kills_after_a_round;
        check_registry(*lines);
    }
    std::printf("%d kills among %lld changes, %d kills after a finished round\n", kills, static_cast<long long>(changes),
                kills_after_a_round);
}

namespace {

// Each round's file says its round in its writing time.
QDateTime written_at(qint64 round) { return QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(round); }

}  // namespace

// Runs in a child process only: exports the registry over the same target until it is killed
// (or its rounds are done), and says after each round that its file stands.
TEST(crash_export_child, exports_in_a_loop)
{
    const QString root = qEnvironmentVariable("QALTIN_CRASH_EXPORT_DIR");
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of killed_exports_leave_a_whole_file";
    const qint64 first = qEnvironmentVariableIntValue("QALTIN_CRASH_EXPORT_FIRST");
    qaltin::testing::install_kill_point();
    ui::message_recorder rec(ui::id_yes);
    shell::app_context ctx;
    point_the_registry(ctx, root);
    registry_session session(QStringLiteral("ke_"));
    ASSERT_TRUE(session.open(ctx.radioenv));
    qaltin::testing::start_kill_count();
    const qint64 last = first + std::min(qaltin::testing::child_rounds(), 1000) - 1;
    for (qint64 round = first; round <= last; ++round) {
        exchange::export_request r;
        r.xmlfile = root + QStringLiteral("out.xml");
        r.tmpdir = root + QStringLiteral("tmp/");
        r.today = QDate(2026, 1, 1);
        r.clock = [round] { return written_at(round); };
        const exchange::export_run run = exchange::ctrl_export_xmlfile(session.db(), r);
        ASSERT_TRUE(run.ok) << (run.boxes.isEmpty() ? std::string() : run.boxes.last().text.toStdString());
        std::printf("E %lld\n", static_cast<long long>(round));
        std::fflush(stdout);
    }
    qaltin::testing::end_kill_count();
}

TEST_F(crash_import, killed_exports_leave_a_whole_file)
{
    // A registry whose file takes several blocks of writes, and an older file at the target.
    {
        shell::dolgozo worker;
        worker.jog = 63;
        QStringList files;
        for (int f = 1; f <= export_networks; ++f) {
            files << root + QStringLiteral("in%1.xml").arg(f);
            ASSERT_TRUE(qaltin::testing::write_file(files.last(), network_file(document(0, f))));
        }
        exchange::import_request r;
        r.rb_xmlfile_multiinput = 2;
        r.xmlfile_multi = files.join(QStringLiteral("\r\n"));
        r.qevurhdir = root + QStringLiteral("data");
        r.env = ctx.radioenv;
        r.worker = worker;
        ASSERT_EQ(exchange::ctrl_import_xmlfile(r).imported.size(), export_networks);
    }
    shell::dbc_workspace::instance().close_all();
    const QString target = root + QStringLiteral("out.xml");
    const QString part = target + QStringLiteral(".part");
    ASSERT_TRUE(qaltin::testing::write_file(target, "régi"));

    const quint32 seed = qaltin::testing::test_seed();
    SCOPED_TRACE("random seed " + std::to_string(seed) + " (QALTIN_TEST_SEED)");
    QRandomGenerator random(seed);
    const QString child = QStringLiteral("crash_export_child.*");
    const QString dir = QStringLiteral("QALTIN_CRASH_EXPORT_DIR=") + root;
    const auto first = [](qint64 run) -> QString {
        return QStringLiteral("QALTIN_CRASH_EXPORT_FIRST=") + QString::number(run * 100000);
    };
    // The first run lays down the work tables; the changes are counted on the second, as every
    // later child finds the files.
    ASSERT_TRUE(qaltin::testing::changes_in_rounds(child, {dir, first(0)}, 1).ok());
    const auto counted = qaltin::testing::count_changes(child, {dir, first(0)}, 2);
    ASSERT_TRUE(counted.ok()) << counted.error().toStdString();
    const qint64 changes = counted->all;
    const QByteArray whole = qaltin::testing::read_file(target);
    ASSERT_TRUE(whole.endsWith("</SPECTRAEXCHANGE>\r\n"));
    ASSERT_EQ(whole.count("<APPLICATION"), export_networks);
    EXPECT_FALSE(QFileInfo::exists(part));
    // Each file: its blocks of bytes (several), the rename's eve and its morrow; two rounds.
    ASSERT_GE(counted->of_files.size(), 2 * (2 + 2)) << whole.size() << " bytes";
    // Every change of the file itself, then random ones among all.
    QList<qint64> kill_points = counted->of_files;
    while (kill_points.size() < counted->of_files.size() + kills_wanted)
        kill_points << 1 + qint64(random.bounded(quint32(changes)));
    // The body of every export is the same registry's: files differ only in their time.
    const auto body = [](const QByteArray& file) { return file.mid(file.indexOf("<SPECTRAEXCHANGE")); };
    const QByteArray stale = "félbemaradt";
    int kills = 0;
    int half_files = 0;
    for (const qint64 kill_at : kill_points) {
        if (HasFailure())
            break;
        ++kills;
        SCOPED_TRACE("kill " + std::to_string(kills) + " at change " + std::to_string(kill_at) + " of " + std::to_string(changes));
        // A part a killed run left is never the next run's output: marked, it would show.
        if (QFileInfo::exists(part)) {
            ++half_files;
            QFile f(part);
            ASSERT_TRUE(f.open(QIODevice::Append));
            ASSERT_EQ(f.write(stale), stale.size());
        }
        const QByteArray before = qaltin::testing::read_file(target);
        const auto lines = qaltin::testing::killed_child_lines(child, {dir, first(kills)}, kill_at);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        QList<QByteArray> finished = *lines;
        const bool at_file = finished.removeAll("file change " + QByteArray::number(kill_at)) > 0;
        if (kills <= counted->of_files.size()) {
            EXPECT_TRUE(at_file) << "the change counted as a write of the file was another";
        }
        const QByteArray after = qaltin::testing::read_file(target);
        EXPECT_FALSE(after.contains(stale));
        if (finished.isEmpty()) {
            // Killed before its first file stood: the older file as it was, or the new one whole.
            EXPECT_TRUE(after == before || body(after) == body(whole)) << after.left(200).toStdString();
        } else {
            // It had finished a file: that one stands whole, or a newer one whole.
            EXPECT_EQ(body(after), body(whole)) << after.left(200).toStdString();
        }
        check_databases();
    }
    // The next export after the last kill leaves its file alone, whole, with no part beside it.
    ASSERT_TRUE(qaltin::testing::changes_in_rounds(child, {dir, first(kills + 1)}, 1).ok());
    EXPECT_EQ(body(qaltin::testing::read_file(target)), body(whole));
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_GT(half_files, 0) << "no kill left a part behind";
    std::printf("%d kills among %lld changes, %d of them at the file's own, %d left a part\n", kills,
                static_cast<long long>(changes), int(counted->of_files.size()), half_files);
}
