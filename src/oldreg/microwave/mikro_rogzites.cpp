/*
 * Saves and deletes the records of the microwave window, each action inside one change object that
 * holds the transaction. A save goes by w.kodvaltas: with a marker set it runs the key change of
 * that level, otherwise it verifies partner, network and station and then writes the edited
 * sheets, parents first. Key changes and deletions work through mikro_row_ops, whose failed_ text,
 * once set, makes the later deletions and copies do nothing. Keys are fixed width codes joined
 * without separators, so a partner or network code is a prefix of the keys below it, and the walks
 * over networks and stations depend on that.
 */
#include "oldreg/microwave/mikro_rogzites.h"

#include "oldreg/microwave/mikro_karbantarto.h"
#include "oldreg/record_change.h"
#include "oldreg/record_keys.h"
#include "oldreg/table_transaction.h"
#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/work_areas.h"

#include "platform/message.h"
#include "shell/user.h"

#include <memory>
#include <vector>

namespace qaltin::oldreg {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString title = QStringLiteral("Figyelem");

QString padded(const old_record& r, const char* field)
{
    return stored_text(r, QString::fromLatin1(field));
}

// The key of the area's current row under the tag.
QString current_key(work_area& a, const QString& tag_name)
{
    const tag* t = a.image().find_tag(tag_name);
    return t && !a.eof() ? a.image().key(a.row(), *t) : QString();
}

// The rest of every key under the tag that begins with `prefix`, in key order: the networks
// of a partner, the stations of a network.
QStringList codes_under(work_area& a, const QString& tag_name, const QString& prefix)
{
    // Cutting the prefix off leaves the code below it: key "  12  5" under prefix "  12" gives "
    // 5". Rows the area's filter hides are skipped, so a caller that needs them too lifts the
    // filter first, as partner_change and copy_halozat do.
    QStringList codes;
    table_image& img = a.image();
    const tag* t = img.find_tag(tag_name);
    if (!t)
        return codes;
    for (int r : rows_under(a, tag_name, prefix))
        if (a.passes(r))
            codes.append(img.key(r, *t).mid(prefix.size()));
    return codes;
}

enum class which { partner, network, station };

// The keys are texts taken when the sheet is built and don't follow later edits, while record and
// copy refer to the window's own records. After a key field changes the sheet has to be built
// anew.
struct sheet {
    old_record& record;
    old_record& copy;
    const char* suffix;
    QString tag_name;
    QString key;
    QString old_key;
};

sheet sheet_of(mikro_karbantarto& w, which kind)
{
    if (kind == which::partner)
        return {w.ompar, w.bak_ompar, "par", QStringLiteral("ekod"), mikro_partner_key(w.ompar), mikro_partner_key(w.bak_ompar)};
    if (kind == which::network)
        return {w.omhal, w.bak_omhal, "hal", QStringLiteral("eh"), mikro_network_key(w.omhal), mikro_network_key(w.bak_omhal)};
    return {w.omall, w.bak_omall, "all", QStringLiteral("eha"), mikro_station_key(w.omall), mikro_station_key(w.bak_omall)};
}

// A missing partner field stops the user with a message box, while the other two levels only write
// a status line. A tel_ir of 0 counts as empty, since the field is a number. shown_itself changes
// nothing but the wording for a station.
bool mandatory_ok(mikro_karbantarto& w, which kind, bool shown_itself)
{
    if (kind == which::partner) {
        if (!field_text(w.ompar, "nev").trimmed().isEmpty() && w.ompar.value(QStringLiteral("tel_ir")).toDouble() != 0
            && !field_text(w.ompar, "tel_hely").trimmed().isEmpty())
            return true;
        ui::message(QStringLiteral("Fontos partneradat üres!") + crlf + QStringLiteral("A név, a telephely irányítószáma és a telephely város mezők") + crlf
                        + QStringLiteral("nem lehetnek üresek."),
                    ui::msg_warning, title);
        return false;
    }
    if (kind == which::network) {
        if (!field_text(w.omhal, "okiratjel").trimmed().isEmpty())
            return true;
        ui::status(QStringLiteral("Fontos hálózatadat üres."));
        return false;
    }
    if (!field_text(w.omall, "allomas").trimmed().isEmpty())
        return true;
    ui::status(shown_itself ? QStringLiteral("Fontos állomásadat üres.") : QStringLiteral("Fontos állomás adat üres."));
    return false;
}

// Hands the decision to verify_sheet as plain facts and three callbacks, so the lookup, the
// mandatory check and the overwrite text are worked out only when it asks for them. adatmentes
// reads the result by its sign: below 0 ends the save, above 0 has the sheet written, and 0 leaves
// it alone.
int verify(mikro_karbantarto& w, which kind)
{
    const sheet s = sheet_of(w, kind);
    sheet_state state;
    state.key_blank = s.key.trimmed().isEmpty();
    state.unchanged = s.record.osszehasonlitas(s.copy);
    state.same_key = s.key == s.old_key;
    state.stored = [&] { return stored_key(*w.area(s.suffix), s.tag_name, s.key); };
    state.mandatory = [&](bool edited) { return mandatory_ok(w, kind, edited); };
    state.overwrite_text = [&]() -> QString {
        if (kind == which::partner)
            return padded(w.ompar, "ekod") + QStringLiteral(" már létező partnerkód!") + crlf + QStringLiteral("Név: ") + rtrimmed(field_text(w.ompar, "nev"))
                + crlf + QStringLiteral("Felül írjam a partnerablak szerinti adatokkal?") + crlf + crlf
                + QStringLiteral("Nem esetén a partner adatok nem kerülnek mentésre, ") + crlf
                + QStringLiteral("Kilép esetén a teljes mentési folyamat leáll.");
        if (kind == which::network)
            return overwrite_question(joined_fields(w.omhal, {"ekod", "hkod"}, QStringLiteral("-"), true) + QStringLiteral(" már létező hálózat azonosító!"),
                                      QStringLiteral("Hálózat"));
        return overwrite_question(joined_fields(w.omall, {"ekod", "hkod", "akod"}, QStringLiteral("-"), true) + QStringLiteral(" már létező állomás azonosító!"),
                                  QStringLiteral("Állomás"));
    };
    return verify_sheet(state);
}

// One change over the microwave directory: its transaction, every filter lifted and the
// informing messages kept until the change is over.
class change : public record_change<mikro_row_ops> {
public:
    explicit change(mikro_karbantarto& w) : record_change(w, {"par", "hal", "all", "ber", "ant"}) {}
    // The record into the row of its key, or into a new row.
    void put(const old_record& r, work_area& a, const QString& tag_name, const QString& key)
    {
        // After a failure the remaining puts pass without touching a table, so callers can line
        // them up and test once, at finish.
        if (!ok())
            return;
        (void)find_exact(a, tag_name, key);  // missing: a new row at the end
        if (const outcome o = r.write_here(tx(), a); !o)
            fail(o.error());
    }
};

// Shows the record of `key` in the order and reads it as stored.
void show_key(mikro_karbantarto& w, const QString& order, const char* suffix, const QString& tag_name, const QString& key)
{
    w.database_relation(order);
    read_at_key(w, suffix, tag_name, key);
}

// The station key change: the station under its new key (the next free code on a
// collision when the user asks so), the old one deleted on a move.
void station_change(mikro_karbantarto& w, const key_change_dialog& dialog)
{
    key_change_vars v;
    // vdup 1 keeps the old station beside the new one and 0 moves it; akut 1 looks for a free code
    // when the new key is taken. These are the values the dialog starts from.
    v.vdup = 1, v.akut = 1;
    w.database_relation(QStringLiteral("HAL_EH"));
    if (!stored_key(*w.area("hal"), QStringLiteral("eh"), padded(w.omall, "ekod") + padded(w.omall, "hkod"))) {
        ui::status(QStringLiteral("Előbb ilyen kódú hálózati adatlapot kell rögzíteni!"));
        return;
    }
    // Read from the copy, since omall already holds the new codes.
    const QString old_key = mikro_station_key(w.bak_omall);
    const auto shown = [](const old_record& r) { return joined_fields(r, {"ekod", "hkod", "akod"}, QStringLiteral("-"), true); };
    if (ask_key_change(v, key_change_kind::station, old_key, shown(w.omall), shown(w.bak_omall), dialog, [&] { return mandatory_ok(w, which::station, false); }) < 0)
        return;
    if (!key_change_applies(
            v.vreturn, [&] { show_key(w, QStringLiteral("ALL_EHA"), "all", QStringLiteral("eha"), old_key); },
            QStringLiteral("Az eredeti állomás adatokat visszaolvastam."), true))
        return;
    w.database_relation(QStringLiteral("OFF"));
    work_area* all = w.area("all");
    // The code is settled before the change opens. When akut is 1 and the key is taken, a free
    // code replaces akod in omall and the key is built anew below; with another answer the put
    // lands on the row found and overwrites it.
    if (stored_key(*all, QStringLiteral("eha"), mikro_station_key(w.omall)) && v.akut == 1) {
        const QString typed = padded(w.omall, "akod");
        const QString network = padded(w.omall, "ekod") + padded(w.omall, "hkod");
        const QString code = mikro_free_station_code(typed, used_codes(*all, QStringLiteral("eha"), network, 4));
        tell_station_code(typed, code);
        if (code.isEmpty()) {
            // The station already there stays, and so does the one under the old key.
            return;
        }
        w.omall.set(QStringLiteral("akod"), code);
    }
    const QString new_key = mikro_station_key(w.omall);
    {
        change c(w);
        c.put(w.omall, *all, QStringLiteral("eha"), new_key);
        // The new row goes in before the old one goes out. A new key equal to the old one must not
        // reach the deletion, as that would remove the row just written.
        if (v.vdup == 0 && old_key != new_key)
            (void)c.removal().del_allomas(old_key);  // a failure is kept in the change
        if (!c.finish(QStringLiteral("Az állomáskulcs változtatása")))
            return;
    }
    show_key(w, QStringLiteral("ALL_EHA"), "all", QStringLiteral("eha"), new_key);
    ui::status(QStringLiteral("Kulcsváltozás rögzítve."));
}

// The dialog's answer: true to apply; -1 shows the stored record of the old key again.
bool applies(mikro_karbantarto& w, int vreturn, const QString& order, const char* suffix, const QString& tag_name, const QString& old_key)
{
    return key_change_applies(vreturn, [&] { show_key(w, order, suffix, tag_name, old_key); },
                              QStringLiteral("Az eredeti adatokat visszaállítottam."));
}

// The network key change: the network under its new key (the next free code, the sheet over
// the row there, or the row there kept, as the user chose), its stations carried with it.
void network_change(mikro_karbantarto& w, const key_change_dialog& dialog)
{
    key_change_vars v;
    // hkut rules a taken network key: 1 takes a free code, 2 writes the sheet over the row there,
    // 3 leaves that row as it is. akut does the same for each station carried, vossz 1 carries the
    // stations along, and vdup 1 copies where 0 moves.
    v.vossz = 1, v.vdup = 1, v.hkut = 2, v.akut = 1;
    w.database_relation(QStringLiteral("PAR_EKOD"));
    if (!stored_key(*w.area("par"), QStringLiteral("ekod"), padded(w.omhal, "ekod"))) {
        ui::status(QStringLiteral("Előbb ilyen kódú partnert kell rögzíteni!"));
        return;
    }
    const QString old_key = mikro_network_key(w.bak_omhal);
    const auto shown = [](const old_record& r) { return joined_fields(r, {"ekod", "hkod"}, QStringLiteral("-"), true); };
    const int asked = ask_key_change(v, key_change_kind::licence, old_key, shown(w.omhal), shown(w.bak_omhal), dialog, [&] { return mandatory_ok(w, which::network, false); });
    if (asked < 0)
        return;
    // With 0 back from the question no stations are carried and only the network's own row
    // changes.
    if (asked == 0)
        v.vossz = 0;
    if (!applies(w, v.vreturn, QStringLiteral("HAL_EH"), "hal", QStringLiteral("eh"), old_key))
        return;
    w.database_relation(QStringLiteral("OFF"));
    work_area* hal = w.area("hal");
    bool write = true;
    bool keep_old = false;
    if (stored_key(*hal, QStringLiteral("eh"), mikro_network_key(w.omhal))) {
        if (v.hkut == 1) {
            const QString typed = padded(w.omhal, "hkod"), partner = padded(w.omhal, "ekod");
            const QString code = free_code(typed, used_codes(*hal, QStringLiteral("eh"), partner, 3));
            tell_network_code(typed, code);
            if (!code.isEmpty()) {
                w.omhal.set(QStringLiteral("hkod"), code);
            } else {
                // The network there keeps its data and the one under the old key stays.
                write = false;
                keep_old = true;
            }
        } else if (v.hkut == 3) {
            write = false;
        }
    }
    const QString new_key = mikro_network_key(w.omhal);
    {
        change c(w);
        if (write)
            c.put(w.omhal, *hal, QStringLiteral("eh"), new_key);
        if (v.vdup == 0 && !keep_old && old_key != new_key && c.ok() && find_exact(*hal, QStringLiteral("eh"), old_key))
            (void)c.removal().del_network_row();  // a failure is kept in the change
        // The codes of the loaded copy are the source and those of omhal, a free code included,
        // the target. hkut is fixed at 3 because the target row was dealt with above: on a copy
        // the old row's stored data would otherwise be written over the sheet just put. vdup
        // passes as masol, where 1 copies and other values move.
        if (v.vossz == 1 && !old_key.trimmed().isEmpty() && c.ok())
            (void)c.removal().copy_halozat(padded(w.bak_omhal, "ekod"), padded(w.bak_omhal, "hkod"), padded(w.omhal, "ekod"),
                                           padded(w.omhal, "hkod"), v.vdup, 3, v.akut);  // a failure is kept in the change
        if (!c.finish(QStringLiteral("A hálózat azonosító változtatása")))
            return;
    }
    show_key(w, QStringLiteral("HAL_EH"), "hal", QStringLiteral("eh"), new_key);
    ui::status(QStringLiteral("Kulcsváltozás rögzítve."));
}

// The partner code change: the partner under its new code unless that code is taken (the
// partner there then stays as stored), its networks carried as the user chose.
void partner_change(mikro_karbantarto& w, const key_change_dialog& dialog)
{
    key_change_vars v;
    // vossz 1 carries all the partner's networks, vakt 1 only the one on the network sheet, and
    // with neither no network is carried. When both are set, vossz wins.
    v.vossz = 0, v.vakt = 0, v.vdup = 1, v.hkut = 1, v.akut = 1;
    w.database_relation(QStringLiteral("PAR_EKOD"));
    const QString nc = mikro_partner_key(w.ompar), oc = mikro_partner_key(w.bak_ompar);
    if (ask_key_change(v, key_change_kind::partner, oc, nc, oc, dialog, [&] { return mandatory_ok(w, which::partner, false); }) < 0)
        return;
    if (!applies(w, v.vreturn, QStringLiteral("PAR_EKOD"), "par", QStringLiteral("ekod"), oc))
        return;
    w.database_relation(QStringLiteral("OFF"));
    work_area* par = w.area("par");
    work_area* hal = w.area("hal");
    // The networks to carry, taken before any of them moves.
    QStringList network_codes;
    if (v.vossz == 1 && !oc.trimmed().isEmpty()) {
        // A filter on the area could hide networks from codes_under, and those would stay behind
        // under the old code.
        const unfiltered all_networks(*hal);
        network_codes = codes_under(*hal, QStringLiteral("eh"), oc);
    } else if (v.vakt == 1 && !padded(w.omhal, "hkod").trimmed().isEmpty()) {
        network_codes.append(padded(w.omhal, "hkod"));
    }
    {
        change c(w);
        if (!stored_key(*par, QStringLiteral("ekod"), nc))
            c.put(w.ompar, *par, QStringLiteral("ekod"), nc);
        if (v.vdup == 0 && oc != nc && c.ok() && find_exact(*par, QStringLiteral("ekod"), oc))
            (void)c.removal().del_partner_row();  // a failure is kept in the change
        // When only the shown network is carried, its partner comes from the network sheet, which
        // need not be the partner whose code changes.
        const QString from = v.vossz == 1 ? oc : padded(w.omhal, "ekod");
        // Each network asks for its own old code under the new partner, and hkut decides when that
        // is taken. With partner 12 becoming 20 and a network 5 on both sides, "  20  5" is met
        // and the carried network gets a free code, overwrites that row or isn't written.
        for (const QString& code : network_codes)
            if (c.ok())
                (void)c.removal().copy_halozat(from, code, nc, code, v.vdup, v.hkut, v.akut);  // a failure is kept in the change
        if (!c.finish(QStringLiteral("A partnerkód változtatása")))
            return;
    }
    show_key(w, QStringLiteral("PAR_EKOD"), "par", QStringLiteral("ekod"), nc);
    ui::status(QStringLiteral("Kulcsváltozás rögzítve."));
}

// A key change writes only its own sheet: edits of the other sheets, and the partner sheet
// whose new code is taken already, would be lost without a word. Asks before it runs.
bool key_change_agreed(mikro_karbantarto& w)
{
    // The level whose key changes is left out of the list, as the change deals with that sheet
    // itself. Equipment and antenna belong to no key change, so their edits are tested whatever
    // the level.
    const which own = w.kodvaltas == u"VP_EKOD" ? which::partner : w.kodvaltas == u"VE_EH" ? which::network : which::station;
    QStringList unwritten;
    if (own != which::partner && !w.ompar.osszehasonlitas(w.bak_ompar))
        unwritten.append(QStringLiteral("Partner"));
    if (own != which::network && !w.omhal.osszehasonlitas(w.bak_omhal))
        unwritten.append(QStringLiteral("Hálózat"));
    if (own != which::station && !w.omall.osszehasonlitas(w.bak_omall))
        unwritten.append(QStringLiteral("Állomás"));
    if (!w.omber.osszehasonlitas(w.bak_omber))
        unwritten.append(QStringLiteral("Berendezés"));
    if (!w.omant.osszehasonlitas(w.bak_omant))
        unwritten.append(QStringLiteral("Antenna"));
    QStringList lines;
    if (!unwritten.isEmpty())
        lines.append(QStringLiteral("A kulcsváltozás rögzítése nem menti a következő adatlapok módosításait: ") + unwritten.join(QStringLiteral(", ")) + u'.');
    if (own == which::partner && stored_key(*w.area("par"), QStringLiteral("ekod"), mikro_partner_key(w.ompar)))
        lines.append(mikro_partner_key(w.ompar) + QStringLiteral(" már létező partnerkód: a partner adatlap adatai nem kerülnek mentésre."));
    if (lines.isEmpty())
        return true;
    lines.append(QStringLiteral("Folytatja a kulcsváltozás rögzítését?"));
    if (ui::message(lines.join(crlf), ui::mb_icon_question + ui::mb_yes_no, title) == ui::id_yes)
        return true;
    ui::status(QStringLiteral("Tovább lehet javítgatni."));
    return false;
}

}  // namespace

