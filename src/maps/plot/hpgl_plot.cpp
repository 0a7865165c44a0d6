/*
 * Writes the map as HP-GL/2 commands to a device, layer by layer. ini_hpgl has to come first and
 * end_job last; in between, whatever is written later lies over what came before. The layer
 * methods read their tables, turn EOV positions into plotter units through the frame in p_, and
 * send text through plotpar. Two states are shared: after a failed write plotpar sends nothing
 * more, and a set megszakitas ends the layer loops at their next check. Many methods recolour pen
 * 1, so a method that needs a certain colour has to set it itself.
 */
#include "maps/plot/hpgl_plot.h"

#include "maps/layers/map_data.h"
#include "maps/layers/vector_layers.h"
#include "platform/db/database.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/system_error.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qaltin::maps::plot {

namespace {

// ESC opens the sequences that switch the printer between its languages; ETX ends the text of an
// LB command, so each label needs one or the following commands would be printed as text.
constexpr char esc = 27;
constexpr char etx = 3;

// Red sits in the lowest byte: rgb(255, 128, 0) is 255 + 256 * 128 = 33023. rgb_int_to_string
// takes the number apart in the same order.
qint64 rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

QByteArray fixed(double v, int decimals) { return QByteArray::number(v, 'f', decimals); }

QByteArray rgb_bytes(qint64 value) { return rgb_int_to_string(value).toLatin1(); }

// "LT<p>;" with three decimals, "LT;" (solid) from 100 on.
QByteArray line_type(double lt) { return lt >= 100 ? QByteArray("LT;") : "LT" + fixed(lt, 3) + ';'; }

QString missing_table_text(const QString& mapdir, const char* file)
{
    return QStringLiteral("Nincs %1 %2 adatállomány!").arg(QDir::toNativeSeparators(mapdir), QLatin1String(file));
}

}  // namespace

QByteArray unit(double v)
{
    // Halves round away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. The integer
    // conversion also turns a small negative such as -0.3 into plain 0.
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    return QByteArray::number(qint64(r));
}

QString rgb_int_to_string(qint64 intrgb)
{
    // Each part is padded to three characters, so 33023 becomes "255,128,  0"; the blanks do no
    // harm between the parameters of a PC command.
    return QStringLiteral("%1,%2,%3").arg(intrgb & 255, 3).arg((intrgb >> 8) & 255, 3).arg((intrgb >> 16) & 255, 3);
}

const std::array<qint64, 17>& sz_rgb()
{
    // The index is the pen number: ini_hpgl loads entries 1 to 15 into the pens and writes white
    // for pen 0 itself.
    static const std::array<qint64, 17> table = {
        rgb(255, 255, 255), rgb(0, 0, 0),       rgb(0, 0, 128),     rgb(0, 128, 64),   rgb(0, 255, 255),
        rgb(255, 0, 0),     rgb(255, 0, 255),   rgb(255, 128, 0),   rgb(192, 192, 192), rgb(128, 128, 128),
        rgb(0, 0, 255),     rgb(0, 255, 0),     rgb(128, 255, 255), rgb(255, 0, 128),  rgb(255, 128, 255),
        rgb(255, 255, 0),   rgb(255, 255, 255)};
    return table;
}

hpgl_plot::hpgl_plot(QIODevice& out, const def_printer& prnset, variant v) : out_(out), p_(prnset), v_(v) {}

bool hpgl_plot::stop()
{
    // Once set, the flag stays set and the callback is not asked again, so all loops see the same
    // answer. An unset callback means that the plot is not interrupted.
    if (megszakitas == 0 && interrupted && interrupted())
        megszakitas = 1;
    return megszakitas != 0;
}

bool hpgl_plot::plotpar(const QByteArray& par)
{
    // The first error sticks and its text is kept. That is why the drawing methods can ignore the
    // result: their later calls simply write nothing.
    if (failed())
        return false;
    // A short write counts as a failure too, because a command cut in half would spoil what
    // follows.
    if (out_.write(par) != par.size()) {
        // The system's code is read before the bell can change it.
        const auto* file = qobject_cast<const QFileDevice*>(&out_);
        error_ = QStringLiteral("Hiba van az file-ba írás  körül! ")
                 + (file ? platform::file_error_text(*file) : out_.errorString());
        ui::bell();
        return false;
    }
    return true;
}

