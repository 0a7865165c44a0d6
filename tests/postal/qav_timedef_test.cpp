// The opening-hours interval dialog's rules: the coupling of the time fields, the overlap of
// one day's intervals and the ordered insert, and "Beállítás" over the ticked days.

#include "postal/base/qav_timedef.h"

#include "platform/message.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;

namespace {

// Builds a row as it would stand once loaded from the database: a nonzero key and address id, and
// a day name and XML name that fit no day. A row added by the dialog has 0, 0, the real day name
// and an empty XML name, so a test can tell the two kinds apart. Only the key can be chosen, since
// its sign matters to the overlap check.
qav_idokoz_row stored(const char* day, int from_oo, int from_pp, int to_oo, int to_pp, int id = 10001)
{
    qav_idokoz_row r;
    r.kod_hetnap = QString::fromLatin1(day);
    r.nap = QStringLiteral("x");
    r.start_oo = from_oo;
    r.start_pp = from_pp;
    r.stop_oo = to_oo;
    r.stop_pp = to_pp;
    r.nap_xml = QStringLiteral("Tuesday");
    r.id_cim = 10000;
    r.idokozid = id;
    return r;
}

// Flattens the table to one string, so that a single comparison covers both the contents and the
// order. Numbers are not padded: Monday from 8:00 to 12:00 gives "1 8:0-12:0|".
QString order(const QList<qav_idokoz_row>& rows)
{
    QString out;
    for (const auto& r : rows)
        out += QStringLiteral("%1 %2:%3-%4:%5|").arg(r.kod_hetnap).arg(r.start_oo).arg(r.start_pp).arg(r.stop_oo).arg(r.stop_pp);
    return out;
}

// The field just changed is kept and the other end of the interval gives way. With 10:30-10:15
// after a start change the stop becomes 11:15; with 6:00-5:10 after a stop change the start
// becomes 4:00. Near midnight the result is held inside the day: 23:30-23:00 ends at 23:59, and
// 1:30-1:00 starts at 0:00. An interval already in order, 8:00-17:00, is left alone.
TEST(qav_timedef, the_time_fields_follow_each_other)
{
    struct row {
        qav_timedef_times in;
        qav_time_field changed;
        qav_timedef_times out;
    };
    const row rows[] = {
        {{23, 30, 23, 0}, qav_time_field::start_pp, {23, 30, 23, 59}},
        {{10, 30, 10, 15}, qav_time_field::start_pp, {10, 30, 11, 15}},
        {{1, 30, 1, 0}, qav_time_field::stop_oo, {0, 0, 1, 0}},
        {{6, 0, 5, 10}, qav_time_field::stop_oo, {4, 0, 5, 10}},
        {{6, 0, 5, 10}, qav_time_field::stop_pp, {4, 0, 5, 10}},
        {{8, 0, 0, 0}, qav_time_field::stop_oo, {0, 0, 0, 0}},
        {{8, 0, 17, 0}, qav_time_field::start_oo, {8, 0, 17, 0}},
    };
    for (const row& r : rows) {
        qav_timedef_times t = r.in;
        qav_timedef_adjust(t, r.changed);
        EXPECT_EQ(std::tie(t.start_oo, t.start_pp, t.stop_oo, t.stop_pp),
                  std::tie(r.out.start_oo, r.out.start_pp, r.out.stop_oo, r.out.stop_pp))
            << r.in.start_oo << ":" << r.in.start_pp << " " << r.in.stop_oo << ":" << r.in.stop_pp;
    }
    // Stop hour 24 takes the minute to 0 and locks it; 23 unlocks it with the minute kept.
    qav_timedef_times t{8, 0, 23, 45};
    t.stop_oo = 24;
    qav_timedef_adjust(t, qav_time_field::stop_oo);
    EXPECT_EQ(t.stop_pp, 0);
    EXPECT_FALSE(t.stop_pp_enabled);
    // The 45 typed before hour 24 does not come back: the minute kept is the 0 that hour 24 put
    // there.
    t.stop_oo = 23;
    qav_timedef_adjust(t, qav_time_field::stop_oo);
    EXPECT_EQ(t.stop_pp, 0);
    EXPECT_TRUE(t.stop_pp_enabled);

    // Stop 0:00 pulls the start to 0:00, which "Beállítás" refuses.
    t = {8, 0, 0, 0};
    qav_timedef_adjust(t, qav_time_field::stop_oo);
    QList<qav_idokoz_row> table;
    ui::message_recorder rec;
    // A refused interval gives one message, a false answer and an untouched table, although a day
    // is ticked.
    EXPECT_FALSE(qav_timedef_beallitas(&table, t, {QStringLiteral("1")}));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages().first().text.startsWith(QStringLiteral("Nem megfelelő a megadott időszak!")));
    EXPECT_TRUE(table.isEmpty());
}