QString mikro_free_station_code(const QString& code, const std::function<bool(const QString&)>& used)
{
    // A station code left empty counts as 0.
    return free_code(code.trimmed().isEmpty() ? QStringLiteral("0") : code, used, 4, 9999);
}

// The set was built for codes of width 4, so only the upper limit goes with it, and the 0 used for
// a blank code is already right-aligned.
QString mikro_free_station_code(const QString& code, const used_codes& used)
{
    return free_code(code.trimmed().isEmpty() ? QStringLiteral("   0") : code, used, 9999);
}

QString mikro_partner_key(const old_record& r)
{
    return padded(r, "ekod");
}

// The parts are joined without a separator, so they must keep their widths: trimmed, partner 1
// with network 23 would read the same as partner 12 with network 3.
QString mikro_network_key(const old_record& r)
{
    return padded(r, "ekod") + padded(r, "hkod");
}

QString mikro_station_key(const old_record& r)
{
    return padded(r, "ekod") + padded(r, "hkod") + padded(r, "akod");
}

int mikro_verify_par(mikro_karbantarto& w)
{
    return verify(w, which::partner);
}
int mikro_verify_hal(mikro_karbantarto& w)
{
    return verify(w, which::network);
}
int mikro_verify_all(mikro_karbantarto& w)
{
    return verify(w, which::station);
}

