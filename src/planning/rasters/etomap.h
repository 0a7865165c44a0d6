#pragma once
// `qupla_etomap`: turns saved coverage calculations (a `.meh` / `.me` pair of radial
// profiles around a base station) into square field-strength rasters on the EOV plane (a
// `.rsh` / `.rs` pair of xBase files in the raster directory). The pieces of the raster
// build (list, names, geometry, interpolation) are free functions, so that each can be
// checked on its own.
//
// A raster pair is complete when its header file exists: the data file is written first
// (under a temporary name, renamed when whole) and the header last, and an old header goes
// before the rebuild begins, so an interrupted build never leaves a pair that keeping
// existing rasters would reuse.
//
// Every operation that writes a raster or the summary (its files, or its settlements' table)
// needs the save right of `worker` (bit 1 or 2 of `jog`): without it the rights message
// titled "Bocsi" is shown and no file is made, removed or renamed.

#include "maps/layers/raster.h"
#include "maps/map_opener.h"
#include "platform/db/schema.h"
#include "shell/environment.h"
#include "shell/user.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace qaltin::planning::rasters {

// The entries of a CR LF separated list of calculation files: trimmed, empty ones skipped,
// a last entry without CR LF counted.
QStringList mehfile_entries(const QString& list);

// The raster header file of a calculation file name (no directory): the name less ".meh"
// (case-sensitive; any other name is kept whole), "_besug" for kind 1 or "_zavar" for any
// other, then ".rsh", in the raster directory `rszdir` (ending in a separator).
QString raster_header_path(const QString& rszdir, const QString& file_name, int emaptype);

// The alias a raster pair opens under: its header's file name less the last four characters.
QString raster_alias(const QString& header_path);

// The square of a raster around a station (x0, y0) of radius r at the step b.
struct raster_geometry {
    qint64 bfx = 0, bfy = 0, szel = 0, mag = 0, bont = 0;
    qint64 n() const { return bont > 0 ? szel / bont : 0; }
    qint64 rows() const { return (n() + 1) * (n() + 1); }
};
raster_geometry raster_geometry_of(double x0, double y0, double r, double b);

// The azimuth (degrees from north, clockwise, 0 to 360) of the offset dx (north), dy (east);
// 0 for no offset.
double azimuth_of(double dx, double dy);

// The profiles of a calculation as the raster reads them: the directions' and the first
// direction's distances' interval bounds, and the values direction by direction (the first
// direction once more at the end).
struct interpolation_tables {
    std::vector<double> dir_lo, dir_hi;    // one a direction; the last upper bound 360.01
    std::vector<double> dist_lo, dist_hi;  // one a sample; the last upper bound radius + 1000
    std::vector<double> values;            // (directions + 1) × samples
    double radius = 0;
    size_t directions() const { return dir_lo.size(); }
    size_t samples() const { return dist_lo.size(); }
    double e(size_t i, size_t j) const { return values[i * samples() + j]; }
};

// The interpolated values of one raster, sample by sample; each search for the direction
// and distance interval goes on from the previous sample's.
class raster_interpolator {
public:
    explicit raster_interpolator(const interpolation_tables& t) : t_(t) {}
    // The field strength at the offset (dx, dy) from the station, rounded to a whole
    // dBµV/m; -99 beyond the radius. A sample past a direction's last profile sample (but
    // within the radius) keeps that last sample's value.
    int at(double dx, double dy);

private:
    const interpolation_tables& t_;
    size_t i_ = 0, j_ = 0;
};

// The messages of a pair that is missing or cannot be opened.
void file_missing(const QString& path);
void cannot_open(const QString& path);

// One row of `a_mehfile`.
struct mehfile_row {
    QString meh_path;   // 1: as listed
    QString meh_dir;    // 2: ending in a separator
    QString meh_name;   // 3
    QString rsh_path;   // 4
    QString station = QStringLiteral("FB name");  // 5
    double eovx = 0;    // 6
    double eovy = 0;    // 7
    double col8 = 0, col9 = 0;
};

// The layouts of the raster header (`rsh`) and data (`rs`) tables.
const db::table_def& raster_header_table();
const db::table_def& raster_data_table();
// A table of refdata/schema/raster.schema (the rasters' and the summary's).
const db::table_def& raster_schema_table(const char* name);

// A row of a colour set (`a_ecs_ejap`, `a_ecs_ezav`), rows in descending order of threshold.
struct ecs_row {
    bool enabled = false;
    double threshold = 0;
    qint64 color = 0;  // red + 256 green + 65536 blue
    double unused = 0;
    QString label;     // blank: the map builds it from the bounds
};
using colour_set = std::array<ecs_row, 6>;

