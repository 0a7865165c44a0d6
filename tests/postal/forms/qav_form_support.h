#pragma once
// What the postal window tests share: a child control found by name, acting on a modal window
// once it shows, typing into a box and leaving it, the postcode picked through its list, and
// mouse presses on a grid's header.

#include "postal/base/forms/qav_list_window.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace qaltin::testing {

// The named control of the window (a test failure when it is missing).
template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Runs `act` on the modal window once it is shown.
inline void when_modal(const std::function<void(QWidget*)>& act)
{
    QTimer::singleShot(0, [act] {
        QTimer* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                poll->stop();
                poll->deleteLater();
                act(m);
            }
        });
        poll->start(10);
    });
}

// Runs `act` on the modal window of that object name once it is the active one (a window
// opened from inside another modal one).
inline void when_modal_named(const QString& name, const std::function<void(QWidget*)>& act)
{
    QTimer::singleShot(0, [name, act] {
        QTimer* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, name, act] {
            if (QWidget* m = QApplication::activeModalWidget(); m && m->objectName() == name) {
                poll->stop();
                poll->deleteLater();
                act(m);
            }
        });
        poll->start(10);
    });
}

// With QALTIN_SCREENSHOT_DIR set, the window is saved there as a picture.
inline void picture(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w->show();
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

inline void click_header(QTableView* grid, int column, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QHeaderView* h = grid->horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + 5, h->height() / 2);
    QTest::mousePress(h->viewport(), button, mods, at);
    QTest::mouseRelease(h->viewport(), button, mods, at);
}

// Types into a box (over what it held; nothing empties it) and leaves it, as the Tab key would.
inline void type_into(QLineEdit* box, const QString& text)
{
    box->selectAll();
    // The test's key presses know ASCII only; other letters arrive as the input method gives them.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (text.isEmpty())
        box->del();
    else if (ascii)
        QTest::keyClicks(box, text);
    else
        box->insert(text);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &leave);
}

// The postcode list opened by the label: stands on `irszamid` and picks it.
inline void pick_postcode(QWidget* edit, qint64 irszamid)
{
    when_modal_named(QStringLiteral("qav_irszam_list"), [irszamid](QWidget* m) {
        auto* list = static_cast<postal::qav_list_window*>(m);
        list->list().set_current(list->list().first_in_order(QStringLiteral("irszamid"), irszamid));
        child<QPushButton>(m, "pb_select_recordid")->click();
    });
    QTest::mouseClick(child<QLabel>(edit, "lb_irszam"), Qt::LeftButton);
}

}  // namespace qaltin::testing
