#pragma once
// The main menu of the main window, built from the menu table (menu_table.h): every bar
// opens its form through the form registry with its call arguments, and is disabled while
// its skip condition holds or while its form has no opener yet.

#include "shell/menu_table.h"

class QMenu;
class QWidget;

namespace qaltin::shell {

class main_window;

// Whether the postal wizard's window `f_qav_wizard` exists.
bool qav_wizard_window_exists();

// The state of the running program: the open-alias workspace, the running environment
// (none when no main program runs) and the windows on screen.
menu_state current_menu_state();

// Replaces the window's menu by the program's pads, popups and bars.
void build_main_menu(main_window* window);

// Re-evaluates the enabled state of the popup's bars (what showing the popup does).
void refresh_menu(QMenu* popup);

// The bar "Varázsló bekapcsolása": the wizard switch is set to 1 and stored, and the
// postal wizard opens.
void qav_wizard_switch(QWidget* parent);

}  // namespace qaltin::shell
