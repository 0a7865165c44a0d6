/*
 * Holds the state and the rules of a window that edits the places a network service covers:
 * postcodes or settlement groups, with tampont entries, or the whole country. open checks the
 * database, reads the services and, in "ModRec", the stored group; the take_ methods then replace
 * the lists with the pickers' answers. adatmentes saves by running checks and then write, which
 * stores one hal_telepules row per place, tied together by csopazon. open has to succeed first, as
 * it sets the db_ the reads and writes go through. A failed read while opening sets read_only_,
 * and adatmentes then refuses.
 */
#include "postal/lists/qav_hal_telepules_edit.h"

#include "postal/base/qav_database.h"

#include "shell/app_context.h"
#include "shell/qev_lifecycle.h"

#include "platform/db/alias_registry.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString problema = QStringLiteral("Probléma");
const QString folytatas = QStringLiteral("Ezért most nem folytatom.");
const QString figyelem = QStringLiteral("Figyelem");
const QString hiba = QStringLiteral("Hiba");
const QString teszt = QStringLiteral("Teszt");

QString trimmed_text(const QVariant& v)
{
    // Trailing spaces go, leading ones stay; checks takes the leading ones off a jaratszam before
    // showing it. A null value becomes empty text.
    return text::rtrim_space(v.toString());
}

const db::table_def* hal_telepules_def()
{
    // write tests this for nullptr and then fails the save without touching a row.
    return qav_table_def(QStringLiteral("hal_telepules"));
}

// A list without entries holds one empty entry.
template <typename T>
void keep_one(QList<T>& list)
{
    // The entry made here has no real id. The loops over these lists pass it over with their id >
    // 0 tests, and checks reads it in first place as an empty list.
    if (list.isEmpty())
        list << T{};
}

template <typename T>
QList<int> ids_of(const QList<T>& list)
{
    QList<int> ids;
    for (const T& e : list)
        ids << e.id;
    if (ids.isEmpty())
        ids << 0;
    return ids;
}

// isEmpty would not tell, since a list without real entries still holds its one empty entry.
template <typename T>
bool has_entry(const QList<T>& list)
{
    for (const T& e : list)
        if (e.id > 0)
            return true;
    return false;
}

}  // namespace

qav_hal_telepules_edit_logic::qav_hal_telepules_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : env_(env), worker_(worker)
{
    keep_one(irszamok);
    keep_one(telcsoportok);
    keep_one(tampontok);
}

// Gives 1 when the window can open, else -11 (ew_irszam in use), -12 (no database file, or one
// that does not open) or -13 (a needed table is missing), each told. db_ and the fields are set
// after these tests, so a refusal leaves them as they were. Services or a group that cannot be
// read still give 1, with saving blocked.
int qav_hal_telepules_edit_logic::open(const QString& category, const QString& mode, int id)
{
    if (db::alias_registry::instance().is_open(QStringLiteral("ew_irszam"))) {
        ui::message(QStringLiteral("Valami használja az 'ew_irszam' munkaterületet, ezért újból nem tudom megnyitni.") + u'\n'
                        + folytatas,
                    ui::msg_warning, problema);
        return -11;
    }
    const QString file = qav_dbc_file(env_);
    std::optional<db::database> opened;
    if (QFileInfo::exists(file))
        if (auto o = db::database::open(file, db::database::mode::existing))
            opened = *o;
    if (!opened) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!") + u'\n' + folytatas,
                    ui::msg_warning, problema);
        return -12;
    }
    for (const char* t : {"irszam", "megye", "regio", "orszag"})
        if (!opened->table_exists(QString::fromLatin1(t))) {
            ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a") + u'\n'
                            + QStringLiteral("irányítószám és/vagy ahhoz szorosan csatlakozó tábla/táblák.") + u'\n' + folytatas,
                        ui::msg_warning, problema);
            return -13;
        }
    db_ = *opened;
    // Outside "NewRec" and "ModRec" the window runs as a test: category "1", id 0, and a save that
    // stops before write. A category other than "1", "2" or "3" falls back to "1" too.
    const bool called = mode == u"NewRec" || mode == u"ModRec";
    mode_ = called ? mode : teszt;
    category_ = called && (category == u"1" || category == u"2" || category == u"3") ? category : QStringLiteral("1");
    whivas_id_ = called ? id : 0;
    // The id names a network header in "NewRec" but a hal_telepules row in "ModRec", where
    // halozatid_ is 0 until load_group reads it from that row.
    halozatid_ = mode_ == u"NewRec" ? id : 0;

    services.clear();
    const auto listed = db::read_all(*db_, QStringLiteral("SELECT szolgnev, id FROM szolgaltatas WHERE kod_hsztip = ? AND kod_sztip = 'B' "
                                                          "AND statusz = 'A' ORDER BY szolgnev COLLATE hu, id"),
                                     {category_});
    if (!listed)
        unreadable(listed.error());
    for (const QVariantList& row : listed ? *listed : QList<QVariantList>())
        services << qav_area_service{trimmed_text(row.value(0)), row.value(1).toInt()};
    service = mode_ == u"NewRec" && !services.isEmpty() ? 1 : 0;
    // Comes after the services are read, since load_group turns the stored service id into a
    // position in that list.
    if (mode_ == u"ModRec")
        load_group(id);
    return 1;
}