// The bands of a colour set (`a_eclr`): its enabled rows in order, the first reaching up to
// 300, every later one up to the threshold of the band before it (both bounds included).
QList<maps::layers::eclr_level> eclr_levels(const colour_set& set);

// The proposed map centre: the box of the first station (x0, y0) ± 20 km, taken together with
// every read station ± its radius, widened by 2 km, its centre rounded to 500 m and written
// as "x ; y" (six places each); empty when that y is not above 300000.
struct station_reach {
    double x = 0, y = 0, r = 0;
};
QString map_centre_text(double x0, double y0, const QList<station_reach>& stations);

class qupla_etomap {
public:
    qupla_etomap();
    ~qupla_etomap();
    qupla_etomap(const qupla_etomap&) = delete;
    qupla_etomap& operator=(const qupla_etomap&) = delete;

    QString setupname = QStringLiteral("Last");
    int emaptype = 1;
    QString mehfilelist;
    QString rajzfelirat = QStringLiteral("Térerősség ábrázolás");
    int rajztipus = 2;
    double map_kzpeovx = 0, map_kzpeovy = 0;
    int megjelenito = 1;
    double gdu = 0;
    QString prnfilenev;  // the work directory's "hpglfile.plt"
    QString mappiclist;
    shell::radiokornyezet oenv;
    // The running program's user, or every right when the object runs alone.
    shell::dolgozo worker;
    double map_raszterfelbontas = 100;
    double map_meretarany = 500000;
    int colorlinewidth = 1;
    int vektorpontsuruseg = 1;
    bool prnfileenable = false;
    QString ecsetup_ejapan_memo, ecsetup_ezavar_memo;
    int recalculoption = 1;
    QList<mehfile_row> a_mehfile;
    int size_a_mehfile() const { return int(a_mehfile.size()); }
    bool eovskalaenable = true, citynameenable = true;
    int citynamelimit = 5000;
    QString kmlfilenev;  // the work directory's "qupla_e_to_map.kml"
    colour_set a_ecs_ejap, a_ecs_ezav;
    QList<maps::layers::eclr_level> a_eclr;
    int size_a_eclr() const { return int(a_eclr.size()); }
    bool mapview = false;
    std::unique_ptr<maps::map_handle> mapwindow;
    bool vaneventinterface = true;

    int amf_get_mehfiledarabszam() const;
    int amf_fill_a_mehfile();
    // The rasters of `a_mehfile`: an existing one is kept or rebuilt as `recalculoption`
    // says (kept ones need no right).
    bool make_raszterfiles();
    // Removes an existing pair of the header path and checks that its files can be made.
    bool rsz_create_rsx_dbf(const QString& header_path);
    // Row of `a_mehfile`, counted from 1.
    bool rsz_fill_raszterfile(int row);

    // The summary of the rasters of `a_mehfile` and its statistics (summary.cpp): "NEW",
    // "ADD" or "STAT" with the field-strength limit; -13 without the save right (each of the
    // three writes: the statistics record their settlements).
    qint64 eps_maincalcul(const QString& operation, double limit = 0);
    // The population of the map directory's settlements with a postcode whose summary sample
    // reaches the limit (recorded in `sumrsz_city`), or -1 when the settlements cannot be
    // read or the save right is missing; the older count takes samples above the limit.
    qint64 eps_get_ellatottfo_v2(double limit);
    qint64 eps_get_ellatottfo(double limit);

    QString rszdir() const;

    // The map view (map_view.cpp).
    bool eclr_fill_from_ecsx();
    bool rsz_makeraszter_main();
    void mon_mapviewstart();
    QVariant eventinterface(const QString& ob, const QString& eventid, double para3 = 0, double para4 = 0,
                            double para5 = 0);
    bool mon_drawrsx_main();
    bool prn_drawrsx_main();
    QString mapkzpeovxy_autocalcul() const;

    // The KML files (kml_output.cpp).
    bool main_makevektor_kmlfile();
    bool main_makeraszter_kmlfile();

private:
    // Builds the bands, then has the open map draw them (true without a map).
    bool draw_on_map(bool (maps::terkep2_map::*draw)());
    class map_bridge;
    std::unique_ptr<map_bridge> bridge_;

    qint64 population(double limit, bool by_cell);
};

}  // namespace qaltin::planning::rasters
