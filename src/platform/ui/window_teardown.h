#pragma once

#include <QApplication>
#include <QObject>
#include <QWidget>

namespace qaltin::ui {

// A shown window still hides while QWidget's own destructor runs, and the box that had the
// focus then reports that it lost it (editingFinished and the like). By that time the window's
// own part and its members are gone, so nothing wired to its boxes may answer any more: not the
// window's slots, nor a page's lambda that reaches back into the window. A window whose boxes
// are wired calls this first in its destructor; the boxes' destroyed() still reaches its
// listeners.
inline void detach_children(QObject* window)
{
    for (QObject* child : window->findChildren<QObject*>())
        child->blockSignals(true);
}

// True while a modal dialog of `window` (opened over it or over one of its children, at any
// depth) is on the screen. Such a dialog runs its own event loop inside one of the window's
// slots and still reads the window's records, so the window may neither close nor go before it
// ends: a close asked for meanwhile (a key shortcut that got through, a closing sub-window) is
// refused. Nothing is lost by it: the dialog itself can be closed, and then the window.
inline bool runs_modal_dialog(const QWidget* window)
{
    if (!window)
        return false;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || !top->isModal())
            continue;
        for (const QWidget* up = top->parentWidget(); up; up = up->parentWidget())
            if (up == window)
                return true;
    }
    return false;
}

}  // namespace qaltin::ui