QString qav_hal_telepules_edit_logic::caption() const
{
    return QStringLiteral("Szolgáltatásba bevont települések/ellátott területek szerkesztése") + QStringLiteral("   /Dbc: ")
           + qav_dbc_file(env_).toLower() + u'/';
}

void qav_hal_telepules_edit_logic::unreadable(const QString& error)
{
    // The lists would lack what could not be read, and a save would drop it from the group.
    read_only_ = true;
    ui::message(error + u'\n' + QStringLiteral("Az ablakban most nem lehet menteni, lépjen ki az Esc gombbal."), ui::msg_warning,
                QStringLiteral("Gond"));
}

// There are three outcomes: a failure when the read broke, a success without a value when no
// postcode has the id, and a success with the entry. Callers treat the middle one differently:
// load_group keeps the id, take_irszam leaves it out. The outer joins let a postcode without
// county or region through with empty names.
result<std::optional<qav_area_irszam>> qav_hal_telepules_edit_logic::irszam_entry(int id) const
{
    using answer = result<std::optional<qav_area_irszam>>;
    const auto row = db::read_first(*db_, QStringLiteral("SELECT i.irszam, i.varos, i.varosresz, m.megyenev, r.regionev FROM irszam i "
                                                         "LEFT JOIN megye m ON m.megyeid = i.id_megye LEFT JOIN regio r ON r.regioid = m.id_regio "
                                                         "WHERE i.irszamid = ? LIMIT 1"),
                                    {id});
    if (!row)
        return answer::failure(row.error());
    if (!*row)
        return std::optional<qav_area_irszam>();
    const QVariantList& v = **row;
    return std::optional<qav_area_irszam>(qav_area_irszam{trimmed_text(v.value(0)), trimmed_text(v.value(1)), trimmed_text(v.value(2)),
                                                          trimmed_text(v.value(3)), trimmed_text(v.value(4)), id});
}