QByteArray hpgl_plot::label(const QString& text) const
{
    // The text is encoded in code page 1250 first, and those bytes then go through winpc852. Names
    // and captions take this path; the grid's numbers and its other fixed labels are plain ASCII
    // and go out directly.
    return text::winpc852(text::encode(text, 1250));
}

void hpgl_plot::ini_hpgl(int allolap)
{
    // ESC%0B enters HP-GL/2 mode, and IN resets pens, widths and rotation to their defaults, so
    // the settings below have to follow it.
    QByteArray par = QByteArray(1, esc) + "%0BIN;";
    if (v_ == variant::terkep && allolap == 0)
        par += "RO90;";
    if (!p_.monocrome) {
        par += "NP16;PC0,255,255,255;";
        // No separator stands between these commands: in HP-GL/2 the next mnemonic ends the one
        // before it, and a single semicolon closes the last.
        for (int pen = 1; pen <= 15; ++pen)
            par += "PC" + QString::number(pen).rightJustified(2).toLatin1() + ',' + rgb_bytes(sz_rgb()[size_t(pen)]);
        par += ';';
    }
    par += "SP1;PA 0,0;";
    plotpar(par);
}

bool hpgl_plot::eovhalo_to_prn()
{
    const def_printer& p = p_;
    plotpar("SP1;PA;PU;PW0.3;SI 0.08,0.12;");
    const auto u = [](double v) { return unit(v); };
    // The bottom edge, ending on the right in an arrow head whose strokes run 150 units back and
    // 50 units up and down. The next command does the same for the left edge, with its arrow
    // pointing up.
    plotpar("PA" + u(p.grbax) + ',' + u(p.grbay) + "; PD" + u(p.grjax) + ',' + u(p.grjay) + ";PD" +
                  u(p.grjax - 150) + ',' + u(p.grjay + 50) + ";PU" + u(p.grjax - 150) + ',' + u(p.grjay - 50) + ";PD" +
                  u(p.grjax) + ',' + u(p.grjay) + ";PU;");
    plotpar("PA" + u(p.grbax) + ',' + u(p.grbay) + "; PD" + u(p.grbfx) + ',' + u(p.grbfy) + ";PA" +
                  u(p.grbfx - 50) + ',' + u(p.grbfy - 150) + ";PU" + u(p.grbfx + 50) + ',' + u(p.grbfy - 150) + ";PD" +
                  u(p.grbfx) + ',' + u(p.grbfy) + ";PU;PW0.1;");
    // The largest step that fits into a tenth of the shown width is taken. A width of 525000 m
    // gives 52500 and so a line every 50000 m; below 200 the spacing stays at 100.
    double g = p.map_dey / 10;
    double spacing = 100;
    for (double step : {50000.0, 20000.0, 10000.0, 5000.0, 2000.0, 1000.0, 500.0, 200.0})
        if (g >= step) {
            spacing = step;
            break;
        }
    g = spacing;
    const auto km = [](double m) { return QString::number(qint64(m / 1000)).rightJustified(3).toLatin1(); };
    const auto whole_km = [](double m) { return std::fmod(m, 1000) == 0; };
    // Starts at the first multiple of the spacing beyond the left edge: 417500 / 50000 is 8.35, so
    // the first line stands at 9 * 50000 = 450000.
    for (double ey = (std::floor(p.map_bfey / g) + 1) * g; ey <= p.map_jaey; ey += g) {
        const QByteArray x = u(px(ey));
        QByteArray par = "PA" + x + ',' + u(p.grbay) + ";PD" + x + ',' + u(p.grbfy) + ";PU;";
        // A caption needs a whole kilometre, at least half a step of distance from the left edge,
        // and a value that fits three digits. With the edge at 417500 and a step of 50000,
        // captions begin from 442500, so the line at 450000 gets one.
        if (whole_km(ey) && ey >= p.map_bfey + g / 2 && ey <= 999000)
            par += "PU" + u(px(ey) - 55) + ',' + u(p.grbay - 80) + ";LB" + km(ey) + etx;
        plotpar(par);
    }
    for (double ex = (std::floor(p.map_jaex / g) + 1) * g; ex <= p.map_bfex; ex += g) {
        const QByteArray y = u(py(ex));
        QByteArray par = "PA" + u(p.grbax) + ',' + y + ";PD" + u(p.grjax) + ',' + y + ";PU;";
        // The northing captions keep half a step away from both ends, which leaves room for the
        // arrow at the top.
        if (whole_km(ex) && ex >= p.map_jaex + g / 2 && ex <= p.map_bfex - g / 2)
            par += "PU" + u(p.grbax - 180) + ',' + u(py(ex) - 30) + ";LB" + km(ex) + etx;
        plotpar(par);
    }
    plotpar("PA" + u(p.grjax - 250) + ',' + u(p.grbay - 110) + "; LB[km]" + etx + "PU" + u(p.grbfx + 100) + ',' +
                  u(p.grbfy + 100) + ";LB1:" + QByteArray::number(qint64(std::llround(p.map_ma))) + etx + "PU; SP0;");
    return true;
}

