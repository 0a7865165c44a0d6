/*
 * Saves what the partner, licence and station pages of the window hold, either as a plain save or
 * as a change of one record's key, which copies or moves the dependent records too. rogzites
 * checks the right and picks the path from kodvaltas. A path first verifies or asks, while nothing
 * is written yet, then does its writes inside one `change` object and lets finish decide whether
 * the window is shown anew. Licences with their stations, frequencies and towers go through
 * copy_halozat, which works in the caller's transaction. The order of steps matters throughout,
 * because a write goes to the row its work area stands on.
 */
#include "oldreg/urh/urh_rogzites.h"

#include "oldreg/free_tables.h"
#include "oldreg/record_change.h"
#include "oldreg/record_keys.h"
#include "oldreg/table_transaction.h"
#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/urh/urh_pages.h"
#include "oldreg/urh/urh_torles.h"

#include "platform/message.h"

#include <QDate>

#include <cmath>
#include <memory>
#include <vector>

namespace qaltin::oldreg {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString title = QStringLiteral("Figyelem");

// True when every listed field is empty after trimming; one filled field is enough for false.
// verify uses it for keys of several fields, so a half-filled key does not count as blank.
bool blank(const old_record& r, std::initializer_list<const char*> fields)
{
    for (const char* f : fields)
        if (!field_text(r, f).trimmed().isEmpty())
            return false;
    return true;
}

bool any_blank(const old_record& r, std::initializer_list<const char*> fields)
{
    for (const char* f : fields)
        if (field_text(r, f).trimmed().isEmpty())
            return true;
    return false;
}

// Stamps the record in memory only. It has to run before the put, since the write takes the record
// as it stands at that moment.
void mark(old_record& r, const char* date_field, const char* uid_field)
{
    r.set(QString::fromLatin1(date_field), QDate::currentDate());
    r.set(QString::fromLatin1(uid_field), 2.0);
}

// The id is held as a double in the record, so it is rounded to the nearest whole number instead
// of cut.
qint64 id_of(const old_record& r)
{
    return std::llround(r.value(QStringLiteral("allomasid")).toDouble());
}

QString partner_key_of(const old_record& r)
{
    return stored_text(r, QStringLiteral("pekod"));
}

// Built through licence_key, so the result can be compared with the `ehsz` tag and with other
// licence keys character by character.
QString licence_key_of(const old_record& r)
{
    return licence_key(field_text(r, "eekod"), field_text(r, "ehkod"), field_text(r, "eeszam"));
}

// Drops the relation and the window's note of it together; if akt_relation kept its value, it
// would name a relation that is no longer set.
void relations_off(urh_karbantarto& w)
{
    urh_dbf_relation_off(QStringLiteral("uny"));
    w.akt_relation.clear();
}

// One change over the directory: its transaction, the removals in it, every filter lifted
// and the informing messages kept until the change is over.
class change : public record_change<urh_removal> {
public:
    explicit change(urh_karbantarto& w) : record_change(w, {"par", "hal", "all", "fr", "tor"}), w_(w) {}
    // Writes the record into the row where the area stands, so the caller positions it first: on
    // the found row to overwrite it, at the end to add one.
    bool put(const old_record& r, work_area& a)
    {
        // After the first failure every later put does nothing. The callers can therefore run
        // through their steps without testing each one and leave the verdict to finish.
        if (!ok())
            return false;
        if (const outcome o = r.write_here(tx(), a); !o) {
            fail(o.error());
            return false;
        }
        return true;
    }
    // Same rule as put, for a row given as a list of values instead of a record.
    bool put_row(work_area& a, const QVariantList& row)
    {
        if (!ok())
            return false;
        if (const outcome o = tx().write(a, row); !o) {
            fail(o.error());
            return false;
        }
        return true;
    }
    // Marks the area's current row removed today (3) and deletes it.
    bool remove_current(const char* suffix, const char* date_field, const char* uid_field)
    {
        return ok() && removal().mark_and_remove(suffix, date_field, uid_field);
    }
    // The frequency and tower rows of a station whose row is replaced go with it.
    void drop_station_rows(qint64 id)
    {
        // put_station_anew passes 0 when its key was free; there is no replaced station then, and
        // nothing to remove.
        if (id <= 0)
            return;
        work_area* fr = w_.area("fr");
        fr->set_order(QStringLiteral("allomasid"));
        // Each round deletes the row it found, so the same seek then lands on the next frequency
        // row of the station. The ok() test is what ends the loop after a failed removal: the row
        // would still be there and be found again without end.
        while (ok() && fr->seek(number_key(double(id), 10, 0)))
            (void)remove_current("fr", "fvalt_dat", "fvalt_uid");  // a failure is kept in ok()
        (void)removal().del_torony(id);
    }

private:
    urh_karbantarto& w_;
};

enum class which { partner, licence, station };

// The partner page reports its missing fields in a message box, the other two in the status line.
// `edited` changes only the wording for a station, not the outcome.
bool mandatory_ok(urh_karbantarto& w, which kind, bool edited)
{
    if (kind == which::partner) {
        if (!any_blank(w.oupar, {"nev1", "tel_ir", "tel_hely"}))
            return true;
        ui::message(QStringLiteral("Fontos partneradat üres!") + crlf
                        + QStringLiteral("A név1, a telephely irányítószáma és a telephely város mezők") + crlf
                        + QStringLiteral("nem lehetnek üresek."),
                    ui::msg_warning, title);
        return false;
    }
    if (kind == which::licence) {
        if (!any_blank(w.ouhal, {"etipus", "fiz_ekod", "antpol", "felhaszkat", "szolgjel", "adasmod", "uzemelteto"}))
            return true;
        ui::status(QStringLiteral("Fontos hálózatadat üres."));
        return false;
    }
    // A station needs its four text fields and also a dbszam of at least 1; an empty or zero count
    // fails just like a blank field.
    if (!any_blank(w.ouall, {"alloszt", "berjellege", "varos", "bertip"}) && w.ouall.value(QStringLiteral("dbszam")).toDouble() >= 1)
        return true;
    ui::status(edited ? QStringLiteral("Fontos állomásadat üres.") : QStringLiteral("Fontos állomás adat üres."));
    return false;
}

// Gathers what differs between the three kinds (record, stored copy, area, tag, key) and leaves
// the decision to verify_sheet. plain_save reads the answer by its sign: below zero stops the
// whole save, zero leaves this record unwritten, above zero writes it.
int verify(urh_karbantarto& w, which kind)
{
    const old_record& r = kind == which::partner ? static_cast<const old_record&>(w.oupar)
        : kind == which::licence                 ? static_cast<const old_record&>(w.ouhal)
                                                 : static_cast<const old_record&>(w.ouall);
    const old_record& bak = kind == which::partner ? static_cast<const old_record&>(w.bak_oupar)
        : kind == which::licence                   ? static_cast<const old_record&>(w.bak_ouhal)
                                                   : static_cast<const old_record&>(w.bak_ouall);
    const char* suffix = kind == which::partner ? "par" : kind == which::licence ? "hal" : "all";
    const QString tag_name = kind == which::partner ? QStringLiteral("pekod") : kind == which::licence ? QStringLiteral("ehsz") : QStringLiteral("ehsza");
    const auto key_of = [kind](const old_record& x) {
        return kind == which::partner ? partner_key_of(x) : kind == which::licence ? licence_key_of(x) : station_key_of(x);
    };
    sheet_state state;
    state.key_blank = kind == which::partner ? blank(r, {"pekod"})
        : kind == which::licence             ? blank(r, {"eekod", "ehkod", "eeszam"})
                                             : blank(r, {"aekod", "ahkod", "aeszam", "aakod"});
    state.unchanged = r.osszehasonlitas(bak);
    // Compares the key on screen with the key as it was read, which tells an edited record from
    // one that was given another key.
    state.same_key = key_of(r) == key_of(bak);
    // The lookup, the mandatory check and the question text are handed over as functions, so the
    // table is searched and the user is told something only if verify_sheet calls them. They hold
    // references to locals of this method and must not outlive the call.
    state.stored = [&] { return stored_key(*w.area(suffix), tag_name, key_of(r)); };
    state.mandatory = [&](bool edited) { return mandatory_ok(w, kind, edited); };
    state.overwrite_text = [&]() -> QString {
        if (kind == which::partner)
            return field_text(r, "pekod") + QStringLiteral(" már létező partnerkód!") + crlf + QStringLiteral("Név: ") + rtrimmed(field_text(r, "nev1"))
                + u' ' + rtrimmed(field_text(r, "nev2")) + crlf + QStringLiteral("Felül írjam a partnerablak szerinti adatokkal?") + crlf + crlf
                + QStringLiteral("Nem esetén a partner adatok nem kerülnek mentésre, ") + crlf
                + QStringLiteral("Kilép esetén a teljes mentése folyamat leáll.");
        if (kind == which::licence)
            return overwrite_question(joined_fields(r, {"eekod", "ehkod", "eeszam"}, QStringLiteral("-"), false) + QStringLiteral(" már létező hálózat azonosító!"),
                                      QStringLiteral("Hálózat"));
        return overwrite_question(joined_fields(r, {"aekod", "ahkod", "aeszam", "aakod"}, QStringLiteral("-"), false)
                                      + QStringLiteral(" már létező állomás azonosító!"),
                                  QStringLiteral("Állomás"));
    };
    return verify_sheet(state);
}

// Writes the tower shown under the station's id when it is attached to the station.
void put_tower(urh_karbantarto& w, change& c, qint64 id)
{
    if (!w.cb_toronycsatolas || id <= 0)
        return;
    // The id goes into the tower record first, so that a tower shown for another station, or a new
    // one, is stored under this one.
    w.outor.set(QStringLiteral("allomasid"), double(id));
    mark(w.outor, "tvalt_dat", "tvalt_uid");
    work_area* tor = w.area("tor");
    (void)find_exact(*tor, QStringLiteral("allomasid"), number_key(double(id), 10, 0));  // missing: a new row
    (void)c.put(w.outor, *tor);  // a failure is kept in the change
}

void put_frequencies(urh_karbantarto& w, change& c, qint64 id)
{
    // Without a valid id the frequency rows would belong to no station, and after an earlier
    // failure there is no use in writing them.
    if (id <= 0 || !c.ok())
        return;
    w.ouallfr.allomasid = id;
    // The write's reason goes into the save's one message, under the table's line.
    QString why;
    // Only the answer 1 counts as written; anything else fails the change, with the reason on a
    // second line if there is one.
    if (w.ouallfr.write_to_dbf(c.tx(), QStringLiteral("unyfr"), id, &why) != 1)
        c.fail(QStringLiteral("Az URH frekvencia tábla (urhfr) írása nem sikerült.") + (why.isEmpty() ? QString() : crlf + why));
}

// Writes the station on screen with a new id: into the row of its key, whose station then
// goes with its frequencies and tower, or into a new row. Answers the id.
qint64 put_station_anew(urh_karbantarto& w, change& c)
{
    mark(w.ouall, "avalt_dat", "avalt_uid");
    work_area* all = w.area("all");
    const bool held = find_exact(*all, QStringLiteral("ehsza"), station_key_of(w.ouall));
    // The row is remembered because finding the next id and removing the replaced station's rows
    // may move the area. Say the key is held in row 57 by station 120: the frequencies and tower
    // of 120 are removed, the area returns to row 57, and the new station is written there under
    // its new id. If the key was free, the remembered place is the end, which gives a new row.
    const int at = all->row();
    const qint64 replaced = held ? std::llround(all->value(QStringLiteral("allomasid")).toDouble()) : 0;
    const qint64 id = next_allomasid(*all);
    w.ouall.set(QStringLiteral("allomasid"), double(id));
    c.drop_station_rows(replaced);
    all->go_row(at);
    (void)c.put(w.ouall, *all);  // a failure is kept in the change
    return id;
}

// Positions the window by the page in front and reads its records again.
void reposition(urh_karbantarto& w, urh_front front)
{
    // The key is taken from the record on screen, which still holds what was just written. The
    // reading itself is left to database_read in plain_save, so this has to come before it.
    if (front == urh_front::partner) {
        w.database_relation(QStringLiteral("PAR_PEKOD"), true);
        (void)find_exact(*w.area("par"), QStringLiteral("pekod"), partner_key_of(w.oupar));  // the row just written
    } else if (front == urh_front::licence) {
        w.database_relation(QStringLiteral("HAL_EHSZ"), true);
        (void)find_exact(*w.area("hal"), QStringLiteral("ehsz"), licence_key_of(w.ouhal));
    } else {
        w.database_relation(QStringLiteral("ALL_EHSZA"), true);
        (void)find_exact(*w.area("all"), QStringLiteral("ehsza"), station_key_of(w.ouall));
    }
}

// Shows the records of `key` in the order and reads them as stored.
void show_key(urh_karbantarto& w, const QString& order, const char* suffix, const QString& tag_name, const QString& key)
{
    w.database_relation(order, true);
    read_at_key(w, suffix, tag_name, key);
}

// The dialog's answer: true to apply the change; -1 shows the stored record again.
bool applies(urh_karbantarto& w, int vreturn, const QString& order, const char* suffix, const QString& tag_name, const QString& old_key,
             const QString& restored, bool bell = false)
{
    // The stored record is shown under its old key, since the new one may not exist in the table
    // yet.
    return key_change_applies(vreturn, [&] { show_key(w, order, suffix, tag_name, old_key); }, restored, bell);
}

void plain_save(urh_karbantarto& w, urh_front front)
{
    relations_off(w);
    // All three records are verified before any of them is written. Stopping at the station's
    // question therefore leaves the partner and the licence unwritten as well.
    const int rp = verify_par(w);
    const int rh = verify_hal(w);
    const int ra = verify_all(w);
    if (rp < 0 || rh < 0 || ra < 0)
        return;
    {
        // The block ends the change before the window is positioned again, because the change
        // holds the transaction and the lifted filters for as long as it lives.
        change c(w);
        if (rp > 0) {
            mark(w.oupar, "pvalt_dat", "pvalt_uid");
            work_area* par = w.area("par");
            (void)find_exact(*par, QStringLiteral("pekod"), partner_key_of(w.oupar));  // missing: a new row
            (void)c.put(w.oupar, *par);
        }
        if (rh > 0) {
            mark(w.ouhal, "evalt_dat", "evalt_uid");
            work_area* hal = w.area("hal");
            (void)find_exact(*hal, QStringLiteral("ehsz"), licence_key_of(w.ouhal));
            (void)c.put(w.ouhal, *hal);
        }
        // Starts as the id the station already has. It stays so when the station is updated in
        // place or not written at all, and the frequencies and the tower are then saved under it.
        qint64 id = id_of(w.ouall);
        if (ra > 0 && c.ok()) {
            work_area* all = w.area("all");
            // Two conditions allow an update in place with the id kept: the key is stored, and it
            // is the key the station was read with. A key that is stored but differs from the one
            // read belongs to another station, so put_station_anew replaces that one together with
            // its frequencies and tower.
            if (find_exact(*all, QStringLiteral("ehsza"), station_key_of(w.ouall)) && station_key_of(w.ouall) == station_key_of(w.bak_ouall)) {
                mark(w.ouall, "avalt_dat", "avalt_uid");
                (void)c.put(w.ouall, *all);  // a failure is kept in the change
            } else {
                id = put_station_anew(w, c);
            }
        }
        put_frequencies(w, c, id);
        put_tower(w, c, id);
        // When finish answers false the window is neither positioned nor read again, so the typed
        // values remain on screen.
        if (!c.finish(QStringLiteral("A mentés")))
            return;
    }
    reposition(w, front);
    w.kodvaltas.clear();
    w.database_read();
    ui::status(QStringLiteral("Rögzítve."));
}

void partner_change(urh_karbantarto& w, const key_change_dialog& dialog)
{
    key_change_vars v;
    // As used below, vossz 1 takes along every licence of the partner and vakt 1 only the licence
    // on screen; vdup 1 copies and 0 moves. hkut and akut say what happens when a licence or
    // station key is taken: 1 looks for the next free code, 3 keeps the stored data, another value
    // overwrites it.
    v.vossz = 0, v.vakt = 0, v.vdup = 1, v.hkut = 1, v.akut = 1;
    w.database_relation(QStringLiteral("PAR_PEKOD"));
    // Both keys are taken before the dialog, because the record's code may be set back to the old
    // one below while nc is still needed.
    const QString nc = partner_key_of(w.oupar), oc = partner_key_of(w.bak_oupar);
    if (ask_key_change(v, key_change_kind::partner, oc, nc, oc, dialog, [&] { return mandatory_ok(w, which::partner, false); }) < 0)
        return;
    if (v.vreturn == -1)
        w.oupar.set(QStringLiteral("pekod"), oc);
    if (!applies(w, v.vreturn, QStringLiteral("PAR_PEKOD"), "par", QStringLiteral("pekod"), oc, QStringLiteral("Az eredeti adatokat visszaállítottam.")))
        return;
    {
        change c(w);
        work_area* par = w.area("par");
        // A partner already stored under the new code keeps its row as it is; only its absence
        // leads to a write, and the area then stands where a new row is added.
        if (!find_exact(*par, QStringLiteral("pekod"), nc)) {
            mark(w.oupar, "pvalt_dat", "pvalt_uid");
            (void)c.put(w.oupar, *par);
        }
        if (v.vdup == 0 && find_exact(*par, QStringLiteral("pekod"), oc))
            (void)c.remove_current("par", "pvalt_dat", "pvalt_uid");
        QString failed;
        if (v.vossz == 1) {
            relations_off(w);
            work_area* hal = w.area("hal");
            // The licence keys are collected before the first copy. copy_halozat adds and removes
            // rows in this same table, which would disturb a walk along its order.
            QList<QPair<QString, QString>> licences;
            for (int r : hal->image().order(QStringLiteral("ehsz"))) {
                hal->go_row(r);
                if (stored_text(w.bak_oupar, QStringLiteral("pekod")) == hal->value(QStringLiteral("eekod")).toString())
                    licences.append({hal->value(QStringLiteral("ehkod")).toString(), hal->value(QStringLiteral("eeszam")).toString()});
            }
            // Every station id the licences' copies give out is above those before it: the
            // next one goes on from licence to licence, not read from the whole table again.
            qint64 next_station_id = 0;
            // Only the partner code changes; the network code and the document number are passed
            // on as they were. The first failure ends the work, as c.ok() is false from then on.
            for (const auto& [ehkod, eeszam] : licences)
                if (c.ok() && !copy_halozat(w, c.tx(), oc, ehkod, eeszam, nc, ehkod, eeszam, v.vdup, v.hkut, v.akut, failed, &next_station_id))
                    c.fail(failed);
        } else if (v.vakt == 1 && c.ok()) {
            // One licence needs no shared id counter, so copy_halozat reads the next station id
            // itself.
            if (!copy_halozat(w, c.tx(), field_text(w.ouhal, "eekod"), field_text(w.ouhal, "ehkod"), field_text(w.ouhal, "eeszam"), nc, field_text(w.ouhal, "ehkod"),
                              field_text(w.ouhal, "eeszam"), v.vdup, v.hkut, v.akut, failed))
                c.fail(failed);
        }
        if (!c.finish(QStringLiteral("A partnerkód változtatása")))
            return;
    }
    show_key(w, QStringLiteral("PAR_PEKOD"), "par", QStringLiteral("pekod"), nc);
    ui::status(QStringLiteral("Kulcsváltozás rögzítve."));
}

void licence_change(urh_karbantarto& w, const key_change_dialog& dialog)
{
    key_change_vars v;
    // hkut starts at 2 here, which matches neither branch below: a licence already stored under
    // the new key is overwritten with the data on screen.
    v.vossz = 1, v.vdup = 1, v.hkut = 2, v.akut = 1;
    w.database_relation(QStringLiteral("PAR_PEKOD"));
    // A licence may not refer to a partner that is not stored, so this is tested before any
    // question is asked.
    if (!stored_key(*w.area("par"), QStringLiteral("pekod"), stored_text(w.ouhal, QStringLiteral("eekod")))) {
        ui::status(QStringLiteral("Előbb ilyen kódú partnert kell rögzíteni!"));
        return;
    }
    const QString ok = licence_key_of(w.bak_ouhal);
    const int asked = ask_key_change(v, key_change_kind::licence, ok, joined_fields(w.ouhal, {"eekod", "ehkod", "eeszam"}, QStringLiteral("-"), false), joined_fields(w.bak_ouhal, {"eekod", "ehkod", "eeszam"}, QStringLiteral("-"), false), dialog, [&] { return mandatory_ok(w, which::licence, false); });
    if (asked < 0)
        return;
    // The answer 0 lets the licence itself be written but leaves out the copying of its stations
    // further down.
    if (asked == 0)
        v.vossz = 0;
    if (!applies(w, v.vreturn, QStringLiteral("HAL_EHSZ"), "hal", QStringLiteral("ehsz"), ok, QStringLiteral("Az eredeti adatokat visszaállítottam.")))
        return;
    {
        change c(w);
        w.database_relation(QStringLiteral("HAL_EHSZ"));
        work_area* hal = w.area("hal");
        if (find_exact(*hal, QStringLiteral("ehsz"), licence_key_of(w.ouhal))) {
            // Decides which row and which data the put below will use. With 1 the licence gets a
            // free network code and the area goes to the end, so the found licence is not
            // overwritten; if no code is free, the stored data is read and written back. With 3
            // the stored data is kept in the same way. Otherwise the area stays on the found row,
            // and that row takes the data on screen.
            if (v.hkut == 1) {
                const QString typed = field_text(w.ouhal, "ehkod");
                const QString partner = stored_text(w.ouhal, QStringLiteral("eekod"));
                const QString code = free_code(typed, used_codes(*hal, QStringLiteral("ehsz"), partner.leftJustified(4, u' '), 3));
                tell_network_code(typed, code);
                if (!code.isEmpty()) {
                    w.ouhal.set(QStringLiteral("ehkod"), code);
                    hal->go_end();
                } else {
                    (void)w.ouhal.read_from_dbf(hal->alias());  // a name: never a wrong type
                }
            } else if (v.hkut == 3) {
                (void)w.ouhal.read_from_dbf(hal->alias());
            }
        }
        mark(w.ouhal, "evalt_dat", "evalt_uid");
        (void)c.put(w.ouhal, *hal);
        // Taken only now, because the network code may have been replaced by a free one above. The
        // old row is removed only if the final key really differs; otherwise the row just written
        // would go.
        const QString nk = licence_key_of(w.ouhal);
        if (v.vdup == 0 && ok != nk && find_exact(*hal, QStringLiteral("ehsz"), ok))
            (void)c.remove_current("hal", "evalt_dat", "evalt_uid");
        QString failed;
        // The licence row is already in place, so 3 is passed for the network code: if
        // copy_halozat still finds the old licence, it writes the target's own data back and goes
        // on to the stations. In a move the old licence row is gone by now, and only the stations
        // are handled.
        if (v.vossz == 1 && !ok.trimmed().isEmpty() && c.ok()
            && !copy_halozat(w, c.tx(), field_text(w.bak_ouhal, "eekod"), field_text(w.bak_ouhal, "ehkod"), field_text(w.bak_ouhal, "eeszam"), field_text(w.ouhal, "eekod"),
                             field_text(w.ouhal, "ehkod"), field_text(w.ouhal, "eeszam"), v.vdup, 3, v.akut, failed))
            c.fail(failed);
        if (!c.finish(QStringLiteral("A hálózat azonosító változtatása")))
            return;
    }
    show_key(w, QStringLiteral("HAL_EHSZ"), "hal", QStringLiteral("ehsz"), licence_key_of(w.ouhal));
    ui::status(QStringLiteral("Kulcsváltozás rögzítve."));
}

void station_change(urh_karbantarto& w, const key_change_dialog& dialog)
{
    key_change_vars v;
    v.vdup = 1, v.akut = 1;
    w.database_relation(QStringLiteral("HAL_EHSZ"));
    // The first three parts of the station's key must name a stored licence, otherwise the station
    // would hang under nothing.
    if (!stored_key(*w.area("hal"), QStringLiteral("ehsz"),
                    licence_key(field_text(w.ouall, "aekod"), field_text(w.ouall, "ahkod"), field_text(w.ouall, "aeszam")))) {
        ui::status(QStringLiteral("Előbb ilyen kódú hálózati adatlapot kell rögzíteni!"));
        return;
    }
    const QString ok = station_key_of(w.bak_ouall);
    // The station code is right-aligned: cutting trailing blanks leaves it whole.
    const auto shown = [](const old_record& r) { return joined_fields(r, {"aekod", "ahkod", "aeszam", "aakod"}, QStringLiteral("-"), false); };
    if (ask_key_change(v, key_change_kind::station, ok, shown(w.ouall), shown(w.bak_ouall), dialog, [&] { return mandatory_ok(w, which::station, false); }) < 0)
        return;
    if (!applies(w, v.vreturn, QStringLiteral("ALL_EHSZA"), "all", QStringLiteral("ehsza"), ok,
                 QStringLiteral("Az eredeti állomás adatokat visszaolvastam."), true))
        return;
    {
        change c(w);
        relations_off(w);
        work_area* all = w.area("all");
        // Only with akut 1 is a taken code exchanged for a free one. With another value the key
        // stays, and put_station_anew writes over the station that holds it.
        if (find_exact(*all, QStringLiteral("ehsza"), station_key_of(w.ouall)) && v.akut == 1) {
            const QString typed = field_text(w.ouall, "aakod");
            const QString ek = stored_text(w.ouall, QStringLiteral("aekod")), hk = stored_text(w.ouall, QStringLiteral("ahkod"));
            // Any station of the partner's network code holds its code, whatever its licence number.
            const QString code = free_code(typed, used_codes(*all, QStringLiteral("eha"), ek.leftJustified(4, u' ') + hk.leftJustified(3, u' '), 3));
            tell_station_code(typed, code);
            if (!code.isEmpty())
                w.ouall.set(QStringLiteral("aakod"), code);
        }
        // The station gets a new id even when the old one is about to be removed, so the two never
        // share frequency or tower rows. That is why the old station can be removed after the new
        // one is written.
        const qint64 id = put_station_anew(w, c);
        put_frequencies(w, c, id);
        put_tower(w, c, id);
        if (v.vdup == 0 && ok != station_key_of(w.ouall))
            (void)c.removal().del_allomas(ok);
        if (!c.finish(QStringLiteral("Az állomáskulcs változtatása")))
            return;
    }
    show_key(w, QStringLiteral("ALL_EHSZA"), "all", QStringLiteral("ehsza"), station_key_of(w.ouall));
    ui::status(QStringLiteral("Kulcsváltozás rögzítve."));
}

}  // namespace

