/*
 * Edits one antenna record together with its direction patterns and writes both to the registry in
 * a single transaction. The record sits in oantenna, whose five slot fields hold pattern ids,
 * while the points of those patterns sit in the work table tmpscxantirkar: a positive id names a
 * stored pattern, a negative one a pattern known only to the work table, and zero no pattern. The
 * editing methods first give a slot its new id and then release the old one, so points that no
 * slot names leave the work table. Failed work writes are noted in work_state_, which save asks
 * before it trusts the work table. The free functions at the top find an antenna's users and
 * delete or repoint it; they issue several statements and rely on the caller's transaction.
 */
#include "station/antenna/antenna_register.h"

#include "station/rules/registry_rules.h"

#include "shell/app_context.h"
#include "shell/lastkey.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QMap>
#include <QSet>
#include <QtMath>

namespace qaltin::station {

namespace {

const QString t_ant = QStringLiteral("antenna");
const QString t_irkar = QStringLiteral("antennairkar");
const QString t_work = QStringLiteral("tmpscxantirkar");
const QString f_antid = QStringLiteral("antid");
const QString crlf = QStringLiteral("\r\n");

// Red takes the lowest byte and blue the highest, so (255, 128, 128) gives 255 + 32768 + 8388608 =
// 8421631.
constexpr int platform_rgb(int r, int g, int b)
{
    return r + g * 256 + b * 65536;
}

// The autoinc rid records the order of insertion and settles which of two points at one direction
// comes first. The text is parsed once, on the first call, and every later call gets the same
// definition.
const db::table_def& work_def()
{
    static const db::table_def def = parse_table_def(QStringLiteral(
        "table tmpscxantirkar\n  rid I autoinc\n  irany N 5.1\n  csill N 5.1\n  irkarid I\n  rgbhatter I\n"
        "  tag idirany irkarid, irany\n"));
    return def;
}

// Directions and attenuations are compared as whole tenths, because doubles that should be equal
// may differ in their last binary digits: 0.1 + 0.2 and 0.3 both give 3.
qint64 tenths(double v)
{
    return qRound64(v * 10.0);
}

// Direction in tenths of a degree → attenuation; of two points at one direction the first
// in row order counts.
result<QMap<qint64, double>> pattern_map(const db::database& db, const QString& table, qint64 id)
{
    QMap<qint64, double> m;
    // Both tables need a tie-break for equal directions, but each has its own: the work table
    // numbers its rows in rid, the registry table is ordered by SQLite's rowid.
    const QString order = table == t_work ? QStringLiteral("rid") : QStringLiteral("rowid");
    const outcome read =
        db.read(QStringLiteral("SELECT irany, csill FROM %1 WHERE irkarid = ? ORDER BY irany, %2").arg(db::quote_identifier(table), order),
                {id}, [&m](const db::row_view& row) {
                    // QMap::insert overwrites, so without this test the last point of a direction
                    // would win instead of the first.
                    if (!m.contains(tenths(row.value(0).toDouble())))
                        m.insert(tenths(row.value(0).toDouble()), row.value(1).toDouble());
                });
    if (!read)
        return result<QMap<qint64, double>>::failure(read.error());
    return m;
}

// The wording follows the plane, not the slot: slot_vahor shares the text of slot_hor, and
// whatever is neither cross nor horizontal gets the vertical text.
QString key_failure_text(int slot)
{
    const QString head = slot == slot_cross
                             ? QStringLiteral("Nem tudtam elmenteni a keresztpolarizációs karakterisztikát,")
                             : (slot == slot_vahor || slot == slot_hor)
                                   ? QStringLiteral("Nem tudtam elmenteni a vízszintes karakterisztikát,")
                                   : QStringLiteral("Nem tudtam elmenteni a függőleges karakterisztikát,");
    return head + crlf + QStringLiteral("mert nem tudtam új azonosítót kiosztani!");
}

// The plane of a stored antenna that a slot takes its pattern from.
QString source_field(int slot)
{
    // The two VA slots read the plain horizontal and vertical fields of the chosen antenna, so its
    // own irkarid_vahor and irkarid_vaver are never taken over.
    switch (slot) {
    case slot_vahor:
    case slot_hor:
        return QStringLiteral("irkarid_hor");
    case slot_vaver:
    case slot_ver:
        return QStringLiteral("irkarid_ver");
    default:
        return QStringLiteral("irkarid_cross");
    }
}

}  // namespace

// The position in the array is the slot number, and a view number is the slot number plus one, so
// the order must not change. Each temp_id is negative and differs from the others: the sign is how
// save tells a pattern that still needs a key from a stored one.
const std::array<slot_info, antenna_slot_count>& antenna_slots()
{
    static const std::array<slot_info, antenna_slot_count> slots{{
        {QStringLiteral("irkarid_vahor"), QStringLiteral("VAHOR"), QStringLiteral("Bécsi Hor.ir.kar.id: "),
         QStringLiteral("Bécsi ant. a vízsz. síkban"), -1, platform_rgb(255, 255, 255), 470, 60},
        {QStringLiteral("irkarid_vaver"), QStringLiteral("VAVER"), QStringLiteral("Bécsi Ver.ir.kar.id: "),
         QStringLiteral("Bécsi ant. a függ. síkban"), -2, platform_rgb(128, 255, 255), 480, 75},
        {QStringLiteral("irkarid_hor"), QStringLiteral("HOR"), QStringLiteral("Hor.ir.kar.id: "), QStringLiteral("Vízszintes sík"),
         -3, platform_rgb(255, 128, 128), 490, 90},
        {QStringLiteral("irkarid_ver"), QStringLiteral("VER"), QStringLiteral("Ver.ir.kar.id: "), QStringLiteral("Függőleges sík"),
         -4, platform_rgb(128, 128, 255), 505, 110},
        {QStringLiteral("irkarid_cross"), QStringLiteral("CROSS"), QStringLiteral("Cross.ir.kar.id: "),
         QStringLiteral("Keresztpolarizációs csill."), -5, platform_rgb(255, 0, 0), 520, 130},
    }};
    return slots;
}

std::optional<double> parse_number(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !qIsFinite(v))
        return std::nullopt;
    return v;
}