// Any row id of the group will do: that row gives the header, service, csopazon and nationwide
// flag, and a second read by csopazon and header gives the members. Each failure sets read_only_
// and returns before a list is changed, so the lists do not end up with part of a group.
void qav_hal_telepules_edit_logic::load_group(int id)
{
    const auto found = db::read_first(*db_, QStringLiteral("SELECT id_halozat, id_szolgal, csopazon, orszagos FROM hal_telepules WHERE id = ? LIMIT 1"),
                                      {id});
    if (!found) {
        unreadable(found.error());
        return;
    }
    const std::optional<QVariantList>& row = *found;
    if (!row) {
        // Nothing of the group is shown, and nothing may be saved over it.
        read_only_ = true;
        ui::message(QStringLiteral("Nem találom az hálózat települések között a módosítandó rekordot!") + u'\n'
                        + QStringLiteral("Kérem jelezze ezt a problémát a fejlesztőnek!") + u'\n'
                        + QStringLiteral("Az ablakban most nem lehet menteni, lépjen ki az Esc gombbal."),
                    ui::msg_warning, QStringLiteral("Gond"));
        return;
    }
    halozatid_ = row->value(0).toInt();
    const int szolgal = row->value(1).toInt();
    csopazon_ = row->value(2).toInt();
    orszagos = row->value(3).toInt() != 0;
    // The group's rows are read whole before the lists take any.
    const auto rows = db::read_all(*db_, QStringLiteral(
                                             "SELECT e.id_irszam, e.id_telcsop, e.id_tampont, t.telcsopnev, a.hely_neve, tp.jaratszam, i.varos "
                                             "FROM hal_telepules e LEFT JOIN telcsop t ON t.telcsopid = e.id_telcsop "
                                             "LEFT JOIN hal_tampont tp ON tp.id = e.id_tampont "
                                             "LEFT JOIN hal_allandohely a ON a.id = tp.id_allandohely "
                                             "LEFT JOIN cim c ON c.cimid = tp.id_cim LEFT JOIN irszam i ON i.irszamid = c.id_irszam "
                                             "WHERE e.csopazon = ? AND e.id_halozat = ? ORDER BY e.id"),
                                   {csopazon_, halozatid_});
    if (!rows) {
        unreadable(rows.error());
        return;
    }
    // The postcodes are looked up in a pass of their own, because a read can still fail here while
    // the lists are untouched.
    QList<qav_area_irszam> postcodes;
    for (const QVariantList& r : *rows)
        if (const int irszamid = r.value(0).toInt(); irszamid > 0) {
            const auto entry = irszam_entry(irszamid);
            if (!entry) {
                unreadable(entry.error());
                return;
            }
            // An id without a postcode row is kept with empty texts, so that saving the group
            // writes it back instead of dropping it.
            postcodes << entry->value_or(qav_area_irszam{{}, {}, {}, {}, {}, irszamid});
        }
    // The position is the index plus one: with service ids 12, 30 and 45 and a stored 30, i is 1
    // and service becomes 2. A stored service that is not in the list leaves 0, and checks then
    // asks for one.
    service = 0;
    for (int i = 0; i < services.size(); ++i)
        if (services[i].id == szolgal)
            service = i + 1;
    irszamok.clear();
    telcsoportok.clear();
    tampontok.clear();
    // Steps on the same id_irszam > 0 rows as the pass above, so postcodes fits row for row; the
    // two tests have to stay alike.
    qsizetype next_postcode = 0;
    for (const QVariantList& r : *rows) {
        // A row stands for one place, judged in the order postcode, settlement group, tampont. The
        // first two set the list mode; a tampont leaves it alone, as it can go with either. A
        // nationwide row has no place and adds nothing.
        if (const int irszamid = r.value(0).toInt(); irszamid > 0) {
            irszamok << postcodes.at(next_postcode++);
            list_mode_ = qav_area_mode::irszam;
        } else if (const int telcsopid = r.value(1).toInt(); telcsopid > 0) {
            telcsoportok << qav_area_telcsop{trimmed_text(r.value(3)), telcsopid};
            list_mode_ = qav_area_mode::telcsop;
        } else if (const int tampontid = r.value(2).toInt(); tampontid > 0) {
            tampontok << qav_area_tampont{trimmed_text(r.value(4)), trimmed_text(r.value(5)), trimmed_text(r.value(6)), tampontid};
        }
    }
    // A nationwide group opens on an empty postcode list.
    if (list_mode_ == qav_area_mode::none)
        list_mode_ = qav_area_mode::irszam;
    keep_one(irszamok);
    keep_one(telcsoportok);
    keep_one(tampontok);
}

// The change is not refused and clears nothing: the other list stays, and write leaves it out. The
// notice comes when the mode really changes and the other list has a real entry, so choosing the
// current mode again is silent.
void qav_hal_telepules_edit_logic::set_list_mode(qav_area_mode mode)
{
    const QString second = QStringLiteral("A korábbi adatokat nem törlöm most a váltás miatt a képernyő tartalomból, de fontos "
                                          "jelezni, hogy az adatok elmentése során csak az egyik, a választó gomb szerinti "
                                          "halmaz menthető!");
    if (mode == qav_area_mode::irszam && list_mode_ != mode && has_entry(telcsoportok))
        ui::message(QStringLiteral("Korábban település csoportok alapján definiálta a területet.") + str_crlf + second,
                    ui::msg_info, figyelem);
    if (mode == qav_area_mode::telcsop && list_mode_ != mode && has_entry(irszamok))
        ui::message(QStringLiteral("Korábban irányítószámok alapján definiálta a területet.") + str_crlf + second, ui::msg_info,
                    figyelem);
    list_mode_ = mode;
}

