/*
 * Reads, steps through, saves and deletes partner and employee records held as field maps. The
 * base register runs the common course and calls its virtual methods for what differs: the
 * required fields, the references and the rows that go along. A read fills the shared `record`,
 * the forms edit it, and save and delete take the key from it, so whatever replaces the record
 * also changes which row they act on. Database failures come back as results and turn into
 * messages in the public methods. Saving and deleting each gather their writes in one transaction,
 * and the record on screen changes after the commit.
 */
#include "ident/qub_records.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QDateTime>

namespace qaltin::ident {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString f_nev = QStringLiteral("nev");

// The three names that stepping needs, taken from the kind, so both registers step by the same
// code. With the default order field the rows go by nev.
shell::step_order name_order(const record_kind& kind)
{
    return {kind.table, kind.key_field, kind.order_field};
}

// Used by the checks of required fields. It judges the same text form of the field that the pick
// lists get as their search text.
bool blank_text(const QVariantMap& record, const QString& field)
{
    return shell::field_text(record, field).isEmpty();
}

// Runs a statement that answers one number, taken from its first column. A failed read is passed
// on as a failure and not as 0, because a 0 would let the delete go on without a replacement.
result<qint64> count_of(const db::database& db, const QString& statement, const QVariantList& binds)
{
    const auto n = db::read_value(db, statement, binds, 0);
    if (!n)
        return result<qint64>::failure(n.error());
    return n->toLongLong();
}

// Runs the statements in order; the first failure names its table.
outcome run_all(const db::database& db, const QList<std::pair<QString, QVariantList>>& statements)
{
    // Stops at the first failure and undoes nothing itself: statements that already ran are taken
    // back by the transaction of the caller, so it has to be called inside one.
    for (const auto& [statement, binds] : statements)
        if (auto done = db.exec(statement, binds); !done)
            return outcome::failure(db::statement_error(db, statement, done.error()));
    return outcome{};
}

}  // namespace

qub_session::qub_session() : table_session(QString(), QStringLiteral("QUB_DBC"), t_partner)
{
    reuse_open_tables();
}

const shell::step_texts& qub_step_texts()
{
    // The texts are matched by position, so their order matters: arrived at the first row, arrived
    // at the last, tried to go before the first, tried to go past the last, and stood on an empty
    // or deleted record. The static object is built once, which makes the returned reference valid
    // for later calls.
    static const shell::step_texts texts{
        QStringLiteral("Az adatbázis legelső rekordjára léptem"),
        QStringLiteral("Az adatbázis legutolsó rekordjára léptem"),
        QStringLiteral("Bocsika! Az adatbázis legelső rekordja elé még én sem tudok lépni!"),
        QStringLiteral("Az adatbázis legutolsó rekordjáról már nem tudok tovább lépni"),
        QStringLiteral("Legutoljára rögzített rekordra léptem, mert üres vagy törölt rekordon álltál!"),
        false};
    return texts;
}

// ---- qub_register

