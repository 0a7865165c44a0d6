/*
 * Keeps one request with its partner, its two persons and its identifier rows in step with the
 * database. After a record is read, after_read fetches the related rows and turns codes into
 * labels. On saving, save_children works on a copy of the rows, saved_rows_, and saved() takes
 * that copy over as the new screen state. Until then rows keeps its marks and missing ids, so a
 * failed save leaves the screen data as it was and can be repeated.
 */
#include "ident/qub_kerelem.h"

#include "platform/db/statement_error.h"

#include <QSet>

namespace qaltin::ident {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString f_partnerid = QStringLiteral("partnerid");
const QString f_dolgozoid = QStringLiteral("dolgozoid");
const QString f_iratszam = QStringLiteral("iratszam");

// The name serves twice: as the request's key column and, after "tip_", as the employee's flag
// column in choose_person.
QString role_field(person_role role)
{
    return role == person_role::ugyintezo ? QStringLiteral("ugyintezo") : QStringLiteral("kepviselo");
}

}  // namespace

// rules_ holds a reference to codes_, so codes_ must stay declared before it and must outlive it.
kerelem_register::kerelem_register(qub_session& session, qub_codes codes, db::pick_list pick)
    : qub_register(session,
                   {t_kerelem, QStringLiteral("kerelemid"), QStringLiteral("kérelem"), QStringLiteral("Kérelem"),
                    QStringLiteral("kérelmet"), f_iratszam},
                   std::move(pick)),
      codes_(std::move(codes)), rules_(codes_)
{
    opartner = session_.blank(t_partner);
    ougyintezo = session_.blank(t_dolgozo);
    okepviselo = session_.blank(t_dolgozo);
}

qint64 kerelem_register::person_key(person_role role) const
{
    return record.value(role_field(role)).toLongLong();
}

void kerelem_register::new_record()
{
    // The keys are read before the base call and put back after it, because that call prepares a
    // fresh record. The three related maps are not touched, so they still agree with the keys.
    const qint64 partner = partner_key();
    const qint64 officer = person_key(person_role::ugyintezo);
    const qint64 representative = person_key(person_role::kepviselo);
    qub_register::new_record();
    record.insert(f_partnerid, partner);
    record.insert(role_field(person_role::ugyintezo), officer);
    record.insert(role_field(person_role::kepviselo), representative);
    rows.clear();
}

bool kerelem_register::take_partner(qint64 partnerid)
{
    const auto row = session_.row_or_blank(t_partner, f_partnerid, partnerid);
    if (!row)
        return shell::tell_read_failure(row.error());
    opartner = *row;
    // The key comes from the row obtained, not from the argument, so a key without a row does not
    // stay in the record beside a blank partner. A failed read returns earlier and changes
    // neither.
    record.insert(f_partnerid, opartner.value(f_partnerid).toLongLong());
    return true;
}

bool kerelem_register::take_person(person_role role, qint64 dolgozoid)
{
    const auto row = session_.row_or_blank(t_dolgozo, f_dolgozoid, dolgozoid);
    if (!row)
        return shell::tell_read_failure(row.error());
    person(role) = *row;
    record.insert(role_field(role), row->value(f_dolgozoid).toLongLong());
    return true;
}

bool kerelem_register::choose_partner()
{
    db::pick_request req = qub_pick_in(session_, t_partner, f_partnerid, QStringLiteral("nev"));
    req.search = shell::field_text(opartner, QStringLiteral("nev"));
    req.shown = QStringList{QStringLiteral("nev")};
    // A result of 0 or less means no choice, and the partner on screen stays.
    const qint64 chosen = db::pick_row(pick_, req);
    return chosen > 0 && take_partner(chosen);
}

