#pragma once
// The register windows on a fresh registry, for the tests that work in them as a user does:
// a user who may write, the reference directory, key presses as a keyboard makes them
// (accented letters included) and a window that is shown and active.

#include "registry_test_env.h"

#include <QApplication>
#include <QTest>

namespace qaltin::testing {

class register_window_env : public registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        ctx.radioenv.refdir = root + QStringLiteral("ref/");
        ctx.cur_user.uid = 7;
    }
};

inline void type_keys(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

inline bool activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

}  // namespace qaltin::testing
