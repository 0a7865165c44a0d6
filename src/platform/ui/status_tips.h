#pragma once
// The status-bar text of the control that has the focus, in the main window's status bar, for
// every window of the program: a control names its text as its status tip (its own, or the
// nearest enclosing one's within its form), a grid names one per column as the status tip of
// the column's header, shown for the grid's current column. Installed once at start; a
// control without a text clears the bar.

#include <QString>

class QWidget;

namespace qaltin::ui {

void install_status_tips();

// The status-bar text the widget shows while it has the focus.
QString status_tip_of(const QWidget* widget);

}  // namespace qaltin::ui