// The key is the licence key followed by the station code filled to three characters on the right,
// for instance "7" to "7" and two blanks. As it starts with the licence key, copy_halozat can find
// all stations of a licence by that beginning.
QString station_key_of(const old_record& r)
{
    return licence_key(field_text(r, "aekod"), field_text(r, "ahkod"), field_text(r, "aeszam")) + field_text(r, "aakod").leftJustified(3, u' ');
}

int verify_par(urh_karbantarto& w)
{
    return verify(w, which::partner);
}
int verify_hal(urh_karbantarto& w)
{
    return verify(w, which::licence);
}
int verify_all(urh_karbantarto& w)
{
    return verify(w, which::station);
}

// Yes gives 1, No gives 0, and anything else gives -2, the same signs by which plain_save tells
// writing, skipping and stopping apart.
int ask_existing(const QString& text)
{
    const int answer = ui::message(text, ui::mb_icon_question + ui::mb_yes_no_cancel, title);
    if (answer == ui::id_yes)
        return 1;
    if (answer == ui::id_no)
        return 0;
    return -2;
}

QString overwrite_question(const QString& head, const QString& window)
{
    return head + crlf + QStringLiteral("Felül írjam a ") + window + QStringLiteral(" ablakban megadott adatokkal?") + crlf + crlf
        + QStringLiteral("Nem esetén a ") + window + QStringLiteral(" adatok nem kerülnek mentésre, ") + crlf
        + QStringLiteral("Kilép esetén a teljes mentési folyamat leáll.");
}

