#pragma once
// The registry window's station page ("Állomás", `pg_all`): the station's identification,
// address and position with the terrain height and the two calculation tools, the station
// menu, the links to counter stations, the equipment type with the radio data, and the
// remarks. The boxes are bound to the window's station record; the rules are the registry's
// (station_data.h), the page only wires them.

#include "station/registry/station_data.h"

#include <QWidget>

#include <functional>

class QLineEdit;

namespace qaltin::ui {
class number_edit;
}

namespace qaltin::station {
using ui::number_edit;
}

namespace qaltin::station::registry {

class qev_adatkarbantarto;
class sheet_grid;
class sheet_rows_model;
class tariff_container;

class station_page : public QWidget {
    Q_OBJECT
public:
    explicit station_page(qev_adatkarbantarto& window);

    // What the window does for every page: shows the records again (after the bound boxes),
    // takes what is typed (an open grid editor's text into its row), lets go of the sheet's rows.
    void load();
    void store();
    void release();
    // The operating period, fee categories and effective height of the station.
    tariff_container& tariff() { return *tariff_; }

    // The station code label's menu, or one of its bars by its text.
    void station_menu(const QString& choice = QString());
    // The equipment type label: the pick list, and its menu (or a bar by its text).
    void choose_equipment();
    void equipment_menu(const QString& choice = QString());
    // The labels of the position: the converter, the terrain height, the distance tool.
    void convert_coordinates();
    void read_terrain_height();
    void open_distance();
    // The link grid: a new, undetermined link; a link picked from the list (new or over the
    // row of index; old_list: from the older counter-station list).
    void add_link();
    void pick_link(int index = -1, bool old_list = false);

    // Stand-ins for the windows the page opens (tests): the equipment register's modal call
    // (mode, id → the saved id), the converter (answer text), the terrain model's directories.
    void set_equipment_register(std::function<qint64(const QString& mode, qint64 berid)> call)
    {
        equipment_register_ = std::move(call);
    }
    void set_converter(std::function<QString(const QVariantList& args)> call) { converter_ = std::move(call); }
    void set_terrain_options(const geodesy::terrain::dtm_vez_options& options) { terrain_options_ = options; }

private:
    registry_sheet& sheet();
    QWidget* identification();
    QWidget* equipment();
    QWidget* remarks();
    QWidget* make_link_grid();
    void remove_link(int index);
    void eov_box(number_edit* box, eov_axis axis);
    void show_notice(const page_notice& notice);
    void equipment_register(const QString& mode);
    void focus(const QString& field);

    qev_adatkarbantarto& w_;
    QLineEdit* type_name_ = nullptr;
    tariff_container* tariff_ = nullptr;
    sheet_rows_model* links_model_ = nullptr;
    sheet_grid* link_grid_ = nullptr;
    bool resolving_ = false;
    bool in_rule_ = false;
    std::function<qint64(const QString&, qint64)> equipment_register_;
    std::function<QString(const QVariantList&)> converter_;
    geodesy::terrain::dtm_vez_options terrain_options_;
};

}  // namespace qaltin::station::registry
