#pragma once
// The map's station selection `terkep_dbc_para`: the stations of a network, of an owner's
// networks or around a site, copied from the registry into a temporary database of their
// own (one row per site, cell and frequency), drawn on the map with their service circles
// and site links, found under a double click or a resting mouse, and written to KML or to
// a spreadsheet. The temporary database is the work directory's `xtdbc<n>` with the table
// `xtdbf<n>`; closing deletes it. What shows in windows (the list of the selection, the
// popup of the stations under the mouse, the file question) is left to the forms, which
// derive from this class.

#include "station/mapsel/curxyobj.h"
#include "station/registry/registry_map.h"

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace qaltin::maps {
class map_canvas;
struct map_view;
}  // namespace qaltin::maps

namespace qaltin::station::mapsel {

// The selection table's fields with their captions (the list's headings).
const db::table_def& selection_layout();
const QMap<QString, QString>& selection_captions();

// A row of the selection as the map draws and finds it.
struct selection_row {
    qint64 rowid = 0;
    double afr = 0, vfr = 0, txsavszkhz = 0, azimut = 0, szolgsug = 0;
    double eovx = 0, eovy = 0;
    QString allomasnev, osztaly, polar, partnerkod, halozatkod, allomaskod, cim;
    qint64 siteid = 0, cellaid = 0;
};

// A site reached through a link of the registry.
struct linked_site {
    double eovx = 0, eovy = 0;
    QString allomasnev;
};

// The figures of the selection on a map: a 3-pixel circle at each station, the service circle
// of the classes FB, FS, FG and FH, and a line to each linked site that lies in the country.
void draw_selection(maps::map_canvas& canvas, const maps::map_view& view, const QList<selection_row>& rows,
                    const std::function<QList<linked_site>(qint64 siteid)>& links);

// The 12 texts of a station in the popup.
QStringList popup_texts(const selection_row& row);

// The map-view work table `mv_allomas` of a directory (its free tables), kept open between
// `terkep2_mv_xxx_open`, which makes it or empties it (false, told, when it cannot), and
// `terkep2_mv_xxx_close`. Nothing in the program fills it yet.
class mv_allomas_table {
public:
    bool terkep2_mv_xxx_open(const QString& path);
    void terkep2_mv_xxx_close() { db_ = db::database(); }
    bool is_open() const { return db_.is_open(); }
    const db::database& db() const { return db_; }

private:
    db::database db_;
};

class terkep_dbc_para : public registry::map_selection {
public:
    terkep_dbc_para() = default;
    ~terkep_dbc_para() override;

    void attach(const registry::selection_context& context) override { context_ = context; }
    bool select_from_qelmo3_site(const QString& kind, const QString& prefix, qint64 id) override;
    bool dbc_create_newdbc();
    void dbc_close() override;
    void ge_site_mapview_main() override;
    void draw_scr_dbc(registry::map_window& map) override;
    void find_dblclick_allomas(double x, double y, double metres_per_pixel) override;
    void find_timerpoz_allomas(registry::map_window& map, double x, double y, double metres_per_pixel) override;
    bool list_open() const override { return false; }
    void open_list(const QString& /*title*/) override {}
    void redraw_list() override {}
    // The selection to `sitelist_from_terkep.xls` of the work directory; false (told) when it
    // could not be written.
    bool dbc_export_to_excel() override;

    // The popup's double click on a station's cell id: a cell id below 1 does nothing; else
    // the list shows the station's row and the registry window the station, when the cell,
    // its site and its network are still in the registry.
    void show_cell(qint64 cellaid);

    // false: each selection empties the table first; true: it adds to what is there.
    bool add_new_select = false;
    QString title = QStringLiteral("Állomások tömör adatai");

    const QString& dbc_name() const { return dbc_name_; }
    const QString& dbf_name() const { return dbf_name_; }
    const QString& dbfnevelo() const { return dbfnevelo_; }
    // The temporary database's file, empty while there is none.
    QString dbc_file() const;
    const db::database& dbc() const { return dbc_; }
    const registry::selection_context& context() const { return context_; }
    const curxyobj_obj* ocurxy_data() const { return ocurxy_data_.get(); }
    // The rows in stored order; a failure names the table.
    result<QList<selection_row>> rows() const;
    // The sites linked to a site, in link order; a failure names the table.
    result<QList<linked_site>> links_of(qint64 siteid) const;
    // The row the last double click found.
    qint64 found_rowid() const { return found_rowid_; }

protected:
    // What the forms show: the found row in the list, with the key text for its search box;
    // the popup of the stations under the mouse; the name of the KML file (empty: none).
    virtual void show_in_list(qint64 /*rowid*/, const QString& /*key*/) {}
    virtual void show_popup(registry::map_window& /*map*/, const curxyobj_obj& /*data*/) {}
    virtual QString ask_kml_file() { return QString(); }
    // The rows as the list shows them (its order and narrowing aside, every row), as rowids;
    // empty: the stored order.
    virtual QList<qint64> listed_order() const { return {}; }

private:
    bool fill(const QString& kind, qint64 id);
    // The rows in the order a search walks them: the list's order when it has one.
    result<QList<selection_row>> rows_in_list_order() const;

    registry::selection_context context_;
    QString dbc_name_, dbf_name_, dbfnevelo_;
    QString dbc_dir_;
    db::database dbc_;
    std::unique_ptr<db::table_def> def_;
    std::unique_ptr<curxyobj_obj> ocurxy_data_;
    qint64 found_rowid_ = 0;
};

}  // namespace qaltin::station::mapsel
