#pragma once
// Helpers shared by the tests of every area.

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qaltin::testing {

// A fresh, empty directory that is removed with the object.
class temp_dir {
public:
    temp_dir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const;

private:
    QTemporaryDir dir_;
};

QString fixture(const QString& name);
QByteArray read_file(const QString& path);
bool write_file(const QString& path, const QByteArray& bytes);

// Runs an outside program; answers its exit code (-1 when it cannot be started) and
// fills its output. Used for the independent checkers.
int run_program(const QString& program, const QStringList& args, QByteArray* output = nullptr,
                int timeout_ms = 60000, const QString& working_dir = QString());
bool have_program(const QString& program);

// Starts one test of this very test program in `child`, with extra environment
// (NAME=value each).
void start_self(QProcess& child, const QString& filter, const QStringList& env_vars);

// The seed of a test's random choices: QALTIN_TEST_SEED when it is set, so that a failed run
// can be replayed, else a new one. Printed either way, and the test names it in its failures.
quint32 test_seed();

bool running_as_root();
// Gives up root for the user "nobody", with a home and a temporary directory of its own;
// for a child process only, since it cannot be undone. Empty when done, else why not.
QString become_unprivileged();

}  // namespace qaltin::testing

#include "common/qstring_print.h"
