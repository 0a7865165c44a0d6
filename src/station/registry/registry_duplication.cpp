#include "station/registry/registry_duplication.h"

#include "station/registry/field_values.h"

#include "shell/user.h"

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

QList<QVariantMap> rows_of(const db::database& db, const QString& sql, const QVariantList& binds)
{
    QList<QVariantMap> out;
    auto q = db.exec(sql, binds);
    while (q && q->next())
        out << db::row_map(*q);
    return out;
}

// Cells that are stored (or stored elsewhere) get temporary ids below the lowest one, and
// their frequencies follow them.
void renumber_cells(registry_sheet& s)
{
    qint64 next = 0;
    for (const sheet_row& c : s.cells)
        next = std::min(next, c.id(f_cellaid));
    for (sheet_row& c : s.cells) {
        const qint64 old = c.id(f_cellaid);
        if (c.removed || old < 0)
            continue;
        const qint64 id = --next;
        c.values.insert(f_cellaid, id);
        c.values.insert(QStringLiteral("rgbhatter"), new_cell_colour(id));
        for (sheet_row& f : s.frequencies)
            if (!f.removed && f.id(f_cellaid) == old) {
                f.values.insert(f_cellaid, id);
                f.values.insert(QStringLiteral("rgbhatter"), new_cell_colour(id));
            }
    }
    std::stable_sort(s.cells.begin(), s.cells.end(),
                     [](const sheet_row& a, const sheet_row& b) { return a.id(f_cellaid) < b.id(f_cellaid); });
}

qint64 lowest_frid(const registry_sheet& s)
{
    qint64 low = -1;
    for (const sheet_row& f : s.frequencies)
        low = std::min(low, f.id(f_frid));
    return low;
}

void new_station_record(registry_sheet& s)
{
    s.osite.insert(QStringLiteral("siteid"), 0);
    s.osite.insert(QStringLiteral("allomaskod"), next_station_code(text_of(s.osite, "allomaskod")));
    s.osite.insert(QStringLiteral("rog_date"), QVariant());
    s.osite.insert(QStringLiteral("rog_uid"), 0);
}

void first_cell_current(registry_sheet& s)
{
    s.current_cell = -1;
    s.chk_empty_tmpcella();
}

QString channel_name(const db::database& db, double afr, double vfr, double txsavszkhz)
{
    auto q = db.exec(QStringLiteral("SELECT csatnev FROM csatornanev WHERE round(afr, 6) = round(?, 6) AND round(vfr, 6) = "
                                    "round(?, 6) AND txsavsz = ? ORDER BY rowid LIMIT 1"),
                     {afr, vfr, std::llround(txsavszkhz * 1000)});
    return q && q->next() ? q->value(0).toString() : QString();
}

qint64 micro(double mhz)
{
    return std::llround(mhz * 1e6);
}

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
    bool ok = false;
    const int n = allomaskod.trimmed().toInt(&ok);
    return QString::number(((ok ? n : 0) + 1) % 10000).rightJustified(4, u'0');
}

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

