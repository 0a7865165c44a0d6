/*
 * Fills the window's menu bar with one pad whose bar starts the exit sequence; clearing first
 * keeps a repeated call from adding a second pad.
 */
#include "shell/main_menu.h"

#include "shell/main_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qaltin::shell {

void build_main_menu(main_window* window)
{
    QMenuBar* bar = window->menuBar();
    bar->clear();
    QMenu* file = bar->addMenu(QStringLiteral("&Fájl"));
    file->setObjectName(QStringLiteral("pad_fajl"));
    QAction* exit = file->addAction(QStringLiteral("Ki&lépés a programból"));
    exit->setObjectName(QStringLiteral("bar_kilepes"));
    QObject::connect(exit, &QAction::triggered, window, &main_window::exit_sequence);
}

}  // namespace qaltin::shell
