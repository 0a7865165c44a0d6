// The multi-select pick lists: the ids that go in tick their rows, "OK" hands back the ticked
// ids in the order shown, marking follows the mouse from its anchor, and the right-click
// menu's two entries tick the marked rows. The provider lists show the default provider's
// rows only.

#include "qav_list_support.h"

#include "postal/base/qav_picklist.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;

namespace {

struct pick_list : qav_program {
    std::unique_ptr<qav_list> list;
    std::unique_ptr<qav_pick> pick;

    void open(const qav_pick_def& def, const QList<int>& ids = {}, int provider = 0)
    {
        pick.reset();
        list = std::make_unique<qav_list>(def.list, ctx.radioenv, ctx.cur_user);
        list->set_mode(qav_mode_aktiv);
        if (def.by_provider)
            list->binds() << provider;
        ASSERT_EQ(list->database_open(), 1);
        pick = std::make_unique<qav_pick>(*list);
        if (!ids.isEmpty())
            pick->tick_ids(ids);
    }
    // The row of the postcode id in the work table.
    qint64 row_of(int id) { return list->first_in_order(QStringLiteral("recordid"), id); }
    QList<int> ticked_ids()
    {
        QList<int> out;
        for (int p = 0; p < list->row_count(); ++p)
            if (list->value_at(p, QStringLiteral("aktiv")).toInt() == 1)
                out << list->value_at(p, QStringLiteral("recordid")).toInt();
        return out;
    }
    QList<int> marked_ids()
    {
        QList<int> out;
        for (int p = 0; p < list->row_count(); ++p)
            if (list->value_at(p, QStringLiteral("selrecord")).toInt() == 1)
                out << list->value_at(p, QStringLiteral("recordid")).toInt();
        return out;
    }
    QList<int> shown_ids()
    {
        QList<int> out;
        for (int p = 0; p < list->row_count(); ++p)
            out << list->value_at(p, QStringLiteral("recordid")).toInt();
        return out;
    }
    void click(int id, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        pick->cell_mousedown(row_of(id), button, mods);
    }
};

TEST(qav_pick, the_ids_that_go_in_and_come_back)
{
    struct row {
        QList<int> in;
        QList<int> out;
        int result;
    };
    const row rows[] = {
        {{4711, 2}, {2, 0}, 1},
        {{3, 3}, {3, 0}, 1},
        {{0, 2, 4}, {2, 4, 0}, 2},
        {{0, 0, 0}, {0, 0, 0}, 0},
        {{4711, 4712}, {0, 0}, 0},
        {{4, 2, 0, 0, 0}, {2, 4, 0, 0, 0}, 2},
    };
    pick_list t;
    for (const row& r : rows) {
        QStringList in;
        for (int id : r.in)
            in << QString::number(id);
        SCOPED_TRACE(in.join(u',').toStdString());
        t.open(qav_irszam_list2_def(), r.in);
        QList<int> array = r.in;
        EXPECT_EQ(t.pick->ok(&array), r.result);
        EXPECT_EQ(array, r.out);
    }
    // No list given: nothing ticks, "OK" answers 0.
    t.open(qav_irszam_list2_def());
    EXPECT_EQ(t.pick->ok(nullptr), 0);
}

TEST(qav_pick, more_ticks_than_elements_grow_the_list_in_the_order_shown)
{
    pick_list t;
    t.open(qav_irszam_list2_def(), {1, 2});
    EXPECT_EQ(t.shown_ids().mid(t.list->row_count() - 2), QList<int>({1, 2})) << "ticked rows sort after the others";
    for (int id : {5, 3, 4})
        t.pick->toggle_tick(t.row_of(id));
    QList<int> array{1, 2};
    EXPECT_EQ(t.pick->ok(&array), 5);
    EXPECT_EQ(array, QList<int>({1, 2, 3, 4, 5}));

    // After a sort by settlement the ids come back in that order.
    t.list->set_order({{QStringLiteral("varos"), 0}});
    QList<int> by_town;
    for (int id : t.shown_ids())
        if (QList<int>({1, 2, 3, 4, 5}).contains(id))
            by_town << id;
    EXPECT_EQ(t.pick->ok(&array), 5);
    EXPECT_EQ(array, by_town);
    EXPECT_NE(by_town, QList<int>({1, 2, 3, 4, 5}));
}

TEST(qav_pick, marking_by_click_shift_and_ctrl)
{
    pick_list t;
    t.open(qav_irszam_list2_def());
    const QList<int> shown = t.shown_ids();
    ASSERT_GE(shown.size(), 6);

    // A first Shift+click marks its row alone.
    t.click(shown[3], Qt::ShiftModifier);
    EXPECT_EQ(t.marked_ids(), QList<int>({shown[3]}));
    t.click(shown[1], Qt::ShiftModifier);
    EXPECT_EQ(t.marked_ids(), shown.mid(1, 3));
    t.click(shown[5], Qt::ControlModifier);
    EXPECT_EQ(t.marked_ids(), QList<int>({shown[1], shown[2], shown[3], shown[5]}));
    t.click(shown[2], Qt::ControlModifier);
    EXPECT_EQ(t.marked_ids(), QList<int>({shown[1], shown[3], shown[5]}));
    t.click(shown[4]);
    EXPECT_EQ(t.marked_ids(), QList<int>({shown[4]}));
    t.click(shown[0], Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(t.marked_ids(), QList<int>({shown[4]})) << "another combination marks nothing";

    // A header click unmarks every row and keeps the current one as the anchor.
    t.list->set_current(t.row_of(shown[2]));
    t.pick->header_mousedown();
    EXPECT_TRUE(t.marked_ids().isEmpty());
    EXPECT_EQ(t.list->current(), t.row_of(shown[2]));
    EXPECT_EQ(t.pick->anchor(), t.row_of(shown[2]));

    // In descending order the range is the rows shown between anchor and click.
    t.list->header_click(QStringLiteral("irszam"), Qt::RightButton, Qt::NoModifier);
    const QList<int> down = t.shown_ids();
    EXPECT_EQ(down.first(), shown.last());
    t.click(down[1]);
    t.click(down[4], Qt::ShiftModifier);
    EXPECT_EQ(t.marked_ids(), down.mid(1, 4));
    EXPECT_TRUE(t.list->descending());

    // The tick box changes the tick alone.
    const qint64 anchor = t.pick->anchor();
    t.pick->toggle_tick(t.row_of(down[0]));
    EXPECT_EQ(t.marked_ids(), down.mid(1, 4));
    EXPECT_EQ(t.pick->anchor(), anchor);
    EXPECT_EQ(t.ticked_ids(), QList<int>({down[0]}));

    // A change of the search text forgets the anchor: Shift marks one row again.
    t.pick->search_changed();
    EXPECT_TRUE(t.marked_ids().isEmpty());
    t.click(down[2], Qt::ShiftModifier);
    EXPECT_EQ(t.marked_ids(), QList<int>({down[2]}));
}

TEST(qav_pick, the_menu_ticks_the_marked_rows)
{
    pick_list t;
    t.open(qav_irszam_list2_def(), {1, 2});
    const QList<int> shown = t.shown_ids();
    // A right click with nothing marked opens no menu and marks nothing.
    EXPECT_FALSE(t.pick->cell_mousedown(t.row_of(3), Qt::RightButton, Qt::NoModifier));
    EXPECT_TRUE(t.marked_ids().isEmpty());

    t.click(3);
    t.click(4, Qt::ControlModifier);
    // A right click on an unmarked row acts on the marked ones.
    EXPECT_TRUE(t.pick->cell_mousedown(t.row_of(6), Qt::RightButton, Qt::NoModifier));
    t.pick->menu_choice(qav_pick::menu_entry::none, t.row_of(6));
    EXPECT_EQ(t.marked_ids(), QList<int>({3, 4})) << "closed without a choice: marks and ticks stay";
    t.pick->menu_choice(qav_pick::menu_entry::add_marked, t.row_of(6));
    EXPECT_EQ(t.ticked_ids(), QList<int>({3, 4, 1, 2})) << "the rows ticked now stay where they were shown";
    EXPECT_TRUE(t.marked_ids().isEmpty());
    EXPECT_EQ(t.list->current(), t.row_of(6));
    EXPECT_EQ(t.pick->anchor(), t.row_of(6));

    t.click(5);
    EXPECT_TRUE(t.pick->cell_mousedown(t.row_of(5), Qt::RightButton, Qt::NoModifier));
    t.pick->menu_choice(qav_pick::menu_entry::only_marked, t.row_of(5));
    EXPECT_EQ(t.ticked_ids(), QList<int>({5})) << "the ticks of the opening go too";
}

TEST(qav_pick, the_provider_lists_show_the_default_providers_rows)
{
    pick_list t;
    const qint64 own = t.company(QStringLiteral("Saját"), 1);
    const qint64 other = t.company(QStringLiteral("Másik"), 2);
    const qint64 g1 = t.put("telcsop", {{"id_ceg", own}, {"telcsopnev", "Keleti"}});
    const qint64 g2 = t.put("telcsop", {{"id_ceg", own}, {"telcsopnev", "Alföld"}});
    t.put("telcsop", {{"id_ceg", other}, {"telcsopnev", "Idegen"}});
    t.open(qav_telcsop_list_select_def(), {}, int(own));
    EXPECT_EQ(t.shown_ids(), QList<int>({int(g2), int(g1)}));
    EXPECT_EQ(t.list->key_text(t.list->current()), QStringLiteral("         0Alföld").leftJustified(40));
    t.open(qav_telcsop_list_select_def(), {}, 0);
    EXPECT_EQ(t.pick->count_positive(), 0) << "without a default provider there is nothing to pick";

    // A support point is listed with its serving post office and its own address.
    const qint64 net = t.put("halozat", {{"id_ceg", own}, {"kod_hsztip", "1"}, {"kod_heltip", "1"}});
    const qint64 alien = t.put("halozat", {{"id_ceg", other}, {"kod_hsztip", "1"}, {"kod_heltip", "1"}});
    const qint64 office = t.put("hal_allandohely", {{"id_halozat", net}, {"hely_neve", "Szeged 1"}});
    const qint64 far_office = t.put("hal_allandohely", {{"id_halozat", alien}, {"hely_neve", "Máshol"}});
    const qint64 cim = t.put("cim", {{"id_irszam", 3}, {"varosresz", "Belváros"}});
    const qint64 listed = t.put("hal_tampont", {{"id_halozat", alien}, {"id_cim", cim}, {"id_allandohely", office}, {"jaratszam", "12"}});
    t.put("hal_tampont", {{"id_halozat", net}, {"id_cim", 0}, {"id_allandohely", office}, {"jaratszam", "13"}});
    t.put("hal_tampont", {{"id_halozat", net}, {"id_cim", cim}, {"id_allandohely", 0}, {"jaratszam", "14"}});
    t.put("hal_tampont", {{"id_halozat", net}, {"id_cim", cim}, {"id_allandohely", far_office}, {"jaratszam", "15"}});
    t.open(qav_hal_tampont_list_select_def(), {int(listed)}, int(own));
    ASSERT_EQ(t.shown_ids(), QList<int>({int(listed)}));
    EXPECT_EQ(t.ticked_ids(), QList<int>({int(listed)}));
    const QVariantMap row = t.list->current_values();
    EXPECT_EQ(row.value(QStringLiteral("hely_neve")).toString(), QStringLiteral("Szeged 1"));
    EXPECT_EQ(row.value(QStringLiteral("varos")).toString(), QStringLiteral("Szeged"));
    EXPECT_EQ(row.value(QStringLiteral("varosresz")).toString(), QStringLiteral("Belváros"));
    EXPECT_FALSE(row.value(QStringLiteral("megyenev")).toString().isEmpty());
}

}  // namespace

namespace {

// A tick, by its box or by the menu, moves no row from under the pointer: the next click
// finds the row it aims at. The order (ticked rows after the others) is applied when the
// list is built again.
TEST(qav_pick, a_tick_keeps_the_rows_in_their_places_until_the_list_is_built_again)
{
    pick_list t;
    t.open(qav_irszam_list2_def(), {1});
    const QList<int> shown = t.shown_ids();
    ASSERT_GE(shown.size(), 6);
    ASSERT_EQ(shown.last(), 1);
    const int first = shown[0], second = shown[1];

    t.pick->toggle_tick(t.list->rowid_at(0));
    EXPECT_EQ(t.shown_ids(), shown) << "the ticked row stays where it was clicked";
    EXPECT_EQ(t.list->value_at(1, QStringLiteral("recordid")).toInt(), second) << "the next row is still under the pointer";
    EXPECT_EQ(t.list->position_of(t.row_of(first)), 0);
    EXPECT_EQ(t.list->value_at(0, QStringLiteral("aktiv")).toInt(), 1) << "the row shows its tick";

    t.click(shown[2]);
    t.click(shown[3], Qt::ShiftModifier);
    t.pick->menu_choice(qav_pick::menu_entry::add_marked, t.row_of(shown[3]));
    EXPECT_EQ(t.shown_ids(), shown) << "the menu's ticks keep the places too";
    t.pick->toggle_tick(t.list->rowid_at(shown.size() - 1));
    EXPECT_EQ(t.shown_ids(), shown) << "an untick as well";

    // "OK" hands the ticked ids back in the order, not in the places held.
    QList<int> array{1};
    EXPECT_EQ(t.pick->ok(&array), 3);
    const QList<int> ticked{first, shown[2], shown[3]};
    EXPECT_EQ(array, ticked);

    // Sorted again, the ticked rows stand after the others; a sort the other way round is
    // the order applied too.
    ASSERT_TRUE(t.list->set_order({{QStringLiteral("aktiv"), 0}, {QStringLiteral("irszam"), 0}}));
    const QList<int> built = t.shown_ids();
    EXPECT_EQ(built.mid(built.size() - 3), ticked);
    EXPECT_EQ(t.list->position_of(t.row_of(first)), built.size() - 3);
    t.pick->toggle_tick(t.row_of(shown[4]));
    EXPECT_EQ(t.shown_ids(), built);
    t.list->header_click(QStringLiteral("irszam"), Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(t.shown_ids().mid(0, 4), QList<int>({shown[4], shown[3], shown[2], first}));
}

}  // namespace
