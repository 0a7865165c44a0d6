#pragma once
// The program's way of reaching the user, with widgets: message boxes with the platform's
// codes (timed ones close by themselves), the transient status window, the bell, and the
// interrupt key of long jobs (every key press while a job runs, except in a dialog opened on
// top of it). The program installs it at start, before the first form opens.

#include "platform/message.h"

#include <QIcon>

#include <functional>

namespace qaltin::ui {

class widget_interaction : public interaction {
public:
    int message(const message_request& request) override;
    void status(const QString& text, int timeout_ms, bool bell, bool wait) override;
    void clear_status() override;
    void bell() override;
    std::unique_ptr<key_watch> watch_keys(std::function<void()> on_key) override;
};

// The status window's object name, and how it is painted: a text is drawn when it is set;
// the other windows' pending paints run with it when the tip first shows and then at most
// once in this many milliseconds. A text without a time of its own closes this long after
// the run that set it has ended (the program waits for the user again).
inline constexpr char status_window_name[] = "qaltin_status";
inline constexpr int status_paint_interval_ms = 250;
inline constexpr int status_linger_ms = 3000;

// The clock of the painting's pace (milliseconds); nullptr puts back the real one.
void set_status_clock(std::function<qint64()> clock);

// Loads Qt's Hungarian translations (qtbase_hu.qm) for Qt's own dialogs; without the file
// they stay in English.
void load_qt_translations();

// The program's own icon (from the resources).
QIcon program_icon();

// Installs one widget_interaction for the rest of the run, the program's icon on every
// window, and the drawing of documents for their preview, printer and PDF output.
void install_widget_interaction();

}  // namespace qaltin::ui