namespace {

// A pending key change takes the save over entirely. On the plain path the sheet would go in under
// its new key and the old row would stay beside it, with nothing carried along.
void adatmentes(mikro_karbantarto& w, int page, const key_change_dialog& dialog)
{
    if (!shell::check_modify_right(w.user()))
        return;
    if (!w.kodvaltas.isEmpty() && !key_change_agreed(w))
        return;
    if (w.kodvaltas == u"VA_EHA") {
        station_change(w, dialog);
        return;
    }
    if (w.kodvaltas == u"VE_EH") {
        network_change(w, dialog);
        return;
    }
    if (w.kodvaltas == u"VP_EKOD") {
        partner_change(w, dialog);
        return;
    }
    w.database_relation(QStringLiteral("OFF"));
    // All three run before a result is looked at and before a row is written, so one negative
    // answer ends the save with the tables as they were.
    const int rp = mikro_verify_par(w);
    const int rh = mikro_verify_hal(w);
    const int ra = mikro_verify_all(w);
    if (rp < 0 || rh < 0 || ra < 0)
        return;
    // A network is written only under a partner, a station only into a network, stored or
    // saved with it: an orphan row would be lost to every order of the window.
    const QString station_network = padded(w.omall, "ekod") + padded(w.omall, "hkod");
    // The network counts as present when this save is about to write it under exactly the
    // station's network key, or when it is stored already. A new network 12-5 and a new station
    // 12-5-3 can so be saved together, while a station typed for 12-6 is turned away unless that
    // network is stored.
    if (ra > 0 && !(rh > 0 && mikro_network_key(w.omhal) == station_network) && !stored_key(*w.area("hal"), QStringLiteral("eh"), station_network)) {
        ui::status(QStringLiteral("Előbb ilyen kódú hálózati adatlapot kell rögzíteni!"));
        return;
    }
    const QString network_partner = padded(w.omhal, "ekod");
    if (rh > 0 && !(rp > 0 && mikro_partner_key(w.ompar) == network_partner) && !stored_key(*w.area("par"), QStringLiteral("ekod"), network_partner)) {
        ui::status(QStringLiteral("Előbb ilyen kódú partnert kell rögzíteni!"));
        return;
    }
    // Equipment and antenna have no verify step: an edited sheet is written as soon as its type
    // name isn't blank, over a row of the same type without a question.
    const bool ber = !w.omber.osszehasonlitas(w.bak_omber) && !field_text(w.omber, "bertipus").trimmed().isEmpty();
    const bool ant = !w.omant.osszehasonlitas(w.bak_omant) && !field_text(w.omant, "anttipus").trimmed().isEmpty();
    if (rp > 0 || rh > 0 || ra > 0 || ber || ant) {
        change c(w);
        if (rp > 0)
            c.put(w.ompar, *w.area("par"), QStringLiteral("ekod"), mikro_partner_key(w.ompar));
        if (rh > 0)
            c.put(w.omhal, *w.area("hal"), QStringLiteral("eh"), mikro_network_key(w.omhal));
        if (ra > 0)
            c.put(w.omall, *w.area("all"), QStringLiteral("eha"), mikro_station_key(w.omall));
        if (ber)
            c.put(w.omber, *w.area("ber"), QStringLiteral("bertipus"), padded(w.omber, "bertipus"));
        if (ant)
            c.put(w.omant, *w.area("ant"), QStringLiteral("anttipus"), padded(w.omant, "anttipus"));
        if (!c.finish(QStringLiteral("A mentés")))
            return;
    }
    // The page decides only which record is read back. This is reached with nothing written too,
    // and then just shows the stored record again.
    if (page == 1)
        show_key(w, QStringLiteral("PAR_EKOD"), "par", QStringLiteral("ekod"), mikro_partner_key(w.ompar));
    else if (page == 2)
        show_key(w, QStringLiteral("HAL_EH"), "hal", QStringLiteral("eh"), mikro_network_key(w.omhal));
    else
        show_key(w, QStringLiteral("ALL_EHA"), "all", QStringLiteral("eha"), mikro_station_key(w.omall));
    ui::status(QStringLiteral("Rögzítve."));
}

}  // namespace

