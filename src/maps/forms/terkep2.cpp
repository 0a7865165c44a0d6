#include "maps/forms/terkep2.h"

#include "maps/forms/map_panel.h"
#include "maps/forms/mappich_setup.h"
#include "maps/forms/printer_choice.h"
#include "maps/forms/terkep2_setup.h"
#include "maps/layers/map_data.h"
#include "maps/layers/shipped_map.h"
#include "maps/layers/terkep2_layers.h"
#include "maps/plot/printmap.h"
#include "platform/message.h"
#include "platform/ui/form_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qaltin::maps {

namespace {

// The marker's look: its label and icon, and the short line that points at its place.
class marker_widget : public QWidget {
public:
    explicit marker_widget(QWidget* parent) : QWidget(parent)
    {
        felirat = new QLabel(this);
        felirat->setObjectName(QStringLiteral("felirat"));
        felirat->setAutoFillBackground(true);
        ikon = new QLabel(this);
        ikon->setObjectName(QStringLiteral("ikon"));
        ikon->setScaledContents(true);
    }
    QLabel* felirat;
    QLabel* ikon;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(Qt::black, 2));
        // The marked point is at the offset's negation from the corner.
        p.drawLine(QPointF(5, 5), QPointF(terkep_objektum::label_left, 9));
    }
};

// The default icon of a marker: a small vehicle.
QPixmap default_marker_icon()
{
    QPixmap icon(26, 26);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 0, 200));
    p.drawRoundedRect(QRectF(2, 9, 22, 8), 2, 2);
    p.drawRect(QRectF(7, 5, 11, 5));
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(7, 18), 3, 3);
    p.drawEllipse(QPointF(19, 18), 3, 3);
    return icon;
}

// The reference point's picture, when the pictures' directory has none.
QPixmap default_refpont_icon()
{
    QPixmap icon(terkep_referenciapont::size, terkep_referenciapont::size);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setPen(QPen(Qt::red, 2));
    p.drawEllipse(QPointF(16, 16), 8, 8);
    p.drawLine(QPointF(16, 4), QPointF(16, 28));
    p.drawLine(QPointF(4, 16), QPointF(28, 16));
    return icon;
}

QSize client_room()
{
    if (QMdiArea* area = ui::form_area())
        return area->viewport()->size();
    return QGuiApplication::primaryScreen()->availableSize();
}

// The platform's key codes of the keys the map answers; other keys by their character.
std::pair<int, int> key_codes(const QKeyEvent* e)
{
    const bool shifted = e->modifiers() & Qt::ShiftModifier;
    const int shift = (shifted ? 1 : 0) + (e->modifiers() & Qt::ControlModifier ? 2 : 0) +
                      (e->modifiers() & Qt::AltModifier ? 4 : 0);
    switch (e->key()) {
    case Qt::Key_PageUp:
        return {shifted ? key::shift_pgup : key::pgup, shift};
    case Qt::Key_PageDown:
        return {shifted ? key::shift_pgdn : key::pgdn, shift};
    case Qt::Key_Home:
        return {key::home, shift};
    default:
        return {e->text().isEmpty() ? e->key() : int(e->text().at(0).unicode()), shift};
    }
}

}  // namespace

