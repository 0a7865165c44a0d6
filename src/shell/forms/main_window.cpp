#include "shell/forms/main_window.h"

#include "shell/app_context.h"
#include "shell/main_notice.h"
#include "shell/windbcuse.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/message.h"
#include "platform/ui/form_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

namespace qaltin::shell {

splash_view::splash_view(app_context* ctx, QWidget* parent) : QMdiArea(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("qumcls"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void splash_view::set_cleared(bool cleared)
{
    cleared_ = cleared;
    viewport()->update();
}

void splash_view::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect rect = viewport()->rect();
    p.fillRect(rect, Qt::black);
    if (cleared_ || !ctx_)
        return;
    if (const main_notice& notice = main_notice::instance(); !notice.title.isEmpty()) {
        // The notice stands alone on the cleared background.
        const QString family = QStringLiteral("Times New Roman");
        QFont title(family, 24, QFont::Bold);
        QFont line(family, 16);
        const int top = rect.height() / 3;
        p.setPen(QColor(255, 255, 0));
        p.setFont(title);
        const int title_h = QFontMetrics(title).height();
        p.drawText(QRect(0, top, rect.width(), title_h), Qt::AlignHCenter | Qt::AlignVCenter, notice.title);
        p.setFont(line);
        p.drawText(QRect(0, top + title_h * 2, rect.width(), QFontMetrics(line).height() * 3),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, notice.text);
        return;
    }
    const radiokornyezet& env = ctx_->radioenv;
    const int w = rect.width();
    const int h = rect.height();
    const QString family = QStringLiteral("Times New Roman");

    QFont title(family, 50, QFont::Bold);
    p.setFont(title);
    QFontMetrics fm(title);
    const QString name = QStringLiteral("Qaltin");
    int top = h / 2 - fm.height();
    p.setPen(QColor(0, 0, 255));
    p.drawText(w / 2 - fm.horizontalAdvance(name) / 2, top + fm.ascent(), name);

    QFont sub(family, 11);
    p.setFont(sub);
    fm = QFontMetrics(sub);
    p.setPen(QColor(255, 255, 0));
    const QString subtitle = QStringLiteral(" Elektronikus adatszolgáltató program az QUVA partnerei részére ");
    top += 5 * fm.height();
    p.drawText(w / 2 - fm.horizontalAdvance(subtitle) / 2, top + fm.ascent(), subtitle);
    const QString version = QStringLiteral(" Verzió: ") + env.prog_verzioszam + u' ';
    top += 2 * fm.height();
    p.drawText(w / 2 - fm.horizontalAdvance(version) / 2, top + fm.ascent(), version);

    QFont firm(family, 13, QFont::Bold, true);
    p.setFont(firm);
    fm = QFontMetrics(firm);
    p.setPen(QColor(255, 0, 0));
    top = h - 3 * fm.height();
    p.drawText(2, top + fm.ascent(), env.pr_ceg_nev);
    top += (3 * fm.height()) / 2;

    QFont address(family, 10);
    p.setFont(address);
    fm = QFontMetrics(address);
    p.setPen(QColor(0, 255, 0));
    p.drawText(8, top + fm.ascent(), env.pr_ceg_varos + QStringLiteral(", ") + env.pr_ceg_uhsz);
}

namespace {

// The main window's layout gives its area a new place in one step. With the toolkit's
// default, every layout of the window starts an animation (of no length) of the area's
// geometry, and now and then a layout crashed on one the toolkit had already deleted (seen
// about once in ten runs of a test that maximises a form and hides and shows the status
// line; never in sixty without the animation).
class area_without_animation final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* answer) const override
    {
        return hint == SH_Widget_Animation_Duration ? 0 : QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

}  // namespace

main_window::main_window(app_context* ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("qelmo"));
    splash_ = new splash_view(ctx, this);
    // The style (drawn as the application's own) lives as long as the application.
    static QPointer<area_without_animation> area_style;
    if (!area_style) {
        area_style = new area_without_animation;
        area_style->setParent(qApp);
    }
    splash_->setStyle(area_style);
    setCentralWidget(splash_);
    ui::set_form_area(splash_);
    // A form that fits keeps its own size when another, maximised one is left for it.
    splash_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    statusBar();
    resize(1280, 720);
    main_notice::instance().changed = [view = splash_] { view->viewport()->update(); };
    // Alt+F4 closes the program also where no window manager takes the key.
    auto* alt_f4 = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    alt_f4->setContext(Qt::WindowShortcut);
    connect(alt_f4, &QShortcut::activated, this, &QWidget::close);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &main_window::ask_before_logout);
}

