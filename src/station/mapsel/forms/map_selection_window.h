#pragma once
// The map selection with its windows: the list of the selected stations (the search window
// in display mode, "Térképen megjelenő állomások táblázata"), the popup of the stations
// under a resting mouse ("Pillanatnyi pozíció objektumainak listája") and the KML file
// question. The registry reaches all of it through the map services installed here.

#include "station/mapsel/terkep_dbc_para.h"
#include "station/registers/forms/xfind.h"

#include <QPointer>
#include <QWidget>

class QTreeWidget;

namespace qaltin::station::mapsel {

// `tomblistazo`: the popup, one row a station, 12 columns.
class tomblistazo : public QWidget {
public:
    tomblistazo(terkep_dbc_para& selection, QWidget* parent = nullptr);
    // `fill_data_from_ocurxy`: the rows, and the height they need.
    void fill_data_from_ocurxy(const curxyobj_obj& data);
    // Beside the mouse at `global`, within the main window.
    void place_at(QPoint global);
    // A double click on a row (its index): the station's cell id decides.
    void row_chosen(int row);
    QTreeWidget* reclist() const { return reclist_; }

private:
    terkep_dbc_para& selection_;
    QTreeWidget* reclist_ = nullptr;
};

class map_selection_window : public terkep_dbc_para {
public:
    map_selection_window() = default;
    ~map_selection_window() override;

    void dbc_close() override;
    bool list_open() const override;
    void open_list(const QString& title) override;
    void redraw_list() override;
    xfind* list() const { return list_; }
    tomblistazo* popup() const { return popup_; }
    // Stands in for the file question (tests): answers the file name.
    std::function<QString()> kml_file_chooser;

protected:
    void show_in_list(qint64 rowid, const QString& key) override;
    void show_popup(registry::map_window& map, const curxyobj_obj& data) override;
    QString ask_kml_file() override;
    QList<qint64> listed_order() const override;

private:
    QPointer<xfind> list_;
    QPointer<tomblistazo> popup_;
    QString title_;
};

// Installs the registry's map services: this selection and the map window `terkep2`.
void install_map_services();

}  // namespace qaltin::station::mapsel
