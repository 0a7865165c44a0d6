/*
 * Merges networks by moving their stations and vehicles to a base network, and renumbers the
 * stations of a network on request. merge_selection holds the rows the user ticks; its confirm
 * hands the base network's codes, the options and the ticked ids to halo_osszefuzo_kozos, and
 * osszefuzes_main then works from those fields. It finds the base network and stores its id in
 * halozatid, which renumber and first_station rely on. Moving, deleting and renumbering share one
 * transaction. Negative results mean that nothing was merged, with the reason already shown to the
 * user.
 */
#include "station/batch/network_merge.h"

#include "platform/message.h"
#include "platform/text/text.h"

#include <QSqlError>

namespace qaltin::station {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString not_merged = QStringLiteral("Összemásolás nem történt.");

// A statement of the merge; its failure ends the merge.
result<int> run(const db::database& db, const QString& sql, const QVariantList& binds)
{
    auto q = db.exec(sql, binds);
    if (!q)
        return result<int>::failure(q.error());
    return q->numRowsAffected();
}

// No row and a NULL value both come back as 0, so callers read 0 as "not found"; a failed
// statement is kept apart as a failure.
result<qint64> scalar(const db::database& db, const QString& sql, const QVariantList& binds)
{
    auto q = db.exec(sql, binds);
    if (!q)
        return result<qint64>::failure(q.error());
    return q->next() ? q->value(0).toLongLong() : 0;
}

void write_failed(const QString& why)
{
    ui::message(QStringLiteral("Nem sikerült az összefűzés, az adatbázis nem változott.") + crlf + why, ui::msg_warning,
                QStringLiteral("Hiba"));
}

void too_many(qint64 n)
{
    ui::message(QStringLiteral("Az alaphálózat állomásainak száma (") + QString::number(n)
                    + QStringLiteral(") több, mint amennyi négyjegyű kóddal újra sorszámozható (9999).") + crlf + not_merged,
                ui::msg_warning, QStringLiteral("Adathiba"));
}

}  // namespace

// Makes a list of zeros to be filled by index: 3 gives three slots, while a size that is no number
// or not positive gives ten. Each slot must then get the id of an existing network, because
// osszefuzes_main stops at an id that halozat does not hold.
void halo_osszefuzo_kozos::create_a_aktivhalozatid(const QVariant& nsize)
{
    bool number = false;
    const int n = nsize.toInt(&number);
    a_aktivhalozatid = QList<qint64>(number && n > 0 ? n : 10, 0);
}

// The station with the lowest code, and the lowest rowid among equal codes. 0 stands for a network
// without stations as well as for a failed read.
qint64 halo_osszefuzo_kozos::first_station() const
{
    const auto id = scalar(registry, QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid LIMIT 1"),
                           {halozatid});
    return id ? *id : 0;
}

