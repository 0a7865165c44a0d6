// A form inside the main window's client area and its sub-window go together, whichever of
// them goes first, and the sub-window is closed once. While the sub-window is being destroyed
// its form goes and events still come; the sanitizer build stops the test where the link
// between the two still took the dying widget for a sub-window.

#include "platform/ui/form_host.h"
#include "platform/ui/widget_interaction.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QAction>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace qaltin::ui {
namespace {

class close_counter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        return false;
    }
    int closes = 0;
};

struct way_out {
    const char* name;
    std::function<void(QMdiSubWindow* sub, QWidget* form)> go;
};

TEST(form_host, a_form_and_its_sub_window_go_together_and_the_sub_window_is_closed_once)
{
    const QList<way_out> ways = {
        {"the sub-window's close button", [](QMdiSubWindow* sub, QWidget*) { sub->close(); }},
        {"the form closes", [](QMdiSubWindow*, QWidget* form) { form->close(); }},
        {"the form is deleted", [](QMdiSubWindow*, QWidget* form) { delete form; }},
    };
    for (const bool scrolls : {true, false})
        for (const way_out& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (scrolls ? ", scrolling" : ""));
            QMdiArea area;
            area.resize(800, 600);
            area.show();
            set_form_area(&area);
            QPointer<QWidget> form = new QWidget;
            form->setWindowTitle(QStringLiteral("Partnerek"));
            form_place place;
            place.scrolls = scrolls;
            show_form(form, place);
            ASSERT_EQ(area.subWindowList().size(), 1);
            QPointer<QMdiSubWindow> sub = area.subWindowList().first();
            EXPECT_EQ(sub->windowTitle(), QStringLiteral("Partnerek"));
            close_counter counter;
            sub->installEventFilter(&counter);

            way.go(sub, form);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(sub.isNull());
            EXPECT_TRUE(form.isNull());
            EXPECT_EQ(counter.closes, 1);
            EXPECT_TRUE(area.subWindowList().isEmpty());
            set_form_area(nullptr);
        }
}

}  // namespace
}  // namespace qaltin::ui

namespace qaltin::ui {
namespace {

// Every sub-window shows the program's icon in its title bar, also one without minimise and
// maximise buttons: the icon's place in the title bar is painted, not left plain.
TEST(form_host, every_sub_window_shows_the_programs_icon)
{
    QApplication::setWindowIcon(program_icon());
    ASSERT_FALSE(QApplication::windowIcon().isNull());
    for (const bool min_max : {true, false}) {
        SCOPED_TRACE(min_max ? "with minimise and maximise" : "without minimise and maximise");
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        set_form_area(&area);
        auto* form = new QWidget;
        form->setWindowTitle(QStringLiteral("Mikro adatok"));
        form->resize(400, 300);
        form_place place;
        place.min_max = min_max;
        show_form(form, place);
        ASSERT_EQ(area.subWindowList().size(), 1);
        QMdiSubWindow* sub = area.subWindowList().first();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        EXPECT_TRUE(sub->windowFlags() & Qt::WindowSystemMenuHint);
        EXPECT_FALSE(sub->windowIcon().isNull());
        QStyleOptionTitleBar bar;
        bar.initFrom(sub);
        bar.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub));
        bar.titleBarFlags = sub->windowFlags();
        bar.subControls = QStyle::SC_All;
        const QRect icon = sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarSysMenu, sub);
        ASSERT_TRUE(icon.isValid());
        const QImage shot = sub->grab(icon).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 3) << "the icon's place is painted plain";
        delete sub;
        set_form_area(nullptr);
    }
}

// A form opened without a close box has none in its sub-window, nor a close in a system
// menu or its Ctrl+F4; it closes only itself. Minimise and maximise come as asked.
TEST(form_host, a_sub_window_has_the_buttons_its_form_asks_for)
{
    struct case_ {
        bool min_max, close_box;
    };
    for (const case_ c : {case_{true, true}, case_{false, true}, case_{true, false}, case_{false, false}}) {
        SCOPED_TRACE(QStringLiteral("min_max %1 close_box %2").arg(c.min_max).arg(c.close_box).toStdString());
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        set_form_area(&area);
        auto* form = new QWidget;
        form->setWindowTitle(QStringLiteral("Mikro adatcsere"));
        form->resize(400, 300);
        form_place place;
        place.min_max = c.min_max;
        place.close_box = c.close_box;
        show_form(form, place);
        ASSERT_EQ(area.subWindowList().size(), 1);
        QPointer<QMdiSubWindow> sub = area.subWindowList().first();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        const Qt::WindowFlags flags = sub->windowFlags();
        EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), c.close_box);
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.min_max);
        EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.min_max);
        bool close_offered = false;
        for (QAction* a : sub->systemMenu()->actions())
            close_offered = close_offered || (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F4) && a->isVisible() && a->isEnabled());
        EXPECT_EQ(close_offered, c.close_box);
        QTest::keyClick(form, Qt::Key_F4, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(sub.isNull() || !sub->isVisible(), c.close_box) << "Ctrl+F4";
        if (sub && sub->isVisible()) {
            form->close();
            QApplication::processEvents();
            EXPECT_TRUE(sub.isNull() || !sub->isVisible()) << "the form's own close";
        }
        delete sub.data();
        set_form_area(nullptr);
    }
}

}  // namespace
}  // namespace qaltin::ui
