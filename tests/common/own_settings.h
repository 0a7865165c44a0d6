#pragma once
// Included by each test program's main, once: a test run keeps its settings in a directory
// of its own, removed at its end, and never reads or writes the user's. The programs a test
// starts (the program itself, children of the test program) inherit the same place through
// XDG_CONFIG_HOME, which is where the toolkit keeps a user's settings.
// A test program that a test starts as a child makes its directories inside the starting
// program's (named by QALTIN_TEST_TEMP), so that a child that is killed or ends without
// unwinding leaves nothing behind once the starting program has removed its own.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace qaltin::testing {

// The template of a temporary directory of a test run's, `name` and six random letters: inside
// the directory of the test program that started this one, where it may write there, or else
// in the system's temporary folder.
inline QString run_directory_template(const QString& name)
{
    const QString outer = qEnvironmentVariable("QALTIN_TEST_TEMP");
    if (!outer.isEmpty() && QFileInfo(outer).isDir() && QFileInfo(outer).isWritable())
        return outer + u'/' + name + QStringLiteral("-XXXXXX");
    return QDir::tempPath() + u'/' + name + QStringLiteral("-XXXXXX");
}

class own_settings {
public:
    own_settings() : dir_(run_directory_template(QStringLiteral("qaltin-run")))
    {
        if (qEnvironmentVariableIsEmpty("QALTIN_TEST_TEMP") && dir_.isValid())
            qputenv("QALTIN_TEST_TEMP", QFile::encodeName(dir_.path()));
        const QString config = dir_.filePath(QStringLiteral("config"));
        QDir().mkpath(config);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    }
    own_settings(const own_settings&) = delete;
    own_settings& operator=(const own_settings&) = delete;

private:
    QTemporaryDir dir_;
};

// The program's start directory is the current directory, and much of it lays down its settings
// and work tables there. A test run starts in an empty directory of its own, removed at its end,
// so that a test that does not choose its start directory writes nowhere but there (never into
// the build tree the run was started from). Tests that need a start directory of their own
// still set it themselves.
class own_start_directory {
public:
    own_start_directory() : dir_(run_directory_template(QStringLiteral("qaltin-start"))), previous_(QDir::currentPath())
    {
        if (dir_.isValid())
            QDir::setCurrent(dir_.path());
    }
    ~own_start_directory() { QDir::setCurrent(previous_); }
    own_start_directory(const own_start_directory&) = delete;
    own_start_directory& operator=(const own_start_directory&) = delete;

private:
    QTemporaryDir dir_;
    QString previous_;
};

}  // namespace qaltin::testing
