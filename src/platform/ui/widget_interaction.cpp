#include "platform/ui/widget_interaction.h"

#include "platform/report/forms/render.h"
#include "platform/ui/app_filter.h"
#include "platform/ui/form_host.h"
#include "platform/ui/status_tips.h"
#include "platform/report/output.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <optional>

namespace qaltin::ui {

namespace {

QPointer<QLabel>& status_window()
{
    static QPointer<QLabel> w;
    return w;
}

// The tip's painting and lifetime. A long run holds the event loop, so the tip is drawn
// when its text is set, and the queued paint events (the main window's included) run then,
// at most a few times a second, so that a run calling status for every step stays as fast.
struct tip_state {
    static tip_state& get()
    {
        static tip_state s;
        return s;
    }

    // Milliseconds of a monotonic clock; tests give their own.
    std::function<qint64()> clock;
    std::optional<qint64> last_paint;
    quint64 generation = 0;  // one for each text shown or cleared
    bool lingering = false;  // the text has no time of its own
    QPointer<QWidget> modal;  // the dialog the run that set it works in, if any
    bool idle_connected = false;

    qint64 now() const
    {
        if (clock)
            return clock();
        static QElapsedTimer since_start = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return since_start.elapsed();
    }

    // Draws the tip at once; lets the queued paint events of every window run when the tip
    // has just been shown (it is not on screen before) or the last time is long enough ago.
    void paint(QLabel* label, bool just_shown)
    {
        const qint64 t = now();
        if (just_shown || !last_paint || t - *last_paint >= status_paint_interval_ms || t < *last_paint) {
            last_paint = t;
            // The pending user input stays queued for the run's own poll or for after it.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (label && label->isVisible())
            label->repaint();
    }

    void close_later(QLabel* label, quint64 shown, int timeout_ms)
    {
        QPointer<QLabel> target = label;
        QTimer::singleShot(timeout_ms, label, [this, target, shown] {
            // A later text has its own time.
            if (target && generation == shown)
                target->hide();
        });
    }

    // The program waits for the user again (its event loop is about to sleep) at the same
    // level as the run that set the text: the run has ended.
    void watch_idle()
    {
        if (idle_connected)
            return;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread());
        if (!dispatcher)
            return;
        idle_connected = true;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp, [this] {
            if (!lingering || QApplication::activeModalWidget() != modal.data())
                return;
            lingering = false;
            if (QPointer<QLabel>& w = status_window())
                close_later(w, generation, status_linger_ms);
        });
    }
};

// Paints the part of the screen (global coordinates) the tip no longer covers in the
// program's windows under it at once: a run that holds the event loop would leave the old
// tip's picture there until it ends.
void uncover(const QRegion& part, const QWidget* tip)
{
    if (part.isEmpty())
        return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == tip || !top->isVisible() || top->isMinimized())
            continue;
        const QPoint origin = top->mapToGlobal(QPoint(0, 0));
        const QRegion inside = part.intersected(QRect(origin, top->size())).translated(-origin);
        if (!inside.isEmpty())
            top->repaint(inside);
    }
}

bool is_modifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

// One running job's watch; the innermost one takes the keys.
class widget_key_watch : public interaction::key_watch {
public:
    explicit widget_key_watch(std::function<void()> on_key);
    ~widget_key_watch() override;

    std::function<void()> on_key;
    QPointer<QWidget> modal;  // the dialog the job runs in, if any
    widget_key_watch* outer = nullptr;
};

widget_key_watch* g_innermost = nullptr;
bool g_handling = false;

// Takes every key press of the application while a job runs.
class key_filter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !g_innermost || g_handling)
            return false;
        // A dialog opened on top of the job (its question included) keeps its keys.
        if (QApplication::activeModalWidget() != g_innermost->modal)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (is_modifier(key->key()))
            return false;
        // No key re-enters the handler while it asks.
        g_handling = true;
        const std::function<void()> handler = g_innermost->on_key;
        handler();
        g_handling = false;
        return true;
    }
};

void install_key_filter()
{
    install_app_filter_once<key_filter>();
}

