#pragma once
// The main program `qelmo`: prepares the run, creates the application-wide objects, makes
// sure of the directories and work tables, titles the main window, installs the menu,
// paints the splash and offers the postal wizard; then the event loop runs.

#include <QString>

#include <memory>

namespace qaltin::shell {

class app_context;
class main_window;

struct running_program {
    std::unique_ptr<app_context> context;
    std::unique_ptr<main_window> window;
    ~running_program();
};

// The maker's firm on the splash.
inline const QString maker_name = QStringLiteral("Qaltin Szoftverfejlesztő Kft.");
inline const QString maker_town = QStringLiteral("Budapest");
inline const QString maker_street = QStringLiteral("Fő utca 1.");

// Steps of the start-up up to the event loop, on the given start directory (the current
// directory when empty). The window is shown.
std::unique_ptr<running_program> start_qelmo(const QString& start_dir = QString());

// The whole run: start-up, then the event loop; answers the exit status.
int qelmo();

}  // namespace qaltin::shell