// A missing or unreadable map is not reported through the result, which is 0 unless the user
// interrupted the plot.
int hpgl_plot::vmapdbc_to_prn(const QString& mapdir)
{
    std::optional<db::database> db = layers::open_vmap(mapdir);
    if (!db)
        return megszakitas;
    result<QList<QVariantList>> rows = layers::vmap_display_rows(*db);
    if (!rows) {
        ui::status(rows.error(), 1000, true);
        return megszakitas;
    }
    for (const QVariantList& set_row : *rows) {
        if (stop() || failed())
            break;
        const qint64 layer = set_row[0].toLongLong();
        ui::status(set_row[1].toString().trimmed() + QStringLiteral(" rajzolása..."), 0);
        result<QList<QVariantMap>> objects = layers::vmap_layer_objects(*db, layer);
        if (!objects) {
            ui::status(objects.error(), 1000, true);
            break;
        }
        for (const QVariantMap& o : *objects) {
            // The list is followed only up to the first object with another layer id. The same
            // test leaves the loop on an interruption or a failed write.
            if (o[QStringLiteral("layerid")].toLongLong() != layer || stop() || failed())
                break;
            // The first four letters of the type code choose the drawing; a type that none of the
            // branches below knows writes nothing.
            const QString kind = o[QStringLiteral("robj_tipuskod")].toString().left(4);
            const double w = o[QStringLiteral("pen_width")].toDouble();
            const QByteArray colour = "PC1," + rgb_bytes(o[QStringLiteral("pen_color")].toLongLong()) + ";SP1;";
            const double x1 = o[QStringLiteral("loc_eovx1")].toDouble(), y1 = o[QStringLiteral("loc_eovy1")].toDouble();
            const double x2 = o[QStringLiteral("loc_eovx2")].toDouble(), y2 = o[QStringLiteral("loc_eovy2")].toDouble();
            if (kind == u"PLIN" || kind == u"REGI") {
                // Stored widths above 1 are divided by ten, so 5 becomes PW0.5; others get 0.1.
                // Points further below use the width undivided, with at least 1, so that they show
                // as dots.
                plotpar(colour + "PW" + fixed(w > 1 ? w / 10 : 0.1, 4) + ";LT;");
                result<QList<QVariantList>> vertices = layers::vmap_vertices(*db, o[QStringLiteral("objid")]);
                if (!vertices) {
                    ui::status(vertices.error(), 1000, true);
                    return megszakitas;
                }
                // The kept points in runs: the pen lifts over the points outside the window
                // and goes down again at the next kept one.
                QByteArray par;
                bool in_run = false;
                for (const QVariantList& pt : *vertices) {
                    const double x = pt[0].toDouble(), y = pt[1].toDouble();
                    if (!inside(x, y)) {
                        in_run = false;
                        continue;
                    }
                    // The first point of a run is reached with the pen up, and the later ones are
                    // added as parameters of the open PD. The semicolon before a second PU closes
                    // the PD of the previous run.
                    if (!in_run)
                        par += QByteArray(par.isEmpty() ? "PU" : ";PU") + xy(x, y) + ";PD";
                    else
                        par += xy(x, y) + ',';
                    in_run = true;
                }
                plotpar(par + ";PU;");
            } else if (kind == u"LINE") {
                // A line is left out only when both ends lie outside the window; with one end
                // inside it is sent whole.
                if (!inside(x1, y1) && !inside(x2, y2))
                    continue;
                plotpar(colour + "PW" + fixed(w > 1 ? w / 10 : 0.1, 4) + ";LT;" + "PU" + xy(x1, y1) + ";PD" +
                              xy(x2, y2) + ";PU;");
            } else if (kind == u"POIN") {
                const double pattern = o[QStringLiteral("pen_pattern")].toDouble();
                // Lowering and lifting the pen on the spot leaves a dot as wide as the pen.
                plotpar(colour + "PW" + fixed(w > 1 ? w : 1, 4) + ';' +
                              (pattern < 100 ? "LT" + fixed(pattern, 3) + ';' : QByteArray("LT;")) + "PU" + xy(x1, y1) +
                              ";PD;PU;");
            }
        }
    }
    plotpar(";PU;SP0;");
    return megszakitas;
}