// Finds the group by its name in telcsoportok, the first match counting, and lists its postcodes.
// Without a database or a match the answer is an empty success, not a failure. The id in each
// entry is that of the telcsop_irszam row, not of the postcode, so it must not be passed to
// irszam_entry or take_irszam.
result<QList<qav_area_irszam>> qav_hal_telepules_edit_logic::members_of(const QString& telcsopnev) const
{
    QList<qav_area_irszam> out;
    int id = 0;
    for (const qav_area_telcsop& t : telcsoportok)
        if (t.id > 0 && t.telcsopnev == telcsopnev) {
            id = t.id;
            break;
        }
    if (!db_ || id == 0)
        return out;
    const auto rows = db::read_all(*db_, QStringLiteral("SELECT i.irszam, i.varos, i.varosresz, m.megyenev, r.regionev, ti.id FROM telcsop_irszam ti "
                                                        "JOIN irszam i ON i.irszamid = ti.id_irszam LEFT JOIN megye m ON m.megyeid = i.id_megye "
                                                        "LEFT JOIN regio r ON r.regioid = m.id_regio WHERE ti.id_telcsop = ? "
                                                        "ORDER BY i.irszam, i.varos, ti.id"),
                                   {id});
    if (!rows)
        return result<QList<qav_area_irszam>>::failure(rows.error());
    for (const QVariantList& r : *rows)
        out << qav_area_irszam{trimmed_text(r.value(0)), trimmed_text(r.value(1)), trimmed_text(r.value(2)),
                               trimmed_text(r.value(3)), trimmed_text(r.value(4)), r.value(5).toInt()};
    return out;
}

QList<int> qav_hal_telepules_edit_logic::irszam_ids() const { return ids_of(irszamok); }
QList<int> qav_hal_telepules_edit_logic::telcsop_ids() const { return ids_of(telcsoportok); }
QList<int> qav_hal_telepules_edit_logic::tampont_ids() const { return ids_of(tampontok); }

// The pickers' answers are read whole before a list changes: an entry that cannot be read
// is no entry that went away, and the list stays as it was (told).
bool qav_hal_telepules_edit_logic::take_irszam(int result, const QList<int>& ids)
{
    // Confirming with nothing ticked keeps the postcodes too.
    if (result < 1 || !db_)
        return true;
    // Here `result` just tells whether something was confirmed, and all ids are gone through; the
    // other two take_ methods use it as a count. An id without a postcode row is left out
    // silently.
    QList<qav_area_irszam> taken;
    for (int id : ids)
        if (id > 0) {
            const auto e = irszam_entry(id);
            if (!e)
                return not_taken(e.error());
            if (*e)
                taken << **e;
        }
    irszamok = taken;
    keep_one(irszamok);
    return true;
}

// Unlike with the postcodes, a result of 0 empties the list down to its one empty entry; a
// negative one leaves it alone. False means a failed read.
bool qav_hal_telepules_edit_logic::take_telcsop(int result, const QList<int>& ids)
{
    if (result < 0 || !db_)
        return true;
    QList<qav_area_telcsop> taken;
    // With result 2 and ids 5, 9, 14, the entries 5 and 9 are looked up and 14 is ignored.
    for (int id : ids.mid(0, result))
        if (id > 0) {
            const auto name = db::read_first(*db_, QStringLiteral("SELECT telcsopnev FROM telcsop WHERE telcsopid = ? LIMIT 1"), {id});
            if (!name)
                return not_taken(name.error());
            if (*name)
                taken << qav_area_telcsop{trimmed_text((*name)->value(0)), id};
        }
    telcsoportok = taken;
    keep_one(telcsoportok);
    return true;
}

// Works as take_telcsop does, result 0 included. The outer joins keep a tampont whose
// hal_allandohely or address row is missing, with empty texts; a missing hal_tampont row leaves it
// out.
bool qav_hal_telepules_edit_logic::take_tampont(int result, const QList<int>& ids)
{
    if (result < 0 || !db_)
        return true;
    QList<qav_area_tampont> taken;
    for (int id : ids.mid(0, result))
        if (id > 0) {
            const auto row = db::read_first(*db_, QStringLiteral("SELECT a.hely_neve, tp.jaratszam, i.varos FROM hal_tampont tp "
                                                                 "LEFT JOIN hal_allandohely a ON a.id = tp.id_allandohely "
                                                                 "LEFT JOIN cim c ON c.cimid = tp.id_cim "
                                                                 "LEFT JOIN irszam i ON i.irszamid = c.id_irszam WHERE tp.id = ? LIMIT 1"),
                                            {id});
            if (!row)
                return not_taken(row.error());
            if (*row)
                taken << qav_area_tampont{trimmed_text((*row)->value(0)), trimmed_text((*row)->value(1)), trimmed_text((*row)->value(2)), id};
        }
    tampontok = taken;
    keep_one(tampontok);
    return true;
}

