/*
 * Draws the map's vector background straight onto the canvas of a `layer_target`, turning EOV
 * metres into view pixels as it goes. A drawing that lacks its data or fails to read it answers 0,
 * so the layers after it still get their turn, while 1 comes from the stop question and ends the
 * pass. The drawings share the canvas's single pen, so each sets the pen it needs before its
 * strokes. terkep_vector_layers runs the older window's sequence; the vector map database is drawn
 * by vmapdbc_to_scr, outside that sequence.
 */
#include "maps/layers/vector_layers.h"

#include "maps/layers/map_data.h"
#include "platform/db/database.h"
#include "platform/db/engine_text.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qaltin::maps::layers {

namespace {

QString missing_table_text(const QString& mapdir, const char* file)
{
    return QStringLiteral("Nincs %1 %2 adatállomány!").arg(QDir::toNativeSeparators(mapdir), QLatin1String(file));
}

// A file that is there but cannot be opened says why on the next line (`why`).
void missing_table(const QString& mapdir, const char* file, const QString& why = QString())
{
    ui::status(missing_table_text(mapdir, file) + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + db::with_engine_cause(why)), 1000,
               true);
}

// The upper-left corner of a text at `at` as the canvas's baseline position.
QPointF text_origin(const map_canvas& canvas, QPointF at)
{
    // Pixel rows grow downwards, so adding the ascent lowers the baseline; without it the text
    // would stand above its point.
    return at + QPointF(0, canvas.text_ascent());
}

}  // namespace

// The lowest byte is red, so 33023 (255 + 128 * 256) gives red 255, green 128, blue 0. Bits above
// the 24th are ignored.
QColor rgb_color(qint64 value)
{
    return QColor(int(value & 255), int((value >> 8) & 255), int((value >> 16) & 255));
}

// Each code is the first key of a block of a million, which kontdbf_to_scr relies on to find where
// a layer ends. The order matters where lines cross: a later layer covers an earlier one.
const std::array<line_layer, 6>& line_layers()
{
    static const std::array<line_layer, 6> layers = {{
        {&mapsetup::maporszag, 1000000, 2, QColor(255, 0, 0), "Országhatár rajzolás ..."},
        {&mapsetup::mapmegye, 2000000, 1, QColor(0, 255, 0), "Megyehatár rajzolás ..."},
        {&mapsetup::mapviz, 10000000, 1, QColor(0, 0, 255), "Vizek rajzolás ..."},
        {&mapsetup::mappalya, 6000000, 2, QColor(255, 255, 0), "Autópályák rajzolás ..."},
        {&mapsetup::mapfout, 7000000, 1, QColor(255, 0, 0), "Főutak rajzolás ..."},
        {&mapsetup::mapkozigh, 4000000, 1, QColor(0, 0, 0), "Közigazgatási határok rajzolás ..."},
    }};
    return layers;
}

int konthdbf_to_scr(layer_target& t, const mapsetup& settings)
{
    // With no layer switched on, the database is not opened, so a map directory without these
    // tables gives no message.
    bool any = false;
    for (const line_layer& l : line_layers())
        any = any || settings.*l.flag == 1;
    if (!any)
        return 0;
    QString why;
    std::optional<db::database> db = open_with_table(t.mapdir, QStringLiteral("konth"), &why);
    if (!db) {
        missing_table(t.mapdir, "KONTH.DBF", why);
        return 0;
    }
    // `konth` was tested by opening; `kont` is tested apart so that the message names the table
    // that is really absent.
    if (!db->table_exists(QStringLiteral("kont"))) {
        missing_table(t.mapdir, "KONT.DBF");
        return 0;
    }
    for (const line_layer& l : line_layers()) {
        if (settings.*l.flag != 1)
            continue;
        if (t.stop())
            return 1;
        ui::status(QString::fromUtf8(l.status), 0);
        // A failed read inside a layer is told there and answers 0, so only a stop ends this loop
        // early.
        if (kontdbf_to_scr(t, *db, l.code, l.width, l.color, settings.mapfine) != 0)
            return 1;
    }
    return t.flag();
}