// The work sits in a function of its own because it returns early in many places, and
// reopen_after_half_done has to run after each of them. It gets the station row noted before
// anything moved, or -1 without the area.
void mikro_adatmentes(mikro_karbantarto& w, int page, const key_change_dialog& dialog)
{
    const work_area* at = w.area("all");
    const int shown = at ? at->row() : -1;
    adatmentes(w, page, dialog);
    w.reopen_after_half_done(shown);
}

QString mikro_confirm_del_text(const mikro_karbantarto& w)
{
    // The codes come from the live sheets, the same ones torles builds its keys from, so the text
    // names what the deletion will aim at.
    return QStringList{QStringLiteral("Ön a törlési műveletet aktiválta!"),
                       QStringLiteral("Adja meg mit nem szeretne többé látni az adatbázisban!"),
                       QStringLiteral("Segítségül közlöm, hogy jelenleg a következő pozíciókban áll:"),
                       QStringLiteral("   Partner: ") + padded(w.ompar, "ekod"),
                       QStringLiteral("   Hálózat: ") + joined_fields(w.omhal, {"ekod", "hkod"}, QStringLiteral(" - "), true),
                       QStringLiteral("   Állomás: ") + joined_fields(w.omall, {"ekod", "hkod", "akod"}, QStringLiteral(" - "), true),
                       QStringLiteral("Berendezés: ") + field_text(w.omber, "bertipus"), QStringLiteral("   Antenna: ") + field_text(w.omant, "anttipus")}
        .join(crlf);
}

