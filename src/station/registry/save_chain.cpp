/*
 * Saves an edited network with its station in two phases: a table of steps checks copies of the
 * sheet's records and stages writes as a list of rows, then write_staged runs that list in one
 * transaction. The steps share a save_context and run in a fixed order, since later ones need the
 * station id, temporary cell ids and flags that earlier ones settled. Ids unknown until an insert
 * has run are staged as key_ref and resolved through written_keys during the write. A refused step
 * stages nothing further and writes nothing; after the commit the sheet takes over the staged
 * rows.
 */
#include "station/registry/save_chain.h"

#include "station/registry/field_values.h"
#include "station/rules/registry_rules.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace qaltin::station::registry {

namespace {

const QString crlf = QStringLiteral("\r\n");
constexpr int question_timeout_ms = 25000;

const char* const line_reverted = "A mentést visszavontam, az adatbázis változatlan maradt.";

// A field missing from the map reads as an empty string, so the required-field checks treat
// absent, empty and blank-only values alike.
QString trimmed(const QVariantMap& m, const char* field)
{
    return m.value(QString::fromLatin1(field)).toString().trimmed();
}

// Frequencies as keys compare in whole micro-megahertz, as their six decimals hold them.
qint64 micro(double mhz)
{
    // Rounding, not truncation, matters here: a product such as 145.0125 * 1e6 may land just
    // beside 145012500 in binary, and two equal pairs would then get different keys.
    return std::llround(mhz * 1e6);
}

// The numeric value of a code as the user typed it.
double code_value(const QString& code)
{
    // Text that is no number counts as 0, the same as a typed zero, so "", "abc" and "000" all
    // mean that no code was given, while "0012" gives 12.
    bool ok = false;
    const double v = code.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// Anything but an explicit yes counts as a refusal, including whatever the message returns once
// its 25 seconds have run out.
bool confirmed(const QString& text)
{
    return ui::message(text, ui::mb_icon_warning + ui::mb_yes_no, QStringLiteral("Megerősítés"), question_timeout_ms)
           == ui::id_yes;
}

// ---- what the steps share

enum class step_end {
    done,     // checked and staged; the next step runs
    refused,  // told; nothing is written
    last,     // nothing to save from here on: what the steps before staged is written
};

// Holds references to objects local to run_save_chain, so it must not outlive that call. The steps
// change the staged copy `s` and read the sheet without touching it, which keeps the user's edits
// intact when a save is refused.
struct save_context {
    registry_sheet& sheet;
    const shell::dolgozo& worker;
    staged_save& s;
    save_result& out;
    // Doubles as the loop counter of run_save_chain. It is copied into each staged row, so that a
    // write failing long after the staging still finds the line of the step it belongs to.
    int step = 0;
    bool cancelled = false;  // the station question was cancelled: its own line is told

    const registry_session& session() const { return sheet.session(); }
    // Tells the user and notes where to put the focus, but does not stop the chain: the calling
    // step still has to return step_end::refused.
    void refuse(const QString& text, const QString& title, const QString& page, const QString& control)
    {
        ui::message(text, ui::msg_warning, title);
        out.focus = save_focus{page, control};
    }
    // A row that cannot be looked up is not taken for a deleted one: the save stops there.
    std::optional<bool> still_stored(const QString& table, const QString& key_field, qint64 key) const
    {
        // There are three outcomes: the row exists, it does not, or the lookup failed. The failure
        // is told here, so callers just stop on nullopt without another message.
        const auto there = session().has_row(table, key_field, key);
        if (!there) {
            read_failed(there.error());
            return std::nullopt;
        }
        return *there;
    }
    static void read_failed(const QString& error)
    {
        ui::message(QStringLiteral("Nem sikerült elmenteni az adatokat") + crlf + error, ui::msg_warning, QStringLiteral("Mentési hiba"));
    }
    // The reference points into s.rows, and the next append may move the list's storage. Finish
    // filling one row before staging another; stage_frequencies, for example, completes the
    // frequency row before it stages the broadcast row.
    staged_row& stage(staged_row::op what, const QString& table, const QString& failure)
    {
        staged_row r;
        r.what = what;
        r.table = table;
        r.failure = failure;
        r.step = step;
        s.rows.append(r);
        return s.rows.last();
    }
    // Carries complete SQL instead of a table and values, so the table name stays empty. Binds
    // that depend on an id not yet known are given a placeholder and listed in bind_keys by the
    // caller.
    staged_row& stage_exec(const QString& sql, const QVariantList& binds, const QString& failure)
    {
        staged_row& r = stage(staged_row::op::exec, QString(), failure);
        r.sql = sql;
        r.binds = binds;
        return r;
    }
    // The fields of a work row that the registry table has, by name.
    QVariantMap registry_fields(const QString& table, const QVariantMap& work) const
    {
        // Starts from the table's blank row to learn its field names. A field the work row lacks
        // is dropped rather than written blank, so an update does not carry an empty value for a
        // column the sheet never held.
        QVariantMap row = session().blank(table);
        for (auto it = row.begin(); it != row.end();)
            if (work.contains(it.key())) {
                it.value() = work.value(it.key());
                ++it;
            } else {
                // erase already returns the following iterator, so this branch must not advance it
                // again.
                it = row.erase(it);
            }
        return row;
    }
    // A cell id of the sheet as the writer puts it: a stored id as it is, a new cell's by
    // the key its insert gives.
    void cell_field(staged_row& r, qint64 cellaid) const
    {
        // For a new cell with id -2 the row gets a reference to tag -2, which write_staged
        // replaces by the id that cell's insert produced. This works because stage_cells runs
        // before stage_frequencies, so the cell's insert is earlier in the list.
        if (cellaid < 0)
            r.value_keys.append({QStringLiteral("cellaid"), key_ref{key_ref::kind::cell, cellaid}});
        else
            r.values.insert(QStringLiteral("cellaid"), cellaid);
    }
};

// One save has a single network, vehicle and station, so the tag of these keys is unused and stays
// 0; cells and frequencies need it to tell their rows apart.
const key_ref network_key{key_ref::kind::network, 0};
const key_ref vehicle_key{key_ref::kind::vehicle, 0};
const key_ref station_key{key_ref::kind::station, 0};

// Takes the map by value, so the caller's record keeps its key while the staged values go without
// it.
QVariantMap without(QVariantMap m, const char* key)
{
    m.remove(QString::fromLatin1(key));
    return m;
}

// ---- the steps

// A record the sheet names by a key that no stored row has (deleted meanwhile) is stored
// anew only when the user says so. nullopt: the save stops; otherwise whether it is new,
// its key emptied when it is.
std::optional<bool> stored_anew(save_context& c, const QString& table, const char* key_field, QVariantMap& record,
                                const QString& question)
{
    // A record with key 0 was never stored, so it is new without a lookup or a question.
    if (id_of(record, key_field) == 0)
        return true;
    const auto stored = c.still_stored(table, QString::fromLatin1(key_field), id_of(record, key_field));
    if (!stored)
        return std::nullopt;
    if (*stored)
        return false;
    // Declining the question gives the same nullopt as a failed lookup, and the calling step turns
    // either into a refusal of the whole save.
    if (!confirmed(question))
        return std::nullopt;
    // The record passed in is the staged copy. With its key emptied it is handled as a new one
    // from here on, and the insert provides the new id.
    record.insert(QString::fromLatin1(key_field), 0);
    return true;
}

// The insert of a new record or the update of its stored row; a stored record's key is
// known from now on.
void stage_record(save_context& c, const QString& table, const char* key_field, const QVariantMap& record, bool insert,
                  const key_ref& key, const QString& insert_failure, const QString& update_failure, bool under_network)
{
    // Copies the record into the staged row, so whatever must be stored, such as the user and date
    // stamps, has to be in the record before this call.
    staged_row& r = c.stage(insert ? staged_row::op::insert : staged_row::op::update, table, insert ? insert_failure : update_failure);
    r.values = without(record, key_field);
    // A new network has no id while staging, so the field is filled at write time from the
    // network's key. For a station this also replaces its former network id, which is what moves
    // it to another network.
    if (under_network)
        r.value_keys.append({QStringLiteral("halozatid"), network_key});
    if (insert) {
        // write_staged files the id returned by the insert under this key, where later rows look
        // it up.
        r.produces = key;
        return;
    }
    const qint64 id = id_of(record, key_field);
    // Setting the key already during staging matters for the station: stored_rows reads
    // keys.station to find its heights, links, cells and frequencies before anything is written.
    c.s.keys.set(key, id);
    r.sql = QString::fromLatin1(key_field) + QStringLiteral(" = ?");
    r.binds = {id};
}

// Checks the network and also decides what happens to a station that belongs to another one,
// because that answer must be known before stage_station runs. Fields are tested in table order,
// so the user is told of the first missing one and not of several at once.
step_end stage_network(save_context& c)
{
    staged_save& s = c.s;
    static const std::pair<const char*, const char*> required[] = {
        {"halozatkod", "Nem lehet üresen hagyni a hálózatkódot!"},
        {"okiratszam", "Nem lehet üresen hagyni az okiratszám mezőt!"},
        {"pid_tulaj", "A hálózat tulajdonosát kötelező megadni!"},
        {"szolgalat", "Nem lehet üresen hagyni a szolgálat kódját!"},
        {"alszolgalat", "Nem lehet üresen hagyni az alszolgálat kódját!"}};
    for (const auto& [field, message] : required) {
        // The owner is an id and not text, so it is tested as a number, and the focus goes to the
        // control showing the owner's name instead of one named after the field.
        const bool owner = QLatin1String(field) == QLatin1String("pid_tulaj");
        if (owner ? id_of(s.net, field) < 1 : trimmed(s.net, field).isEmpty()) {
            c.refuse(QString::fromUtf8(message), QStringLiteral("Adathiány!"), QStringLiteral("pg_hal"),
                     owner ? QStringLiteral("ohaltulaj_nev") : QString::fromLatin1(field));
            return step_end::refused;
        }
    }
    const auto network_new = stored_anew(c, QStringLiteral("halozat"), "halozatid", s.net,
                                         QStringLiteral("Nem található ilyen azonosítóval rendelkező hálózat bejegyzés!") + crlf
                                             + QStringLiteral("Igen- Új számon rögzítem,  Nem- Kilépek a rögzítésből."));
    if (!network_new)
        return step_end::refused;
    s.network_new = *network_new;
    // The station goes with the network; a stored station of another network is copied or moved.
    const qint64 site_net = id_of(s.site, "halozatid");
    // Asks only for a stored station that already had a network. With a station of network 7,
    // saving under network 7 asks nothing; saving under network 9, or under a network stored anew,
    // does. A station whose network id is 0 is attached silently.
    if (id_of(s.site, "siteid") != 0 && site_net != 0 && (s.network_new || site_net != id_of(s.net, "halozatid"))) {
        const int answer = ui::message(QStringLiteral("A hálózathoz csatolt állomást másoljam az új kódra?") + crlf
                                           + QStringLiteral("Igen- Másoljam, az eredetit változatlanul hagyjam meg;") + crlf
                                           + QStringLiteral("Nem - Ne másoljam, mozgassam és az eredetit töröljem;") + crlf
                                           + QStringLiteral("Kilép- Szakítsam meg a mentést."),
                                       ui::mb_yes_no_cancel + ui::mb_icon_question, QStringLiteral("Művelet kijelölés"));
        // Any answer other than yes or no ends the save. The flag makes run_save_chain tell the
        // cancellation instead of the network step's failure line.
        if (answer != ui::id_yes && answer != ui::id_no) {
            c.cancelled = true;
            return step_end::refused;
        }
        // On no the flag stays false, and stage_station updates the stored station row under the
        // new network instead of inserting a copy.
        s.copy_station = answer == ui::id_yes;
    }

    // The stamps must go in before stage_record, which takes its copy of the record at the call.
    s.net.insert(QStringLiteral("rog_uid"), c.worker.uid);
    s.net.insert(QStringLiteral("rog_date"), QDateTime::currentDateTime());
    stage_record(c, QStringLiteral("halozat"), "halozatid", s.net, s.network_new, network_key,
                 QStringLiteral("Nem sikerült elmenteni a hálózat adatait"),
                 QStringLiteral("Nem tudtam a módosult hálózat adatokat elmenteni sikertelen zárolási művelet miatt!"), false);
    return step_end::done;
}

// A stored vehicle counts as entered even when all its fields have been cleared, so emptying the
// fields leads to the required-field messages and does not pass as having no vehicle.
bool vehicle_entered(const QVariantMap& v)
{
    for (const char* f : {"ai_call", "ai_nat", "sh_name", "sh_ship_type", "sh_ship_class"})
        if (!trimmed(v, f).isEmpty())
            return true;
    return id_of(v, "jarmuid") != 0;
}

// Handles three situations: a service without vehicles, whose leftover vehicle is removed; a
// vehicle service with nothing entered, which passes; and an entered vehicle, which is checked and
// staged. The choice follows the service code taken from the network when the chain started.
step_end stage_vehicle(save_context& c)
{
    staged_save& s = c.s;
    const QVariantMap& v = s.vehicle;
    if (s.service != u"5" && s.service != u"8") {
        // Only maritime and aeronautical networks have a vehicle.
        if (id_of(v, "halozatid") > 0 || id_of(v, "jarmuid") > 0 || !trimmed(v, "sh_name").isEmpty() || !trimmed(v, "ai_call").isEmpty()) {
            // The bound 0 is a placeholder. bind_keys replaces position 0 by the network's id at
            // write time, since a new network has none yet.
            staged_row& r = c.stage_exec(QStringLiteral("DELETE FROM jarmu WHERE halozatid = ?"), {0},
                                         QStringLiteral("Nem sikerült elmenteni a jármű adatait!"));
            r.bind_keys.append({0, network_key});
            s.vehicle_removed = true;
            // Blanks the staged copy too, so that it no longer describes the vehicle whose delete
            // was just staged.
            s.vehicle = c.session().blank(QStringLiteral("jarmu"));
        }
        return step_end::done;
    }
    // Coordinates and vehicle data exclude each other. Either coordinate above zero is enough to
    // refuse, and no focus is set because the user has to choose which of the two to clear.
    if ((num(s.site, "eovx") > 0 || num(s.site, "eovy") > 0) && (!trimmed(v, "sh_name").isEmpty() || !trimmed(v, "ai_call").isEmpty())) {
        ui::message(QStringLiteral("Légi és a tengeri mozgószolgálat esetén nem adható meg koordináta a járművek részére.") + crlf
                        + QStringLiteral("Vagy a koordinátákat vagy a jármű adatokat törölni kell az adatok mentése előtt!") + crlf,
                    ui::msg_warning, QStringLiteral("Adat probléma"));
        return step_end::refused;
    }
    if (!vehicle_entered(v))
        return step_end::done;
    // A null service marks a rule for both vehicle services, and such a rule's field is read as an
    // id. Rules with a service test text and apply to that service alone.
    struct required {
        const char* service;
        const char* field;
        const char* message;
        const char* control;
    };
    // The order is the order in which missing fields are reported, starting with the owner.
    static const required rows[] = {
        {nullptr, "pid_tulaj", "A jármű tulajdonosát kötelező megadni!", "cont_tulaj.partnerkod"},
        {"5", "sh_name", "A hajó nevét kötelező megadni!", "cont_ship.sh_name"},
        {"5", "sh_ship_type", "A hajó típusát kötelező megadni!", "cont_ship.sh_ship_type"},
        {"8", "ai_nat", "Nem lehet üresen hagyni a regisztrációs jelet!", "cont_aero.ai_nat"},
        {"8", "ai_call", "Nem lehet üresen hagyni a hívónév mezőt!", "cont_aero.ai_call"}};
    for (const required& r : rows) {
        if (r.service && s.service != QLatin1String(r.service))
            continue;
        if (r.service ? trimmed(v, r.field).isEmpty() : id_of(v, r.field) < 1) {
            c.refuse(QString::fromUtf8(r.message), QStringLiteral("Adathiány!"), QStringLiteral("pg_jarmu"), QString::fromLatin1(r.control));
            return step_end::refused;
        }
    }
    const auto insert = stored_anew(c, QStringLiteral("jarmu"), "jarmuid", s.vehicle,
                                    QStringLiteral("Nem található ilyen azonosítóval rendelkező jármű bejegyzés!") + crlf
                                        + QStringLiteral("Igen- Új számon kerüljön rögzítésre,  Nem- A rögzítés megszakítása."));
    if (!insert)
        return step_end::refused;
    stage_record(c, QStringLiteral("jarmu"), "jarmuid", s.vehicle, *insert, vehicle_key, QStringLiteral("Nem sikerült elmenteni a jármű adatait!"),
                 QStringLiteral("Nem tudtam a módosult jármű adatokat elmenteni sikertelen zárolási művelet miatt!"), true);
    return step_end::done;
}

// A station stored anew takes its cells and frequencies along under fresh temporary ids;
// the rows it was made from stay with the old station.
void renumber_for_new_station(staged_save& s)
{
    // Fresh ids must not collide with cells already new in the sheet, so counting starts below the
    // lowest of those. With cells -1, -2, 40 and 41, `next` goes from -1 to -2 to -3; then 40
    // becomes -3 and 41 becomes -4.
    qint64 next = -1;
    for (const sheet_row& c : s.cells)
        if (!c.removed && c.id(QStringLiteral("cellaid")) < 0)
            next = std::min(next, c.id(QStringLiteral("cellaid")) - 1);
    QHash<qint64, qint64> renumbered;
    for (sheet_row& c : s.cells) {
        const qint64 id = c.id(QStringLiteral("cellaid"));
        // Removed cells keep their stored id, and cells that are already new keep their temporary
        // one; neither enters the map.
        if (c.removed || id <= 0)
            continue;
        renumbered.insert(id, next);
        c.values.insert(QStringLiteral("cellaid"), next--);
    }
    for (sheet_row& f : s.frequencies) {
        const qint64 cell = f.id(QStringLiteral("cellaid"));
        if (!f.removed && renumbered.contains(cell)) {
            // The frequency must follow its cell to the new temporary id, or it would be written
            // under the old station's cell.
            f.values.insert(QStringLiteral("cellaid"), renumbered.value(cell));
            // With frid 0 the row no longer matches a stored frequency, so stage_frequencies
            // inserts it and leaves the original alone.
            f.values.insert(QStringLiteral("frid"), 0);
        }
    }
}

// Settles whether the station is new, which every later step depends on: for a new one stored_rows
// returns nothing, so heights, links, cells and frequencies are all inserted.
step_end stage_station(save_context& c)
{
    staged_save& s = c.s;
    bool any_cell = false;
    for (const sheet_row& cell : s.cells)
        any_cell = any_cell || !cell.removed;
    const bool no_code = code_value(s.site.value(QStringLiteral("allomaskod")).toString()) == 0;
    // The station level counts as empty only when code, name, stored id and visible cells are all
    // missing. The chain then ends early and the network and vehicle are still written; if just
    // one of them is present, the required-field checks below apply.
    if (no_code && trimmed(s.site, "allomasnev").isEmpty() && id_of(s.site, "siteid") == 0 && !any_cell) {
        s.station_empty = true;
        return step_end::last;
    }
    const struct {
        bool missing;
        const char* message;
        const char* control;
    } required[] = {{no_code, "Nem lehet üresen hagyni az állomáskódot!", "allomaskod"},
                    {trimmed(s.site, "allomasnev").isEmpty(), "Az állomás nevét kötelező megadni!", "allomasnev"},
                    {num(s.site, "darabszam") < 1, "A berendezés darabszámot kötelező megadni!", "darabszam"}};
    for (const auto& r : required)
        if (r.missing) {
            c.refuse(QString::fromUtf8(r.message), QStringLiteral("Adathiány!"), QStringLiteral("pg_all"), QString::fromLatin1(r.control));
            return step_end::refused;
        }
    // Derived from the station class on each save, so the stored flag follows a changed class.
    s.site.insert(QStringLiteral("basestation"), is_basestation(s.site.value(QStringLiteral("osztaly")).toString()));
    if (s.copy_station)
        s.site.insert(QStringLiteral("siteid"), 0);
    const auto station_new = stored_anew(c, QStringLiteral("site"), "siteid", s.site,
                                         QStringLiteral("Nem található ilyen azonosítóval rendelkező állomás bejegyzés!") + crlf
                                             + QStringLiteral("Igen- Új számon rögzítem,  Nem- Kilépek a rögzítésből."));
    if (!station_new)
        return step_end::refused;
    s.station_new = *station_new;
    // Needed for a copy and equally for a station that was deleted meanwhile: the positive cell
    // and frequency ids in the sheet do not belong to the new station. It has to happen before the
    // cell and frequency steps read these lists.
    if (s.station_new)
        renumber_for_new_station(s);

    s.site.insert(QStringLiteral("rog_uid"), c.worker.uid);
    s.site.insert(QStringLiteral("rog_date"), QDateTime::currentDateTime());
    stage_record(c, QStringLiteral("site"), "siteid", s.site, s.station_new, station_key, QStringLiteral("Nem sikerült elmenteni az állomás adatait"),
                 QStringLiteral("Nem tudtam a módosult állomás adatokat elmenteni sikertelen zárolási művelet miatt!"), true);
    return step_end::done;
}

// The stored rows of the station that a step brings in line with the sheet; none for a
// station stored anew. A read that fails is told: a row the read missed would be stored
// twice or never deleted.
std::optional<QList<QVariantList>> stored_rows(const save_context& c, const QString& sql)
{
    // Also avoids reading keys.station, which is not set until the station's insert has run.
    if (c.s.station_new)
        return QList<QVariantList>();
    auto rows = db::read_all(c.session().db(), sql, {c.s.keys.station});
    if (!rows) {
        c.read_failed(rows.error());
        return std::nullopt;
    }
    return *rows;
}

// Matches stored heights to the sheet's by direction, then deletes, updates or inserts the
// difference. With stored directions 0, 10, 10 and wanted 0, 10, 20, the first two are matched,
// the second 10 is deleted and 20 is inserted.
step_end stage_heights(save_context& c)
{
    const QList<heff_row>& wanted = c.sheet.a_siteheff;
    // One wanted row can take just one stored row. Without this marking, a direction stored twice
    // would match twice and the surplus row would stay.
    QList<bool> used(wanted.size(), false);
    const auto stored = stored_rows(c, QStringLiteral("SELECT rowid, irany, heff FROM siteheff WHERE siteid = ? ORDER BY rowid"));
    if (!stored)
        return step_end::refused;
    const QString failure = QStringLiteral("Nem sikerült elmenteni az állomás adatait");
    for (const QVariantList& row : *stored) {
        const qint64 rowid = row.value(0).toLongLong();
        qsizetype match = -1;
        for (qsizetype i = 0; i < wanted.size() && match < 0; ++i)
            if (!used[i] && wanted[i].irany == row.value(1).toInt())
                match = i;
        if (match < 0) {
            c.stage_exec(QStringLiteral("DELETE FROM siteheff WHERE rowid = ?"), {rowid}, failure);
            continue;
        }
        used[match] = true;
        // Compares at two decimals, so 35.004 against a stored 35.00 stages no update.
        if (text::round_to(wanted[match].heff, 2) != text::round_to(row.value(2).toDouble(), 2))
            c.stage_exec(QStringLiteral("UPDATE siteheff SET heff = ? WHERE rowid = ?"), {text::round_to(wanted[match].heff, 2), rowid}, failure);
    }
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        // A negative direction is not inserted.
        if (used[i] || wanted[i].irany < 0)
            continue;
        staged_row& r = c.stage(staged_row::op::insert, QStringLiteral("siteheff"), failure);
        r.values = {{QStringLiteral("irany"), wanted[i].irany}, {QStringLiteral("heff"), wanted[i].heff}};
        r.value_keys.append({QStringLiteral("siteid"), station_key});
    }
    return step_end::done;
}

// Links have no update: a link is identified by its counter station's id or, lacking that, by its
// four codes. A changed link therefore ends up as a delete of the old row and an insert of the new
// one.
step_end stage_links(save_context& c)
{
    // The same shape holds sheet rows and stored rows, so both are compared through the same
    // fields. An `ellen` above 0 is a station id; -1 marks a counter station given by codes alone.
    struct wanted {
        qint64 ellen = 0;
        QString codes[4];
        bool used = false;
        QString key() const { return codes[0] + u'|' + codes[1] + u'|' + codes[2] + u'|' + codes[3]; }
    };
    static const char* const code_fields[4] = {"partnerkod", "halozatkod", "okiratszam", "allomaskod"};
    QList<wanted> want;
    for (const sheet_row& l : c.s.links) {
        if (l.removed)
            continue;
        wanted w;
        w.ellen = l.id(QStringLiteral("ellen_sid"));
        for (int i = 0; i < 4; ++i)
            w.codes[i] = text::rtrim(l.values.value(QString::fromLatin1(code_fields[i])).toString());
        // A counter station known by its id is stored once, however often it is listed.
        bool twice = false;
        // Two rows with id 15 collapse into one, whatever their codes; two rows with -1 collapse
        // only when all four codes agree.
        for (const wanted& o : want)
            twice = twice || (w.ellen > 0 && o.ellen == w.ellen) || (w.ellen == -1 && o.ellen == -1 && o.key() == w.key());
        if (!twice)
            want.append(w);
    }
    const auto stored = stored_rows(c, QStringLiteral("SELECT rowid, ellensiteid, partnerkod, halozatkod, okiratszam, allomaskod "
                                                      "FROM sitekapcsolat WHERE siteid = ? ORDER BY rowid"));
    if (!stored)
        return step_end::refused;
    const QString failure = QStringLiteral("Nem sikerült elmenteni az állomás adatait");
    for (const QVariantList& row : *stored) {
        wanted s;
        s.ellen = row.value(1).toLongLong();
        for (int i = 0; i < 4; ++i)
            s.codes[i] = text::rtrim(row.value(2 + i).toString());
        bool kept = false;
        // `used` pairs each wanted link with one stored row, so a second stored row for the same
        // counter station finds no partner and is deleted.
        for (wanted& w : want)
            if (!w.used && ((s.ellen > 0 && w.ellen == s.ellen) || (s.ellen < 1 && w.ellen < 1 && w.key() == s.key()))) {
                w.used = kept = true;
                break;
            }
        if (!kept)
            c.stage_exec(QStringLiteral("DELETE FROM sitekapcsolat WHERE rowid = ?"), {row.value(0)}, failure);
    }
    for (const wanted& w : want) {
        // Besides rows already stored, this skips links that have neither an id nor the -1 mark,
        // such as a row with id 0.
        if (w.used || (w.ellen <= 0 && w.ellen != -1))
            continue;
        staged_row& r = c.stage(staged_row::op::insert, QStringLiteral("sitekapcsolat"), failure);
        r.values.insert(QStringLiteral("ellensiteid"), w.ellen);
        // A link by id is stored without codes; the codes are written when they are all that
        // identifies the counter station.
        if (w.ellen == -1)
            for (int i = 0; i < 4; ++i)
                r.values.insert(QString::fromLatin1(code_fields[i]), w.codes[i]);
        r.value_keys.append({QStringLiteral("siteid"), station_key});
    }
    return step_end::done;
}

// Updates the stored cells still in the sheet, deletes the others with what hangs on them, then
// inserts the new ones. It must precede the frequency step, whose inserts refer to the ids made
// here.
step_end stage_cells(save_context& c)
{
    staged_save& s = c.s;
    // Removed cells are left out of the index, which is what sends their stored rows to the delete
    // branch below.
    QHash<qint64, int> by_id;
    for (int i = 0; i < s.cells.size(); ++i)
        if (!s.cells.at(i).removed)
            by_id.insert(s.cells.at(i).id(QStringLiteral("cellaid")), i);
    const auto stored = stored_rows(c, QStringLiteral("SELECT cellaid FROM cella WHERE siteid = ? ORDER BY rowid"));
    if (!stored)
        return step_end::refused;
    const QString failure = QStringLiteral("Sikertelen mentés a cella táblában!");
    for (const QVariantList& row : *stored) {
        const qint64 id = row.value(0).toLongLong();
        if (by_id.contains(id)) {
            // A kept cell is updated without comparing values first, so an unchanged one is
            // written again too.
            staged_row& r = c.stage(staged_row::op::update, QStringLiteral("cella"), failure);
            r.values = without(c.registry_fields(QStringLiteral("cella"), s.cells.at(by_id.value(id)).values), "cellaid");
            r.value_keys.append({QStringLiteral("siteid"), station_key});
            r.sql = QStringLiteral("cellaid = ?");
            r.binds = {id};
            continue;
        }
        // A removed cell takes its frequencies, their broadcast and coordination rows along.
        c.stage_exec(frekkoord_delete_sql(QStringLiteral("SELECT frid FROM frekvencia WHERE cellaid = ?")), {id, id}, failure);
        // The order counts: the coordination delete above and the broadcast delete find their rows
        // through frekvencia, so frekvencia must go after them, and the cell itself goes last.
        for (const char* sql : {"DELETE FROM frekvencia_bc WHERE frid IN (SELECT frid FROM frekvencia WHERE cellaid = ?)",
                                "DELETE FROM frekvencia WHERE cellaid = ?", "DELETE FROM cellasugarzas WHERE cellaid = ?",
                                "DELETE FROM cella WHERE cellaid = ?"})
            c.stage_exec(QString::fromLatin1(sql), {id}, failure);
    }
    // New cells in the order they were made: -1 first, then -2, ...
    QList<int> fresh;
    for (int i = 0; i < s.cells.size(); ++i)
        if (!s.cells.at(i).removed && s.cells.at(i).id(QStringLiteral("cellaid")) < 0)
            fresh << i;
    // List order is not enough after renumber_for_new_station: cells 40, 41, -1, -2 have become
    // -3, -4, -1, -2. Sorting descending inserts them as -1, -2, -3, -4.
    std::sort(fresh.begin(), fresh.end(),
              [&](int a, int b) { return s.cells.at(a).id(QStringLiteral("cellaid")) > s.cells.at(b).id(QStringLiteral("cellaid")); });
    for (int i : fresh) {
        staged_row& r = c.stage(staged_row::op::insert, QStringLiteral("cella"), failure);
        // The negative id is taken out so that it is never stored; the database gives the real
        // one.
        r.values = without(c.registry_fields(QStringLiteral("cella"), s.cells.at(i).values), "cellaid");
        r.value_keys.append({QStringLiteral("siteid"), station_key});
        // Ties the temporary id to the new one, so frequencies staged with cell -1 get the right
        // cell at write time.
        r.produces = key_ref{key_ref::kind::cell, s.cells.at(i).id(QStringLiteral("cellaid"))};
    }
    return step_end::done;
}

// One pair twice in a cell could only be stored once.
bool pairs_once(const QList<sheet_row>& frequencies, save_result& out)
{
    // Holds the pairs seen so far; removed rows are skipped, so a pair may be removed and entered
    // again in the same edit.
    QSet<QString> pairs;
    for (const sheet_row& f : frequencies) {
        if (f.removed)
            continue;
        // Both frequencies and the cell form the key: cell 12 with 145.0125 and 145.6125 gives
        // "12/145012500/145612500". The same pair in another cell, or the same first frequency
        // with another second one, is allowed.
        const QString key =
            QStringLiteral("%1/%2/%3").arg(f.id(QStringLiteral("cellaid"))).arg(micro(num(f.values, "afr"))).arg(micro(num(f.values, "vfr")));
        if (pairs.contains(key)) {
            ui::message(QStringLiteral("Egy cellán belül kétszer szerepel ugyanaz a frekvenciapár!") + crlf
                            + QString::number(num(f.values, "afr"), 'f', 6) + QStringLiteral(" / ")
                            + QString::number(num(f.values, "vfr"), 'f', 6),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            out.focus = save_focus{QStringLiteral("pg_cella"), QStringLiteral("grd_freki")};
            return false;
        }
        pairs.insert(key);
    }
    return true;
}

// Shared by updates and inserts, so both write the same fields. The caller adds what differs: the
// condition and binds of an update, or the key an insert produces.
void stage_frequency_row(save_context& c, staged_row& r, const sheet_row& f)
{
    r.values = without(c.registry_fields(QStringLiteral("frekvencia"), f.values), "frid");
    c.cell_field(r, f.id(QStringLiteral("cellaid")));
    // The sheet holds bandwidths in kHz while this field takes a whole number a thousand times
    // larger: 12.5 becomes 12500. Rounding keeps a binary fraction from losing a unit.
    r.values.insert(QStringLiteral("txsavsz"), std::llround(num(f.values, "txsavszkhz") * 1000));
    r.values.insert(QStringLiteral("rxsavsz"), std::llround(num(f.values, "rxsavszkhz") * 1000));
}

// Brings the frequencies and their broadcast rows in line with the sheet, matching stored ones by
// frid. The pair check comes first, because the insert loop at the end relies on a pair occurring
// once per cell.
step_end stage_frequencies(save_context& c)
{
    staged_save& s = c.s;
    if (!pairs_once(s.frequencies, c.out))
        return step_end::refused;
    // Only this service has broadcast rows; after a change of service the leftover ones are
    // deleted below.
    const bool broadcast = s.service == u"1";
    QHash<qint64, int> by_frid;
    for (int i = 0; i < s.frequencies.size(); ++i)
        if (!s.frequencies.at(i).removed && s.frequencies.at(i).id(QStringLiteral("frid")) > 0)
            by_frid.insert(s.frequencies.at(i).id(QStringLiteral("frid")), i);
    // This reads the database before any staged row has run, so the frequencies of cells that
    // stage_cells deletes are still listed. Deletes staged for them again simply find no rows. The
    // count tells whether a broadcast row is to be updated or inserted.
    const auto stored = stored_rows(c, QStringLiteral("SELECT f.frid, (SELECT count(*) FROM frekvencia_bc b WHERE b.frid = f.frid) "
                                                      "FROM frekvencia f JOIN cella c ON c.cellaid = f.cellaid WHERE c.siteid = ? "
                                                      "ORDER BY f.rowid"));
    if (!stored)
        return step_end::refused;
    const QString failure = QStringLiteral("Sikertelen mentés a frekvencia táblában!");
    const QString bc_failure = QStringLiteral("Sikertelen mentés a frekvencia_bc táblában!");
    for (const QVariantList& row : *stored) {
        const qint64 frid = row.value(0).toLongLong();
        const bool has_bc = row.value(1).toInt() > 0;
        if (!by_frid.contains(frid)) {
            // The id is bound twice because the generated statement contains the given text twice.
            // It has to run before the frequency is deleted, as it reads the coordination id from
            // that row.
            c.stage_exec(frekkoord_delete_sql(QStringLiteral("?")), {frid, frid}, failure);
            c.stage_exec(QStringLiteral("DELETE FROM frekvencia_bc WHERE frid = ?"), {frid}, failure);
            c.stage_exec(QStringLiteral("DELETE FROM frekvencia WHERE frid = ?"), {frid}, failure);
            continue;
        }
        const int index = by_frid.value(frid);
        const sheet_row& f = s.frequencies.at(index);
        staged_row& r = c.stage(staged_row::op::update, QStringLiteral("frekvencia"), failure);
        stage_frequency_row(c, r, f);
        r.sql = QStringLiteral("frid = ?");
        r.binds = {frid};
        if (broadcast) {
            // From here `r` may no longer be valid, since staging another row can move the list;
            // all of its fields are set above.
            staged_row& bc = c.stage(has_bc ? staged_row::op::update : staged_row::op::insert, QStringLiteral("frekvencia_bc"), bc_failure);
            bc.values = without(c.registry_fields(QStringLiteral("frekvencia_bc"), f.values), "frid");
            if (has_bc) {
                bc.sql = QStringLiteral("frid = ?");
                bc.binds = {frid};
            } else {
                // The frequency is already stored, so its id goes in directly; a new frequency's
                // broadcast row takes it through a key instead.
                bc.values.insert(QStringLiteral("frid"), frid);
            }
        } else if (has_bc) {
            c.stage_exec(QStringLiteral("DELETE FROM frekvencia_bc WHERE frid = ?"), {frid}, bc_failure);
        }
        // Recording the list index marks the row as handled, so the loop below does not insert it
        // a second time.
        s.keys.frequencies.insert(index, frid);
    }
    // Every stored frequency of the station is either kept above or deleted, and a pair is in a
    // cell once: each frequency left is new.
    for (int i = 0; i < s.frequencies.size(); ++i) {
        const sheet_row& f = s.frequencies.at(i);
        if (f.removed || s.keys.frequencies.contains(i))
            continue;
        // New frequencies have no distinct temporary ids, so their place in s.frequencies serves
        // as the tag. The list must keep its order until the saved rows have been taken over.
        const key_ref key{key_ref::kind::frequency, i};
        staged_row& r = c.stage(staged_row::op::insert, QStringLiteral("frekvencia"), failure);
        stage_frequency_row(c, r, f);
        r.produces = key;
        if (broadcast) {
            staged_row& bc = c.stage(staged_row::op::insert, QStringLiteral("frekvencia_bc"), bc_failure);
            bc.values = without(c.registry_fields(QStringLiteral("frekvencia_bc"), f.values), "frid");
            // The frequency's insert is staged just before this row, so its id is known when this
            // one is written.
            bc.value_keys.append({QStringLiteral("frid"), key});
        }
    }
    return step_end::done;
}

// ---- the chain

struct save_step {
    // The success line is told after the commit; the failure line is told when the step refuses,
    // when one of its rows cannot be written, or when it ends the chain early.
    const char* ok_line;
    const char* failed_line;
    step_end (*stage)(save_context&);
};

// The steps in the order they are saved and told.
const save_step steps[] = {
    {"Hálózat adatai mentve.", "Hálózat adatokat nem mentettem el hiba vagy megszakítás miatt.", stage_network},
    {"Jármű adatai mentve.", "Jármű adatokat nem mentettem el kitöltetlenség vagy megszakítás miatt.", stage_vehicle},
    {"Állomás adatai mentve.", "Állomás adatokat nem mentettem el kitöltetlenség vagy megszakítás miatt.", stage_station},
    {"Állomás heff adatai mentve.", "Állomás adatokat nem mentettem el kitöltetlenség vagy megszakítás miatt.", stage_heights},
    {"Állomás kapcsolatok adatai mentve.", "Állomás adatokat nem mentettem el kitöltetlenség vagy megszakítás miatt.", stage_links},
    {"Állomás cella adatai mentve.", "Állomás cella adatait nem mentettem el kitöltetlenség vagy megszakítás miatt.", stage_cells},
    {"Állomás frekvencia adatai mentve.", "Állomás frekvencia adatait nem mentettem el kitöltetlenség vagy megszakítás miatt.",
     stage_frequencies},
};
constexpr int step_count = int(std::size(steps));

QString joined(const QStringList& lines)
{
    return lines.join(crlf);
}

// What the user reads when nothing was written: the failing step's line (the network's
// after an empty line), or the commit's failure alone, then the rollback line.
QString refusal_summary(int step)
{
    QStringList lines;
    if (step == 0)
        lines << QString();
    // A step of -1 means that the transaction could not be started or committed, which is no
    // single step's failure, so just the rollback line is told.
    if (step >= 0)
        lines << QString::fromUtf8(steps[step].failed_line);
    lines << QString::fromUtf8(line_reverted);
    return joined(lines);
}

// Keeps the shown text in the result as well, so the caller has the same lines the user read.
void tell_refusal(save_result& out, const QString& summary, const QString& title = QStringLiteral("Figyelem"), int timeout = 0)
{
    out.summary = summary;
    ui::message(out.summary, ui::msg_warning, title, timeout);
}

// The sheet's rows as the steps start from them.
staged_save from_sheet(const registry_sheet& sheet)
{
    // The steps work on these copies, renumbering cells and emptying keys, so a refused or failed
    // save leaves the sheet as edited. Heights are not copied, since stage_heights reads them from
    // the sheet unchanged.
    staged_save s;
    s.net = sheet.ohalozat;
    s.site = sheet.osite;
    s.vehicle = sheet.ojarmu;
    s.cells = sheet.cells;
    s.frequencies = sheet.frequencies;
    s.links = sheet.links;
    // Trailing blanks are cut here once, because the steps compare the service with bare codes
    // such as "5".
    s.service = text::rtrim(s.net.value(QStringLiteral("szolgalat")).toString());
    return s;
}

// Collects the polarisations of the visible cells and has the rule judge them together. The
// context points at the local list, so it is valid for this call alone.
bool cells_polarised(const registry_sheet& sheet, save_result& out)
{
    QStringList polars;
    for (const sheet_row& c : sheet.cells)
        if (!c.removed)
            polars << c.values.value(QStringLiteral("polar")).toString();
    rules::antpolar_context polar_ctx;
    polar_ctx.cell_polars = &polars;
    if (rules::qev_check_antpolar(QString(), QStringLiteral("w"), QStringLiteral("C"), polar_ctx).ok)
        return true;
    out.focus = save_focus{QStringLiteral("pg_cella"), QStringLiteral("grd_cella")};
    return false;
}

}  // namespace

// A cell or frequency tag not filed yet gives 0, so a row that refers to an id must be staged
// after the insert producing it.
qint64 written_keys::of(const key_ref& key) const
{
    switch (key.k) {
    case key_ref::kind::network: return network;
    case key_ref::kind::vehicle: return vehicle;
    case key_ref::kind::station: return station;
    case key_ref::kind::cell: return cells.value(key.tag);
    case key_ref::kind::frequency: return frequencies.value(int(key.tag));
    }
    return 0;
}

// Filled at two moments: while staging for records already stored, and while writing for those
// inserted.
void written_keys::set(const key_ref& key, qint64 id)
{
    switch (key.k) {
    case key_ref::kind::network: network = id; break;
    case key_ref::kind::vehicle: vehicle = id; break;
    case key_ref::kind::station: station = id; break;
    case key_ref::kind::cell: cells.insert(key.tag, id); break;
    case key_ref::kind::frequency: frequencies.insert(int(key.tag), id); break;
    }
}

// The given text is put in twice, so any parameter in it must be bound twice, as in {frid, frid}.
// The statement reads frekvencia and therefore has to run before those frequencies are deleted.
QString frekkoord_delete_sql(const QString& frequencies)
{
    // The coordination rows go with the last frequency that names their id (a copied
    // station's frequencies share it) unless a coordination record names it too.
    return QStringLiteral("DELETE FROM frekkoord WHERE koordallid > 0 "
                          "AND koordallid IN (SELECT koordallid FROM frekvencia WHERE frid IN (%1)) "
                          "AND NOT EXISTS (SELECT 1 FROM frekvencia o WHERE o.koordallid = frekkoord.koordallid "
                          "AND o.frid NOT IN (%1)) "
                          "AND NOT EXISTS (SELECT 1 FROM koordall k WHERE k.koordallid = frekkoord.koordallid)")
        .arg(frequencies);
}

// Runs the staged rows strictly in list order and stops at the first failure. `s` is changed on
// the way: its keys collect the new ids, which the sheet needs afterwards.
std::optional<write_failure> write_staged(const registry_session& session, staged_save& s)
{
    const db::database& d = session.db();
    db::transaction tx(d);
    // Step -1 says that no step is to blame, which refusal_summary understands.
    if (!tx.active())
        return write_failure{-1, QStringLiteral("Nem sikerült elmenteni az adatokat"), d.last_error()};
    for (const staged_row& row : s.rows) {
        QVariantMap values = row.values;
        // Keys are resolved just before each row is written, when the inserts ahead of it have
        // already filed their ids. The staged row itself is left unchanged.
        for (const auto& [field, key] : row.value_keys)
            values.insert(field, s.keys.of(key));
        QVariantList binds = row.binds;
        for (const auto& [at, key] : row.bind_keys)
            binds[at] = s.keys.of(key);
        QString reason;
        switch (row.what) {
        case staged_row::op::insert: {
            auto id = d.insert(session.def(row.table), values);
            // Not every insert produces a key: those of heights, links and broadcast rows have
            // none, as no other row refers to them.
            if (id && row.produces)
                s.keys.set(*row.produces, *id);
            reason = id ? QString() : id.error();
            break;
        }
        case staged_row::op::update:
            if (auto up = d.update(session.def(row.table), values, row.sql, binds); !up)
                reason = up.error();
            break;
        case staged_row::op::exec:
            if (auto done = d.exec(row.sql, binds); !done)
                reason = done.error();
            break;
        }
        // An empty reason stands for success. On the first error everything written so far is
        // rolled back, and the row's own step and message are reported.
        if (!reason.isEmpty()) {
            tx.rollback();
            return write_failure{row.step, row.failure, reason};
        }
    }
    if (!tx.commit())
        return write_failure{-1, QStringLiteral("Nem sikerült elmenteni az adatokat"), tx.error()};
    return std::nullopt;
}

// The entry point of the save: rights and polarisation first, then the steps, the write, the
// takeover into the sheet and finally the messages. `saved` becomes true only once the commit has
// succeeded.
save_result run_save_chain(registry_sheet& sheet, const shell::dolgozo& worker)
{
    save_result out;
    // Returns with an empty summary, as no step has run; for a polarisation failure the focus is
    // already set.
    if (!shell::check_modify_right(worker) || !cells_polarised(sheet, out))
        return out;

    staged_save s = from_sheet(sheet);
    save_context c{sheet, worker, s, out};
    int told = step_count;  // the steps whose lines the summary tells
    // The counter lives in the context so that rows staged by a step carry its number.
    for (c.step = 0; c.step < step_count; ++c.step) {
        const step_end end = steps[c.step].stage(c);
        if (end == step_end::refused) {
            if (c.cancelled)
                tell_refusal(out,
                             QStringLiteral("Állomás adatok mentése előtt a felhasználó leállította a további mentést.") + crlf
                                 + QString::fromUtf8(line_reverted),
                             QStringLiteral("Tájékoztató"), 15000);
            else
                tell_refusal(out, refusal_summary(c.step));
            return out;
        }
        // `told` stops before this step: when the station is empty it is 2, so the network and
        // vehicle lines are reported as saved and the station line as not.
        if (end == step_end::last) {
            told = c.step;
            break;
        }
    }

    if (const auto failed = write_staged(sheet.session(), s)) {
        ui::message(failed->message + (failed->reason.isEmpty() ? QString() : crlf + failed->reason), ui::msg_warning,
                    QStringLiteral("Mentési hiba"));
        tell_refusal(out, refusal_summary(failed->step));
        return out;
    }
    // Must stay after the commit: the staged rows and their new ids replace the sheet's, which
    // would be wrong if the write could still be rolled back.
    sheet.take_saved(s);
    out.saved = true;

    // Only now, with everything in the file, the steps say so.
    QStringList lines;
    for (int i = 0; i < told; ++i)
        lines << QString::fromUtf8(steps[i].ok_line);
    if (told < step_count) {
        // Nothing entered on the station level: the network and its vehicle are in.
        lines << QString::fromUtf8(steps[told].failed_line);
        out.summary = joined(lines);
        ui::message(out.summary, ui::msg_info, QStringLiteral("Tájékoztató"));
        return out;
    }
    // Compares the tariff categories after the data is stored, so a mismatch changes the message
    // and not the result: `saved` stays true and the user is warned.
    if (rules::qev_check_costcode(text_of(sheet.ohalozat, "szolgalat"), text_of(sheet.ohalozat, "alszolgalat"),
                                  text_of(sheet.ohalozat, "haldijkat"), text_of(sheet.osite, "alldijkat"),
                                  text_of(sheet.osite, "berdijkat"))) {
        lines << QStringLiteral("Tarifa kategóriák rendben.");
        out.summary = joined(lines);
        ui::status(out.summary, 3000);
    } else {
        out.summary = joined(lines) + crlf + QStringLiteral("\nTarifa kategóriák beállítása nem megfelelő!");
        ui::message(out.summary, ui::msg_warning, QStringLiteral("Figyelem"));
    }
    return out;
}

}  // namespace qaltin::station::registry