db::pick_request qub_pick_in(const qub_session& session, const QString& table, const QString& key_field,
                             const QString& order_field)
{
    db::pick_request req = session.pick_in(table, key_field, order_field);
    // As the partner and employee forms caption them; the record's stamps as the lists say.
    static const QHash<QString, QString> shared = {
        {QStringLiteral("partnerid"), QStringLiteral("Partner Id")}, {QStringLiteral("nev"), QStringLiteral("Név")},
        {QStringLiteral("telefon"), QStringLiteral("Telefon")},      {QStringLiteral("fax"), QStringLiteral("Fax")},
        {QStringLiteral("email"), QStringLiteral("E-mail")},         {QStringLiteral("rog_datetime"), QStringLiteral("Rögzítve")},
        {QStringLiteral("rog_uid"), QStringLiteral("Rögzítő")}};
    static const QHash<QString, QString> partner = {
        {QStringLiteral("adoszam"), QStringLiteral("Adószám")},     {QStringLiteral("tel_ir"), QStringLiteral("Ir.szám")},
        {QStringLiteral("tel_varos"), QStringLiteral("Város")},     {QStringLiteral("tel_utca"), QStringLiteral("Utca")},
        {QStringLiteral("tel_hazszam"), QStringLiteral("Házszám")}};
    static const QHash<QString, QString> dolgozo = {{QStringLiteral("dolgozoid"), QStringLiteral("Dolgozó Id")},
                                                    {QStringLiteral("tip_ugyintezo"), QStringLiteral("Ügyintéző")},
                                                    {QStringLiteral("tip_kepviselo"), QStringLiteral("Képviselő")}};
    // This replaces the captions as a whole, and the table's own are merged in afterwards. A table
    // that is neither the partners nor the employees gets just the shared ones.
    req.captions = shared;
    if (table == t_partner)
        req.captions.insert(partner);
    else if (table == t_dolgozo)
        req.captions.insert(dolgozo);
    return req;
}

qub_register::qub_register(qub_session& session, record_kind kind, db::pick_list pick)
    : session_(session), pick_(std::move(pick)), kind_(std::move(kind))
{
    // Reads the table name from the member, because the parameter of the same kind has been moved
    // from by now. With the blank record in place key() answers 0 before anything is read.
    record = session_.blank(kind_.table);
}

bool qub_register::read(qint64 key)
{
    // A missing row is no failure here: it comes back as a blank record. The record has to be
    // assigned before after_read() runs, since the employee's version takes the partner's key from
    // it.
    const auto row = session_.row_or_blank(kind_.table, kind_.key_field, key);
    if (!row)
        return shell::tell_read_failure(row.error());
    record = *row;
    return after_read();
}

// Asks the database again and does not rely on the record on screen, whose row may have been
// deleted by someone else since it was read.
bool qub_register::stored(qint64 key) const
{
    const auto there = session_.has_row(kind_.table, kind_.key_field, key);
    if (!there)
        return shell::tell_read_failure(there.error());
    return *there;
}

bool qub_register::read_last_stored()
{
    const auto last = shell::last_stored_key(db(), kind_.table, kind_.key_field);
    if (!last)
        return shell::tell_read_failure(last.error());
    return read(*last);
}

void qub_register::new_record()
{
    record = session_.blank(kind_.table);
}

void qub_register::step(int n)
{
    // The step works out a key and a status text but does not touch the record. Without a key to
    // read the record stays and the text alone is shown. After a failed read the status is left
    // out, because the user has been told already.
    const auto out = shell::step_in_order(db(), name_order(kind_), key(), n, qub_step_texts());
    if (!out) {
        shell::tell_read_failure(out.error());
        return;
    }
    if (out->read_key && !read(*out->read_key))
        return;
    if (!out->status.isEmpty())
        ui::status(out->status, 2000, out->bell);
}

bool qub_register::jump_by_name()
{
    db::pick_request req = qub_pick_in(session_, kind_.table, kind_.key_field, kind_.order_field);
    // The list opens on the name as it stands in the record, including an edit not yet saved. A
    // result of 0 or less means nothing was chosen, and then the record is not read again.
    req.search = shell::field_text(record, kind_.order_field);
    req.shown = QStringList{kind_.order_field};
    const qint64 chosen = db::pick_row(pick_, req);
    return chosen > 0 && read(chosen);
}