bool kerelem_register::choose_person(person_role role)
{
    // The employees of the partner on screen that may act in the role; with no partner, the
    // employees of no partner.
    const QString flag = QStringLiteral("tip_") + role_field(role);
    // coalesce makes an employee without a partner equal to key 0, which is what partner_key gives
    // when no partner is set; a null flag counts as not allowed.
    const QString statement = QStringLiteral("SELECT dolgozoid FROM qub_dolgozo WHERE coalesce(partnerid, 0) = ? AND coalesce(%1, 0) <> 0")
                                  .arg(db::quote_identifier(flag));
    const auto allowed = db::read_all(db(), statement, {partner_key()});
    if (!allowed)
        return shell::tell_read_failure(allowed.error());
    QSet<qint64> keys;
    for (const QVariantList& r : *allowed)
        keys.insert(r.value(0).toLongLong());
    db::pick_request req = qub_pick_in(session_, t_dolgozo, f_dolgozoid, QStringLiteral("nev"));
    req.search = shell::field_text(person(role), QStringLiteral("nev"));
    req.shown = QStringList{QStringLiteral("nev")};
    // The key set is captured by value, so the filter does not depend on the local variable.
    req.filter = [keys](const QVariantMap& row) { return keys.contains(row.value(QStringLiteral("dolgozoid")).toLongLong()); };
    const qint64 chosen = db::pick_row(pick_, req);
    return chosen > 0 && take_person(role, chosen);
}

void kerelem_register::add_row(const QDate& today)
{
    // The row has azonid 0 until a save inserts it.
    rows.append(grid_rules::new_row(today));
}

std::optional<refusal> kerelem_register::check() const
{
    // The partner is tested first, so a request lacking both partner and document number is
    // refused for the partner.
    if (partner_key() <= 0)
        return refusal{QStringLiteral("Kötelező megadni a partnert!"), f_iratszam};
    if (shell::field_text(record, f_iratszam).isEmpty())
        return refusal{QStringLiteral("Nem lehet üres az iratszám!"), f_iratszam};
    return std::nullopt;
}

result<qint64> kerelem_register::count_references(qint64 key) const
{
    // Nothing points to a request but its identifiers, which go with it.
    (void)key;
    return qint64(0);
}

outcome kerelem_register::move_references(qint64 from, qint64 to) const
{
    (void)from;
    (void)to;
    return outcome{};
}

bool kerelem_register::after_read()
{
    // The chain stops at the first failed read; the parts after it then still hold the data of the
    // record shown before.
    return take_partner(partner_key()) && take_person(person_role::ugyintezo, person_key(person_role::ugyintezo))
           && take_person(person_role::kepviselo, person_key(person_role::kepviselo)) && read_rows();
}

bool kerelem_register::read_rows()
{
    const auto stored = db::read_all_maps(
        db(), QStringLiteral("SELECT * FROM qub_azonosito WHERE kerelemid = ? ORDER BY azonid"), {key()});
    if (!stored)
        return shell::tell_read_failure(stored.error());
    // Cleared after the read has succeeded, so a failed one keeps the old rows.
    rows.clear();
    for (const QVariantMap& s : *stored) {
        azon_row r;
        r.stored_tipus = s.value(QStringLiteral("tipus")).toString().trimmed();
        r.stored_szolgfajta = s.value(QStringLiteral("szolgfajta")).toString().trimmed();
        r.tipus = code_to_label(codes_.a_azonositotipus, r.stored_tipus).left(type_label_width);
        // An empty kind is no unknown code.
        r.szolgfajta = r.stored_szolgfajta.isEmpty() ? QString() : code_to_label(codes_.a_szolgfajta, r.stored_szolgfajta);
        if (r.stored_tipus.isEmpty())
            r.tipus.clear();
        r.brs = s.value(QStringLiteral("brs")).toLongLong();
        r.start = s.value(QStringLiteral("start")).toLongLong();
        r.stop = s.value(QStringLiteral("stop")).toLongLong();
        r.szolgleir = s.value(QStringLiteral("szolgleir")).toString();
        r.tervdatum = s.value(QStringLiteral("tervdatum")).toDate();
        r.elozmirat = s.value(QStringLiteral("elozmirat")).toString().trimmed();
        r.azonid = s.value(QStringLiteral("azonid")).toLongLong();
        rows.append(r);
    }
    return true;
}

