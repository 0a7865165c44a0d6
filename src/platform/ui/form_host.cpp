#include "platform/ui/form_host.h"

#include "platform/ui/app_filter.h"
#include "platform/ui/program_locale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace qaltin::ui {

namespace {

QPointer<QMdiArea>& area_slot()
{
    static QPointer<QMdiArea> area;
    return area;
}

QRect screen_room()
{
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(0, 0, 1366, 768);
}

// A size no larger than the room.
QSize bounded(QSize size, const QSize& room)
{
    return size.boundedTo(room).expandedTo(QSize(1, 1));
}

QString& memory_file()
{
    static QString file;
    return file;
}

std::unique_ptr<QSettings> memory()
{
    if (!memory_file().isEmpty())
        return std::make_unique<QSettings>(memory_file(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Qaltin"),
                                       QStringLiteral("qaltin"));
}

QString memory_key(const QString& window, const QString& key)
{
    return QStringLiteral("ablakok/") + window + u'/' + key;
}

// The keys of a form's remembered state.
constexpr auto place_key = "hely";
constexpr auto maximised_key = "teljes";
constexpr auto scrolled_key = "gorgetett";  // its content scrolled at that place

// What a scrolling page lacks at its present size to show its content whole (negative: what
// it has to spare): a page that fits its content to itself needs its content's least size,
// one that does not the size its content has.
QSize page_missing(const QScrollArea* page)
{
    if (!page->widget())
        return QSize(0, 0);
    const QSize room = page->size() - QSize(2 * page->frameWidth(), 2 * page->frameWidth());
    const QSize need = page->widgetResizable() ? page->widget()->minimumSizeHint() : page->widget()->size();
    return need - room;
}

// What the form's own scrolling pages lack, at the given size, to show their content whole.
QSize pages_missing(QWidget* form, const QSize& size)
{
    QLayout* layout = form->layout();
    if (!layout)
        return QSize(0, 0);
    const QSize before = form->size();
    const bool resized = form->testAttribute(Qt::WA_Resized);
    form->resize(size);
    // Laid out at that size now, also while the form is not shown yet.
    layout->invalidate();
    layout->activate();
    QSize missing(0, 0);
    for (const QScrollArea* page : form->findChildren<QScrollArea*>()) {
        if (page->isVisibleTo(form))
            missing = missing.expandedTo(page_missing(page));
    }
    form->resize(before);
    if (!resized)
        form->setAttribute(Qt::WA_Resized, false);
    return missing;
}

// The least size at which nothing of the form scrolls, from the given one: its layout's least
// size, and what its pages lack there.
QSize unscrolled_size(QWidget* form, const QSize& from)
{
    const QSize size = from.expandedTo(form->minimumSizeHint()).expandedTo(form->minimumSize());
    return size + pages_missing(form, size);
}

// The size a form was made for: the one it gave itself, else what its layout asks for, and
// never less than its layout needs. A page of its own that scrolls at that size asks for the
// room its content needs, so that the form opens large enough for its first page (or
// maximised when the area is smaller).
QSize designed_size(QWidget* form)
{
    const QSize wanted = form->testAttribute(Qt::WA_Resized) ? form->size() : form->sizeHint();
    return unscrolled_size(form, wanted);
}

// Puts the content of a window whose layout cannot shrink to the room into a scroll area,
// once, so that the window can be made as small as the room.
void scroll_when_larger(QWidget* window, const QSize& room)
{
    QLayout* layout = window->layout();
    if (!layout || window->property("qaltin_scrolls").toBool() || window->property(fits_itself_property).toBool())
        return;
    const QSize least = layout->totalMinimumSize().expandedTo(window->minimumSize());
    if (least.width() <= room.width() && least.height() <= room.height())
        return;
    window->setProperty("qaltin_scrolls", true);
    auto* content = new QWidget;
    content->setLayout(layout);  // takes the layout, and the widgets it holds, off the window
    window->setMinimumSize(0, 0);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = scrolling(content, nullptr);
    // It is known to be needed; the bar that shows as needed would wait for the next resize.
    if (least.height() > room.height()) {
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        window->resize(window->width() + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent), window->height());
    }
    if (least.width() > room.width())
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    // The window is being shown: what it holds now is shown with it.
    scroll->show();
    outer->activate();
}

// Keeps the sub-window and the form it holds together: the form's caption is the
// sub-window's, a form that closes or goes takes its sub-window along, and closing the
// sub-window asks the form first.
// The sub-window is held as a plain widget: its children, the form among them, are deleted
// by the widget's destructor after its own has run, and what the filter and the form's end
// see then is no sub-window any more, to be neither read as one nor closed again.
class sub_window_link : public QObject {
public:
    sub_window_link(QMdiSubWindow* sub, QWidget* form) : QObject(sub), sub_(sub), form_(form)
    {
        form->installEventFilter(this);
        sub->installEventFilter(this);
        QObject::connect(form, &QObject::destroyed, this, [this] {
            if (QMdiSubWindow* sub = whole_sub())
                sub->close();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QMdiSubWindow* sub = whole_sub();
        if (!sub)
            return false;
        if (watched == form_ && event->type() == QEvent::WindowTitleChange) {
            sub->setWindowTitle(form_->windowTitle());
        } else if (watched == form_ && event->type() == QEvent::Hide && form_->isHidden() && !closing_) {
            closing_ = true;
            sub->close();
        } else if (watched == sub && event->type() == QEvent::Close && form_ && form_->isVisible() && !closing_) {
            closing_ = true;
            if (!form_->close()) {
                closing_ = false;
                event->ignore();
                return true;
            }
            keep_state(sub);
        } else if (watched == sub && event->type() == QEvent::Close) {
            keep_state(sub);
        } else if (watched == sub && event->type() == QEvent::Resize && sub->isVisible() && sub->parentWidget()) {
            // A shown sub-window that shrinks leaves part of the area it covered; the area
            // paints that part again, or what the form drew there stays on the screen.
            const QSize old_size = static_cast<QResizeEvent*>(event)->oldSize();
            if (old_size.isValid())
                sub->parentWidget()->update(QRegion(QRect(sub->pos(), old_size)).subtracted(QRegion(sub->geometry())));
        }
        return false;
    }

private:
    // The form's place, size and maximised state, for the next time it opens; once only,
    // by the first close that goes through.
    void keep_state(QMdiSubWindow* sub)
    {
        if (kept_ || !form_ || form_->objectName().isEmpty() || sub->isMinimized())
            return;
        kept_ = true;
        const bool maximised = sub->isMaximized();
        if (maximised)
            sub->showNormal();  // the place it goes back to when it is not maximised
        remember(form_->objectName(), QLatin1String(place_key), sub->geometry());
        remember(form_->objectName(), QLatin1String(maximised_key), maximised);
        // Whether its content scrolled there (the form has closed: a page of it counts when it
        // was shown in the form).
        bool scrolled = false;
        for (const QScrollArea* page : sub->findChildren<QScrollArea*>()) {
            const QWidget* within = form_->isAncestorOf(page) ? form_.data() : sub;
            if (const QSize missing = page_missing(page); page->isVisibleTo(within) && (missing.width() > 0 || missing.height() > 0))
                scrolled = true;
        }
        remember(form_->objectName(), QLatin1String(scrolled_key), scrolled);
    }

    // The sub-window while it is whole; once its own destructor has run, its meta-object is
    // the plain widget's, which tells so without a cast.
    QMdiSubWindow* whole_sub() const { return qobject_cast<QMdiSubWindow*>(sub_.data()); }

    QPointer<QWidget> sub_;
    QPointer<QWidget> form_;
    bool closing_ = false;
    bool kept_ = false;
};

// Qt's file chooser opens at a size its columns do not fit: as large as the room lets it (at
// most 920 by 560), the names taking what the size, the type and the date leave them, the
// places beside them wide enough for their names.
void widen_file_dialog(QFileDialog* dialog)
{
    if (dialog->property("qaltin_widened").toBool())
        return;
    dialog->setProperty("qaltin_widened", true);
    dialog->resize(QSize(920, 560).boundedTo(window_room().size()).expandedTo(dialog->size()));
    if (auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = files->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < header->count(); ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    if (auto* split = dialog->findChild<QSplitter*>(QStringLiteral("splitter")))
        split->setSizes({170, dialog->width() - 170});
}

// Centres modal windows on the main window's client area as they are shown.
class placement_filter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::Show && event->type() != QEvent::WindowActivate) || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            return false;
        // A window manager frames a window, and may move it, once it is shown: when the modal
        // window first becomes active its frame is known, and it is placed again with it.
        if (event->type() == QEvent::WindowActivate) {
            if (w->property("qaltin_place_again").toBool()) {
                w->setProperty("qaltin_place_again", false);
                if (w->frameGeometry() != w->geometry() || !w->geometry().intersects(window_room()))
                    place_on_main_window(w);
            }
            return false;
        }
        if (auto* files = qobject_cast<QFileDialog*>(w); files && files->testOption(QFileDialog::DontUseNativeDialog))
            widen_file_dialog(files);
        // Qt's own dialogs show dates and numbers as people here read them.
        for (const char* standard : {"QFileDialog", "QPrintDialog", "QPageSetupDialog", "QPrintPreviewDialog",
                                     "QInputDialog", "QColorDialog", "QFontDialog", "QProgressDialog"})
            if (w->inherits(standard) && w->locale() != hungarian_locale()) {
                w->setLocale(hungarian_locale());
                break;
            }
        if (w->isModal() || w->windowModality() != Qt::NonModal) {
            place_on_main_window(w);
            w->setProperty("qaltin_place_again", true);
        }
        return false;
    }
};

}  // namespace

