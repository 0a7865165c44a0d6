#pragma once
// With QALTIN_SCREENSHOT_DIR set, a dialog of the station forms is saved there as a picture
// (NAME.png), to be looked at as a person sees it.

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace qaltin::testing {

inline void picture(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w.show();
    QApplication::processEvents();
    w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace qaltin::testing