// Counts upwards from the given code until one is not used. With width 3 and the codes 12 and 13
// taken, "12" becomes " 12", then " 13", and " 14" is returned. If `last` were 13, the search
// would end there with an empty string, which callers read as no free code. A blank code is tried
// as it is, and the next one after it is 1.
QString free_code(const QString& code, const std::function<bool(const QString&)>& used, int width, int last)
{
    const auto padded = [width](int n) { return QString::number(n).rightJustified(width, u' '); };
    QString c = code.trimmed().isEmpty() ? code : padded(code.trimmed().toInt());
    while (used(c)) {
        if (c.trimmed().toInt() >= last)
            return QString();
        c = padded(c.trimmed().toInt() + 1);
    }
    return c;
}

// The same question put to a used_codes object, which holds the taken codes, so a caller with many
// stations does not search the table for each candidate.
QString free_code(const QString& code, const used_codes& used, int last)
{
    return used.next_free(code, last);
}

// Copies a licence and its stations to another key when masol is 1, and moves them otherwise.
// hkutkor and akutkor rule a taken licence or station key: 1 takes the next free code, 3 keeps
// what is stored, another value overwrites. False comes with the reason in `failed`; the writes
// done until then belong to the caller's transaction, so the caller must fail its change.
bool copy_halozat(urh_karbantarto& w, table_transaction& tx, const QString& oek, const QString& ohk, const QString& oesz,
                  const QString& nek, const QString& nhk_in, const QString& nesz, int masol, int hkutkor, int akutkor, QString& failed,
                  qint64* next_station_id)
{
    if (!w.user().may_modify()) {
        failed = shell::modify_right_text;
        return false;
    }
    const QString ok = licence_key(oek, ohk, oesz);
    // A blank source key leaves nothing to copy. It is reported in the status line but counts as
    // success, so the caller's change goes on.
    if (ok.trimmed().isEmpty()) {
        ui::status(QStringLiteral("copy_halozat() üres parameterrel lett meghívva!"), 1000, true);
        return true;
    }
    const bool move = masol != 1;
    relations_off(w);
    ui::status(QStringLiteral("Hálózat másolás/mozgatás folyamatban..."));
    urh_removal removal(w, tx);
    const auto put = [&](const old_record& r, work_area& a) {
        if (const outcome o = r.write_here(tx, a); !o) {
            failed = o.error();
            return false;
        }
        return true;
    };
    const auto put_row = [&](work_area& a, const QVariantList& row) {
        if (const outcome o = tx.write(a, row); !o) {
            failed = o.error();
            return false;
        }
        return true;
    };
    const auto remove = [&](const char* suffix, const char* d, const char* u) {
        if (removal.mark_and_remove(suffix, d, u))
            return true;
        failed = removal.failed();
        return false;
    };
    // Brought to exactly three characters, as the key needs: "7" becomes two blanks and 7, and of
    // a longer code the last three characters remain.
    QString nhk = nhk_in.rightJustified(3, u' ').right(3);
    work_area* hal = w.area("hal");
    // A missing licence row is no error: the stations stored under the key are still copied or
    // moved below.
    if (find_exact(*hal, QStringLiteral("ehsz"), ok)) {
        urhhalozat data;
        (void)data.read_from_dbf(hal->alias());  // a name: never a wrong type
        // The source data was read just before, because this search moves the area. From here the
        // area stands on the target's row, or at the end if there is none, and that is where the
        // put goes.
        if (find_exact(*hal, QStringLiteral("ehsz"), licence_key(nek, nhk, nesz))) {
            if (hkutkor == 1) {
                const QString code = free_code(nhk, used_codes(*hal, QStringLiteral("ehsz"), nek.leftJustified(4, u' '), 3));
                tell_copied_network_code(nhk, code, nek + nhk + nesz);
                if (!code.isEmpty()) {
                    nhk = code;
                    hal->go_end();
                } else {
                    (void)data.read_from_dbf(hal->alias());
                }
            } else if (hkutkor == 3) {
                (void)data.read_from_dbf(hal->alias());
            }
        }
        data.set(QStringLiteral("eekod"), nek);
        data.set(QStringLiteral("ehkod"), nhk);
        data.set(QStringLiteral("eeszam"), nesz);
        mark(data, "evalt_dat", "evalt_uid");
        if (!put(data, *hal))
            return false;
        // The source goes only after the target is written, and only if the two keys differ; with
        // equal keys this would delete the row just written.
        if (move && ok != licence_key(nek, nhk, nesz) && find_exact(*hal, QStringLiteral("ehsz"), ok) && !remove("hal", "evalt_dat", "evalt_uid"))
            return false;
    }
    // Has to wait until the network code is final, since every station below gets its key from it.
    const QString nk = licence_key(nek, nhk, nesz);

    work_area* all = w.area("all");
    work_area* fr = w.area("fr");
    work_area* tor = w.area("tor");
    QStringList codes;
    {
        const table_image& img = all->image();
        const tag* t = img.find_tag(QStringLiteral("ehsza"));
        // The codes are what remains of each station key after the licence part. They are gathered
        // first because the loop below adds, rewrites and removes rows in the same table.
        for (int r : rows_under(*all, QStringLiteral("ehsza"), ok))
            codes.append(img.key(r, *t).mid(ok.size()));
    }
    // The station codes of the target licence and the next station id, read once: each
    // station then finds its free code and its id without a pass over the table (the id once
    // a change, when the caller carries it from one licence to the next).
    used_codes target_codes(*all, QStringLiteral("ehsza"), nk, 3);
    qint64 own_next_id = 0;
    // Refers either to the caller's counter or to a local one, so the code below need not tell
    // them apart. Zero or less means that the id has not been read yet.
    qint64& next_id = next_station_id ? *next_station_id : own_next_id;
    if (next_id <= 0)
        next_id = next_allomasid(*all);
    for (const QString& old_code : codes) {
        const QString old_full = ok + old_code;
        // The table has changed since the codes were gathered, so each station is looked up again,
        // and one that is no longer there is passed over.
        if (!find_exact(*all, QStringLiteral("ehsza"), old_full))
            continue;
        urhallomas data;
        (void)data.read_from_dbf(all->alias());
        // Kept before the record receives its new id, because the frequency and tower rows are
        // still stored under the old one.
        const qint64 old_id = id_of(data);
        QString code = old_code;
        bool stays = false;
        qint64 replaced = 0;
        if (find_exact(*all, QStringLiteral("ehsza"), nk + code)) {
            // With a free code the area goes to the end, so the station becomes a new row. When no
            // code is free, or the stored one is to be kept, `stays` leaves the target untouched.
            // In the remaining case the id of the station being overwritten is noted so that its
            // rows can be removed.
            if (akutkor == 1) {
                const QString free = free_code(code, target_codes);
                tell_copied_station_code(code, free);
                if (!free.isEmpty()) {
                    code = free;
                    all->go_end();
                } else {
                    stays = true;
                }
            } else if (akutkor == 3) {
                stays = true;
            } else {
                replaced = std::llround(all->value(QStringLiteral("allomasid")).toDouble());
            }
        }
        const QString new_full = nk + code.leftJustified(3, u' ');
        // Equal keys mean that the station would be written onto itself. Without this test it
        // would count as the replaced station, and its own frequencies and tower would be removed.
        if (!stays && old_full != new_full) {
            const int at = all->row();
            // A number is used up only by a station that is really written. Starting at 341, three
            // stations of which the second stays get 341 and 342, and the next licence goes on
            // with 343.
            const qint64 id = next_id++;
            if (replaced > 0) {
                // The replaced station's frequencies and tower go with its row.
                fr->set_order(QStringLiteral("allomasid"));
                while (fr->seek(number_key(double(replaced), 10, 0)))
                    if (!remove("fr", "fvalt_dat", "fvalt_uid"))
                        return false;
                // The answer 0 alone does not mean failure, as a station may have no tower; only a
                // reason in failed() does.
                if (removal.del_torony(replaced) == 0 && !removal.failed().isEmpty()) {
                    failed = removal.failed();
                    return false;
                }
            }
            // Back to the target's row, or the end, in case the removals or the search for them
            // moved the area.
            all->go_row(at);
            data.set(QStringLiteral("aekod"), nek);
            data.set(QStringLiteral("ahkod"), nhk);
            data.set(QStringLiteral("aeszam"), nesz);
            data.set(QStringLiteral("aakod"), code);
            data.set(QStringLiteral("allomasid"), double(id));
            mark(data, "avalt_dat", "avalt_uid");
            if (!put(data, *all))
                return false;
            // Marks the code as taken at once, so that a later station of this run looking for a
            // free code does not get the same one.
            target_codes.take(code.leftJustified(3, u' '));
            // The frequency rows and the tower follow the station: moved, or duplicated.
            for (auto [a, date, uid] : {std::tuple{fr, "fvalt_dat", "fvalt_uid"}, std::tuple{tor, "tvalt_dat", "tvalt_uid"}}) {
                table_image& img = a->image();
                const int fi = img.field(QStringLiteral("allomasid")), fd = img.field(QString::fromLatin1(date)),
                          fu = img.field(QString::fromLatin1(uid));
                // The list is complete before the first write. In a move the rewritten rows change
                // their id, and with it their place in the order being searched.
                const QList<int> rows_of = rows_under(*a, QStringLiteral("allomasid"), number_key(double(old_id), 10, 0));
                for (int r : rows_of) {
                    // The whole row is carried over, and only the station id, the date and the uid
                    // are replaced. A move writes it back into its own row, while a copy adds it
                    // at the end.
                    QVariantList row = img.row(r);
                    row[fi] = double(id);
                    row[fd] = QDate::currentDate();
                    row[fu] = 2.0;
                    if (move)
                        a->go_row(r);
                    else
                        a->go_end();
                    if (!put_row(*a, row))
                        return false;
                }
            }
        }
        // The area now stands on the target, so the old station has to be found again before its
        // row is removed. Its frequency and tower rows already carry the new id and are not
        // touched by this.
        if (move && old_full != new_full && find_exact(*all, QStringLiteral("ehsza"), old_full)) {
            if (stays) {
                // The target keeps its data, and the moved station keeps its own key, frequencies and tower.
                ui::message(rtrimmed(old_full) + QStringLiteral(" állomás nem költözött: a célhálózatban ") + rtrimmed(new_full)
                                + QStringLiteral(" kulccsal már van állomás, ezért régi kulcsával, frekvenciáival és tornyával megmaradt."),
                            ui::msg_warning, QStringLiteral("Figyelem!"));
            } else if (!remove("all", "avalt_dat", "avalt_uid")) {
                return false;
            } else if (ok == nk) {
                // Within one licence the code left behind becomes free for the stations still to
                // come. Under another licence it was not one of the target's codes, so there is
                // nothing to release.
                target_codes.release(old_code.leftJustified(3, u' '));
            }
        }
    }
    return true;
}

void rogzites(urh_karbantarto& w, const key_change_dialog& dialog, urh_front front)
{
    if (!shell::check_modify_right(w.user()))
        return;
    // The station row shown before the save is noted first, because the paths below move the area;
    // -1 stands for an area that is not there.
    const work_area* at = w.area("all");
    const int shown = at ? at->row() : -1;
    if (w.kodvaltas.isEmpty())
        plain_save(w, front);
    else if (w.kodvaltas == u"VP_EKOD")
        partner_change(w, dialog);
    else if (w.kodvaltas == u"VE_EHSZ")
        licence_change(w, dialog);
    else if (w.kodvaltas == u"VA_EHSZA")
        station_change(w, dialog);
    // Reached whichever way the chosen path ended, including its early returns after a refused
    // question or a failed change.
    w.reopen_after_half_done(shown);
}

}  // namespace qaltin::oldreg
