/*
 * Copies networks, stations and cells of the registry, and resolves the links between a station
 * and its counter stations. Two kinds of copy run side by side: stored copies insert rows inside
 * one transaction and read the result back into the sheet, while in-memory copies only rewrite the
 * sheet's rows under temporary ids until they are saved. On the sheet an id of 0 marks a network
 * or station not yet stored, and negative ids mark unsaved cells and frequencies. Link rows come
 * from one builder, whether the counter station was found by its codes, by a reversed frequency
 * pair or as the source of a copy. Database reads that a sheet change depends on are done before
 * that change, so a failed read leaves the sheet as it was.
 */
#include "station/registry/registry_duplication.h"

#include "station/registry/field_values.h"

#include "shell/user.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace qaltin::station::registry {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString f_cellaid = QStringLiteral("cellaid");
const QString f_frid = QStringLiteral("frid");

// Every row of the query; a copy made from rows a read missed would be a copy in part.
result<QList<QVariantMap>> rows_of(const db::database& db, const QString& sql, const QVariantList& binds)
{
    return db::read_all_maps(db, sql, binds);
}

// Cells that are stored (or stored elsewhere) get temporary ids below the lowest one, and
// their frequencies follow them.
void renumber_cells(registry_sheet& s)
{
    // Starting from 0 and scanning removed cells too keeps the new ids negative and clear of every
    // id in use. With cells -1, 12 and 15 the start is -1, so 12 becomes -2 and 15 becomes -3.
    qint64 next = 0;
    for (const sheet_row& c : s.cells)
        next = std::min(next, c.id(f_cellaid));
    for (sheet_row& c : s.cells) {
        // The old id is kept aside because the frequencies of the cell are still found by it after
        // the cell has its new one.
        const qint64 old = c.id(f_cellaid);
        // A negative id is already temporary and its frequencies already point to it, so both
        // stay.
        if (c.removed || old < 0)
            continue;
        const qint64 id = --next;
        c.values.insert(f_cellaid, id);
        // The colour is derived from the id, so it has to be renewed with it, and the cell and its
        // frequencies must get the same one.
        c.values.insert(QStringLiteral("rgbhatter"), new_cell_colour(id));
        for (sheet_row& f : s.frequencies)
            if (!f.removed && f.id(f_cellaid) == old) {
                f.values.insert(f_cellaid, id);
                f.values.insert(QStringLiteral("rgbhatter"), new_cell_colour(id));
            }
    }
    // The new ids break the ascending order of the list, so it is sorted again; whatever held an
    // index into the cells is stale after this.
    std::stable_sort(s.cells.begin(), s.cells.end(),
                     [](const sheet_row& a, const sheet_row& b) { return a.id(f_cellaid) < b.id(f_cellaid); });
}

// The starting point for temporary frequency ids: callers decrement before use, so the first id
// handed out is -2 or lower. Removed rows count as well, which keeps their ids from being given
// twice.
qint64 lowest_frid(const registry_sheet& s)
{
    qint64 low = -1;
    for (const sheet_row& f : s.frequencies)
        low = std::min(low, f.id(f_frid));
    return low;
}

// Turns the station on the sheet into an unsaved one: id 0, the next code and no record of who
// stored it or when. The source's id and code are overwritten here, so a caller that still needs
// them must read them first.
void new_station_record(registry_sheet& s)
{
    s.osite.insert(QStringLiteral("siteid"), 0);
    s.osite.insert(QStringLiteral("allomaskod"), next_station_code(text_of(s.osite, "allomaskod")));
    s.osite.insert(QStringLiteral("rog_date"), QVariant());
    s.osite.insert(QStringLiteral("rog_uid"), 0);
}

// The index of the current cell is dropped because renumber_cells reorders the cells and the old
// index could then point to another one; call this after the renumbering.
void first_cell_current(registry_sheet& s)
{
    s.current_cell = -1;
    s.chk_empty_tmpcella();
}

