// The antenna pick lists' window: type-ahead in the list's order with its caption, Esc in
// each list, and the legacy list staying read-only (the rows: ../antenna_list_test.cpp).

#include "antenna_store_support.h"

#include "geodesy/forms/antenna_grid.h"
#include "common/test_support.h"
#include "platform/message.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace qaltin::geodesy {
namespace {


TEST(antenna_grid, type_ahead_moves_in_the_list_order_and_shows_the_search_in_the_caption)
{
    store_fixture f;
    ui::message_recorder rec;
    form_ant_grid form(form_ant_grid::kind::antenna_grid, f.store.database(), antenna_order::anttipus);
    auto* grid = form.findChild<QTableView*>(QStringLiteral("grd_lista"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("Dipól 2"));  // by type

    QTest::keyClicks(grid, QStringLiteral("Yagi 5"));
    EXPECT_EQ(form.current_row(), 2);
    EXPECT_EQ(form.windowTitle(), antenna_type_ahead::felirat() + QStringLiteral("    Keresett->Yagi 5"));

    QTest::keyClick(grid, Qt::Key_X);  // "Yagi 5x" begins no type: the row stays
    EXPECT_EQ(form.current_row(), 2);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem található ilyen kezdetű kifejezés!")));

    QTest::keyClick(grid, Qt::Key_Backspace);
    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_EQ(form.windowTitle(), antenna_type_ahead::felirat() + QStringLiteral("    Keresett->Yagi "));
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(form.valasz().has_value());
    EXPECT_EQ(form.valasz()->key(), QStringLiteral("K2        01"));  // first "Yagi " in type order
}

TEST(antenna_grid, escape_answers_nothing_here_and_the_current_row_in_the_legacy_list)
{
    store_fixture f;
    form_ant_grid pick(form_ant_grid::kind::antenna_grid, f.store.database(), antenna_order::aksp);
    QTest::keyClick(pick.findChild<QTableView*>(QStringLiteral("grd_lista")), Qt::Key_Escape);
    EXPECT_FALSE(pick.valasz().has_value());

    auto db = db::database::open(db::directory_tables_path(f.dir.path()));
    ASSERT_TRUE(db->exec("CREATE TABLE ant (akod CHAR(3), sik CHAR(1), pol CHAR(1), anev CHAR(20), agyarto CHAR(20), "
                         "fo_g NUMERIC(5,1), ehviszony NUMERIC(5,1), frsav CHAR(20))")
                    .ok());
    ASSERT_TRUE(db->exec("INSERT INTO ant (akod, sik, pol, anev) VALUES ('B1', '0', '0', 'Egy'), ('A7', '1', '2', 'Ketto')").ok());
    const qint64 b1 = 1;  // the first row stored; the list shows it second, after A7
    form_ant_grid legacy(form_ant_grid::kind::ant_grid, *db, antenna_order::aksp, b1);
    auto* grid = legacy.findChild<QTableView*>(QStringLiteral("grd_lista"));
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QTest::keyClick(grid, Qt::Key_Escape);
    ASSERT_TRUE(legacy.valasz().has_value());
    EXPECT_EQ(legacy.valasz()->key(3), QStringLiteral("B1 00"));
}

}  // namespace
}  // namespace qaltin::geodesy