// On success returns the length of the id list plus one, so 3 listed networks give 4 and the
// result is positive even for an empty list. -1 is a failed statement, an unknown partner or a
// vanished network, -2 an unknown base network, -3 too many stations.
int halo_osszefuzo_kozos::osszefuzes_main()
{
    // Trailing blanks are cut on both sides, so a code padded in the table still matches the typed
    // one.
    const auto partner = scalar(registry,
                                QStringLiteral("SELECT partnerid FROM partner WHERE rtrim(partnerkod) = ? ORDER BY partnerkod, rowid LIMIT 1"),
                                {text::rtrim(partnerkod)});
    if (!partner) {
        write_failed(partner.error());
        return -1;
    }
    if (*partner == 0) {
        ui::message(QStringLiteral("A megadott partnerkód nem szerepel az adatbázisban!") + crlf + not_merged, ui::msg_warning,
                    QStringLiteral("Adathiba"));
        return -1;
    }
    const auto base = scalar(registry,
                             QStringLiteral("SELECT halozatid FROM halozat WHERE pid_tulaj = ? AND rtrim(halozatkod) = ? "
                                            "AND rtrim(okiratszam) = ? ORDER BY rowid LIMIT 1"),
                             {*partner, text::rtrim(halozatkod), text::rtrim(okiratszam)});
    if (!base) {
        write_failed(base.error());
        return -1;
    }
    if (*base == 0) {
        ui::message(QStringLiteral("A megadott partnerkódhoz nem tartozik ilyen hálózatkód és okiratszám az adatbázisban!") + crlf
                        + not_merged,
                    ui::msg_warning, QStringLiteral("Adathiba"));
        return -2;
    }
    halozatid = *base;

    // A base network the four-digit codes cannot number is refused before anything moves.
    if (ujrasorszamozas != 0) {
        QStringList marks;
        QVariantList ids{halozatid};
        for (qint64 id : a_aktivhalozatid) {
            marks << QStringLiteral("?");
            ids << id;
        }
        // Counts the stations the base network will have after the merge. The base may be in the
        // list itself; a station is still counted once, since both conditions belong to one WHERE.
        // With 6000 stations in the base and 4000 to come, the 10000 are refused.
        const auto n = scalar(registry,
                              QStringLiteral("SELECT count(*) FROM site WHERE halozatid = ?")
                                  + (marks.isEmpty() ? QString() : QStringLiteral(" OR halozatid IN (") + marks.join(u',') + u')'),
                              ids);
        if (!n) {
            write_failed(n.error());
            return -1;
        }
        if (*n > max_renumbered_stations) {
            too_many(*n);
            return -3;
        }
    }

    db::transaction tx(registry);
    QString report = QStringLiteral("Összefűzésre váró hálózatok:");
    qint64 total = 0;
    for (qint64 id : a_aktivhalozatid) {
        // Checked again for each id, because a network may have been deleted since the user ticked
        // it. An id listed twice together with delsourcerec also ends here, as the first pass has
        // removed its row.
        const auto exists = scalar(registry, QStringLiteral("SELECT count(*) FROM halozat WHERE halozatid = ?"), {id});
        if (!exists) {
            write_failed(exists.error());
            return -1;
        }
        if (*exists == 0) {
            // One transaction: what the report names as done so far is undone with the rest.
            tx.rollback();
            ui::message(QStringLiteral("A további összefűzés leállítva, mert van olyan hálózat, amelyet közben eltünt a nyilvántartásból!")
                            + crlf + QStringLiteral("Az eddigi munka:") + crlf + report + crlf
                            + QStringLiteral("Az összefűzés visszavonva, az adatbázis nem változott."),
                        ui::msg_info, QStringLiteral("STOP!!!"));
            return -1;
        }
        report += crlf + QString::number(id);
        // The base network may be ticked too. It must be passed over: there is nothing to move,
        // and delsourcerec would delete the very network the stations were moved to.
        if (id == halozatid) {
            report += QStringLiteral("     Alapháló");
            continue;
        }
        const auto moved = run(registry, QStringLiteral("UPDATE site SET halozatid = ? WHERE halozatid = ?"), {halozatid, id});
        // The vehicles of a service with vehicles go with the stations, never left on a
        // network that may be deleted.
        const auto vehicles = moved ? run(registry, QStringLiteral("UPDATE jarmu SET halozatid = ? WHERE halozatid = ?"), {halozatid, id})
                                    : moved;
        // One test covers both statements: when the stations could not be moved, vehicles carries
        // that failure on and the second update was never run.
        if (!vehicles) {
            write_failed(vehicles.error());
            return -1;
        }
        total += *moved;
        report += QStringLiteral("     Hozzámásolva az alaphálóhoz. (") + text::str(double(*moved), 5) + QStringLiteral("db állomás)");
        // Comes after both updates, when no station or vehicle refers to this network any more.
        if (delsourcerec) {
            if (const auto gone = run(registry, QStringLiteral("DELETE FROM halozat WHERE halozatid = ?"), {id}); !gone) {
                write_failed(gone.error());
                return -1;
            }
            report += crlf + QStringLiteral("Üresen maradt hálózat rekord(ok) törölve.");
        }
    }
    int renumbered = 0;
    if (ujrasorszamozas != 0) {
        // Runs inside the same transaction, so a failure here undoes the moves as well. A negative
        // number is no failure: without stations to number the merge is still committed and
        // reported as not renumbered.
        const auto r = renumber();
        if (!r) {
            write_failed(r.error());
            return -1;
        }
        renumbered = *r;
    }
    if (!tx.commit()) {
        write_failed(tx.error());
        return -1;
    }
    ui::message(report + crlf + QStringLiteral("Összesen ") + QString::number(total) + QStringLiteral(" db állomás.") + crlf
                    + (renumbered > 0 ? QStringLiteral("Újrasorszámozott állomások száma: ") + QString::number(renumbered)
                                      : QStringLiteral("Nincs újrasorszámozott állomás.")),
                ui::msg_info);
    return int(a_aktivhalozatid.size()) + 1;
}

