#pragma once

#include <QObject>

namespace qaltin::ui {

// A shown window still hides while QWidget's own destructor runs, and the box that had the
// focus then reports that it lost it (editingFinished and the like). By that time the window's
// own part and its members are gone, so a slot or lambda of the window must not answer any
// more. A window whose boxes are wired to itself calls this first in its destructor.
inline void detach_children(QObject* window)
{
    for (QObject* child : window->findChildren<QObject*>())
        QObject::disconnect(child, nullptr, window, nullptr);
}

}  // namespace qaltin::ui
