/*
 * Keeps the transmit and receive curves of one equipment type in a work table and carries them to
 * and from the stored rows of berszurokar. load fills the work table, the editing methods change
 * only that table and the caller's curve_ids, and store writes the result through sync. The sign
 * of an id steers the flow: positive names a stored curve, negative a new one, 0 none. store
 * leaves the work table as it is, so apply_ids has to move its rows to the new ids afterwards.
 * state_ records whether a write to the work table was missed, and both clear and create reset it.
 */
#include "station/registers/filter_curves.h"

#include <algorithm>

#include "station/registers/register_frame.h"

#include "shell/lastkey.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QMap>
#include <QSqlRecord>
#include <QtMath>

namespace qaltin::station {

namespace {

// The stored table has no rid, rgbhatter or torolt: these serve the grid and the editing, and sync
// never writes them. The definition is parsed once, on the first call.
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

// Negative so that the id tests in load, sync and sharing_count pass it by, and different per
// direction so that two new curves stay apart in the one work table.
qint64 temp_id(curve_dir d)
{
    return d == curve_dir::tx ? -1 : -2;
}

curve_dir other(curve_dir d)
{
    return d == curve_dir::tx ? curve_dir::rx : curve_dir::tx;
}

// Attenuations are kept with two decimals, so they are compared as whole hundredths: 12.344 and
// 12.336 both give 1234 and count as equal, where comparing the doubles would report a change.
qint64 round_cents(double v)
{
    return qRound64(v * 100.0);
}

// The points of a curve by offset; of two points at one offset the first in key order
// counts, and a work-table point with the delete mark is none.
result<QMap<qint64, double>> curve_map(const db::database& db, const QString& table, qint64 id)
{
    QMap<qint64, double> m;
    // Only the work table has the column torolt; naming it in the query on berszurokar would make
    // that read fail.
    const QString live = table == QStringLiteral("tmpberszurokar") ? QStringLiteral(" AND NOT coalesce(torolt, 0)") : QString();
    const outcome read = db.read(QStringLiteral("SELECT deltahz, csill FROM %1 WHERE szuroid = ?%2 ORDER BY deltahz, rowid")
                                     .arg(db::quote_identifier(table), live),
                                 {id}, [&m](const db::row_view& row) {
                                     if (!m.contains(row.value(0).toLongLong()))
                                         m.insert(row.value(0).toLongLong(), row.value(1).toDouble());
                                 });
    if (!read)
        return result<QMap<qint64, double>>::failure(read.error());
    return m;
}

// With equal sizes, finding each offset of a in b is enough to prove that both hold the same
// offsets, so b needs no pass of its own.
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

// The colour is written into a work row when the row is inserted and is not changed later. A curve
// shared by both directions therefore keeps the colour of the direction that brought it in, which
// after load is transmit.
int curve_colour(curve_dir d)
{
    return d == curve_dir::tx ? 0xFFFFFF : (128 << 16) | (255 << 8) | 255;
}

outcome filter_curves::create(const shell::radiokornyezet& env)
{
    auto work = create_work_table(env, work_def());
    if (!work)
        return outcome::failure(work.error());
    // Assigned only after success, so a failed create leaves the previous work_ in place.
    work_ = *work;
    state_.mark_complete();
    return {};
}

bool filter_curves::clear()
{
    if (!state_.check(work_.exec(QStringLiteral("DELETE FROM tmpberszurokar"))))
        return false;
    // An emptied table can lack no earlier write, which is why a clear ends the incomplete state.
    // It must come after the delete has succeeded, otherwise leftover rows could be saved as part
    // of a curve.
    state_.mark_complete();
    return true;
}

// Reads under from_id and inserts under to_id: the same id for a loaded or shared curve, a
// temporary one for a copy. An insert that fails midway leaves the earlier rows in the table; the
// failed check then marks the table incomplete, and that keeps a save from using the partial
// curve.
bool filter_curves::copy_stored(const db::database& store, qint64 from_id, qint64 to_id, int colour)
{
    // Read whole before the work table takes any of it: a curve is there entire or not at all.
    const auto rows = db::read_all(store, QStringLiteral("SELECT deltahz, csill FROM berszurokar WHERE szuroid = ? ORDER BY deltahz"), {from_id});
    if (!rows)
        return state_.failed(rows.error());
    for (const QVariantList& row : *rows)
        if (!state_.check(work_.insert(work_def(), {{QStringLiteral("deltahz"), row.value(0)},
                                                    {QStringLiteral("csill"), row.value(1)},
                                                    {QStringLiteral("szuroid"), to_id},
                                                    {QStringLiteral("rgbhatter"), colour}})))
            return false;
    return true;
}

bool filter_curves::load(const db::database& store, curve_ids ids)
{
    if (!clear())
        return false;
    if (ids.tx > 0 && !copy_stored(store, ids.tx, ids.tx, curve_colour(curve_dir::tx)))
        return false;
    // When both directions name one curve its rows are copied once. A second copy would put every
    // point into the table twice under the same id.
    return ids.rx <= 0 || ids.rx == ids.tx || copy_stored(store, ids.rx, ids.rx, curve_colour(curve_dir::rx));
}

bool filter_curves::remove_curve(qint64 szuroid)
{
    return state_.check(work_.exec(QStringLiteral("DELETE FROM tmpberszurokar WHERE szuroid = ?"), {szuroid}));
}

// Changes the live point at the offset or adds one. A marked point is passed over, so setting a
// value at its offset adds a new row beside it and the mark stays. Where two live points share an
// offset, the one with the lowest rid is changed.
bool filter_curves::upsert(qint64 szuroid, qint64 deltahz, double csill, int colour)
{
    auto q = work_.exec(QStringLiteral("SELECT rid FROM tmpberszurokar WHERE szuroid = ? AND deltahz = ? "
                                       "AND NOT coalesce(torolt, 0) ORDER BY rid LIMIT 1"),
                        {szuroid, deltahz});
    // Without the answer a point already there would be added a second time.
    if (!q)
        return state_.failed(q.error());
    if (q->next())
        return state_.check(work_.update(work_def(), {{QStringLiteral("csill"), csill}}, QStringLiteral("rid = ?"), {q->value(0)}));
    // torolt is not given here; the queries read it through coalesce, so a NULL counts as
    // unmarked.
    return state_.check(work_.insert(work_def(), {{QStringLiteral("deltahz"), deltahz},
                                                  {QStringLiteral("csill"), csill},
                                                  {QStringLiteral("szuroid"), szuroid},
                                                  {QStringLiteral("rgbhatter"), colour}}));
}

// A direction that already has a positive id keeps it, so at the save the change goes into that
// stored curve, which other equipment types may name as well; sharing_count tells how many do.
bool filter_curves::set_point(curve_dir d, qint64 deltahz, double csill, bool mirror, curve_ids& ids)
{
    if (ids.of(d) == 0)
        ids.of(d) = temp_id(d);
    const qint64 id = ids.of(d);
    if (!upsert(id, deltahz, csill, curve_colour(d)))
        return false;
    // With mirror, 12500 at 30 dB also sets -12500 to 30 dB. Offset 0 is its own mirror and needs
    // no second write.
    return !mirror || deltahz == 0 || upsert(id, -deltahz, csill, curve_colour(d));
}

// Each refusal comes before the first write to the work table, so a refused choice leaves the
// direction's present curve and id untouched.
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
    if (!q) {
        ui::message(QStringLiteral("Nem tudtam beolvasni a kiválasztott berendezés szűrőkarakterisztikáját:") + QStringLiteral("\r\n")
                        + q.error(),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    if (!q->next()) {
        ui::status(tx ? QStringLiteral("A kiválasztott berendezéshez nincs karakterisztika rögzítve, csak kód!")
                      : QStringLiteral("A kiválasztott berendezéshez nincs Rx karakterisztika rögzítve, csak kód!"),
                   2000, true);
        return false;
    }
    const qint64 own = ids.of(d);
    const qint64 theirs = ids.of(other(d));
    // The old rows go before the new ones arrive, because the new curve can land under the same
    // id, as when one copy replaces another under -1. If the other direction names the same id,
    // its rows are still needed and stay.
    if (own != theirs && !remove_curve(own))
        return false;
    if (chosen_id == theirs) {
        // The other direction's curve is in the work table already: both share it.
        ids.of(d) = chosen_id;
        return true;
    }
    // A shared curve keeps its stored id, so later edits reach the curve of the other type too. A
    // copy goes under the temporary id and receives an id of its own at the save.
    ids.of(d) = share ? chosen_id : temp_id(d);
    return copy_stored(store, chosen_id, ids.of(d), curve_colour(d));
}

// With tx and rx both 57, detaching rx only sets rx to 0, and the rows stay for tx. With rx alone
// on 57, its work rows are deleted first; a failure there keeps the id.
bool filter_curves::detach(curve_dir d, curve_ids& ids)
{
    if (ids.of(d) != ids.of(other(d)) && !remove_curve(ids.of(d)))
        return false;
    ids.of(d) = 0;
    return true;
}

result<QList<curve_point>> filter_curves::read_curve(qint64 szuroid) const
{
    QList<curve_point> out;
    // Id 0 means no curve, so the answer is an empty list without a query.
    if (szuroid == 0)
        return out;
    const outcome read = work_.read(QStringLiteral("SELECT rid, deltahz, csill, szuroid, rgbhatter, coalesce(torolt, 0) FROM tmpberszurokar "
                                                   "WHERE szuroid = ? ORDER BY deltahz, rid"),
                                    {szuroid}, [&out](const db::row_view& row) {
                                        out.append({row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toDouble(),
                                                    row.value(3).toLongLong(), row.value(4).toInt(), row.value(5).toBool()});
                                    });
    if (!read)
        return result<QList<curve_point>>::failure(state_.read_error(read.error()));
    return out;
}

result<QList<curve_point>> filter_curves::points(qint64 szuroid) const
{
    return read_curve(szuroid);
}

// A failure here does not go through state_, so a refused grid edit does not make the table
// incomplete and a save stays possible.
outcome filter_curves::edit_point(qint64 rid, qint64 deltahz, double csill)
{
    // One statement on one row: a refused value or a failed write leaves the row, and the
    // curve, as they were.
    auto r = work_.update(work_def(), {{QStringLiteral("deltahz"), deltahz}, {QStringLiteral("csill"), csill}},
                          QStringLiteral("rid = ?"), {rid});
    if (!r)
        return outcome::failure(r.error());
    // The statement can succeed without matching a row, for instance when the curve was reloaded
    // and the rid is gone; the count tells this apart from a real change.
    if (*r != 1)
        return outcome::failure(QStringLiteral("A pont sora nincs meg a(z) tmpberszurokar munkatáblában."));
    return {};
}

bool filter_curves::mark_point(qint64 rid)
{
    return state_.check(work_.exec(QStringLiteral("UPDATE tmpberszurokar SET torolt = NOT coalesce(torolt, 0) WHERE rid = ?"), {rid}));
}

// A type that names the curve in both directions is one row and counts once. Ids of 0 or below are
// not looked up, since no stored curve has them.
result<int> filter_curves::sharing_count(const db::database& store, qint64 szuroid, qint64 berid)
{
    if (szuroid <= 0)
        return 0;
    auto q = store.exec(QStringLiteral("SELECT count(*) FROM berendezes WHERE berid <> ? AND (szuroid_tx = ? OR szuroid_rx = ?)"),
                        {berid, szuroid, szuroid});
    if (!q)
        return result<int>::failure(q.error());
    return q->next() ? q->value(0).toInt() : 0;
}

// Looks up the same id in both tables. Marked points are left out of the work side, so marking a
// stored point already counts as a difference.
result<bool> filter_curves::differs_from_stored(const db::database& store, qint64 szuroid) const
{
    const auto want = curve_map(work_, QStringLiteral("tmpberszurokar"), szuroid);
    if (!want)
        return result<bool>::failure(state_.read_error(want.error()));
    const auto have = curve_map(store, QStringLiteral("berszurokar"), szuroid);
    if (!have)
        return result<bool>::failure(have.error());
    return !same_curve(*want, *have);
}

// Makes the stored points under stored_id equal to the live work points under work_id. The ids
// differ for a new curve, for example 58 and -1. With stored 0: 0 and 1000: 20, and work 1000: 20
// and 2000: 35, the point at 0 is deleted, 1000 is left alone and 2000 is inserted.
outcome filter_curves::sync(const db::database& store, qint64 stored_id, qint64 work_id) const
{
    if (stored_id <= 0)
        return {};
    // A work table that cannot be read must not count as a curve without points.
    const auto want = curve_map(work_, QStringLiteral("tmpberszurokar"), work_id);
    if (!want)
        return outcome::failure(state_.read_error(want.error()));
    const auto have = curve_map(store, QStringLiteral("berszurokar"), stored_id);
    if (!have)
        return outcome::failure(have.error());
    for (auto it = have->cbegin(); it != have->cend(); ++it)
        if (!want->contains(it.key()))
            if (auto r = store.exec(QStringLiteral("DELETE FROM berszurokar WHERE szuroid = ? AND deltahz = ?"), {stored_id, it.key()}); !r)
                return outcome::failure(r.error());
    for (auto it = want->cbegin(); it != want->cend(); ++it) {
        if (have->contains(it.key())) {
            if (round_cents(have->value(it.key())) == round_cents(it.value()))
                continue;
            auto r = store.update(stored_def(), {{QStringLiteral("csill"), it.value()}},
                                  QStringLiteral("szuroid = ? AND deltahz = ?"), {stored_id, it.key()});
            if (!r)
                return outcome::failure(r.error());
        } else if (auto r = store.insert(stored_def(), {{QStringLiteral("szuroid"), stored_id},
                                                        {QStringLiteral("deltahz"), it.key()},
                                                        {QStringLiteral("csill"), it.value()}});
                   !r) {
            return outcome::failure(r.error());
        }
    }
    return {};
}

// For each temporary id it draws a key, writes it into the equipment row and reads it back, and
// only then writes the points. On failure ok stays false while statements already run remain in
// the caller's transaction, so the caller has to roll back.
filter_curves::store_result filter_curves::store(const db::database& store, const QString& counter_alias, qint64 berid,
                                                 curve_ids ids) const
{
    store_result out{false, ids};
    const auto failed = [&out](const QString& text) {
        ui::message(text, ui::msg_warning, QStringLiteral("Figyelem"));
        return out;
    };
    const QString curve_failed = QStringLiteral("Sikertelen szűrőkarakterisztika mentés!") + QStringLiteral("\r\n");
    for (curve_dir d : {curve_dir::tx, curve_dir::rx}) {
        const qint64 id = ids.of(d);
        if (id >= 0)
            continue;
        const QString field = d == curve_dir::tx ? QStringLiteral("szuroid_tx") : QStringLiteral("szuroid_rx");
        qint64 key = 0;
        const auto shown = read_curve(id);
        if (!shown)
            return failed(curve_failed + shown.error());
        // Marked points do not count, so a new curve whose points are all marked takes no number
        // from the counter, and key stays 0.
        if (std::any_of(shown->begin(), shown->end(), [](const curve_point& p) { return !p.marked; })) {
            key = shell::lastkeydbf_qev(counter_alias, QStringLiteral("SZUROID"));
            if (key <= 0)
                return failed(QStringLiteral("Sikertelen szűrőkarakterisztika ID foglalás!"));
        }
        // A temporary id never reaches the stored row: a new curve without points is none.
        const QString id_failed = d == curve_dir::tx ? QStringLiteral("Sikertelen Tx szűrő azonosító mentés!")
                                                     : QStringLiteral("Sikertelen Rx szűrő azonosító mentés!");
        if (auto r = store.exec(QStringLiteral("UPDATE berendezes SET %1 = ? WHERE berid = ?").arg(db::quote_identifier(field)), {key, berid});
            !r)
            return failed(id_failed + QStringLiteral("\r\n") + r.error());
        // An UPDATE that matches no row is no error, so only reading the field back shows that the
        // row of berid exists and holds the key.
        auto check = store.exec(QStringLiteral("SELECT %1 FROM berendezes WHERE berid = ?").arg(db::quote_identifier(field)), {berid});
        if (!check || !check->next() || check->value(0).toLongLong() != key)
            return failed(check ? id_failed : id_failed + QStringLiteral("\r\n") + check.error());
        out.ids.of(d) = key;
    }
    // Points are read under the old id and written under the new one, because the work rows still
    // carry the temporary id at this stage. A stored id of 0 makes sync return at once.
    if (const outcome synced = sync(store, out.ids.tx, ids.tx); !synced)
        return failed(curve_failed + synced.error());
    // A curve shared by both directions has been written by the transmit call already.
    if (out.ids.rx != out.ids.tx)
        if (const outcome synced = sync(store, out.ids.rx, ids.rx); !synced)
            return failed(curve_failed + synced.error());
    out.ok = true;
    return out;
}

// Only directions that had a temporary id are touched. Going from -1 to 58 moves the rows to 58;
// going from -1 to 0 deletes them, since the save kept no curve and the rows left under -1 would
// mix with the next new one.
bool filter_curves::apply_ids(curve_ids before, curve_ids after)
{
    for (curve_dir d : {curve_dir::tx, curve_dir::rx})
        if (before.of(d) < 0) {
            const auto followed =
                after.of(d) > 0
                    ? work_.exec(QStringLiteral("UPDATE tmpberszurokar SET szuroid = ? WHERE szuroid = ?"), {after.of(d), before.of(d)})
                    : work_.exec(QStringLiteral("DELETE FROM tmpberszurokar WHERE szuroid = ?"), {before.of(d)});
            if (!followed) {
                state_.tell_not_followed(followed.error());
                return false;
            }
        }
    return true;
}

}  // namespace qaltin::station