terkep2::terkep2(map_caller* caller, const terkep_startparameter* startop, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("terkep2"));
    setWindowTitle(QStringLiteral("Térkép_2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(300, 300);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    canvas_.changed = [this] { update(); };
    map_.set_canvas(&canvas_);
    map_.set_layers(layers::terkep2_layers(std::make_shared<layers::picture_slots>()));
    map_.marker_text_width = [this](const QString& text) { return fontMetrics().horizontalAdvance(text); };
    map_.on_release = [this] { close(); };
    map_.on_markers_moved = [this] { show_markers(); };
    // The panel shows the map's state once the map's step is over, however it was driven.
    map_.on_changed = [this] {
        if (update_pending_)
            return;
        update_pending_ = true;
        QMetaObject::invokeMethod(this, [this] {
            update_pending_ = false;
            after_action();
        }, Qt::QueuedConnection);
    };
    placement_ = map_.start(caller, startop, client_room(), [] {
        // A map never runs without settings: failing that, those of the class.
        return run_terkep2_setup(nullptr, QStringLiteral("LOAD"), nullptr).value_or(mapsetup{});
    });
    // The layer tables and the picture catalogue are there for the lists and the drawing.
    layers::prepare_map_dirs(map_.mapdir, map_.mappicdir);
    c_ctrl_ = build_panel();
    c_ctrl_->move(placement_.panel);
    resize(placement_.size);
    canvas_.resize(size());
    timer_pozicio_.setInterval(600);
    connect(&timer_pozicio_, &QTimer::timeout, this, [this] { map_.timerpozevent(); });
    timer_pozicio_.start();
    after_action();
}

terkep2::~terkep2()
{
    map_.on_release = nullptr;
    map_.on_markers_moved = nullptr;
    map_.on_changed = nullptr;
    canvas_.changed = nullptr;
}

QWidget* terkep2::build_panel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("c_ctrl"));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    map_panel_options options;
    options.after = [this] { after_action(); };
    options.setup = [this] { run_setup(); };
    options.print = [this](const QString& mode) {
        plot::plot_target target;
        target.choose_printer = [this] { return choose_printer(this); };
        (void)plot::printmap_main(map_, mode, target);  // each failure has shown its message
    };
    panel_ = build_map_panel(panel, map_, options);

    // The field-strength legend of mode "E", filled by the raster's caller.
    co_aeclr_ = new QFrame(this);
    co_aeclr_->setObjectName(QStringLiteral("co_aeclr"));
    co_aeclr_->hide();
    co_aeclr_->move(placement_.panel + QPoint(0, panel->sizeHint().height() + 4));
    for (int i = 1; i <= 6; ++i) {
        auto* label = new QLabel(co_aeclr_);
        label->setObjectName(QStringLiteral("Label%1").arg(i));
        label->setWordWrap(false);
        label->setAutoFillBackground(true);
        label->setGeometry(4, 4 + (i - 1) * 18, 150, 16);
    }

    panel->adjustSize();
    for (QWidget* w : panel->findChildren<QWidget*>())
        w->installEventFilter(this);
    panel->installEventFilter(this);
    return panel;
}

void terkep2::after_action()
{
    panel_.show_state(map_);
    static const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::CrossCursor, Qt::SizeAllCursor};
    if (cursor().shape() != shapes[int(map_.pointer)])
        setCursor(shapes[int(map_.pointer)]);
    // The labels of the last raster drawing; only those of existing levels show.
    for (int i = 1; i <= 6; ++i) {
        auto* label = co_aeclr_->findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
        if (i <= map_.co_aeclr.size()) {
            label->setText(map_.co_aeclr[i - 1].text);
            QPalette pal = label->palette();
            pal.setColor(QPalette::Window, map_.co_aeclr[i - 1].color);
            label->setPalette(pal);
        }
    }
    co_aeclr_->resize(158, 8 + int(map_.co_aeclr.size()) * 18);
    co_aeclr_->setVisible(map_.legend_shown);
}

void terkep2::show_in_area()
{
    ui::form_place place;
    place.at = placement_.at;
    place.scrolls = false;
    // The window takes the size the map chose, frame included, and the picture what the frame
    // leaves, before it is first shown: a picture painted at a larger size first left its
    // bottom rows on the screen below the window, under the windows there, after every change.
    place.window_size = placement_.size;
    // No close box, nor a close in a system menu or Ctrl+F4: the map closes through its own
    // button or its caller, which releases what it holds.
    place.close_box = false;
    ui::show_form(this, place);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // The size the map chose, within the area, and the picture what the frame leaves.
        const QSize room = sub->mdiArea()->viewport()->size();
        const QSize frame = sub->size() - this->size();
        const QSize size = placement_.size.boundedTo(room);
        sub->resize(size);
        resize(size - frame);
        sub->move(qBound(0, placement_.at.x(), qMax(0, room.width() - size.width())),
                  qBound(0, placement_.at.y(), qMax(0, room.height() - size.height())));
        sub->show();
    }
}

