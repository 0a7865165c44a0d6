/*
 * Keeps the points of a route in a throwaway database table and draws the newest of them on the
 * map. The generated table name doubles as the open flag: while it is empty, close(), add() and
 * draw() return without touching the database. Each call opens the file again, so only a path and
 * a name live between calls. add() stores positions under their message id, and draw() reads them
 * back by descending id.
 */
#include "siblings/tracking/route_map.h"

#include "maps/terkep2_map.h"

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/message.h"

#include <QDir>
#include <QUuid>

namespace qaltin::siblings::tracking {

namespace {

db::table_def route_def(const QString& name)
{
    auto cat = db::catalogue::parse(QStringLiteral("table %1\n  uzenetid I\n  eovx I\n  eovy I\n  tag uzenetid\n").arg(name));
    return *cat->table(name);
}

}  // namespace

bool route_map::create(const QString& work_dir)
{
    // The members can name only one table, so an earlier one is dropped before its name is
    // overwritten.
    close();
    const QString name = QStringLiteral("tmp") + QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
    const QString file = db::directory_tables_path(work_dir);
    outcome made = work_dir.isEmpty() || !QDir().mkpath(work_dir) ? outcome::failure(QString()) : outcome();
    if (made) {
        auto db = db::database::open(file);
        made = db ? db->create_table(route_def(name)) : outcome::failure(db.error());
    }
    if (!made) {
        ui::bell();
        ui::status(QStringLiteral("Nem sikerült megnyitni"), 2000);
        return false;
    }
    // The members are set only after success, so a failed create leaves is_open() false.
    file_ = file;
    table_ = name;
    return true;
}

void route_map::close()
{
    if (table_.isEmpty())
        return;
    if (auto db = db::database::open(file_, db::database::mode::existing))
        (void)db->drop_table(table_);  // a table left behind goes with the work directory's next rebuild
    // The name is cleared even when the drop failed, so the object counts as closed either way.
    table_.clear();
}

outcome route_map::add(qint64 uzenetid, double eovx, double eovy)
{
    if (table_.isEmpty())
        return {};
    auto db = db::database::open(file_, db::database::mode::existing);
    if (!db)
        return outcome::failure(db.error());
    // The coordinate columns are integers, so 650123.6 is stored as 650124.
    auto r = db->insert(route_def(table_), {{QStringLiteral("uzenetid"), uzenetid},
                                            {QStringLiteral("eovx"), qRound64(eovx)},
                                            {QStringLiteral("eovy"), qRound64(eovy)}});
    return r ? outcome() : outcome::failure(r.error());
}

outcome route_map::draw(const QString& kind, maps::terkep2_map& map) const
{
    if (table_.isEmpty())
        return {};
    auto db = db::database::open(file_, db::database::mode::existing);
    if (!db)
        return outcome::failure(db.error());
    const int count = kind == u"N" ? 15 : 250;
    QList<QPointF> points;
    QPair<double, double> newest;
    // A table name cannot be a bound parameter, so it is quoted into the text; the limit is bound.
    auto q = db->exec(QStringLiteral("SELECT eovx, eovy FROM %1 ORDER BY uzenetid DESC LIMIT ?").arg(db::quote_identifier(table_)),
                      {count});
    if (!q)
        return outcome::failure(q.error());
    while (q->next()) {
        // The first row is the newest. It is kept in EOV for the marker, while the line needs
        // pixels.
        if (points.isEmpty())
            newest = {q->value(0).toDouble(), q->value(1).toDouble()};
        points << map.view.eov_to_pixel(q->value(0).toDouble(), q->value(1).toDouble());
    }
    if (points.isEmpty())
        return {};
    maps::terkep_objektum* marker = map.marker(QStringLiteral("DirectGpsPoz"));
    if (!marker)
        marker = &map.add_terkep_objektum(QStringLiteral("DirectGpsPoz"), QStringLiteral("DirectGPS"), false, QString());
    map.setpozicio_eov(*marker, newest.first, newest.second);
    if (maps::map_canvas* canvas = map.canvas()) {
        canvas->pen = {QColor(255, 0, 0), 2, maps::pen_style::solid, maps::draw_mode::copy};
        canvas->move_to(points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            canvas->line_to(points[i]);
        // Without this the red pen would stay set for whatever is drawn next on the canvas.
        canvas->pen = {QColor(Qt::black), 1, maps::pen_style::solid, maps::draw_mode::copy};
    }
    return {};
}

}  // namespace qaltin::siblings::tracking
