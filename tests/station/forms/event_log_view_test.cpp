// The window of the exchange event log: the log shown read-only, and the message when there
// is none.

#include "event_log_support.h"

#include "station/exchange/forms/event_log_view.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::exchange;

TEST_F(EventLog, TheViewShowsTheLogReadOnly)
{
    {
        event_log log(tmpdir());
        log.timed(QStringLiteral("- Kiírás vége, hibák száma: 0"), QTime(10, 0, 0));
        log.detail(15, QStringLiteral("Őrbottyán"));
    }
    std::unique_ptr<event_log_view> view(show_event_log(tmpdir()));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->text_box()->isReadOnly());
    EXPECT_EQ(view->text_box()->toPlainText(),
              QStringLiteral("10:00:00- Kiírás vége, hibák száma: 0\n               Őrbottyán\n"));
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(EventLog, WithoutALogTheViewSaysSo)
{
    EXPECT_EQ(show_event_log(tmpdir()), nullptr);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().first().text, QStringLiteral("Nincs a megadott tmp könyvtárban esemény napló file!"));
    EXPECT_EQ(rec.messages().first().code, ui::msg_info);
    EXPECT_EQ(rec.messages().first().title, QStringLiteral("Figyelem"));
}