// Finds the name of a channel by its frequency pair and bandwidth, with an empty name as the
// default for a pair that has none. A failed read is an error and not an empty name, so the caller
// can stop.
result<QString> channel_name(const db::database& db, double afr, double vfr, double txsavszkhz)
{
    // Both sides are rounded to six decimals so that floating-point noise doesn't hide a match.
    // The bandwidth is compared as a whole number a thousand times the given value: 12.5 becomes
    // 12500.
    const auto name = db::read_value(db, QStringLiteral("SELECT csatnev FROM csatornanev WHERE round(afr, 6) = round(?, 6) AND round(vfr, 6) = "
                                                        "round(?, 6) AND txsavsz = ? ORDER BY rowid LIMIT 1"),
                                     {afr, vfr, std::llround(txsavszkhz * 1000)}, QString());
    if (!name)
        return result<QString>::failure(name.error());
    return name->toString();
}

// Turns a frequency into whole millionths, so that pairs can be compared and used as keys exactly:
// 451.0125 becomes 451012500.
qint64 micro(double mhz)
{
    return std::llround(mhz * 1e6);
}

// The link row of a stored counter station, with its network and the network's owner.
result<sheet_row> counter_link(const registry_session& session, qint64 siteid, qint64 here)
{
    const auto site = session.row_or_blank(QStringLiteral("site"), QStringLiteral("siteid"), siteid);
    if (!site)
        return result<sheet_row>::failure(site.error());
    const auto net = session.row_or_blank(QStringLiteral("halozat"), QStringLiteral("halozatid"), id_of(*site, "halozatid"));
    if (!net)
        return result<sheet_row>::failure(net.error());
    const auto owner = session.row_or_blank(QStringLiteral("partner"), QStringLiteral("partnerid"), id_of(*net, "pid_tulaj"));
    if (!owner)
        return result<sheet_row>::failure(owner.error());
    // The builder takes owner, network and station in the reverse of the order in which they were
    // read.
    return store_memvar_of_tmpsitekapcsolat(*owner, *net, *site, here);
}

// Aligns the counts of the summary: three places below 1000, six from there on, so 7 is shown with
// two leading blanks, in line with the fixed line for the one network.
QString count_text(qint64 n)
{
    return QString::number(n).rightJustified(n < 1000 ? 3 : 6, u' ');
}

}  // namespace

QString get_cim_from_para(const QString& cvaros, const QString& cutca, const QString& chazszam)
{
    return text::rtrim(cvaros) + QStringLiteral(", ") + text::rtrim(cutca) + QStringLiteral(", ") + text::rtrim(chazszam);
}

QString next_station_code(const QString& allomaskod)
{
    // A code that isn't a number counts as 0, so its successor is "0001"; "0012" gives "0013". The
    // remainder keeps the result within four digits.
    bool ok = false;
    const int n = allomaskod.trimmed().toInt(&ok);
    return QString::number(((ok ? n : 0) + 1) % 10000).rightJustified(4, u'0');
}

// Works on the sheet alone and writes nothing to the database. The owner in ohaltulaj isn't
// touched here, while the id, the code, the storing stamp and the application reference of the
// network are reset.
void dup_network_sheet(registry_sheet& sheet)
{
    sheet.ohalozat.insert(QStringLiteral("halozatid"), 0);
    sheet.ohalozat.insert(QStringLiteral("halozatkod"), QString());
    sheet.ohalozat.insert(QStringLiteral("rog_date"), QVariant());
    sheet.ohalozat.insert(QStringLiteral("rog_uid"), 0);
    sheet.ohalozat.insert(QStringLiteral("qorappid"), 0);
    sheet.get_newemptyobject(QStringLiteral("NEWSITE"));
    sheet.ojarmu = sheet.session().blank(QStringLiteral("jarmu"));
    sheet.ojarmutulaj = sheet.session().blank(QStringLiteral("partner"));
}