// Goes through right, required fields and existence of the row before it opens the transaction, so
// no question to the user is asked while one is open. The returned code is the saved key, or 0, -1
// or -2 when nothing was stored.
save_outcome qub_register::save(const shell::dolgozo& worker)
{
    if (!shell::check_modify_right(worker))
        return {};
    if (const auto refused = check()) {
        ui::message(refused->message, ui::msg_warning, QStringLiteral("Adathiány!"));
        return {0, refused->focus};
    }
    const db::table_def& def = session_.def(kind_.table);
    bool is_new = key() == 0;
    // Key 0 has no row to look for, so the answer is set to true and the question about a vanished
    // row below is skipped.
    const auto there = is_new ? result<bool>(true) : session_.has_row(kind_.table, kind_.key_field, key());
    if (!there) {
        shell::tell_read_failure(there.error());
        return {};
    }
    if (!*there) {
        // A row that is gone is stored anew only when the user says so.
        const int answer = ui::message(QStringLiteral("Nem található ilyen azonosítóval rendelkező %1 bejegyzés!").arg(kind_.word) + crlf
                                           + QStringLiteral("Igen- Új számon rögzítem,  Nem- Kilépek a rögzítésből."),
                                       ui::msg_warning + ui::mb_yes_no, QStringLiteral("Megerősítés"), 25000);
        if (answer != ui::id_yes)
            return {};
        // From here the vanished row is treated like a new one and gets a new key. For example, a
        // record with key 15 whose row is gone is inserted again under the number the insert
        // returns, not under 15.
        is_new = true;
    }
    QVariantMap values = record;
    // The key is taken out of a copy: an insert must not carry the old or zero key, and an update
    // names it in its condition. The record itself keeps it.
    values.remove(kind_.key_field);
    const QDateTime now = QDateTime::currentDateTime();
    // The time of recording is set for new rows. An update writes back the value the record was
    // read with, so changing a record does not alter when it was first stored.
    if (is_new)
        values.insert(QStringLiteral("rog_datetime"), now);
    // The row and the rows that belong to it land together or not at all.
    enum class stage { row, children } failed_at = stage::row;
    qint64 id = key();
    // Leaving this block without the commit means that nothing is stored. A transaction that does
    // not start or does not commit keeps the stage at `row`, so it is reported like a failed write
    // of the row itself.
    const auto written = [&]() -> outcome {
        db::transaction tx(db());
        if (!tx.active())
            return outcome::failure(tx.error());
        if (is_new) {
            const auto inserted = db().insert(def, values);
            if (!inserted)
                return outcome::failure(inserted.error());
            id = *inserted;
        } else {
            const auto changed = db().update(def, values, db::quote_identifier(kind_.key_field) + QStringLiteral(" = ?"), {key()});
            if (!changed)
                return outcome::failure(changed.error());
        }
        // Comes after the row, because the belonging rows need the key, and for a new record that
        // is known from the insert onwards.
        if (auto more = save_children(id, now); !more) {
            failed_at = stage::children;
            return more;
        }
        if (!tx.commit())
            return outcome::failure(tx.error());
        return outcome{};
    }();
    if (!written) {
        // The text from save_children() is shown as it is, with no sentence put before it. The
        // code is -1 here for a new record and for a changed one alike.
        if (failed_at == stage::children) {
            ui::message(written.error(), ui::msg_warning, QStringLiteral("Mentési hiba"));
            return {-1, QString()};
        }
        if (is_new) {
            ui::message(QStringLiteral("Nem sikerült elmenteni a %1 adatait!").arg(kind_.word) + crlf + written.error(), ui::msg_warning,
                        QStringLiteral("Mentési hiba"));
            return {-1, QString()};
        }
        ui::message(QStringLiteral("Nem tudtam a módosult rekord adatokat elmenteni sikertelen zárolási művelet miatt!") + crlf
                        + written.error(),
                    ui::msg_warning, QStringLiteral("Mentési hiba"));
        return {-2, QString()};
    }
    // The record takes its key and time after the commit. After a failed save it is still as the
    // user left it, and a second try starts from the same state; setting the key earlier would
    // make that try look for a row that was never stored.
    if (is_new) {
        record.insert(QStringLiteral("rog_datetime"), now);
        record.insert(kind_.key_field, id);
    }
    saved();
    return {id, QString()};
}

