// The rows of the antenna pick lists without their window: the list's order, the row it
// starts on, the keys the type-ahead searches, and the type-ahead itself.

#include "antenna_store_support.h"

#include "geodesy/antenna_list.h"
#include "platform/message.h"

#include <gtest/gtest.h>

namespace qaltin::geodesy {
namespace {

TEST(antenna_list, rows_in_the_asked_order_start_on_the_current_row)
{
    store_fixture f;
    const antenna_list by_type = read_antenna_list(antenna_list_kind::antenna_grid, f.store.database(), antenna_order::anttipus);
    ASSERT_EQ(by_type.picks.size(), 3);
    EXPECT_EQ(by_type.keys, (QStringList{"Dipól 2", "Yagi 12", "Yagi 5"}));
    EXPECT_EQ(by_type.headers.first(), QStringLiteral("Kód"));
    EXPECT_EQ(by_type.cells[0][0], QStringLiteral("K1"));
    EXPECT_EQ(by_type.start_row, 0);

    const qint64 k3 = by_type.picks[2].rowid;
    const antenna_list by_code = read_antenna_list(antenna_list_kind::antenna_grid, f.store.database(), antenna_order::aksp, k3);
    EXPECT_EQ(by_code.picks[by_code.start_row].akod, QStringLiteral("K3"));
    EXPECT_EQ(by_code.keys[0], by_code.picks[0].key());
    // The legacy list over a database without `ant` is empty, not an error.
    EXPECT_TRUE(read_antenna_list(antenna_list_kind::ant_grid, f.store.database(), antenna_order::aksp).picks.isEmpty());
}

TEST(antenna_list, backspace_with_one_character_clears_the_search)
{
    antenna_type_ahead t({"Dipól 2", "Yagi 12", "Yagi 5"});
    EXPECT_EQ(t.type(u'Y', 0), 1);
    EXPECT_EQ(t.backspace(1), 1);
    EXPECT_EQ(t.kifejezes(), QString());
    EXPECT_EQ(t.caption(), antenna_type_ahead::felirat());
    // A miss from past the last row goes to the last row.
    ui::message_recorder rec;
    EXPECT_EQ(t.type(u'Q', -1), 2);
}

}  // namespace
}  // namespace qaltin::geodesy