// Finds the layer's first record through `konth`, then walks `kont` from there in storage order.
// The rows of a layer must lie together, because the walk ends at the first key outside the
// layer's block.
int kontdbf_to_scr(layer_target& t, const db::database& db, qint64 code, double width, const QColor& color, int skip)
{
    const QString head = QStringLiteral("SELECT firstrec FROM konth WHERE konthaz = ? ORDER BY rowid LIMIT 1");
    result<QVariant> first = db::read_value(db, head, {code});
    if (!first) {
        ui::status(first.error(), 1000, true);
        return 0;
    }
    if (first->isNull())
        return 0;
    const QString points =
        QStringLiteral("SELECT kontaz, konteovx, konteovy FROM kont WHERE rowid >= ? ORDER BY rowid");
    result<QSqlQuery> q = db.exec(points, {first->toLongLong()});
    if (!q) {
        ui::status(q.error(), 1000, true);
        return 0;
    }
    t.canvas.pen = map_pen{color, width};
    // With skip 2 the step is 3: points 1, 4, 7 and so on are drawn. A negative skip counts as 0,
    // which draws every point and keeps the modulo below from dividing by zero.
    const qint64 step = qint64(std::max(skip, 0)) + 1;
    // The points of the polyline being drawn: its number, how many were read, and the last
    // one read that was not drawn yet.
    qint64 polyline = -1, count = 0;
    std::optional<QPointF> pending;
    // Draws the last point that thinning passed over, so that a polyline keeps its true end. With
    // step 3 and six points, 1 and 4 are used by the rule and 6 is added here.
    const auto finish = [&] {
        if (pending)
            t.canvas.line_to(*pending);
        pending.reset();
    };
    int stopped = 0;
    while (q->next()) {
        const qint64 kontaz = q->value(0).toLongLong();
        // Code 1000000 covers the keys 1000000 to 1999999.
        if (kontaz < code || kontaz > code + 999999)
            break;
        const QPointF at = t.px(q->value(1).toDouble(), q->value(2).toDouble());
        // A new number starts a new polyline. The old one is finished before the stop test, so an
        // interruption never leaves it short of its end, and move_to keeps the two from being
        // joined by a line.
        if (kontaz != polyline) {
            finish();
            if (t.stop()) {
                stopped = 1;
                break;
            }
            polyline = kontaz;
            count = 1;
            t.canvas.move_to(at);
            continue;
        }
        ++count;
        if ((count - 1) % step == 0) {
            t.canvas.line_to(at);
            pending.reset();
        } else {
            pending = at;
        }
    }
    if (!stopped)
        finish();
    t.reset_pen();
    return stopped;
}

// The key is built by contour_key from both numbers and must match exactly; a contour that is not
// in the list counts as not ticked.
bool contour_ticked(const mapsetup& settings, int ukhtip, int ukhtipsz)
{
    const QString key = contour_key(ukhtip, ukhtipsz);
    return std::any_of(settings.ukhview.begin(), settings.ukhview.end(),
                       [&](const tick_row& r) { return r.key == key && r.tick == u"*"; });
}

result<QList<QVariantList>> contour_points(const db::database& db, int ukhtip, int ukhtipsz)
{
    // Type 2, number 15 gives 2015000 as point 0, and the query takes 2015000 to 2015998.
    const qint64 first = qint64(ukhtip) * 1000000 + qint64(ukhtipsz) * 1000;
    result<QList<QVariantList>> pts = db::read_all(
        db, QStringLiteral("SELECT uk_az, uk_eovx, uk_eovy FROM ukont WHERE uk_az >= ? AND uk_az < ? ORDER BY uk_az"),
        {first, first + 999});
    // The rows come in key order, so the first one must be point 0. If it is missing, the contour
    // is dropped rather than begun at a later point; a failed read passes through with its error.
    if (pts && !pts->isEmpty() && (*pts)[0][0].toLongLong() != first)
        pts->clear();
    return pts;
}

