/*
 * Keeps one partner and its employees editable in memory and moves them between the station
 * registry and a work table. Reading fills the record `opartner` and copies the stored employees
 * into `tmpdolgozo`; the field rules and employee edits touch only these two, and a save carries
 * both back in one transaction. The sign of an employee's key drives the save: a positive key
 * names a stored row, a negative one a row still to be inserted. `work_state_` remembers whether
 * the work table took each write it needed, and a save is refused while it did not. Deleting a
 * partner is held back while networks, stations, frequencies or vehicles refer to it.
 */
#include "station/registers/partner_logic.h"

#include "shell/app_context.h"

#include "platform/db/field_rules.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QDateTime>
#include <QSet>

namespace qaltin::station {

namespace {

const QString t_partner = QStringLiteral("partner");
const QString t_dolgozo = QStringLiteral("partnerdolgozo");
const QString title_save_error = QStringLiteral("Mentési hiba");

// The seat and postal fields that fill their billing and notice twins.
const QStringList twin_fields{QStringLiteral("tel_orszag"), QStringLiteral("tel_varos"), QStringLiteral("tel_utca"),
                              QStringLiteral("tel_hazszam"), QStringLiteral("lev_ir"),    QStringLiteral("lev_pf"),
                              QStringLiteral("lev_varos")};
// The twin fields plus `tel_ir`, which has its own rule in tel_ir_left and is therefore missing
// from the list above. The copy buttons work from this longer list.
const QStringList address_fields{QStringLiteral("tel_orszag"), QStringLiteral("tel_ir"),  QStringLiteral("tel_varos"),
                                 QStringLiteral("tel_utca"),   QStringLiteral("tel_hazszam"), QStringLiteral("lev_ir"),
                                 QStringLiteral("lev_pf"),     QStringLiteral("lev_varos")};

// Puts the technical detail on a line of its own under the text; without a detail the text stands
// alone.
void save_error(const QString& text, const QString& detail = QString())
{
    ui::message(detail.isEmpty() ? text : text + shell::str_crlf + detail, ui::msg_warning, title_save_error);
}

}  // namespace

bool email_format_ok(const QString& address)
{
    const QString a = address.trimmed();
    const int at = a.indexOf(u'@');
    // Refuses both a missing at sign (-1) and one in first place (0).
    if (at < 1)
        return false;
    const int dot = a.indexOf(u'.', at + 1);
    if (dot < 0 || dot - at < 2)
        return false;
    return a.size() - dot - 1 >= 2;
}

// The work table is not open yet at this point, so new_record only sets up the blank record and
// leaves the employees alone.
partner_register::partner_register(registry_session& session) : session_(session), work_state_(work_table())
{
    new_record();
}

// `rid` identifies a row for as long as it is in the work table, while `dolgozoid` changes from a
// temporary to a stored key at a save; edits and key corrections therefore go by `rid`. Fields
// that `partnerdolgozo` also has are carried both ways by name, so a new shared column needs
// adding only here. The definition is parsed once, on first use.
const db::table_def& partner_register::work_def()
{
    static const db::table_def def = parse_table_def(QStringLiteral(
        "table tmpdolgozo\n  rid I autoinc\n  nev C 60\n  nev_elotag C 20\n  nev_utotag C 30\n  telefon C 50\n"
        "  mobil C 50\n  fax C 50\n  email C 120\n  aktiv L\n  qorpkod C 6\n  qorpid I\n  partnerid I\n"
        "  dolgozoid I\n  torolt L\n  tag nev\n"));
    return def;
}

bool partner_register::create_work_table(const shell::radiokornyezet& env)
{
    return open_work_table(env, work_def(), work_);
}

bool partner_register::empty_work_table()
{
    // Employees of the partner shown before must not stay: a save would take them over.
    if (!work_.is_open())
        return true;
    // The state goes back to complete only after the delete succeeded. If old rows stayed behind,
    // the failure remains noted and a save is refused.
    if (!work_state_.check(work_.exec(QStringLiteral("DELETE FROM tmpdolgozo"))))
        return false;
    work_state_.mark_complete();
    return true;
}

// Answers false only when the partner itself could not be read, and `opartner` then keeps its
// former content. Trouble with the employees still answers true: the partner is shown, but the
// work table counts as incomplete.
bool partner_register::read(qint64 partnerid)
{
    const auto partner = session_.row_or_blank(t_partner, QStringLiteral("partnerid"), partnerid);
    if (!partner)
        return tell_read_failure(partner.error());
    opartner = *partner;
    // From here on a failure is the work table's: told by it, and it keeps the save back.
    if (!empty_work_table())
        return true;
    // Taken from the record just read and not from the argument, so a blank partner ends here with
    // an empty employee table.
    const qint64 id = key();
    if (id <= 0 || !work_.is_open())
        return true;
    // Read whole before the work table takes any of it: an employee left out would leave the
    // partner at the next save.
    const db::table_def& stored = session_.def(t_dolgozo);
    // The columns are those both tables have. `rid` is left out because the work table numbers its
    // own rows.
    QStringList names;
    for (const db::field_def& f : work_def().fields)
        if (f.name != QStringLiteral("rid") && stored.has_field(f.name))
            names << f.name;
    QStringList columns;
    for (const QString& n : names)
        columns << db::quote_identifier(n);
    const auto rows = db::read_all(session_.db(),
                                QStringLiteral("SELECT %1 FROM partnerdolgozo WHERE partnerid = ? ORDER BY dolgozoid")
                                    .arg(columns.join(QStringLiteral(", "))),
                                {id});
    if (!rows) {
        work_state_.failed(rows.error());
        return true;
    }
    for (const QVariantList& values : *rows) {
        QVariantMap row;
        // `names` and the selected columns are in the same order, so position i in the result
        // belongs to name i.
        for (int i = 0; i < names.size(); ++i)
            row.insert(names[i], values.value(i));
        // Stops at the first refused row. The rows already inserted stay visible, but the failed
        // check marks the table incomplete, so a save cannot mistake the absent employees for
        // removed ones.
        if (!work_state_.check(work_.insert(work_def(), row)))
            return true;
    }
    return true;
}

bool partner_register::read_last()
{
    const auto last = last_stored_key(session_.db(), t_partner, QStringLiteral("partnerid"));
    if (!last)
        return tell_read_failure(last.error());
    return read(*last);
}

// Relies on the blank record having no positive key: save then takes the insert path.
void partner_register::new_record()
{
    opartner = session_.blank(t_partner);
    opartner.insert(QStringLiteral("tel_orszag"), QStringLiteral("HNG"));
    empty_work_table();
}

// Temporary keys count downwards from -1, so they cannot meet a stored key, which is positive.
// With 12 and 15 in the table the smallest is 12 and the new key is -1; the next call finds -1 and
// gives -2.
qint64 partner_register::add_employee()
{
    // Without the smallest key two new employees could share one.
    auto q = work_.exec(QStringLiteral("SELECT min(dolgozoid) FROM tmpdolgozo"));
    if (!q) {
        work_state_.failed(q.error());
        return 0;
    }
    // On an empty table min() still yields one row, holding NULL, which reads as 0 and leads to
    // -1.
    const qint64 smallest = q->next() ? q->value(0).toLongLong() : 0;
    const qint64 temp = smallest < 0 ? smallest - 1 : -1;
    if (!work_state_.check(work_.insert(work_def(), {{QStringLiteral("aktiv"), false},
                                                     {QStringLiteral("partnerid"), key()},
                                                     {QStringLiteral("dolgozoid"), temp}})))
        return 0;
    return temp;
}

// Toggles the mark in a single statement; coalesce makes a row whose mark was never set count as
// unmarked, so the first call marks it.
bool partner_register::mark_employee(qint64 dolgozoid)
{
    return work_state_.check(
        work_.exec(QStringLiteral("UPDATE tmpdolgozo SET torolt = NOT coalesce(torolt, 0) WHERE dolgozoid = ?"), {dolgozoid}));
}

// A key that is not in the work table answers false, the same as an unmarked employee; only a read
// error is a failure.
result<bool> partner_register::employee_marked(qint64 dolgozoid) const
{
    const auto marked =
        db::read_value(work_, QStringLiteral("SELECT coalesce(torolt, 0) FROM tmpdolgozo WHERE dolgozoid = ? LIMIT 1"), {dolgozoid}, false);
    if (!marked)
        return result<bool>::failure(work_state_.read_error(marked.error()));
    return marked->toBool();
}

// Marked employees are not counted although their rows are still in the work table, so this can be
// less than the size of employees().
result<int> partner_register::employee_count() const
{
    const auto count = db::read_value(work_, QStringLiteral("SELECT count(*) FROM tmpdolgozo WHERE NOT coalesce(torolt, 0)"), {}, 0);
    if (!count)
        return result<int>::failure(work_state_.read_error(count.error()));
    return count->toInt();
}

result<QList<QVariantMap>> partner_register::employees() const
{
    // A grid that shows fewer employees than the table holds would hide who is saved.
    const auto rows = db::read_all_maps(work_, QStringLiteral("SELECT * FROM tmpdolgozo ORDER BY nev COLLATE hu, rid"));
    if (!rows)
        return result<QList<QVariantMap>>::failure(work_state_.read_error(rows.error()));
    return *rows;
}

// A failure here is handed to the caller without touching `work_state_`: the row keeps its former
// value, so the table is still whole and a save remains possible.
outcome partner_register::set_employee_field(qint64 rid, const QString& field, const QVariant& value)
{
    auto r = work_.update(work_def(), {{field, value}}, QStringLiteral("rid = ?"), {rid});
    if (!r)
        return outcome::failure(r.error());
    // An update that matches no row is not an error for the database, so the row count has to be
    // checked to notice a missing `rid`.
    if (*r != 1)
        return outcome::failure(QStringLiteral("A dolgozó sora nincs meg a munkatáblában."));
    return outcome();
}

// Pads the code with leading zeros to six digits: "123" becomes "000123" and reports a change,
// "000123" stays and reports none. An empty code is left empty and not turned into zeros.
bool partner_register::partnerkod_left()
{
    const QString kod = field_text(opartner, QStringLiteral("partnerkod"));
    if (kod.isEmpty())
        return false;
    const QString padded = QStringLiteral("%1").arg(kod.toLongLong(), 6, 10, QLatin1Char('0'));
    opartner.insert(QStringLiteral("partnerkod"), padded);
    return padded != kod;
}

// Fills a twin only while it is empty, so a billing or notice address entered separately survives
// a later edit of the seat. With `tel_varos` set to "Szeged" and an empty `sz_tel_varos`, the
// latter becomes "Szeged", while a filled `er_tel_varos` keeps its value.
bool partner_register::address_left(const QString& field)
{
    if (!twin_fields.contains(field))
        return false;
    bool changed = false;
    const QVariant value = opartner.value(field);
    for (const QString& twin : QStringList{QStringLiteral("sz_") + field, QStringLiteral("er_") + field})
        if (field_text(opartner, twin).isEmpty() && !value.toString().trimmed().isEmpty()) {
            opartner.insert(twin, value);
            changed = true;
        }
    return changed;
}

// Works only while the seat city is empty, so a city already entered is not overwritten. "1051"
// starts with 1 and sets "Budapest"; "6720" leaves the city empty. In both cases the postal code
// goes into those twins that are still empty.
bool partner_register::tel_ir_left()
{
    const QString ir = field_text(opartner, QStringLiteral("tel_ir"));
    if (ir.isEmpty() || !field_text(opartner, QStringLiteral("tel_varos")).isEmpty())
        return false;
    if (ir.startsWith(u'1'))
        opartner.insert(QStringLiteral("tel_varos"), QStringLiteral("Budapest"));
    for (const QString& twin : {QStringLiteral("sz_tel_ir"), QStringLiteral("er_tel_ir")})
        if (field_text(opartner, twin).isEmpty())
            opartner.insert(twin, opartner.value(QStringLiteral("tel_ir")));
    return true;
}

// Unlike address_left this overwrites what the target fields hold, and an empty seat field empties
// its twin as well.
void partner_register::copy_seat_address(bool billing, bool notice)
{
    for (const QString& f : address_fields) {
        if (billing)
            opartner.insert(QStringLiteral("sz_") + f, opartner.value(f));
        if (notice)
            opartner.insert(QStringLiteral("er_") + f, opartner.value(f));
    }
}

// Runs in three stages: checks that change nothing, the database work inside one transaction, and
// after the commit the update of the record and the work table. A return from the first two stages
// leaves `opartner` and `tmpdolgozo` as they were, so the user can correct the cause and save
// again.
partner_save_result partner_register::save(const shell::dolgozo& worker)
{
    if (!shell::check_modify_right(worker))
        return {};
    static const QList<std::pair<QString, QString>> required{
        {QStringLiteral("nev"), QStringLiteral("Nem lehet üresen hagyni a cég nevét!")},
        {QStringLiteral("tel_varos"), QStringLiteral("Nem lehet üres a partner telephely város mezője!")},
        {QStringLiteral("adoszam"), QStringLiteral("A cég adószámát kötelező megadni!")}};
    // Stops at the first empty field in the order of the list and returns its name, so that the
    // window can put the focus there.
    for (const auto& [field, text] : required)
        if (field_text(opartner, field).isEmpty()) {
            ui::message(text, ui::msg_warning, QStringLiteral("Adathiány!"));
            return {false, field};
        }
    // A box left with a bad address keeps the focus, but a save must not store one either.
    for (const QString& field : QStringList{QStringLiteral("email"), QStringLiteral("eszamlacim")})
        if (const QString v = field_text(opartner, field); !v.isEmpty() && !email_format_ok(v)) {
            ui::message(msg_email_bad, ui::msg_info, QStringLiteral("Gond"));
            return {false, field};
        }
    // The employees are written from the work table: one that missed a write would add,
    // keep or delete the wrong ones.
    if (!work_state_.ready_for_save(QStringLiteral("a partner adatait")))
        return {};

    const db::database& db = session_.db();
    const qint64 id = key();
    // Only a stored partner has a positive key. This can still turn true below, when the stored
    // row has disappeared and the user agrees to record the partner anew.
    bool is_new = id <= 0;
    // A partner that cannot be looked up is not taken for a deleted one.
    const auto stored_partner = is_new ? result<bool>(false) : session_.has_row(t_partner, QStringLiteral("partnerid"), id);
    if (!stored_partner) {
        save_error(QStringLiteral("Nem sikerült elmenteni a partner adatait"), stored_partner.error());
        return {};
    }
    if (!is_new && !*stored_partner) {
        const int answer = ui::message(QStringLiteral("Nem található ilyen azonosítóval rendelkező partner bejegyzés!") + shell::str_crlf
                                           + QStringLiteral("Igen- Új számon rögzítem,  Nem- Kilépek a rögzítésből."),
                                       ui::mb_icon_warning + ui::mb_yes_no, QStringLiteral("Megerősítés"), 25000);
        // Any answer but yes ends the save with nothing written.
        if (answer != ui::id_yes)
            return {};
        is_new = true;
    }

    QVariantMap values = opartner;
    // The key is not among the written values: an insert gets a new one from the database, and an
    // update names it only in its condition.
    values.remove(QStringLiteral("partnerid"));
    values.insert(QStringLiteral("rog_uid"), worker.uid);
    // Put into `values` and copied from there after the commit, so the record shows exactly the
    // time that was stored.
    values.insert(QStringLiteral("rog_date"), QDateTime::currentDateTime());

    // The partner and every employee land together or not at all; the record and the work
    // table change only once the whole save is in.
    db::transaction tx(db);
    if (!tx.active()) {
        save_error(is_new ? QStringLiteral("Nem sikerült elmenteni a partner adatait")
                          : QStringLiteral("Nem tudtam a módosult partner adatokat elmenteni sikertelen zárolási művelet miatt!"),
                   db.last_error());
        return {};
    }
    qint64 saved_id = id;
    if (is_new) {
        auto r = db.insert(session_.def(t_partner), values);
        if (!r || *r <= 0) {
            save_error(QStringLiteral("Nem sikerült elmenteni a partner adatait"), r ? QString() : r.error());
            return {};
        }
        // The key the insert answered; the employees below are tied to it, since `id` is not valid
        // for a new partner.
        saved_id = *r;
    } else {
        auto r = db.update(session_.def(t_partner), values, QStringLiteral("partnerid = ?"), {id});
        // Zero rows also counts as a failure: the partner may have been deleted since the lookup
        // above.
        if (!r || *r != 1) {
            save_error(QStringLiteral("Nem tudtam a módosult partner adatokat elmenteni sikertelen zárolási művelet miatt!"),
                       r ? QString() : r.error());
            return {};
        }
    }

    // Pairs a work-table row with its stored key. They are collected during the transaction and
    // applied only after the commit, so a failed save leaves the temporary keys in place.
    struct key_fix {
        qint64 rid, key;
    };
    QList<key_fix> fixes;
    QSet<qint64> saved_keys;
    const db::table_def& emp_def = session_.def(t_dolgozo);
    // Read whole before any is written: an employee the read did not reach would be deleted.
    const auto rows = db::read_all_maps(work_, QStringLiteral("SELECT * FROM tmpdolgozo WHERE NOT coalesce(torolt, 0) ORDER BY nev COLLATE hu, rid"));
    if (!rows) {
        save_error(QStringLiteral("Nem sikerült elmenteni a dolgozó adatait"), work_state_.read_error(rows.error()));
        return {};
    }
    for (const QVariantMap& row : *rows) {
        QVariantMap emp;
        // Takes over only fields the stored table knows, and leaves out `dolgozoid` so that a
        // negative temporary key does not reach the registry.
        for (const db::field_def& f : work_def().fields)
            if (emp_def.has_field(f.name) && f.name != QStringLiteral("dolgozoid"))
                emp.insert(f.name, db::from_stored(f, row.value(f.name)));
        // Replaces the value held in the work row: employees added to an unsaved partner were
        // given its key from before the save, which is not the one just assigned.
        emp.insert(QStringLiteral("partnerid"), saved_id);
        qint64 emp_key = row.value(QStringLiteral("dolgozoid")).toLongLong();
        // An employee read with key 12 is updated in place, while one added under -1 is inserted
        // and gets its key from the database.
        if (emp_key > 0) {
            // Checked before the update because an update of a vanished row would touch nothing
            // and raise no error, and the employee would be lost unnoticed.
            const auto still_there = session_.has_row(t_dolgozo, QStringLiteral("dolgozoid"), emp_key);
            if (!still_there) {
                save_error(QStringLiteral("Nem sikerült elmenteni a dolgozó adatait"), still_there.error());
                return {};
            }
            if (!*still_there) {
                save_error(QStringLiteral("Valaki veled párhuzamosan ugyanezt a partner dolgozóit szerkeszti és törölte!")
                           + shell::str_crlf
                           + QStringLiteral("Tisztázzátok a dolgokat és utána próbáld meg menteni a partnert!"));
                return {};
            }
            auto r = db.update(emp_def, emp, QStringLiteral("dolgozoid = ?"), {emp_key});
            if (!r) {
                save_error(QStringLiteral("Nem tudtam a módosult dolgozó adatokat elmenteni sikertelen zárolási művelet miatt!"),
                           r.error());
                return {};
            }
        } else {
            auto r = db.insert(emp_def, emp);
            if (!r || *r <= 0) {
                save_error(QStringLiteral("Nem sikerült elmenteni a dolgozó adatait"), r ? QString() : r.error());
                return {};
            }
            emp_key = *r;
        }
        // Whatever is stored for this partner and absent from this set is deleted further down, so
        // inserted employees must be entered here under their new keys too.
        saved_keys.insert(emp_key);
        fixes.append({row.value(QStringLiteral("rid")).toLongLong(), emp_key});
    }

    // Employees the partner no longer has; one that a network still names as its case
    // officer stays, and so does the whole save.
    QStringList removed;
    // Read within the transaction and after the writes, so it includes the employees just
    // inserted. With 12, 15 and 57 stored and 12 and 57 saved, 15 is the one to delete. Marked
    // employees end up here because the read of the work table skipped them.
    const auto stored = db::read_all(db, QStringLiteral("SELECT dolgozoid, nev FROM partnerdolgozo WHERE partnerid = ? ORDER BY dolgozoid"),
                                     {saved_id});
    if (!stored) {
        save_error(QStringLiteral("Nem sikerült elmenteni a dolgozó adatait"), stored.error());
        return {};
    }
    QList<std::pair<qint64, QString>> to_delete;
    for (const QVariantList& row : *stored)
        if (!saved_keys.contains(row.value(0).toLongLong()))
            to_delete.append({row.value(0).toLongLong(), row.value(1).toString().trimmed()});
    for (const auto& [emp_key, name] : to_delete) {
        // Without this column no network can name a case officer, and the query below would fail
        // on the unknown name.
        if (db.has_column(QStringLiteral("halozat"), QStringLiteral("pid_ugyintezo"))) {
            // A count that cannot be read is no zero: the case officer of a network would go.
            const auto n = db::read_value(db, QStringLiteral("SELECT count(*) FROM halozat WHERE pid_ugyintezo = ?"), {emp_key}, 0);
            if (!n) {
                save_error(QStringLiteral("Nem sikerült elmenteni a dolgozó adatait"), n.error());
                return {};
            }
            const qint64 count = n->toLongLong();
            // The refusal returns before the commit, so the partner's own changes are not kept
            // either.
            if (count > 0) {
                save_error(QStringLiteral("A(z) \"%1\" dolgozó nem törölhető, mert %2 darab hálózat ügyintézőként hivatkozik rá!")
                               .arg(name)
                               .arg(count));
                return {};
            }
        }
        if (!db.exec(QStringLiteral("DELETE FROM partnerdolgozo WHERE dolgozoid = ?"), {emp_key})) {
            save_error(QStringLiteral("Nem sikerült elmenteni a dolgozó adatait"), db.last_error());
            return {};
        }
        removed << name;
    }
    if (!tx.commit()) {
        save_error(QStringLiteral("Nem sikerült elmenteni a partner adatait"), db.last_error());
        return {};
    }

    // Must come after the commit: a record that already carried a key from a failed insert would
    // be taken for a stored partner at the next save.
    opartner.insert(QStringLiteral("partnerid"), saved_id);
    opartner.insert(QStringLiteral("rog_uid"), worker.uid);
    opartner.insert(QStringLiteral("rog_date"), values.value(QStringLiteral("rog_date")));
    // Exchanges temporary keys for stored ones, for example -1 for 57 in the row's `rid`. The next
    // save then updates that employee.
    for (const key_fix& fix : fixes) {
        auto followed =
            work_.exec(QStringLiteral("UPDATE tmpdolgozo SET partnerid = ?, dolgozoid = ? WHERE rid = ?"), {saved_id, fix.key, fix.rid});
        // The saved rows are the truth: employees that did not get their keys in the work
        // table are read again, or the next save would store them a second time.
        if (!followed) {
            work_state_.tell_not_followed(followed.error());
            // Reading empties and refills the whole work table from the registry, which also
            // supplies the keys not yet applied; the remaining fixes are therefore dropped.
            read(saved_id);
            break;
        }
    }
    for (const QString& name : removed)
        ui::status(QStringLiteral("Törölt dolgozó/ügyintéző:") + shell::str_crlf + name, 2000);
    return {true, {}};
}

result<QStringList> partner_register::references(qint64 partnerid) const
{
    const db::database& db = session_.db();
    QStringList lines;
    QString failure;
    // Counts the rows of one table that name the partner in some of the given columns. Columns the
    // table lacks are skipped, and conditions and bound values are appended in pairs so that their
    // order matches. The conditions are joined with OR, so a network with the partner as both
    // owner field and payer field counts once.
    const auto count = [&](const QString& table, const QStringList& fields, const QString& label, bool case_officer) {
        QStringList conds;
        QVariantList binds;
        for (const QString& f : fields)
            if (db.has_column(table, f)) {
                conds << db::quote_identifier(f) + QStringLiteral(" = ?");
                binds << partnerid;
            }
        if (case_officer && db.has_column(table, QStringLiteral("pid_ugyintezo"))) {
            conds << QStringLiteral("pid_ugyintezo IN (SELECT dolgozoid FROM partnerdolgozo WHERE partnerid = ?)");
            binds << partnerid;
        }
        // Skips a table that has none of the columns, and after a first failure also the tables
        // that follow, so the first error is the one reported.
        if (conds.isEmpty() || !failure.isEmpty())
            return;
        const auto n = db::read_value(
            db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(db::quote_identifier(table), conds.join(QStringLiteral(" OR "))),
            binds, 0);
        // A count that cannot be read is no zero: the partner could go from under its users.
        if (!n) {
            failure = n.error();
            return;
        }
        if (n->toLongLong() > 0)
            lines << QStringLiteral("%1: %2").arg(label).arg(n->toLongLong());
    };
    // The only table asked about case officers as well: a network naming an employee of the
    // partner holds the partner back just like one naming the partner itself.
    count(QStringLiteral("halozat"),
          {QStringLiteral("pid_tulaj"), QStringLiteral("pid_uzemelteto"), QStringLiteral("pid_fizeto"),
           QStringLiteral("pid_bekuldo"), QStringLiteral("pid_tervezo")},
          QStringLiteral("hálózat"), true);
    count(QStringLiteral("site"), {QStringLiteral("pid_telephely")}, QStringLiteral("állomás"), false);
    count(QStringLiteral("frekvencia_bc"), {QStringLiteral("pid_prg")}, QStringLiteral("frekvencia"), false);
    count(QStringLiteral("jarmu"), {QStringLiteral("pid_tulaj")}, QStringLiteral("jármű"), false);
    if (!failure.isEmpty())
        return result<QStringList>::failure(failure);
    return lines;
}

// The right, the user's consent, the stored row and the references are settled before the
// transaction opens. False means the partner was not deleted and stays on screen.
bool partner_register::remove(const shell::dolgozo& worker)
{
    if (!shell::check_modify_right(worker))
        return false;
    if (ui::message(QStringLiteral("Biztosan törölni szeretnéd a partnert az adatbázisból?"), ui::msg_question_no,
                    QStringLiteral("Megerősítés"))
        != ui::id_yes) {
        ui::message(QStringLiteral("Nem történt törlés!"), ui::msg_info, QStringLiteral("Info"), 3000);
        return false;
    }
    const qint64 id = key();
    // An unsaved partner is not looked up; it counts as not stored and gets the "not found"
    // message below.
    const auto stored = id > 0 ? session_.has_row(t_partner, QStringLiteral("partnerid"), id) : result<bool>(false);
    if (!stored) {
        ui::message(QStringLiteral("Nem sikerült törölni a partnert!") + shell::str_crlf + stored.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    if (!*stored) {
        ui::message(QStringLiteral("Nem találom az adatbázisban a törölni kívánt rekordot!!!"), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    // A partner that the registry still names would leave its networks, stations,
    // frequencies and vehicles pointing nowhere.
    const auto refs = references(id);
    if (!refs) {
        ui::message(QStringLiteral("Nem sikerült törölni a partnert!") + shell::str_crlf + refs.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    if (!refs->isEmpty()) {
        ui::message(QStringLiteral("A partner nem törölhető, mert még hivatkoznak rá vagy a dolgozóira:") + shell::str_crlf
                        + refs->join(shell::str_crlf),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    const db::database& db = session_.db();
    db::transaction tx(db);
    // Each step runs only if the one before succeeded: without an active transaction the partner
    // is not deleted, and without that delete the failure is passed on to `emps`. One test of
    // `emps` therefore covers all of them.
    auto del = tx.active() ? db.exec(QStringLiteral("DELETE FROM partner WHERE partnerid = ?"), {id})
                           : result<QSqlQuery>::failure(db.last_error());
    auto emps = del ? db.exec(QStringLiteral("DELETE FROM partnerdolgozo WHERE partnerid = ?"), {id}) : del;
    // Taken from the delete statement for the closing message, which mentions employees only when
    // some were deleted.
    const int count = emps ? emps->numRowsAffected() : 0;
    if (!emps || !tx.commit()) {
        ui::message(QStringLiteral("Nem sikerült törölni a partnert!") + shell::str_crlf + db.last_error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    const QString done = QStringLiteral("Töröltem a kijelölt partnert");
    ui::message(count == 0 ? QString(done + QStringLiteral("."))
                           : QString(done + QStringLiteral(" és a hozzá kapcsolódó ") + QString::number(count)
                                     + QStringLiteral(" darab dolgozót.")),
                ui::msg_info, QStringLiteral("Információ"), 3000);
    // The record still holds the deleted partner here; stepping forward replaces it with a
    // neighbour in name order.
    step(1);
    return true;
}

// Hands over the table, its key column and the column that sets the order, so partners follow each
// other by `nev` and not by key.
void partner_register::step(int step)
{
    step_in(session_.db(), {t_partner, QStringLiteral("partnerid"), QStringLiteral("nev")}, step);
}

}  // namespace qaltin::station
