#pragma once
// The settings dialog of the map window `terkep2_setup` ("Térkép általános beállításai
// /Ver:2/"): the layer switches, the detail, the settlement limit, and the ticked user
// contours and picture groups.

#include "maps/mapsetup.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace qaltin::maps {

class terkep2_setup : public QDialog {
public:
    // The newer map window's dialog, or the older window's (`terkep_setup`, "Térkép
    // általános beállításai", its exit a "Kilép" button).
    enum class window { terkep2, terkep };
    // "SETUP" with the object to edit (nullptr: the stored settings).
    terkep2_setup(const mapsetup* given, mapsetup_dialog::dirs dirs, QWidget* parent = nullptr,
                  window which = window::terkep2);
    // The result: the settings after "Beállít" or "Ment", nothing after "Kilép".
    const std::optional<mapsetup>& ret_msupclass() const { return result_; }

private:
    void fmapsetvar_set();
    mapsetup fmapsetvar_read() const;
    void show_list(mapsetup_dialog::list_kind kind);
    QTableWidget* table(mapsetup_dialog::list_kind kind) const;

    mapsetup_dialog logic_;
    std::optional<mapsetup> result_;
    QTableWidget* list_ukhview_ = nullptr;
    QTableWidget* list_bmpview_ = nullptr;
    QSpinBox* get_mapfine_ = nullptr;
    QLineEdit* get_cityminfo_ = nullptr;
};

// `terkep2_setup` by its operation: "LOAD" (no dialog shown) or "SETUP"; the settings
// object, or nothing.
std::optional<mapsetup> run_terkep2_setup(QWidget* parent, const QString& muvelet, const mapsetup* given);
// `terkep_setup` of the older map window: the same, its directories the public path
// variables (the defaults without them).
std::optional<mapsetup> run_terkep_setup(QWidget* parent, const QString& muvelet, const mapsetup* given);

}  // namespace qaltin::maps
