#pragma once
// The antenna register window `qev_antenna`: modeless from the menu, modal with "NEWANT" or
// "MODANT" + antid from the equipment register and the cell page (answering the saved antid,
// 0 without a save). The rules are antenna_register's; the window wires its controls, the
// pattern grid, the view selector, the point editor, the slot menus, the polar diagrams and
// the tool menu "Egyéb szerkesztések...".

#include "station/antenna/antenna_imports.h"
#include "station/antenna/antenna_register.h"
#include "station/antenna/forms/polar_diagram.h"
#include "station/registers/forms/register_frame_ui.h"

#include "platform/ui/file_dialog.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QLineEdit;
class QRadioButton;

namespace qaltin::station {

class pattern_curve_editor;

class qev_antenna : public register_window {
    Q_OBJECT
public:
    qev_antenna(QWidget* parent, const QVariant& mode = {}, const QVariant& id = {});
    ~qev_antenna() override;

    antenna_register& logic() { return *logic_; }
    void set_pick_list(pick_list list) { logic_->set_pick_list(std::move(list)); }
    void set_tick_list(antenna_tick_list tick) { tick_ = std::move(tick); }
    // The file chooser of the tool menu: the chosen path, empty for none.
    using file_chooser = std::function<QString(const ui::file_request&)>;
    void set_file_chooser(file_chooser chooser) { choose_file_ = std::move(chooser); }

    void adatmentes() override;
    // Prints (or previews) the datasheet of the stored antenna on screen.
    void nyomtatas(bool preview);
    void uj_adatlap(bool copy);
    void refresh() override;
    int view() const { return view_; }
    void set_view(int view);
    void beallitas();
    // A left click on a slot's label: opens or closes its polar diagram.
    void toggle_diagram(int slot);
    qupla_grafview_antdiagram* diagram(int slot) const { return diagrams_[slot]; }

    // The tool menu's bars.
    void import_vezerlo();
    void tool_msi();
    void tool_txt();
    void tool_old_tables();
    void tool_copy();
    void tool_cleanup();
    void tool_table_edit(bool with_deleted);

protected:
    // The open polar diagrams go before the registry's tables.
    void database_close() override;

private:
    void build();
    QWidget* build_fields();
    QWidget* build_patterns();
    void slot_menu(int slot);
    void fill_grid();
    void search_by_name();
    void store();
    bool may_write();
    void after_pattern_read(int count);

    std::unique_ptr<antenna_register> logic_;
    int view_ = 3;
    QString caption_;
    antenna_tick_list tick_;
    file_chooser choose_file_;

    std::array<QLineEdit*, antenna_slot_count> slot_boxes_{};
    std::array<QRadioButton*, antenna_slot_count> view_buttons_{};
    std::array<QPointer<qupla_grafview_antdiagram>, antenna_slot_count> diagrams_{};
    pattern_curve_editor* curves_ = nullptr;
};

// The captions the antenna window gives the fields of `antenna`, for its pick lists.
QHash<QString, QString> antenna_field_captions();

}  // namespace qaltin::station