int hpgl_plot::citydbf_to_prn(const QString& mapdir, int limit)
{
    std::optional<db::database> db = layers::open_with_table(mapdir, QStringLiteral("city"));
    if (!db) {
        ui::bell();
        ui::status(missing_table_text(mapdir, "CITY.DBF"), 1000);
        return megszakitas;
    }
    const bool older = v_ == variant::terkep;
    // The newer variant makes pen 1 black first, because the vector layer may have left it in the
    // colour of its last object.
    plotpar(older ? QByteArray("SP1;PA;PU;PW0.1;LT;SI 0.09,0.13;SD1,565")
                        : QByteArray("PC1,0,0,0;SP1;PA;PU;PW0.1;LT;SI 0.09,0.13;SD1,565"));
    result<QList<QVariantMap>> cities = db::read_all_maps(
        *db, QStringLiteral("SELECT city_id, city_nev, city_ex, city_ey, city_fo, on_mindig, on_kontur, kontur_db, "
                            "on_jelkep, jelkep_r, on_citynev, nevoset_ex, nevoset_ey FROM city ORDER BY rowid"));
    if (!cities) {
        ui::status(cities.error(), 1000, true);
        return megszakitas;
    }
    // Outlines belong to the older variant and need the citykont table; without it the cities
    // there fall back to their circle.
    const bool outlines = older && db->table_exists(QStringLiteral("citykont"));
    for (const QVariantMap& c : *cities) {
        if (stop() || failed())
            break;
        const double x = c[QStringLiteral("city_ex")].toDouble(), y = c[QStringLiteral("city_ey")].toDouble();
        if (!inside(x, y))
            continue;
        // The limit itself is excluded: with limit 8000 a city with city_fo 8000 is skipped and
        // one with 8001 is drawn. A city with on_mindig 1 is drawn whatever its number.
        if (c[QStringLiteral("on_mindig")].toInt() != 1 && c[QStringLiteral("city_fo")].toLongLong() <= limit)
            continue;
        if (older) {
            QList<QVariantList> outline;
            if (outlines) {
                result<QList<QVariantList>> pts = layers::city_outline(*db, c);
                if (!pts) {
                    ui::status(pts.error(), 1000, true);
                    return megszakitas;
                }
                outline = *pts;
            }
            // An outline takes the place of the circle. It is drawn point to point as stored, with
            // no closing stroke added, so a closed shape needs its first point again at the end.
            if (!outline.isEmpty()) {
                QByteArray par = "PA" + xy(outline[0][0].toDouble(), outline[0][1].toDouble()) + ";PD;";
                for (qsizetype i = 1; i < outline.size(); ++i)
                    par += "PA" + xy(outline[i][0].toDouble(), outline[i][1].toDouble()) + ';';
                plotpar(par + "PU;");
            } else if (c[QStringLiteral("on_jelkep")].toInt() == 1) {
                plotpar("PU;PA" + xy(x, y) + ";CI" +
                              unit(c[QStringLiteral("jelkep_r")].toDouble() * p_.map_m_gdu + 2) + ";PU;");
            }
        }
        if (c[QStringLiteral("on_citynev")].toInt() != 1)
            continue;
        // The name's offset is added in metres before the conversion, so on paper it shrinks and
        // grows with the scale.
        plotpar("PA" +
                      xy(x + c[QStringLiteral("nevoset_ex")].toDouble(), y + c[QStringLiteral("nevoset_ey")].toDouble()) +
                      ";LB" + label(c[QStringLiteral("city_nev")].toString().trimmed()) + etx);
    }
    plotpar("PU;PA;SP0;");
    return megszakitas;
}