// Users are found by looking for an antid column in the tables present at run time, so a table
// added later is covered without a change here. The antenna table itself and SQLite's own tables
// are passed over. Tables with a count of zero are listed too, so a caller has to look at the
// count.
result<QList<std::pair<QString, qint64>>> antenna_users(const db::database& db, qint64 antid)
{
    QList<std::pair<QString, qint64>> out;
    for (const QString& table : db.tables()) {
        if (table.compare(t_ant, Qt::CaseInsensitive) == 0 || table.startsWith(QStringLiteral("sqlite_"))
            || !db.has_column(table, f_antid))
            continue;
        // A count that cannot be read is no zero: the antenna could be deleted under its users.
        const auto count =
            db::read_value(db, QStringLiteral("SELECT count(*) FROM %1 WHERE antid = ?").arg(db::quote_identifier(table)), {antid}, 0);
        if (!count)
            return result<QList<std::pair<QString, qint64>>>::failure(count.error());
        out.append({table, count->toLongLong()});
    }
    return out;
}

// Counts rows, not tables: three rows in one table and two in another give 5.
result<qint64> antenna_user_count(const db::database& db, qint64 antid)
{
    const auto users = antenna_users(db, antid);
    if (!users)
        return result<qint64>::failure(users.error());
    qint64 total = 0;
    for (const auto& [table, count] : *users)
        total += count;
    return total;
}

// Deletes the antenna and those of its patterns that no other antenna names. An antid without a
// row answers true, since nothing is left to delete. A false may come after some deletes have run,
// so the caller has to roll back.
bool delete_antenna(const db::database& db, qint64 antid)
{
    // The pattern ids are collected before the row goes, because afterwards nothing would tell
    // which patterns it used. Zero means an empty slot, and an id named by several slots is kept
    // once.
    QList<qint64> patterns;
    {
        auto row = db.exec(QStringLiteral("SELECT irkarid_vahor, irkarid_vaver, irkarid_hor, irkarid_ver, irkarid_cross "
                                          "FROM antenna WHERE antid = ?"),
                           {antid});
        if (!row)
            return false;
        if (row->next())
            for (int slot = 0; slot < 5; ++slot)
                if (const qint64 id = row->value(slot).toLongLong(); id > 0 && !patterns.contains(id))
                    patterns << id;
    }
    // The antenna row must go before its patterns: the NOT EXISTS test below looks at the
    // remaining antennas, and this row would otherwise count as a user of its own patterns and
    // keep them.
    if (!db.exec(QStringLiteral("DELETE FROM antenna WHERE antid = ?"), {antid}))
        return false;
    for (qint64 id : patterns)
        if (!db.exec(QStringLiteral("DELETE FROM antennairkar WHERE irkarid = ? AND NOT EXISTS (SELECT 1 FROM antenna "
                                    "WHERE ? IN (irkarid_vahor, irkarid_vaver, irkarid_hor, irkarid_ver, irkarid_cross))"),
                     {id, id}))
            return false;
    return true;
}

bool repoint_and_delete_antenna(const db::database& db, qint64 from, qint64 to)
{
    const auto users = antenna_users(db, from);
    if (!users)
        return false;
    // Tables without users are skipped, so with no users at all the value of the new antid does
    // not matter; remove passes 0 in that case. The users move before the antenna is deleted, and
    // they never name a missing one in between.
    for (const auto& [table, count] : *users)
        if (count > 0 && !db.exec(QStringLiteral("UPDATE %1 SET antid = ? WHERE antid = ?").arg(db::quote_identifier(table)), {to, from}))
            return false;
    return delete_antenna(db, from);
}

antenna_register::antenna_register(registry_session& session)
    : session_(session), pick_(generic_pick_list()), work_state_(t_work)
{
}

// Has to succeed before a record is read, started or edited, since all of these go through work_.
bool antenna_register::create_work_table(const shell::radiokornyezet& env)
{
    return open_work_table(env, work_def(), work_);
}

// A field missing from the record reads as 0, which is the same as no pattern. The slot number is
// not checked and must lie between 0 and antenna_slot_count - 1.
qint64 antenna_register::slot_id(int slot) const
{
    return oantenna.value(antenna_slots()[slot].field).toLongLong();
}

// Changes the record only. The points of the former id stay in the work table until release is
// called with it.
void antenna_register::set_slot_id(int slot, qint64 id)
{
    oantenna.insert(antenna_slots()[slot].field, id);
}