void set_form_area(QMdiArea* area)
{
    area_slot() = area;
}

QMdiArea* form_area()
{
    return area_slot();
}

QVariant remembered(const QString& window, const QString& key)
{
    return memory()->value(memory_key(window, key));
}

void remember(const QString& window, const QString& key, const QVariant& value)
{
    memory()->setValue(memory_key(window, key), value);
}

void set_window_memory_file(const QString& ini_file)
{
    memory_file() = ini_file;
}

QString window_memory_file()
{
    return memory_file();
}

QRect window_room()
{
    const QRect screen = screen_room();
    if (QMdiArea* area = form_area())
        if (QWidget* main = area->window(); main && main->isVisible()) {
            const QWidget* client = area->viewport();
            const QRect inside(client->mapToGlobal(QPoint(0, 0)), client->size());
            return inside.intersected(screen);
        }
    return screen;
}

void place_on_main_window(QWidget* window)
{
    const QRect room = window_room();
    // The frame of a top-level window is added by the window manager, if there is one; before
    // a window is first shown its frame is not known yet, and the main window's, with the
    // borders a maximised one lacks, stands in, so that the title bar too stays below the menu
    // bar. (It is placed again once framed.)
    QSize frame = window->frameGeometry().size() - window->geometry().size();
    if (frame.isNull())
        if (QMdiArea* area = form_area())
            if (const QWidget* main = area->window(); main && main->isVisible() && main != window)
                if (const QSize main_frame = main->frameGeometry().size() - main->geometry().size(); !main_frame.isNull())
                    frame = main_frame + QSize(4, 6);
    scroll_when_larger(window, room.size() - frame);
    // Wide enough for its caption, which a window manager would cut in the middle, beside the
    // icon and the buttons of the title bar.
    if (!window->windowTitle().isEmpty()) {
        QFont title_font = QApplication::font();
        title_font.setBold(true);
        const int title = QFontMetrics(title_font).horizontalAdvance(window->windowTitle())
                          + 4 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        const int wanted = std::min(title, room.width() - frame.width());
        if (window->width() < wanted && window->maximumWidth() >= wanted)
            window->resize(wanted, window->height());
    }
    const QSize size = bounded(window->size(), room.size() - frame);
    if (size != window->size())
        window->resize(size);
    const QSize outer = size + frame;
    QPoint top_left = room.center() - QPoint(outer.width() / 2, outer.height() / 2);
    top_left.setX(qBound(room.left(), top_left.x(), qMax(room.left(), room.right() - outer.width() + 1)));
    top_left.setY(qBound(room.top(), top_left.y(), qMax(room.top(), room.bottom() - outer.height() + 1)));
    window->move(top_left);
}

