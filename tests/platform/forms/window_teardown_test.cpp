// A window that goes while shown: its focused box loses the focus inside QWidget's own
// destructor, when nothing of the window may answer any more.

#include "platform/ui/window_teardown.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qaltin::ui {
namespace {

// A window with a page inside: both the window and the page wire the page's box.
class wired_window : public QWidget {
public:
    wired_window(int& window_calls, int& page_calls, bool detach) : detach_(detach)
    {
        auto* page = new QWidget(this);
        box = new QLineEdit(page);
        (new QVBoxLayout(this))->addWidget(page);
        connect(box, &QLineEdit::editingFinished, this, [&window_calls] { ++window_calls; });
        connect(box, &QLineEdit::editingFinished, page, [&page_calls] { ++page_calls; });
    }
    ~wired_window() override
    {
        if (detach_)
            detach_children(this);
    }
    QLineEdit* box = nullptr;

private:
    bool detach_;
};

TEST(window_teardown, a_shown_window_going_with_an_edited_box_in_focus_calls_nothing_wired)
{
    for (const bool detach : {false, true}) {
        int window_calls = 0, page_calls = 0;
        auto* w = new wired_window(window_calls, page_calls, detach);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        w->box->setFocus();
        QTest::keyClicks(w->box, QStringLiteral("AB"));
        ASSERT_TRUE(w->box->hasFocus());
        bool box_destroyed = false;
        QObject::connect(w->box, &QObject::destroyed, [&box_destroyed] { box_destroyed = true; });
        delete w;
        EXPECT_TRUE(box_destroyed) << "the box's going is still heard";
        if (detach) {
            EXPECT_EQ(window_calls + page_calls, 0) << "a box reached its window or page while they went";
        } else {
            // Without cutting the wires the box does call back: this is what the fix is for.
            EXPECT_GT(window_calls + page_calls, 0);
        }
    }
}

}  // namespace
}  // namespace qaltin::ui
