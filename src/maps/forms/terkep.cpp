/*
 * Hosts the two-window map: the map window owns the map object and its canvas, and builds the
 * control window beside it. Mouse input goes to the map, which draws into the canvas; the canvas's
 * change hook then schedules a repaint that only copies the finished image. After mouse input,
 * setup and map changes, after_action() brings the panel, the cursor and the stacking order back
 * in line with the map. Closing needs the map's consent unless it is already released. Callers get
 * a handle that does not own the window, yet releases the map when it is destroyed.
 */
#include "maps/forms/terkep.h"

#include "maps/forms/terkep2_setup.h"
#include "maps/layers/shipped_map.h"
#include "maps/layers/terkep2_layers.h"
#include "maps/plot/printmap.h"
#include "platform/ui/form_host.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace qaltin::maps {

namespace {

// The room offered to the map when it chooses its placement: the viewport of the form area, or the
// free part of the primary screen when there is no such area.
QSize client_room()
{
    if (QMdiArea* area = ui::form_area())
        return area->viewport()->size();
    return QGuiApplication::primaryScreen()->availableSize();
}

// A window of the set inside the client area at `at`, with a caption and no close box.
void show_set_window(QWidget* w, QPoint at, Qt::WindowFlags extra)
{
    ui::form_place place;
    place.at = at;
    place.scrolls = false;
    ui::show_form(w, place);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | extra);
        // The sub-window already holds the window at its own size (within the area).
        const QSize room = sub->mdiArea()->viewport()->size();
        // The window is kept inside the area: with a room 1000 wide and a window 300 wide, an x of
        // 900 becomes 700. The inner qMax keeps the upper bound from going negative when the
        // window is larger than the room, which then puts it at 0.
        sub->move(qBound(0, at.x(), qMax(0, room.width() - sub->width())),
                  qBound(0, at.y(), qMax(0, room.height() - sub->height())));
        sub->show();
    }
}

// The window a set window lies in: its sub-window when it has one.
QWidget* frame_of(QWidget* w)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    return sub ? static_cast<QWidget*>(sub) : w;
}

}  // namespace

// The hooks are set before start(), so they are already in place for whatever it does. Nothing is
// drawn here; the first drawing waits for showEvent().
terkep::terkep(map_caller* caller, const terkep_startparameter* startop, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("f_map"));
    setWindowTitle(QStringLiteral("Térkép"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(250, 250);
    // Without tracking, Qt reports moves only while a button is held down, and the map would miss
    // the others.
    setMouseTracking(true);
    canvas_.changed = [this] { update(); };
    map_.older = true;
    map_.set_canvas(&canvas_);
    map_.set_layers(layers::terkep_layers());
    map_.on_release = [this] { close(); };
    map_.on_changed = [this] { after_action(); };
    // "LOAD" reads the settings without opening a dialog; when nothing comes back, a default
    // mapsetup is used.
    placement_ = map_.start(caller, startop, client_room(), [] {
        return run_terkep_setup(nullptr, QStringLiteral("LOAD"), nullptr).value_or(mapsetup{});
    });
    layers::prepare_map_dirs(map_.mapdir, map_.mappicdir);

    auto* ctrl = new QWidget;
    ctrl->setObjectName(QStringLiteral("f_ctrl"));
    ctrl->setWindowTitle(QStringLiteral("Térkép vezérlés"));
    ctrl->setAttribute(Qt::WA_DeleteOnClose);
    map_panel_options options;
    options.older = true;
    options.after = [this] { after_action(); };
    options.setup = [this] { run_setup(); };
    options.print = [this](const QString&) {
        (void)plot::printmap_main_older(map_);  // each failure has shown its message
    };
    panel_ = build_map_panel(ctrl, map_, options);
    ctrl->adjustSize();
    f_ctrl_ = ctrl;
    resize(placement_.size);
    // Qt may hold back the resize event of a hidden widget until it is shown, so the canvas gets
    // its size directly.
    canvas_.resize(size());
}

// The hooks capture this window, while the map and the canvas are destroyed only after this body
// has run, so the hooks are cut first.
terkep::~terkep()
{
    map_.on_release = nullptr;
    map_.on_changed = nullptr;
    canvas_.changed = nullptr;
    // The control window goes with the set.
    if (f_ctrl_)
        frame_of(f_ctrl_)->deleteLater();
}

void terkep::show_in_area()
{
    show_set_window(this, placement_.at, Qt::WindowMinMaxButtonsHint);
    if (f_ctrl_)
        show_set_window(f_ctrl_, placement_.panel, Qt::WindowStaysOnTopHint);
}

// The control window comes last in the loop, so its raise() leaves it above the map. It is skipped
// once it has been destroyed.
void terkep::bring_to_front()
{
    for (QWidget* w : {static_cast<QWidget*>(this), f_ctrl_.data()}) {
        if (!w)
            continue;
        QWidget* frame = frame_of(w);
        frame->showNormal();
        frame->raise();
    }
}

// An empty result leaves the map's settings as they are; the panel and the cursor are refreshed
// either way.
void terkep::run_setup()
{
    if (const std::optional<mapsetup> changed = run_terkep_setup(this, QStringLiteral("SETUP"), &map_.mapset))
        map_.settings_changed(*changed);
    after_action();
}

void terkep::after_action()
{
    if (f_ctrl_)
        panel_.show_state(map_);
    // Indexed by the numeric value of map_.pointer, so the order here must match that enum, and a
    // new pointer kind needs an entry.
    static const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::CrossCursor, Qt::SizeAllCursor};
    if (cursor().shape() != shapes[int(map_.pointer)])
        setCursor(shapes[int(map_.pointer)]);
    // The control window stays above the map.
    if (f_ctrl_)
        frame_of(f_ctrl_)->raise();
}

