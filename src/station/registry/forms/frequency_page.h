#pragma once
// The cell page's frequency grid `grd_freki`: every frequency of the station, each painted
// in its cell's colour, with delete marks, the channel-name lookup as a pair is typed, the
// simplex "s", the usage-code hint, the channel and GSM drop-downs, the coordination view
// and the two menus. The grid only wires its cells to the frequency operations.

#include "station/registry/frequency_grid.h"

#include <QWidget>

#include <functional>

class QAbstractTableModel;
class QLabel;

namespace qaltin::station::registry {

class sheet_grid;
class frequency_model;
struct code_list;

class frequency_page : public QWidget {
    Q_OBJECT
public:
    // changed: a frequency was edited (false) or added, maybe with a cell made for it
    // (true): the direction table's distances follow the current frequency.
    frequency_page(registry_sheet& sheet, const code_list& gsm_systems, std::function<void(bool added)> changed,
                   QWidget* parent = nullptr);
    ~frequency_page() override;

    sheet_grid* grid() const { return grd_freki_; }
    // Shows the sheet's frequencies again.
    void refresh();
    // An editor still open hands its text to the row.
    void store();
    // A double click on the empty part, or the menus' "Új frekvencia hozzáadása".
    void add_frequency();
    // The menus' bars by their number (1 add, 2 swap, 3 remove, 5 the network's batch
    // operation), for the grid row they were opened on; and whether a bar can be chosen.
    void menu_bar(int bar, int grid_row);
    bool menu_enabled(int bar) const;
    // Bar 5, the network's batch operation: the pair change from the sheet's frequency row,
    // or (-1, the menu of the grid's empty part) the batch insert.
    void set_batch_operation(std::function<void(int sheet_index)> run) { batch_ = std::move(run); }
    // The sheet's row of a grid row, -1 when none.
    int sheet_index(int grid_row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open_menu(const QPoint& at);

    registry_sheet& sheet_;
    std::function<void(bool)> changed_;
    std::function<void(int)> batch_;
    sheet_grid* grd_freki_ = nullptr;
    frequency_model* model_ = nullptr;
    QLabel* caption_ = nullptr;
};

}  // namespace qaltin::station::registry