void terkep2::bring_to_front()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->showNormal();
        sub->raise();
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        raise();
        activateWindow();
    }
}

void terkep2::run_setup()
{
    if (const std::optional<mapsetup> changed = run_terkep2_setup(this, QStringLiteral("SETUP"), &map_.mapset))
        map_.settings_changed(*changed);
    after_action();
}

QMenu* terkep2::build_menu()
{
    QMenu* menu = build_map_menu(this, map_, [this] { after_action(); }, [this] { run_setup(); });
    menu->setObjectName(QStringLiteral("terkep2_menu"));
    return menu;
}

void terkep2::open_menu(const QPoint& global)
{
    QMenu* menu = build_menu();
    if (!menu->exec(global))
        map_.menu_dismissed();
    menu->deleteLater();
}

void terkep2::show_markers()
{
    QSet<QString> names;
    for (const auto& m : map_.markers()) {
        names.insert(m->name);
        QPointer<QWidget>& w = marker_widgets_[m->name];
        if (!w) {
            auto* made = new marker_widget(this);
            made->setObjectName(m->name);
            made->installEventFilter(this);
            made->felirat->installEventFilter(this);
            made->ikon->installEventFilter(this);
            w = made;
        }
        auto* mw = static_cast<marker_widget*>(w.data());
        mw->felirat->setText(m->felirat);
        mw->felirat->setToolTip(m->tooltip);
        const int label_width = m->width - terkep_objektum::label_left - (m->ikon ? terkep_objektum::icon_room : 0);
        mw->felirat->setGeometry(terkep_objektum::label_left, 0, label_width, 19);
        if (m->ikon) {
            mw->ikon->setPixmap(m->ikonfile.isEmpty() ? default_marker_icon() : QPixmap(m->ikonfile));
            mw->ikon->setGeometry(terkep_objektum::label_left + label_width, 1, terkep_objektum::icon_room - 2, 26);
            mw->ikon->show();
        } else {
            mw->ikon->clear();
            mw->ikon->hide();
        }
        mw->setGeometry(m->geometry());
        mw->show();
    }
    for (auto it = marker_widgets_.begin(); it != marker_widgets_.end();) {
        if (!names.contains(it.key())) {
            if (it.value())
                it.value()->deleteLater();
            it = marker_widgets_.erase(it);
        } else {
            ++it;
        }
    }
    if (const auto& ref = map_.refpont_icon()) {
        if (!refpont_icon_) {
            refpont_icon_ = new QLabel(this);
            refpont_icon_->setObjectName(QStringLiteral("refpont_icon"));
            refpont_icon_->setToolTip(QStringLiteral("Távolság és iránymérő referencia pont"));
            refpont_icon_->setScaledContents(true);
            const QString file = map_.mappicdir + QStringLiteral("/refpont.ico");
            refpont_icon_->setPixmap(QFileInfo::exists(file) ? QPixmap(file) : default_refpont_icon());
            refpont_icon_->installEventFilter(this);
        }
        refpont_icon_->setGeometry(ref->left, ref->top, terkep_referenciapont::size, terkep_referenciapont::size);
        refpont_icon_->show();
    }
    c_ctrl_->raise();
}

void terkep2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, canvas_.image());
}

void terkep2::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (canvas_.image().size() != size())
        canvas_.resize(size());
    map_.resize(size());
}

void terkep2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_once_) {
        shown_once_ = true;
        map_.clear_and_redraw();
        after_action();
    }
}

