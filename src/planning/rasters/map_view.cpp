// The map side of `qupla_etomap`: its colour bands, the map window in field-strength mode
// and its answers to the map's events, and the proposed map centre.

#include "maps/map_caller.h"
#include "maps/terkep2_map.h"
#include "planning/rasters/etomap.h"
#include "platform/dbf/reader.h"
#include "planning/coverage/input_para.h"
#include "platform/message.h"

#include <QDir>

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qaltin::planning::rasters {

namespace layers = maps::layers;

// What the map sees of the object: a caller that takes events and a field-strength caller.
class qupla_etomap::map_bridge : public maps::map_caller, public layers::raster_caller {
public:
    // Holds a plain reference, which is enough because the object owns the bridge through bridge_
    // and so outlives it.
    explicit map_bridge(qupla_etomap& e) : e_(e) {}
    bool vaneventinterface() const override { return e_.vaneventinterface; }
    QVariant eventinterface(const QString& ob, const QString& eventid, double p3, double p4, double p5) override
    {
        return e_.eventinterface(ob, eventid, p3, p4, p5);
    }
    // The window reports its state here; mon_mapviewstart and the BeforeCloseMap event write the
    // same flag.
    void set_mapview(bool shown) override { e_.mapview = shown; }
    const shell::radiokornyezet* oenv() const override { return &e_.oenv; }
    QList<layers::eclr_level> a_eclr() const override { return e_.a_eclr; }
    QStringList a_mehfile_headers() const override
    {
        QStringList h;
        for (const mehfile_row& m : e_.a_mehfile)
            h << m.rsh_path;
        return h;
    }
    // Goes through the same rows in the same order as a_mehfile_headers, so index i is one station
    // in both lists.
    QList<layers::transmitter> a_mehfile_transmitters() const override
    {
        QList<layers::transmitter> t;
        for (const mehfile_row& m : e_.a_mehfile)
            t.append({m.station, m.eovx, m.eovy});
        return t;
    }

private:
    qupla_etomap& e_;
};

qupla_etomap::qupla_etomap() : oenv(coverage::planning_environment()), worker(shell::running_worker())
{
    // Both output names are fixed and lie in the temporary directory, so a later run writes to the
    // same names as the one before.
    const QString work = oenv.dir_path(oenv.tmpdir);
    prnfilenev = QDir(work).filePath(QStringLiteral("hpglfile.plt"));
    kmlfilenev = QDir(work).filePath(QStringLiteral("qupla_e_to_map.kml"));
}

// The window goes before the bridge it calls back through.
qupla_etomap::~qupla_etomap() { mapwindow.reset(); }

QList<layers::eclr_level> eclr_levels(const colour_set& set)
{
    QList<layers::eclr_level> levels;
    for (const ecs_row& r : set) {
        if (!r.enabled)
            continue;
        layers::eclr_level l;
        l.shown = true;
        l.lower = r.threshold;
        l.color = r.color;
        l.unused = r.unused;
        l.label = r.label;
        // A band reaches up to the lower limit of the band taken before it, and the first one up
        // to 300. Disabled rows are left out before this, so they leave no hole: 70, a disabled 60
        // and 50 give the bands 70 to 300 and 50 to 70. The rows have to come in falling order of
        // threshold.
        l.upper = levels.isEmpty() ? 300 : levels.last().lower;
        levels.append(l);
    }
    return levels;
}

QString map_centre_text(double x0, double y0, const QList<station_reach>& stations)
{
    // Starts from 20 km round the given point, so a centre comes out even without stations, and
    // then takes in the circle of radius r round each station. From x0 = 200000 a station at x =
    // 210000 with r = 30000 gives 180000 to 240000 and the middle 210000.
    double xmin = x0 - 20000, xmax = x0 + 20000, ymin = y0 - 20000, ymax = y0 + 20000;
    for (const station_reach& s : stations) {
        xmin = std::min(xmin, s.x - s.r);
        xmax = std::max(xmax, s.x + s.r);
        ymin = std::min(ymin, s.y - s.r);
        ymax = std::max(ymax, s.y + s.r);
    }
    xmin -= 2000, xmax += 2000, ymin -= 2000, ymax += 2000;
    // Rounded to the nearest multiple of 500 m: 210300 becomes 210500.
    const double x = 500 * std::round((xmin + xmax) / 2 / 500), y = 500 * std::round((ymin + ymax) / 2 / 500);
    // An empty text means that no centre can be proposed.
    if (y <= 300000)
        return {};
    return QStringLiteral("%1 ; %2").arg(qint64(x), 6).arg(qint64(y), 6);
}

bool qupla_etomap::eclr_fill_from_ecsx()
{
    if (emaptype != 1 && emaptype != 2) {
        ui::message(QStringLiteral("Fejlesztés alatt a megjelenítés"), ui::msg_stop,
                    QStringLiteral("Bocsika, de a Fejlesztőm ..."));
        // Drops the bands of an earlier, valid kind, so that the map does not go on colouring with
        // them through the bridge.
        a_eclr.clear();
        return false;
    }
    // Filled afresh from the colour set of the kind in use, so a changed set takes effect at the
    // next call.
    a_eclr = eclr_levels(emaptype == 1 ? a_ecs_ejap : a_ecs_ezav);
    if (a_eclr.isEmpty()) {
        ui::message(QStringLiteral("Nem engedélyeztél egyetlen határértéket sem! Így elég nehéz beállítanom a színezést."),
                    ui::msg_info, QStringLiteral("Paraméter probléma"));
        return false;
    }
    return true;
}

bool qupla_etomap::rsz_makeraszter_main()
{
    if (!make_raszterfiles())
        return false;
    mon_mapviewstart();
    return true;
}

void qupla_etomap::mon_mapviewstart()
{
    // Made once and kept, since an open window holds the pointer to it.
    if (!bridge_)
        bridge_ = std::make_unique<map_bridge>(*this);
    // An open window is used again and just redrawn. The centre, the scale and the other start
    // settings are handed over when a window is opened here, not on this branch.
    if (mapwindow && mapwindow->is_open()) {
        mapwindow->bring_to_front();
        mapwindow->clear_and_redraw();
    } else {
        maps::terkep_startparameter start;
        start.f_terkep_left = 15;
        start.f_terkep_top = 15;
        start.screen_print_type = QStringLiteral("E");
        start.centre_x = map_kzpeovx;
        start.centre_y = map_kzpeovy;
        start.scale = map_meretarany;
        start.citynameenable = citynameenable;
        start.citynamelimit = citynamelimit;
        start.eovskalaenable = eovskalaenable;
        start.mappiclist = mappiclist;
        mapwindow = maps::open_terkep2(bridge_.get(), &start);
        // The window's first picture is drawn while it opens, before its handle is here to
        // draw the rasters into: once more, with them.
        if (mapwindow && mapwindow->is_open())
            mapwindow->clear_and_redraw();
    }
    // Opening can fail, so the flag follows the real state of the window.
    mapview = mapwindow && mapwindow->is_open();
}

QVariant qupla_etomap::eventinterface(const QString& ob, const QString& eventid, double, double, double)
{
    // Events of other objects get the plain answer true.
    if (ob != u"F_MAP")
        return true;
    const auto vector_kind = [] {
        ui::message(QStringLiteral("A vektoros rajzolás fejlesztés alatt áll"), ui::msg_info,
                    QStringLiteral("Apró probléma"));
    };
    if (eventid == u"PRN_GET_FELIRAT")
        return rajzfelirat;
    // The map's own picture is ready at this point, so the rasters go on top of it: into the plot
    // file when printing, onto the screen otherwise. The map is answered true whether or not the
    // drawing succeeds.
    if (eventid == u"PRN_AfterMapPic" || eventid == u"ReFresh_AfterMapPic") {
        if (rajztipus == 2)
            (void)(eventid == u"PRN_AfterMapPic" ? prn_drawrsx_main() : mon_drawrsx_main());  // each tells its own failure
        else if (rajztipus == 1)
            vector_kind();
        return true;
    }
    // Just the flag changes. mapwindow is left in place, and mon_mapviewstart tells by is_open()
    // that a new window is needed.
    if (eventid == u"BeforeCloseMap")
        mapview = false;
    return true;
}

bool qupla_etomap::draw_on_map(bool (maps::terkep2_map::*draw)())
{
    // The bands are filled again before each drawing, because the map asks the bridge for a_eclr
    // while it draws.
    if (!eclr_fill_from_ecsx())
        return false;
    if (mapwindow && mapwindow->map())
        return (mapwindow->map()->*draw)();
    // With no window there is nothing to draw, which does not count as a failure.
    return true;
}

bool qupla_etomap::mon_drawrsx_main() { return draw_on_map(&maps::terkep2_map::drawraszter_to_scr); }
bool qupla_etomap::prn_drawrsx_main() { return draw_on_map(&maps::terkep2_map::drawraszter_to_hpgl); }

QString qupla_etomap::mapkzpeovxy_autocalcul() const
{
    if (a_mehfile.isEmpty())
        return {};
    QList<station_reach> stations;
    for (const mehfile_row& m : a_mehfile) {
        // A calculation that is missing, unreadable or empty, or lacks one of the three columns,
        // adds no reach and gives no message. The first row's own position still serves as the
        // starting point below.
        if (QFileInfo::exists(m.meh_path))
            if (auto h = dbf::reader::open(m.meh_path); h && (*h)->record_count() > 0)
                if (auto row = (*h)->read(0)) {
                    const dbf::layout& l = (*h)->layout();
                    const int x = l.field_index(QStringLiteral("kpeovx")), y = l.field_index(QStringLiteral("kpeovy")),
                              r = l.field_index(QStringLiteral("oktav"));
                    if (x >= 0 && y >= 0 && r >= 0)
                        stations.append({row->values[x].toDouble(), row->values[y].toDouble(), row->values[r].toDouble()});
                }
    }
    return map_centre_text(a_mehfile.first().eovx, a_mehfile.first().eovy, stations);
}

}  // namespace qaltin::planning::rasters