void hpgl_plot::cimfelirat_to_prn(const QVariant& rajzfelirat)
{
    // Only a variant that holds a QString gives a caption; any other type leaves just the scale.
    const QString caption = rajzfelirat.typeId() == QMetaType::QString ? rajzfelirat.toString() : QString();
    const QString text = caption + QStringLiteral("   /1:") + QString::number(qint64(std::llround(p_.map_ma))) + u'/';
    const bool older = v_ == variant::terkep;
    // The box is sized from the number of characters, as nothing here measures the text: 20
    // characters take 62 * 20 + 30 = 1270 units, or 990 in the older variant.
    const double hossz = older ? 48.5 * double(text.size()) + 20 : 62.0 * double(text.size()) + 30;
    const auto u = [](double v) { return unit(v); };
    const def_printer& p = p_;
    // With transparency off, white pen 0 fills a rectangle and so wipes what lies under the title;
    // TR1 then restores transparency before pen 1 draws the border and the text. Everything is
    // placed from the top right corner leftwards, just above the frame.
    plotpar("SP0;TR0;PW0.4;LT;PU" + u(p.grjax - hossz - 50) + ',' + u(p.grbfy + 50) + ";RA" + u(p.grjax) + ',' +
                  u(p.grbfy + 220) + ";SP1;TR1;PW0.1;PU" + u(p.grjax - hossz - 30) + ',' + u(p.grbfy + 200) + ";EA" +
                  u(p.grjax - 20) + ',' + u(p.grbfy + 30) + ";PU" + u(p.grjax - hossz) + ',' + u(p.grbfy + 100) +
                  (older ? ";PW0.2;LT;SI 0.10,0.15;SD1,565;LB" : ";PW0.2;LT;SI 0.10,0.15;LB") + label(text.trimmed()) +
                  etx);
    plotpar("PU; SP0;");
}

// Gives true in every case, also after a missing table or an interruption; the caller learns of
// those from the message, megszakitas or the write error.
bool hpgl_plot::konthdbf_to_prn(const QString& mapdir, const mapsetup& settings)
{
    std::optional<db::database> db = layers::open_with_table(mapdir, QStringLiteral("konth"));
    if (!db) {
        ui::message(QStringLiteral("Nem lehet megnyitni konth.dbf állományt"), ui::msg_warning, QStringLiteral("Figyelem!"));
        return true;
    }
    if (!db->table_exists(QStringLiteral("kont"))) {
        ui::message(QStringLiteral("Nem lehet megnyitni kont.dbf állományt"), ui::msg_warning, QStringLiteral("Figyelem!"));
        return true;
    }
    // The order of these rows is the drawing order, so administrative borders come last and lie
    // over roads and waters. A layer is drawn only when its flag is exactly 1.
    const struct {
        int mapsetup::*flag;
        qint64 code;
        const char* status;
    } layer_rows[] = {{&mapsetup::maporszag, 1000000, "Országhatár rajzolása..."},
                      {&mapsetup::mapmegye, 2000000, "Megyehatárok rajzolása..."},
                      {&mapsetup::mapviz, 10000000, "Vizek rajzolása..."},
                      {&mapsetup::mappalya, 6000000, "Autopályák rajzolása..."},
                      {&mapsetup::mapfout, 7000000, "Főutak rajzolása..."},
                      {&mapsetup::mapkozigh, 4000000, "Közigazgatási határok rajzolása..."}};
    for (const auto& l : layer_rows) {
        if (settings.*l.flag != 1)
            continue;
        if (stop() || failed())
            break;
        ui::status(QString::fromUtf8(l.status), 0);
        result<std::optional<QVariantList>> head = db::read_first(
            *db, QStringLiteral("SELECT firstrec, linewidth, linetype FROM konth WHERE konthaz = ? ORDER BY rowid LIMIT 1"),
            {l.code});
        if (!head) {
            ui::status(head.error(), 1000, true);
            break;
        }
        // A layer without a head row is skipped and the next one is still tried, while a failed
        // query ends the whole loop.
        if (!*head)
            continue;
        // The layer's run of points from its first one; it ends at the first point of
        // another layer.
        result<QList<QVariantList>> points = db::read_all(
            *db, QStringLiteral("SELECT kontaz, konteovx, konteovy FROM kont WHERE rowid >= ? ORDER BY rowid"),
            {(**head)[0]});
        if (!points) {
            ui::status(points.error(), 1000, true);
            break;
        }
        kontdbf_to_prn(*points, l.code, (**head)[1].toDouble(), (**head)[2].toDouble(), settings.mapfine);
    }
    return true;
}

