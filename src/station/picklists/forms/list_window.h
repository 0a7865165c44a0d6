#pragma once
// What the pick-list windows share: the room they size themselves by, and the Ok and close
// buttons with their texts.

#include <QDialog>
#include <QPushButton>
#include <QSize>

#include <functional>

namespace qaltin::station::picklists {

// The main window's size (the screen's room when it is not shown).
QSize main_room();

struct ok_close {
    QPushButton* ok = nullptr;
    QPushButton* esc = nullptr;
};
// "Ok" (status "Ugrás a kiválasztott rekordra.", tip "Kiválasztás") running ok_action, and
// the close picture (status "Kilépés az ablakból választás nélkül", tip "Kilépés") that
// rejects the dialog. Neither is the default button unless the caller makes Ok one.
ok_close make_ok_close(QDialog* dlg, const std::function<void()>& ok_action);

}  // namespace qaltin::station::picklists
