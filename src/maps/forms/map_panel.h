#pragma once
// The map's control panel, shared by the newer window's `c_ctrl` and the older set's
// control window `f_ctrl`: close, print, "SetUp" and "Infó", the nine pan arrows, the zoom
// buttons, the three drawing tools and the readout; and the panel showing the map's state.

#include "maps/terkep2_map.h"

#include <QHash>
#include <QString>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;
class QWidget;

namespace qaltin::maps {

QToolButton* tool_button(QWidget* parent, const char* name, const QString& text, const QString& tip,
                         const QString& status = QString());

struct map_panel {
    QLabel* say_eger_eovxy = nullptr;
    QLabel* say_tavirany = nullptr;
    QHash<int, QToolButton*> drawing_buttons;
    int shown_tool = -1;  // the drawing tool the buttons show armed
    // The readout and the armed tool as the map has them now.
    void show_state(const terkep2_map& map);
};

struct map_panel_options {
    bool older = false;                 // the older set: "Infó" disabled, printing without menu
    std::function<void()> after;        // after each action of a button
    std::function<void()> setup;        // "SetUp"
    // The print button with its output mode (empty: disabled): a click "DEFAULT"; the newer
    // window's right-click menu also "PROMPT" and "PLTFILE".
    std::function<void(const QString&)> print;
};

// Fills `panel` (its layout made here) with the controls, wired to `map`.
map_panel build_map_panel(QWidget* panel, terkep2_map& map, const map_panel_options& options);

// The map's shortcut menu (the right click while no tool is armed): the reference point, the
// zooms and fixed scales, redraw, information, settings and picture calibration.
QMenu* build_map_menu(QWidget* parent, terkep2_map& map, const std::function<void()>& after,
                      const std::function<void()>& setup);

}  // namespace qaltin::maps