bool qav_hal_telepules_edit_logic::not_taken(const QString& error) const
{
    ui::message(error + u'\n' + QStringLiteral("A lista maradt, ahogy volt."), ui::msg_warning, QStringLiteral("Gond"));
    return false;
}

// Turns the position into the id: service 2 gives services[1].id. A 0 or a position past the end
// gives 0, which checks refuses.
int qav_hal_telepules_edit_logic::service_id() const
{
    return service >= 1 && service <= services.size() ? services[service - 1].id : 0;
}

// Picks the rows of other groups under the same header and service, so that a group being changed
// does not collide with its own stored rows. A null csopazon counts as 0: against group 7 such a
// row is still another one, where a bare null <> 7 would drop it. The text needs the alias o, and
// its three marks are bound as others_binds lists them.
QString qav_hal_telepules_edit_logic::others() const
{
    return QStringLiteral(" o.id_halozat = ? AND o.id_szolgal = ? AND coalesce(o.csopazon, 0) <> ?");
}

QVariantList qav_hal_telepules_edit_logic::others_binds() const
{
    return {halozatid_, service_id(), csopazon_};
}

// Goes from the tests on the window's own state to the reads of the tables and stops at the first
// refusal, which it tells. Where a field has to be filled in, its place goes to *to; `to` may be
// null. Nothing is written here, and write relies on a pass, since it uses db_ without testing it.
bool qav_hal_telepules_edit_logic::checks(focus* to)
{
    const auto refuse = [to](const QString& text, int code, const QString& title, focus where = focus::none) {
        ui::message(text, code, title);
        if (to)
            *to = where;
        return false;
    };
    if (!worker_.may_modify())
        return refuse(QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"),
                      ui::msg_warning, QStringLiteral("Bocsi"));
    if (service_id() == 0)
        return refuse(QStringLiteral("Nincs megadva, hogy milyen típusú szolgáltatáshoz rögzítene ellátottságot!"), ui::msg_info,
                      hiba, focus::service);
    const bool by_irszam = list_mode_ == qav_area_mode::irszam;
    if (!orszagos) {
        if (list_mode_ == qav_area_mode::none)
            return refuse(QStringLiteral("Nincs megadva, hogy település vagy település csoport szerinti adatmentést kíván "
                                         "megvalósítani!"),
                          ui::msg_warning, hiba, focus::mode);
        // Looking at the first entry is enough, because an empty entry stands in a list just when
        // there is no other.
        if (by_irszam && irszamok.value(0).id <= 0)
            return refuse(QStringLiteral("Nincs megadva a település lista!"), ui::msg_warning, hiba, focus::irszam);
        if (!by_irszam && telcsoportok.value(0).id <= 0)
            return refuse(QStringLiteral("Nincs megadva a település csoport lista!"), ui::msg_warning, hiba, focus::telcsop);
    }
    if (!db_ || !db_->table_exists(QStringLiteral("hal_telepules")))
        return refuse(QStringLiteral("Meg kellene nyitni az adtbázist ismét. Szóljon a fejlesztőnek."), ui::msg_info,
                      QStringLiteral("Gond"));
    const db::database& db = *db_;
    const QString other = QStringLiteral(" FROM hal_telepules o WHERE") + others();
    const QVariantList binds = others_binds();
    // A check that cannot read its table is no check passed: the save is refused, and says why.
    const auto unread = [&](const QString& error) {
        return refuse(error + str_crlf + QStringLiteral("Az ellenőrzés nem végezhető el, ezért nem mentettem."), ui::msg_warning,
                      QStringLiteral("Gond"));
    };
    // `condition` follows others() in the text, so the values in `more` have to come after the
    // three shared binds. Ordering by id makes the row found the same on each run.
    const auto first = [&](const QString& columns, const QString& condition, const QVariantList& more) {
        return db::read_first(db, QStringLiteral("SELECT ") + columns + other + condition + QStringLiteral(" ORDER BY o.id LIMIT 1"),
                              QVariantList(binds) << more);
    };
    if (!orszagos) {
        // The two ways of giving places are never mixed within a service.
        const auto n = db::read_value(db, QStringLiteral("SELECT count(*)") + other
                                              + (by_irszam ? QStringLiteral(" AND o.id_telcsop > 0") : QStringLiteral(" AND o.id_irszam > 0")),
                                      binds, 0);
        if (!n)
            return unread(n.error());
        // Three stored settlement group rows against a save by postcodes give mixed = 3 and a
        // refusal. Rows that hold just a tampont count for neither way.
        const int mixed = n->toInt();
        if (mixed > 0)
            return refuse(QStringLiteral("A beállított szolgáltatás típushoz korábban már mentésre került olyan terület definíció, "
                                         "amelyet %1 db %2 határoz meg.")
                                  .arg(mixed)
                                  .arg(by_irszam ? QStringLiteral("település csoport") : QStringLiteral("irányítószám"))
                              + str_crlf
                              + QStringLiteral("Mivel a két megadási mód nem keverhető az QUVA előírása szerint, ezért a "
                                               "képernyőn lévő adatsor nem menthető el."),
                          ui::msg_warning, QStringLiteral("Információ"));
    }
    const auto conflict = [&](const QString& text) { return refuse(text, ui::msg_info, figyelem); };
    const QString orszagos_text = QStringLiteral("Erre a szolgáltatásra már országos bejegyzés történt, ");
    // A nationwide entry cannot stand beside other rows of the service. Another nationwide one is
    // looked for first, then any row, so that the message can tell the two apart. The tampont
    // check is passed by, because write stores no tampont with a nationwide entry.
    if (orszagos) {
        const auto nationwide = first(QStringLiteral("o.id"), QStringLiteral(" AND o.orszagos <> 0"), {});
        if (!nationwide)
            return unread(nationwide.error());
        if (*nationwide)
            return conflict(orszagos_text + QStringLiteral("nem lehet ismét elmenteni!"));
        const auto any = first(QStringLiteral("o.id"), QString(), {});
        if (!any)
            return unread(any.error());
        if (*any)
            return conflict(QStringLiteral("Erre a szolgáltatásra már bejegyzés történt település vagy településcsoport szerint, "
                                           "ezért most nem lehet elmenteni országos szolgáltatásként!"));
        return true;
    }
    if (by_irszam) {
        for (const qav_area_irszam& e : irszamok) {
            if (e.id <= 0)
                continue;
            // One read looks for both obstacles: a hit with orszagos set is the nationwide case,
            // any other is the same postcode. If both exist, the row with the lower id decides the
            // wording; the save is refused either way.
            const auto found = first(QStringLiteral("o.orszagos"), QStringLiteral(" AND (o.orszagos <> 0 OR o.id_irszam = ?)"), {e.id});
            if (!found)
                return unread(found.error());
            const std::optional<QVariantList>& hit = *found;
            if (hit && hit->value(0).toInt() != 0)
                return conflict(orszagos_text + QStringLiteral("nem lehet külön irányítószámot megadni!"));
            if (hit)
                return conflict(QStringLiteral("Erre a szolgáltatásra már be van jegyezve azonos irányítószám, nem lehet ismét "
                                               "elmenteni!")
                                + str_crlf + QStringLiteral("Problémás irányítószám: ") + e.irszam);
        }
    } else {
        struct member {
            int irszamid;
            QString irszam, varos, telcsopnev;
        };
        // Collects the postcodes of the chosen groups. If the first group has 10 and 11 and the
        // second 11 and 12, the first is taken without comparing, then the second's 11 meets the
        // one collected and the save is refused.
        QList<member> members;
        int seen = 0;
        for (const qav_area_telcsop& t : telcsoportok) {
            if (t.id <= 0)
                continue;
            const auto rows = db::read_all(db, QStringLiteral("SELECT ti.id_irszam, i.irszam, i.varos FROM telcsop_irszam ti "
                                                              "LEFT JOIN irszam i ON i.irszamid = ti.id_irszam WHERE ti.id_telcsop = ? "
                                                              "ORDER BY ti.id_telcsop, ti.rowid"),
                                           {t.id});
            if (!rows)
                return unread(rows.error());
            // Shared members are looked for from the second settlement group on.
            const bool later = seen++ > 0;
            for (const QVariantList& r : *rows) {
                const member m{r.value(0).toInt(), trimmed_text(r.value(1)), trimmed_text(r.value(2)), t.telcsopnev};
                if (later)
                    for (const member& before : members)
                        if (before.irszamid == m.irszamid)
                            return conflict(QStringLiteral("Két olyan településcsoportot adott meg, amelynek van közös eleme!")
                                            + str_crlf + QStringLiteral("Problémás irányítószám, település: ") + m.irszam
                                            + QStringLiteral(", ") + m.varos + str_crlf
                                            + QStringLiteral("Ütköző település csoportok: ") + before.telcsopnev
                                            + QStringLiteral(", ") + m.telcsopnev + str_crlf);
                members << m;
            }
        }
        if (!members.isEmpty()) {
            const auto nationwide = first(QStringLiteral("o.id"), QStringLiteral(" AND o.orszagos <> 0"), {});
            if (!nationwide)
                return unread(nationwide.error());
            if (*nationwide)
                return conflict(orszagos_text + QStringLiteral("nem lehet külön település csoportot megadni!"));
        }
        // Compares the postcodes inside the stored groups, not the group ids, so a different
        // settlement group that shares one postcode is a conflict too: a stored {20, 21} refuses a
        // new {21, 30}.
        for (const member& m : members) {
            const auto found = db::read_first(db, QStringLiteral("SELECT t.telcsopnev FROM hal_telepules o "
                                                                 "JOIN telcsop_irszam ti ON ti.id_telcsop = o.id_telcsop "
                                                                 "LEFT JOIN telcsop t ON t.telcsopid = o.id_telcsop WHERE")
                                                      + others() + QStringLiteral(" AND o.id_telcsop > 0 AND ti.id_irszam = ? ORDER BY o.id LIMIT 1"),
                                              QVariantList(binds) << m.irszamid);
            if (!found)
                return unread(found.error());
            const std::optional<QVariantList>& hit = *found;
            if (hit)
                return conflict(QStringLiteral("Erre a szolgáltatásra már be van jegyezve azonos településcsoport/irányítószám, "
                                               "nem lehet ismét elmenteni!")
                                + str_crlf + QStringLiteral("Problémás irányítószám, település: ") + m.irszam
                                + QStringLiteral(", ") + m.varos + str_crlf + QStringLiteral("Ütköző településcsoportok: ")
                                + m.telcsopnev + QStringLiteral(", ") + trimmed_text(hit->value(0)));
        }
    }
    // Category "1" is also the one in which write stores tampont rows, so elsewhere the list is
    // left unchecked.
    if (category_ == u"1")
        for (const qav_area_tampont& t : tampontok) {
            if (t.id <= 0)
                continue;
            const auto same = first(QStringLiteral("o.id"), QStringLiteral(" AND o.id_tampont = ?"), {t.id});
            if (!same)
                return unread(same.error());
            if (*same)
                return conflict(QStringLiteral("Erre a szolgáltatásra már be van jegyezve azonos támpont, nem lehet ismét elmenteni!")
                                + str_crlf + QStringLiteral("Problémás Posta, járatszám: ") + t.hely_neve + QStringLiteral(", ")
                                + QString(t.jaratszam).remove(QRegularExpression(QStringLiteral("^ +"))));
        }
    return true;
}

