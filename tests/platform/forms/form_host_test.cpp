// A form inside the main window's client area and its sub-window go together, whichever of
// them goes first, and the sub-window is closed once. While the sub-window is being destroyed
// its form goes and events still come; the sanitizer build stops the test where the link
// between the two still took the dying widget for a sub-window.

#include "platform/ui/form_host.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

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