result<qint64> copy_stored_cell(const registry_session& session, QVariantMap cell, qint64 siteid, bool with_radiation,
                                cell_copy_counts& counts)
{
    const db::database& db = session.db();
    const qint64 old_cell = id_of(cell, "cellaid");
    cell.remove(f_cellaid);
    cell.insert(QStringLiteral("siteid"), siteid);
    auto new_cell = db.insert(session.def(QStringLiteral("cella")), cell);
    if (!new_cell)
        return new_cell;
    ++counts.cells;
    for (QVariantMap f : rows_of(db, QStringLiteral("SELECT * FROM frekvencia WHERE cellaid = ? ORDER BY rowid"), {old_cell})) {
        const qint64 old_frid = id_of(f, "frid");
        f.remove(f_frid);
        f.insert(f_cellaid, *new_cell);
        auto new_frid = db.insert(session.def(QStringLiteral("frekvencia")), f);
        if (!new_frid)
            return new_frid;
        ++counts.frequencies;
        for (QVariantMap b : rows_of(db, QStringLiteral("SELECT * FROM frekvencia_bc WHERE frid = ? ORDER BY rowid LIMIT 1"), {old_frid})) {
            b.insert(f_frid, *new_frid);
            if (auto done = db.insert(session.def(QStringLiteral("frekvencia_bc")), b); !done)
                return done;
            ++counts.broadcast;
        }
    }
    if (with_radiation)
        for (QVariantMap r : rows_of(db, QStringLiteral("SELECT * FROM cellasugarzas WHERE cellaid = ? ORDER BY rowid"), {old_cell})) {
            r.insert(f_cellaid, *new_cell);
            if (auto done = db.insert(session.def(QStringLiteral("cellasugarzas")), r); !done)
                return done;
            ++counts.radiation;
        }
    return new_cell;
}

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
    const auto failed = [&](const QString& message) {
        const QString reason = db.last_error();
        tx.rollback();
        ui::message(message + (reason.isEmpty() ? QString() : crlf + reason), ui::msg_warning, QStringLiteral("Figyelem"));
        return out;
    };
    if (!tx.active())
        return failed(QStringLiteral("Nem tudtam elmenteni a duplikált hálózat adatait!"));

    QVariantMap net = sheet.ohalozat;
    net.remove(QStringLiteral("halozatid"));
    net.insert(QStringLiteral("okiratszam"), QString(QStringLiteral("Copy_") + text_of(sheet.ohalozat, "okiratszam")).left(20));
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
    const auto insert_copy = [&](const QString& table, QVariantMap row, const char* key) -> result<qint64> {
        if (key)
            row.remove(QString::fromLatin1(key));
        return db.insert(session.def(table), row);
    };
    for (QVariantMap site : rows_of(db, QStringLiteral("SELECT * FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid"), {old_net})) {
        if (interrupted && interrupted())
            return failed(QStringLiteral("A hálózat másolását megszakítottad, semmit sem másoltam."));
        const qint64 old_site = id_of(site, "siteid");
        site.insert(QStringLiteral("halozatid"), *new_net);
        site.insert(QStringLiteral("rog_date"), now);
        site.insert(QStringLiteral("rog_uid"), worker.uid);
        auto new_site = insert_copy(QStringLiteral("site"), site, "siteid");
        if (!new_site)
            return failed(QStringLiteral("Nem tudtam elmenteni a duplikált site adatait!"));
        ++n_site;
        pairs.append({old_site, *new_site});
        for (QVariantMap h : rows_of(db, QStringLiteral("SELECT * FROM siteheff WHERE siteid = ? ORDER BY rowid"), {old_site})) {
            h.insert(QStringLiteral("siteid"), *new_site);
            if (!insert_copy(QStringLiteral("siteheff"), h, nullptr))
                return failed(QStringLiteral("Nem tudtam elmenteni a duplikált site adatait!"));
            ++n_heff;
        }
        for (const QVariantMap& c : rows_of(db, QStringLiteral("SELECT * FROM cella WHERE siteid = ? ORDER BY rowid"), {old_site}))
            if (!copy_stored_cell(session, c, *new_site, false, counts))
                return failed(QStringLiteral("Nem tudtam elmenteni a duplikált cella adatait!"));
    }
    // Links between the network's own stations join their copies.
    QHash<qint64, qint64> copy_of;
    for (const auto& [from, to] : pairs)
        copy_of.insert(from, to);
    for (const auto& [from, to] : pairs) {
        for (QVariantMap l : rows_of(db, QStringLiteral("SELECT * FROM sitekapcsolat WHERE siteid = ? ORDER BY rowid"), {from})) {
            l.insert(QStringLiteral("siteid"), to);
            const qint64 other = id_of(l, "ellensiteid");
            if (other > 0 && copy_of.contains(other))
                l.insert(QStringLiteral("ellensiteid"), copy_of.value(other));
            if (!insert_copy(QStringLiteral("sitekapcsolat"), l, nullptr))
                return failed(QStringLiteral("Nem tudtam elmenteni a duplikált site adatait!"));
            ++n_link;
        }
    }
    if (!tx.commit())
        return failed(QStringLiteral("Nem tudtam elmenteni a duplikált hálózat adatait!"));

    auto first = db.exec(QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid LIMIT 1"), {*new_net});
    const qint64 first_site = first && first->next() ? first->value(0).toLongLong() : 0;
    first = result<QSqlQuery>::failure(QString());
    sheet.database_read(*new_net, first_site);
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

void dup_site_in_memory(registry_sheet& sheet)
{
    new_station_record(sheet);
    for (sheet_row& l : sheet.links)
        l.values.insert(QStringLiteral("siteid"), 0);
    for (sheet_row& c : sheet.cells)
        c.values.insert(QStringLiteral("siteid"), 0);
    renumber_cells(sheet);
    qint64 next = lowest_frid(sheet);
    for (sheet_row& f : sheet.frequencies)
        if (f.id(f_frid) > 0)
            f.values.insert(f_frid, --next);
    first_cell_current(sheet);
}

void dup_site_ellenall_in_memory(registry_sheet& sheet)
{
    const qint64 source_id = id_of(sheet.osite, "siteid");
    const QString source_code = text_of(sheet.osite, "allomaskod");
    new_station_record(sheet);
    sheet_row link = store_memvar_of_tmpsitekapcsolat(sheet.ohaltulaj, sheet.ohalozat, sheet.osite, 0);
    link.values.insert(QStringLiteral("allomaskod"), source_code);
    link.values.insert(QStringLiteral("ellen_sid"), source_id);
    sheet.links = {link};
    for (sheet_row& c : sheet.cells) {
        c.values.insert(QStringLiteral("siteid"), 0);
        const double az = c.values.value(QStringLiteral("azimut")).toDouble();
        c.values.insert(QStringLiteral("azimut"), az > 0 ? std::fmod(az + 180, 360) : 0.0);
        c.values.insert(QStringLiteral("elevacio"), -c.values.value(QStringLiteral("elevacio")).toDouble());
    }
    renumber_cells(sheet);
    qint64 next = lowest_frid(sheet);
    const db::database& db = sheet.session().db();
    for (sheet_row& f : sheet.frequencies) {
        const double afr = f.values.value(QStringLiteral("afr")).toDouble();
        const double vfr = f.values.value(QStringLiteral("vfr")).toDouble();
        if (!(afr > 0 || vfr > 0) || micro(afr) == micro(vfr))
            continue;
        f.values.insert(QStringLiteral("afr"), vfr);
        f.values.insert(QStringLiteral("vfr"), afr);
        f.values.insert(QStringLiteral("csatnev"),
                        channel_name(db, afr, vfr, f.values.value(QStringLiteral("txsavszkhz")).toDouble()));
        if (f.id(f_frid) > 0)
            f.values.insert(f_frid, --next);
    }
    first_cell_current(sheet);
}

sheet_row store_memvar_of_tmpsitekapcsolat(const QVariantMap& partner, const QVariantMap& network, const QVariantMap& site,
                                           qint64 siteid)
{
    sheet_row row;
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

void tsk_seek_ellensitedata(registry_sheet& sheet, int link_index)
{
    if (link_index < 0 || link_index >= sheet.links.size())
        return;
    QVariantMap& v = sheet.links[link_index].values;
    const QString codes[4] = {text::rtrim(text_of(v, "partnerkod")), text::rtrim(text_of(v, "halozatkod")),
                              text::rtrim(text_of(v, "okiratszam")), text::rtrim(text_of(v, "allomaskod"))};
    const auto clear_shown = [&] {
        for (const char* f : {"allomasnev", "cim", "pnev"})
            v.insert(QString::fromLatin1(f), QString());
        for (const char* f : {"eovx", "eovy", "ellen_sid"})
            v.insert(QString::fromLatin1(f), 0);
    };
    if (codes[0].isEmpty() || codes[1].isEmpty() || codes[2].isEmpty() || codes[3].isEmpty()) {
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
    // The codes go to the query as values only.
    auto q = db.exec(QStringLiteral(
                         "SELECT s.siteid, s.allomaskod, h.halozatkod, h.okiratszam, p.partnerkod FROM site s "
                         "JOIN halozat h ON h.halozatid = s.halozatid JOIN partner p ON p.partnerid = h.pid_tulaj "
                         "WHERE p.partnerkod = ? AND h.halozatkod = ? AND substr(h.okiratszam, 1, length(?)) = ? AND s.allomaskod = ? "
                         "ORDER BY p.rowid, h.halozatkod, h.okiratszam, h.rowid, s.allomaskod, s.rowid LIMIT 1"),
                     {codes[0], codes[1], codes[2], codes[2], codes[3]});
    qint64 found = q && q->next() ? q->value(0).toLongLong() : 0;
    q = result<QSqlQuery>::failure(QString());
    // A resolved link that still names its station exactly stays as it is.
    if (const qint64 current = id_of(v, "ellen_sid"); current > 0) {
        auto same = db.exec(QStringLiteral("SELECT 1 FROM site s JOIN halozat h ON h.halozatid = s.halozatid JOIN partner p "
                                           "ON p.partnerid = h.pid_tulaj WHERE s.siteid = ? AND p.partnerkod = ? AND "
                                           "h.halozatkod = ? AND h.okiratszam = ? AND s.allomaskod = ?"),
                            {current, codes[0], codes[1], codes[2], codes[3]});
        if (same && same->next())
            return;
    }
    const qint64 here = id_of(sheet.osite, "siteid");
    if (found > 0 && found == here) {
        // A station is no counter station of itself: the row stays undetermined.
        ui::message(QStringLiteral("Az állomás önmagához nem kapcsolható!"), ui::msg_warning, QStringLiteral("Figyelem"));
        clear_shown();
        return;
    }
    if (found > 0) {
        const QVariantMap site = *session.read_row(QStringLiteral("site"), QStringLiteral("siteid"), found);
        const QVariantMap net = *session.read_row(QStringLiteral("halozat"), QStringLiteral("halozatid"), id_of(site, "halozatid"));
        const QVariantMap owner = session.read_row(QStringLiteral("partner"), QStringLiteral("partnerid"), id_of(net, "pid_tulaj"))
                                      .value_or(session.blank(QStringLiteral("partner")));
        v = store_memvar_of_tmpsitekapcsolat(owner, net, site, here).values;
        return;
    }
    clear_shown();
    v.insert(QStringLiteral("ellen_sid"), -1);
    v.insert(QStringLiteral("siteid"), here);
    v.insert(QStringLiteral("statusz"), QString());
}

int fill_haloellenall(registry_sheet& sheet)
{
    const registry_session& session = sheet.session();
    const db::database& db = session.db();
    auto q = db.exec(QStringLiteral("SELECT s.siteid, f.afr, f.vfr FROM site s JOIN cella c ON c.siteid = s.siteid "
                                    "JOIN frekvencia f ON f.cellaid = c.cellaid WHERE s.halozatid = ? AND s.siteid <> ? "
                                    "ORDER BY s.allomaskod, s.rowid, c.rowid, f.rowid"),
                     {id_of(sheet.ohalozat, "halozatid"), id_of(sheet.osite, "siteid")});
    if (!q) {
        ui::message(QStringLiteral("Sikertelen lekérdezés, nem tudok csatolni!"), ui::msg_stop, QStringLiteral("Figyelem"));
        return -1;
    }
    QList<std::tuple<qint64, qint64, qint64>> rows;
    while (q->next())
        rows.append({q->value(0).toLongLong(), micro(q->value(1).toDouble()), micro(q->value(2).toDouble())});
    q = result<QSqlQuery>::failure(QString());
    if (rows.isEmpty()) {
        ui::message(QStringLiteral("Nincs csatolható állomás a rögzített rekordok között!"), ui::msg_stop, QStringLiteral("Figyelem"));
        return 0;
    }
    QSet<QString> shown;
    for (const sheet_row& f : sheet.frequencies)
        if (!f.removed)
            shown.insert(QStringLiteral("%1/%2").arg(micro(f.values.value(QStringLiteral("afr")).toDouble()))
                             .arg(micro(f.values.value(QStringLiteral("vfr")).toDouble())));
    QSet<qint64> listed;
    for (const sheet_row& l : sheet.links)
        if (!l.removed && l.id(QStringLiteral("ellen_sid")) > 0)
            listed.insert(l.id(QStringLiteral("ellen_sid")));
    int added = 0;
    const qint64 here = id_of(sheet.osite, "siteid");
    for (const auto& [other, afr, vfr] : rows) {
        if (listed.contains(other) || !shown.contains(QStringLiteral("%1/%2").arg(vfr).arg(afr)))
            continue;
        const QVariantMap site = *session.read_row(QStringLiteral("site"), QStringLiteral("siteid"), other);
        const QVariantMap net = session.read_row(QStringLiteral("halozat"), QStringLiteral("halozatid"), id_of(site, "halozatid"))
                                    .value_or(session.blank(QStringLiteral("halozat")));
        const QVariantMap owner = session.read_row(QStringLiteral("partner"), QStringLiteral("partnerid"), id_of(net, "pid_tulaj"))
                                      .value_or(session.blank(QStringLiteral("partner")));
        sheet.links.append(store_memvar_of_tmpsitekapcsolat(owner, net, site, here));
        listed.insert(other);
        ++added;
    }
    if (added > 0)
        ui::message(QStringLiteral("Csatolt állomások száma: ") + QString::number(added) + crlf
                        + QStringLiteral("Csak a memóriában vannak a csatolások! Ha Rendben van minden, akkor mentsd el!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
    return 1;
}

}  // namespace qaltin::station::registry