// Inserts the cell first, because its new id is needed by the frequencies, and then each
// frequency, whose new id is needed by its broadcast row. It stops at the first failure without
// undoing what is already inserted, so the caller must roll its transaction back. The counts have
// by then grown too and mean something only after a success.
result<qint64> copy_stored_cell(const registry_session& session, QVariantMap cell, qint64 siteid, bool with_radiation,
                                cell_copy_counts& counts)
{
    const db::database& db = session.db();
    // The old id has to be read before it is removed from the row; the frequency and radiation
    // rows are looked up by it further down.
    const qint64 old_cell = id_of(cell, "cellaid");
    // Without its key the row is inserted as a new cell, and the id it gets is the one the child
    // rows are pointed to.
    cell.remove(f_cellaid);
    cell.insert(QStringLiteral("siteid"), siteid);
    auto new_cell = db.insert(session.def(QStringLiteral("cella")), cell);
    if (!new_cell)
        return new_cell;
    ++counts.cells;
    const auto frequencies = rows_of(db, QStringLiteral("SELECT * FROM frekvencia WHERE cellaid = ? ORDER BY rowid"), {old_cell});
    if (!frequencies)
        return result<qint64>::failure(frequencies.error());
    for (QVariantMap f : *frequencies) {
        const qint64 old_frid = id_of(f, "frid");
        f.remove(f_frid);
        f.insert(f_cellaid, *new_cell);
        auto new_frid = db.insert(session.def(QStringLiteral("frekvencia")), f);
        if (!new_frid)
            return new_frid;
        ++counts.frequencies;
        // At most one broadcast row is carried over for each frequency, the first by rowid.
        const auto broadcast = rows_of(db, QStringLiteral("SELECT * FROM frekvencia_bc WHERE frid = ? ORDER BY rowid LIMIT 1"), {old_frid});
        if (!broadcast)
            return result<qint64>::failure(broadcast.error());
        for (QVariantMap b : *broadcast) {
            // Here frid is the reference to the parent frequency, so it is replaced and not
            // removed.
            b.insert(f_frid, *new_frid);
            if (auto done = db.insert(session.def(QStringLiteral("frekvencia_bc")), b); !done)
                return done;
            ++counts.broadcast;
        }
    }
    if (with_radiation) {
        const auto radiation = rows_of(db, QStringLiteral("SELECT * FROM cellasugarzas WHERE cellaid = ? ORDER BY rowid"), {old_cell});
        if (!radiation)
            return result<qint64>::failure(radiation.error());
        for (QVariantMap r : *radiation) {
            r.insert(f_cellaid, *new_cell);
            if (auto done = db.insert(session.def(QStringLiteral("cellasugarzas")), r); !done)
                return done;
            ++counts.radiation;
        }
    }
    return new_cell;
}