QScrollArea* scrolling(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    return scroll;
}

void show_form(QWidget* form, const form_place& place)
{
    QMdiArea* area = form_area();
    if (!area) {
        if (!place.at)
            form->adjustSize();
        place_on_main_window(form);
        form->show();
        return;
    }
    // The form sits in a scroll area, so that a form taller or wider than the client area
    // scrolls instead of reaching past it.
    const QSize wanted = designed_size(form);
    QWidget* held = place.scrolls ? scrolling(form, nullptr) : form;
    auto* sub = area->addSubWindow(held);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setObjectName(form->objectName() + QStringLiteral("_ablak"));
    sub->setWindowTitle(form->windowTitle());
    sub->setWindowIcon(QApplication::windowIcon());
    if (!place.close_box)
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                            | (place.min_max ? Qt::WindowMinMaxButtonsHint : Qt::WindowType(0)));
    else if (!place.min_max)
        // The system menu's place in the title bar is where the program's icon shows.
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint);
    new sub_window_link(sub, form);
    const QSize frame = sub->size() - sub->contentsRect().size();
    const QSize room = area->viewport()->size();
    QSize outer = wanted + frame;
    // A form larger than the area opens maximised inside it (one that cannot be maximised
    // opens as large as the area and scrolls).
    bool maximised = place.min_max && (outer.width() > room.width() || outer.height() > room.height());
    // A form taller than the area scrolls down, and the scroll bar takes its width beside it.
    if (place.scrolls && outer.height() > room.height())
        outer.rwidth() += sub->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Where the user left it the last time, kept inside the area.
    std::optional<QPoint> left_at;
    if (!place.at && !form->objectName().isEmpty()) {
        const QVariant kept = remembered(form->objectName(), QLatin1String(place_key));
        if (kept.canConvert<QRect>() && kept.toRect().isValid()) {
            outer = kept.toRect().size();
            left_at = kept.toRect().topLeft();
            maximised = place.min_max && remembered(form->objectName(), QLatin1String(maximised_key)).toBool();
            // As it was left, unless its content, whole then, would scroll now while the area
            // has room for more of it (it has grown, or the place was kept by a run that did not
            // tell): then it takes the room it needs, up to the area's.
            if (!remembered(form->objectName(), QLatin1String(scrolled_key)).toBool()) {
                QSize need = unscrolled_size(form, outer - frame) + frame;
                if (place.scrolls && need.height() > room.height())
                    need.rwidth() += sub->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
                outer = outer.expandedTo(bounded(need, room));
            }
        }
    }
    if (place.window_size) {
        outer = *place.window_size;
        maximised = false;
    }
    const QSize size = bounded(outer, room);
    sub->resize(size);
    if (place.window_size)
        held->resize(size - frame);
    // By default in the middle of the area; a form opened where another one already sits
    // moves down and right, so that both can be seen.
    QPoint at = place.at.value_or(left_at.value_or(QPoint((room.width() - size.width()) / 2, (room.height() - size.height()) / 2)));
    if (!place.at)
        for (bool taken = true; taken;) {
            taken = false;
            for (QMdiSubWindow* other : area->subWindowList())
                if (other != sub && other->pos() == at) {
                    at += QPoint(24, 24);
                    taken = true;
                }
            if (at.x() + size.width() > room.width() || at.y() + size.height() > room.height())
                break;
        }
    // Beside the other form: to its right when there is room, else to its left.
    if (place.beside)
        for (QMdiSubWindow* other : area->subWindowList())
            if (other != sub && other->isAncestorOf(place.beside)) {
                const int right = other->geometry().right() + 1;
                const int left = other->geometry().left() - size.width();
                if (right + size.width() <= room.width())
                    at.setX(qMax(at.x(), right));
                else if (left >= 0)
                    at.setX(qMin(at.x(), left));
            }
    at.setX(qBound(0, at.x(), qMax(0, room.width() - size.width())));
    at.setY(qBound(0, at.y(), qMax(0, room.height() - size.height())));
    sub->move(at);
    form->show();
    if (maximised)
        sub->showMaximized();
    else
        sub->show();
    sub->setFocus();
}

void install_window_placement()
{
    install_app_filter_once<placement_filter>();
}

}  // namespace qaltin::ui