int ukonthtoscr(layer_target& t, const mapsetup& settings)
{
    if (settings.ukonthdbf == 0)
        return 0;
    QString why;
    std::optional<db::database> db = open_with_table(t.mapdir, QStringLiteral("ukonth"), &why);
    if (!db || !db->table_exists(QStringLiteral("ukont"))) {
        ui::bell();
        ui::status(QStringLiteral("Ukonth.dbf vagy Ukont.dbf állományok nem nyithatók!!!")
                       + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + db::with_engine_cause(why)),
                   1000);
        return 0;
    }
    // Only the contour headers are read here; the points are fetched one contour at a time, and
    // only for those that are ticked and visible.
    result<QList<QVariantList>> contours = db::read_all(
        *db, QStringLiteral("SELECT ukhtip, ukhtipsz, ukhnev, vszel_m, scr_lt, scr_color FROM ukonth "
                            "ORDER BY ukhtip, ukhtipsz, rowid"));
    if (!contours) {
        ui::status(contours.error(), 1000, true);
        return 0;
    }
    for (const QVariantList& c : *contours) {
        if (t.stop())
            return 1;
        const int tip = c[0].toInt(), sz = c[1].toInt();
        if (!contour_ticked(settings, tip, sz))
            continue;
        const int style = c[4].toInt();
        if (style == 5)  // an invisible pen draws nothing
            continue;
        ui::status(c[2].toString().trimmed() + QStringLiteral(" rajzolása..."), 0);
        result<QList<QVariantList>> pts = contour_points(*db, tip, sz);
        if (!pts) {
            ui::status(pts.error(), 1000, true);
            // Leaves the loop instead of returning, so that the pen is still reset below.
            break;
        }
        if (pts->isEmpty())
            continue;
        // The width is stored in metres: 50 m at 20 m per pixel gives floor(2.5) + 1 = 3 pixels,
        // and a width of 0 still gives 1. Styles 1 to 4 all become dotted.
        t.canvas.pen = map_pen{rgb_color(c[5].toLongLong()), std::floor(c[3].toDouble() / t.view.m_pixel) + 1,
                               style >= 1 && style <= 4 ? pen_style::dotted : pen_style::solid};
        t.canvas.move_to(t.px((*pts)[0][1].toDouble(), (*pts)[0][2].toDouble()));
        for (qsizetype i = 1; i < pts->size(); ++i)
            t.canvas.line_to(t.px((*pts)[i][1].toDouble(), (*pts)[i][2].toDouble()));
    }
    t.reset_pen();
    return t.flag();
}

QString cut_city_name(const map_canvas& canvas, const QString& name, double left, double right_edge)
{
    // With an average width of 5 pixels the limit is 95, but a name starting at 700 with the edge
    // at 760 gets only 60.
    const double room = std::min(19 * canvas.average_char_width(), right_edge - left);
    if (room <= 0)
        return {};
    qsizetype n = name.size();
    // Characters differ in width, so the text is measured again after each one is taken off the
    // end. If even the first does not fit, the result is empty and the caller writes nothing.
    while (n > 0 && canvas.text_width(name.left(n)) > room)
        --n;
    return name.left(n);
}

result<QList<QVariantList>> city_outline(const db::database& db, const QVariantMap& city)
{
    // Settles from the row alone whether an outline is worth a query, so settlements without one
    // cost no database access.
    if (city[QStringLiteral("on_kontur")].toInt() != 1 || city[QStringLiteral("kontur_db")].toInt() <= 2)
        return QList<QVariantList>{};
    return db::read_all(db, QStringLiteral("SELECT citykontex, citykontey FROM citykont WHERE city_id = ? ORDER BY rowid"),
                        {city[QStringLiteral("city_id")]});
}

