// The interrupt key of long jobs.

#include "shell/app_context.h"
#include "shell/interrupt.h"

#include "platform/message.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;

namespace {

void press_key(QWidget* target, int key = Qt::Key_A, const QString& text = QStringLiteral("a"))
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
}

// A job of 10 steps during which a key is pressed at step `press_at`; the number of steps
// it ran.
int run_job(int press_at, QWidget* target)
{
    int steps = 0;
    interrupt_watch watch;
    for (int i = 0; i < 10; ++i) {
        if (i == press_at)
            press_key(target);
        if (watch.interrupted())
            break;
        ++steps;
    }
    return steps;
}

}  // namespace

TEST(interrupt, key_press_answered_yes_stops_the_loop_and_sets_megszakitas)
{
    app_context ctx;
    ctx.megszakitas = 1;  // left over from an earlier job: a new job starts at 0
    QWidget target;
    ui::message_recorder rec(ui::id_yes);
    {
        interrupt_watch watch;
        EXPECT_EQ(ctx.megszakitas, 0);
    }
    EXPECT_EQ(run_job(4, &target), 4);
    EXPECT_EQ(ctx.megszakitas, 1);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text,
              QStringLiteral("Billentyű leütés történt.\r\nMegszakítsam a folyamatban lévő műveletet?"));
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Megerősítés"));
}

TEST(interrupt, key_press_answered_no_lets_the_job_go_on)
{
    app_context ctx;
    QWidget target;
    ui::message_recorder rec(ui::id_no);
    EXPECT_EQ(run_job(2, &target), 10);
    EXPECT_EQ(ctx.megszakitas, 0);
    EXPECT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Teszem a dolgom tovább!")));
}

TEST(interrupt, keys_reach_their_widgets_again_once_the_job_ends)
{
    QWidget target;
    ui::message_recorder rec(ui::id_yes);
    {
        interrupt_watch outer;
        {
            interrupt_watch inner;
            press_key(&target);
            EXPECT_TRUE(inner.interrupted());
        }
        // The inner job's answer is the inner job's: the outer one goes on.
        EXPECT_EQ(outer.flag(), 0);
        press_key(&target);
        EXPECT_TRUE(outer.interrupted());
    }
    EXPECT_EQ(rec.messages().size(), 2);
    rec.clear();
    // A modifier alone asks nothing; after the job no key asks.
    {
        interrupt_watch watch;
        press_key(&target, Qt::Key_Shift, QString());
        EXPECT_FALSE(watch.interrupted());
    }
    press_key(&target);
    QApplication::processEvents();
    EXPECT_TRUE(rec.messages().isEmpty());
}
