#pragma once
// The main menu of the main window.

namespace qaltin::shell {

class main_window;

// Replaces the window's menu by the program's pads, popups and bars.
void build_main_menu(main_window* window);

}  // namespace qaltin::shell