int citydbf_to_scr(layer_target& t, const city_options& options)
{
    // The shared pointer keeps the rows alive for the whole pass.
    const std::shared_ptr<const city_rows> cities = cities_for_drawing(t.mapdir);
    if (!cities) {
        missing_table(t.mapdir, "CITY.DBF");
        return 0;
    }
    // The outlines are read where a settlement is drawn, the older window's alone.
    std::optional<db::database> db;
    QString why;
    // Opened once for the pass, not once for each settlement. Without the table the pass goes on,
    // and circles stand in for the outlines.
    if (options.older && cities->outlines)
        db = open_with_table(t.mapdir, QStringLiteral("citykont"), &why);
    const bool outlines = db.has_value();
    if (options.older && !outlines)
        missing_table(t.mapdir, "CITYKONT.DBF", why);
    // The font has to be set before the loop, because the name cutting and the baseline shift both
    // measure with it.
    t.canvas.font = QFont(QStringLiteral("Times New Roman"), 8);
    t.reset_pen();
    if (!cities->failure.isEmpty()) {
        ui::status(cities->failure, 1000, true);
        return 0;
    }
    for (const QVariantMap& c : cities->rows) {
        if (t.stop())
            return 1;
        const double x = c[QStringLiteral("city_ex")].toDouble(), y = c[QStringLiteral("city_ey")].toDouble();
        // The settlement's own point decides: if it lies outside the view, its outline and name
        // are left out too, even where they would reach in.
        if (!t.inside(x, y))
            continue;
        // The limit itself is not enough: with 5000, a value of 5000 is passed over and 5001 is
        // shown. `on_mindig` 1 overrides the limit.
        if (c[QStringLiteral("on_mindig")].toInt() != 1 && c[QStringLiteral("city_fo")].toLongLong() <= options.limit)
            continue;
        if (options.older) {
            QList<QVariantList> outline;
            if (outlines) {
                result<QList<QVariantList>> pts = city_outline(*db, c);
                if (!pts) {
                    ui::status(pts.error(), 1000, true);
                    return 0;
                }
                outline = *pts;
            }
            if (!outline.isEmpty()) {
                t.canvas.move_to(t.px(outline[0][0].toDouble(), outline[0][1].toDouble()));
                for (qsizetype i = 1; i < outline.size(); ++i)
                    t.canvas.line_to(t.px(outline[i][0].toDouble(), outline[i][1].toDouble()));
            } else {
                // The radius is in metres: 400 m at 100 m per pixel gives 5 pixels. The added 1
                // keeps the sign visible at any scale.
                t.canvas.circle(t.px(x, y), c[QStringLiteral("jelkep_r")].toDouble() / t.view.m_pixel + 1);
            }
        }
        // Tested after the sign is drawn, so a settlement with its name switched off still shows
        // its sign in the older window.
        if (c[QStringLiteral("on_citynev")].toInt() != 1)
            continue;
        // The name's offset is in EOV metres and is added before the conversion, so its distance
        // in pixels changes with the scale.
        const QPointF at = t.px(x + c[QStringLiteral("nevoset_ex")].toDouble(), y + c[QStringLiteral("nevoset_ey")].toDouble());
        QString name = c[QStringLiteral("city_nev")].toString().trimmed();
        if (options.older)
            name = cut_city_name(t.canvas, name, at.x(), options.right_edge);
        if (!name.isEmpty())
            t.canvas.text(text_origin(t.canvas, at), name);
    }
    return t.flag();
}

int vmapdbc_to_scr(layer_target& t)
{
    const std::shared_ptr<const vmap_contents> set = vmap_for_drawing(t.mapdir);
    if (!set)
        return 0;
    // Built from the upper-left and lower-right corners, since the segment test below needs a
    // rectangle of positive width and height.
    const QRectF view_px(QPointF(t.view.bax, t.view.bfy), QPointF(t.view.jax, t.view.bay));
    int stopped = 0;
    for (const vmap_shown_layer& layer : set->layers) {
        if (t.stop()) {
            stopped = 1;
            break;
        }
        ui::status(layer.name + QStringLiteral(" rajzolása..."), 0);
        // The picture is held back while a layer is drawn and shown once at its end. A stop inside
        // the object loop only breaks out of it, so the unlocking below is reached in that case
        // too.
        t.canvas.lock_updates(true);
        for (const vmap_object& o : layer.objects) {
            if (t.stop()) {
                stopped = 1;
                break;
            }
            t.canvas.pen = map_pen{rgb_color(o.pen_color), o.pen_width > 1 ? o.pen_width : 1};
            if (o.kind == u"PLIN" || o.kind == u"REGI") {
                // Every segment that crosses the view is drawn (the canvas clips it); one
                // wholly beside the view is only passed over.
                QPointF a;
                for (qsizetype i = 0; i < o.vertices.size(); ++i) {
                    const QPointF b = t.px(o.vertices[i].x(), o.vertices[i].y());
                    // QRectF::intersects answers false for a rectangle without width or height, so
                    // a level or upright segment would vanish without the extra pixel on each
                    // side. The first vertex has no predecessor and only sets `a`.
                    if (i > 0 && QRectF(a, b).normalized().adjusted(-1, -1, 1, 1).intersects(view_px))
                        t.canvas.line(a, b);
                    a = b;
                }
            } else if (o.kind == u"LINE") {
                t.canvas.line(t.px(o.first.x(), o.first.y()), t.px(o.second.x(), o.second.y()));
            } else if (o.kind == u"POIN") {
                t.canvas.point(t.px(o.first.x(), o.first.y()));
            } else if (o.kind == u"NAVI") {
                // A name is written only if its anchor point lies in the view.
                if (t.inside(o.first.x(), o.first.y()))
                    t.canvas.text(text_origin(t.canvas, t.px(o.first.x(), o.first.y())), o.name);
            }
        }
        t.canvas.lock_updates(false);
        if (stopped)
            break;
    }
    // A read that failed draws what was read before it and tells its error.
    if (!stopped && !set->failure.isEmpty())
        ui::status(set->failure, 1000, true);
    t.reset_pen();
    return stopped;
}

