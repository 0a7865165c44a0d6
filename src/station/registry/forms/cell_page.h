#pragma once
// The registry window's cell page ("Cella / Sugárzási jellemzők"): the cells grid with its
// menu, the current cell's antenna, power chain and radiated powers, the direction table,
// the remarks and the frequencies grid. The page only wires its controls to the cell
// operations of the sheet; the window asks it to show the sheet and to take what is typed.

#include "station/registry/cell_operations.h"
#include "station/registry/forms/broadcast_pages.h"
#include "station/registers/forms/register_frame_ui.h"

#include "shell/user.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QAbstractTableModel;
class QFormLayout;
class QLabel;
class QMenu;
class QTableView;
class QVBoxLayout;

namespace qaltin::station::registry {

class sheet_grid;
class frequency_page;
class sheet_rows_model;
struct code_list;

// What the page needs from its window.
struct cell_page_hooks {
    // False when the sheet holds edits the user does not want to drop.
    std::function<bool()> may_discard;
    // Reads the network and station of the target and shows them.
    std::function<void(const sheet_target&)> read;
    // Applies the service's visibility rules to the page (another cell, another antenna).
    std::function<void()> apply_visibility;
    // The partner pick list and menu of the window, for the programme provider.
    broadcast_hooks broadcast;
};

class cell_page : public QWidget {
    Q_OBJECT
public:
    // `ops` is the window's: it keeps the direction table of the current cell whether or not
    // the page is built.
    cell_page(cell_operations& ops, const shell::dolgozo& worker, const code_list& locations, const code_list& gsm_systems,
              cell_page_hooks hooks, QWidget* parent = nullptr);
    ~cell_page() override;

    cell_operations& operations() { return ops_; }
    // Shows the sheet's cells, the current cell's boxes, its direction table and the frequencies.
    void refresh();
    // Takes the typed values into the current cell (an open grid editor included).
    void store();
    // The direction table and the average of the cell just loaded.
    void loaded();

    // The double click on the cells grid's empty part.
    void add_cell();
    // The frequency grid and the broadcast sub-pages.
    frequency_page& frequencies() { return *freqs_; }
    broadcast_pages& broadcast() { return *pgf_bc_; }
    // Broadcasting: a shorter cells grid with the direction table below it and the
    // sub-pages beside; otherwise the cells grid at full height, the table beside it.
    void set_broadcast_layout(bool broadcast);
    // The cell menu's bars by their number (1 duplicate, 3 remove, 5 copy, 6 move) and whether
    // each is enabled for the current cell.
    void cell_menu_bar(int bar);
    bool cell_menu_enabled(int bar) const;
    // The right clicks of the grid's azimuth and elevation cells.
    void grid_right_click(int grid_row, int column);
    // The antenna menu's bars (1 pick, 2 new, 3 view, 4 unlink) and the label's left click.
    void antenna_menu_bar(int bar);
    bool antenna_menu_enabled(int bar) const;

    // Stand-ins for the station pick list in mode "All" (answers a siteid, below 1 for
    // none) and the antenna register's modal call ("NEWANT"/"MODANT" → antid or 0).
    void set_station_chooser(std::function<qint64(const QString& mode)> chooser) { station_chooser_ = std::move(chooser); }
    void set_antenna_register(std::function<qint64(const QString& mode, qint64 antid)> call) { antenna_register_ = std::move(call); }

private:
    void build(const code_list& locations, const code_list& gsm_systems);
    QWidget* make_levels();
    QWidget* make_antenna_row();
    QWidget* make_remarks();
    number_edit* add_level_box(QFormLayout* form, QWidget* label, const char* field, int places, level_box box, const char* status,
                           const char* tooltip);
    QLabel* plain_label(const char* caption);
    void level_left(level_box box);
    void level_right_click(level_box box);
    void cell_chosen(int grid_row);
    void open_cell_menu(const QPoint& at);
    void copy_or_move(bool move);
    void show_boxes();
    void power_conversion(const char* field);
    void select_current();

    registry_sheet& sheet_;
    const shell::dolgozo& worker_;
    cell_operations& ops_;
    cell_page_hooks hooks_;
    record_binder cell_binder_, antenna_binder_;
    sheet_grid* grd_cella_ = nullptr;
    frequency_page* freqs_ = nullptr;
    broadcast_pages* pgf_bc_ = nullptr;
    QTableView* grd_tmptorony_ = nullptr;
    QVBoxLayout* left_column_ = nullptr;
    QVBoxLayout* right_column_ = nullptr;
    sheet_rows_model* cells_model_ = nullptr;
    QAbstractTableModel* directions_model_ = nullptr;
    QLabel* lb_erp_ = nullptr;
    QLineEdit* sat_name_ = nullptr;
    QList<QWidget*> cell_boxes_;  // enterable while there is a current cell
    std::function<qint64(const QString&)> station_chooser_;
    std::function<qint64(const QString&, qint64)> antenna_register_;
    bool showing_ = false;
};

}  // namespace qaltin::station::registry
