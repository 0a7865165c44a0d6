#pragma once
// The cell page's work on the registry sheet, without widgets: another cell becoming
// current, a new or duplicated cell, removal, the grid's right clicks, the power chain's
// edits, the antenna taken or let go, the direction table and the average ERP, and the copy
// or move of a stored cell to another station, each of which is one transaction. Also the
// station's effective-height summary that the station page's button shows.

#include "station/registry/cell_power.h"
#include "station/registry/cell_radiation.h"
#include "station/registry/registry_navigation.h"
#include "station/registry/registry_sheet.h"

#include <optional>

namespace qaltin::station::registry {

// What the page redraws after another row of the cells grid became current.
enum class cell_change { none, table, page };

// The antenna pick list of the cell page: the antennas in the order of tag `nevtipus` (name,
// then type), starting on the current antenna's name and type.
pick_request antenna_pick_request(const registry_sheet& sheet);

class cell_operations {
public:
    explicit cell_operations(registry_sheet& sheet) : sheet_(sheet) {}
    registry_sheet& sheet() { return sheet_; }

    // ---- the antenna and its patterns as the registry holds them; nullopt for none, a
    // failure naming the table when it cannot be read
    result<std::optional<cell_antenna>> read_antenna(qint64 antid) const;
    // `get_gant_egyirany`: 0 with the missing antenna's notice when it is not found (and with
    // the failure told when it cannot be read).
    double get_gant_egyirany(qint64 antid, const QString& pattern_kind, double main_deg, double asked_deg,
                             const QString& result_kind, const QString& reference) const;

    // ---- direction table and average ERP of the current cell
    // `szamit_tmptorony`: the directions with height, EIRP and health-limit distance, the
    // frequency taken from the current frequency `otmpfr`; empty (told) when the antenna
    // cannot be read. szamit_erpatlag then keeps the average the cell holds.
    void szamit_tmptorony();
    const QList<direction_row>& tmptorony() const { return tmptorony_; }
    // `szamit_erpatlag`: into `ocella` and the current row; not for services "2" and "9".
    void szamit_erpatlag();

    // ---- the cells grid
    // The cell at this index of the sheet's cells became current.
    cell_change cell_chosen(int index);
    // A double click on the grid's empty part: a new cell when there is no live one, else a
    // duplicate of the current one without its frequencies. False when nothing was made.
    bool new_or_duplicate();
    // Removes the current cell with its frequencies after the question; false on No.
    bool remove_current();
    // The right clicks of the azimuth and elevation cells.
    void reverse_azimuth(int index);
    void negate_elevation(int index);

    // ---- the power chain of the current cell
    void box_left(level_box box);
    void box_right_click(level_box box);

    // ---- the antenna of the current cell
    // Takes the stored antenna of this id (ERP and losses follow the gain); false when it
    // is not stored.
    bool take_antenna(qint64 antid);
    // "Antenna kapcsolat bontása".
    void unlink_antenna();

    // ---- copy or move of the current stored cell
    // The station the cell went to, or nullopt (the message shown) when nothing was written.
    std::optional<sheet_target> copy_to_station(qint64 target_siteid, bool move);

private:
    QVariantMap* current_row();
    bool broadcast() const;
    void recompute(const level_effect& effect);
    // Runs an edit of the current cell's levels with its memory record, then what it asks for.
    template <typename Edit>
    void on_levels(Edit edit);
    void take_first_frequency();
    // The gain of the antenna the current cell names, as its levels hold it.
    result<double> current_gain() const;

    registry_sheet& sheet_;
    QList<direction_row> tmptorony_;
};

// ---- the station's effective heights (the button `pb_heff`)

// "Heff: n.a." below -998, else the mean with two decimals ("Heff: 47.25").
QString heff_caption(double heffatlag);
// The right click: no heights, mean -999 (the stored heights go at the next save).
void clear_heights(registry_sheet& sheet);
// The height editor's answer: -2002 (closed without OK) changes nothing; otherwise the
// heights it left and their mean (-999 when it left none).
void take_heff_answer(registry_sheet& sheet, double answer, const QList<heff_row>& heights);
inline constexpr double heff_editor_cancelled = -2002;

}  // namespace qaltin::station::registry
