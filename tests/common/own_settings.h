#pragma once
// Included by each test program's main, once: a test run keeps its settings in a directory
// of its own, removed at its end, and never reads or writes the user's. The programs a test
// starts (the program itself, children of the test program) inherit the same place through
// XDG_CONFIG_HOME, which is where the toolkit keeps a user's settings.

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

namespace qaltin::testing {

class own_settings {
public:
    own_settings()
    {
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

}  // namespace qaltin::testing