// Stores the group in one transaction. A "ModRec" save deletes the old rows and inserts new ones;
// if a step fails, the rollback keeps the old group. checks must have passed before.
bool qav_hal_telepules_edit_logic::write()
{
    const db::database& db = *db_;
    const db::table_def* def = hal_telepules_def();
    db::transaction tx(db);
    bool ok = def != nullptr;
    QString why;  // the database's words for the step that failed
    // Whether a step went through; a failed one leaves its words in `why`.
    const auto went = [&why](const auto& step) {
        if (!step)
            why = step.error();
        return bool(step);
    };
    // The whole group goes, not just the row the window was opened on; the inserts below then set
    // csopazon afresh.
    if (ok && mode_ == u"ModRec")
        ok = went(db.exec(QStringLiteral("DELETE FROM hal_telepules WHERE id_halozat = ? AND csopazon = "
                                         "(SELECT csopazon FROM hal_telepules WHERE id = ?)"),
                          {halozatid_, whivas_id_}));
    int group = 0;
    // A row of the group; the first one's own id becomes the group id.
    const auto put = [&](QVariantMap values) {
        // After a failed step the remaining calls do nothing, so `why` keeps the words of the
        // first failure.
        if (!ok)
            return;
        values.insert(QStringLiteral("id_halozat"), halozatid_);
        values.insert(QStringLiteral("id_szolgal"), service_id());
        if (group > 0)
            values.insert(QStringLiteral("csopazon"), group);
        auto id = db.insert(*def, values);
        ok = went(id);
        // If the first insert gets id 41, group becomes 41 and that row is updated to csopazon 41;
        // the rows after it are inserted with 41 at once.
        if (ok && group == 0) {
            group = int(*id);
            ok = went(db.exec(QStringLiteral("UPDATE hal_telepules SET csopazon = ? WHERE id = ?"), {group, group}));
        }
    };
    // A nationwide group is a single row without a place; what the lists still hold is not stored.
    if (orszagos) {
        put({{QStringLiteral("orszagos"), true}});
    } else {
        if (list_mode_ == qav_area_mode::irszam) {
            for (const qav_area_irszam& e : irszamok)
                if (e.id > 0)
                    put({{QStringLiteral("orszagos"), false}, {QStringLiteral("id_irszam"), e.id}});
        } else {
            for (const qav_area_telcsop& t : telcsoportok)
                if (t.id > 0)
                    put({{QStringLiteral("orszagos"), false}, {QStringLiteral("id_telcsop"), t.id}});
        }
        if (category_ == u"1")
            for (const qav_area_tampont& t : tampontok)
                if (t.id > 0)
                    put({{QStringLiteral("orszagos"), false}, {QStringLiteral("id_tampont"), t.id}});
    }
    // commit is tried when each step went through and at least one row was inserted. With group 0
    // there is nothing to keep, and the rollback also brings back what "ModRec" deleted.
    if (!ok || group == 0 || !tx.commit()) {
        if (ok && group > 0)
            why = tx.error();  // the commit's, read before the rollback
        tx.rollback();
        ui::message(QStringLiteral("Sikertelen mentési kísérlet a hal_telepules táblában!   Kilépék")
                        + (why.isEmpty() ? QString() : str_crlf + why),
                    ui::msg_warning, QStringLiteral("Mentési probléma"));
        return false;
    }
    // The group id is the id of its first row, so it also fits a later "ModRec" opening. csopazon_
    // is not set to it: after a "NewRec" save the new group counts as another one, and checks
    // refuses the same places for that service.
    win_return_ = group;
    ui::status(QStringLiteral("Rekord rögzítve"), 1000);
    return true;
}