bool qub_register::remove(const shell::dolgozo& worker)
{
    if (!shell::check_modify_right(worker))
        return false;
    // Checked before any question is asked. A blank record has key 0 and is turned away without a
    // query.
    const qint64 old = key();
    if (old <= 0 || !stored(old)) {
        tell_missing();
        return false;
    }
    if (ui::message(QStringLiteral("Biztosan törölni szeretnéd a %1?").arg(kind_.accusative), ui::msg_question,
                    QStringLiteral("Megerősítés"))
        != ui::id_yes) {
        ui::status(QStringLiteral("Időben leállítottad a törlési folyamatot!"), 2000, true);
        return false;
    }
    // Kept now because reading the next record at the end overwrites this one. It serves as the
    // search text for the replacement and in the closing status.
    const QString name = shell::field_text(record, kind_.order_field);
    const auto n = count_references(old);
    if (!n)
        return shell::tell_read_failure(n.error());
    // Stays 0 when nothing refers to the record, and then no references are moved below. With
    // references the delete goes on only with a replacement chosen; declining at either point
    // changes nothing.
    qint64 replacement = 0;
    if (*n > 0) {
        if (ui::message(QStringLiteral("A %1 eddig %2 darab rekordhoz csatoltad.").arg(kind_.accusative).arg(*n) + crlf
                            + QStringLiteral("Csak akkor törölheted, ha másik %1 jelölsz ki helyette.").arg(kind_.accusative) + crlf
                            + QStringLiteral("Szeretnéd most kijelölni az újat, a régit pedig törölni?"),
                        ui::msg_question, QStringLiteral("Megerősítés kérés"))
            != ui::id_yes)
            return false;
        db::pick_request req = qub_pick_in(session_, kind_.table, kind_.key_field, kind_.order_field);
        req.search = name;
        req.shown = QStringList{kind_.order_field};
        // The row being deleted cannot stand in for itself.
        const QString key_field = kind_.key_field;
        req.filter = [old, key_field](const QVariantMap& row) { return row.value(key_field).toLongLong() != old; };
        replacement = db::pick_row(pick_, req);
        if (replacement <= 0 || replacement == old)
            return false;
    }
    ui::status(QStringLiteral("%1 törlése...").arg(kind_.capital));
    // Worked out before the delete, while the row still has its place in the name order.
    // Afterwards there would be no row to step from.
    const auto next = next_in_name_order(old);
    if (!next)
        return shell::tell_read_failure(next.error());
    // The moves and the delete land together or not at all.
    bool vanished = false;
    const auto done = [&]() -> outcome {
        db::transaction tx(db());
        if (!tx.active())
            return outcome::failure(tx.error());
        // References go over first, then the belonging rows, and the record's own row last, so
        // that at the end of the transaction nothing points to a key that is gone.
        if (replacement > 0)
            if (auto moved = move_references(old, replacement); !moved)
                return moved;
        if (auto children = delete_children(old); !children)
            return children;
        const QString statement = QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                      .arg(db::quote_identifier(kind_.table), db::quote_identifier(kind_.key_field));
        const auto del = db().exec(statement, {old});
        if (!del)
            return outcome::failure(db::statement_error(db(), statement, del.error()));
        // No row affected means it disappeared after the check above. This counts as a failure, so
        // the moved references are not committed. The error text is empty because `vanished`
        // selects the message instead.
        if (del->numRowsAffected() < 1) {
            vanished = true;
            return outcome::failure(QString());
        }
        if (!tx.commit())
            return outcome::failure(tx.error());
        return outcome{};
    }();
    if (!done) {
        if (vanished)
            tell_missing();
        else
            ui::message(QStringLiteral("Nem sikerült törölni a %1, semmi nem változott, a hivatkozások is maradtak:").arg(kind_.accusative)
                            + crlf + done.error(),
                        ui::msg_warning, QStringLiteral("Törlési hiba"));
        return false;
    }
    ui::status(QStringLiteral("Következő %1 adatainak felolvasása ...").arg(kind_.word));
    // Key 0 puts a blank record on screen when no other row is left to show. The answer is true
    // even if this read fails, because the delete has already been committed.
    if (!read(*next == old ? 0 : *next))
        return true;
    ui::status(deleted_status(name));
    return true;
}

