/*
 * Keeps one equipment type in memory with its antenna and its two filter curves, and carries it to
 * and from the registry. oberendezes and oberantenna hold the rows; the curves are edited in the
 * work table curves_, while the type's row holds just their ids, so each curve edit ends by
 * writing the ids back with set_ids(). save() asks its questions first, then stores row and curves
 * in one transaction and takes over the new ids after the commit. remove() settles whether a
 * replacement is needed, and delete_row() does the deleting.
 */
#include "station/registers/berendezes_logic.h"

#include "shell/app_context.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QtMath>

namespace qaltin::station {

namespace {

const QString t_ber = QStringLiteral("berendezes");
const QString f_berid = QStringLiteral("berid");
const QString lock_failed = QStringLiteral("Nem tudtam a módosult berendezés adatokat elmenteni sikertelen zárolási művelet miatt!");

double num(const QVariantMap& r, const QString& f)
{
    return r.value(f).toDouble();
}

}  // namespace

// Odd is a value above -90.0 or one from -998.0 to -160.0. In whole tenths -95.5 becomes -955 and
// passes, -89.9 becomes -899 and is odd, and so is -160.0 with -1600; -999.9 becomes -9999, below
// the second range, and passes. Rounding first keeps a value with one decimal from falling on the
// wrong side of a limit through its binary form.
bool sensitivity_odd(double dbw)
{
    const qint64 tenths = qRound64(dbw * 10.0);
    return tenths > -900 || (tenths >= -9980 && tenths <= -1600);
}

berendezes_register::berendezes_register(registry_session& session) : session_(session), pick_(generic_pick_list()) {}

bool berendezes_register::create_work_table(const shell::radiokornyezet& env)
{
    const outcome made = curves_.create(env);
    if (made)
        return true;
    ui::message(QStringLiteral("Nem tudtam megnyitni az átmenti táblát a karakterisztika részére, ezért kilépek!") + shell::str_crlf
                    + made.error(),
                ui::msg_warning, QStringLiteral("Figyelem"), 15000);
    return false;
}

bool berendezes_register::read(qint64 berid)
{
    // Both rows are read before either is shown: a type without its antenna is none.
    const auto type = session_.row_or_blank(t_ber, f_berid, berid);
    if (!type)
        return tell_read_failure(type.error());
    const auto antenna =
        session_.row_or_blank(QStringLiteral("antenna"), QStringLiteral("antid"), type->value(QStringLiteral("antid")).toLongLong());
    if (!antenna)
        return tell_read_failure(antenna.error());
    // Assigned before load(), because ids() reads the curve ids out of oberendezes. Up to this
    // point a failed read has changed nothing of the record in memory.
    oberendezes = *type;
    oberantenna = *antenna;
    // A curve that could not be loaded is told by the work table and keeps the save back.
    curves_.load(session_.db(), ids());
    return true;
}

bool berendezes_register::read_last()
{
    const auto last = last_stored_key(session_.db(), t_ber, f_berid);
    if (!last)
        return tell_read_failure(last.error());
    return read(*last);
}

void berendezes_register::new_record()
{
    oberendezes = session_.blank(t_ber);
    oberantenna = session_.blank(QStringLiteral("antenna"));
    curves_.clear();
}

// Key 0 makes save() insert a new row. The antenna and the curve ids stay, so the copy names the
// same curves as its original; if such a curve is changed while still shared, save() finds its
// other users and asks.
void berendezes_register::copy_record()
{
    oberendezes.insert(f_berid, 0);
    oberendezes.insert(QStringLiteral("tipus"), QString());
    oberendezes.insert(QStringLiteral("nev"), QString());
    ui::status(QStringLiteral("Új berendezés felvitel az előző adatai alapján."), 2000, true);
}

bool berendezes_register::set_antenna(qint64 antid)
{
    const auto antenna = session_.row_or_blank(QStringLiteral("antenna"), QStringLiteral("antid"), antid);
    if (!antenna)
        return tell_read_failure(antenna.error());
    oberantenna = *antenna;
    // The id comes from the row that was read, not from the argument, so the type names the same
    // antenna that oberantenna holds.
    oberendezes.insert(QStringLiteral("antid"), oberantenna.value(QStringLiteral("antid")).toLongLong());
    return true;
}

curve_ids berendezes_register::ids() const
{
    return {oberendezes.value(QStringLiteral("szuroid_tx")).toLongLong(),
            oberendezes.value(QStringLiteral("szuroid_rx")).toLongLong()};
}

void berendezes_register::set_ids(curve_ids ids)
{
    oberendezes.insert(QStringLiteral("szuroid_tx"), ids.tx);
    oberendezes.insert(QStringLiteral("szuroid_rx"), ids.rx);
}

bool berendezes_register::set_point(curve_dir d, qint64 deltahz, double csill, bool mirror)
{
    // The ids travel in a local copy and are put back whatever the call returns, so the row
    // follows what the work table did with them. take_over() and detach() work the same way.
    curve_ids i = ids();
    const bool done = curves_.set_point(d, deltahz, csill, mirror, i);
    set_ids(i);
    return done;
}

bool berendezes_register::take_over(curve_dir d, bool share)
{
    pick_request req = session_.pick_in(t_ber, f_berid, QStringLiteral("tipus"));
    req.shown = {QStringLiteral("tipus")};
    const qint64 chosen = pick_ ? pick_(req) : -1;
    if (chosen <= 0)
        return false;
    const auto row = session_.read_row(t_ber, f_berid, chosen);
    if (!row)
        return tell_read_failure(row.error());
    // The chosen row may be gone by the time it is read; nothing is taken over then, and no
    // message is shown.
    if (!*row)
        return false;
    const qint64 curve =
        (*row)->value(d == curve_dir::tx ? QStringLiteral("szuroid_tx") : QStringLiteral("szuroid_rx")).toLongLong();
    curve_ids i = ids();
    const bool done = curves_.take_over(session_.db(), d, curve, share, i);
    set_ids(i);
    return done;
}

bool berendezes_register::detach(curve_dir d)
{
    curve_ids i = ids();
    const bool done = curves_.detach(d, i);
    set_ids(i);
    return done;
}

// Fills two receiver fields from the transmitter's value, but only where they are still 0, so
// entered values stay. With 12.5 the bandwidth becomes 12.5 and `rxvedelem` 12, since 12.5 is
// below 13; with 25 they become 25 and 8.
void berendezes_register::txsavsz_left()
{
    const double tx = num(oberendezes, QStringLiteral("txsavszkhz"));
    if (num(oberendezes, QStringLiteral("rxsavszkhz")) == 0)
        oberendezes.insert(QStringLiteral("rxsavszkhz"), tx);
    if (num(oberendezes, QStringLiteral("rxvedelem")) == 0)
        oberendezes.insert(QStringLiteral("rxvedelem"), tx < 13 ? 12.0 : 8.0);
}

bool berendezes_register::sensitivity_left(const QString& field)
{
    const double v = num(oberendezes, field);
    // Entering -999.9 in one field sets it in all of sensitivity_fields, and it is not reported as
    // odd. The comparison is made in rounded tenths because -999.9 has no exact binary form.
    if (qRound64(v * 10.0) == -9999) {
        for (const QString& f : sensitivity_fields)
            oberendezes.insert(f, -999.9);
        return false;
    }
    if (!sensitivity_odd(v))
        return false;
    ui::message(msg_odd_sensitivity, ui::msg_warning, QStringLiteral("Figyelem"));
    return true;
}

bool berendezes_register::save(const shell::dolgozo& worker, QString* focus_field)
{
    if (!shell::check_modify_right(worker))
        return false;
    if (field_text(oberendezes, QStringLiteral("tipus")).isEmpty()) {
        ui::message(QStringLiteral("Nem lehet üresen a berendezés típus mező!"), ui::msg_warning, QStringLiteral("Adathiány!"));
        if (focus_field)
            *focus_field = QStringLiteral("tipus");
        return false;
    }
    // The curves are written from the work table: one that missed a write would store them
    // incomplete.
    if (!curves_.ready_for_save(QStringLiteral("a berendezés adatait")))
        return false;
    const auto not_saved = [](const QString& detail) {
        ui::message(QStringLiteral("Sikertelen volt a mentés!") + shell::str_crlf + detail, ui::msg_warning,
                    QStringLiteral("Mentési hiba"));
        return false;
    };
    const db::database& db = session_.db();
    const qint64 id = key();
    bool is_new = id <= 0;
    // A type that cannot be looked up is not taken for a deleted one.
    const auto on_file = is_new ? result<bool>(false) : session_.has_row(t_ber, f_berid, id);
    if (!on_file)
        return not_saved(on_file.error());
    if (!is_new && !*on_file) {
        const int answer = ui::message(QStringLiteral("Nem található ilyen azonosítóval rendelkező berendezés bejegyzés!") + shell::str_crlf
                                           + QStringLiteral("Igen- Új számon rögzítem,  Nem- Kilépek a rögzítésből."),
                                       ui::mb_icon_warning + ui::mb_yes_no, QStringLiteral("Megerősítés"), 25000);
        if (answer != ui::id_yes)
            return false;
        // From here on the type is treated as new: it is inserted and takes the key the insert
        // returns, not the old id.
        is_new = true;
    }
    // A curve that other types name changes for them too: the user hears of it first.
    const curve_ids before = ids();
    // When both directions name one curve, the second pass gets 0 in its place, so the user is not
    // asked twice: ids 5 and 5 give 5 and 0. The type itself is left out of the count by its id; a
    // new type has no stored row to leave out, hence 0. The question comes only if the curve has
    // other users and also differs from what is stored.
    for (qint64 curve : {before.tx, before.rx == before.tx ? 0 : before.rx}) {
        const auto others = filter_curves::sharing_count(db, curve, is_new ? 0 : id);
        if (!others)
            return not_saved(others.error());
        if (*others == 0)
            continue;
        const auto differs = curves_.differs_from_stored(db, curve);
        if (!differs)
            return not_saved(differs.error());
        if (*differs
            && ui::message(QStringLiteral("A(z) %1 azonosítójú szűrőkarakterisztikát még %2 másik berendezés is használja,")
                                   .arg(curve)
                                   .arg(*others)
                               + shell::str_crlf + QStringLiteral("a módosítás azokra is vonatkozni fog.") + shell::str_crlf
                               + QStringLiteral("Folytatod a mentést?"),
                           ui::msg_question, QStringLiteral("Megerősítés"))
                   != ui::id_yes)
            return false;
    }

    // The key is left out of the values: an insert answers with the new one, and an update must
    // not touch it.
    QVariantMap values = oberendezes;
    values.remove(f_berid);
    // Opened after the questions above, so no transaction is held while one of them waits for its
    // answer.
    db::transaction tx(db);
    if (!tx.active()) {
        // The engine's reason after the lock's message: a read-only or damaged file is no lock.
        ui::message(lock_failed + shell::str_crlf + tx.error(), ui::msg_warning, QStringLiteral("Mentési hiba"));
        return false;
    }
    qint64 saved_id = id;
    if (is_new) {
        auto r = db.insert(session_.def(t_ber), values);
        if (!r || *r <= 0) {
            ui::status(QStringLiteral("Sikertelen volt a mentés!"), 3000, true);
            if (!r)
                ui::message(r.error(), ui::msg_warning, QStringLiteral("Mentési hiba"));
            return false;
        }
        saved_id = *r;
    } else {
        auto r = db.update(session_.def(t_ber), values, QStringLiteral("berid = ?"), {id});
        // Exactly one row must change. Any other count is told with the lock's message alone, as
        // there is no error text to add.
        if (!r || *r != 1) {
            ui::message(r ? lock_failed : lock_failed + shell::str_crlf + r.error(), ui::msg_warning,
                        QStringLiteral("Mentési hiba"));
            return false;
        }
    }
    // Comes after the row because it needs saved_id, which a new type has only once it is
    // inserted. It runs inside the same transaction, so when it fails the row is not committed
    // either.
    const filter_curves::store_result stored =
        curves_.store(db, session_.prefix() + QStringLiteral("lastkeydbf"), saved_id, before);
    if (!stored.ok)
        return false;
    if (!tx.commit())
        return not_saved(tx.error());
    // The record takes its key only after the commit. Set earlier, a failed commit would leave it
    // with an id that is not stored, and the next save would take it for a type that has
    // disappeared.
    oberendezes.insert(f_berid, saved_id);
    set_ids(stored.ids);
    // The saved rows are the truth: a work table that did not take the new ids is loaded
    // again from them, or the next save would take its curves for empty ones.
    if (!curves_.apply_ids(before, stored.ids))
        read(saved_id);
    return true;
}

// Goes through the database's own list of tables and counts wherever a column `berid` exists, so a
// table need not be named here to be covered. `berendezes` is skipped, as the field is its own key
// there. Tables with a count of 0 are in the answer too.
result<QList<std::pair<QString, qint64>>> berendezes_register::users(qint64 berid) const
{
    QList<std::pair<QString, qint64>> out;
    const db::database& db = session_.db();
    for (const QString& table : db.tables()) {
        if (table.compare(t_ber, Qt::CaseInsensitive) == 0 || !db.has_column(table, f_berid))
            continue;
        // A count that cannot be read is no zero: the type could go from under its stations.
        const auto count =
            db::read_value(db, QStringLiteral("SELECT count(*) FROM %1 WHERE berid = ?").arg(db::quote_identifier(table)), {berid}, 0);
        if (!count)
            return result<QList<std::pair<QString, qint64>>>::failure(count.error());
        out.append({table, count->toLongLong()});
    }
    return out;
}

// References move to the replacement first, then the row goes, then its curves. ok carries the
// first failure: once it is false no further statement runs and the commit is not tried. remove()
// passes 0 as the replacement when it has found no row naming the type.
bool berendezes_register::delete_row(qint64 berid, qint64 replacement)
{
    const db::database& db = session_.db();
    // Without the row its curves would stay behind, named by nothing.
    const auto row = session_.read_row(t_ber, f_berid, berid);
    if (!row) {
        ui::message(QStringLiteral("Nem sikerült törölni a berendezést!") + shell::str_crlf + row.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    db::transaction tx(db);
    const auto named_by = users(berid);
    bool ok = tx.active() && named_by;
    for (const auto& [table, count] : named_by ? *named_by : QList<std::pair<QString, qint64>>())
        if (ok && count > 0)
            ok = bool(db.exec(QStringLiteral("UPDATE %1 SET berid = ? WHERE berid = ?").arg(db::quote_identifier(table)), {replacement, berid}));
    ok = ok && db.exec(QStringLiteral("DELETE FROM berendezes WHERE berid = ?"), {berid});
    // Curves that no equipment type names any more go with the row.
    for (const QString& field : QStringList{QStringLiteral("szuroid_tx"), QStringLiteral("szuroid_rx")}) {
        // If both fields name the same curve, the first pass deletes it and the second deletes
        // nothing, which is no error. A missing row gives 0 and leaves the curves alone.
        const qint64 curve = *row ? (*row)->value(field).toLongLong() : 0;
        if (!ok || curve <= 0)
            continue;
        const auto others = filter_curves::sharing_count(db, curve, berid);
        ok = bool(others);
        if (ok && *others == 0)
            ok = bool(db.exec(QStringLiteral("DELETE FROM berszurokar WHERE szuroid = ?"), {curve}));
    }
    if (!ok || !tx.commit()) {
        ui::message(QStringLiteral("Nem sikerült törölni a berendezést!") + shell::str_crlf + db.last_error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    // The deleted type is still the one in memory, so the register moves off it.
    step(1);
    return true;
}

bool berendezes_register::remove(const shell::dolgozo& worker)
{
    if (!shell::check_modify_right(worker))
        return false;
    if (ui::message(QStringLiteral("Biztosan törölni szeretnéd ezt a berendezést?"), ui::msg_question,
                    QStringLiteral("Megerősítés"))
        != ui::id_yes)
        return false;
    const qint64 id = key();
    // A record that was never saved has no positive id; it is answered as not stored without a
    // query.
    const auto stored = id > 0 ? session_.has_row(t_ber, f_berid, id) : result<bool>(false);
    if (!stored) {
        ui::message(QStringLiteral("Nem sikerült törölni a berendezést!") + shell::str_crlf + stored.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    if (!*stored) {
        ui::message(QStringLiteral("Nem találom a törölni kívánt berendezést!"), ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    const auto named_by = users(id);
    if (!named_by) {
        ui::message(QStringLiteral("Nem sikerült törölni a berendezést!") + shell::str_crlf + named_by.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    qint64 total = 0;
    for (const auto& [table, count] : *named_by)
        total += count;
    // Tables that merely have the column add 0, so a type that no row uses is deleted without
    // asking for a replacement.
    if (total == 0)
        return delete_row(id, 0);
    if (ui::message(QStringLiteral("A berendezés eddig ") + QString::number(total) + QStringLiteral(" darab állomáshoz lett hozzárendelve.")
                        + shell::str_crlf + QStringLiteral("Csak akkor törölheted, ha másik berendezést jelölsz ki helyette.")
                        + shell::str_crlf + QStringLiteral("Szeretnéd most kijelölni az új berendezést, a régit pedig törölni?"),
                    ui::msg_question, QStringLiteral("Megerősítés kérés"))
        != ui::id_yes)
        return false;
    pick_request req = session_.pick_in(t_ber, f_berid, QStringLiteral("tipus"));
    req.search = oberendezes.value(QStringLiteral("tipus")).toString();
    req.shown = {QStringLiteral("tipus")};
    const qint64 chosen = pick_row(pick_, req);
    if (chosen <= 0)
        return false;
    // The row being deleted cannot stand in for itself: its stations would point nowhere.
    const auto replacement = session_.has_row(t_ber, f_berid, chosen);
    if (!replacement) {
        ui::message(QStringLiteral("Nem sikerült törölni a berendezést!") + shell::str_crlf + replacement.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    // The old type is still stored at this point and would pass the existence check, so its own id
    // needs a separate test.
    if (chosen == id || !*replacement) {
        ui::message(QStringLiteral("A törlendő berendezés helyett egy másik, létező berendezést kell kijelölni!")
                        + shell::str_crlf + QStringLiteral("Nem történt törlés!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    return delete_row(id, chosen);
}

void berendezes_register::step(int step)
{
    step_in(session_.db(), {t_ber, f_berid, QStringLiteral("tipus")}, step);
}

}  // namespace qaltin::station
