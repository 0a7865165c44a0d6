// Start to a visible main window: the program against an empty Qt main window built with the
// same flags, on a first start (an empty start directory: every directory and work table is
// laid down, and the postal wizard's question is asked) and on a later start (the same
// directory again, the question answered "no" as most users answer it).
//   bench_start [pairs] [program]   (default 7 pairs of each kind; the program built beside
//                                   this benchmark unless another build's is named)
// Each run is timed from the start of the process to the first exposure of its main window,
// which the plugin built beside this benchmark reports; then the run is ended. The platform
// is the caller's (QT_QPA_PLATFORM, DISPLAY): run it under xvfb-run for an X server.

#include "../bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace qaltin;

namespace {

// Seconds from the start of the program to its main window on the screen; negative when it
// did not get there within a minute.
double time_to_shown(const QString& program, const QString& start_dir, const QString& home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("qaltinshown"));
    const QString plugins = QStringLiteral(QALTIN_SHOWN_PLUGINS);
    const QString path = env.value(QStringLiteral("QT_PLUGIN_PATH"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), path.isEmpty() ? plugins : plugins + u':' + path);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral(".config")));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(start_dir);
    p.setStandardErrorFile(QProcess::nullDevice());
    const auto start = bench::clock_type::now();
    p.start(program, {});
    double shown = -1;
    QByteArray out;
    while (shown < 0 && bench::seconds_since(start) < 60 && p.waitForReadyRead(60000)) {
        out += p.readAllStandardOutput();
        if (out.contains("main window shown\n"))
            shown = bench::seconds_since(start);
    }
    p.kill();
    p.waitForFinished(-1);
    return shown;
}

// The answer to the postal wizard's question, as the program stores it when the user
// declines the wizard.
bool answer_wizard_question(const QString& start_dir)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(QDir(start_dir).filePath(QStringLiteral("tables.db")));
        QSqlQuery q(db);
        done = db.open() && q.exec(QStringLiteral("UPDATE radioini SET qavwizon = -1")) && q.numRowsAffected() > 0;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    return done;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(QALTIN_PROGRAM);
    const QString empty = QStringLiteral(QALTIN_EMPTY_WINDOW);
    QTemporaryDir root;
    const QString home = QDir(root.path()).filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    const QString anchor_dir = QDir(root.path()).filePath(QStringLiteral("empty"));
    QDir().mkpath(anchor_dir);
    const auto anchor = [&] { return time_to_shown(empty, anchor_dir, home); };

    // First starts, each in a start directory of its own.
    int run = 0;
    const bench::paired_times first = bench::run_paired(
        pairs,
        [&] {
            const QString dir = QDir(root.path()).filePath(QStringLiteral("first%1").arg(++run));
            QDir().mkpath(dir);
            return time_to_shown(program, dir, home);
        },
        anchor);
    // Later starts, in a directory a first start has laid down.
    const QString later_dir = QDir(root.path()).filePath(QStringLiteral("later"));
    QDir().mkpath(later_dir);
    const bool prepared = time_to_shown(program, later_dir, home) >= 0 && answer_wizard_question(later_dir);
    const bench::paired_times later =
        bench::run_paired(pairs, [&] { return time_to_shown(program, later_dir, home); }, anchor);
    if (!first.ok || !prepared || !later.ok) {
        std::fprintf(stderr, "a program did not show its main window\n");
        return 1;
    }
    const QString anchor_name = QStringLiteral("an empty Qt main window built with the same flags (%1)")
                                    .arg(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default platform")));
    bench::report("first start to the visible main window", anchor_name, first);
    bench::report("later start to the visible main window", anchor_name, later);
    return 0;
}