widget_key_watch::widget_key_watch(std::function<void()> handler)
    : on_key(std::move(handler)), modal(QApplication::activeModalWidget()), outer(g_innermost)
{
    install_key_filter();
    g_innermost = this;
}

widget_key_watch::~widget_key_watch()
{
    g_innermost = outer;
}

}  // namespace

namespace {

// The accents of Hungarian capitals ("Ö", "Ű") reach above the font's ascent: the text of a
// message gets the room above its first line that they need, drawn as plain text, which does
// not cut them off at its top edge as a selectable text does.
void keep_accents_in_sight(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const QFontMetrics fm(label->font());
    const int above = -fm.boundingRect(QStringLiteral("ÖŐÜŰÁÉÍÓÚ")).top() - fm.ascent();
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setMargin(std::max(0, above) + 1);
}

// The program's one rule for the size of a message box: its text wraps at two thirds of the
// screen's width (a word longer than that takes what it needs, up to the screen's width), and
// the box is as tall as its wrapped text and buttons; it never scrolls nor shrinks below them.
// The toolkit sizes a box when it is shown, so the rule is kept after that, and the box is
// placed again at the size it has then.
class fitted_box final : public QMessageBox {
public:
    explicit fitted_box(QWidget* parent) : QMessageBox(parent)
    {
        setProperty(fits_itself_property, true);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        fit();
    }
    // The toolkit sizes a shown box again when its style or font changes (as a desktop's
    // theme may tell it just after the box is shown).
    void changeEvent(QEvent* event) override
    {
        QMessageBox::changeEvent(event);
        const QEvent::Type t = event->type();
        if (isVisible() && (t == QEvent::StyleChange || t == QEvent::FontChange || t == QEvent::ApplicationFontChange
                            || t == QEvent::LanguageChange))
            fit();
    }

private:
    void fit()
    {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QLayout* box_layout = layout();
        if (!label || !box_layout)
            return;
        keep_accents_in_sight(*this);
        const QRect room = screen() ? screen()->availableGeometry() : window_room();
        const QSize frame = frameGeometry().size() - geometry().size();
        const int widest = room.width() - frame.width();
        label->setWordWrap(false);
        box_layout->invalidate();
        box_layout->activate();
        int width = box_layout->totalMinimumSize().width();
        if (width > room.width() * 2 / 3) {
            label->setWordWrap(true);
            box_layout->invalidate();
            box_layout->activate();
            width = std::min(std::max(room.width() * 2 / 3, box_layout->totalMinimumSize().width()), widest);
        }
        const int height = box_layout->hasHeightForWidth() ? box_layout->totalHeightForWidth(width)
                                                          : box_layout->totalMinimumSize().height();
        setFixedSize(width, std::min(height, room.height() - frame.height()));
        // The layout's own request, posted by the wrapping set above, would size the box anew.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
        place_on_main_window(this);
    }
};

}  // namespace

