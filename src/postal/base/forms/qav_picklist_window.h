#pragma once
// The multi-select pick list window: the postal list window with a tick box column "Aktív",
// rows marked by the mouse and painted, a right-click menu that ticks the marked rows and an
// "OK" button that hands the ticked ids back. Entry points for the editing windows that
// replace a whole list of ids: qav_irszam_list2_run and its siblings.

#include "postal/base/forms/qav_list_window.h"
#include "postal/base/qav_picklist.h"

#include <functional>

namespace qaltin::postal {

class qav_picklist_window : public qav_list_window {
public:
    // mode "Normal", "Select" or "Aktiv"; aparaaktiv: the caller's ids (nullptr: none given).
    qav_picklist_window(qav_pick_def def, const QString& mode, QList<int>* aparaaktiv, QWidget* parent = nullptr);
    // -1 unless "OK" was pressed.
    int result() const { return result_; }
    qav_pick& pick() { return pick_; }

    // `tabla_cell_mousedown`: a mouse button on the data cell of `row`, `column` in the grid.
    void tabla_cell_mousedown(int row, int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                              const QPoint& global);
    // "OK".
    void ok();
    // How the right-click menu answers; a test puts its own answer here.
    std::function<qav_pick::menu_entry(const QPoint& global)> choose_entry;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QVariantList arguments(const qav_pick_def& def, const QString& mode);
    void redraw();

    qav_pick pick_;
    QList<int>* aparaaktiv_;
    int result_ = -1;
};

// Runs a pick list modal; its result (-1 when it refused to open or was closed without "OK").
int qav_pick_run(qav_pick_def def, const QString& mode, QList<int>* aparaaktiv, QWidget* parent);

// The "Aktiv" exchange of the editing windows: `aparaaktiv` holds the ids of the caller's rows
// on entry and, after "OK", the ticked ids in the order shown and zeros after them. The result:
// -1 nothing changed, 0 "OK" with no row ticked, N the number of ticked ids.
int qav_irszam_list2_run(QList<int>& aparaaktiv, QWidget* parent);
int qav_telcsop_list_select_run(QList<int>& aparaaktiv, QWidget* parent);
int qav_hal_tampont_list_select_run(QList<int>& aparaaktiv, QWidget* parent);
int qav_ar_zonaorszag_list_run(QList<int>& aparaaktiv, QWidget* parent);

}  // namespace qaltin::postal