void hpgl_plot::kontdbf_to_prn(const QList<QVariantList>& points, qint64 code, double linewidth, double linetype, int skip)
{
    if (points.isEmpty())
        return;
    plotpar("SP1;PW" + fixed(linewidth, 3) + ';' + line_type(linetype));
    // skip is the number of points left out between two drawn ones, and a negative value counts as
    // 0. With skip 2 the step is 3, so a contour of nine points, 0 to 8, is drawn through 0, 3, 6
    // and 8.
    const qint64 step = qint64(std::max(skip, 0)) + 1;
    qsizetype i = 0;
    while (i < points.size() && !failed()) {
        const qint64 kontaz = points[i][0].toLongLong();
        // The contours of a layer are numbered from its code upwards, 2000000 to 2999999 for the
        // county borders; a number outside that range means that the next layer has begun.
        if (kontaz < code || kontaz > code + 999999 || stop())
            break;
        // One contour: its first point, every step-th further one and its last.
        qsizetype end = i;
        // The point at i always matches itself, so end moves past i and the outer loop advances.
        while (end < points.size() && points[end][0].toLongLong() == kontaz)
            ++end;
        QByteArray par = "PU" + xy(points[i][1].toDouble(), points[i][2].toDouble()) + ";PD";
        for (qsizetype k = i + 1; k < end; ++k)
            if ((k - i) % step == 0 || k == end - 1)
                par += xy(points[k][1].toDouble(), points[k][2].toDouble()) + ',';
        plotpar(par);
        i = end;
    }
    plotpar(";PU;SP0;");
}

int hpgl_plot::ukonthdbf_to_prn(const QString& mapdir, const mapsetup& settings)
{
    // This setting switches the whole layer off; the ticks then choose among the contours, and one
    // that is not ticked is not read from the table of points.
    if (settings.ukonthdbf == 0)
        return megszakitas;
    std::optional<db::database> db = layers::open_with_table(mapdir, QStringLiteral("ukonth"));
    if (!db || !db->table_exists(QStringLiteral("ukont"))) {
        ui::bell();
        ui::status(QStringLiteral("Ukonth.dbf vagy Ukont.dbf állományok nem nyithatók!!!"), 1000);
        return megszakitas;
    }
    result<QList<QVariantList>> contours = db::read_all(
        *db, QStringLiteral("SELECT ukhtip, ukhtipsz, ukhnev, vszel_m, hp_color, hp_lt FROM ukonth "
                            "ORDER BY ukhtip, ukhtipsz, rowid"));
    if (!contours) {
        ui::status(contours.error(), 1000, true);
        return megszakitas;
    }
    for (const QVariantList& c : *contours) {
        if (stop() || failed())
            break;
        const int tip = c[0].toInt(), sz = c[1].toInt();
        if (!layers::contour_ticked(settings, tip, sz))
            continue;
        ui::status(c[2].toString().trimmed() + QStringLiteral(" rajzolása..."), 0);
        result<QList<QVariantList>> pts = layers::contour_points(*db, tip, sz);
        if (!pts) {
            ui::status(pts.error(), 1000, true);
            break;
        }
        if (pts->isEmpty())  // a contour without its point 0 writes nothing
            continue;
        // The stored width is in ground metres and PW wants millimetres on paper: 2000 m at
        // 1:2000000 is 1 mm, and the added 0.01 keeps a width of 0 from reaching the plotter. The
        // colour is used directly as a pen number.
        QByteArray par = "SP" + QByteArray::number(c[4].toInt()) + ";PW" +
                         fixed(c[3].toDouble() / p_.map_ma * 1000 + 0.01, 4) + ';' + line_type(c[5].toDouble());
        // The first point moves with the pen up, and the rest follow the PD as its parameters. The
        // next contour's SP, or the closing command after the loop, ends that list.
        for (qsizetype i = 0; i < pts->size(); ++i)
            par += i == 0 ? QByteArray("PU" + xy((*pts)[i][1].toDouble(), (*pts)[i][2].toDouble()) + ";PD")
                          : QByteArray(xy((*pts)[i][1].toDouble(), (*pts)[i][2].toDouble()) + ',');
        plotpar(par);
    }
    plotpar(";PU;SP0;");
    return megszakitas;
}