// Copies a stored pattern into the work table under as_id. With as_id equal to stored_id the slot
// edits the stored pattern itself; with a temporary id it gets a copy of its own. Rows are only
// added, so the caller must make sure that as_id has none yet. A failure midway leaves part of the
// points behind, which is why it is noted in work_state_.
bool antenna_register::load_stored(qint64 stored_id, qint64 as_id, int colour)
{
    // Read whole before the work table takes any of it: a pattern is there entire or not at all.
    const auto rows = db::read_all(session_.db(), QStringLiteral("SELECT irany, csill FROM antennairkar WHERE irkarid = ? ORDER BY irany, rowid"),
                                {stored_id});
    if (!rows)
        return work_state_.failed(rows.error());
    for (const QVariantList& row : *rows)
        if (!work_state_.check(work_.insert(work_def(), {{QStringLiteral("irany"), row.value(0)},
                                                         {QStringLiteral("csill"), row.value(1)},
                                                         {QStringLiteral("irkarid"), as_id},
                                                         {QStringLiteral("rgbhatter"), colour}})))
            return false;
    return true;
}

// Answers false only when the antenna row could not be read, and then the record and the work
// table are as before. Once oantenna is replaced the answer is true even if the patterns could not
// be loaded, because the record shown has changed.
bool antenna_register::read(qint64 antid)
{
    const auto antenna = session_.row_or_blank(t_ant, f_antid, antid);
    if (!antenna)
        return tell_read_failure(antenna.error());
    oantenna = *antenna;
    // From here on a failure is the work table's: told by it, and it keeps the save back.
    if (!work_state_.check(work_.exec(QStringLiteral("DELETE FROM tmpscxantirkar"))))
        return true;
    // Slots may name the same pattern, and its points must be loaded once or every direction would
    // appear twice. With 7 in both irkarid_hor and irkarid_ver, slot_hor loads it in its own
    // colour and slot_ver finds it already there.
    QSet<qint64> loaded;
    for (int s = 0; s < antenna_slot_count; ++s) {
        const qint64 id = slot_id(s);
        if (id == 0 || loaded.contains(id))
            continue;
        loaded.insert(id);
        if (id > 0 && !load_stored(id, id, antenna_slots()[s].rgb))
            return true;
    }
    // The work table holds exactly the record's stored patterns again.
    work_state_.mark_complete();
    return true;
}

// A failed lookup of the last key is told to the user and leaves the current record in place.
bool antenna_register::read_last()
{
    const auto last = last_stored_key(session_.db(), t_ant, f_antid);
    if (!last)
        return tell_read_failure(last.error());
    return read(*last);
}

void antenna_register::new_record()
{
    oantenna = session_.blank(t_ant);
    // The table counts as complete only when both statements succeed. If either fails, old points
    // may still be there, and the failure noted in work_state_ is met when the record is saved.
    if (work_state_.check(work_.exec(QStringLiteral("UPDATE tmpscxantirkar SET irkarid = ?"), {discarded_pattern_id}))
        && work_state_.check(work_.exec(QStringLiteral("DELETE FROM tmpscxantirkar WHERE irkarid = ?"), {discarded_pattern_id})))
        work_state_.mark_complete();
}

bool antenna_register::copy_record()
{
    // With antid 0 save inserts a new row. The emptied type makes check_record refuse the copy
    // until the user has entered one.
    oantenna.insert(f_antid, 0);
    oantenna.insert(QStringLiteral("tipus"), QString());
    // The copy's editable patterns become its own at once: editing them can never reach the
    // model's stored points. Slots that shared one pattern share its copy.
    QMap<qint64, qint64> copied;
    // Only the slots that set_point can edit get copies; the two VA slots go on naming the stored
    // patterns. With 7 in both slot_hor and slot_ver, slot_hor copies 7 to its temp_id -3, and
    // slot_ver then finds 7 in the map and takes -3 as well.
    for (int s : {slot_hor, slot_ver, slot_cross}) {
        const qint64 id = slot_id(s);
        if (id <= 0)
            continue;
        if (!copied.contains(id)) {
            const qint64 temp = antenna_slots()[s].temp_id;
            // Rows left under the temporary id from earlier editing are removed first, or they
            // would mix with the copied points.
            if (!work_state_.check(work_.exec(QStringLiteral("DELETE FROM tmpscxantirkar WHERE irkarid = ?"), {temp}))
                || !work_state_.check(work_.exec(QStringLiteral("INSERT INTO tmpscxantirkar (irany, csill, irkarid, rgbhatter) "
                                                                "SELECT irany, csill, ?, ? FROM tmpscxantirkar WHERE irkarid = ? "
                                                                "ORDER BY irany, rid"),
                                                 {temp, antenna_slots()[s].rgb, id})))
                return false;
            copied.insert(id, temp);
        }
        set_slot_id(s, copied.value(id));
        // While a later slot still names the old id this deletes nothing. The last slot to leave
        // it removes its points, unless a VA slot still uses them.
        if (!release(id))
            return false;
    }
    return true;
}

namespace {

// The work rows a query of (rid, irany, csill, irkarid, rgbhatter) answers.
result<QList<antenna_point>> read_points(const db::database& work, const QString& statement, const QVariantList& binds)
{
    QList<antenna_point> out;
    const outcome read = work.read(statement, binds, [&out](const db::row_view& row) {
        out.append({row.value(0).toLongLong(), row.value(1).toDouble(), row.value(2).toDouble(), row.value(3).toLongLong(),
                    row.value(4).toInt()});
    });
    if (!read)
        return result<QList<antenna_point>>::failure(read.error());
    return out;
}

}  // namespace

result<QList<antenna_point>> antenna_register::read_pattern(qint64 irkarid) const
{
    return read_points(work_,
                       QStringLiteral("SELECT rid, irany, csill, irkarid, rgbhatter FROM tmpscxantirkar WHERE irkarid = ? ORDER BY irany, rid"),
                       {irkarid});
}