double grid_spacing(double dey)
{
    // Takes the largest step not above a tenth of the width: 30000 m gives 3000, so the spacing is
    // 2000 m and about 15 lines cross the view. Below 2000 m of width the spacing stays at 100.
    const double g = dey / 10;
    for (double step : {50000.0, 20000.0, 10000.0, 5000.0, 2000.0, 1000.0, 500.0, 200.0})
        if (g >= step)
            return step;
    return 100;
}

int eovhalo_to_scr(layer_target& t)
{
    if (t.stop())
        return 1;
    const map_view& v = t.view;
    t.canvas.pen = map_pen{QColor(0, 255, 0), 2};
    // The thicker green lines run along the bottom and the left edge, both from the lower-left
    // corner.
    t.canvas.line({v.bax, v.bay}, {v.jax, v.jay});
    t.canvas.line({v.bax, v.bay}, {v.bfx, v.bfy});
    const double g = grid_spacing(v.map_dey);
    // The limits are rounded inwards to whole multiples of the spacing. With 1000 m, an upper edge
    // at 245700 gives 245000 and a lower edge at 231200 gives trunc(232.199) * 1000 = 232000.
    const double top = std::trunc(v.map_bfex / g) * g;
    const double bottom = std::trunc((v.map_jaex + g - 1) / g) * g;
    const double left = std::trunc((v.map_bfey + g - 1) / g) * g;
    const double right = std::trunc(v.map_jaey / g) * g;
    t.reset_pen();
    // Only lines on whole kilometres get a number: at a spacing of 200 m that is every fifth line.
    const auto whole_km = [](double m) { return std::fmod(m, 1000) == 0; };
    // EOV y runs to the right, so a fixed y is an upright line, numbered just above the bottom
    // edge.
    for (double y = left; y <= v.map_jaey; y += g) {
        const QPointF a = t.px(top, y);
        t.canvas.line(a, t.px(bottom, y));
        if (whole_km(y) && y < 1000000)
            t.canvas.text({a.x() - 8, v.jay - 7}, QStringLiteral("%1").arg(qint64(y / 1000), 3));
    }
    // A fixed EOV x is a level line, numbered at the left edge.
    for (double x = bottom; x <= v.map_bfex; x += g) {
        const QPointF a = t.px(x, left);
        t.canvas.line(a, t.px(x, right));
        if (whole_km(x) && x > -10000)
            t.canvas.text({1, a.y() - 7}, QStringLiteral("%1").arg(qint64(x / 1000), 3));
    }
    t.reset_pen();
    return t.flag();
}

int terkep_vector_layers(layer_target& t, const mapsetup& settings, double right_edge)
{
    // The steps are held as functions so that none runs before its turn. Line layers and contours
    // test their own switches inside; settlements and grid are tested here, and one that is off
    // answers 0.
    const std::function<int()> steps[] = {
        [&] { return konthdbf_to_scr(t, settings); },
        [&] { return ukonthtoscr(t, settings); },
        [&] { return settings.citydbf == 1 ? citydbf_to_scr(t, city_options{true, settings.cityminfo, right_edge}) : 0; },
        [&] { return settings.mapscale == 1 ? eovhalo_to_scr(t) : 0; },
    };
    for (const auto& step : steps)
        if (step() != 0)
            return 1;
    return 0;
}

}  // namespace qaltin::maps::layers
