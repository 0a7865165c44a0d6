#pragma once
// The older two-window map `terkep` (formset `fs_map`): the map window "Térkép" (`f_map`),
// which holds the map and shows its canvas, and the control window "Térkép vezérlés"
// (`f_ctrl`), kept above it, both inside the main window's client area. The windows only
// wire their mouse and buttons to the map (maps/terkep2_map.h in its older variant); keys,
// the wheel and a timer do nothing here. Closing either window releases the whole set.

#include "maps/forms/map_panel.h"
#include "maps/map_opener.h"
#include "maps/terkep2_map.h"

#include <QPointer>
#include <QWidget>

namespace qaltin::maps {

class terkep : public QWidget {
    Q_OBJECT

public:
    // caller, startop: either may be nullptr.
    terkep(map_caller* caller, const terkep_startparameter* startop, QWidget* parent = nullptr);
    ~terkep() override;

    terkep2_map& map() { return map_; }
    const image_canvas& canvas() const { return canvas_; }
    QWidget* f_ctrl() const { return f_ctrl_; }
    // Shows both windows inside the main window's client area at the places the map chose.
    void show_in_area();
    void bring_to_front();
    void run_setup();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void after_action();

    terkep2_map map_;
    image_canvas canvas_;
    terkep2_map::placement placement_;
    QPointer<QWidget> f_ctrl_;
    map_panel panel_;
    bool shown_once_ = false;
};

// The handle a caller holds: the set through a guarded pointer, never a released one.
std::unique_ptr<map_handle> open_terkep_window(map_caller* caller, const terkep_startparameter* startop);

}  // namespace qaltin::maps