QString qub_register::deleted_status(const QString& name) const
{
    return name + QStringLiteral(" %1 törölve,").arg(kind_.word) + crlf + QStringLiteral("A következő felolvasva");
}

// Serves both moments at which the row can be found missing: before the questions and at the
// delete itself.
void qub_register::tell_missing() const
{
    ui::message(QStringLiteral("Valami gond van az adatbázisban, mert nem találom a %1-hez a %2!").arg(kind_.key_field, kind_.accusative)
                    + crlf + QStringLiteral("Valaki épp most törölte vagy problémás az adatbázis. Szólj a fejlesztőnek!"),
                ui::msg_info, QStringLiteral("Probléma?"));
}

result<qint64> qub_register::next_in_name_order(qint64 key) const
{
    // Tries the following row first and the preceding one when there is no key in that direction,
    // as at the end of the order. If neither gives a key the answer is 0, which the caller reads
    // as a blank record.
    const auto order = name_order(kind_);
    const auto on = shell::step_in_order(db(), order, key, 1);
    if (!on)
        return result<qint64>::failure(on.error());
    if (on->read_key)
        return *on->read_key;
    const auto back = shell::step_in_order(db(), order, key, -1);
    if (!back)
        return result<qint64>::failure(back.error());
    return back->read_key.value_or(0);
}

// ---- partners

partner_register::partner_register(qub_session& session, db::pick_list pick)
    : qub_register(session,
                   {t_partner, QStringLiteral("partnerid"), QStringLiteral("partner"), QStringLiteral("Partner"),
                    QStringLiteral("partnert")},
                   std::move(pick))
{
}

result<QList<QVariantMap>> partner_register::employees(qint64 partnerid) const
{
    // A missing name sorts as an empty one, and dolgozoid decides between equal names, so the list
    // keeps the same order from one reading to the next.
    return db::read_all_maps(db(), QStringLiteral("SELECT nev, telefon, email, tip_ugyintezo, tip_kepviselo, dolgozoid FROM qub_dolgozo "
                                                  "WHERE partnerid = ? ORDER BY coalesce(nev, '') COLLATE hu, dolgozoid"),
                             {partnerid});
}

// Reports one field at a time, in this order. A partner with a name but neither adoszam nor
// tel_varos is told about adoszam first and about tel_varos at the next save.
std::optional<refusal> partner_register::check() const
{
    if (blank_text(record, f_nev))
        return refusal{QStringLiteral("Nem lehet üres a partner neve!"), f_nev};
    if (blank_text(record, QStringLiteral("adoszam")))
        return refusal{QStringLiteral("Nem lehet üres az adószám!"), QStringLiteral("adoszam")};
    if (blank_text(record, QStringLiteral("tel_varos")))
        return refusal{QStringLiteral("Nem lehet üres a település neve!"), QStringLiteral("tel_varos")};
    return std::nullopt;
}

result<qint64> partner_register::count_references(qint64 key) const
{
    // Adds up requests and employees: 3 requests and 2 employees give 5. The tables must stay the
    // same as in move_references(), or rows would be moved without the user being asked, or be
    // left pointing to the deleted partner.
    return count_of(db(),
                    QStringLiteral("SELECT (SELECT count(*) FROM qub_kerelem WHERE partnerid = ?) "
                                   "+ (SELECT count(*) FROM qub_dolgozo WHERE partnerid = ?)"),
                    {key, key});
}

outcome partner_register::move_references(qint64 from, qint64 to) const
{
    return run_all(db(), {{QStringLiteral("UPDATE qub_kerelem SET partnerid = ? WHERE partnerid = ?"), {to, from}},
                          {QStringLiteral("UPDATE qub_dolgozo SET partnerid = ? WHERE partnerid = ?"), {to, from}}});
}

