#pragma once
// Where the program's windows appear. Modeless forms open inside the main window's client
// area (a QMdiArea), so that the menu bar above it stays visible and usable: at their
// designed size when it fits the area, maximised inside it when it does not, and where the
// user left them the last time. Modal windows are centred on the client area, below the
// menu bar; one taller than the area scrolls. Every window is kept within the area it
// appears in, so a form fits a 1366×768 screen. Without a client area (tests, a form opened
// on its own) a modeless form is a top-level window.

#include <QRect>
#include <QString>
#include <QVariant>

#include <optional>

class QMdiArea;
class QScrollArea;
class QWidget;

namespace qaltin::ui {

// The main window names its client area once it has one; nullptr forgets it.
void set_form_area(QMdiArea* area);
QMdiArea* form_area();

// Where a modeless form opens: at a point of the client area (by default in its middle,
// moved down and right from a form already there), clear of another form's window when
// there is room beside it, and whether it scrolls when the area is smaller than the form
// (a drawing that fits itself does not).
struct form_place {
    std::optional<QPoint> at = std::nullopt;
    const QWidget* beside = nullptr;
    bool scrolls = true;
    bool min_max = true;  // false: the sub-window has no minimise or maximise button
    // false: no close box either (nor a close in the system menu); the form closes through
    // its own buttons
    bool close_box = true;
    // The sub-window's own size, frame included (within the area): the form takes what the
    // frame leaves before it is first shown, so that nothing is painted at another size.
    std::optional<QSize> window_size = std::nullopt;
};

// Shows a modeless form: a sub-window of the client area when there is one, a top-level
// window otherwise. A form that set its own size opens at it, else at its size hint, within
// the area either way. A form that is closed goes with its sub-window.
void show_form(QWidget* form, const form_place& place = {});

// The rectangle, in global coordinates, windows are kept in: the main window's client area
// (below its menu bar) when it is shown, the screen's available area otherwise.
QRect window_room();

// Centres a top-level window on the main window's client area and keeps it within
// window_room(); a window whose content cannot shrink to the room scrolls, unless it has the
// property `fits_itself_property` set (a message box, which sizes itself to its text).
void place_on_main_window(QWidget* window);
inline constexpr char fits_itself_property[] = "qaltin_fits_itself";

// The program's memory of its windows, kept in its settings: a value by the window's name
// and a key. A form's place, size and maximised state, and whether its content scrolled
// there, are kept under its object name when its sub-window closes and come back when it
// opens again; a form whose content was whole (or that an older run kept without saying)
// but would scroll at the kept size while the area has room takes the room it needs, up to
// the area's.
QVariant remembered(const QString& window, const QString& key);
void remember(const QString& window, const QString& key, const QVariant& value);
// Keeps the memory in this INI file from now on (an empty name: the program's settings).
void set_window_memory_file(const QString& ini_file);
QString window_memory_file();

// Puts `content` into a scroll area without a frame that scrolls only when its room is
// smaller than the content needs; answers the scroll area.
QScrollArea* scrolling(QWidget* content, QWidget* parent);

// Centres every modal window on the main window as it is shown (installed at start).
void install_window_placement();

}  // namespace qaltin::ui
