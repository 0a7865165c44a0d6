#include "platform/ui/form_host.h"

#include "platform/ui/app_filter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

namespace qaltin::ui {

namespace {

QPointer<QMdiArea>& area_slot()
{
    static QPointer<QMdiArea> area;
    return area;
}

QRect screen_room()
{
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(0, 0, 1366, 768);
}

// A size no larger than the room.
QSize bounded(QSize size, const QSize& room)
{
    return size.boundedTo(room).expandedTo(QSize(1, 1));
}

// Keeps the sub-window and the form it holds together: the form's caption is the
// sub-window's, a form that closes or goes takes its sub-window along, and closing the
// sub-window asks the form first.
// The sub-window is held as a plain widget: its children, the form among them, are deleted
// by the widget's destructor after its own has run, and what the filter and the form's end
// see then is no sub-window any more, to be neither read as one nor closed again.
class sub_window_link : public QObject {
public:
    sub_window_link(QMdiSubWindow* sub, QWidget* form) : QObject(sub), sub_(sub), form_(form)
    {
        form->installEventFilter(this);
        sub->installEventFilter(this);
        QObject::connect(form, &QObject::destroyed, this, [this] {
            if (QMdiSubWindow* sub = whole_sub())
                sub->close();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QMdiSubWindow* sub = whole_sub();
        if (!sub)
            return false;
        if (watched == form_ && event->type() == QEvent::WindowTitleChange) {
            sub->setWindowTitle(form_->windowTitle());
        } else if (watched == form_ && event->type() == QEvent::Hide && form_->isHidden() && !closing_) {
            closing_ = true;
            sub->close();
        } else if (watched == sub && event->type() == QEvent::Close && form_ && form_->isVisible() && !closing_) {
            closing_ = true;
            if (!form_->close()) {
                closing_ = false;
                event->ignore();
                return true;
            }
        }
        return false;
    }

private:
    // The sub-window while it is whole; once its own destructor has run, its meta-object is
    // the plain widget's, which tells so without a cast.
    QMdiSubWindow* whole_sub() const { return qobject_cast<QMdiSubWindow*>(sub_.data()); }

    QPointer<QWidget> sub_;
    QPointer<QWidget> form_;
    bool closing_ = false;
};

// Centres modal windows on the main window as they are shown.
class placement_filter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            return false;
        if (w->isModal() || w->windowModality() != Qt::NonModal)
            place_on_main_window(w);
        return false;
    }
};

}  // namespace

void set_form_area(QMdiArea* area)
{
    area_slot() = area;
}

QMdiArea* form_area()
{
    return area_slot();
}

QRect window_room()
{
    const QRect screen = screen_room();
    if (QMdiArea* area = form_area())
        if (QWidget* main = area->window(); main && main->isVisible())
            return main->geometry().intersected(screen);
    return screen;
}

void place_on_main_window(QWidget* window)
{
    const QRect room = window_room();
    // The frame of a top-level window is added by the window manager, if there is one.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const QSize size = bounded(window->size(), room.size() - frame);
    if (size != window->size())
        window->resize(size);
    const QSize outer = size + frame;
    QPoint top_left = room.center() - QPoint(outer.width() / 2, outer.height() / 2);
    top_left.setX(qBound(room.left(), top_left.x(), qMax(room.left(), room.right() - outer.width() + 1)));
    top_left.setY(qBound(room.top(), top_left.y(), qMax(room.top(), room.bottom() - outer.height() + 1)));
    window->move(top_left);
}

QScrollArea* scrolling(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    return scroll;
}

void show_form(QWidget* form, const form_place& place)
{
    QMdiArea* area = form_area();
    if (!area) {
        if (!place.at)
            form->adjustSize();
        place_on_main_window(form);
        form->show();
        return;
    }
    // The form sits in a scroll area, so that a form taller or wider than the client area
    // scrolls instead of reaching past it.
    if (!place.at)
        form->adjustSize();
    const QSize wanted = form->size();
    QWidget* held = place.scrolls ? scrolling(form, nullptr) : form;
    auto* sub = area->addSubWindow(held);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setObjectName(form->objectName() + QStringLiteral("_ablak"));
    sub->setWindowTitle(form->windowTitle());
    sub->setWindowIcon(QIcon());
    if (!place.min_max)
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    new sub_window_link(sub, form);
    const QSize frame = sub->size() - sub->contentsRect().size();
    const QSize room = area->viewport()->size();
    QSize outer = wanted + frame;
    // A form taller than the area scrolls down, and the scroll bar takes its width beside it.
    if (place.scrolls && outer.height() > room.height())
        outer.rwidth() += sub->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize size = bounded(outer, room);
    sub->resize(size);
    // By default in the middle of the area; a form opened where another one already sits
    // moves down and right, so that both can be seen.
    QPoint at = place.at.value_or(QPoint((room.width() - size.width()) / 2, (room.height() - size.height()) / 2));
    if (!place.at)
        for (bool taken = true; taken;) {
            taken = false;
            for (QMdiSubWindow* other : area->subWindowList())
                if (other != sub && other->pos() == at) {
                    at += QPoint(24, 24);
                    taken = true;
                }
            if (at.x() + size.width() > room.width() || at.y() + size.height() > room.height())
                break;
        }
    // Beside the other form: to its right when there is room, else to its left.
    if (place.beside)
        for (QMdiSubWindow* other : area->subWindowList())
            if (other != sub && other->isAncestorOf(place.beside)) {
                const int right = other->geometry().right() + 1;
                const int left = other->geometry().left() - size.width();
                if (right + size.width() <= room.width())
                    at.setX(qMax(at.x(), right));
                else if (left >= 0)
                    at.setX(qMin(at.x(), left));
            }
    at.setX(qBound(0, at.x(), qMax(0, room.width() - size.width())));
    at.setY(qBound(0, at.y(), qMax(0, room.height() - size.height())));
    sub->move(at);
    form->show();
    sub->show();
    sub->setFocus();
}

void install_window_placement()
{
    install_app_filter_once<placement_filter>();
}

}  // namespace qaltin::ui
