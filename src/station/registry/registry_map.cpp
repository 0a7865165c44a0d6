/*
 * Connects a registry window to the map through makers held in one shared map_services value;
 * until that is set, a request only answers false. A request turns the kind into an id, lets the
 * selection gather its stations, shows the list, then opens the map or redraws the open one. After
 * that control comes back through eventinterface, which passes the map's events on to the same
 * selection, so list and picture work from one set of stations.
 */
#include "station/registry/registry_map.h"

namespace qaltin::station::registry {

namespace {

map_services& services()
{
    // A local static is built at the first call, so the makers can be installed whatever order the
    // program's static objects are built in.
    static map_services installed;
    return installed;
}

}  // namespace

terkep_startparameter registry_start_parameters()
{
    terkep_startparameter p;
    p.f_terkep_left = 40;
    p.f_terkep_top = 15;
    p.screen_print_type = QStringLiteral("G");
    p.citynameenable = true;
    p.citynamelimit = 5000;
    p.eovskalaenable = true;
    p.mappiclist.clear();
    return p;
}

void set_map_services(map_services s)
{
    services() = std::move(s);
}

const map_services& installed_map_services()
{
    return services();
}

registry_map_link::~registry_map_link()
{
    if (selection_)
        selection_->dbc_close();
}

bool registry_map_link::xt_terkepinditas(const QString& kind_text, const sheet_ids& ids)
{
    const map_services& s = services();
    if (!s)
        return false;
    const QString kind = kind_text.isEmpty() ? QStringLiteral("Hal") : kind_text;
    const bool by_owner = kind == u"Par" || kind == u"ParKml";
    // The id has to fit the kind. With halozatid 7, pid_tulaj 3 and siteid 12, "Par" asks for 3,
    // "Telep" for 12, and "Hal" or an unknown kind for 7.
    const qint64 id = by_owner ? ids.pid_tulaj : kind == u"Telep" ? ids.siteid : ids.halozatid;
    if (kind == u"HalKml" || kind == u"ParKml") {
        // A KML file only, from a selection of its own: no list, no map, and an open map
        // keeps what it shows.
        std::unique_ptr<map_selection> kml = s.new_selection();
        kml->attach(context_);
        if (!kml->select_from_qelmo3_site(kind, prefix_, id))
            return false;
        kml->ge_site_mapview_main();
        kml->dbc_close();
        return true;
    }
    if (!selection_) {
        selection_ = s.new_selection();
        selection_->attach(context_);
    }
    const QString select_kind = by_owner || kind == u"Telep" ? kind : QStringLiteral("Hal");
    if (!selection_->select_from_qelmo3_site(select_kind, prefix_, id))
        return false;
    if (!selection_->list_open())
        selection_->open_list(QStringLiteral("Térképen megjelenő állomások táblázata"));
    else
        selection_->redraw_list();
    if (map_ && map_->is_open()) {
        map_->bring_to_front();
        map_->clear_and_redraw();
    } else {
        // The callback holds a pointer to this link, so the link must outlive the window's events.
        map_ = s.open_map(registry_start_parameters(), [this](const QString& ob, const QString& e, double x, double y, double m) {
            return eventinterface(ob, e, x, y, m);
        });
        // The map's first picture was drawn while it opened, before this window held it:
        // the stations go on that picture now.
        if (map_ && map_->is_open())
            selection_->draw_scr_dbc(*map_);
    }
    return mapview();
}

QVariant registry_map_link::eventinterface(const QString& ob, const QString& eventid, double x, double y, double mpp)
{
    if (ob != u"F_MAP" || !selection_)
        return {};
    if (eventid == u"TimerPoz") {
        if (map_)
            selection_->find_timerpoz_allomas(*map_, x, y, mpp);
        return {};
    }
    if (eventid == u"DBLCLICK") {
        selection_->find_dblclick_allomas(x, y, mpp);
        return {};
    }
    if (eventid == u"REFRESH_AFTER") {
        if (map_)
            selection_->draw_scr_dbc(*map_);
        return {};
    }
    // The selection is closed but not released: the next request selects with the same object
    // again.
    if (eventid == u"BeforeCloseMap") {
        selection_->dbc_close();
        return true;
    }
    if (eventid == u"PRN_GET_FELIRAT")
        return QString();
    if (eventid == u"PRN_BEFORE" || eventid == u"PRN_AFTER")
        return {};
    return true;
}

void registry_map_link::close_map()
{
    // The window closes first, so an event it sends while closing still finds the selection.
    if (map_ && map_->is_open())
        map_->close();
    if (selection_)
        selection_->dbc_close();
    map_.reset();
}

}  // namespace qaltin::station::registry