// ---- employees

dolgozo_register::dolgozo_register(qub_session& session, db::pick_list pick)
    : qub_register(session,
                   {t_dolgozo, QStringLiteral("dolgozoid"), QStringLiteral("dolgozó"), QStringLiteral("Dolgozó"),
                    QStringLiteral("dolgozót")},
                   std::move(pick))
{
    // Gives the partner section a blank partner until the first read, since the base constructor
    // fills just the employee's record.
    opartner = session_.blank(t_partner);
}

bool dolgozo_register::take_partner(qint64 partnerid)
{
    const auto row = session_.row_or_blank(t_partner, QStringLiteral("partnerid"), partnerid);
    if (!row)
        return shell::tell_read_failure(row.error());
    // The id comes from the row that was read, not from the argument, so a key without a row does
    // not end up in the employee. This changes the record on screen; the table follows at the next
    // save.
    opartner = *row;
    record.insert(QStringLiteral("partnerid"), opartner.value(QStringLiteral("partnerid")).toLongLong());
    return true;
}

bool dolgozo_register::choose_partner()
{
    db::pick_request req = qub_pick_in(session_, t_partner, QStringLiteral("partnerid"), f_nev);
    req.search = shell::field_text(opartner, f_nev);
    req.shown = QStringList{f_nev};
    const qint64 chosen = db::pick_row(pick_, req);
    return chosen > 0 && take_partner(chosen);
}

// The partner's key is set aside first, because the base method replaces the record. With an
// employee of partner 12 on screen, the new one starts with partnerid 12, and the partner section
// stays as it is.
void dolgozo_register::new_record()
{
    const qint64 partner = partner_key();
    qub_register::new_record();
    record.insert(QStringLiteral("tip_ugyintezo"), true);
    record.insert(QStringLiteral("partnerid"), partner);
}

// Brings the partner section in line with the employee just read. Unlike take_partner() it leaves
// the employee's partnerid alone, so a read does not change the record.
bool dolgozo_register::after_read()
{
    const auto row = session_.row_or_blank(t_partner, QStringLiteral("partnerid"), partner_key());
    if (!row)
        return shell::tell_read_failure(row.error());
    opartner = *row;
    return true;
}

std::optional<refusal> dolgozo_register::check() const
{
    if (blank_text(record, f_nev))
        return refusal{QStringLiteral("Nem lehet üres a dolgozó neve!"), f_nev};
    // One of the two roles is enough, and an unset field counts as not ticked. New employees start
    // with tip_ugyintezo ticked and pass unless it is cleared.
    if (!record.value(QStringLiteral("tip_ugyintezo")).toBool() && !record.value(QStringLiteral("tip_kepviselo")).toBool())
        return refusal{QStringLiteral("Legalább egy szerepkört meg kell jelölni!"), QStringLiteral("tip_ugyintezo")};
    return std::nullopt;
}

result<qint64> dolgozo_register::count_references(qint64 key) const
{
    // Counts requests, not roles: a request with the employee in both columns counts as 1,
    // although move_references() then changes two fields of it.
    return count_of(db(), QStringLiteral("SELECT count(*) FROM qub_kerelem WHERE ugyintezo = ? OR kepviselo = ?"), {key, key});
}

outcome dolgozo_register::move_references(qint64 from, qint64 to) const
{
    // Two statements, because a request may name the employee in one column and somebody else in
    // the other, and that other person has to stay.
    return run_all(db(), {{QStringLiteral("UPDATE qub_kerelem SET ugyintezo = ? WHERE ugyintezo = ?"), {to, from}},
                          {QStringLiteral("UPDATE qub_kerelem SET kepviselo = ? WHERE kepviselo = ?"), {to, from}}});
}

}  // namespace qaltin::ident