// Asked again for each row written or removed. A refusal is kept in failed_, so one refused row
// stops the deletions and copies that follow in the same change.
bool mikro_row_ops::permitted()
{
    if (w_.user().may_modify())
        return true;
    failed_ = shell::modify_right_text;
    return false;
}

bool mikro_row_ops::remove_current(const char* suffix)
{
    if (!permitted())
        return false;
    if (const outcome o = tx_.remove(*w_.area(suffix)); !o) {
        // failed_ is also the signal that ends the loops below, so an error without a text is
        // given one: left empty, del_halozat would seek and fail on the same row without end.
        failed_ = o.error().isEmpty() ? QStringLiteral("Sikertelen törlés.") : o.error();
        return false;
    }
    return true;
}

// Gives 1 for a row removed and 0 for a blank key, a missing station or a failure, so callers can
// add the results up; failed_ tells a failure from a station that wasn't there.
int mikro_row_ops::del_allomas(const QString& station_key)
{
    if (station_key.trimmed().isEmpty() || !failed_.isEmpty())
        return 0;
    w_.database_relation(QStringLiteral("OFF"));
    if (!find_exact(*w_.area("all"), QStringLiteral("eha"), station_key))
        return 0;
    return remove_current("all") ? 1 : 0;
}

// The count is of stations and leaves out the network row, which may be missing: stations under a
// code without a network are removed all the same.
int mikro_row_ops::del_halozat(const QString& network_key)
{
    if (network_key.trimmed().isEmpty() || !failed_.isEmpty())
        return 0;
    w_.database_relation(QStringLiteral("OFF"));
    if (find_exact(*w_.area("hal"), QStringLiteral("eh"), network_key) && !remove_current("hal"))
        return 0;
    work_area* all = w_.area("all");
    int count = 0;
    while (failed_.isEmpty()) {
        // Each pass seeks the network key again and removes the station it lands on, until none is
        // left: "  12  5" is the prefix of both "  12  5   1" and "  12  5   2". The order is set
        // every time because del_allomas switches the relations off and searches the same area in
        // between.
        all->set_order(QStringLiteral("eha"));
        if (!all->seek(network_key))
            break;
        count += del_allomas(current_key(*all, QStringLiteral("eha")));
    }
    return count;
}