// Gives the stations of halozatid new codes in rowid order, whatever their old codes were: the
// third one gets "0003". A failed statement is a failure result; -1 for no stations and -3 for too
// many are ordinary values whose message has already been shown. The caller provides the
// transaction.
result<int> halo_osszefuzo_kozos::renumber()
{
    auto q = registry.exec(QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY rowid"), {halozatid});
    if (!q)
        return result<int>::failure(q.error());
    QList<qint64> ids;
    while (q->next())
        ids << q->value(0).toLongLong();
    // Stations the read did not reach would keep codes the others take.
    if (q->lastError().isValid())
        return result<int>::failure(QStringLiteral("A(z) site tábla nem olvasható: Adatbázis-hiba: %1").arg(q->lastError().text()));
    if (ids.isEmpty()) {
        ui::message(QStringLiteral("A megadott hálózathoz nem tartozik állomás! Így aztán nem is tudom újrasorszámozni."), ui::msg_info,
                    QStringLiteral("Gond???"));
        return -1;
    }
    // Needed although osszefuzes_main counts beforehand, because ujrasorszamozas_main comes here
    // without that check.
    if (ids.size() > max_renumbered_stations) {
        too_many(ids.size());
        return -3;
    }
    for (int j = 0; j < ids.size(); ++j) {
        const auto changed = run(registry, QStringLiteral("UPDATE site SET allomaskod = ? WHERE siteid = ?"),
                                 {text::zero_pad(qint64(j + 1), 4), ids[j]});
        if (!changed)
            return changed;
        // A station that has disappeared is only reported; its number stays unused and it is still
        // included in the returned count.
        if (*changed == 0)
            ui::message(QStringLiteral("Nem találom a korábban kiolvasott állomást!!!!") + crlf + QStringLiteral("SiteId:")
                            + text::str(double(ids[j]), 10),
                        ui::msg_info, QStringLiteral("Hoppá!"));
    }
    return int(ids.size());
}

// Renumbers without merging, on the network already in halozatid, which is not looked up here. 0
// means that renumbering is switched off.
int halo_osszefuzo_kozos::ujrasorszamozas_main()
{
    if (ujrasorszamozas == 0)
        return 0;
    db::transaction tx(registry);
    const auto r = renumber();
    if (!r) {
        write_failed(r.error());
        return -1;
    }
    // renumber has refused before its first update, so leaving without a commit loses nothing.
    if (*r < 1)
        return *r;
    if (!tx.commit()) {
        write_failed(tx.error());
        return -1;
    }
    return *r;
}

// ---- the selection dialog's rows

result<merge_selection> merge_selection::load(const db::database& db, const QString& table, const QMap<QString, QString>& captions)
{
    auto list = xfind_list::load(db, table, captions);
    if (!list)
        return result<merge_selection>::failure(list.error());
    merge_selection s;
    s.list_ = std::move(*list);
    // A key built by header clicks becomes the table's order tag in place of the first one.
    s.list_.new_keys_replace_first_tag();
    s.aktiv_ = s.list_.field_index(QStringLiteral("aktiv"));
    s.halozatid_ = s.list_.field_index(QStringLiteral("halozatid"));
    // A missing column is refused at loading, as the other methods use both indexes without
    // checking them.
    if (s.aktiv_ < 0 || s.halozatid_ < 0)
        return result<merge_selection>::failure(QStringLiteral("A választó táblából hiányzik az aktiv vagy a halozatid mező."));
    return s;
}

// stored_row is a row number as list_.view() lists it, not a position on the screen.
bool merge_selection::ticked(int stored_row) const
{
    return list_.value(stored_row, aktiv_).toInt() == 1;
}

void merge_selection::set_ticked(int stored_row, bool on)
{
    list_.set_value(stored_row, aktiv_, on ? 1 : 0);
}

// Counts over the view, the same rows confirm copies from; the two must stay alike or the id list
// would be too short or keep zeros.
int merge_selection::ticked_count() const
{
    int n = 0;
    for (int i = 0; i < list_.view().size(); ++i)
        n += ticked(list_.view()[i]) ? 1 : 0;
    return n;
}

// Passes the dialog's values to the merge and returns the number of ticked networks. With 0 the
// codes and options are set but the id list keeps its former content, so the caller has to look at
// the result before it starts the merge.
int merge_selection::confirm(halo_osszefuzo_kozos& merge, const QString& pkod, const QString& hkod, const QString& okirat,
                             int renumbering, bool delete_emptied)
{
    merge.partnerkod = pkod;
    merge.halozatkod = hkod;
    merge.okiratszam = okirat;
    merge.ujrasorszamozas = renumbering;
    merge.delsourcerec = delete_emptied;
    list_.other_click();
    const int n = ticked_count();
    if (n > 0) {
        merge.aktivrecdarab = n;
        merge.create_a_aktivhalozatid(n);
        int k = 0;
        for (int stored : list_.view())
            if (ticked(stored))
                merge.a_aktivhalozatid[k++] = list_.value(stored, halozatid_).toLongLong();
    }
    return n;
}

// Brings a typed code to the six-digit form: "123" becomes "000123". A blank entry is returned
// unchanged, since it would otherwise turn into the code "000000".
QString merge_partner_code(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return typed;
    return text::zero_pad(qint64(text::numeric_value(typed)), 6);
}

}  // namespace qaltin::station