// Goes through the stations one by one inside a single transaction and keeps the pairs of old and
// new station ids; the links are copied in a second pass over these pairs. Each way out before the
// commit passes through the failed helper, apart from a missing right, which ends the call before
// a transaction is opened. The sheet isn't touched until the commit has succeeded.
network_copy_result halozat_duplikalas(registry_sheet& sheet, const shell::dolgozo& worker,
                                       const std::function<bool()>& interrupted)
{
    network_copy_result out;
    if (!shell::check_modify_right(worker))
        return out;
    const registry_session& session = sheet.session();
    const db::database& db = session.db();
    const qint64 old_net = id_of(sheet.ohalozat, "halozatid");
    const QDateTime now = QDateTime::currentDateTime();
    db::transaction tx(db);
    // Ends the copy: rolls back, shows the message and hands back the result with copied still
    // false. Without a reason from the caller it takes the database's last error, and it does so
    // before the rollback, which could replace that error.
    const auto failed = [&](const QString& message, const QString& why = QString()) {
        const QString reason = why.isEmpty() ? db.last_error() : why;
        tx.rollback();
        ui::message(message + (reason.isEmpty() ? QString() : crlf + reason), ui::msg_warning, QStringLiteral("Figyelem"));
        return out;
    };
    if (!tx.active())
        return failed(QStringLiteral("Nem tudtam elmenteni a duplikált hálózat adatait!"));

    // The copy is made of the network as stored: edits on the sheet that were not saved
    // were let go before the copy was asked for.
    const auto stored = rows_of(db, QStringLiteral("SELECT * FROM halozat WHERE halozatid = ?"), {old_net});
    if (!stored)
        return failed(QStringLiteral("Nem tudtam elmenteni a duplikált hálózat adatait!"), stored.error());
    if (stored->isEmpty())
        return failed(QStringLiteral("Nem tudtam elmenteni a duplikált hálózat adatait!"),
                      QStringLiteral("A hálózat nem található a halozat táblában."));
    QVariantMap net = stored->first();
    net.remove(QStringLiteral("halozatid"));
    // The field is cut to 20 characters with the prefix included, so at most the first 15 of the
    // old document number survive: "AB-12/7" becomes "Copy_AB-12/7".
    net.insert(QStringLiteral("okiratszam"), QString(QStringLiteral("Copy_") + text::rtrim(text_of(net, "okiratszam"))).left(20));
    net.insert(QStringLiteral("qorappid"), 0);
    net.insert(QStringLiteral("kerelemdate"), QDate::currentDate());
    net.insert(QStringLiteral("rog_date"), now);
    net.insert(QStringLiteral("rog_uid"), worker.uid);
    auto new_net = db.insert(session.def(QStringLiteral("halozat")), net);
    if (!new_net)
        return failed(QStringLiteral("Nem tudtam elmenteni a duplikált hálózat adatait!"));

    qint64 n_site = 0, n_heff = 0, n_link = 0;
    cell_copy_counts counts;
    QList<std::pair<qint64, qint64>> pairs;
    // A key is named only for a table whose own id must be new. Effective heights and links pass
    // null, since their station id has already been set to the copy's and must stay in the row.
    const auto insert_copy = [&](const QString& table, QVariantMap row, const char* key) -> result<qint64> {
        if (key)
            row.remove(QString::fromLatin1(key));
        return db.insert(session.def(table), row);
    };
    const QString not_copied = QStringLiteral("Nem tudtam elmenteni a duplikált hálózat adatait!");
    const auto sites = rows_of(db, QStringLiteral("SELECT * FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid"), {old_net});
    if (!sites)
        return failed(not_copied, sites.error());
    for (QVariantMap site : *sites) {
        // Asked before each station, so a stop takes effect between two stations and never in the
        // middle of one; the rollback then removes the new network as well.
        if (interrupted && interrupted())
            return failed(QStringLiteral("A hálózat másolását megszakítottad, semmit sem másoltam."));
        // The heights, cells and links of the source are looked up by this id, so it is taken
        // before the row is stored under a new one.
        const qint64 old_site = id_of(site, "siteid");
        site.insert(QStringLiteral("halozatid"), *new_net);
        site.insert(QStringLiteral("rog_date"), now);
        site.insert(QStringLiteral("rog_uid"), worker.uid);
        auto new_site = insert_copy(QStringLiteral("site"), site, "siteid");
        if (!new_site)
            return failed(QStringLiteral("Nem tudtam elmenteni a duplikált site adatait!"));
        ++n_site;
        pairs.append({old_site, *new_site});
        const auto heights = rows_of(db, QStringLiteral("SELECT * FROM siteheff WHERE siteid = ? ORDER BY rowid"), {old_site});
        if (!heights)
            return failed(not_copied, heights.error());
        for (QVariantMap h : *heights) {
            h.insert(QStringLiteral("siteid"), *new_site);
            if (!insert_copy(QStringLiteral("siteheff"), h, nullptr))
                return failed(QStringLiteral("Nem tudtam elmenteni a duplikált site adatait!"));
            ++n_heff;
        }
        const auto cells = rows_of(db, QStringLiteral("SELECT * FROM cella WHERE siteid = ? ORDER BY rowid"), {old_site});
        if (!cells)
            return failed(not_copied, cells.error());
        // The false leaves the radiation rows out of a network copy, which is why the summary has
        // no line for them.
        for (const QVariantMap& c : *cells)
            if (const auto copied = copy_stored_cell(session, c, *new_site, false, counts); !copied)
                return failed(QStringLiteral("Nem tudtam elmenteni a duplikált cella adatait!"), copied.error());
    }
    // Links between the network's own stations join their copies.
    QHash<qint64, qint64> copy_of;
    // The links wait until every station has its copy, because a link may name a station that
    // comes later in the order and has no new id before that.
    for (const auto& [from, to] : pairs)
        copy_of.insert(from, to);
    for (const auto& [from, to] : pairs) {
        const auto links = rows_of(db, QStringLiteral("SELECT * FROM sitekapcsolat WHERE siteid = ? ORDER BY rowid"), {from});
        if (!links)
            return failed(not_copied, links.error());
        for (QVariantMap l : *links) {
            l.insert(QStringLiteral("siteid"), to);
            const qint64 other = id_of(l, "ellensiteid");
            // With stations 10 and 11 copied to 110 and 111, a link from 10 to 11 becomes one from
            // 110 to 111, while a link from 10 to station 50 of another network becomes one from
            // 110 to 50.
            if (other > 0 && copy_of.contains(other))
                l.insert(QStringLiteral("ellensiteid"), copy_of.value(other));
            if (!insert_copy(QStringLiteral("sitekapcsolat"), l, nullptr))
                return failed(QStringLiteral("Nem tudtam elmenteni a duplikált site adatait!"));
            ++n_link;
        }
    }
    if (!tx.commit())
        return failed(QStringLiteral("Nem tudtam elmenteni a duplikált hálózat adatait!"));

    // The copy is in; a station that cannot be looked up is told, and the new network shown
    // without one.
    const auto first = db::read_value(db, QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid LIMIT 1"),
                                      {*new_net}, 0);
    if (!first)
        tell_read_failure_after_write(first.error());
    // Loads the sheet from the stored copy, replacing what it showed of the source. The copy
    // counts as made even when the first station couldn't be read, since the commit can't be taken
    // back here.
    sheet.database_read(*new_net, first ? first->toLongLong() : 0);
    out.copied = true;
    out.summary = QStringLiteral("Hálózat másolását befejeztem.  Az átmásolt rekordok száma:") + crlf
                  + QStringLiteral("  1 db hálózat ;") + crlf + count_text(n_site) + QStringLiteral(" db site ;") + crlf
                  + count_text(n_heff) + QStringLiteral(" db heff ;") + crlf + count_text(n_link)
                  + QStringLiteral(" db site kapcsolat ;") + crlf + count_text(counts.cells) + QStringLiteral(" db cella ;") + crlf
                  + count_text(counts.frequencies) + QStringLiteral(" db freki ;") + crlf + count_text(counts.broadcast) + QStringLiteral(" db freki_bc ;")
                  + crlf;
    ui::message(out.summary, ui::msg_info, QStringLiteral("Művelet eredménye"));
    return out;
}