outcome kerelem_register::save_children(qint64 key, const QDateTime& now)
{
    const db::table_def& def = session_.def(t_azonosito);
    const auto values_of = [&](const azon_row& r) {
        // Labels go back to codes here. An invalid date is written as a typed null, and all rows
        // of one save share the same time stamp.
        return QVariantMap{{QStringLiteral("kerelemid"), key},
                           {QStringLiteral("tipus"), rules_.type_code(r)},
                           {QStringLiteral("brs"), r.brs},
                           {QStringLiteral("start"), r.start},
                           {QStringLiteral("stop"), r.stop},
                           {QStringLiteral("szolgfajta"), rules_.kind_code(r)},
                           {QStringLiteral("szolgleir"), r.szolgleir},
                           {QStringLiteral("tervdatum"), r.tervdatum.isValid() ? QVariant(r.tervdatum) : QVariant(QMetaType(QMetaType::QDate))},
                           {QStringLiteral("elozmirat"), r.elozmirat},
                           {QStringLiteral("rog_datetime"), now}};
    };
    const auto failed = [](const QString& error) {
        return outcome::failure(QStringLiteral("Sikertelen mentési kísérlet az Qub_Azonosito táblában!") + crlf + QStringLiteral("Kilépek")
                                + crlf + error);
    };
    const auto stored = db::read_all(db(), QStringLiteral("SELECT azonid FROM qub_azonosito WHERE kerelemid = ? ORDER BY azonid"), {key});
    if (!stored)
        return failed(stored.error());
    // Marked rows are left out of the copy, so the loop below finds no partner for their stored
    // rows and deletes them. With 1, 2 and 3 stored, 2 marked and one new row, 1 and 3 are
    // updated, 2 is deleted and the new row is inserted.
    saved_rows_.clear();
    for (const azon_row& r : rows)
        if (!r.marked)
            saved_rows_.append(r);
    QSet<qint64> matched;
    for (const QVariantList& s : *stored) {
        const qint64 azonid = s.value(0).toLongLong();
        const auto on_screen = std::find_if(saved_rows_.begin(), saved_rows_.end(), [azonid](const azon_row& r) { return r.azonid == azonid; });
        // This also deletes a stored identifier that the screen does not know, such as one added
        // elsewhere since the request was read.
        if (on_screen == saved_rows_.end()) {
            const QString statement = QStringLiteral("DELETE FROM qub_azonosito WHERE azonid = ?");
            if (auto del = db().exec(statement, {azonid}); !del)
                return failed(db::statement_error(db(), statement, del.error()));
            continue;
        }
        matched.insert(azonid);
        if (auto up = db().update(def, values_of(*on_screen), QStringLiteral("azonid = ?"), {azonid}); !up)
            return failed(up.error());
    }
    // Every row the request does not hold yet is stored anew, also one whose stored row went
    // with a request that vanished meanwhile.
    for (azon_row& r : saved_rows_) {
        if (matched.contains(r.azonid))
            continue;
        const auto id = db().insert(def, values_of(r));
        if (!id)
            return failed(id.error());
        // The new id goes into the copy alone. In rows it would survive a rollback and name a row
        // that does not exist.
        r.azonid = *id;
    }
    return outcome{};
}

void kerelem_register::saved()
{
    // Must follow a successful save_children: the copy brings the new ids and drops the marked
    // rows.
    rows = saved_rows_;
    for (azon_row& r : rows) {
        // What was stored is what the row holds now.
        r.stored_tipus = rules_.type_code(r);
        r.stored_szolgfajta = rules_.kind_code(r);
    }
}

outcome kerelem_register::delete_children(qint64 key) const
{
    // Goes by the request's key, not by the rows on screen, so unsaved changes there do not
    // matter.
    const QString statement = QStringLiteral("DELETE FROM qub_azonosito WHERE kerelemid = ?");
    if (auto del = db().exec(statement, {key}); !del)
        return outcome::failure(db::statement_error(db(), statement, del.error()));
    return outcome{};
}

QString kerelem_register::deleted_status(const QString& name) const
{
    return name + QStringLiteral(". számú kérelem törölve,") + crlf + QStringLiteral("A következő felolvasva");
}

}  // namespace qaltin::ident
