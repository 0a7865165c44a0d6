// The exchange event log: a run starts it anew, every routine it calls writes through the
// same sink with the run's counters, it is closed on every way out, it is read and shown in
// code page 1250, and a log that cannot be made is reported once while the run goes on (its
// window: forms/event_log_view_test.cpp).

#include "station/exchange/exchange_files.h"

#include "event_log_support.h"

#include "common/file_english.h"
#include "common/test_support.h"
#include "platform/message.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

// What a registry rule's exchange mode does with the sink: a line, a location line, a count.
void report_bad_code(exchange_log_sink& log, const QString& code, bool warning)
{
    log.write((warning ? QStringLiteral("Figyelem!!!  ") : QStringLiteral("Hiba!!!  ")) + code + QStringLiteral("\r\n"));
    log.detail(4, QStringLiteral("Probléma helye: Áll.kód: 0001. Cella neve: Győr"));
    warning ? log.count_warning() : log.count_error();
}

// A run that stops half way: the log it opened is closed on the way out.
int run_that_stops(const QString& tmpdir, bool stop_early)
{
    event_log log(tmpdir);
    log.timed(QStringLiteral("- Kezdés"), QTime(8, 0, 1));
    if (stop_early)
        return -1;
    log.timed(QStringLiteral("- Vége"), QTime(8, 0, 2));
    return 1;
}


}  // namespace

TEST_F(EventLog, LinesAreWrittenAsBuiltInCodePage1250)
{
    {
        event_log log(tmpdir());
        ASSERT_TRUE(log.is_open());
        log.timed(QStringLiteral("- Felolvasás indítása: győri hálózat"), QTime(14, 5, 9));
        report_bad_code(log, QStringLiteral("Q"), false);
        report_bad_code(log, QStringLiteral("F"), true);
        report_bad_code(log, QStringLiteral("X"), false);
        log.write(QStringLiteral("\r\n"));
        EXPECT_EQ(log.ndb_messwarning, 1);
        EXPECT_EQ(log.ndb_messerror, 2);
    }
    const QByteArray b = bytes();
    EXPECT_TRUE(b.startsWith("14:05:09- Felolvas\xe1s ind\xedt\xe1sa: gy\xf5ri h\xe1l\xf3zat\r\nHiba!!!  Q\r\n"
                             "    Probl\xe9ma helye: \xc1ll.k\xf3" "d: 0001. Cella neve: Gy\xf5r\r\n"));
    EXPECT_TRUE(b.endsWith("X\r\n    Probl\xe9ma helye: \xc1ll.k\xf3" "d: 0001. Cella neve: Gy\xf5r\r\n\r\n"));
    EXPECT_EQ(read_event_log(tmpdir())->count(QStringLiteral("Győr")), 3);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(EventLog, TheSecondRunLeavesOnlyItsOwnLines)
{
    {
        event_log first(tmpdir());
        first.timed(QStringLiteral("- Első futás"), QTime(9, 0, 0));
    }
    {
        event_log second(tmpdir());
        // The previous run's log is gone as soon as the run starts it.
        EXPECT_EQ(bytes(), QByteArray());
        second.timed(QStringLiteral("- Második futás"), QTime(9, 30, 0));
    }
    EXPECT_EQ(*read_event_log(tmpdir()), QStringLiteral("09:30:00- Második futás\r\n"));
}

TEST_F(EventLog, ARunThatStopsEarlyKeepsEveryLineUpToTheStop)
{
    EXPECT_EQ(run_that_stops(tmpdir(), true), -1);
    EXPECT_EQ(*read_event_log(tmpdir()), QStringLiteral("08:00:01- Kezdés\r\n"));
    EXPECT_EQ(run_that_stops(tmpdir(), false), 1);
    EXPECT_EQ(*read_event_log(tmpdir()), QStringLiteral("08:00:01- Kezdés\r\n08:00:02- Vége\r\n"));
    // Lines reach the disk while the run still holds the log.
    event_log log(tmpdir());
    log.timed(QStringLiteral("- Közben"), QTime(8, 1, 0));
    EXPECT_EQ(bytes(), QByteArray("08:01:00- K\xf6zben\r\n"));
}

TEST_F(EventLog, ALogThatCannotBeMadeIsReportedOnceAndTheRunGoesOn)
{
    // The temporary directory is a file: no log can be made in it.
    const QString blocked = dir.file(QStringLiteral("tmp"));
    ASSERT_TRUE(qaltin::testing::write_file(blocked, "x"));
    event_log log(blocked);
    EXPECT_FALSE(log.is_open());
    report_bad_code(log, QStringLiteral("Q"), false);
    log.timed(QStringLiteral("- Vége"));
    EXPECT_EQ(log.ndb_messerror, 1);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages().first().text.startsWith(msg_log_not_created));
    // The reason in Hungarian, from the system's code: never Qt's English words.
    EXPECT_TRUE(rec.messages().first().text.contains(QStringLiteral("\r\nAz útvonal egyik tagja nem könyvtár.\r\n")))
        << rec.messages().first().text.toStdString();
    EXPECT_FALSE(qaltin::testing::has_file_english(rec.messages().first().text)) << rec.messages().first().text.toStdString();
    EXPECT_EQ(rec.messages().first().code, ui::msg_warning);
    EXPECT_FALSE(read_event_log(blocked));
}