TEST(qav_timedef, new_rows_go_in_day_and_time_order)
{
    QList<qav_idokoz_row> table{stored("2", 9, 0, 10, 0)};
    ui::message_recorder rec;
    int current = -1;
    // The days are passed out of order on purpose. Index 3 is Friday's row, so "5" was written
    // last although it is named first: the days are worked through in day order.
    EXPECT_TRUE(qav_timedef_beallitas(&table, {8, 0, 12, 0}, {"5", "1", "3"}, &current));
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(order(table), QStringLiteral("1 8:0-12:0|2 9:0-10:0|3 8:0-12:0|5 8:0-12:0|"));
    EXPECT_EQ(current, 3) << "the last row written";
    // A new row gets its day name from the day code, while its keys stay 0 and its XML name empty.
    const qav_idokoz_row& monday = table[0];
    EXPECT_EQ(monday.nap, QStringLiteral("Hétfő"));
    EXPECT_EQ(monday.idokozid, 0);
    EXPECT_EQ(monday.id_cim, 0);
    EXPECT_TRUE(monday.nap_xml.isEmpty());

    // 13-17 beside 8-12 goes after it; 12-17 touches 8-12 and is refused.
    EXPECT_TRUE(chk_idoszak_in_table(table, {13, 0, 17, 0}, QStringLiteral("1")));
    add_idoszak_to_table(table, {13, 0, 17, 0}, QStringLiteral("1"));
    // The day is compared before the time: Monday 13:00 goes to index 1, ahead of Tuesday 9:00.
    EXPECT_EQ(table[1].start_oo, 13);
    EXPECT_FALSE(chk_idoszak_in_table(table, {12, 0, 17, 0}, QStringLiteral("3")));
    // Intervals are closed at both ends. Against Wednesday's 8:00-12:00 a start at 12:01 passes,
    // while a start at 12:00 or a stop at 8:00 counts as an overlap.
    EXPECT_TRUE(chk_idoszak_in_table(table, {12, 1, 17, 0}, QStringLiteral("3")));
    EXPECT_FALSE(chk_idoszak_in_table(table, {6, 0, 8, 0}, QStringLiteral("3")));
}

TEST(qav_timedef, a_marked_row_does_not_block_and_the_new_row_follows_it)
{
    // The negative key is the mark. Monday's stored interval equals the new one, so without the
    // mark this would be an overlap and a question.
    QList<qav_idokoz_row> table{stored("1", 8, 0, 12, 0, -10004), stored("2", 8, 0, 12, 0)};
    ui::message_recorder rec;
    EXPECT_TRUE(qav_timedef_beallitas(&table, {8, 0, 12, 0}, {"1"}));
    EXPECT_TRUE(rec.messages().isEmpty());
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[0].idokozid, -10004);
    EXPECT_EQ(table[1].idokozid, 0) << "an equal key stays ahead of the new row";
}

TEST(qav_timedef, an_overlap_asks_and_keeps_earlier_days)
{
    const QList<qav_idokoz_row> start{stored("2", 9, 0, 10, 0)};
    {
        // Monday and Tuesday: Tuesday overlaps, "No" closes with Monday's row kept.
        QList<qav_idokoz_row> table = start;
        ui::message_recorder rec(ui::id_no);
        // The answer is true although the run was cut short, and Wednesday is never tried after
        // the "No".
        EXPECT_TRUE(qav_timedef_beallitas(&table, {8, 0, 12, 0}, {"1", "2", "3"}));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().first().title, QStringLiteral("Merre tovább?"));
        EXPECT_TRUE(rec.messages().first().text.startsWith(QStringLiteral("Nem jó az időtartomány a keddnél,")));
        EXPECT_TRUE(rec.messages().first().text.endsWith(QStringLiteral("\r\nFolytassam a következő kijelölt nappal?")));
        EXPECT_EQ(order(table), QStringLiteral("1 8:0-12:0|2 9:0-10:0|"));
    }
    {
        QList<qav_idokoz_row> table = start;
        ui::message_recorder rec(ui::id_yes);
        // "Yes" passes over the overlapping Tuesday and goes on, so Wednesday is written and
        // Tuesday keeps its old interval.
        EXPECT_TRUE(qav_timedef_beallitas(&table, {8, 0, 12, 0}, {"2", "3"}));
        EXPECT_EQ(order(table), QStringLiteral("2 9:0-10:0|3 8:0-12:0|"));
    }
    {
        // Sunday's question has no second line.
        QList<qav_idokoz_row> table{stored("7", 9, 0, 10, 0)};
        ui::message_recorder rec(ui::id_yes);
        // Sunday is the last day, so there is no next day to offer. The overlap is reported,
        // nothing is asked, and the call still answers true.
        EXPECT_TRUE(qav_timedef_beallitas(&table, {8, 0, 12, 0}, {"7"}));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages().first().text.endsWith(QStringLiteral("ehhez a naphoz.\r\n")));
    }
    {
        ui::message_recorder rec;
        QList<qav_idokoz_row> table;
        EXPECT_FALSE(qav_timedef_beallitas(&table, {8, 0, 12, 0}, {}));
        EXPECT_TRUE(rec.saw(QStringLiteral("Legalább egy napot ki kell jelöni")));
        EXPECT_FALSE(qav_timedef_beallitas(nullptr, {8, 0, 12, 0}, {"1"})) << "no work table: the dialog stays";
    }
}

}  // namespace
