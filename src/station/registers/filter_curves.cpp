#include "station/registers/filter_curves.h"

#include <algorithm>

#include "station/registers/register_frame.h"

#include "shell/lastkey.h"

#include "platform/message.h"

#include <QMap>
#include <QSqlRecord>
#include <QtMath>

namespace qaltin::station {

namespace {

const db::table_def& work_def()
{
    static const db::table_def def = parse_table_def(QStringLiteral(
        "table tmpberszurokar\n  rid I autoinc\n  deltahz I\n  csill N 6.2\n  szuroid I\n  rgbhatter I\n  torolt L\n"
        "  tag iddeltahz szuroid, deltahz\n  tag deltahz\n"));
    return def;
}

const db::table_def& stored_def()
{
    static const db::table_def def = parse_table_def(QStringLiteral(
        "table berszurokar\n  szuroid I\n  deltahz I\n  csill N 6.2\n  tag iddeltahz szuroid, deltahz\n"));
    return def;
}

qint64 temp_id(curve_dir d)
{
    return d == curve_dir::tx ? -1 : -2;
}

curve_dir other(curve_dir d)
{
    return d == curve_dir::tx ? curve_dir::rx : curve_dir::tx;
}

qint64 round_cents(double v)
{
    return qRound64(v * 100.0);
}

// Offset → attenuation of the points of one curve; of two points at one offset the first
// in key order counts.
// The points of a curve by offset; a work-table point with the delete mark is none.
QMap<qint64, double> curve_map(const db::database& db, const QString& table, qint64 id)
{
    QMap<qint64, double> m;
    const QString live = table == QStringLiteral("tmpberszurokar") ? QStringLiteral(" AND NOT coalesce(torolt, 0)") : QString();
    auto q = db.exec(QStringLiteral("SELECT deltahz, csill FROM %1 WHERE szuroid = ?%2 ORDER BY deltahz, rowid")
                         .arg(db::quote_identifier(table), live),
                     {id});
    while (q && q->next())
        if (!m.contains(q->value(0).toLongLong()))
            m.insert(q->value(0).toLongLong(), q->value(1).toDouble());
    return m;
}

bool same_curve(const QMap<qint64, double>& a, const QMap<qint64, double>& b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (!b.contains(it.key()) || round_cents(b.value(it.key())) != round_cents(it.value()))
            return false;
    return true;
}

}  // namespace

int curve_colour(curve_dir d)
{
    return d == curve_dir::tx ? 0xFFFFFF : (128 << 16) | (255 << 8) | 255;
}

bool filter_curves::create(const shell::radiokornyezet& env)
{
    auto work = create_work_table(env, work_def());
    if (!work)
        return false;
    work_ = *work;
    return true;
}

void filter_curves::clear()
{
    work_.exec(QStringLiteral("DELETE FROM tmpberszurokar"));
}

void filter_curves::copy_stored(const db::database& store, qint64 from_id, qint64 to_id, int colour)
{
    auto q = store.exec(QStringLiteral("SELECT deltahz, csill FROM berszurokar WHERE szuroid = ? ORDER BY deltahz"), {from_id});
    while (q && q->next())
        work_.insert(work_def(), {{QStringLiteral("deltahz"), q->value(0)},
                                  {QStringLiteral("csill"), q->value(1)},
                                  {QStringLiteral("szuroid"), to_id},
                                  {QStringLiteral("rgbhatter"), colour}});
}

void filter_curves::load(const db::database& store, curve_ids ids)
{
    clear();
    if (ids.tx > 0)
        copy_stored(store, ids.tx, ids.tx, curve_colour(curve_dir::tx));
    if (ids.rx > 0 && ids.rx != ids.tx)
        copy_stored(store, ids.rx, ids.rx, curve_colour(curve_dir::rx));
}

void filter_curves::remove_curve(qint64 szuroid)
{
    work_.exec(QStringLiteral("DELETE FROM tmpberszurokar WHERE szuroid = ?"), {szuroid});
}

void filter_curves::upsert(qint64 szuroid, qint64 deltahz, double csill, int colour)
{
    auto q = work_.exec(QStringLiteral("SELECT rid FROM tmpberszurokar WHERE szuroid = ? AND deltahz = ? "
                                       "AND NOT coalesce(torolt, 0) ORDER BY rid LIMIT 1"),
                        {szuroid, deltahz});
    if (q && q->next())
        work_.update(work_def(), {{QStringLiteral("csill"), csill}}, QStringLiteral("rid = ?"), {q->value(0)});
    else
        work_.insert(work_def(), {{QStringLiteral("deltahz"), deltahz},
                                  {QStringLiteral("csill"), csill},
                                  {QStringLiteral("szuroid"), szuroid},
                                  {QStringLiteral("rgbhatter"), colour}});
}

void filter_curves::set_point(curve_dir d, qint64 deltahz, double csill, bool mirror, curve_ids& ids)
{
    if (ids.of(d) == 0)
        ids.of(d) = temp_id(d);
    const qint64 id = ids.of(d);
    upsert(id, deltahz, csill, curve_colour(d));
    if (mirror && deltahz != 0)
        upsert(id, -deltahz, csill, curve_colour(d));
}

bool filter_curves::take_over(const db::database& store, curve_dir d, qint64 chosen_id, bool share, curve_ids& ids)
{
    const bool tx = d == curve_dir::tx;
    if (chosen_id < 1) {
        ui::message(tx ? QStringLiteral("A kiválasztott berendezéshez nics még adó szűrő rendelve")
                       : QStringLiteral("A kiválasztott berendezéshez nics még vevő szűrő rendelve"),
                    ui::msg_warning, QStringLiteral("Bocsika"));
        return false;
    }
    auto q = store.exec(QStringLiteral("SELECT 1 FROM berszurokar WHERE szuroid = ? LIMIT 1"), {chosen_id});
    if (!q || !q->next()) {
        ui::status(tx ? QStringLiteral("A kiválasztott berendezéshez nincs karakterisztika rögzítve, csak kód!")
                      : QStringLiteral("A kiválasztott berendezéshez nincs Rx karakterisztika rögzítve, csak kód!"),
                   2000, true);
        return false;
    }
    const qint64 own = ids.of(d);
    const qint64 theirs = ids.of(other(d));
    if (own != theirs)
        remove_curve(own);
    if (chosen_id == theirs) {
        // The other direction's curve is in the work table already: both share it.
        ids.of(d) = chosen_id;
        return true;
    }
    ids.of(d) = share ? chosen_id : temp_id(d);
    copy_stored(store, chosen_id, ids.of(d), curve_colour(d));
    return true;
}

void filter_curves::detach(curve_dir d, curve_ids& ids)
{
    if (ids.of(d) != ids.of(other(d)))
        remove_curve(ids.of(d));
    ids.of(d) = 0;
}

QList<curve_point> filter_curves::points(qint64 szuroid) const
{
    QList<curve_point> out;
    if (szuroid == 0)
        return out;
    auto q = work_.exec(QStringLiteral("SELECT rid, deltahz, csill, szuroid, rgbhatter, coalesce(torolt, 0) FROM tmpberszurokar "
                                       "WHERE szuroid = ? ORDER BY deltahz, rid"),
                        {szuroid});
    while (q && q->next())
        out.append({q->value(0).toLongLong(), q->value(1).toLongLong(), q->value(2).toDouble(), q->value(3).toLongLong(),
                    q->value(4).toInt(), q->value(5).toBool()});
    return out;
}

bool filter_curves::edit_point(qint64 rid, qint64 deltahz, double csill)
{
    auto r = work_.update(work_def(), {{QStringLiteral("deltahz"), deltahz}, {QStringLiteral("csill"), csill}},
                          QStringLiteral("rid = ?"), {rid});
    return r && *r == 1;
}

void filter_curves::mark_point(qint64 rid)
{
    work_.exec(QStringLiteral("UPDATE tmpberszurokar SET torolt = NOT coalesce(torolt, 0) WHERE rid = ?"), {rid});
}

int filter_curves::sharing_count(const db::database& store, qint64 szuroid, qint64 berid)
{
    if (szuroid <= 0)
        return 0;
    auto q = store.exec(QStringLiteral("SELECT count(*) FROM berendezes WHERE berid <> ? AND (szuroid_tx = ? OR szuroid_rx = ?)"),
                        {berid, szuroid, szuroid});
    return q && q->next() ? q->value(0).toInt() : 0;
}

bool filter_curves::differs_from_stored(const db::database& store, qint64 szuroid) const
{
    return !same_curve(curve_map(work_, QStringLiteral("tmpberszurokar"), szuroid),
                       curve_map(store, QStringLiteral("berszurokar"), szuroid));
}

bool filter_curves::sync(const db::database& store, qint64 stored_id, qint64 work_id) const
{
    if (stored_id <= 0)
        return true;
    const QMap<qint64, double> want = curve_map(work_, QStringLiteral("tmpberszurokar"), work_id);
    const QMap<qint64, double> have = curve_map(store, QStringLiteral("berszurokar"), stored_id);
    for (auto it = have.cbegin(); it != have.cend(); ++it)
        if (!want.contains(it.key())
            && !store.exec(QStringLiteral("DELETE FROM berszurokar WHERE szuroid = ? AND deltahz = ?"), {stored_id, it.key()}))
            return false;
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        if (have.contains(it.key())) {
            if (round_cents(have.value(it.key())) == round_cents(it.value()))
                continue;
            auto r = store.update(stored_def(), {{QStringLiteral("csill"), it.value()}},
                                  QStringLiteral("szuroid = ? AND deltahz = ?"), {stored_id, it.key()});
            if (!r)
                return false;
        } else if (!store.insert(stored_def(), {{QStringLiteral("szuroid"), stored_id},
                                                {QStringLiteral("deltahz"), it.key()},
                                                {QStringLiteral("csill"), it.value()}})) {
            return false;
        }
    }
    return true;
}