void terkep::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, canvas_.image());
}

// The canvas takes the new size before the map is told and redraws, so the drawing lands on an
// image that fits the window. Until the first show nothing is redrawn here.
void terkep::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (canvas_.image().size() != size())
        canvas_.resize(size());
    map_.resize(size());
    // Every resize of the shown map window clears and redraws it, activated or not.
    if (shown_once_ && map_.naktivalas == 0)
        map_.clear_and_redraw();
}

// Show events come again when a hidden window reappears; the flag limits this first drawing to
// one.
void terkep::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_once_) {
        shown_once_ = true;
        map_.clear_and_redraw();
        after_action();
    }
}

void terkep::mouseMoveEvent(QMouseEvent* event)
{
    map_.mouse_move(event->position());
    after_action();
}

void terkep::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        map_.click(event->position());
    else if (event->button() == Qt::RightButton && map_.right_click()) {
        // The same shortcut menu as the newer window's.
        QMenu* menu = build_map_menu(this, map_, [this] { after_action(); }, [this] { run_setup(); });
        menu->setObjectName(QStringLiteral("terkep_menu"));
        // exec() blocks until the menu closes and returns null when no entry was chosen, which the
        // map is told separately.
        if (!menu->exec(event->globalPosition().toPoint()))
            map_.menu_dismissed();
        menu->deleteLater();
    }
    after_action();
}

// Qt sends the first press of a double click as an ordinary press, so the map has already had a
// click() when dblclick() arrives.
void terkep::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        map_.dblclick(event->position());
    after_action();
}

void terkep::keyPressEvent(QKeyEvent* event)
{
    // Keys do nothing on the older map, Esc included.
    event->accept();
}

void terkep::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

// When the map has already been released, as when on_release calls close(), the window closes
// without asking again. Otherwise closewindow() decides, and a refusal keeps the window open.
void terkep::closeEvent(QCloseEvent* event)
{
    if (!map_.released() && !map_.closewindow()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool terkep::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        map_.activate();
    return QWidget::event(event);
}

namespace {

class set_handle : public map_handle {
public:
    explicit set_handle(terkep* set) : set_(set) {}
    ~set_handle() override
    {
        if (is_open())
            set_->map().release_without_asking();
    }
    // Both tests are needed: the window object can outlive the map's release for a while, and the
    // guarded pointer turns null only on destruction.
    bool is_open() const override { return set_ && !set_->map().released(); }
    void bring_to_front() override
    {
        if (is_open())
            set_->bring_to_front();
    }
    void clear_and_redraw() override
    {
        if (is_open())
            set_->map().clear_and_redraw();
    }
    // A set that is already gone counts as closed, so the answer is true.
    bool closewindow() override { return !is_open() || set_->map().closewindow(); }
    terkep2_map* map() override { return is_open() ? &set_->map() : nullptr; }

private:
    QPointer<terkep> set_;
};

}  // namespace

// The window deletes itself on close. The caller must keep the handle, because dropping it
// releases the map at once.
std::unique_ptr<map_handle> open_terkep_window(map_caller* caller, const terkep_startparameter* startop)
{
    auto* set = new terkep(caller, startop);
    set->show_in_area();
    return std::make_unique<set_handle>(set);
}

}  // namespace qaltin::maps