void terkep2::mouseMoveEvent(QMouseEvent* event)
{
    map_.mouse_move(event->position());
    after_action();
}

void terkep2::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        map_.click(event->position());
    } else if (event->button() == Qt::RightButton) {
        if (map_.right_click())
            open_menu(event->globalPosition().toPoint());
    }
    after_action();
}

void terkep2::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        map_.dblclick(event->position());
    after_action();
}

void terkep2::keyPressEvent(QKeyEvent* event)
{
    // Esc is the close button's, as the window's cancel key.
    if (event->key() == Qt::Key_Escape) {
        map_.closewindow();
        return;
    }
    const auto [code, shift] = key_codes(event);
    map_.key_press(code, shift);
    after_action();
}

void terkep2::wheelEvent(QWheelEvent* event)
{
    map_.mouse_wheel(event->angleDelta().y() > 0 ? 120 : -120, event->modifiers() & Qt::ShiftModifier ? 1 : 0,
                     event->position());
}

void terkep2::closeEvent(QCloseEvent* event)
{
    if (!map_.released() && !map_.closewindow()) {
        event->ignore();
        return;
    }
    timer_pozicio_.stop();
    event->accept();
}

bool terkep2::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        map_.activate();
    return QWidget::event(event);
}

bool terkep2::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w == this)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // The window sees every key before its controls.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Markers and the reference image pass their mouse on to the map; the control
        // panel passes its moves. A right press on the panel stays there: its buttons
        // ignore it, and it must not travel up to the map's own menu (the print button
        // answers the context menu that follows the press with its own menu).
        auto* e = static_cast<QMouseEvent*>(event);
        if (c_ctrl_ && (w == c_ctrl_ || c_ctrl_->isAncestorOf(w))) {
            if (event->type() == QEvent::MouseMove) {
                map_.mouse_move(w->mapTo(this, e->position().toPoint()));
                after_action();
            }
            return event->type() != QEvent::MouseMove && e->button() == Qt::RightButton;
        }
        QMouseEvent passed(e->type(), w->mapTo(this, e->position().toPoint()), e->globalPosition(), e->button(),
                           e->buttons(), e->modifiers());
        if (event->type() == QEvent::MouseMove)
            mouseMoveEvent(&passed);
        else if (event->type() == QEvent::MouseButtonPress)
            mousePressEvent(&passed);
        else
            mouseDoubleClickEvent(&passed);
        return true;
    }
    default:
        return false;
    }
}

terkep_image::terkep_image(const QString& cfilenev, terkep2* map) : QLabel(map)
{
    setObjectName(QStringLiteral("terkep_image"));
    setToolTip(QStringLiteral("Térkép grafikus objektum"));
    setScaledContents(true);
    if (!cfilenev.isEmpty())
        setPixmap(QPixmap(cfilenev));
    hide();
    // Its clicks, double clicks, right clicks and moves are the map's.
    installEventFilter(map);
}

namespace {

class window_handle : public map_handle {
public:
    explicit window_handle(terkep2* window) : window_(window) {}
    ~window_handle() override
    {
        // The caller goes: its map goes with it, without asking it.
        if (is_open())
            window_->map().release_without_asking();
    }
    bool is_open() const override { return window_ && !window_->map().released(); }
    void bring_to_front() override
    {
        if (is_open())
            window_->bring_to_front();
    }
    void clear_and_redraw() override
    {
        if (is_open())
            window_->map().clear_and_redraw();
    }
    bool closewindow() override { return !is_open() || window_->map().closewindow(); }
    terkep2_map* map() override { return is_open() ? &window_->map() : nullptr; }

private:
    QPointer<terkep2> window_;
};

}  // namespace

std::unique_ptr<map_handle> open_terkep2_window(map_caller* caller, const terkep_startparameter* startop)
{
    auto* window = new terkep2(caller, startop);
    window->show_in_area();
    return std::make_unique<window_handle>(window);
}

}  // namespace qaltin::maps
