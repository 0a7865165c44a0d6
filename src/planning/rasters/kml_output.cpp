// The KML files of `qupla_etomap` for the virtual-globe viewer: the vector file (each
// station with its field-strength contour lines, a scale bar and the colour legend) and the
// raster file (the rasters as strips one raster step wide in the bands' colours). A file is
// composed whole and replaces the old one only when it has been written whole.

#include "geodesy/foldrajzipont.h"
#include "geodesy/terrain/run_context.h"
#include "maps/kml_writer.h"
#include "platform/db/alias_registry.h"
#include "planning/rasters/etomap.h"
#include "platform/dbf/reader.h"
#include "platform/message.h"
#include "siblings/sibling_database.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qaltin::planning::rasters {

namespace {

using maps::kml_text;
using maps::kml_escaped;
namespace layers = maps::layers;

constexpr double flat_height = 150;  // the scale bar, the legend and the raster strips

// The band's colour as the viewer reads it after the alpha: blue, green, red.
QString colour_text(qint64 rgb) { return siblings::dec2hex(rgb, 6).toLower(); }

QString whole(double v) { return QString::number(qRound64(v)); }

// The extent written so far.
struct extent {
    double xmin, xmax, ymin, ymax;
    // Widens the rectangle and does not shrink it, so the order of the calls makes no difference.
    // kml_run starts it as a real rectangle, so no test for an empty extent is needed.
    void take(double x, double y)
    {
        xmin = std::min(xmin, x), xmax = std::max(xmax, x);
        ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
};

// A calculation as the KML files read it.
struct calculation {
    QString kpnev, varos, utca, hazszam;
    double kpeovx = 0, kpeovy = 0, first_height = 0;
    // tav, value and tfmag run in parallel: index k in the three belongs to one data record. Code
    // that sorts or extends one of them has to do the same to the others.
    struct direction {
        double okirany = 0;
        std::vector<double> tav, value, tfmag;
    };
    std::vector<direction> directions;
};

// The path given is the header table's; the data table's path is the same without its last
// character, so x.meh goes with x.me. Gives nullopt when either table does not open, the header
// has no record, a needed column is missing or a record cannot be read. An empty data table is
// accepted and leaves the directions without points.
std::optional<calculation> read_calculation(const QString& meh, int emaptype)
{
    auto h = dbf::reader::open(meh);
    auto d = dbf::reader::open(meh.chopped(1));
    if (!h || !d || (*h)->record_count() < 1)
        return std::nullopt;
    const dbf::layout& hl = (*h)->layout();
    const dbf::layout& dl = (*d)->layout();
    const int kod = hl.field_index(QStringLiteral("kod")), kpnev = hl.field_index(QStringLiteral("kpnev")),
              varos = hl.field_index(QStringLiteral("kp_varos")), utca = hl.field_index(QStringLiteral("kp_utca")),
              hazszam = hl.field_index(QStringLiteral("kp_hazszam")), x = hl.field_index(QStringLiteral("kpeovx")),
              y = hl.field_index(QStringLiteral("kpeovy")), okirany = hl.field_index(QStringLiteral("okirany"));
    // An emaptype of 1 reads je and other values read ce. The two KML entry methods run
    // eclr_fill_from_ecsx first, which lets 1 and 2 through and nothing else.
    const int dkod = dl.field_index(QStringLiteral("kod")), tav = dl.field_index(QStringLiteral("tav")),
              tfmag = dl.field_index(QStringLiteral("tfmag")),
              value = dl.field_index(emaptype == 1 ? QStringLiteral("je") : QStringLiteral("ce"));
    // A column the table lacks has a negative index, so one such column makes the minimum
    // negative. With this test done the loops below can index the values directly.
    if (std::min({kod, kpnev, varos, utca, hazszam, x, y, okirany, dkod, tav, tfmag, value}) < 0)
        return std::nullopt;
    calculation c;
    QHash<QString, size_t> of_kod;
    for (quint32 i = 0; i < (*h)->record_count(); ++i) {
        auto r = (*h)->read(i);
        if (!r)
            return std::nullopt;
        if (r->deleted)
            continue;
        // A header record is one direction, but the station's name, address and position come from
        // the first undeleted record alone. It is recognised by no direction having been stored
        // yet, so this must stay ahead of push_back.
        if (c.directions.empty()) {
            c.kpnev = r->values[kpnev].toString();
            c.varos = r->values[varos].toString();
            c.utca = r->values[utca].toString();
            c.hazszam = r->values[hazszam].toString();
            c.kpeovx = r->values[x].toDouble();
            c.kpeovy = r->values[y].toDouble();
        }
        // The size before push_back is the index the new direction is about to get. When a kod
        // occurs twice, insert replaces the earlier index, so the data records go to the later
        // direction and the earlier one stays without points.
        of_kod.insert(r->values[kod].toString(), c.directions.size());
        c.directions.push_back({r->values[okirany].toDouble(), {}, {}, {}});
    }
    bool first = true;
    for (quint32 i = 0; i < (*d)->record_count(); ++i) {
        auto r = (*d)->read(i);
        if (!r)
            return std::nullopt;
        if (r->deleted)
            continue;
        // Taken before kod is looked up, so the first undeleted data record gives the height even
        // if it belongs to no direction. station() uses it for the station's point.
        if (first)
            c.first_height = r->values[tfmag].toDouble();
        first = false;
        const auto it = of_kod.constFind(r->values[dkod].toString());
        if (it == of_kod.constEnd())
            continue;
        calculation::direction& dir = c.directions[*it];
        dir.tav.push_back(r->values[tav].toDouble());
        dir.value.push_back(r->values[value].toDouble());
        dir.tfmag.push_back(r->values[tfmag].toDouble());
    }
    for (calculation::direction& dir : c.directions) {  // in order of distance
        std::vector<size_t> order(dir.tav.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        // contours() looks for the first value below a limit going outwards, which needs growing
        // distances. The indices are sorted instead of the vectors, so that the three stay in
        // step: distances 300, 100, 200 give the order 1, 2, 0. Records at the same distance keep
        // their file order.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return dir.tav[a] < dir.tav[b]; });
        calculation::direction sorted{dir.okirany, {}, {}, {}};
        for (size_t k : order) {
            sorted.tav.push_back(dir.tav[k]);
            sorted.value.push_back(dir.value[k]);
            sorted.tfmag.push_back(dir.tfmag[k]);
        }
        dir = std::move(sorted);
    }
    return c;
}

// One output run: the text, the extent and the settings it reads.
class kml_run {
public:
    // The extent starts as a 10 km square round the map centre, so the scale bar and the legend
    // have a place even if no station could be read. The object is kept by reference and must
    // outlive the run.
    kml_run(const qupla_etomap& e) : e_(e), box_{e.map_kzpeovx - 5000, e.map_kzpeovx + 5000, e.map_kzpeovy - 5000, e.map_kzpeovy + 5000} {}

    // Open to the callers, which write the head, the enclosing folders and the tail around what
    // the methods add. The number passed to line() is the nesting level, and an element opened at
    // one level has to be closed at the same one.
    kml_text out;

    // In this class x grows to the north and y to the east. Take care when moving a call:
    // polygon() and the point calculation in contours() want y first, this one wants x first.
    QString lon_lat(double x, double y, double h) { return maps::kml_lon_lat(x, y, h); }

    // `kml_wo_placemark_wskml_proh_fbpara`
    void station(const calculation& c)
    {
        // Without a town the street and the house number are dropped too, and a general text takes
        // the place of the whole address.
        const QString address = c.varos.trimmed().isEmpty()
                                    ? QStringLiteral("QUpla bázisállomás")
                                    : c.varos.trimmed() + u',' + c.utca.trimmed() + u',' + c.hazszam.trimmed();
        // The station's own place widens the extent here, so it counts in the raster file as well,
        // where contours() is not called.
        box_.take(c.kpeovx, c.kpeovy);
        out.line(3, QStringLiteral("<Placemark>"));
        out.line(4, QStringLiteral("<name>") + kml_escaped(c.kpnev.trimmed()) + QStringLiteral("</name>"));
        out.line(4, QStringLiteral("<description>") + kml_escaped(address) + QStringLiteral("</description>"));
        out.line(4, QStringLiteral("<Point>"));
        out.line(5, QStringLiteral("<coordinates>") + lon_lat(c.kpeovx, c.kpeovy, c.first_height) + QStringLiteral("</coordinates>"));
        out.line(4, QStringLiteral("</Point>"));
        out.line(3, QStringLiteral("</Placemark>"));
    }

    // The inline style of a band's placemark: its colour, the width line, the label shown.
    void band_style(const QString& id, const layers::eclr_level& l, const QString& width)
    {
        out.line(4, QStringLiteral("<Style id=\"%1\">").arg(id));
        out.line(5, QStringLiteral("<LineStyle>"));
        // The viewer wants the alpha first: ff is opaque. raster_styles() puts 4f there instead,
        // 79 of 255 or about 31 percent, so that the ground shows through the strips.
        out.line(6, QStringLiteral("<color>ff") + colour_text(l.color) + QStringLiteral("</color>"));
        // The whole element is passed in because the two callers use different ones: the contours
        // a width in screen pixels, the legend a physical width in metres that grows with the
        // zoom.
        out.line(6, width);
        out.line(6, QStringLiteral("<gx:labelVisibility>1</gx:labelVisibility>"));
        out.line(5, QStringLiteral("</LineStyle>"));
        out.line(4, QStringLiteral("</Style>"));
    }

    // `kml_wskml_proh_fbkontur_main`: one ring a band, from the last band to the first.
    void contours(const calculation& c)
    {
        // k counts from 1 because it also goes into the style ids; the band itself stands at k -
        // 1.
        for (qsizetype k = e_.a_eclr.size(); k >= 1; --k) {
            const layers::eclr_level& l = e_.a_eclr[k - 1];
            const QString t = whole(l.lower);
            out.line(3, QStringLiteral("<Placemark>"));
            out.line(4, QStringLiteral("<name>Etr=") + t + QStringLiteral("dBuV/m</name>"));
            out.line(4, QStringLiteral("<description>Etrigger= ") + t + QStringLiteral("dBuV/m határérték kontúrvonala</description>"));
            band_style(QStringLiteral("Ekontur%1").arg(k), l, QStringLiteral("<width>6</width>"));
            out.line(4, QStringLiteral("<LineString>"));
            out.line(5, QStringLiteral("<altitudeMode>clampToGround</altitudeMode>"));
            out.line(5, QStringLiteral("<tessellate>1</tessellate>"));
            out.line(5, QStringLiteral("<coordinates>"));
            QStringList ring;
            // The ring joins the directions in the order of the header records. Nothing here sorts
            // them by okirany, so the order in the table decides whether the line runs round the
            // station.
            for (const calculation::direction& d : c.directions) {
                // For an empty direction size() - 1 would wrap round to a huge index, so it is
                // left out of the ring.
                if (d.tav.empty())
                    continue;
                // The corner is the first point below the limit, or the furthest point if the
                // values do not fall below it. With values 70, 62, 58, 61 and a limit of 60 the
                // index is 2; the later rise to 61 is not looked at.
                size_t s = d.tav.size() - 1;
                for (size_t j = 0; j < d.tav.size(); ++j)
                    if (d.value[j] < l.lower) {
                        s = j;
                        break;
                    }
                // The next line reads the end point's position out of point_, so the calculation
                // has to come first and no other use of point_ may slip in between.
                const result<QString> at = point_.calc_vp_from_kpeovyx_irany_tav(c.kpeovy, c.kpeovx, d.okirany, d.tav[s],
                                                                                  d.tfmag[s]);
                box_.take(point_.eovx, point_.eovy);
                // The altitude 0 completes the coordinate triple, and the trailing space parts it
                // from the next one, since KML separates triples by white space.
                ring << (at ? *at : QStringLiteral("0.00000000,0.00000000")) + QStringLiteral(",0 ");
            }
            // A LineString does not close by itself, so the first corner is repeated at the end.
            // With no corners there is nothing to repeat, and first() may not be called on an
            // empty list.
            if (!ring.isEmpty())
                ring << ring.first();
            for (const QString& p : ring)
                out.line(6, p);
            out.line(5, QStringLiteral("</coordinates>"));
            out.line(4, QStringLiteral("</LineString>"));
            out.line(3, QStringLiteral("</Placemark>"));
        }
    }

    // `kml_wo_line_kpxy_vpxy_style` (positions as x, y) at the given nesting level.
    void line(int level, double x1, double y1, double x2, double y2, const QString& style, const QString& name,
              const QString& description = {}, bool tessellate = true)
    {
        out.line(level, QStringLiteral("<Placemark>"));
        // raster_strips() passes an empty name, so its many strips carry no name element at all
        // instead of an empty one.
        if (!name.isEmpty())
            out.line(level + 1, QStringLiteral("<name>") + kml_escaped(name) + QStringLiteral("</name>"));
        if (!description.isEmpty())
            out.line(level + 1, QStringLiteral("<description>") + kml_escaped(description) + QStringLiteral("</description>"));
        // The style is referred to by id within the same document, so the text must match the id
        // there to the letter. For the raster strips raster_styles() builds the same rsz_a_eclr
        // ids.
        out.line(level + 1, QStringLiteral("<styleUrl>#") + style + QStringLiteral("</styleUrl>"));
        out.line(level + 1, QStringLiteral("<LineString>"));
        // Tessellation bends a line along the terrain and works together with clamping to the
        // ground, so the two are written together. The scale bar passes false and gets straight,
        // untessellated lines.
        if (tessellate)
            out.line(level + 2, QStringLiteral("<altitudeMode>clampToGround</altitudeMode>"));
        out.line(level + 2, QStringLiteral("<tessellate>%1</tessellate>").arg(tessellate ? 1 : 0));
        out.line(level + 2, QStringLiteral("<coordinates>"));
        out.line(level + 3, lon_lat(x1, y1, flat_height) + QStringLiteral(",0"));
        out.line(level + 3, lon_lat(x2, y2, flat_height) + QStringLiteral(",0"));
        out.line(level + 2, QStringLiteral("</coordinates>"));
        out.line(level + 1, QStringLiteral("</LineString>"));
        out.line(level, QStringLiteral("</Placemark>"));
    }

    // A polygon placemark through points given as (y, x).
    void polygon(const char* name, const QString& description, const char* color,
                 std::initializer_list<std::pair<double, double>> yx)
    {
        out.line(3, QStringLiteral("<Placemark>"));
        // The name and the description go in as they are, without kml_escaped. Callers have to
        // pass text with no markup characters, or with these already written as entities.
        out.line(4, QStringLiteral("<name>%1</name>").arg(QLatin1String(name)));
        out.line(4, QStringLiteral("<description>") + description + QStringLiteral("</description>"));
        out.line(4, QStringLiteral("<Polygon>"));
        out.line(5, QStringLiteral("<altitudeMode>clampToGround</altitudeMode>"));
        out.line(5, QStringLiteral("<tessellate>0</tessellate>"));
        out.line(5, QStringLiteral("<color>%1</color>").arg(QLatin1String(color)));
        out.line(5, QStringLiteral("<outerBoundaryIs>"));
        out.line(6, QStringLiteral("<LinearRing>"));
        out.line(7, QStringLiteral("<coordinates>"));
        // The pairs hold y first and are turned round for lon_lat. The ring is written as given,
        // so the caller has to repeat the first point as the last one to close it.
        for (const auto& [y, x] : yx)
            out.line(8, lon_lat(x, y, flat_height) + QStringLiteral(",0"));
        out.line(7, QStringLiteral("</coordinates>"));
        out.line(6, QStringLiteral("</LinearRing>"));
        out.line(5, QStringLiteral("</outerBoundaryIs>"));
        out.line(4, QStringLiteral("</Polygon>"));
        out.line(3, QStringLiteral("</Placemark>"));
    }

    // Writes at level 3 and therefore belongs inside a folder opened at level 2, as in
    // scale_bar(). The name is not escaped.
    void point(const char* name, double x, double y)
    {
        out.line(3, QStringLiteral("<Placemark>"));
        out.line(4, QStringLiteral("<name>%1</name>").arg(QLatin1String(name)));
        out.line(4, QStringLiteral("<Point>"));
        out.line(5, QStringLiteral("<coordinates>") + lon_lat(x, y, flat_height) + QStringLiteral("</coordinates>"));
        out.line(4, QStringLiteral("</Point>"));
        out.line(3, QStringLiteral("</Placemark>"));
    }

    // `kml_make_meretarany`: at the north-east corner of the extent.
    void scale_bar()
    {
        // The drawing does not widen box_, so legend() still finds the extent of the stations and
        // strips when it runs afterwards. The bar stretches east from the corner, outside the
        // drawn area: 22 km long and 2 km wide.
        const double X = box_.xmax, Y = box_.ymax;
        out.line(2, QStringLiteral("<Folder>"));
        polygon("meretarany", QStringLiteral("Méretarány vonalzó"), "ff800000",
                {{Y, X}, {Y + 22000, X}, {Y + 22000, X - 2000}, {Y, X - 2000}, {Y, X}});
        // The ruler's line lies 400 m below the top edge and leaves 1 km free at both ends: 1000 +
        // 10000 + 10000 + 1000 makes the 22000 of the frame.
        line(3, X - 400, Y + 1000, X - 400, Y + 11000, QStringLiteral("MA_Black"), QStringLiteral("10km_black"),
             QStringLiteral("10km-es szakasz"), false);
        line(3, X - 400, Y + 11000, X - 400, Y + 21000, QStringLiteral("MA_Red"), QStringLiteral("10km_red"),
             QStringLiteral("10km-es szakasz"), false);
        // There are 21 marks, one a kilometre with both ends included. Those at i = 0, 5, 10, 15
        // and 20 reach 250 m to either side, the others 100 m; i = 5 stands at Y + 6000.
        for (int i = 0; i <= 20; ++i) {
            const double h = i % 5 == 0 ? 250 : 100, y = Y + 1000 + 1000 * i;
            line(3, X - 400 - h, y, X - 400 + h, y, QStringLiteral("MA_Osztas"), QStringLiteral("vonalzo_o"),
                 QStringLiteral("vonalzó osztás"), false);
        }
        point("0", X - 400, Y + 1000);
        point("20km", X - 400, Y + 21000);
        out.line(2, QStringLiteral("</Folder>"));
    }

    // `kml_make_eszininfo`: at the south-east corner of the extent, the lowest band southernmost.
    void legend()
    {
        const double X0 = box_.xmin, Y0 = box_.ymax;
        const qsizetype n = e_.a_eclr.size();
        out.line(2, QStringLiteral("<Folder>"));
        // The frame grows with the number of bands: three bands make it 2000 * 3 + 250 = 6250 m
        // high, while its length to the east stays 15 km.
        polygon("e_szinkod", QStringLiteral("E trigger szint színkódok "), "7f0000ff",
                {{Y0, X0}, {Y0, X0 + 2000 * n + 250}, {Y0 + 15000, X0 + 2000 * n + 250}, {Y0 + 15000, X0}, {Y0, X0}});
        for (qsizetype k = n; k >= 1; --k) {
            const layers::eclr_level& l = e_.a_eclr[k - 1];
            // Centre line of the band's strip. With three bands k = 3, 2, 1 lie at 1100, 3100 and
            // 5100 m above X0. The physical width of 2000 m equals the step, so the strips touch
            // and fill 100 to 6100 m of the frame; change the two together.
            const double xk = X0 + 2000 * double(n - k) + 1100;
            out.line(3, QStringLiteral("<Placemark>"));
            // This text does not pass through kml_escaped, so the greater-than sign is written as
            // an entity by hand.
            out.line(4, QStringLiteral("<name>E&gt;") + whole(l.lower) + QStringLiteral("dBuV/m</name>"));
            out.line(4, QStringLiteral("<description>Térerősség-színkód magyarázat</description>"));
            band_style(QStringLiteral("EtrColor%1").arg(k), l, QStringLiteral("<gx:physicalWidth>2000</gx:physicalWidth>"));
            out.line(4, QStringLiteral("<LineString>"));
            out.line(5, QStringLiteral("<tessellate>0</tessellate>"));
            out.line(5, QStringLiteral("<coordinates>"));
            out.line(6, lon_lat(xk, Y0 + 100, flat_height) + QStringLiteral(",0"));
            out.line(6, lon_lat(xk, Y0 + 15000 - 100, flat_height) + QStringLiteral(",0"));
            out.line(5, QStringLiteral("</coordinates>"));
            out.line(4, QStringLiteral("</LineString>"));
            out.line(3, QStringLiteral("</Placemark>"));
        }
        out.line(2, QStringLiteral("</Folder>"));
    }

    // `kml_make_header_rszlinestyle`
    void raster_styles()
    {
        for (qsizetype k = 1; k <= e_.a_eclr.size(); ++k) {
            out.line(2, QStringLiteral("<Style id= \"rsz_a_eclr%1\">").arg(k));
            out.line(3, QStringLiteral("<LineStyle>"));
            out.line(4, QStringLiteral("<color>4f") + colour_text(e_.a_eclr[k - 1].color) + QStringLiteral("</color>"));
            // A strip follows one raster row, so a width of one raster step makes neighbouring
            // rows meet without a gap.
            out.line(4, QStringLiteral("<gx:physicalWidth>") + whole(e_.map_raszterfelbontas) + QStringLiteral("</gx:physicalWidth>"));
            out.line(4, QStringLiteral("<gx:labelVisibility>0</gx:labelVisibility>"));
            out.line(3, QStringLiteral("</LineStyle>"));
            out.line(2, QStringLiteral("</Style>"));
        }
    }

    // `kml_draw_raszter`: each band's runs of neighbouring samples of a raster row as one
    // strip; the last run of a raster only when its ends differ.
    bool raster_strips()
    {
        // Carries an interruption out of the three nested levels: the callback sets it, and both
        // loops and the return value look at it.
        bool stopped = false;
        for (qsizetype k = e_.a_eclr.size(); k >= 1 && !stopped; --k) {
            ui::status(QStringLiteral("Térerősség ábrázolás. Szint:") + QString::number(k), 0);
            const QString style = QStringLiteral("rsz_a_eclr%1").arg(k);
            for (const mehfile_row& m : e_.a_mehfile) {
                std::optional<layers::raster_pair> r = layers::rsz_open_raszx(m.rsh_path);
                if (!r)
                    break;
                // The raster is taken to be square, so the root of the record count is the length
                // of a row: 10201 records give 101. Zero would make position() divide by zero, so
                // an empty raster is passed over.
                const quint32 per_row = quint32(std::sqrt(double(r->rasz->record_count())));
                if (per_row == 0)
                    continue;
                // Records count from 1 and run row by row, southwards from bfx and eastwards from
                // bfy. With 101 a row and a step of 100, record 103 is row 1, column 1: bfx - 100,
                // bfy + 100. The division is done in whole numbers before the conversion to
                // double.
                const auto position = [&](quint32 rec) {
                    return std::pair{r->bfx - double((rec - 1) / per_row) * r->bont,
                                     r->bfy + double((rec - 1) % per_row) * r->bont};
                };
                // Runs are written one behind: a new run sends out the one before it. That leaves
                // the raster's last run in hand after level_runs, where it can be judged
                // separately.
                std::optional<layers::cell_run> pending;
                const auto write = [&](const layers::cell_run& run) {
                    const auto [x1, y1] = position(run.first);
                    const auto [x2, y2] = position(run.last);
                    // Both ends go into the extent, which is why the strips must be written before
                    // scale_bar() places itself at its corner.
                    box_.take(x1, y1);
                    box_.take(x2, y2);
                    line(2, x1, y1, x2, y2, style, QString());
                };
                layers::level_runs(
                    *r, e_.a_eclr[k - 1],
                    [&] {
                        // Once set, the answer stays set, so the code after level_runs still sees
                        // the interruption.
                        stopped = stopped || geodesy::terrain::megszakitas_set();
                        return stopped;
                    },
                    [&](const layers::cell_run& run, quint32) {
                        if (pending)
                            write(*pending);
                        pending = run;
                    });
                if (pending && pending->first != pending->last && !stopped)
                    write(*pending);
                if (stopped)
                    break;
            }
        }
        ui::clear_status();
        return !stopped;
    }

private:
    const qupla_etomap& e_;
    extent box_;
    // Keeps the result of its last calculation, which contours() reads back.
    geodesy::foldrajzipont point_;
};

// The rows' calculations: the station folders; a missing or unreadable one is told and skipped.
void station_folders(kml_run& run, const qupla_etomap& e, bool with_contours)
{
    for (const mehfile_row& m : e.a_mehfile) {
        if (!QFileInfo::exists(m.meh_path)) {
            ui::message(QStringLiteral("Nem találom a ") + m.meh_path
                            + QStringLiteral(" file!\r\nNem létező számítási file alapján még nekem is nehéz rajzolni!!! :-)\r\nEllenőrizd kérlek!"),
                        ui::msg_warning, QStringLiteral("Gondom van!"), 3000);
            continue;
        }
        const std::optional<calculation> c = read_calculation(m.meh_path, e.emaptype);
        if (!c) {
            ui::message(QStringLiteral("Nem tudtam megnyitni a számítási táblákat! :-( \r\nKérlek ellenőrizd az alábbi állományt:\r\n")
                            + m.meh_path,
                        ui::msg_info, QStringLiteral("Info"));
            continue;
        }
        const QString name = c->kpnev.trimmed().isEmpty() ? QStringLiteral("Bázisállomás") : c->kpnev.trimmed();
        run.out.line(2, QStringLiteral("<Folder>"));
        run.out.line(3, QStringLiteral("<name>") + kml_escaped(name) + QStringLiteral("</name>"));
        run.station(*c);
        if (with_contours)
            run.contours(*c);
        run.out.line(2, QStringLiteral("</Folder>"));
    }
}

// A KML run reads its tables under these aliases: when another holds one of them, nothing
// is written.
bool workspace_taken(const QStringList& aliases)
{
    // One alias held elsewhere is enough to refuse. The test has to come before the guards of the
    // entry methods take the same aliases.
    if (!db::alias_registry::instance().any_open(aliases))
        return false;
    ui::message(QStringLiteral("Használt a munkaterület! :-( "), ui::msg_info, QStringLiteral("Info"));
    return true;
}

// The order counts: the entry methods give the first to the header table and the second to the
// data table.
const QStringList calculation_aliases{QStringLiteral("wskml_proh"), QStringLiteral("wskml_pro")};
const QStringList raster_aliases{QStringLiteral("raszh"), QStringLiteral("rasz")};

bool write_file(const QString& path, kml_run& run)
{
    // The tail closes what kml_head opened, so nothing may be added to the run after this call.
    maps::kml_tail(run.out);
    return maps::write_kml_file(path, maps::kml_encoded(run.out.take())) == 1;
}

}  // namespace

bool qupla_etomap::main_makevektor_kmlfile()
{
    // The bands are filled before the run starts because contours() and legend() walk them. A
    // refusal here leaves the old file untouched.
    if (workspace_taken(calculation_aliases) || !eclr_fill_from_ecsx())
        return false;
    const db::alias_guard head(calculation_aliases[0]), data(calculation_aliases[1]);
    kml_run run(*this);
    maps::kml_head(run.out, false);
    station_folders(run, *this, true);
    // Called after the station folders, since the contours are what push the extent to its final
    // size; placed earlier, the bar would lie across the drawing.
    run.scale_bar();
    run.legend();
    return write_file(kmlfilenev, run);
}

bool qupla_etomap::main_makeraszter_kmlfile()
{
    // The checks run from left to right and the first failure ends them: the raster files are made
    // first, then the aliases are tested, then the bands are filled.
    if (!make_raszterfiles() || workspace_taken(raster_aliases) || workspace_taken(calculation_aliases)
        || !eclr_fill_from_ecsx())
        return false;
    kml_run run(*this);
    maps::kml_head(run.out, false);
    // One shared style a band, written ahead of the strips that refer to it, saves an inline style
    // on each strip.
    run.raster_styles();
    {
        // The block gives the raster aliases back before the calculation tables are opened.
        const db::alias_guard head(raster_aliases[0]), data(raster_aliases[1]);
        if (!run.raster_strips())
            return false;  // interrupted: no file is written
    }
    const db::alias_guard head(calculation_aliases[0]), data(calculation_aliases[1]);
    // The stations appear as points without contours, because the strips already show the field
    // strength. They can still widen the extent, so the scale bar comes after them.
    station_folders(run, *this, false);
    run.scale_bar();
    return write_file(kmlfilenev, run);
}

}  // namespace qaltin::planning::rasters
