#pragma once
// The power chain of a cell: transmitter power, the losses of the transmit and receive
// branches, the totals and the radiated power, kept in the relation ERP = power - total
// transmit loss as the user edits any of them. Each edit moves the totals by the change of
// the one value edited against the value remembered when the cell became current; the
// memory is brought up to date with the row so that the next change is measured right.

#include <QVariantMap>

namespace qaltin::station::registry {

// A power of exactly this value marks a receive-only cell; an ERP of it means none.
inline constexpr double receive_only_dbw = -999.99;

struct cell_levels {
    double pado = 0;
    double txdszcsill = 0, txsszcsill = 0, rxdszcsill = 0, rxsszcsill = 0, kabelcsill = 0;
    double txcsill = 0, rxcsill = 0;
    double erp = 0, erp_hor = 0, erp_ver = 0;
    double erpatlag = 0;

    static cell_levels of(const QVariantMap& cell);
    // Writes the levels into a cell row (or its memory record).
    void into(QVariantMap& cell) const;
};

// The boxes of the chain, by the field they edit.
enum class level_box { pado, txdszcsill, txsszcsill, kabelcsill, rxdszcsill, rxsszcsill, txcsill, rxcsill, erp };

// What the page recomputes after an edit: the direction table, then the average ERP.
struct level_effect {
    bool radiation = false;
    bool average = false;
};

// A box left with the row's new value (broadcast: the network is a broadcasting one, whose
// horizontal and vertical ERP follow the total transmit loss).
level_effect box_left(level_box box, cell_levels& row, cell_levels& memory, bool broadcast);
// The right click on a box: power and ERP make the cell receive-only; the totals become
// power - ERP.
level_effect box_right_click(level_box box, cell_levels& row, cell_levels& memory);
// Another antenna on the cell: the ERP (when it has one) and both totals follow the change
// of gain; the memory takes them.
void take_gain(cell_levels& row, cell_levels& memory, double old_gain_db, double new_gain_db);

}  // namespace qaltin::station::registry
