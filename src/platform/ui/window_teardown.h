#pragma once

#include <QObject>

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

}  // namespace qaltin::ui