// Changes the sheet's own rows in place, so the source station is no longer on the sheet
// afterwards, though its stored rows aren't touched. Nothing is written to the database.
void dup_site_in_memory(registry_sheet& sheet)
{
    new_station_record(sheet);
    for (sheet_row& l : sheet.links)
        l.values.insert(QStringLiteral("siteid"), 0);
    for (sheet_row& c : sheet.cells)
        c.values.insert(QStringLiteral("siteid"), 0);
    // Cells come before frequencies: this moves the frequencies to the new cell ids, and the loop
    // below then gives them ids of their own.
    renumber_cells(sheet);
    qint64 next = lowest_frid(sheet);
    // Stored frequencies get ids below the lowest one: with -1 as the lowest, 501 becomes -2 and
    // 502 becomes -3. Rows that are already temporary keep theirs.
    for (sheet_row& f : sheet.frequencies)
        if (f.id(f_frid) > 0)
            f.values.insert(f_frid, --next);
    first_cell_current(sheet);
}

// Works in two parts: first the reads, which may still fail and leave the sheet alone, then the
// changes, which need no further channel lookup. The new station ends up with one link, to the
// station it was made from.
bool dup_site_ellenall_in_memory(registry_sheet& sheet)
{
    // The swapped pairs' channel names are read before the sheet changes: a name that cannot
    // be read stops the copy with the sheet as it was.
    QHash<int, QString> names;
    const db::database& db = sheet.session().db();
    // The names are kept by the index of the frequency, so the list must not be reordered or
    // shortened before the second loop uses them; renumber_cells sorts the cells only.
    for (int i = 0; i < sheet.frequencies.size(); ++i) {
        const QVariantMap& f = sheet.frequencies.at(i).values;
        const double afr = f.value(QStringLiteral("afr")).toDouble();
        const double vfr = f.value(QStringLiteral("vfr")).toDouble();
        // Rows without a positive frequency, and rows whose two frequencies agree to the
        // millionth, have nothing to swap and get no entry in names.
        if (!(afr > 0 || vfr > 0) || micro(afr) == micro(vfr))
            continue;
        const auto name = channel_name(db, afr, vfr, f.value(QStringLiteral("txsavszkhz")).toDouble());
        if (!name)
            return tell_read_failure(name.error());
        names.insert(i, *name);
    }
    // Both are taken before new_station_record sets the id to 0 and moves the code on; the link
    // back to the source needs the old values.
    const qint64 source_id = id_of(sheet.osite, "siteid");
    const QString source_code = text_of(sheet.osite, "allomaskod");
    new_station_record(sheet);
    sheet_row link = store_memvar_of_tmpsitekapcsolat(sheet.ohaltulaj, sheet.ohalozat, sheet.osite, 0);
    // The builder took id and code from the station record, which by now describes the new
    // station, so the two are put back to those of the source.
    link.values.insert(QStringLiteral("allomaskod"), source_code);
    link.values.insert(QStringLiteral("ellen_sid"), source_id);
    sheet.links = {link};
    for (sheet_row& c : sheet.cells) {
        c.values.insert(QStringLiteral("siteid"), 0);
        const double az = c.values.value(QStringLiteral("azimut")).toDouble();
        // The opposite direction within a full circle: 90 becomes 270, and 270 gives 450, which
        // the remainder brings back to 90.
        c.values.insert(QStringLiteral("azimut"), az > 0 ? std::fmod(az + 180, 360) : 0.0);
        // The antenna at the other end looks along the same line from the far side, so a tilt of
        // -2 becomes 2.
        c.values.insert(QStringLiteral("elevacio"), -c.values.value(QStringLiteral("elevacio")).toDouble());
    }
    renumber_cells(sheet);
    qint64 next = lowest_frid(sheet);
    for (int i = 0; i < sheet.frequencies.size(); ++i) {
        // An entry in names marks a pair to be swapped, so the test made in the first loop isn't
        // repeated here.
        if (!names.contains(i))
            continue;
        sheet_row& f = sheet.frequencies[i];
        const double afr = f.values.value(QStringLiteral("afr")).toDouble();
        const double vfr = f.values.value(QStringLiteral("vfr")).toDouble();
        f.values.insert(QStringLiteral("afr"), vfr);
        f.values.insert(QStringLiteral("vfr"), afr);
        f.values.insert(QStringLiteral("csatnev"), names.value(i));
        if (f.id(f_frid) > 0)
            f.values.insert(f_frid, --next);
    }
    first_cell_current(sheet);
    return true;
}