// Removes what hangs on the partner but not the partner's own row. The count is of networks;
// stations removed by the last loop don't enter it.
int mikro_row_ops::del_parhalozatok(const QString& partner_code)
{
    if (partner_code.trimmed().isEmpty() || !failed_.isEmpty())
        return 0;
    w_.database_relation(QStringLiteral("OFF"));
    work_area* hal = w_.area("hal");
    int count = 0;
    while (failed_.isEmpty()) {
        hal->set_order(QStringLiteral("eh"));
        if (!hal->seek(partner_code))
            break;
        (void)del_halozat(current_key(*hal, QStringLiteral("eh")));  // the network row goes in any case
        ++count;
    }
    // Stations under a network code that has no row of its own.
    work_area* all = w_.area("all");
    while (failed_.isEmpty()) {
        all->set_order(QStringLiteral("eha"));
        if (!all->seek(partner_code) || !remove_current("all"))
            break;
    }
    return count;
}

// Deletes the row the area stands on and looks nothing up, so the caller has to place the area
// with find_exact right before. del_partner_row works the same way.
bool mikro_row_ops::del_network_row()
{
    return failed_.isEmpty() && remove_current("hal");
}

bool mikro_row_ops::del_partner_row()
{
    return failed_.isEmpty() && remove_current("par");
}

