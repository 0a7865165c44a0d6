/*
 * Gives the tests their temporary directories, file access, child processes, random seed and
 * change of user. Outside programs run through run_program(), which waits for their end, while
 * start_self() returns at once and leaves the waiting to its caller. Failures come back as return
 * values and no test is failed here.
 */
#include "common/test_support.h"

#include "common/own_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qaltin::testing {

temp_dir::temp_dir() : dir_(run_directory_template(QStringLiteral("qaltin-test"))) {}

QString temp_dir::file(const QString& name) const
{
    return QDir(dir_.path()).filePath(name);
}

QString fixture(const QString& name)
{
    return QDir(QStringLiteral(QALTIN_FIXTURES_DIR)).filePath(name);
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

int run_program(const QString& program, const QStringList& args, QByteArray* output, int timeout_ms,
                const QString& working_dir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!working_dir.isEmpty())
        p.setWorkingDirectory(working_dir);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    // On a timeout the program is killed and waited for, so that it is gone before p is destroyed;
    // output is left untouched. A program that crashes also answers -1, but its output is filled.
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool have_program(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

void start_self(QProcess& child, const QString& filter, const QStringList& env_vars)
{
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    // Only the first equals sign separates: "A=b=c" sets A to "b=c".
    for (const QString& kv : env_vars)
        pe.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    child.setProcessEnvironment(pe);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
}

quint32 test_seed()
{
    bool given = false;
    const QByteArray text = qgetenv("QALTIN_TEST_SEED");
    const quint32 seed = text.toUInt(&given);
    // A variable that is unset or not a whole decimal number leaves given false, and a new seed is
    // drawn.
    const quint32 used = given ? seed : QRandomGenerator::global()->generate();
    std::printf("random seed %u (QALTIN_TEST_SEED=%u replays it)\n", used, used);
    // Flushed at once so that the seed is in the log even if the test crashes.
    std::fflush(stdout);
    return used;
}

bool running_as_root()
{
    return ::geteuid() == 0;
}

QString become_unprivileged()
{
    const passwd* pw = ::getpwnam("nobody");
    if (!pw)
        return QStringLiteral("there is no user nobody");
    QByteArray home = QDir::tempPath().toLocal8Bit() + "/qaltin-nobody-XXXXXX";
    if (!::mkdtemp(home.data()) || ::chown(home.constData(), pw->pw_uid, pw->pw_gid) != 0)
        return QStringLiteral("no home for nobody: ") + QString::fromLocal8Bit(std::strerror(errno));
    // The order matters: after setuid() the process may no longer change its groups, and the
    // chown() above needs root as well.
    if (::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0)
        return QStringLiteral("cannot become nobody: ") + QString::fromLocal8Bit(std::strerror(errno));
    // QDir::tempPath() follows TMPDIR, so later temporary directories are made where nobody may
    // write.
    for (const char* var : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
        qputenv(var, home);
    return {};
}

}  // namespace qaltin::testing
