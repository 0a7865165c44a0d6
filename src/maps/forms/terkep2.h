#pragma once
// The map window `terkep2` ("Térkép_2"): the map's picture with its control panel, markers
// and shortcut menu, inside the main window's client area. The window only wires its mouse,
// keys, buttons and timer to the map (maps/terkep2_map.h) and shows the map's canvas.

#include "maps/forms/map_panel.h"
#include "maps/map_opener.h"
#include "maps/terkep2_map.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QMenu;
class QToolButton;

namespace qaltin::maps {

class terkep2 : public QWidget {
    Q_OBJECT

public:
    // caller, startop: either may be nullptr.
    terkep2(map_caller* caller, const terkep_startparameter* startop, QWidget* parent = nullptr);
    ~terkep2() override;

    terkep2_map& map() { return map_; }
    const image_canvas& canvas() const { return canvas_; }
    // Shows the window inside the main window's client area at the place the map chose.
    void show_in_area();
    // The shortcut menu the right click opens (built anew each time).
    QMenu* build_menu();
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* build_panel();
    void after_action();
    void show_markers();
    void open_menu(const QPoint& global);

    terkep2_map map_;
    image_canvas canvas_;
    terkep2_map::placement placement_;
    QWidget* c_ctrl_ = nullptr;
    map_panel panel_;
    QWidget* co_aeclr_ = nullptr;
    QHash<QString, QPointer<QWidget>> marker_widgets_;
    QPointer<QLabel> refpont_icon_;
    QTimer timer_pozicio_;
    bool shown_once_ = false;
    bool update_pending_ = false;
};

// A picture on the map (`terkep_image`): stretched over its box, hidden until it is placed,
// and passing its mouse on to the map under it.
class terkep_image : public QLabel {
public:
    terkep_image(const QString& cfilenev, terkep2* map);
};

// The handle a caller holds: the window through a guarded pointer.
std::unique_ptr<map_handle> open_terkep2_window(map_caller* caller, const terkep_startparameter* startop);

}  // namespace qaltin::maps