// read_only_ is tested before all else, then checks, then write. After a refusal by checks the
// answer's `to` tells where to go. In test mode the checks run in full and the write is left out.
qav_hal_telepules_edit_logic::save_answer qav_hal_telepules_edit_logic::adatmentes()
{
    if (read_only_) {
        ui::status(QStringLiteral("Az ablakban most nem lehet menteni, lépjen ki az Esc gombbal."), 2000, true);
        return {};
    }
    save_answer answer;
    if (!checks(&answer.to))
        return answer;
    if (mode_ == teszt) {
        ui::status(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)"), 2000, true);
        return {true, true};
    }
    if (!write())
        return {};
    if (mode_ != u"NewRec")
        return {true, true};
    const QString question = QStringLiteral("Az adatok rögzítésre kerültek.") + str_crlf + u'\n'
                             + QStringLiteral("Kíván további adatokat rögzíteni?") + str_crlf + u'\n'
                             + QStringLiteral("Az ablak új adatok felvitelére lett megnyitva, ezért Önnek az (Igen) gomb "
                                              "lenyomása után lehetősége lesz új információk rögzítésére.")
                             + str_crlf
                             + QStringLiteral("Az (Igen) gomb hatására törlődik a (Szolgáltatás típus) mező tartalma, mert "
                                              "nagy valószínűséggel más értékkel lesz feltöltve.")
                             + str_crlf;
    if (ui::message(question, ui::msg_question, QStringLiteral("Információ")) != ui::id_yes)
        return {true, true};
    // The next save makes another group with the same places.
    service = 0;
    // With service 0 checks refuses until one is chosen again, while the lists and halozatid_ stay
    // for the next group.
    return {true, false, focus::service};
}

}  // namespace qaltin::postal
