#pragma once
// A start directory of its own for the database lifecycle tests: the default setup's
// directories under a temporary start directory, the versions the program needs, and a
// clean workspace of open containers and aliases afterwards.

#include "common/database_faults.h"
#include "common/test_support.h"
#include "shell/dbctable.h"
#include "shell/environment.h"
#include "shell/qev_database.h"
#include "shell/qub_database.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace qaltin::testing {

struct qev_start_dir {
    temp_dir dir;
    shell::radiokornyezet env;

    qev_start_dir()
    {
        env.start_dir = dir.path();
        env.dbc_verzioszam_qev = shell::qev_program_version;
        env.qub_dbc_verzioszam = shell::qub_program_version;
    }
    ~qev_start_dir() { reset_workspace(); }

    static void reset_workspace()
    {
        shell::dbc_workspace::instance().close_all();
        db::alias_registry::instance().close_all();
        db::database::close_all();
    }
    QString qev_dir() const { return env.dir_path(env.qev_datadir); }
    QString qev_file() const { return db::container_path(qev_dir(), QStringLiteral("qorqev")); }
    QString qub_dir() const { return env.dir_path(env.qubdatadir); }
    QString qub_file() const { return db::container_path(qub_dir(), QStringLiteral("azongazd")); }
};

// The catalogue of a built-in schema after `edit` changed its text: the structure of an
// earlier version.
inline db::catalogue edited_catalogue(const QString& resource, const std::function<void(QString&)>& edit)
{
    QFile f(resource);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << resource.toStdString();
    QString text = QString::fromUtf8(f.readAll());
    edit(text);
    auto cat = db::catalogue::parse(text);
    EXPECT_TRUE(cat.ok()) << cat.error().toStdString();
    return cat ? *cat : db::catalogue();
}

// A new database file with every table of the catalogue.
inline db::database create_tables(const QString& file, const db::catalogue& cat)
{
    EXPECT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    auto db = db::database::open(file);
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    if (!db)
        return db::database();
    for (const auto& t : cat.tables())
        EXPECT_TRUE(db->create_table(t).ok()) << t.name.toStdString();
    return *db;
}

// Makes a database file of the family, once opened whole, what a fault case needs before its
// fault is put on it: no database at all (damaged), one missing a table the open repairs, or
// one of an older version the open upgrades.
inline void prepare_fault_case(const shell::dbc_family& family, const QString& file, db_state before, db_fault_case fault)
{
    qev_start_dir::reset_workspace();
    if (fault == db_fault_case::damaged) {
        ASSERT_TRUE(write_file(file, QByteArray("SQLite format 3").append(4081, '\x17')));
    } else if (before != db_state::whole) {
        auto db = db::database::open(file, db::database::mode::existing);
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        if (before == db_state::older_version) {
            ASSERT_TRUE(db->exec(QStringLiteral("UPDATE %1 SET %2 = '0.1.0'").arg(family.version_table, family.version_field)).ok());
        } else {
            QString other;
            for (const QString& t : db->tables())
                if (t.compare(family.version_table, Qt::CaseInsensitive) != 0 && !t.startsWith(QStringLiteral("sqlite_")))
                    other = t;
            ASSERT_FALSE(other.isEmpty());
            ASSERT_TRUE(db->drop_table(other).ok());
        }
    }
    qev_start_dir::reset_workspace();
}

// Runs one test of this very test program in a child process, with extra environment.
inline int run_self(const QString& filter, const QStringList& env_vars, int timeout_ms = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start_self(p, filter, env_vars);
    if (!p.waitForFinished(timeout_ms))
        return -1000;
    return p.exitStatus() == QProcess::CrashExit ? -999 : p.exitCode();
}

}  // namespace qaltin::testing
