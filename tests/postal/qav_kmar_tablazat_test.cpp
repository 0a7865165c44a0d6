// The trial km price table: rows split off by lowering an upper limit and merged into their
// neighbour when deleted, always covering 0 to the largest km value, and kept in the work
// table of the work directory.

#include "postal/prices/qav_kmar_tablazat.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;

namespace {

// The rows as (low, high) pairs.
QList<QPair<int, int>> ranges(const qav_kmar_table& t)
{
    QList<QPair<int, int>> out;
    for (const qav_kmar_sav& r : t.rows())
        out << QPair{r.sav_low, r.sav_high};
    return out;
}

// Each case starts from the single row 0 to 5000 and plays its steps in order. The rows must
// always join without a gap or overlap.
TEST(qav_kmar_table, splits_and_merges)
{
    // `value` is the new upper limit; a removal does not use it.
    struct step {
        enum { upper, remove } what;
        int row;
        int value;
    };
    struct table_case {
        const char* what;
        QList<step> steps;    // all but the last are taken
        const char* refusal;  // of the last step, nullptr: taken
        QList<QPair<int, int>> after;
    };
    const char* too_high = "Az új érték túl magas, a következő sávnak tartományt kell hagyni.";
    // Raising row 0 to 4998 moves the next row to 4999 to 5000, but 4999 is refused, as the next
    // row would start and end at 5000. Lowering the last row to 4999 may split off just such a
    // row. A deleted row goes to the one after it: without 101 to 200, the row from 201 starts at
    // 101. Only the last goes to the one before, so 101 to 200 then ends at 5000.
    const table_case cases[] = {
        {"the only row lowered", {{step::upper, 0, 100}}, nullptr, {{0, 100}, {101, 5000}}},
        {"the first raised to leave one km", {{step::upper, 0, 100}, {step::upper, 0, 4998}}, nullptr, {{0, 4998}, {4999, 5000}}},
        {"the first raised too far", {{step::upper, 0, 100}, {step::upper, 0, 4999}}, too_high, {{0, 100}, {101, 5000}}},
        {"the last lowered by one", {{step::upper, 0, 100}, {step::upper, 1, 4999}}, nullptr, {{0, 100}, {101, 4999}, {5000, 5000}}},
        {"a middle row moves the next",
         {{step::upper, 0, 100}, {step::upper, 1, 200}, {step::upper, 0, 150}},
         nullptr,
         {{0, 150}, {151, 200}, {201, 5000}}},
        {"an upper limit at its lower",
         {{step::upper, 0, 100}, {step::upper, 1, 101}},
         "A felső értéknek az alsótól nagyobbnak kell lennie",
         {{0, 100}, {101, 5000}}},
        {"above the maximum",
         {{step::upper, 0, 5001}},
         "Nem lehet nagyobb értéket megadni a korábban meghatározott maximális értéknél!",
         {{0, 5000}}},
        {"deleting the first of three",
         {{step::upper, 0, 100}, {step::upper, 1, 200}, {step::remove, 0, 0}},
         nullptr,
         {{0, 200}, {201, 5000}}},
        {"deleting the last of three",
         {{step::upper, 0, 100}, {step::upper, 1, 200}, {step::remove, 2, 0}},
         nullptr,
         {{0, 100}, {101, 5000}}},
        {"deleting the middle of three",
         {{step::upper, 0, 100}, {step::upper, 1, 200}, {step::remove, 1, 0}},
         nullptr,
         {{0, 100}, {101, 5000}}},
        {"the only row", {{step::remove, 0, 0}}, "A táblázatnak egyetlen sora van, így nincs mit törölni.", {{0, 5000}}},
    };
    for (const table_case& c : cases) {
        SCOPED_TRACE(c.what);
        qav_kmar_table t;
        t.start(qav_kmar_table::default_maximum);
        // Empty means that the step was taken, otherwise it holds the text for the user.
        std::optional<QString> refusal;
        for (const step& s : c.steps) {
            if (s.what == step::upper) {
                refusal = t.set_upper(s.row, s.value);
            } else {
                // `remove` gives no answer of its own, so the refusal must be asked for first.
                refusal = t.delete_refusal(s.row);
                if (!refusal)
                    t.remove(s.row);
            }
            // The last step is known by its address, which works only because the loop takes the
            // steps by reference. With a copy, the expected refusal of the last step would fail
            // here.
            if (&s != &c.steps.last()) {
                ASSERT_FALSE(refusal) << refusal->toStdString();
            }
        }
        if (c.refusal) {
            ASSERT_TRUE(refusal);
            EXPECT_EQ(*refusal, QString::fromUtf8(c.refusal));
        } else {
            // The text after `<<` is evaluated only when the check fails, so an empty refusal is
            // never read.
            EXPECT_FALSE(refusal) << refusal->toStdString();
        }
        // Compared after a refusal too: a refused step must leave the rows as they were.
        EXPECT_EQ(ranges(t), c.after);
    }
}

TEST(qav_kmar_table, a_new_row_copies_the_split_one)
{
    qav_kmar_table t;
    t.start(5000);
    ASSERT_EQ(t.rows().size(), 1);
    EXPECT_EQ(t.rows()[0], (qav_kmar_sav{0, 5000, 100, 101, 1001}));
    // Set before the split, so that the copy can be told from a fresh row: the new one must have
    // 250 and not the starting 100.
    t.set_price(0, 250);
    bool unchanged = false;
    // The limit it already has is neither refused nor split. Only the flag tells this from a real
    // change, and the next call must set it back to false.
    EXPECT_FALSE(t.set_upper(0, 5000, &unchanged));
    EXPECT_TRUE(unchanged);
    EXPECT_EQ(t.rows().size(), 1);
    EXPECT_FALSE(t.set_upper(0, 100, &unchanged));
    EXPECT_FALSE(unchanged);
    ASSERT_EQ(t.rows().size(), 2);
    // Everything but the lower limit and the recordid comes from the split row. The recordid goes
    // on counting, 1001, 1002, 1003.
    EXPECT_EQ(t.rows()[1], (qav_kmar_sav{101, 5000, 250, 101, 1002}));
    EXPECT_FALSE(t.set_upper(1, 300));
    EXPECT_EQ(t.rows()[2].recordid, 1003);
    EXPECT_EQ(t.delete_question(1), QStringLiteral("Biztosan töröljen a táblzatból a [101 .... 300] tartományt?"));
}

TEST(qav_kmar_work, made_anew_and_written_whole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This folder does not exist yet; `create` has to make it.
    const QString work_dir = dir.path() + QStringLiteral("/tmp/");
    qav_kmar_table t;
    t.start(5000);
    // Gives two rows, so that reading back also checks their number and order.
    ASSERT_FALSE(t.set_upper(0, 100));
    {
        // The block ends the first work table's life before the second one is created in the same
        // folder.
        auto w = qav_kmar_work::create(work_dir);
        ASSERT_TRUE(w) << w.error().toStdString();
        ASSERT_TRUE(w->write(t.rows()));
        const auto back = w->read();
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, t.rows());
    }
    // A second opening starts empty.
    auto again = qav_kmar_work::create(work_dir);
    ASSERT_TRUE(again);
    const auto empty = again->read();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    // A work directory that cannot be made is named in the failure.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto failed = qav_kmar_work::create(dir.path() + QStringLiteral("/file/sub/"));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().startsWith(QStringLiteral("xx_deftab_kmar")));
}

}  // namespace
