// A first start killed while it lays down its files: a child process lays down start
// directories one after the other, as a first start does (the setup table, then the
// directories and their tables), and is killed with SIGKILL at a random one of its writes.
// Every file found under its own name is whole, every directory the child had finished has
// all its files, and the next start in any of them finishes the job and leaves no draft behind.

#include "shell/app_context.h"
#include "shell/startup_tables.h"

#include "common/kill_point.h"
#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>

using namespace qaltin;
using namespace qaltin::shell;

namespace {

constexpr int kills_wanted = 25;

// The files of a start directory and the tables each must hold.
struct start_file {
    const char* dir;
    QStringList tables;
};

const QList<start_file>& start_files()
{
    static const QList<start_file> files = {
        {"", {"radioini"}},
        {"tmp", {"metszet", "metszeth", "mrzav", "musorc", "musorh", "ppt", "ppth", "qorurhpp"}},
        {"refdbf", {"ant"}},
        {"musordbf", {"mradqor"}},
        {"isatdbf", {"mainunit", "uzenet"}},
    };
    return files;
}

// What a start does with its start directory before the main window: the setup read (and
// made when missing), then the directories and their tables. Empty when it went through.
QString lay_down(const QString& start_dir)
{
    ui::message_recorder rec;
    app_context ctx;
    ctx.paths = public_paths{};
    ctx.paths->start_dir = start_dir;
    ctx.radioenv.start_dir = start_dir;
    if (ctx.radioenv.inic_load() != u"OK")
        return QStringLiteral("setup: ") + ctx.radioenv.last_open_error();
    ctx.radioenv.set_publicenv();
    const outcome r = kezd_check(*ctx.paths);
    return r ? QString() : r.error();
}

QString tables_file(const QString& start_dir, const start_file& f)
{
    return db::directory_tables_path(QDir(start_dir).filePath(QString::fromLatin1(f.dir)));
}

// Every file under its own name is whole and holds all its tables; with `all`, every file is
// there.
void expect_whole_files(const QString& start_dir, bool all)
{
    for (const start_file& f : start_files()) {
        const QString path = tables_file(start_dir, f);
        SCOPED_TRACE(path.toStdString());
        if (!QFileInfo::exists(path)) {
            EXPECT_FALSE(all);
            continue;
        }
        auto db = db::database::open(path, db::database::mode::existing);
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        auto ic = db->exec(QStringLiteral("PRAGMA integrity_check"));
        ASSERT_TRUE(ic && ic->next());
        EXPECT_EQ(ic->value(0).toString(), QStringLiteral("ok"));
        EXPECT_EQ(db->tables(), f.tables);
    }
}

QStringList drafts_under(const QString& start_dir)
{
    QStringList found;
    QDirIterator it(start_dir, {QStringLiteral("*-new")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

}  // namespace

// Runs in a child process only: lays down start directories 1, 2, … under the directory it
// is given until it is killed (or its rounds are done), and says after each that it is done.
TEST(killed_start_child, lays_down_start_directories)
{
    const QString root = qEnvironmentVariable("QALTIN_KILLED_START_DIR");
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of a_killed_first_start_leaves_whole_files";
    qaltin::testing::install_kill_point();
    qaltin::testing::start_kill_count();
    for (int round = 1, rounds = qaltin::testing::child_rounds(); round <= rounds; ++round) {
        const QString dir = QDir(root).filePath(QString::number(round));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString failed = lay_down(dir);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        std::printf("done %d\n", round);
        std::fflush(stdout);
    }
    qaltin::testing::end_kill_count();
}

TEST(killed_start, a_killed_first_start_leaves_whole_files)
{
    const quint32 seed = qaltin::testing::test_seed();
    SCOPED_TRACE("random seed " + std::to_string(seed) + " (QALTIN_TEST_SEED)");
    QRandomGenerator random(seed);
    const QString child = QStringLiteral("killed_start_child.*");
    const auto start_dir = [](const qaltin::testing::temp_dir& root) -> QString {
        return QStringLiteral("QALTIN_KILLED_START_DIR=") + root.path();
    };
    // The kills fall anywhere within the first three start directories.
    qint64 changes = 0;
    {
        qaltin::testing::temp_dir root;
        const auto counted = qaltin::testing::changes_in_rounds(child, {start_dir(root)}, 3);
        ASSERT_TRUE(counted.ok()) << counted.error().toStdString();
        changes = *counted;
        for (const char* round : {"1", "2", "3"})
            expect_whole_files(root.file(QString::fromLatin1(round)), true);
    }
    int kills_amid_a_start = 0;
    int drafts_left = 0;
    for (int kill = 1; kill <= kills_wanted && !HasFailure(); ++kill) {
        const qint64 kill_at = 1 + qint64(random.bounded(quint32(changes)));
        SCOPED_TRACE("kill " + std::to_string(kill) + " at change " + std::to_string(kill_at) + " of " +
                     std::to_string(changes));
        qaltin::testing::temp_dir root;
        const auto lines = qaltin::testing::killed_child_lines(child, {start_dir(root)}, kill_at);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        int finished = 0;
        for (const QByteArray& line : *lines)
            if (line.startsWith("done "))
                finished = line.mid(5).toInt();

        const QStringList rounds = QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& round : rounds) {
            SCOPED_TRACE("start directory " + round.toStdString());
            const QString dir = QDir(root.path()).filePath(round);
            const bool done = round.toInt() <= finished;
            if (!done) {
                ++kills_amid_a_start;
                drafts_left += int(drafts_under(dir).size());
            }
            expect_whole_files(dir, done);
            // The next start in the same directory.
            EXPECT_EQ(lay_down(dir), QString());
            expect_whole_files(dir, true);
            EXPECT_EQ(drafts_under(dir), QStringList());
        }
    }
    std::printf("%d kills amid a start among %lld changes, %d drafts left behind\n", kills_amid_a_start,
                static_cast<long long>(changes), drafts_left);
    // Every kill falls amid a start directory, and some of them leave a draft.
    if (!HasFailure()) {
        EXPECT_EQ(kills_amid_a_start, kills_wanted);
        EXPECT_GT(drafts_left, 0);
    }
}