// Writes at the area's current position, so the caller must first stand on the row to replace, or
// at the end for a new one.
bool mikro_row_ops::write_row(work_area& a, const QVariantList& row)
{
    if (!permitted())
        return false;
    if (const outcome o = tx_.write(a, row); !o) {
        failed_ = o.error().isEmpty() ? QStringLiteral("Sikertelen írás.") : o.error();
        return false;
    }
    return true;
}

// Carries the network row first, then its stations one by one. hkut rules a taken network key and
// akut a taken station key: 1 takes a free code, 3 leaves the row there, other values write over
// it. False means a failure kept in failed_, while a call with both old codes blank returns true
// and changes nothing.
bool mikro_row_ops::copy_halozat(const QString& oek_in, const QString& ohk_in, const QString& nek_in, const QString& nhk_in, int masol,
                                 int hkut, int akut)
{
    if (!failed_.isEmpty())
        return false;
    // Codes are right-aligned to their widths, so "12" becomes "  12", and a longer one loses its
    // front.
    const QString oek = oek_in.rightJustified(4, u' ').right(4), ohk = ohk_in.rightJustified(3, u' ').right(3);
    const QString nek = nek_in.rightJustified(4, u' ').right(4);
    QString nhk = nhk_in.rightJustified(3, u' ').right(3);
    if (oek.trimmed().isEmpty() && ohk.trimmed().isEmpty()) {
        ui::status(QStringLiteral("copy_halozat() üres parameterrel lett meghívva!"), 1000, true);
        return true;
    }
    const bool move = masol != 1;
    w_.database_relation(QStringLiteral("OFF"));
    ui::status(QStringLiteral("Hálózat másolás/mozgatás folyamatban..."));
    const QString ok = oek + ohk;
    work_area* hal = w_.area("hal");
    const unfiltered all_networks(*hal);
    if (find_exact(*hal, QStringLiteral("eh"), ok)) {
        table_image& img = hal->image();
        // Copied out before the next find_exact moves the area away from the source row.
        QVariantList data = img.row(hal->row());
        bool write = true;
        bool keep_old = false;
        // When the target isn't found the area is left at the end and the write adds a row; when
        // it is found, the area stands on that row and hkut 2 overwrites it.
        if (find_exact(*hal, QStringLiteral("eh"), nek + nhk)) {
            if (hkut == 1) {
                const QString code = free_code(nhk, used_codes(*hal, QStringLiteral("eh"), nek, 3));
                tell_copied_network_code(nhk, code, nek + nhk);
                if (!code.isEmpty()) {
                    nhk = code;
                    // The free code needs a new row, but the area still stands on the taken one,
                    // which the write would otherwise replace.
                    hal->go_end();
                } else {
                    // No code is free: the row isn't written, and keep_old holds the move back
                    // from deleting the source here.
                    write = false;
                    keep_old = true;
                }
            } else if (hkut == 3) {
                write = false;  // the network there keeps its data
            }
        }
        if (write) {
            data[img.field(QStringLiteral("ekod"))] = nek;
            data[img.field(QStringLiteral("hkod"))] = nhk;
            if (!write_row(*hal, data))
                return false;
        }
        // The source goes only after the target is written, and is looked up again because the
        // area has moved. The comparison spares a network moved onto its own key, which would
        // otherwise be deleted right after being written.
        if (move && !keep_old && ok != nek + nhk && find_exact(*hal, QStringLiteral("eh"), ok) && !remove_current("hal"))
            return false;
    }
    // Built after the network step, since nhk may have become a free code there and the stations
    // must follow the network to it.
    const QString nk = nek + nhk;
    work_area* all = w_.area("all");
    const unfiltered all_stations(*all);
    // The station codes of the target network, read once for every station carried.
    used_codes target_codes(*all, QStringLiteral("eha"), nk, 4);
    // The codes are listed before the loop writes anything, so stations written under way, which
    // may fall into the same network, aren't visited in turn.
    for (const QString& old_code : codes_under(*all, QStringLiteral("eha"), ok)) {
        if (!find_exact(*all, QStringLiteral("eha"), ok + old_code))
            continue;
        table_image& img = all->image();
        QVariantList data = img.row(all->row());
        QString code = old_code;
        bool stays = false;
        // A taken key is settled by akut. Station "   3" of "  12  5" carried to "  20  5", where
        // "   3" exists, gets a free code and a new row with 1, takes that row's place with 2, and
        // isn't written with 3.
        if (find_exact(*all, QStringLiteral("eha"), nk + code)) {
            if (akut == 1) {
                const QString free = mikro_free_station_code(code, target_codes);
                tell_copied_station_code(code, free);
                if (!free.isEmpty()) {
                    code = free;
                    all->go_end();
                } else {
                    stays = true;
                }
            } else if (akut == 3) {
                stays = true;
            }
        }
        if (!stays && ok + old_code != nk + code) {
            data[img.field(QStringLiteral("ekod"))] = nek;
            data[img.field(QStringLiteral("hkod"))] = nhk;
            data[img.field(QStringLiteral("akod"))] = code;
            if (!write_row(*all, data))
                return false;
            // The set was read once, so each code written has to be entered here, or the next
            // station could be given the same one.
            target_codes.take(code);
        }
        // On a move the source row goes last, after its copy is written. A station that stays is
        // reported and not deleted, and after a renumbering within the same network the old code
        // returns to the set for the stations still to come.
        if (move && ok + old_code != nk + code && find_exact(*all, QStringLiteral("eha"), ok + old_code)) {
            if (stays)
                // The station there keeps its data, and the carried one its own key.
                ui::message(rtrimmed(ok + old_code) + QStringLiteral(" állomás nem költözött: a célhálózatban ") + rtrimmed(nk + code)
                                + QStringLiteral(" kulccsal már van állomás, ezért régi kulcsával megmaradt."),
                            ui::msg_warning, QStringLiteral("Figyelem!"));
            else if (!remove_current("all"))
                return false;
            else if (ok == nk)
                target_codes.release(old_code);
        }
    }
    return true;
}

