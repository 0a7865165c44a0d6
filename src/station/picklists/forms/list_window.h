#pragma once
// What the pick-list windows share: the room they size themselves by, and the Ok and close
// buttons with their texts.

#include "shell/form_registry.h"
#include "station/picklists/halozatsite_list.h"

#include <QDialog>
#include <QPushButton>
#include <QSize>

#include <functional>

class QAbstractItemModel;
class QTableView;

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

// A list window's frame: its name, caption, modality, min and max buttons, least size.
void frame_list_window(QDialog* dlg, const QString& name, const QString& caption, QSize least);
// The read-only grid of whole rows named "gvl", one row selectable, the last column stretched.
QTableView* make_row_grid(QWidget* parent, QAbstractItemModel* model, int row_height);

// Registers a station list window by name: built from halozatsite_call::args(), its answer
// is valaszsiteid() after it closes, -1 when it could not load.
template <class Window>
void register_station_list(const QString& name)
{
    shell::form_registry::instance().add_call(name, [](QWidget* parent, const QVariantList& args) {
        Window dlg(halozatsite_call::from_args(args), parent);
        if (!dlg.loaded())
            return QVariant(qint64(-1));
        dlg.exec();
        return QVariant(dlg.valaszsiteid());
    });
}

}  // namespace qaltin::station::picklists
