/*
 * Keeps the power, the losses and the ERP of one cell in step when one of them is edited. A
 * cell_levels is built from a field map with of(), changed by box_left(), box_right_click() or
 * take_gain() together with a second one, the memory, and put back with into(). Nothing is held
 * between calls: the memory passed in must still have the values from before the edit, because
 * changes of the losses are measured as row minus memory.
 */
#include "station/registry/cell_power.h"

#include <cmath>

namespace qaltin::station::registry {

namespace {

// Levels are held with two decimals.
double r2(double v)
{
    // Rounds to the nearest hundredth, 3.456 to 3.46, and so clears the binary remainder of a sum
    // before it can build up over many edits.
    return std::round(v * 100) / 100;
}

struct field_ref {
    const char* name;
    double cell_levels::*member;
};

// of() and into() both walk this table: a level added to the struct without an entry here would be
// neither read nor written.
constexpr field_ref level_fields[] = {
    {"pado", &cell_levels::pado},         {"txdszcsill", &cell_levels::txdszcsill}, {"txsszcsill", &cell_levels::txsszcsill},
    {"rxdszcsill", &cell_levels::rxdszcsill}, {"rxsszcsill", &cell_levels::rxsszcsill}, {"kabelcsill", &cell_levels::kabelcsill},
    {"txcsill", &cell_levels::txcsill},   {"rxcsill", &cell_levels::rxcsill},       {"erp", &cell_levels::erp},
    {"erp_hor", &cell_levels::erp_hor},   {"erp_ver", &cell_levels::erp_ver},       {"erpatlag", &cell_levels::erpatlag}};

// A loss of the transmit branch moved by d: the total with it, the ERP against it when the
// cell has one.
void move_transmit_loss(cell_levels& row, cell_levels& memory, double d)
{
    row.txcsill = r2(row.txcsill + d);
    memory.txcsill = row.txcsill;
    // The marker -999.99 lies below this limit and stays as it is; shifted by a loss, it would no
    // longer pass the exact comparison in box_left().
    if (row.erp > -999) {
        row.erp = r2(row.erp - d);
        memory.erp = row.erp;
    }
}

void make_receive_only(cell_levels& row)
{
    row.pado = row.erp = receive_only_dbw;
    row.erpatlag = 0;
}

}  // namespace

cell_levels cell_levels::of(const QVariantMap& cell)
{
    cell_levels l;
    // A field missing from the map reads as 0, which is what an invalid QVariant converts to.
    for (const field_ref& f : level_fields)
        l.*f.member = cell.value(QString::fromLatin1(f.name)).toDouble();
    return l;
}

void cell_levels::into(QVariantMap& cell) const
{
    for (const field_ref& f : level_fields)
        cell.insert(QString::fromLatin1(f.name), this->*f.member);
}

level_effect box_left(level_box box, cell_levels& row, cell_levels& memory, bool broadcast)
{
    const level_effect both{true, true};
    switch (box) {
    case level_box::pado:
        if (row.pado == receive_only_dbw) {
            row.erp = row.erp_hor = row.erp_ver = receive_only_dbw;
            row.erpatlag = 0;
        } else {
            row.erp = r2(row.pado - row.txcsill);
        }
        memory.erp = row.erp;
        return both;
    case level_box::txdszcsill: {
        const double d = row.txdszcsill - memory.txdszcsill;
        // The memory moves on only after d is taken; left at the old value, the same change would
        // be added again the next time.
        memory.txdszcsill = row.txdszcsill;
        move_transmit_loss(row, memory, d);
        return both;
    }
    case level_box::txsszcsill: {
        const double d = row.txsszcsill - memory.txsszcsill;
        memory.txsszcsill = row.txsszcsill;
        move_transmit_loss(row, memory, d);
        return both;
    }
    case level_box::kabelcsill: {
        const double d = row.kabelcsill - memory.kabelcsill;
        memory.kabelcsill = row.kabelcsill;
        // The cable counts in both branches: a loss raised from 2.0 to 2.5 adds 0.5 to each total
        // and takes 0.5 off the ERP.
        row.rxcsill = r2(row.rxcsill + d);
        memory.rxcsill = row.rxcsill;
        move_transmit_loss(row, memory, d);
        return both;
    }
    case level_box::rxdszcsill:
    case level_box::rxsszcsill: {
        double& mine = box == level_box::rxdszcsill ? row.rxdszcsill : row.rxsszcsill;
        double& remembered = box == level_box::rxdszcsill ? memory.rxdszcsill : memory.rxsszcsill;
        row.rxcsill = r2(row.rxcsill + mine - remembered);
        remembered = mine;
        memory.rxcsill = row.rxcsill;
        return {};
    }
    case level_box::txcsill:
        if (row.txcsill == memory.txcsill)
            return {};
        if (row.erp > -99) {
            row.erp = r2(row.pado - row.txcsill);
            memory.erp = row.erp;
        }
        if (broadcast) {
            // Old minus new, the reverse of the single losses: a total going from 3 to 4 gives -1,
            // which lowers each plane that has a value by 1.
            const double d = memory.txcsill - row.txcsill;
            for (auto plane : {&cell_levels::erp_hor, &cell_levels::erp_ver})
                if (row.*plane > -99) {
                    row.*plane = r2(row.*plane + d);
                    memory.*plane = row.*plane;
                }
        }
        memory.txcsill = row.txcsill;
        return both;
    case level_box::rxcsill:
        return {};
    case level_box::erp:
        if (row.erp < -99) {
            // No radiated power: a receive-only cell, not a power of, say, -500 dBW.
            make_receive_only(row);
            row.erp_hor = row.erp_ver = receive_only_dbw;
            memory.pado = row.pado;
        } else {
            // The power is held and the total solved for: 20 dBW with an ERP of 25 gives -5, so
            // the total may be negative.
            row.txcsill = r2(row.pado - row.erp);
            // The total moved with the ERP: the next change of the total counts from here.
            memory.txcsill = row.txcsill;
        }
        memory.erp = row.erp;
        return both;
    }
    return {};
}

level_effect box_right_click(level_box box, cell_levels& row, cell_levels& memory)
{
    switch (box) {
    case level_box::pado:
    case level_box::erp:
        make_receive_only(row);
        memory.pado = row.pado;
        memory.erp = row.erp;
        memory.erpatlag = row.erpatlag;
        return {true, box == level_box::erp};
    case level_box::txcsill:
        row.txcsill = r2(row.pado - row.erp);
        memory.txcsill = row.txcsill;
        return {};
    case level_box::rxcsill:
        row.rxcsill = r2(row.pado - row.erp);
        memory.rxcsill = row.rxcsill;
        return {};
    default:
        return {};
    }
}

void take_gain(cell_levels& row, cell_levels& memory, double old_gain_db, double new_gain_db)
{
    if (new_gain_db == old_gain_db)
        return;
    const double d = new_gain_db - old_gain_db;
    // The totals follow the gain whatever the ERP; the ERP only when it has a value.
    if (row.erp > -999)
        row.erp = r2(row.erp + d);
    // The total falls by what the ERP rises, which keeps the relation: a gain going from 10 to 12
    // turns ERP 17 and total 3 into 19 and 1.
    row.txcsill = r2(row.txcsill - d);
    row.rxcsill = r2(row.rxcsill - d);
    memory.erp = row.erp;
    memory.txcsill = row.txcsill;
    memory.rxcsill = row.rxcsill;
}

}  // namespace qaltin::station::registry