int widget_interaction::message(const message_request& req)
{
    fitted_box box(QApplication::activeWindow());
    box.setWindowTitle(req.title);
    // The program's texts are plain text, whatever characters the data in them holds; their
    // lines end in CR LF.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString(req.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    keep_accents_in_sight(box);
    const int icon = req.code & 0x70;
    switch (icon) {
    case mb_icon_stop: box.setIcon(QMessageBox::Critical); break;
    case mb_icon_question: box.setIcon(QMessageBox::Question); break;
    case mb_icon_warning: box.setIcon(QMessageBox::Warning); break;
    case mb_icon_info: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    const int buttons = req.code & 0x0F;
    if (buttons == mb_yes_no || buttons == mb_yes_no_cancel) {
        yes = box.addButton(QStringLiteral("Igen"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Nem"), QMessageBox::NoRole);
        if (buttons == mb_yes_no_cancel) {
            cancel = box.addButton(QStringLiteral("Mégse"), QMessageBox::RejectRole);
            box.setEscapeButton(cancel);
        }
        box.setDefaultButton(req.code & mb_default_second ? no : yes);
    } else {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    bool timed_out = false;
    if (req.timeout_ms > 0) {
        QTimer::singleShot(req.timeout_ms, &box, [&box, &timed_out] {
            timed_out = true;
            box.done(0);
        });
    }
    box.exec();
    if (timed_out)
        return id_timeout;
    if (yes && box.clickedButton() == yes)
        return id_yes;
    if (cancel && (box.clickedButton() == cancel || !box.clickedButton()))
        return id_cancel;
    if (no)
        return id_no;
    return id_ok;
}

void widget_interaction::status(const QString& text, int timeout_ms, bool bell, bool wait)
{
    if (bell)
        QApplication::beep();
    QPointer<QLabel>& w = status_window();
    if (!w) {
        w = new QLabel;
        w->setObjectName(QString::fromLatin1(status_window_name));
        w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // One window for the whole run of the program: hidden, not deleted, when closed, so
        // that a text shown right after a close is not taken away by the close's deletion;
        // deleted with the application.
        qAddPostRoutine([] { delete status_window().data(); });
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->setMargin(8);
        w->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; border: 1px solid #808080; }"));
    }
    tip_state& tip = tip_state::get();
    const quint64 generation = ++tip.generation;
    const bool just_shown = !w->isVisible();
    const QRect before = just_shown ? QRect() : w->geometry();
    w->setText(text);
    w->adjustSize();
    // In the main window's upper right corner (the screen's, before there is one).
    const QRect g = window_room();
    w->move(g.right() - w->width() - 16, g.top() + 16);
    w->show();
    // The new text replaces the one shown: what the earlier tip covered beside the new one is
    // painted again now, not when the run lets the event loop go.
    uncover(QRegion(before).subtracted(QRegion(w->geometry())), w);
    // A text without a time of its own belongs to the run that set it: it stays while the
    // run works and lingers a little once the program waits for the user again.
    tip.lingering = timeout_ms <= 0;
    tip.modal = QApplication::activeModalWidget();
    if (tip.lingering)
        tip.watch_idle();
    tip.paint(w, just_shown);
    if (timeout_ms > 0) {
        tip.close_later(w, generation, timeout_ms);
        if (wait) {
            QEventLoop loop;
            QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
}

void widget_interaction::clear_status()
{
    tip_state& tip = tip_state::get();
    ++tip.generation;
    tip.lingering = false;
    if (QPointer<QLabel>& w = status_window()) {
        const QRegion covered = w->isVisible() ? QRegion(w->geometry()) : QRegion();
        w->hide();
        // The run goes on: what was under the tip is drawn again now, not when it ends.
        uncover(covered, w);
        tip.paint(nullptr, false);
    }
}

void set_status_clock(std::function<qint64()> clock)
{
    tip_state::get().clock = std::move(clock);
    tip_state::get().last_paint = std::nullopt;
}

void widget_interaction::bell()
{
    QApplication::beep();
}

std::unique_ptr<interaction::key_watch> widget_interaction::watch_keys(std::function<void()> on_key)
{
    return std::make_unique<widget_key_watch>(std::move(on_key));
}

void load_qt_translations()
{
    // Qt's own dialogs (file and folder choosers, print, preview, the buttons of its boxes)
    // speak Hungarian like the rest of the program.
    static QTranslator* translator = [] {
        auto* t = new QTranslator(qApp);
        if (t->load(QLocale(QLocale::Hungarian, QLocale::Hungary), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(t);
        return t;
    }();
    (void)translator;
}

QIcon program_icon()
{
    return QIcon(QStringLiteral(":/icons/qaltin.png"));
}

void install_widget_interaction()
{
    load_qt_translations();
    // Every window, dialog and sub-window shows it, not the toolkit's.
    QApplication::setWindowIcon(program_icon());
    static widget_interaction widgets;
    set_interaction(&widgets);
    install_window_placement();
    install_status_tips();
    report::set_output_handler([](const report::document& doc, report::output_kind kind, const QString& target) {
        switch (kind) {
        case report::output_kind::preview: return report::preview_document(doc);
        case report::output_kind::printer: return report::print_document(doc, target);
        case report::output_kind::pdf: return report::write_pdf(doc, target);
        }
        return outcome();
    });
}

}  // namespace qaltin::ui