// Builds the row in memory only. In it siteid is the station that owns the link and ellen_sid the
// station at the other end; the codes, name, coordinates and address all describe the other end.
sheet_row store_memvar_of_tmpsitekapcsolat(const QVariantMap& partner, const QVariantMap& network, const QVariantMap& site,
                                           qint64 siteid)
{
    sheet_row row;
    // Each field of the table gets a null first, so the row has its full set of columns, including
    // those not filled below.
    for (const auto& f : tmpsitekapcsolat_def().fields)
        row.values.insert(f.name, QVariant());
    QVariantMap& v = row.values;
    v.insert(QStringLiteral("partnerkod"), partner.value(QStringLiteral("partnerkod")));
    v.insert(QStringLiteral("pnev"), partner.value(QStringLiteral("nev")));
    v.insert(QStringLiteral("halozatkod"), network.value(QStringLiteral("halozatkod")));
    v.insert(QStringLiteral("okiratszam"), network.value(QStringLiteral("okiratszam")));
    for (const char* f : {"allomaskod", "allomasnev", "eovx", "eovy"})
        v.insert(QString::fromLatin1(f), site.value(QString::fromLatin1(f)));
    v.insert(QStringLiteral("cim"), get_cim_from_para(text_of(site, "varos"), text_of(site, "utca"), text_of(site, "hazszam")));
    v.insert(QStringLiteral("statusz"), QString());
    v.insert(QStringLiteral("siteid"), siteid);
    v.insert(QStringLiteral("ellen_sid"), site.value(QStringLiteral("siteid")));
    return row;
}

