// The window of the exchange event log: the log shown read-only, and the message when there
// is none.

#include "event_log_support.h"

#include "station/exchange/forms/event_log_view.h"
#include "station/exchange/forms/qev_xmladatcsere2.h"

#include "shell/form_registry.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::exchange;

// A log is written, then shown through show_event_log or through the form registry, and the text
// box is compared with it character by character. When there is no log file, both routes end in
// one recorded message instead of a window: show_event_log returns null, while the registry call
// still returns true. Each writer lives in an inner block, so it is destroyed before its file is
// read.
TEST_F(EventLog, TheViewShowsTheLogReadOnly)
{
    {
        event_log log(tmpdir());
        log.timed(QStringLiteral("- Kiírás vége, hibák száma: 0"), QTime(10, 0, 0));
        // The first argument is the indent: 15 puts fifteen blanks before the text and no time, as
        // the expected string below shows.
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

TEST_F(EventLog, OtherRunsOpenTheViewByNameOnTheirOwnLog)
{
    register_exchange_forms();
    QWidget parent;
    // This text differs from the default message in one word, "fájl" for "file", so the equality
    // below proves that the caller's text was used.
    const QString missing = QStringLiteral("Nincs a megadott tmp könyvtárban esemény napló fájl!");
    const QVariantList args{tmpdir(), QStringLiteral("event_qav_xmlexp.txt"), missing};
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("event_log_view"), &parent, args));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().first().text, missing);
    {
        platform::xml::event_log log(tmpdir(), QStringLiteral("event_qav_xmlexp.txt"));
        log.timed(QStringLiteral("- Adatbázisok lezárása."), QTime(9, 7, 3));
    }
    // The exchange's own log is not the one shown.
    {
        event_log other(tmpdir());
        other.timed(QStringLiteral("- Csere"), QTime(8, 0, 0));
    }
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("event_log_view"), &parent, args));
    // The opened view is a child of the parent passed to open, so it is destroyed together with
    // that stack widget.
    auto* view = parent.findChild<event_log_view*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text_box()->toPlainText(), QStringLiteral("09:07:03- Adatbázisok lezárása.\n"));
    EXPECT_TRUE(view->windowTitle().endsWith(QStringLiteral("event_qav_xmlexp.txt")));
}