filter_curves::store_result filter_curves::store(const db::database& store, const QString& counter_alias, qint64 berid,
                                                 curve_ids ids) const
{
    store_result out{false, ids};
    for (curve_dir d : {curve_dir::tx, curve_dir::rx}) {
        const qint64 id = ids.of(d);
        if (id >= 0)
            continue;
        const QString field = d == curve_dir::tx ? QStringLiteral("szuroid_tx") : QStringLiteral("szuroid_rx");
        qint64 key = 0;
        const QList<curve_point> shown = points(id);
        if (std::any_of(shown.begin(), shown.end(), [](const curve_point& p) { return !p.marked; })) {
            key = shell::lastkeydbf_qev(counter_alias, QStringLiteral("SZUROID"));
            if (key <= 0) {
                ui::message(QStringLiteral("Sikertelen szűrőkarakterisztika ID foglalás!"), ui::msg_warning,
                            QStringLiteral("Figyelem"));
                return out;
            }
        }
        // A temporary id never reaches the stored row: a new curve without points is none.
        store.exec(QStringLiteral("UPDATE berendezes SET %1 = ? WHERE berid = ?").arg(db::quote_identifier(field)), {key, berid});
        auto check = store.exec(QStringLiteral("SELECT %1 FROM berendezes WHERE berid = ?").arg(db::quote_identifier(field)), {berid});
        if (!check || !check->next() || check->value(0).toLongLong() != key) {
            ui::message(d == curve_dir::tx ? QStringLiteral("Sikertelen Tx szűrő azonosító mentés!")
                                           : QStringLiteral("Sikertelen Rx szűrő azonosító mentés!"),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            return out;
        }
        out.ids.of(d) = key;
    }
    const bool ok = sync(store, out.ids.tx, ids.tx) && (out.ids.rx == out.ids.tx || sync(store, out.ids.rx, ids.rx));
    if (!ok) {
        ui::message(QStringLiteral("Sikertelen szűrőkarakterisztika mentés!") + QStringLiteral("\r\n") + store.last_error(),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return out;
    }
    out.ok = true;
    return out;
}

void filter_curves::apply_ids(curve_ids before, curve_ids after)
{
    for (curve_dir d : {curve_dir::tx, curve_dir::rx})
        if (before.of(d) < 0) {
            if (after.of(d) > 0)
                work_.exec(QStringLiteral("UPDATE tmpberszurokar SET szuroid = ? WHERE szuroid = ?"), {after.of(d), before.of(d)});
            else
                remove_curve(before.of(d));
        }
}

}  // namespace qaltin::station