// Differs from read_pattern only in passing a failure through work_state_, which words it for the
// user; save calls read_pattern and does that step itself.
result<QList<antenna_point>> antenna_register::points(qint64 irkarid) const
{
    const auto read = read_pattern(irkarid);
    if (!read)
        return result<QList<antenna_point>>::failure(work_state_.read_error(read.error()));
    return read;
}

// Sorting by id keeps the points of one pattern together, with the temporary patterns ahead of the
// stored ones because their ids are negative.
result<QList<antenna_point>> antenna_register::all_points() const
{
    const auto read = read_points(
        work_, QStringLiteral("SELECT rid, irany, csill, irkarid, rgbhatter FROM tmpscxantirkar ORDER BY irkarid, irany, rid"), {});
    if (!read)
        return result<QList<antenna_point>>::failure(work_state_.read_error(read.error()));
    return read;
}

// Turns view 1 to 5 into slot 0 to 4. The answer 0 stands for a view out of range, an empty slot,
// a pattern without points and a failed read alike.
qint64 antenna_register::first_row_of_view(int view) const
{
    if (view < 1 || view > antenna_slot_count)
        return 0;
    const qint64 id = slot_id(view - 1);
    if (id == 0)
        return 0;
    // Asked after the grid's own read, which tells a failure.
    const auto p = points(id);
    return !p || p->isEmpty() ? 0 : p->first().rid;
}

// A failure is kept apart from "no rows": save drops a temporary pattern without rows, so a read
// error taken for emptiness would lose the pattern.
result<bool> antenna_register::has_rows(qint64 irkarid) const
{
    auto q = work_.exec(QStringLiteral("SELECT 1 FROM tmpscxantirkar WHERE irkarid = ? LIMIT 1"), {irkarid});
    if (!q)
        return result<bool>::failure(work_state_.read_error(q.error()));
    return q->next();
}

// Must be called after the slot has received its new id; before that the slot itself still names
// the old one and nothing would be deleted. For the same reason, assigning a slot the pattern it
// already has keeps the points.
bool antenna_register::release(qint64 previous)
{
    if (previous == 0)
        return true;
    for (int s = 0; s < antenna_slot_count; ++s)
        if (slot_id(s) == previous)
            return true;
    return work_state_.check(work_.exec(QStringLiteral("DELETE FROM tmpscxantirkar WHERE irkarid = ?"), {previous}));
}

// Keeps one point per tenth of a degree: a point already at that direction is changed in place and
// keeps its rid and colour, otherwise a new one is added.
bool antenna_register::upsert(qint64 irkarid, double irany, double csill, int colour)
{
    auto q = work_.exec(QStringLiteral("SELECT rid FROM tmpscxantirkar WHERE irkarid = ? AND CAST(round(irany * 10) AS INTEGER) = ? "
                                       "ORDER BY rid LIMIT 1"),
                        {irkarid, tenths(irany)});
    // Without the answer a point already there would be added a second time.
    if (!q)
        return work_state_.failed(q.error());
    if (q->next())
        return work_state_.check(work_.update(work_def(), {{QStringLiteral("irany"), irany}, {QStringLiteral("csill"), csill}},
                                              QStringLiteral("rid = ?"), {q->value(0)}));
    return work_state_.check(work_.insert(work_def(), {{QStringLiteral("irany"), irany},
                                                       {QStringLiteral("csill"), csill},
                                                       {QStringLiteral("irkarid"), irkarid},
                                                       {QStringLiteral("rgbhatter"), colour}}));
}

