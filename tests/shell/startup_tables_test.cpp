// How the start-up check writes: a directory's missing tables land together or not at all,
// only the work directory's file skips waiting for the disk, and a check that finds
// everything in place writes nothing (so another running program holding a write lock
// does not hold it up).

#include "shell/app_context.h"
#include "shell/startup_tables.h"

#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;

namespace {

public_paths paths_in(const qaltin::testing::temp_dir& dir)
{
    public_paths p;
    p.start_dir = dir.path();
    p.path_workdir = QStringLiteral(".\\tmp\\");
    p.path_refdir = QStringLiteral(".\\refdbf\\");
    p.path_mapdir = QStringLiteral(".\\mapdbf\\");
    p.path_mehdir = QStringLiteral(".\\meh\\");
    p.path_rszdir = QStringLiteral(".\\rsz\\");
    p.path_urhdir = QStringLiteral(".\\urhdbf\\");
    p.path_mikrodir = QStringLiteral(".\\mikrodbf\\");
    p.path_isatdir = QStringLiteral(".\\isatdbf\\");
    p.path_mappicdir = QStringLiteral(".\\mappic\\");
    p.path_musordir = QStringLiteral(".\\musordbf\\");
    return p;
}

db::database tables_of(const QString& dir)
{
    QDir().mkpath(dir);
    auto db = db::database::open(db::directory_tables_path(dir));
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    return db.ok() ? *db : db::database();
}

int synchronous(const db::database& db)
{
    auto q = db.exec(QStringLiteral("PRAGMA synchronous"));
    return q && q->next() ? q->value(0).toInt() : -1;
}

TEST(startup_tables, a_table_that_cannot_be_made_leaves_its_directory_as_it_was)
{
    qaltin::testing::temp_dir dir;
    const public_paths paths = paths_in(dir);
    {
        // A view stands where the work directory's ppt table should be made.
        db::database work = tables_of(dir.file(QStringLiteral("tmp")));
        ASSERT_TRUE(work.exec(QStringLiteral("CREATE VIEW ppt AS SELECT 1 AS kod")).ok());
    }
    const outcome failed = kezd_check(paths);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().contains(QStringLiteral("ppt"))) << failed.error().toStdString();
    // The tables made before it in the same directory are gone with it.
    db::database work = tables_of(dir.file(QStringLiteral("tmp")));
    EXPECT_TRUE(work.tables().isEmpty()) << work.tables().join(u' ').toStdString();

    ASSERT_TRUE(work.exec(QStringLiteral("DROP VIEW ppt")).ok());
    ASSERT_TRUE(kezd_check(paths));
    EXPECT_EQ(work.tables().size(), 8);
}

TEST(startup_tables, only_the_work_directory_skips_waiting_for_the_disk)
{
    qaltin::testing::temp_dir dir;
    const public_paths paths = paths_in(dir);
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

TEST(startup_tables, a_check_that_finds_everything_in_place_writes_nothing)
{
    qaltin::testing::temp_dir dir;
    const public_paths paths = paths_in(dir);
    ASSERT_TRUE(kezd_check(paths));
    // Another program holds the write lock of the reference directory's file.
    const QString other = QStringLiteral("other_program");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        db.setDatabaseName(db::directory_tables_path(dir.file(QStringLiteral("refdbf"))));
        ASSERT_TRUE(db.open());
        QSqlQuery lock(db);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // A check that began a write would wait out the lock and fail.
        ui::message_recorder rec;
        EXPECT_TRUE(kezd(paths));
        EXPECT_TRUE(rec.messages().isEmpty());
        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(other);
}

}  // namespace