namespace {

void torles(mikro_karbantarto& w, const std::function<int()>& confirm)
{
    // With a key change pending nothing is deleted: the live sheets then hold typed codes, and the
    // keys below would be built from those and not from the stored record.
    if (!w.kodvaltas.isEmpty()) {
        w.kulcsrecall();
        return;
    }
    if (!shell::check_modify_right(w.user()))
        return;
    const int scope = confirm ? confirm() : 0;
    // The station after the shown one in station order: where a deleted station's step lands.
    work_area* all = w.area("all");
    int after = -1;
    // Noted while the station is still there to step from: with stations 1, 2 and 3, deleting 2
    // keeps the row of 3.
    if (scope == mikro_scope_station && find_exact(*all, QStringLiteral("eha"), mikro_station_key(w.omall))) {
        all->skip(1);
        after = all->row();
    }
    QString told;
    if (scope >= mikro_scope_partner && scope <= mikro_scope_station) {
        int count = 0;
        {
            change c(w);
            if (scope == mikro_scope_partner)
                count = c.removal().del_parhalozatok(mikro_partner_key(w.ompar));
            else if (scope == mikro_scope_network)
                count = c.removal().del_halozat(mikro_network_key(w.omhal));
            else
                count = c.removal().del_allomas(mikro_station_key(w.omall));
            // -1 marks a change that failed, apart from 0, which for a station means that there
            // was nothing to delete.
            if (!c.finish(QStringLiteral("A törlés")))
                count = -1;
        }
        if (count < 0) {
            // Nothing went: the window shows the stored records again.
            w.database_relation(QStringLiteral("ALL_EHA"));
            w.database_read();
            return;
        }
        if (scope == mikro_scope_partner)
            told = QStringLiteral("A partner összes (") + QString::number(count) + QStringLiteral("db) hálózata törölve!");
        else if (scope == mikro_scope_network)
            told = joined_fields(w.omhal, {"ekod", "hkod"}, QStringLiteral("-"), true) + QStringLiteral(" hálózat (") + QString::number(count)
                + QStringLiteral("db állomás) törölve.");
        else if (count > 0)
            told = joined_fields(w.omall, {"ekod", "hkod", "akod"}, QStringLiteral("-"), true) + QStringLiteral(" állomás törölve.");
        else
            told = QStringLiteral("Nem találtam törlendő állomást!");
        if (scope == mikro_scope_station && count > 0) {
            ui::status(told);
            w.database_relation(QStringLiteral("ALL_EHA"));
            // A negative row means that no station to land on was noted, so the last one is shown.
            if (after >= 0)
                all->go_row(after);
            else
                all->go_bottom();
            w.database_read();
            return;
        }
    } else if (scope == 0) {
        told = QStringLiteral("Törlési folyamat leállítva.");
    } else {
        told = QStringLiteral("A kért funkció fejlesztés alatt!");
    }
    ui::status(told);
    // The sheets show what was deleted: the step goes on without asking about them.
    w.bak_ompar = w.ompar, w.bak_omhal = w.omhal, w.bak_omall = w.omall, w.bak_omber = w.omber, w.bak_omant = w.omant;
    (void)w.leptetes(QStringLiteral("ALL_EHA"), 1);  // nothing unsaved is left to keep
}

}  // namespace

void mikro_torles(mikro_karbantarto& w, const std::function<int()>& confirm)
{
    const work_area* at = w.area("all");
    const int shown = at ? at->row() : -1;
    torles(w, confirm);
    w.reopen_after_half_done(shown);
}

}  // namespace qaltin::oldreg