// Leaves its outcome in ellen_sid: a positive id for a station that was found, -1 when all four
// codes are given but no station fits, and 0 when a code is missing or the station would be linked
// to itself. A failed read changes nothing, so an earlier result isn't lost. An index outside the
// list is ignored.
void tsk_seek_ellensitedata(registry_sheet& sheet, int link_index)
{
    if (link_index < 0 || link_index >= sheet.links.size())
        return;
    QVariantMap& v = sheet.links[link_index].values;
    // Trailing blanks are cut so that padded values compare equal to the stored codes and a code
    // made of blanks counts as missing.
    const QString codes[4] = {text::rtrim(text_of(v, "partnerkod")), text::rtrim(text_of(v, "halozatkod")),
                              text::rtrim(text_of(v, "okiratszam")), text::rtrim(text_of(v, "allomaskod"))};
    // Empties what was derived from the counter station but leaves the four codes as typed, so the
    // user can correct them.
    const auto clear_shown = [&] {
        for (const char* f : {"allomasnev", "cim", "pnev"})
            v.insert(QString::fromLatin1(f), QString());
        for (const char* f : {"eovx", "eovy", "ellen_sid"})
            v.insert(QString::fromLatin1(f), 0);
    };
    if (codes[0].isEmpty() || codes[1].isEmpty() || codes[2].isEmpty() || codes[3].isEmpty()) {
        // The notice appears only when the row still shows a station that has to be cleared, so a
        // new row being filled in code by code doesn't bring it up each time.
        if (!text_of(v, "allomasnev").trimmed().isEmpty() || !text_of(v, "cim").trimmed().isEmpty()) {
            ui::status(QStringLiteral("Valamelyik azonosító nincs kitöltve, ezért") + crlf
                           + QStringLiteral("az ellenállomás meghatározása nem lehetséges!"),
                       2000);
            clear_shown();
        }
        // A row with a code missing is never stored with incomplete codes.
        v.insert(QStringLiteral("ellen_sid"), 0);
        return;
    }
    const registry_session& session = sheet.session();
    const db::database& db = session.db();
    // The codes go to the query as values only. A station that cannot be looked up is no
    // missing one: the row stays as it is. The station is looked for only in the first
    // network of the partner whose code and document number (its beginning, as typed) fit,
    // in network-code and document-number order: a station of another network of the same
    // licence is another station, and the row then stays held by its codes.
    const auto hit = db::read_value(db, QStringLiteral(
                                            "SELECT s.siteid FROM site s WHERE s.allomaskod = ? AND s.halozatid = ("
                                            "SELECT h.halozatid FROM halozat h WHERE h.pid_tulaj = ("
                                            "SELECT p.partnerid FROM partner p WHERE p.partnerkod = ? ORDER BY p.rowid LIMIT 1) "
                                            "AND h.halozatkod = ? AND substr(h.okiratszam, 1, length(?)) = ? "
                                            "ORDER BY h.halozatkod, h.okiratszam, h.rowid LIMIT 1) "
                                            "ORDER BY s.rowid LIMIT 1"),
                                    {codes[3], codes[0], codes[1], codes[2], codes[2]}, 0);
    if (!hit) {
        tell_read_failure(hit.error());
        return;
    }
    const qint64 found = hit->toLongLong();
    // A resolved link that still names its station exactly stays as it is.
    if (const qint64 current = id_of(v, "ellen_sid"); current > 0) {
        // This compares the whole document number, where the lookup above accepts its beginning
        // and takes the first fit. Without the check, a link to one of several stations with the
        // same codes could jump to the first of them.
        const auto same = db::read_first(db, QStringLiteral("SELECT 1 FROM site s JOIN halozat h ON h.halozatid = s.halozatid JOIN partner p "
                                                            "ON p.partnerid = h.pid_tulaj WHERE s.siteid = ? AND p.partnerkod = ? AND "
                                                            "h.halozatkod = ? AND h.okiratszam = ? AND s.allomaskod = ? LIMIT 1"),
                                         {current, codes[0], codes[1], codes[2], codes[3]});
        if (!same) {
            tell_read_failure(same.error());
            return;
        }
        if (*same)
            return;
    }
    // An unsaved station has id 0, so the test for a positive id below keeps a lookup without a
    // hit from being taken for a link to itself.
    const qint64 here = id_of(sheet.osite, "siteid");
    if (found > 0 && found == here) {
        // A station is no counter station of itself: the row stays undetermined.
        ui::message(QStringLiteral("Az állomás önmagához nem kapcsolható!"), ui::msg_warning, QStringLiteral("Figyelem"));
        clear_shown();
        return;
    }
    if (found > 0) {
        const auto link = counter_link(session, found, here);
        if (!link) {
            tell_read_failure(link.error());
            return;
        }
        // The whole row is replaced, codes included, so a document number typed only in part
        // becomes the full stored one.
        v = link->values;
        return;
    }
    clear_shown();
    // The -1 tells complete codes without a stored station apart from the undetermined 0; the
    // codes themselves stay in the row.
    v.insert(QStringLiteral("ellen_sid"), -1);
    v.insert(QStringLiteral("siteid"), here);
    v.insert(QStringLiteral("statusz"), QString());
}

