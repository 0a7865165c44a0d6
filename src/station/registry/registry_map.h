#pragma once
// The registry window's side of the map: which stations the map's selection is asked for,
// when the station list and the map window open, and what each event of the map window
// does. The selection object and the map window are the map subsystem's; it installs their
// makers, and until it does the map button stays disabled.

#include "maps/terkep_startparameter.h"
#include "platform/db/database.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace qaltin::maps {
class terkep2_map;
}

namespace qaltin::station::registry {

// The map window's start parameters are the map's own.
using maps::terkep_startparameter;
// What the registry sets before it opens the map.
terkep_startparameter registry_start_parameters();

// The vector map window (`terkep2`) as the registry reaches it.
class map_window {
public:
    virtual ~map_window() = default;
    virtual bool is_open() const = 0;
    virtual void bring_to_front() = 0;
    virtual void clear_and_redraw() = 0;
    virtual void close() = 0;
    // The map itself, for what draws on it; nullptr when it cannot be drawn on.
    virtual maps::terkep2_map* map() const { return nullptr; }
};

// What a selection reads and whom it answers: the registry's database (the one the window
// shows), the work directory of its temporary files, and the window's way to a station
// (after its own question about unsaved edits).
struct selection_context {
    db::database registry;
    QString tmpdir;
    std::function<void(qint64 halozatid, qint64 siteid)> show_station;
};

// The map's station selection (`terkep_dbc_para`).
class map_selection {
public:
    virtual ~map_selection() = default;
    // Given before the first selection.
    virtual void attach(const selection_context&) {}
    virtual bool select_from_qelmo3_site(const QString& kind, const QString& prefix, qint64 id) = 0;
    virtual void dbc_close() = 0;
    virtual void ge_site_mapview_main() = 0;
    // The selection to a spreadsheet; false when nothing was written.
    virtual bool dbc_export_to_excel() { return false; }
    virtual void draw_scr_dbc(map_window& map) = 0;
    virtual void find_dblclick_allomas(double x, double y, double metres_per_pixel) = 0;
    virtual void find_timerpoz_allomas(map_window& map, double x, double y, double metres_per_pixel) = 0;
    // The list of the shown stations ("Térképen megjelenő állomások táblázata").
    virtual bool list_open() const = 0;
    virtual void open_list(const QString& title) = 0;
    virtual void redraw_list() = 0;
};

// What the map subsystem installs: a new selection for a window, and the map window opened
// for a caller whose events it sends to the callback.
struct map_services {
    std::function<std::unique_ptr<map_selection>()> new_selection;
    std::function<std::unique_ptr<map_window>(const terkep_startparameter&,
                                              std::function<QVariant(const QString&, const QString&, double, double, double)>)>
        open_map;
    explicit operator bool() const { return new_selection && open_map; }
};
void set_map_services(map_services services);
const map_services& installed_map_services();

// The map of one registry window: `xt_terkepinditas` and `eventinterface`.
class registry_map_link {
public:
    // prefix: the window's alias prefix; ids: the network, its owner and the station on screen.
    explicit registry_map_link(QString prefix) : prefix_(std::move(prefix)) {}
    ~registry_map_link();
    // What every selection of this window is given.
    void set_context(selection_context context) { context_ = std::move(context); }

    struct sheet_ids {
        qint64 halozatid = 0, pid_tulaj = 0, siteid = 0;
    };
    // "Hal", "Par", "Telep", "HalKml", "ParKml"; anything else counts as "Hal".
    bool xt_terkepinditas(const QString& kind, const sheet_ids& ids);
    QVariant eventinterface(const QString& ob, const QString& eventid, double x = 0, double y = 0, double mpp = 0);
    // "Térkép lezárása".
    void close_map();
    bool mapview() const { return map_ && map_->is_open(); }
    map_selection* selection() const { return selection_.get(); }

private:
    QString prefix_;
    selection_context context_;
    std::unique_ptr<map_selection> selection_;
    std::unique_ptr<map_window> map_;
};

}  // namespace qaltin::station::registry
