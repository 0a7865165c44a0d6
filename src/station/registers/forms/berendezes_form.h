#pragma once
// The equipment register window `qev_berendezes` with its pages "Műszaki adatok" and
// "Szűrő adatok": modeless from the menu, modal with "NEWBER" or "MODBER" + key from the
// station registry (answering the saved key, 0 without a save). The rules are
// berendezes_register's and filter_curves'; the window wires its controls.

#include "station/registers/berendezes_logic.h"
#include "station/registers/forms/register_frame_ui.h"

#include <functional>
#include <memory>

class QRadioButton;

namespace qaltin::station {

class pattern_curve_editor;

// The antenna register's modal calls ("NEWANT", "MODANT" + antid → saved antid or 0);
// the bars that need it are disabled until one is installed.
using antenna_register_call = std::function<qint64(QWidget* parent, const QString& mode, qint64 antid)>;
void set_antenna_register_call(antenna_register_call call);

class qev_berendezes : public register_window {
    Q_OBJECT
public:
    qev_berendezes(QWidget* parent, const QVariant& mode = {}, const QVariant& id = {});
    ~qev_berendezes() override;

    berendezes_register& logic() { return *logic_; }
    void set_pick_list(pick_list list) { logic_->set_pick_list(std::move(list)); }

    void adatmentes() override;
    // Prints (or previews) the equipment datasheet of the stored row on screen.
    void nyomtatas(bool preview);
    void uj_adatlap(bool copy);
    void refresh() override;
    // The filter page's view: the direction whose curve the grid shows.
    void show_direction(curve_dir d);
    void beallitas();

private:
    void build();
    QWidget* build_technical_page();
    QWidget* build_filter_page();
    void field_left(const QString& field);
    void curve_menu(curve_dir d);
    void antenna_menu();
    void fill_grid();
    void grid_edited(qint64 rid, const QString& value, const QString& attenuation);
    void search_by_type();

    std::unique_ptr<berendezes_register> logic_;
    curve_dir shown_ = curve_dir::tx;

    record_binder antenna_binder_;
    pattern_curve_editor* curves_ = nullptr;
    QRadioButton* rb_tx_ = nullptr;
    QRadioButton* rb_rx_ = nullptr;
};

qint64 qev_berendezes_modal(QWidget* parent, const QString& mode, qint64 berid);

// The captions the equipment window gives the fields of `berendezes`, for its pick lists.
QHash<QString, QString> berendezes_field_captions();

}  // namespace qaltin::station
