/*
 * Shows modal message boxes and a small status label, or passes both to handlers set at run time.
 * message() and status() first look at a handler held in a function-local static and build a
 * widget only when it is empty. The status label is shared between calls through one guarded
 * pointer. A message_recorder fills both handlers for its lifetime and empties them at its end.
 */
#include "platform/ui/message.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QEventLoop>

namespace qaltin::ui {

namespace {

message_handler& current_message_handler()
{
    static message_handler h;
    return h;
}

status_handler& current_status_handler()
{
    static status_handler h;
    return h;
}

// The label deletes itself on close, which sets this pointer to null; the next status() then
// builds a new one.
QPointer<QLabel>& status_window()
{
    static QPointer<QLabel> w;
    return w;
}

int show_box(const message_request& req)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(req.title);
    box.setText(req.text);
    // The high four bits pick the icon and the low four the buttons: 36 gives 32 (question) here
    // and 4 (yes/no) below.
    const int icon = req.code & 0xF0;
    switch (icon) {
    case mb_icon_stop: box.setIcon(QMessageBox::Critical); break;
    case mb_icon_question: box.setIcon(QMessageBox::Question); break;
    case mb_icon_warning: box.setIcon(QMessageBox::Warning); break;
    case mb_icon_info: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    if ((req.code & 0x0F) == mb_yes_no) {
        yes = box.addButton(QStringLiteral("Igen"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Nem"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
    } else {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    bool timed_out = false;
    if (req.timeout_ms > 0) {
        // With the box as context, the timer dies with it, so the captured references are not used
        // after a button has ended the call.
        QTimer::singleShot(req.timeout_ms, &box, [&box, &timed_out] {
            timed_out = true;
            box.done(0);
        });
    }
    box.exec();
    if (timed_out)
        return id_timeout;
    if (yes && box.clickedButton() == yes)
        return id_yes;
    // Leaving a yes/no box by anything but the yes button or the timeout counts as no.
    if (no)
        return id_no;
    return id_ok;
}

}  // namespace

int message(const QString& text, int code, const QString& title, int timeout_ms)
{
    const message_request req{text, code, title, timeout_ms};
    if (auto& h = current_message_handler())
        return h(req);
    return show_box(req);
}

void status(const QString& text, int timeout_ms, bool bell, bool wait)
{
    // A handler is not told of `wait`, and the call returns at once.
    if (auto& h = current_status_handler()) {
        h(text, timeout_ms, bell);
        return;
    }
    if (bell)
        QApplication::beep();
    QPointer<QLabel>& w = status_window();
    if (!w) {
        w = new QLabel;
        w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->setMargin(8);
        w->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; border: 1px solid #808080; }"));
    }
    w->setText(text);
    w->adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        // Top right corner, 16 pixels in: with right() at 1919 and a label 200 wide, x is 1703.
        w->move(g.right() - w->width() - 16, g.top() + 16);
    }
    w->show();
    if (timeout_ms > 0) {
        QPointer<QLabel> target = w;
        QTimer::singleShot(timeout_ms, w, [target] {
            if (target)
                target->close();
        });
        if (wait) {
            QEventLoop loop;
            QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
            // Timers and painting go on while the caller is held; user input is left out.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
}

void clear_status()
{
    if (QPointer<QLabel>& w = status_window())
        w->close();
}

void set_message_handler(message_handler handler)
{
    current_message_handler() = std::move(handler);
}

void set_status_handler(status_handler handler)
{
    current_status_handler() = std::move(handler);
}

message_recorder::message_recorder(int fallback) : fallback_(fallback)
{
    // Queued answers go first, in order: with id_no queued and id_ok as fallback, two messages get
    // 7, then 1.
    set_message_handler([this](const message_request& req) {
        messages_.append(req);
        return answers_.isEmpty() ? fallback_ : answers_.takeFirst();
    });
    set_status_handler([this](const QString& text, int, bool) { statuses_.append(text); });
}

message_recorder::~message_recorder()
{
    // Both lambdas hold `this`, so they are dropped before the members go.
    set_message_handler(nullptr);
    set_status_handler(nullptr);
}

// The match is case-sensitive and covers messages and statuses, but not titles.
bool message_recorder::saw(const QString& text_part) const
{
    for (const auto& m : messages_)
        if (m.text.contains(text_part))
            return true;
    for (const auto& s : statuses_)
        if (s.contains(text_part))
            return true;
    return false;
}

}  // namespace qaltin::ui