bool hpgl_plot::drawraszter_to_hpgl(layers::raster_caller& caller)
{
    const QList<layers::eclr_level> levels = caller.a_eclr();
    const QStringList files = caller.a_mehfile_headers();
    // Levels are painted from the last to the first, so where two overlap the one earlier in the
    // list stays on top. Each file is opened anew for every level and closed before the next.
    for (qsizetype level = levels.size() - 1; level >= 0; --level) {
        const layers::eclr_level& l = levels[level];
        ui::status(QStringLiteral("Térerősség ábrázolás. Szint:%1").arg(level + 1), 0);
        for (const QString& file : files) {
            if (stop() || failed())
                break;
            std::optional<layers::raster_pair> r = caller.open_raster(file);
            // A raster that cannot be opened ends the files of this level only; the next level
            // starts again with the first file.
            if (!r)
                break;
            // The pen is as wide as one raster cell, so strokes of neighbouring rows touch and
            // fill the area. A cell of 500 m at 0.02 units per metre is 10 units, times 0.025 mm
            // gives PW0.25.
            plotpar("SP0;PU;PC1," + rgb_bytes(l.color) + ";SP1;PW" + fixed(r->bont * p_.map_m_gdu * 0.025, 4) +
                          ";LT;PU;");
            layers::level_runs(*r, l, [this] { return stop(); }, [&](const layers::cell_run& ru, quint32 n) {
                const auto cell = [&](quint32 rec) {
                    // Record numbers start at 1, hence rec - 1: with 100 cells in a row, record
                    // 205 stands in column 4. Rows run southwards from bfx, which is why their
                    // distance is subtracted.
                    return xy(r->bfx - double(ru.row) * r->bont, r->bfy + double((rec - 1) % n) * r->bont);
                };
                plotpar("PU" + cell(ru.first) + ";PD" + cell(ru.last) + ";PU;");
            });
            caller.close_raster();
        }
        // stop() left its answer in the flag, so reading it is enough to leave the levels without
        // asking the callback again.
        if (megszakitas != 0)
            break;
    }
    // Transmitters come after all the levels, so their crosses and names are not painted over by
    // the raster.
    for (const layers::transmitter& tx : caller.a_mehfile_transmitters()) {
        if (stop() || failed())
            break;
        // The axes change places here: the easting eovy gives the horizontal plotter coordinate,
        // the northing eovx the vertical one.
        const double x = px(tx.eovy), y = py(tx.eovx);
        const auto u = [](double v) { return unit(v); };
        plotpar("SP0;PU;PC1,0,0,255;SP1;PW0.5;LT;PU;");
        plotpar("PU" + u(x - 50) + ',' + u(y) + ";PD" + u(x + 50) + ',' + u(y) + ";PU;PU" + u(x) + ',' + u(y - 50) +
                      ";PD" + u(x) + ',' + u(y + 50) + ";PU" + u(x + 20) + ',' + u(y + 20) +
                      ";;PU;SP0;PC1,0,0,0;SP1;PW0.2;LT;SI 0.10,0.15;LB" + label(tx.name.trimmed()) + etx + ";PU;");
    }
    // Pen 1 goes back to black, since the levels and crosses have recoloured it.
    plotpar(";PU;SP0;PC1,0,0,0;SP1;");
    return true;
}

