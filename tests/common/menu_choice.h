#pragma once
// Choosing an entry of a popup menu the way a user does: the entry is made the active one
// and Return pressed on it, once the menu the next step opens is up.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qaltin::testing {

// Chooses the entry of the menu that is about to open; an entry that is missing or
// disabled fails the test (the menu is closed when the entry is missing).
inline void choose_in_next_menu(const QString& entry)
{
    QTimer::singleShot(0, [entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            if (a->text() == entry) {
                EXPECT_TRUE(a->isEnabled()) << entry.toStdString();
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << entry.toStdString();
        menu->close();
    });
}

}  // namespace qaltin::testing