namespace {

std::optional<double> checked_attenuation(const QString& text)
{
    const auto v = parse_number(text);
    // The limits apply to the rounded value, and the rounded value is what is returned: 999.94
    // becomes 9999 tenths and is taken as 999.9, while 999.96 becomes 10000 and is refused.
    if (!v || tenths(*v) < -999 || tenths(*v) > 9999) {
        ui::message(QStringLiteral("Hibás csillapítás érték: >") + text.trimmed() + QStringLiteral("<") + crlf
                        + QStringLiteral("A csillapítás -99.9 és 999.9 dB közötti szám lehet."),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return std::nullopt;
    }
    return tenths(*v) / 10.0;
}

}  // namespace

// Views 3 to 5 are the editable ones. The point is written to whatever pattern the slot names, so
// when that id is shared the other slots show the change too, and when it is a stored one save
// carries it into the registry.
bool antenna_register::set_point(int view, const QString& irany_text, const QString& csill_text, bool symmetric)
{
    if (view == 1 || view == 2) {
        ui::message(QStringLiteral("Antenna bécsi kódja szerinti karakterisztikát nem lehet szerkeszteni") + crlf
                        + QStringLiteral("csak ott, ahol ez az antenna neve. Jelölj ki másik nézetet a választó gombbal!"),
                    ui::msg_warning, QStringLiteral("Bocsika"));
        return false;
    }
    if (view < 3 || view > 5) {
        ui::message(QStringLiteral("Jelöljön ki másik nézetet vagy ha probléma van, szóljon a fejlesztőnek!"), ui::msg_warning,
                    QStringLiteral("Bocsika"));
        return false;
    }
    const auto irany = parse_number(irany_text);
    // Rounding comes before the range test here as well: 359.96 rounds to 3600 and is refused,
    // while -0.04 rounds to 0 and is accepted.
    if (!irany || tenths(*irany) < 0 || tenths(*irany) >= 3600) {
        ui::message(QStringLiteral("Hibás irány érték: >") + irany_text.trimmed() + QStringLiteral("<") + crlf
                        + QStringLiteral("Az irány 0 és 360 fok közötti szám lehet (a 360 már nem)."),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    const auto csill = checked_attenuation(csill_text);
    if (!csill)
        return false;
    const int slot = view - 1;
    // An empty slot gets its temporary id before the first point is written, because 0 means no
    // pattern and cannot own rows.
    if (slot_id(slot) == 0)
        set_slot_id(slot, antenna_slots()[slot].temp_id);
    const qint64 id = slot_id(slot);
    const qint64 dir = tenths(*irany);
    if (!upsert(id, dir / 10.0, *csill, antenna_slots()[slot].rgb))
        return false;
    // The mirror of 30.0 degrees is (3600 - 300) / 10 = 330.0. Directions 0 and 180 are left out:
    // the mirror of 180 is itself, and that of 0 would be 360, which is outside the range.
    if (symmetric && dir != 0 && dir != 1800)
        return upsert(id, (3600 - dir) / 10.0, *csill, antenna_slots()[slot].rgb);
    return true;
}

bool antenna_register::edit_attenuation(qint64 rid, const QString& csill_text)
{
    const auto csill = checked_attenuation(csill_text);
    if (!csill)
        return false;
    // One statement on one row: a failure leaves the row, and the pattern, as they were.
    auto r = work_.update(work_def(), {{QStringLiteral("csill"), *csill}}, QStringLiteral("rid = ?"), {rid});
    if (!r) {
        work_state_.tell_unchanged(r.error());
        return false;
    }
    // False also covers a rid that is no longer in the work table, where no row was changed.
    return *r == 1;
}

// The callers take an answer of zero or below as no choice, which includes the -1 given when no
// pick list is set.
qint64 antenna_register::pick_antenna(const QString& search) const
{
    pick_request req = session_.pick_in(t_ant, f_antid, QStringLiteral("nev"));
    req.search = search;
    req.shown = {QStringLiteral("nev"), QStringLiteral("tipus")};
    return pick_ ? pick_(req) : -1;
}

// An empty answer means that nothing was chosen or that the antenna could not be read, and the
// slot must then stay as it is. A value of 0 is a real answer: the chosen antenna has no pattern
// in that plane.
std::optional<qint64> antenna_register::chosen_pattern(int slot) const
{
    const qint64 chosen = pick_antenna(QString());
    if (chosen <= 0)
        return std::nullopt;
    const auto row = session_.read_row(t_ant, f_antid, chosen);
    if (!row) {
        tell_read_failure(row.error());
        return std::nullopt;
    }
    if (!*row)
        return std::nullopt;
    return (*row)->value(source_field(slot)).toLongLong();
}

// Makes the slot share the stored pattern of another antenna instead of copying it, so later edits
// reach that antenna as well; import_pattern is the way to get a separate copy.
bool antenna_register::assign_pattern(int slot)
{
    const auto chosen = chosen_pattern(slot);
    if (!chosen)
        return false;
    const qint64 id = *chosen;
    const qint64 previous = slot_id(slot);
    set_slot_id(slot, id);
    if (!release(previous))
        return false;
    if (id <= 0)
        return true;
    const auto there = has_rows(id);
    if (!there)
        return work_state_.failed(there.error());
    // If another slot already brought this pattern in, its rows are used as they stand. Loading
    // them again would double the points and bring the stored values back beside edited ones.
    return *there || load_stored(id, id, antenna_slots()[slot].rgb);
}

bool antenna_register::import_pattern(int slot)
{
    const auto chosen = chosen_pattern(slot);
    if (!chosen)
        return false;
    const qint64 source = *chosen;
    const qint64 temp = antenna_slots()[slot].temp_id;
    const qint64 previous = slot_id(slot);
    // When the slot already held its temporary id, release finds that id still in use and keeps
    // the rows, so the delete below is needed to clear them.
    set_slot_id(slot, temp);
    if (!release(previous))
        return false;
    // The slot's own earlier copy gives way to the new one.
    if (!work_state_.check(work_.exec(QStringLiteral("DELETE FROM tmpscxantirkar WHERE irkarid = ?"), {temp})))
        return false;
    // When the chosen antenna has no pattern in this plane, the slot is left with a temporary id
    // and no points, which save stores as 0.
    return source <= 0 || load_stored(source, temp, antenna_slots()[slot].rgb);
}

bool antenna_register::clear_slot(int slot)
{
    const qint64 previous = slot_id(slot);
    set_slot_id(slot, 0);
    return release(previous);
}

// Only a stored pattern can be shared between the planes. A temporary one does not qualify until
// save has given it a key, and slots other than the horizontal and vertical ones have no
// counterpart.
bool antenna_register::other_plane_available(int slot) const
{
    if (slot == slot_hor)
        return slot_id(slot_ver) >= 1;
    if (slot == slot_ver)
        return slot_id(slot_hor) >= 1;
    return false;
}

bool antenna_register::same_as_other_plane(int slot)
{
    if (!other_plane_available(slot))
        return false;
    const qint64 previous = slot_id(slot);
    // Only the id is copied. The other slot's points are already in the work table under it, so
    // nothing is loaded, and from now on an edit in either plane shows in both.
    set_slot_id(slot, slot_id(slot == slot_hor ? slot_ver : slot_hor));
    return release(previous);
}

bool antenna_register::replace_with_rows(int slot, const QList<std::pair<double, double>>& rows)
{
    const qint64 previous = slot_id(slot);
    // The slot is emptied first so that release can drop the old points even when they stood under
    // the slot's own temporary id.
    set_slot_id(slot, 0);
    if (!release(previous))
        return false;
    set_slot_id(slot, antenna_slots()[slot].temp_id);
    if (!work_state_.check(work_.exec(QStringLiteral("DELETE FROM tmpscxantirkar WHERE irkarid = ?"), {antenna_slots()[slot].temp_id})))
        return false;
    return add_rows(slot, rows);
}

// Appends to what the temporary id already holds. Unlike set_point it neither checks ranges nor
// merges equal directions, so the caller must hand over finished values.
bool antenna_register::add_rows(int slot, const QList<std::pair<double, double>>& rows)
{
    const slot_info& info = antenna_slots()[slot];
    set_slot_id(slot, info.temp_id);
    for (const auto& [irany, csill] : rows)
        if (!work_state_.check(work_.insert(work_def(), {{QStringLiteral("irany"), irany},
                                                         {QStringLiteral("csill"), csill},
                                                         {QStringLiteral("irkarid"), info.temp_id},
                                                         {QStringLiteral("rgbhatter"), info.rgb}})))
            return false;
    return true;
}

// Counts the other antennas that name the pattern; one that uses it in several slots counts once.
// With antid 0 no stored antenna is left out, which is what save needs for a record that has no
// row yet.
result<int> antenna_register::sharing_count(qint64 irkarid, qint64 antid) const
{
    if (irkarid <= 0)
        return 0;
    const auto count = db::read_value(session_.db(),
                                      QStringLiteral("SELECT count(*) FROM antenna WHERE antid <> ? AND (irkarid_vahor = ? OR "
                                                     "irkarid_vaver = ? OR irkarid_hor = ? OR irkarid_ver = ? OR irkarid_cross = ?)"),
                                      {antid, irkarid, irkarid, irkarid, irkarid, irkarid}, 0);
    if (!count)
        return result<int>::failure(count.error());
    return count->toInt();
}

result<bool> antenna_register::differs_from_stored(qint64 irkarid) const
{
    const auto want = pattern_map(work_, t_work, irkarid);
    if (!want)
        return result<bool>::failure(work_state_.read_error(want.error()));
    const auto have = pattern_map(session_.db(), t_irkar, irkarid);
    if (!have)
        return result<bool>::failure(have.error());
    // Once the sizes are equal, a walk in one direction is enough: if every direction wanted is
    // also stored, no stored one can be left over.
    if (want->size() != have->size())
        return true;
    for (auto it = want->cbegin(); it != want->cend(); ++it)
        if (!have->contains(it.key()) || tenths(have->value(it.key())) != tenths(it.value()))
            return true;
    return false;
}

outcome antenna_register::sync_pattern(qint64 stored_id) const
{
    const db::database& db = session_.db();
    // A work table that cannot be read must not count as a pattern without points.
    const auto want = pattern_map(work_, t_work, stored_id);
    if (!want)
        return outcome::failure(work_state_.read_error(want.error()));
    const auto have = pattern_map(db, t_irkar, stored_id);
    if (!have)
        return outcome::failure(have.error());
    // This loop handles the points to delete or change, the next one those to add. Both walk maps
    // read beforehand, so the writes cannot disturb them.
    for (auto it = have->cbegin(); it != have->cend(); ++it) {
        if (!want->contains(it.key())) {
            if (auto r = db.exec(QStringLiteral("DELETE FROM antennairkar WHERE irkarid = ? AND CAST(round(irany * 10) AS INTEGER) = ?"),
                                 {stored_id, it.key()});
                !r)
                return outcome::failure(r.error());
        } else if (tenths(want->value(it.key())) != tenths(it.value())) {
            auto r = db.update(session_.def(t_irkar), {{QStringLiteral("csill"), want->value(it.key())}},
                               QStringLiteral("irkarid = ? AND CAST(round(irany * 10) AS INTEGER) = ?"), {stored_id, it.key()});
            if (!r)
                return outcome::failure(r.error());
        }
    }
    for (auto it = want->cbegin(); it != want->cend(); ++it)
        if (!have->contains(it.key()))
            if (auto r = db.insert(session_.def(t_irkar), {{QStringLiteral("irkarid"), stored_id},
                                                           {QStringLiteral("irany"), it.key() / 10.0},
                                                           {QStringLiteral("csill"), it.value()}});
                !r)
                return outcome::failure(r.error());
    return {};
}

// Stops at the first field that fails, so the user deals with one at a time. focus_field may be
// null and is written only on refusal.
bool antenna_register::check_record(const QVariantMap& record, QString* focus_field)
{
    auto refuse = [&](const QString& text, const QString& field) {
        ui::message(text, ui::msg_warning, QStringLiteral("Adathiány!"));
        if (focus_field)
            *focus_field = field;
        return false;
    };
    if (field_text(record, QStringLiteral("nev")).isEmpty())
        return refuse(QStringLiteral("Nem lehet üres az antenna név mező!"), QStringLiteral("nev"));
    if (field_text(record, QStringLiteral("tipus")).isEmpty())
        return refuse(QStringLiteral("Nem lehet üres az antenna típusa mező!"), QStringLiteral("tipus"));
    if (!rules::qev_check_antpolar(record.value(QStringLiteral("polar")).toString(), QStringLiteral("w"), QStringLiteral("A")).ok) {
        if (focus_field)
            *focus_field = QStringLiteral("polar");
        return false;
    }
    return true;
}

bool antenna_register::save(const shell::dolgozo& worker, QString* focus_field)
{
    if (!shell::check_modify_right(worker) || !check_record(oantenna, focus_field))
        return false;
    // The patterns are written from the work table: one that missed a write would store them
    // incomplete.
    if (!work_state_.ready_for_save(QStringLiteral("az antenna adatait")))
        return false;
    const db::database& db = session_.db();
    const auto not_saved = [](const QString& detail) {
        ui::message(QStringLiteral("Nem sikerült elmenteni az antenna adatait") + crlf + detail, ui::msg_warning,
                    QStringLiteral("Mentési hiba"));
        return false;
    };
    const qint64 id = key();
    bool is_new = id <= 0;
    // An antenna that cannot be looked up is not taken for a deleted one.
    const auto stored = is_new ? result<bool>(false) : session_.has_row(t_ant, f_antid, id);
    if (!stored)
        return not_saved(stored.error());
    // The row was deleted after it had been loaded. A Yes turns the save into an insert under a
    // new number; any other answer leaves without storing.
    if (!is_new && !*stored) {
        const int answer = ui::message(QStringLiteral("Nem található ilyen azonosítóval rendelkező antenna bejegyzés!") + crlf
                                           + QStringLiteral("Igen- Új számon rögzítem,  Nem- Kilépek a rögzítésből."),
                                       ui::mb_icon_warning + ui::mb_yes_no, QStringLiteral("Megerősítés"), 25000);
        if (answer != ui::id_yes)
            return false;
        is_new = true;
    }
    // A stored pattern that other antennas name changes for them too: the user hears of it.
    QSet<qint64> asked;
    // The questions come before the transaction is opened, so the registry is not held while a
    // message waits for an answer. A pattern used by several slots is asked about once, and one
    // whose points are unchanged not at all.
    for (int s : {slot_hor, slot_ver, slot_cross}) {
        const qint64 pattern = slot_id(s);
        if (pattern <= 0 || asked.contains(pattern))
            continue;
        asked.insert(pattern);
        const auto others = sharing_count(pattern, is_new ? 0 : id);
        if (!others)
            return not_saved(others.error());
        if (*others == 0)
            continue;
        const auto differs = differs_from_stored(pattern);
        if (!differs)
            return not_saved(differs.error());
        if (*differs
            && ui::message(QStringLiteral("A(z) %1 azonosítójú iránykarakterisztikát még %2 másik antenna is használja,")
                                   .arg(pattern)
                                   .arg(*others)
                               + crlf + QStringLiteral("a módosítás azokra is vonatkozni fog.") + crlf
                               + QStringLiteral("Folytatod a mentést?"),
                           ui::msg_question, QStringLiteral("Megerősítés"))
                   != ui::id_yes)
            return false;
    }

    const QString lock_failed =
        QStringLiteral("Nem tudtam a módosult antenna adatokat elmenteni sikertelen zárolási művelet miatt!");
    db::transaction tx(db);
    if (!tx.active()) {
        // The engine's reason after the lock's message: a read-only or damaged file is no lock.
        ui::message(lock_failed + crlf + tx.error(), ui::msg_warning, QStringLiteral("Mentési hiba"));
        return false;
    }
    // Temporary ids become counter keys before the row is written, so the row never holds
    // one; a temporary pattern without points is no pattern.
    QMap<qint64, qint64> keys;
    // Maps each temporary id to its new key. Slots sharing -3 get one key between them, so the
    // pattern stays shared in the registry. A temporary id without points maps to 0, and the
    // antenna is then stored with an empty slot.
    for (int s = 0; s < antenna_slot_count; ++s) {
        const qint64 temp = slot_id(s);
        if (temp >= 0 || keys.contains(temp))
            continue;
        const auto there = has_rows(temp);
        if (!there)
            return not_saved(there.error());
        qint64 k = 0;
        if (*there) {
            k = shell::lastkeydbf_qev(session_.prefix() + QStringLiteral("lastkeydbf"), QStringLiteral("IRKARID"));
            if (k < 1) {
                ui::message(key_failure_text(s), ui::msg_warning, QStringLiteral("Figyelem"));
                return false;
            }
        }
        keys.insert(temp, k);
    }
    // The keys go into a copy, so a save that fails before the commit leaves oantenna with its
    // temporary ids, still matching the work table, and can be tried again. antid is taken out
    // because an insert creates it and an update must not touch it.
    QVariantMap values = oantenna;
    values.remove(f_antid);
    for (int s = 0; s < antenna_slot_count; ++s)
        if (slot_id(s) < 0)
            values.insert(antenna_slots()[s].field, keys.value(slot_id(s)));
    qint64 saved_id = id;
    if (is_new) {
        auto r = db.insert(session_.def(t_ant), values);
        if (!r || *r <= 0) {
            ui::message(QStringLiteral("Nem sikerült elmenteni az antenna adatait") + (r ? QString() : crlf + r.error()),
                        ui::msg_warning, QStringLiteral("Mentési hiba"));
            return false;
        }
        saved_id = *r;
    } else {
        auto r = db.update(session_.def(t_ant), values, QStringLiteral("antid = ?"), {id});
        // An update that runs but changes no row means that the antenna is gone by now; this too
        // counts as a failed save.
        if (!r || *r != 1) {
            ui::message(r ? lock_failed : lock_failed + crlf + r.error(), ui::msg_warning, QStringLiteral("Mentési hiba"));
            return false;
        }
    }
    // Temporary patterns are written in full under their new keys, stored ones are only brought up
    // to date. The set keeps a pattern shared by several slots from being inserted twice.
    QSet<qint64> done;
    for (int s = 0; s < antenna_slot_count; ++s) {
        const qint64 pattern = slot_id(s);
        if (pattern == 0 || done.contains(pattern))
            continue;
        done.insert(pattern);
        if (pattern < 0) {
            const qint64 k = keys.value(pattern);
            if (k <= 0)
                continue;
            const auto pts = read_pattern(pattern);
            if (!pts)
                return not_saved(work_state_.read_error(pts.error()));
            for (const antenna_point& p : *pts)
                if (auto r = db.insert(session_.def(t_irkar), {{QStringLiteral("irkarid"), k},
                                                               {QStringLiteral("irany"), p.irany},
                                                               {QStringLiteral("csill"), p.csill}});
                    !r)
                    return not_saved(r.error());
        } else if (const outcome synced = sync_pattern(pattern); !synced) {
            return not_saved(synced.error());
        }
    }
    if (!tx.commit())
        return not_saved(tx.error());
    // From here on the registry already holds the data, and what follows only brings the record
    // and the work table up to the stored state. That is why no later step answers false.
    oantenna.insert(f_antid, saved_id);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const auto followed =
            it.value() > 0 ? work_.exec(QStringLiteral("UPDATE tmpscxantirkar SET irkarid = ? WHERE irkarid = ?"), {it.value(), it.key()})
                           : work_.exec(QStringLiteral("DELETE FROM tmpscxantirkar WHERE irkarid = ?"), {it.key()});
        // The saved rows are the truth: a work table that did not take the new keys is read
        // again from them, or the next save would store the patterns a second time.
        if (!followed) {
            work_state_.tell_not_followed(followed.error());
            read(saved_id);
            return true;
        }
    }
    // The slots follow last, after the work rows have moved. If -3 became 812, the rows now stand
    // under 812 and the slot must name it, so that the next save updates this pattern instead of
    // asking for another key.
    for (int s = 0; s < antenna_slot_count; ++s)
        if (slot_id(s) < 0)
            set_slot_id(s, keys.value(slot_id(s)));
    return true;
}

bool antenna_register::remove(const shell::dolgozo& worker)
{
    if (!shell::check_modify_right(worker))
        return false;
    if (ui::message(QStringLiteral("Biztosan törölni szeretnéd ezt az antennát?"), ui::msg_question, QStringLiteral("Figyelem"))
        != ui::id_yes)
        return false;
    const qint64 id = key();
    // A record that was never saved has no row to look for; it goes straight to the "not found"
    // message without a query.
    const auto stored = id > 0 ? session_.has_row(t_ant, f_antid, id) : result<bool>(false);
    if (!stored) {
        ui::message(QStringLiteral("Nem sikerült törölni az antennát!") + crlf + stored.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    if (!*stored) {
        ui::message(QStringLiteral("Nem találom a törölni kívánt antennát!"), ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    const db::database& db = session_.db();
    const auto users = antenna_user_count(db, id);
    if (!users) {
        ui::message(QStringLiteral("Nem sikerült törölni az antennát!") + crlf + users.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    const qint64 total = *users;
    // Stays 0 only when the antenna has no users; otherwise each path that goes on has set it to
    // an existing antenna other than the one being deleted.
    qint64 replacement = 0;
    if (total > 0) {
        if (ui::message(QStringLiteral("Az antennát eddig ") + QString::number(total) + QStringLiteral(" darab rekordhoz csatoltad.")
                            + crlf + QStringLiteral("Csak akkor törölheted, ha másik antennát jelölsz ki helyette.") + crlf
                            + QStringLiteral("Szeretnéd most kijelölni az új antennát, a régit pedig törölni?"),
                        ui::msg_question, QStringLiteral("Megerősítés kérés"))
            != ui::id_yes)
            return false;
        replacement = pick_antenna(field_text(oantenna, QStringLiteral("nev")) + oantenna.value(QStringLiteral("tipus")).toString());
        if (replacement <= 0) {
            ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
            return false;
        }
        // The antenna being deleted cannot stand in for itself: its users would point nowhere.
        const auto other = session_.has_row(t_ant, f_antid, replacement);
        if (!other) {
            ui::message(QStringLiteral("Nem sikerült törölni az antennát!") + crlf + other.error(), ui::msg_warning,
                        QStringLiteral("Figyelem"));
            return false;
        }
        if (replacement == id || !*other) {
            ui::message(QStringLiteral("A törlendő antenna helyett egy másik, létező antennát kell kijelölni!") + crlf
                            + QStringLiteral("Nem történt törlés!"),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            return false;
        }
    }
    db::transaction tx(db);
    // The terms run from left to right and stop at the first failure, so the commit is reached
    // only when every user has been moved and the antenna deleted.
    if (!tx.active() || !repoint_and_delete_antenna(db, id, replacement) || !tx.commit()) {
        ui::message(QStringLiteral("Nem sikerült törölni az antennát!") + crlf + db.last_error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    // The deleted record must not stay in the editor: its key no longer exists, and a save would
    // offer to store it again under a new number.
    step(1);
    return true;
}

void antenna_register::step(int step)
{
    // The tag nevtipus: the name, then the type.
    step_in(session_.db(), {t_ant, f_antid, QStringLiteral("nev"), QStringLiteral("tipus")}, step);
}

}  // namespace qaltin::station
