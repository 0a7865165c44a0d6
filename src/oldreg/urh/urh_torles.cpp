/*
 * Deletes a partner's licences, a licence, a station or a tower together with the rows below it.
 * torles() first settles a pending key change or asks for the scope; torles_scope() then runs one
 * urh_removal inside one table_transaction, commits it and moves the window to a remaining
 * station. The wider scopes call the narrower ones, and each row goes through mark_and_remove().
 * The first failure is kept in failed_, which stops the loops and prevents the commit.
 */
#include "oldreg/urh/urh_torles.h"

#include "oldreg/free_tables.h"
#include "oldreg/record_keys.h"
#include "oldreg/table_transaction.h"
#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/urh/urh_pages.h"
#include "oldreg/urh/urh_rogzites.h"

#include "platform/message.h"

#include <QDate>

#include <memory>
#include <vector>

namespace qaltin::oldreg {

namespace {

const QString crlf = QStringLiteral("\r\n");

}  // namespace

// Built from the window's records in memory, not from the tables, so it names what the user sees.
// A tower counts as present when its record has a station id above 0.
QString urh_confirm_del_text(const urh_karbantarto& w)
{
    return QStringList{QStringLiteral("Ön a törlési műveletet aktiválta!"),
                       QStringLiteral("Adja meg mit nem szeretne többé látni az adatbázisban!"),
                       QStringLiteral("Segítségül közlöm, hogy jelenleg a következő pozíciókban áll:"),
                       QStringLiteral("Partner: ") + stored_text(w.oupar, QStringLiteral("pekod")),
                       QStringLiteral("Hálózat: ") + joined_fields(w.ouhal, {"eekod", "ehkod", "eeszam"}, QStringLiteral(" - "), true),
                       QStringLiteral("Állomás: ") + joined_fields(w.ouall, {"aekod", "ahkod", "aeszam", "aakod"}, QStringLiteral(" - "), true),
                       QStringLiteral("Torony : ")
                           + (w.outor.value(QStringLiteral("allomasid")).toDouble() > 0 ? QStringLiteral("Van") : QStringLiteral("Nincs"))}
        .join(crlf);
}

void urh_removal::relations_off()
{
    urh_dbf_relation_off(QStringLiteral("uny"));
    // The next order applied sets the relations again.
    w_.akt_relation.clear();
}

// The area must already stand on the row to remove; the callers seek it first. False means failed_
// is set and the caller has to stop.
bool urh_removal::mark_and_remove(const char* suffix, const char* date_field, const char* uid_field)
{
    // Every removal of the change comes here: without the save right none of them writes.
    if (!w_.user().may_modify()) {
        failed_ = shell::modify_right_text;
        return false;
    }
    work_area* a = w_.area(suffix);
    table_image& img = a->image();
    // The markers go into a copy of the row, which reaches the table only through the transaction.
    QVariantList row = img.row(a->row());
    row[img.field(QString::fromLatin1(date_field))] = QDate::currentDate();
    row[img.field(QString::fromLatin1(uid_field))] = 3;
    // Written before it is removed, so that the deleted row carries the date and the 3.
    if (const outcome o = tx_.write(*a, row); !o) {
        failed_ = o.error();
        return false;
    }
    if (const outcome o = tx_.remove(*a); !o) {
        failed_ = o.error();
        return false;
    }
    return true;
}

// Returns 1 for a removed tower. 0 may mean no id, no tower or a failure, and only failed() tells
// these apart.
int urh_removal::del_torony(qint64 allomasid)
{
    if (allomasid <= 0 || !failed_.isEmpty())
        return 0;
    relations_off();
    work_area* tor = w_.area("tor");
    tor->set_order(QStringLiteral("allomasid"));
    if (!tor->seek(number_key(double(allomasid), 10, 0)))
        return 0;
    return mark_and_remove("tor", "tvalt_dat", "tvalt_uid") ? 1 : 0;
}

// Removes the station row, its frequencies and its tower, in that order. The key is 24 characters:
// 21 of the licence and 3 of the station code. 1 is returned only if nothing failed on the way.
int urh_removal::del_allomas(const QString& station_key)
{
    if (station_key.trimmed().isEmpty() || !failed_.isEmpty())
        return 0;
    relations_off();
    work_area* all = w_.area("all");
    all->set_order(QStringLiteral("ehsza"));
    const QString key = station_key.leftJustified(24, u' ');
    if (!all->seek(key))
        return 0;
    // Read before the removal, while the area still stands on the station; the frequencies and the
    // tower are found by this id.
    const qint64 id = qint64(all->value(QStringLiteral("allomasid")).toDouble());
    if (!mark_and_remove("all", "avalt_dat", "avalt_uid"))
        return 0;
    work_area* fr = w_.area("fr");
    fr->set_order(QStringLiteral("allomasid"));
    // Each pass removes the row just found, so the next seek meets the next frequency until none
    // is left.
    while (failed_.isEmpty() && fr->seek(number_key(double(id), 10, 0)))
        if (!mark_and_remove("fr", "fvalt_dat", "fvalt_uid"))
            return 0;
    // The result is not used, since a station without a tower is no error; a real failure shows in
    // failed_.
    del_torony(id);
    return failed_.isEmpty() ? 1 : 0;
}

// Returns the number of stations removed, so a licence without stations gives 0 although its own
// row is gone. Stations are removed even if the licence row is not found.
int urh_removal::del_halozat(const QString& licence)
{
    if (licence.trimmed().isEmpty() || !failed_.isEmpty())
        return 0;
    relations_off();
    const QString key = licence.leftJustified(21, u' ');
    work_area* hal = w_.area("hal");
    hal->set_order(QStringLiteral("ehsz"));
    if (hal->seek(key) && !mark_and_remove("hal", "evalt_dat", "evalt_uid"))
        return 0;
    work_area* all = w_.area("all");
    int count = 0;
    while (failed_.isEmpty()) {
        all->set_order(QStringLiteral("ehsza"));
        // The 21 characters are the beginning of the 24-character station key, so the seek finds
        // any station of the licence. With three stations it succeeds three times, and the fourth
        // search ends the loop.
        if (!all->seek(key))
            break;
        count += del_allomas(key + all->value(QStringLiteral("aakod")).toString().leftJustified(3, u' '));
    }
    return count;
}

// Returns the number of licences, not of stations. The partner's own row is not touched.
int urh_removal::del_parhalozatok(const QString& pekod)
{
    if (pekod.trimmed().isEmpty() || !failed_.isEmpty())
        return 0;
    relations_off();
    // Padded to the full four characters, so that code "12" does not also take the licences of
    // "123".
    const QString code = pekod.leftJustified(4, u' ');
    work_area* hal = w_.area("hal");
    int count = 0;
    while (failed_.isEmpty()) {
        hal->set_order(QStringLiteral("ehsz"));
        if (!hal->seek(code))
            break;
        // The search knew only the partner code; the rest of the key comes from the row it found.
        const QString key = licence_key(code, hal->value(QStringLiteral("ehkod")).toString(), hal->value(QStringLiteral("eeszam")).toString());
        (void)del_halozat(key);  // the licence row itself goes in any case
        ++count;
    }
    return count;
}

// The search uses the bak_ records, because the shown ones may already hold the changed key. The
// value of kodvaltas tells which table and order to search.
void kulcsrecall(urh_karbantarto& w)
{
    if (w.kodvaltas.isEmpty())
        return;
    if (w.kodvaltas == u"VP_EKOD") {
        w.database_relation(QStringLiteral("PAR_PEKOD"));
        w.area("par")->seek(stored_text(w.bak_oupar, QStringLiteral("pekod")));
    } else if (w.kodvaltas == u"VE_EHSZ") {
        w.database_relation(QStringLiteral("HAL_EHSZ"));
        w.area("hal")->seek(licence_key(field_text(w.bak_ouhal, "eekod"), field_text(w.bak_ouhal, "ehkod"), field_text(w.bak_ouhal, "eeszam")));
    } else if (w.kodvaltas == u"VA_EHSZA") {
        w.database_relation(QStringLiteral("ALL_EHSZA"));
        w.area("all")->seek(station_key_of(w.bak_ouall));
    }
    w.kodvaltas.clear();
    w.database_read();
    ui::message(QStringLiteral("Az eredeti adatokat visszaolvastam."), ui::msg_warning, QStringLiteral("Figyelem"));
}

void torles(urh_karbantarto& w, const std::function<int()>& confirm)
{
    if (!w.kodvaltas.isEmpty()) {
        kulcsrecall(w);
        return;
    }
    if (!shell::check_modify_right(w.user()))
        return;
    // Without a confirm function the scope is 0, which counts as cancelled.
    torles_scope(w, confirm ? confirm() : 0);
}

void torles_scope(urh_karbantarto& w, int scope)
{
    // Checked here too, as the function can be called directly. A cancelled scope skips the check
    // and so brings no refusal.
    if (scope >= scope_partner && scope <= scope_tower && !shell::check_modify_right(w.user()))
        return;
    // The station after the one shown, for the step on.
    work_area* all = w.area("all");
    // The neighbour is found before the removal, because afterwards the shown row may no longer
    // have a place in the order. The table is put back on the shown row after the order is set, so
    // that the step starts from there. A negative `next` means there is no following station.
    const int shown = all->row();
    w.database_relation(QStringLiteral("ALL_EHSZA"));
    all->go_row(shown);
    all->skip(1);
    const int next = all->row();
    all->go_row(shown);

    QString done;
    if (scope >= scope_partner && scope <= scope_tower) {
        table_transaction tx;
        urh_removal r(w, tx);
        // A filter in force hides no row from the removal.
        std::vector<std::unique_ptr<unfiltered>> all_rows;
        for (const char* s : {"hal", "all", "fr", "tor"})
            all_rows.push_back(std::make_unique<unfiltered>(*w.area(s)));
        if (scope == scope_partner) {
            const int n = r.del_parhalozatok(field_text(w.oupar, "pekod"));
            done = QStringLiteral("A partner összes (%1db) hálózata törölve!").arg(n);
        } else if (scope == scope_licence) {
            const int n = r.del_halozat(licence_key(field_text(w.ouhal, "eekod"), field_text(w.ouhal, "ehkod"), field_text(w.ouhal, "eeszam")));
            done = joined_fields(w.ouhal, {"eekod", "ehkod", "eeszam"}, QStringLiteral("-"), false)
                + QStringLiteral(" hálózat (%1db állomás) törölve.").arg(n);
        } else if (scope == scope_station) {
            done = r.del_allomas(station_key_of(w.ouall)) == 1
                ? joined_fields(w.ouall, {"aekod", "ahkod", "aakod", "aeszam"}, QStringLiteral("-"), false) + QStringLiteral(" állomás törölve.")
                : QStringLiteral("Nem találtam törlendő állomást!");
        } else {
            done = r.del_torony(qint64(w.ouall.value(QStringLiteral("allomasid")).toDouble())) == 1
                ? QStringLiteral("A torony törölve.")
                : QStringLiteral("Nem találtam törlendő tornyot!");
        }
        // The filters must be in force again before the passes() tests below choose a station.
        all_rows.clear();
        QString why = r.failed();
        // The commit runs only after a removal without failure; otherwise the reason of the
        // removal is the one shown.
        if (why.isEmpty()) {
            if (const outcome o = tx.commit(); !o)
                why = o.error();
        }
        if (!why.isEmpty()) {
            // The change was dropped (the tables are as they were) or left half done.
            w.change_left_half_done = w.change_left_half_done || tx.half_done();
            ui::message(failed_change_text(QStringLiteral("A törlés"), tx.half_done(), QStringLiteral("az adatbázisból semmi nem törlődött."))
                            + crlf + why,
                        ui::msg_warning, QStringLiteral("Figyelem"));
            // Besides hiding the success text, the empty text tells the step below that a partner
            // or licence removal did not happen.
            done.clear();
        }
    } else {
        done = QStringLiteral("Törlési folyamat leállítva.");
    }
    if (!done.isEmpty())
        ui::status(done);

    // One station on in station-key order: after a licence or partner-wide removal, whose
    // last search ran past the end of the station table, the last station.
    w.database_relation(QStringLiteral("ALL_EHSZA"));
    // Example: with station row 7 shown and row 9 next, removing the station leads to 9. If 7 was
    // the last, `next` is negative, and when 7 no longer passes the table goes to its last
    // station. A cancelled scope steps on in the same way.
    if ((scope == scope_partner || scope == scope_licence) && done.size() > 0)
        all->go_bottom();
    else if (next >= 0 && all->passes(next))
        all->go_row(next);
    else if (shown >= 0 && all->passes(shown) && next < 0)
        all->go_row(shown);
    else
        all->go_bottom();
    w.database_read();
    w.reopen_after_half_done(shown);
}

}  // namespace qaltin::oldreg
