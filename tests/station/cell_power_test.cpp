// The power chain of a cell as the user edits it box by box: each step's row and memory
// carry on into the next, so the sequences below check the changes as well as the values.

#include "station/registry/cell_power.h"

#include <gtest/gtest.h>

using namespace qaltin::station::registry;

namespace {

// Types a value into a box and leaves it.
level_effect leave(cell_levels& row, cell_levels& memory, level_box box, double cell_levels::*field, double value,
                   bool broadcast = false)
{
    row.*field = value;
    return box_left(box, row, memory, broadcast);
}

}  // namespace

TEST(CellPower, TheChainFollowsEachBox)
{
    cell_levels row;
    row.txcsill = 3;
    row.rxcsill = 1;
    row.kabelcsill = 2;
    cell_levels memory = row;

    level_effect e = leave(row, memory, level_box::pado, &cell_levels::pado, 20);
    EXPECT_DOUBLE_EQ(row.erp, 17);
    EXPECT_TRUE(e.radiation && e.average);
    leave(row, memory, level_box::txdszcsill, &cell_levels::txdszcsill, 1.5);
    EXPECT_DOUBLE_EQ(row.txcsill, 4.5);
    EXPECT_DOUBLE_EQ(row.erp, 15.5);
    leave(row, memory, level_box::kabelcsill, &cell_levels::kabelcsill, 3);
    EXPECT_DOUBLE_EQ(row.txcsill, 5.5);
    EXPECT_DOUBLE_EQ(row.rxcsill, 2);
    EXPECT_DOUBLE_EQ(row.erp, 14.5);
    // Leaving a box again without a change moves nothing.
    leave(row, memory, level_box::kabelcsill, &cell_levels::kabelcsill, 3);
    EXPECT_DOUBLE_EQ(row.txcsill, 5.5);
    e = leave(row, memory, level_box::txcsill, &cell_levels::txcsill, 5.5);
    EXPECT_FALSE(e.radiation || e.average);
    e = leave(row, memory, level_box::rxdszcsill, &cell_levels::rxdszcsill, 0.5);
    EXPECT_DOUBLE_EQ(row.rxcsill, 2.5);
    EXPECT_FALSE(e.radiation || e.average);
    EXPECT_DOUBLE_EQ(row.erp, 14.5);

    // ERP typed at power 40: the total follows, the power stays; the next total counts from it.
    leave(row, memory, level_box::pado, &cell_levels::pado, 40);
    leave(row, memory, level_box::erp, &cell_levels::erp, 30);
    EXPECT_DOUBLE_EQ(row.txcsill, 10);
    EXPECT_DOUBLE_EQ(row.pado, 40);
    e = leave(row, memory, level_box::txcsill, &cell_levels::txcsill, 10);
    EXPECT_FALSE(e.radiation);
}

TEST(CellPower, ReceiveOnlyAndNoErp)
{
    cell_levels row;
    row.pado = 20;
    row.txcsill = 3;
    row.erp = 17;
    row.erp_hor = row.erp_ver = 15;
    row.erpatlag = 50;
    cell_levels memory = row;
    leave(row, memory, level_box::pado, &cell_levels::pado, -999.99);
    for (double v : {row.erp, row.erp_hor, row.erp_ver})
        EXPECT_DOUBLE_EQ(v, -999.99);
    EXPECT_EQ(row.erpatlag, 0);
    // A filter moves the total but not a missing ERP.
    leave(row, memory, level_box::txdszcsill, &cell_levels::txdszcsill, 2);
    EXPECT_DOUBLE_EQ(row.txcsill, 5);
    EXPECT_DOUBLE_EQ(row.erp, -999.99);
    // A power again: the ERP at once.
    leave(row, memory, level_box::pado, &cell_levels::pado, 25);
    EXPECT_DOUBLE_EQ(row.erp, 20);

    // An ERP below -99 makes the cell receive-only, whatever was typed.
    row.erp_hor = 10;
    leave(row, memory, level_box::erp, &cell_levels::erp, -500);
    for (double v : {row.pado, row.erp, row.erp_hor, row.erp_ver})
        EXPECT_DOUBLE_EQ(v, -999.99);
    EXPECT_EQ(row.erpatlag, 0);
}

TEST(CellPower, BroadcastPlanesFollowTheTotal)
{
    cell_levels row;
    row.pado = 30;
    row.erp = 30;
    row.erp_hor = 27;
    row.erp_ver = -999.99;
    cell_levels memory = row;
    leave(row, memory, level_box::txcsill, &cell_levels::txcsill, 2, true);
    EXPECT_DOUBLE_EQ(row.erp, 28);
    EXPECT_DOUBLE_EQ(row.erp_hor, 25);
    EXPECT_DOUBLE_EQ(row.erp_ver, -999.99);
    // Not in another service.
    cell_levels other = row, other_memory = memory;
    leave(other, other_memory, level_box::txcsill, &cell_levels::txcsill, 4, false);
    EXPECT_DOUBLE_EQ(other.erp, 26);
    EXPECT_DOUBLE_EQ(other.erp_hor, 25);
}

TEST(CellPower, RightClicksAndGain)
{
    cell_levels row;
    row.pado = 40;
    row.erp = 30;
    row.erpatlag = 1000;
    cell_levels memory = row;
    level_effect e = box_right_click(level_box::txcsill, row, memory);
    EXPECT_DOUBLE_EQ(row.txcsill, 10);
    EXPECT_FALSE(e.radiation);
    box_right_click(level_box::rxcsill, row, memory);
    EXPECT_DOUBLE_EQ(row.rxcsill, 10);
    // The memory took the totals: the next total typed is measured from them.
    leave(row, memory, level_box::txcsill, &cell_levels::txcsill, 10);
    EXPECT_DOUBLE_EQ(row.erp, 30);
    EXPECT_DOUBLE_EQ(memory.txcsill, 10);
    EXPECT_DOUBLE_EQ(memory.rxcsill, 10);

    e = box_right_click(level_box::pado, row, memory);
    EXPECT_DOUBLE_EQ(row.pado, -999.99);
    EXPECT_DOUBLE_EQ(row.erp, -999.99);
    EXPECT_EQ(row.erpatlag, 0);
    EXPECT_DOUBLE_EQ(memory.erp, -999.99);
    EXPECT_TRUE(e.radiation);
    EXPECT_FALSE(e.average);
    EXPECT_TRUE(box_right_click(level_box::erp, row, memory).average);

    cell_levels cell;
    cell.erp = 20;
    cell.txcsill = -12;
    cell.rxcsill = -11;
    cell_levels cell_memory = cell;
    take_gain(cell, cell_memory, 12, 15);
    EXPECT_DOUBLE_EQ(cell.erp, 23);
    EXPECT_DOUBLE_EQ(cell.txcsill, -15);
    EXPECT_DOUBLE_EQ(cell.rxcsill, -14);
    take_gain(cell, cell_memory, 15, 0);
    EXPECT_DOUBLE_EQ(cell.erp, 8);
    EXPECT_DOUBLE_EQ(cell_memory.erp, 8);
}
