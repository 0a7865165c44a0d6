#include "platform/ui/status_tips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>

namespace qaltin::ui {

namespace {

// The main window whose bar shows the texts: the one the widget lies in, else (a dialog of its
// own) the visible one.
QMainWindow* main_window_of(QWidget* w)
{
    if (auto* own = qobject_cast<QMainWindow*>(w->window()))
        return own;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(top); m && m->isVisible())
            return m;
    return nullptr;
}

void show_for(QWidget* w)
{
    QMainWindow* main = main_window_of(w);
    if (!main)
        return;
    const QString text = status_tip_of(w);
    if (text.isEmpty())
        main->statusBar()->clearMessage();
    else
        main->statusBar()->showMessage(text);
}

// A grid shows the text of its current column while it has the focus: each selection model
// is followed once.
void follow_columns(QAbstractItemView* view)
{
    QItemSelectionModel* selection = view->selectionModel();
    if (!selection || selection->property("qaltin_status_tips").toBool())
        return;
    selection->setProperty("qaltin_status_tips", true);
    QPointer<QAbstractItemView> guarded(view);
    QObject::connect(selection, &QItemSelectionModel::currentChanged, view, [guarded] {
        if (guarded && guarded->hasFocus())
            show_for(guarded);
    });
}

class focus_follower : public QObject {
public:
    focus_follower()
    {
        connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) {
            if (!now)
                return;
            if (auto* view = qobject_cast<QAbstractItemView*>(now))
                follow_columns(view);
            show_for(now);
        });
    }
};

}  // namespace

QString status_tip_of(const QWidget* widget)
{
    if (auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model() && view->currentIndex().isValid()) {
        const QString column =
            view->model()->headerData(view->currentIndex().column(), Qt::Horizontal, Qt::StatusTipRole).toString();
        if (!column.isEmpty())
            return column;
    }
    // A box inside a composite control, or a control inside a group that names the text.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->statusTip().isEmpty())
            return w->statusTip();
        if (w->isWindow() || qobject_cast<const QMdiSubWindow*>(w))
            break;
    }
    return {};
}

void install_status_tips()
{
    static QPointer<focus_follower> follower;
    if (!follower)
        follower = new focus_follower;
    follower->setParent(qApp);
}

}  // namespace qaltin::ui