bool hpgl_plot::eclr_to_hpgl(const QList<layers::eclr_level>& levels)
{
    // The box has room for at least five characters, so short labels do not make it too narrow.
    qsizetype longest = 5;
    QList<QString> all;
    for (const layers::eclr_level& l : levels) {
        // A blank label is replaced by the level's rounded bounds, such as "20 <= E <= 40".
        const QString t = l.label.trimmed().isEmpty()
                              ? QStringLiteral("%1 <= E <= %2").arg(qRound64(l.lower)).arg(qRound64(l.upper))
                              : l.label.trimmed();
        // Texts of hidden levels are kept too, so that all[i] belongs to levels[i]; only shown
        // ones count towards the width.
        all << t;
        if (l.shown)
            longest = std::max(longest, t.size());
    }
    const double width = 48.0 * double(longest);
    const double left_frame = p_.grbfx + 30, top_frame = p_.grbfy - 300;
    const auto u = [](double v) { return unit(v); };
    plotpar("SP1;PU;SI0.08,0.12;");
    for (qsizetype i = 0; i < levels.size(); ++i) {
        if (!levels[i].shown)
            continue;
        // Each level has a slot of 130 units chosen by its index, so a hidden level leaves a gap
        // instead of moving the others up.
        const double left = left_frame + 10, top = top_frame - (10 + double(i) * 130);
        // The box is filled in the level's colour first and then outlined and labelled in black;
        // in reverse order the fill would cover the text.
        plotpar("PC1," + rgb_bytes(levels[i].color) + ";FT1;PW0.1;PU" + u(left) + ',' + u(top) + ";RA" +
                      u(left + width) + ',' + u(top - 100) + ";PC1,0,0,0;PW0.1;PU" + u(left) + ',' + u(top) + ";EA" +
                      u(left + width) + ',' + u(top - 100) + ";PC1,0,0,0;PW0.1;PU" + u(left + 10) + ',' + u(top - 80) +
                      ";LB" + label(all[i]) + etx);
    }
    const double n = double(levels.size());
    plotpar("PC1,0,0,0;PW0.2;PU" + u(left_frame) + ',' + u(top_frame) + ";EA" + u(left_frame + 20 + width) + ',' +
                  u(top_frame - (100 * n + 30 * (n - 1)) - 20) + ';');
    return true;
}

void hpgl_plot::end_job()
{
    // ESC%0A returns from HP-GL/2 to the printer's own language and ESC E resets it, which ends
    // the page. Drawing commands sent after this would no longer be read as HP-GL/2.
    plotpar(QByteArray(1, esc) + "%0A " + QByteArray(1, esc) + 'E');
}

void hpgl_plot::circle_eov_prn(double x, double y, double radius)
{
    // The radius gets the same 2 extra units as a city's circle, and the pen ends lifted at the
    // centre.
    plotpar("SP1;PA;PU;PW0.1;LT;PU;PA" + xy(x, y) + ";CI" + unit(radius * p_.map_m_gdu + 2) + ";PU;PA" + xy(x, y) +
                  ';');
}

void hpgl_plot::line_eov_to_eov_prn(double x1, double y1, double x2, double y2)
{
    plotpar("SP1;PA;PU;PW0.1;LT;PU;PA" + xy(x1, y1) + ";PD" + xy(x2, y2) + ";PU");
}

void hpgl_plot::line_eov_to_prn(double x, double y)
{
    // Draws from wherever the pen stands, so the call before it decides the start: after
    // line_eov_to_eov_prn that is the line's end, after circle_eov_prn the centre. Repeated calls
    // form a connected path.
    plotpar("SP1;PA;PU;PW0.1;LT;PD" + xy(x, y) + ";PU");
}

}  // namespace qaltin::maps::plot