// Compares the stored frequencies of the network's other stations with those on the sheet, unsaved
// edits included. It gives 0 when the other stations have no frequency rows at all, and 1 once the
// comparison has run, even if no station matched, in which case no message appears.
int fill_haloellenall(registry_sheet& sheet)
{
    const registry_session& session = sheet.session();
    const db::database& db = session.db();
    const auto read = db::read_all(db, QStringLiteral("SELECT s.siteid, f.afr, f.vfr FROM site s JOIN cella c ON c.siteid = s.siteid "
                                                      "JOIN frekvencia f ON f.cellaid = c.cellaid WHERE s.halozatid = ? AND s.siteid <> ? "
                                                      "ORDER BY s.allomaskod, s.rowid, c.rowid, f.rowid"),
                                   {id_of(sheet.ohalozat, "halozatid"), id_of(sheet.osite, "siteid")});
    if (!read) {
        ui::message(QStringLiteral("Sikertelen lekérdezés, nem tudok csatolni!") + crlf + read.error(), ui::msg_stop,
                    QStringLiteral("Figyelem"));
        return -1;
    }
    QList<std::tuple<qint64, qint64, qint64>> rows;
    // The query gives one row per frequency, so a station with several frequencies comes up
    // several times; the listed set below keeps it to one link.
    for (const QVariantList& r : *read)
        rows.append({r.value(0).toLongLong(), micro(r.value(1).toDouble()), micro(r.value(2).toDouble())});
    if (rows.isEmpty()) {
        ui::message(QStringLiteral("Nincs csatolható állomás a rögzített rekordok között!"), ui::msg_stop, QStringLiteral("Figyelem"));
        return 0;
    }
    QSet<QString> shown;
    // Each shown pair becomes a text key of whole millionths: 451 and 461 give
    // "451000000/461000000". Removed rows don't take part.
    for (const sheet_row& f : sheet.frequencies)
        if (!f.removed)
            shown.insert(QStringLiteral("%1/%2").arg(micro(f.values.value(QStringLiteral("afr")).toDouble()))
                             .arg(micro(f.values.value(QStringLiteral("vfr")).toDouble())));
    QSet<qint64> listed;
    // Links marked as removed aren't counted as listed, so their station can be attached again.
    // Ids of 0 and -1 name no station and are left out.
    for (const sheet_row& l : sheet.links)
        if (!l.removed && l.id(QStringLiteral("ellen_sid")) > 0)
            listed.insert(l.id(QStringLiteral("ellen_sid")));
    // Every link is read before the sheet takes any: the attachment is whole or none.
    QList<sheet_row> found;
    const qint64 here = id_of(sheet.osite, "siteid");
    for (const auto& [other, afr, vfr] : rows) {
        // The other station's pair goes into the key in reverse, so its 461 and 451 give
        // "451000000/461000000" and match the example above. A pair of two equal frequencies is
        // its own reverse and matches a station on the same frequency.
        if (listed.contains(other) || !shown.contains(QStringLiteral("%1/%2").arg(vfr).arg(afr)))
            continue;
        const auto link = counter_link(session, other, here);
        if (!link) {
            ui::message(QStringLiteral("Sikertelen lekérdezés, nem tudok csatolni!") + crlf + link.error(), ui::msg_stop,
                        QStringLiteral("Figyelem"));
            return -1;
        }
        found.append(*link);
        // Added at once, so the station's further matching frequencies don't bring a second link.
        listed.insert(other);
    }
    // The links reach only the sheet; they are stored when the sheet is saved, as the message
    // tells the user.
    sheet.links.append(found);
    const int added = int(found.size());
    if (added > 0)
        ui::message(QStringLiteral("Csatolt állomások száma: ") + QString::number(added) + crlf
                        + QStringLiteral("Csak a memóriában vannak a csatolások! Ha Rendben van minden, akkor mentsd el!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
    return 1;
}

}  // namespace qaltin::station::registry