namespace {

constexpr auto window_state_key = "allapot";

}  // namespace

main_window::~main_window()
{
    main_notice::instance().changed = nullptr;
    if (isVisible())
        ui::remember(objectName(), QLatin1String(window_state_key), saveGeometry());
}

namespace {

// The window's frame (outside) kept within the room: no larger than it, and moved inside it.
QRect clamped(const QRect& inner, const QSize& frame, const QPoint& frame_offset, const QRect& room)
{
    QSize size = inner.size().boundedTo(room.size() - frame).expandedTo(QSize(1, 1));
    QPoint outer = inner.topLeft() - frame_offset;
    const QSize outer_size = size + frame;
    outer.setX(qBound(room.left(), outer.x(), room.right() + 1 - outer_size.width()));
    outer.setY(qBound(room.top(), outer.y(), room.bottom() + 1 - outer_size.height()));
    return QRect(outer + frame_offset, size);
}

}  // namespace

void main_window::keep_on_screen()
{
    if (isMaximized() || isFullScreen())
        return;
    const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!on)
        return;
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    const QRect fitted = clamped(inner, frame.size() - inner.size(), inner.topLeft() - frame.topLeft(), on->availableGeometry());
    if (fitted != inner)
        setGeometry(fitted);
}

void main_window::show_as_left()
{
    if (const QByteArray kept = ui::remembered(objectName(), QLatin1String(window_state_key)).toByteArray();
        !kept.isEmpty() && restoreGeometry(kept)) {
        // The place kept may lie off the screen (a smaller screen now, a window manager's
        // frame then and none now); the window comes back within the available area, also
        // once a window manager has framed it.
        keep_on_screen();
        show();
        QTimer::singleShot(0, this, &main_window::keep_on_screen);
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
}

void main_window::limit_size()
{
    const QSize s = size();
    resize(qMin(s.width(), 1900), qMin(s.height(), 980));
}

QString main_window::caption_for(const QString& prog_caption, const QString& version, const QString& setupname)
{
    QString name = setupname;
    while (name.endsWith(u' '))
        name.chop(1);
    return prog_caption + QStringLiteral("   /Ver.:") + version + QStringLiteral("/    >Env.: ") + name + u'<';
}

namespace {

void close_everything()
{
    owindbcuse().reset();
    db::alias_registry::instance().close_all();
    db::database::close_all();
}

}  // namespace

bool main_window::close_forms()
{
    // Modeless forms go first so that they let go of their tables. A form that keeps its
    // unsaved edits (its question answered No) stays open, and so does the program.
    splash_->closeAllSubWindows();
    for (const QMdiSubWindow* sub : splash_->subWindowList())
        if (sub->isVisible())
            return false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !w->close())
            return false;
    return true;
}

void main_window::exit_sequence()
{
    if (ending_ || !close_forms())
        return;
    ending_ = true;
    menuBar()->clear();
    menuBar()->hide();
    close_everything();
    ctx_ = nullptr;
    splash_->set_cleared(true);
    ui::status(QStringLiteral("See You Later!"), 1000, false, true);
    QApplication::exit(0);
}

bool main_window::qum_shutdown()
{
    if (ending_)
        return true;
    if (!close_forms())
        return false;
    ending_ = true;
    close_everything();
    QApplication::exit(0);
    return true;
}

void main_window::closeEvent(QCloseEvent* event)
{
    // The title bar's close button, Alt+F4 and the window manager's close all end here; a
    // form that keeps its unsaved edits keeps the program running with it.
    if (qum_shutdown())
        event->accept();
    else
        event->ignore();
}

void main_window::ask_before_logout(QSessionManager& manager)
{
    // The desktop is logging out: the forms are asked as at any exit, and a form that keeps
    // its edits cancels the logout where the session lets the program ask.
    if (ending_ || !manager.allowsInteraction())
        return;
    const bool closed = close_forms();
    manager.release();
    if (!closed)
        manager.cancel();
}

}  // namespace qaltin::shell
