#pragma once
// A start directory of its own for the database lifecycle tests: the default setup's
// directories under a temporary start directory, the versions the program needs, and a
// clean workspace of open containers and aliases afterwards.

#include "common/test_support.h"
#include "shell/dbctable.h"
#include "shell/environment.h"
#include "shell/qev_database.h"
#include "shell/qub_database.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QProcess>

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

// Runs one test of this very test program in a child process, with extra environment.
inline int run_self(const QString& filter, const QStringList& env_vars, int timeout_ms = 120000)
{
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env_vars)
        pe.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    p.setProcessEnvironment(pe);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!p.waitForFinished(timeout_ms))
        return -1000;
    return p.exitStatus() == QProcess::CrashExit ? -999 : p.exitCode();
}

}  // namespace qaltin::testing
