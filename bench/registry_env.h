#pragma once
// The start directory of the benchmarks that work on a station registry: its directories as
// the program lays them out, a user with every right, and the alias prefix of their sessions.

#include "shell/app_context.h"
#include "shell/qev_database.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace qaltin::bench {

inline const QString prefix = QStringLiteral("bx_");

// The directories of a start directory, as the program lays them out.
inline void set_environment(shell::app_context& ctx, const QString& start)
{
    const QString root = start + u'/';
    ctx.radioenv.set_default();
    ctx.radioenv.qev_datadir = root + QStringLiteral("data/");
    ctx.radioenv.qev_refdir = root + QStringLiteral("ref/");
    ctx.radioenv.tmpdir = root + QStringLiteral("tmp/");
    ctx.radioenv.start_dir = start;
    ctx.radioenv.dbc_verzioszam_qev = shell::qev_program_version;
    ctx.cur_user.jog = 63;
    QDir().mkpath(ctx.radioenv.tmpdir);
}

// A registry of `networks` networks of `stations` stations under the start directory `dir`,
// laid down by the exchange export benchmark built beside the running one; false (and said)
// when that benchmark is missing or fails.
inline bool make_registry(const QString& dir, int networks, int stations)
{
    const QString maker = QCoreApplication::applicationDirPath() + QStringLiteral("/../exchange_export/bench_exchange_export");
    if (!QFileInfo(maker).isExecutable()) {
        std::fprintf(stderr, "bench_exchange_export, built beside this benchmark, is needed\n");
        return false;
    }
    if (run_timed(maker, {QStringLiteral("--make"), dir, QString::number(networks), QString::number(stations)}) < 0) {
        std::fprintf(stderr, "the registry was not laid down\n");
        return false;
    }
    return true;
}

}  // namespace qaltin::bench
