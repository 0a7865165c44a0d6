#include "station/exchange/export_control.h"

#include "station/exchange/qev_adatellenorzes.h"
#include "station/exchange/xml_crossref.h"
#include "station/exchange/exchange_files.h"
#include "station/exchange/xml_writer_rows.h"

#include "shell/interrupt.h"

#include "platform/message.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <optional>

namespace qaltin::station::exchange {

using namespace writer_rows;

qint64 hertz(double mhz) { return std::llround(mhz * 1e6); }

namespace {

// Why a fixed-service network could not be written link by link.
QString pairing_failed(int code, const QString& codes)
{
    QString why;
    switch (code) {
    case 0: why = QStringLiteral("az állomásai között nincs teljes kapcsolat"); break;
    case -1: why = QStringLiteral("a nyilvántartás állomás- vagy kapcsolattáblája nem olvasható"); break;
    case -2: why = QStringLiteral("a hálózat nem található"); break;
    case -3: why = QStringLiteral("nem állandóhelyű szolgálat hálózata"); break;
    case -4: why = QStringLiteral("a hálózatkód 25 karakternél hosszabb"); break;
    case -5: why = QStringLiteral("a hálózatnak nincs állomása"); break;
    case -6: why = QStringLiteral("egy állomása kétszer szerepel"); break;
    case -8: why = QStringLiteral("egy állomásához két kapcsolat tartozik"); break;
    default: why = QStringLiteral("a párosítás sikertelen"); break;
    }
    return msg_pairing_failed + codes + QStringLiteral(" (") + why + QStringLiteral(", kód: ") + QString::number(code) +
           QStringLiteral(")");
}

QString pattern_of(const QString& p)
{
    const QString t = text::rtrim(p);
    return t.isEmpty() ? QStringLiteral("*") : t;
}

QString three_codes(const record& net, const QString& partnerkod)
{
    return text::rtrim(partnerkod) + QStringLiteral(" / ") + text::rtrim(txt(net, "halozatkod")) + QStringLiteral(" / ") +
           text::rtrim(txt(net, "okiratszam"));
}

// What the run needs of a network: its codes, its kind, its validity and its owner's code.
result<record> network_row(const db::database& registry, qint64 halozatid)
{
    static const QString sql =
        QStringLiteral("SELECT h.halozatid, h.halozatkod, h.okiratszam, h.qorappid, h.szolgalat, h.ervdate, p.partnerkod AS tulaj_partnerkod "
                       "FROM halozat h LEFT JOIN partner p ON p.partnerid = h.pid_tulaj WHERE h.halozatid = ?");
    return first_record(registry, QStringLiteral("halozat, partner"), sql, {halozatid});
}

struct patterns {
    QString partnerkod, halozatkod, okiratszam;
};

template <class Row>
bool network_chosen(const Row& net, const patterns& p, const export_request& request)
{
    if (net.isEmpty())
        return false;
    if (request.wi_szurojelleg == 2)
        return request.ticked.contains(key(net, "halozatid"));
    return code_matches(txt(net, "halozatkod"), p.halozatkod) && code_matches(txt(net, "okiratszam"), p.okiratszam) &&
           code_matches(txt(net, "tulaj_partnerkod"), p.partnerkod);
}

patterns run_patterns(const export_request& request)
{
    return {pattern_of(request.wi_partnerkod), pattern_of(request.wi_halozatkod), pattern_of(request.wi_okiratszam)};
}

// The frequency fields a cross-reference row keeps, the table's columns after the station
// and the cell: only these, so that a large run holds little more than the rows it writes.
const QStringList& stored_frequency_fields()
{
    static const QStringList f = [] {
        QStringList names;
        const QList<db::field_def>& fields = xmlcrossfr_def().fields;
        for (qsizetype i = 2; i < fields.size() && fields[i].name != u"frpairid"; ++i)
            names << fields[i].name;
        return names;
    }();
    return f;
}

// One row of the cross-reference while pass 1 builds it.
struct cross_row {
    qint64 siteid = 0, cellaid = 0;
    qint64 t = 0, r = 0;  // transmit and receive frequency in hertz
    QVariantList freq;    // the fields of the frequency row that the table stores, in their order
    qint64 frpairid = 0, frlinkidtx = 0, frlinkidrx = 0, ellensid = 0, ellencid = 0;
    QString ellenpkod, ellenhkod, ellenoszam, ellenakod;
    bool sharedlink = false, sharedlico = false;
    bool linked() const { return frlinkidtx != 0 || frlinkidrx != 0 || ellensid != 0; }
};

struct station_codes {
    QString partnerkod, halozatkod, okiratszam, allomaskod;
};

void set_counter(cross_row& x, qint64 ellensid, qint64 ellencid, const station_codes& c, bool sharedlink, bool sharedlico)
{
    x.ellensid = ellensid;
    x.ellencid = ellencid;
    x.ellenpkod = c.partnerkod;
    x.ellenhkod = c.halozatkod;
    x.ellenoszam = c.okiratszam;
    x.ellenakod = c.allomaskod;
    x.sharedlink = sharedlink;
    x.sharedlico = sharedlico;
}

QVariantList stored(const cross_row& x);

// The rows of pass 1 in memory for one network at a time: the network's own and those of
// the stations its links reach. Rows that earlier networks stored come back from the table
// when a station is first touched, and every network's rows go to the table at its end, new
// ones in the order they were made, so that the table holds what one pass over every
// network in memory would have made, in the same order.
class crossref_builder {
public:
    explicit crossref_builder(const db::database& work) : work_(work) {}

    int last_pair = 0;
    int last_link = 0;
    QString error;  // why a row could not be read or written

    // A new network whose stations are these.
    void start_network(const QList<qint64>& siteids)
    {
        own_ = QSet<qint64>(siteids.cbegin(), siteids.cend());
    }

    bool has_pair(qint64 siteid, qint64 cellaid, qint64 t, qint64 r)
    {
        for (int i : rows_of(siteid))
            if (rows_[i].cellaid == cellaid && rows_[i].t == t && rows_[i].r == r)
                return true;
        return false;
    }
    bool has_link(qint64 siteid, qint64 cellaid, qint64 t, qint64 r, qint64 ellensid, qint64 ellencid)
    {
        for (int i : rows_of(siteid)) {
            const cross_row& x = rows_[i];
            if (x.cellaid == cellaid && x.t == t && x.r == r && x.ellensid == ellensid && x.ellencid == ellencid)
                return true;
        }
        return false;
    }
    // The pair's row without a link, or a new row with a new pair number.
    cross_row& unlinked(qint64 siteid, qint64 cellaid, const record& freq)
    {
        const qint64 t = hertz(num(freq, "afr")), r = hertz(num(freq, "vfr"));
        for (int i : rows_of(siteid))
            if (rows_[i].cellaid == cellaid && rows_[i].t == t && rows_[i].r == r && !rows_[i].linked())
                return rows_[i];
        return add(siteid, cellaid, freq);
    }
    cross_row& add(qint64 siteid, qint64 cellaid, const record& freq)
    {
        rows_of(siteid);
        cross_row x;
        x.siteid = siteid;
        x.cellaid = cellaid;
        x.freq.reserve(stored_frequency_fields().size());
        for (const QString& f : stored_frequency_fields())
            x.freq.append(freq.value(f));
        x.t = hertz(num(freq, "afr"));
        x.r = hertz(num(freq, "vfr"));
        x.frpairid = ++last_pair;
        by_site_[siteid].append(static_cast<int>(rows_.size()));
        rows_.append(x);
        stored_at_.append(0);
        return rows_.last();
    }

    // The network's rows into the table; false when one could not be written (error says why).
    bool finish_network()
    {
        bool ok = error.isEmpty();
        for (int i = 0; ok && i < rows_.size(); ++i)
            ok = write(i);
        // A station of a later network with rows already: that network reads them back.
        for (auto it = by_site_.cbegin(); it != by_site_.cend(); ++it)
            if (!own_.contains(it.key()))
                stored_early_.insert(it.key());
        rows_.clear();
        stored_at_.clear();
        by_site_.clear();
        return ok;
    }

private:
    // A row into the table, new or stored before.
    bool write(int i)
    {
        const QVariantList values = stored(rows_[i]);
        if (stored_at_[i] == 0) {
            const auto id = work_.insert_row(xmlcrossfr_def(), values);
            if (!id)
                error = QStringLiteral("A(z) %1 tábla: %2").arg(xmlcrossfr_table, id.error());
            return bool(id);
        }
        const auto changed = work_.update_row(xmlcrossfr_def(), values, stored_at_[i]);
        if (!changed)
            error = QStringLiteral("A(z) %1 tábla: %2").arg(xmlcrossfr_table, changed.error());
        return bool(changed);
    }

    const db::database& work_;
    QList<cross_row> rows_;
    QList<qint64> stored_at_;  // the row's rowid in the table, 0 for a new row
    QHash<qint64, QList<int>> by_site_;
    QSet<qint64> own_;           // the stations of the network
    QSet<qint64> stored_early_;  // stations given rows before their own network came

    // The rows of a station, read back from the table on its first touch in the network
    // when others may have stored some: a station of another network, or one of this
    // network that an earlier one reached.
    const QList<int>& rows_of(qint64 siteid)
    {
        auto found = by_site_.find(siteid);
        if (found != by_site_.end())
            return found.value();
        QList<int>& at = by_site_[siteid];
        if (own_.contains(siteid) && !stored_early_.contains(siteid))
            return at;
        const auto read = work_.read(QStringLiteral("SELECT rowid, * FROM %1 WHERE siteid = ? ORDER BY rowid").arg(db::quote_identifier(xmlcrossfr_table)),
                                     {siteid}, [&](const db::row_view& q) {
                                         QVariantMap m;
                                         for (int i = 1; i < q.count(); ++i)
                                             m.insert(q.name(i), q.value(i));
                                         at.append(static_cast<int>(rows_.size()));
                                         rows_.append(restored(m));
                                         stored_at_.append(q.value(0).toLongLong());
                                     });
        if (!read && error.isEmpty())
            error = writer_rows::read_failed(xmlcrossfr_table, read.error());
        return at;
    }

    static cross_row restored(const QVariantMap& m)
    {
        cross_row x;
        x.siteid = key(m, "siteid");
        x.cellaid = key(m, "cellaid");
        x.freq.reserve(stored_frequency_fields().size());
        for (const QString& f : stored_frequency_fields())
            x.freq.append(m.value(f));
        x.t = hertz(num(m, "afr"));
        x.r = hertz(num(m, "vfr"));
        x.frpairid = key(m, "frpairid");
        x.frlinkidtx = key(m, "frlinkidtx");
        x.frlinkidrx = key(m, "frlinkidrx");
        x.ellensid = key(m, "ellensid");
        x.ellencid = key(m, "ellencid");
        x.ellenpkod = txt(m, "ellenpkod");
        x.ellenhkod = txt(m, "ellenhkod");
        x.ellenoszam = txt(m, "ellenoszam");
        x.ellenakod = txt(m, "ellenakod");
        x.sharedlink = flag(m, "sharedlink");
        x.sharedlico = flag(m, "sharedlico");
        return x;
    }
};

// What pass 1 reads of a network: its stations, their cells, frequencies and links, each
// in one query over the whole network, with the fields pass 1 uses.
struct network_rows {
    record net;
    QList<record> sites;
    QHash<qint64, QList<record>> cells;  // by station, in stored order
    QHash<qint64, QList<record>> freqs;  // by cell, in stored order
    QHash<qint64, QList<record>> links;  // by station, in stored order
};

const QString site_fields = QStringLiteral("siteid, halozatid, allomaskod, allomasnev");
const QString cell_fields = QStringLiteral("cellaid, siteid, cellanev");
const QString frequency_fields = QStringLiteral("frid, cellaid, afr, vfr, txsavsz, rxsavsz, frhj, gsm_sys, color_code");

network_rows read_network(const db::database& registry, qint64 halozatid, read_guard& reads)
{
    static const QString sites_sql = QStringLiteral("SELECT %1 FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid").arg(site_fields);
    static const QString cells_sql =
        QStringLiteral("SELECT c.rowid AS sorrend, c.cellaid, c.siteid, c.cellanev FROM %1 WHERE s.halozatid = ?").arg(network_cells);
    static const QString freqs_sql = QStringLiteral("SELECT f.rowid AS sorrend, f.frid, f.cellaid, f.afr, f.vfr, f.txsavsz, f.rxsavsz, "
                                                    "f.frhj, f.gsm_sys, f.color_code FROM %1 WHERE s.halozatid = ?")
                                         .arg(network_frequencies);
    static const QString links_sql = QStringLiteral("SELECT k.siteid, k.ellensiteid, k.partnerkod, k.halozatkod, k.okiratszam, k.allomaskod "
                                                    "FROM site s JOIN sitekapcsolat k ON k.siteid = s.siteid "
                                                    "WHERE s.halozatid = ? ORDER BY k.rowid");
    network_rows n;
    n.net = reads.take(network_row(registry, halozatid));
    n.sites = reads.take(records(registry, QStringLiteral("site"), sites_sql, {halozatid}));
    n.cells = grouped(reads.take(records(registry, QStringLiteral("site, cella"), cells_sql, {halozatid})), "siteid", "sorrend");
    n.freqs = grouped(reads.take(records(registry, QStringLiteral("site, cella, frekvencia"), freqs_sql, {halozatid})), "cellaid",
                      "sorrend");
    n.links = grouped(reads.take(records(registry, QStringLiteral("site, sitekapcsolat"), links_sql, {halozatid})), "siteid");
    return n;
}

// A counter station as pass 1 sees it: its row, its network, its cells and their frequencies.
struct counter_station {
    record site;
    record net;
    QList<record> cells;
    QHash<qint64, QList<record>> freqs;
};

// The counter stations of one network: those of the network from its rows, the others read
// once each (a read that fails is kept by the guard, and the network's rows are not written).
class counter_stations {
public:
    counter_stations(const db::database& registry, const network_rows& own, read_guard& reads)
        : registry_(registry), own_(own), reads_(reads)
    {
        for (const record& s : own.sites)
            own_sites_.insert(key(s, "siteid"), s);
    }

    const counter_station& of(qint64 siteid)
    {
        auto found = known_.find(siteid);
        if (found != known_.end())
            return found.value();
        counter_station c;
        if (own_sites_.contains(siteid)) {
            c.site = own_sites_.value(siteid);
            c.net = own_.net;
            c.cells = own_.cells.value(siteid);
            for (const record& cell : c.cells)
                c.freqs.insert(key(cell, "cellaid"), own_.freqs.value(key(cell, "cellaid")));
        } else {
            static const QString cells_sql = QStringLiteral("SELECT %1 FROM cella WHERE siteid = ? ORDER BY rowid").arg(cell_fields);
            static const QString site_sql = QStringLiteral("SELECT %1 FROM site WHERE siteid = ? ORDER BY rowid LIMIT 1").arg(site_fields);
            static const QString freqs_sql = QStringLiteral("SELECT %1 FROM frekvencia WHERE cellaid = ? ORDER BY rowid").arg(frequency_fields);
            c.cells = reads_.take(records(registry_, QStringLiteral("cella"), cells_sql, {siteid}));
            if (!c.cells.isEmpty()) {
                c.site = reads_.take(first_record(registry_, QStringLiteral("site"), site_sql, {siteid}));
                c.net = reads_.take(network_row(registry_, key(c.site, "halozatid")));
                for (const record& cell : c.cells)
                    c.freqs.insert(key(cell, "cellaid"),
                                   reads_.take(records(registry_, QStringLiteral("frekvencia"), freqs_sql, {key(cell, "cellaid")})));
            }
        }
        return known_.insert(siteid, c).value();
    }

private:
    const db::database& registry_;
    const network_rows& own_;
    read_guard& reads_;
    QHash<qint64, record> own_sites_;
    QHash<qint64, counter_station> known_;
};

// The links of one frequency row of a station (pass 1, step 16).
void link_frequency(crossref_builder& b, counter_stations& counters, const patterns& p, const export_request& request,
                    const record& site, const station_codes& own, qint64 cellaid, const record& freq,
                    const QList<record>& links)
{
    const qint64 siteid = key(site, "siteid");
    const qint64 T = hertz(num(freq, "afr")), R = hertz(num(freq, "vfr"));
    static const counter_station nobody;
    for (const record& link : links) {
        const qint64 ellensiteid = key(link, "ellensiteid");
        const counter_station& counter = ellensiteid > 0 ? counters.of(ellensiteid) : nobody;
        if (counter.cells.isEmpty()) {
            const station_codes codes{txt(link, "partnerkod"), txt(link, "halozatkod"), txt(link, "okiratszam"),
                                      txt(link, "allomaskod")};
            if (text::rtrim(codes.partnerkod).isEmpty() || text::rtrim(codes.halozatkod).isEmpty() ||
                text::rtrim(codes.okiratszam).isEmpty() || text::rtrim(codes.allomaskod).isEmpty())
                continue;
            const int L = ++b.last_link;
            cross_row& x = b.unlinked(siteid, cellaid, freq);
            x.frlinkidtx = T > 0 ? L : 0;
            x.frlinkidrx = R > 0 ? L : 0;
            set_counter(x, -1, -1, codes, true, false);
            continue;
        }
        const bool sharedlink = key(counter.site, "halozatid") != key(site, "halozatid");
        const bool both = network_chosen(counter.net, p, request);
        const station_codes theirs{txt(counter.net, "tulaj_partnerkod"), txt(counter.net, "halozatkod"),
                                   txt(counter.net, "okiratszam"), txt(counter.site, "allomaskod")};
        for (const record& cc : counter.cells) {
            const qint64 counter_cell = key(cc, "cellaid");
            for (const record& cf : counter.freqs.value(counter_cell)) {
                const qint64 t = hertz(num(cf, "afr")), r = hertz(num(cf, "vfr"));
                const bool match = (T > 0 && R > 0 && t > 0 && r > 0) ? (t == R && r == T)
                                                                       : ((T > 0 && r == T) || (R > 0 && t == R));
                if (!match || b.has_link(siteid, cellaid, T, R, ellensiteid, counter_cell))
                    continue;
                const int L = ++b.last_link;
                {
                    cross_row& x = b.unlinked(siteid, cellaid, freq);
                    x.frlinkidtx = (T > 0 && T == r) ? L : 0;
                    x.frlinkidrx = (R > 0 && R == t) ? L : 0;
                    set_counter(x, ellensiteid, counter_cell, theirs, sharedlink, both);
                }
                if (both) {
                    cross_row& y = b.unlinked(ellensiteid, counter_cell, cf);
                    y.frlinkidtx = (R > 0 && R == t) ? L : 0;
                    y.frlinkidrx = (T > 0 && T == r) ? L : 0;
                    set_counter(y, siteid, cellaid, own, sharedlink, both);
                }
            }
        }
    }
}

// The row's values in the table's column order.
QVariantList stored(const cross_row& x)
{
    QVariantList v;
    v.reserve(xmlcrossfr_def().fields.size());
    v << x.siteid << x.cellaid;
    v << x.freq;
    v << x.frpairid << x.frlinkidtx << x.frlinkidrx << x.ellensid << x.ellencid << x.ellenpkod << x.ellenhkod << x.ellenoszam
      << x.ellenakod << x.sharedlink << x.sharedlico;
    return v;
}

// Counts what goes through to the file, for the size limit.
class counting_sink final : public xml_sink {
public:
    xml_file file;
    qint64 written = 0;
    bool write(const QByteArray& bytes) override
    {
        if (!file.write(bytes))
            return false;
        written += bytes.size();
        return true;
    }
};

QString with_xml(const QString& start_without_ext, const QString& tail)
{
    return start_without_ext + tail + QStringLiteral(".xml");
}

}  // namespace

QString file_name_part(const QString& code)
{
    QString out;
    for (const QChar ch : text::rtrim(code)) {
        const bool bad = ch.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(ch);
        out += bad ? QLatin1Char('_') : ch;
    }
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("_"));
    return out;
}

result<QList<qint64>> selected_networks(const db::database& registry, const export_request& request)
{
    const patterns p = run_patterns(request);
    QList<qint64> out;
    // Each network is looked at as it is read; only the ids of the chosen ones are held.
    const outcome read = registry.read(
        QStringLiteral("SELECT h.halozatid, h.halozatkod, h.okiratszam, p.partnerkod AS tulaj_partnerkod FROM halozat h "
                       "LEFT JOIN partner p ON p.partnerid = h.pid_tulaj "
                       "WHERE EXISTS (SELECT 1 FROM site s WHERE s.halozatid = h.halozatid) ORDER BY h.halozatid"),
        {}, [&](const db::row_view& r) {
            QVariantMap net;
            for (int i = 0; i < r.count(); ++i)
                net.insert(r.name(i), r.value(i));
            if (network_chosen(net, p, request))
                out.append(key(net, "halozatid"));
        });
    if (!read)
        return result<QList<qint64>>::failure(read_failed(QStringLiteral("halozat, partner, site"), read.error()));
    return out;
}

outcome fill_xmlcrossfr(const db::database& registry, const db::database& work, const export_request& request,
                        const QList<qint64>& networks, exchange_log_sink& log)
{
    const patterns p = run_patterns(request);
    // The table's rows so far go with the failure: the run that follows reads none of them.
    const auto failed = [&](const QString& text) {
        log.timed(QStringLiteral("- ") + text);
        if (work.in_transaction() && !work.rollback())
            log.timed(QStringLiteral("- A kereszthivatkozási tábla írása nem vonható vissza: ") + work.last_error());
        return outcome::failure(text);
    };
    const auto not_written = [&](const QString& why) { return failed(msg_crossref_not_written + why); };
    const auto not_read = [&](const QString& why) { return failed(msg_crossref_not_filled + why); };
    if (!work.begin())
        return not_written(work.last_error());
    crossref_builder b(work);
    read_guard reads;
    for (const qint64 halozatid : networks) {
        const network_rows n = read_network(registry, halozatid, reads);
        if (reads.failed())
            return not_read(reads.error());
        QList<qint64> siteids;
        for (const record& site : n.sites)
            siteids.append(key(site, "siteid"));
        b.start_network(siteids);
        counter_stations counters(registry, n, reads);
        for (const record& site : n.sites) {
            const qint64 siteid = key(site, "siteid");
            const QList<record> cells = n.cells.value(siteid);
            const QString name = text::rtrim(txt(site, "allomasnev"));
            if (cells.isEmpty()) {
                log.detail(15, QStringLiteral("Figyelem! Nincs rögzítve cella az állomáshoz!  Állomásnév= ") + name);
                continue;
            }
            const station_codes own{txt(n.net, "tulaj_partnerkod"), txt(n.net, "halozatkod"), txt(n.net, "okiratszam"),
                                    txt(site, "allomaskod")};
            const QList<record> links = n.links.value(siteid);
            for (const record& cell : cells) {
                const qint64 cellaid = key(cell, "cellaid");
                const QList<record> freqs = n.freqs.value(cellaid);
                if (freqs.isEmpty()) {
                    log.detail(15, QStringLiteral("Figyelem! Nincs rögzítve frekvencia a cellához!  Állomás / Cella név= ") + name +
                                       QStringLiteral(" / ") + txt(cell, "cellanev"));
                    continue;
                }
                for (const record& freq : freqs) {
                    if (!b.has_pair(siteid, cellaid, hertz(num(freq, "afr")), hertz(num(freq, "vfr"))))
                        b.add(siteid, cellaid, freq);
                    link_frequency(b, counters, p, request, site, own, cellaid, freq, links);
                }
            }
        }
        // What a failed read left out never reaches the table.
        if (reads.failed())
            return not_read(reads.error());
        if (!b.finish_network())
            return not_written(b.error);
    }
    if (!work.commit())
        return not_written(work.last_error());
    return {};
}

namespace {

// The registry's version as its connection sees it: it changes whenever another program has
// stored something in the file since the last look.
result<qint64> registry_version(const db::database& registry)
{
    auto q = registry.exec(QStringLiteral("PRAGMA data_version"));
    if (!q)
        return result<qint64>::failure(q.error());
    if (!q->next())
        return result<qint64>::failure(QStringLiteral("A nyilvántartás változásszámlálója nem olvasható."));
    return q->value(0).toLongLong();
}

// The end of a run that failed after its log was started: the file it was writing removed,
// the closing lines, the message naming the log and why the run stopped, the status text and
// the bell.
export_run& end_failed(export_run& r, event_log& log, const QString& why = QString(), xml_file* unfinished = nullptr)
{
    r.ok = false;
    // A file that has its name is one of those kept; one that was never made has nothing to
    // remove. What goes is the temporary NAME.part: the target was never written.
    const bool dropped = unfinished && unfinished->discard();
    if (dropped)
        log.timed(QStringLiteral("- ") + msg_file_dropped + QDir::toNativeSeparators(unfinished->part_path()));
    QStringList kept;
    for (const QString& f : r.files)
        kept << QDir::toNativeSeparators(f);
    if (!kept.isEmpty())
        log.timed(QStringLiteral("- ") + msg_files_kept + kept.join(QStringLiteral(", ")));
    ui::status(status_closing, 0);
    log.timed(QStringLiteral("- Adatbázisok lezárása."));
    log.close();
    QString text = msg_run_failed + QLatin1Char('\n') + QDir::toNativeSeparators(r.log_path);
    if (!why.isEmpty())
        text += QStringLiteral("\r\n\r\n") + why;
    if (dropped)
        text += QStringLiteral("\r\n") + msg_file_dropped + QDir::toNativeSeparators(unfinished->part_path());
    if (!kept.isEmpty())
        text += QStringLiteral("\r\n") + msg_files_kept + kept.join(QStringLiteral(", "));
    r.boxes.append({QStringLiteral("Hiba"), text, true});
    r.status = status_failed;
    r.bell = true;
    return r;
}

}  // namespace

export_run registry_not_opened(const export_request& request)
{
    export_run run;
    QDir().mkpath(request.tmpdir);
    event_log log(request.tmpdir);
    run.log_path = log.path();
    log.timed(QStringLiteral("- ") + msg_registry_not_opened);
    return end_failed(run, log);
}

export_run ctrl_export_xmlfile(const db::database& registry, const export_request& request)
{
    export_run run;
    const int index = request.settings.wi_xmlverzio;
    // The chosen action holds in every version, also where the window hides its list: the
    // versions 1 and 2 write it into full applications (2.0.0 has no place for it) and pass
    // over the networks without the authority's application id as the later ones do.
    const QString action = request.settings.wi_xmlactiontype;
    if (index == 3 && action != QLatin1String("N") && !request.settings.wi_fellebbjog) {
        run.boxes.append({QStringLiteral("Információ"), msg_waiver_needed, true});
        return run;
    }
    if (request.wi_szurojelleg == 1 && text::rtrim(request.wi_partnerkod).isEmpty() &&
        text::rtrim(request.wi_halozatkod).isEmpty() && text::rtrim(request.wi_okiratszam).isEmpty()) {
        run.status = status_no_pattern;
        run.bell = true;
        return run;
    }
    if (request.wi_szurojelleg == 2 && request.ticked.isEmpty()) {
        run.boxes.append({QStringLiteral("Hiányzó paraméter"), msg_nothing_ticked, false});
        return run;
    }
    QString start = request.xmlfile.trimmed();
    if (QFileInfo(start).fileName().isEmpty()) {
        run.boxes.append({QStringLiteral("Hiba"), msg_no_file_name, true});
        return run;
    }
    if (!start.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        start += QStringLiteral(".xml");
    auto out = std::make_unique<counting_sink>();
    if (!out->file.open(start)) {
        run.boxes.append({QStringLiteral("Hiba"), msg_file_not_created, true});
        return run;
    }

    QDir().mkpath(request.tmpdir);
    event_log log(request.tmpdir);
    run.log_path = log.path();
    // A run that stops removes the file it was writing: no half file stays under either name.
    // failed: the step that stopped logged why; stopped: the run logs it.
    const auto failed = [&](export_run& r, const QString& why) -> export_run& { return end_failed(r, log, why, &out->file); };
    const auto stopped = [&](export_run& r, const QString& why) -> export_run& {
        log.timed(QStringLiteral("- ") + why);
        return failed(r, why);
    };

    ui::status(status_crossref_created, 0);
    log.timed(QStringLiteral("- Átmenti xml kereszthivatkozási frekvencia tábla nyitása."));
    auto work = create_xmlcrossfr(request.tmpdir);
    if (!work.ok()) {
        out->file.discard();
        log.timed(QStringLiteral("- Sikertelen átmeneti xml kereszthivatkozás frekvencia tábla létrehozás!"));
        log.close();
        run.boxes.append({QStringLiteral("Gond"), msg_crossref_failed, true});
        return run;
    }
    ui::status(status_registry_opened, 0);
    log.timed(QStringLiteral("- Saját adatbázis megnyitása."));
    // What the run's steps have to say (the link pairing, the log) is shown once the
    // registry's transaction has ended: no box keeps other programs waiting on the registry.
    ui::held_messages until_the_registry_is_free;
    // The run only reads the registry: inside one transaction its reads take no lock each
    // and see one state of it from the check to the last network.
    std::optional<db::transaction> reading_registry(std::in_place, registry);
    if (request.wi_szurojelleg == 1) {
        const patterns p = run_patterns(request);
        const outcome checked = qev_adatellenorzes(registry, log, p.partnerkod, p.halozatkod, p.okiratszam, request.today);
        if (!checked)
            return failed(run, checked.error());
    }
    const auto networks = selected_networks(registry, request);
    if (!networks)
        return stopped(run, networks.error());

    ui::status(status_crossref_filled, 0);
    log.timed(QStringLiteral("- Kereszthivatkozási frekvencia táblázat feltöltése."));
    if (const outcome filled = fill_xmlcrossfr(registry, *work, request, *networks, log); !filled)
        return failed(run, filled.error());

    ui::status(status_networks_written, 0);
    log.timed(QStringLiteral("- Szűrőfeltételnek megfelelő hálózatok átírása XML állományba."));
    // Pass 2 only reads the cross-reference: inside one transaction of the work file its
    // reads take no lock each; it ends with the run, writing nothing.
    const db::transaction reading(*work);
    xml_writer writer(registry, *work, log, request.settings, request.clock);
    // The writer stopped: at a read it could not make (it logged that with where it was), or
    // at a write to the file (it logged the section; the file's reason is logged here).
    const auto writer_stopped = [&]() -> export_run& {
        if (!writer.read_failure().isEmpty())
            return failed(run, writer.read_failure());
        return stopped(run, out->file.error().isEmpty() ? msg_xml_not_written + u' ' + QDir::toNativeSeparators(out->file.path())
                                                        : out->file.error());
    };
    writer.start_file(*out);
    if (!writer.write_header())
        return writer_stopped();

    const QString stem = start.left(start.size() - 4);
    const bool requests = index >= 3 && (action == QLatin1String("R") || action == QLatin1String("C"));
    int n = 0;
    // The interrupt key is honoured between networks; the count of networks done so far
    // shows under the status text.
    shell::interrupt_watch keys(shell::interrupt_watch::asking::when_job_asks);
    int done = 0;
    for (const qint64 halozatid : *networks) {
        if (keys.key_pressed()) {
            // The question waits on a person: it is asked with the registry's transaction
            // ended, so other programs may work meanwhile. What they store would not match the
            // cross-reference read before, so a registry changed meanwhile stops the run.
            const auto before = registry_version(registry);
            reading_registry.reset();
            if (keys.ask())
                return stopped(run, msg_export_interrupted);
            reading_registry.emplace(registry);
            const auto after = registry_version(registry);
            if (!before || !after)
                return stopped(run, !before ? before.error() : after.error());
            if (*before != *after)
                return stopped(run, msg_registry_changed_meanwhile);
        }
        ui::status(status_networks_written + QStringLiteral("\r\n") + status_networks_count.arg(done++).arg(networks->size()), 0);
        const auto read_net = network_row(registry, halozatid);
        if (!read_net)
            return stopped(run, read_net.error());
        const record& net = *read_net;
        const QString codes = three_codes(net, txt(net, "tulaj_partnerkod"));
        if (action != QLatin1String("N") && key(net, "qorappid") < 1) {
            log.timed(QStringLiteral("     - Szűrőfeltételnek megfelelő hálózat, de nincs hozzá QUVA ApId.") + codes);
            continue;
        }
        ++n;
        if (n > 1 && !requests) {
            const bool change = request.cb_fileper_halo ||
                                (request.cb_fileper_size && qint64(request.sp_size) * 1024000 < out->written);
            if (change) {
                QString name;
                QString line;
                const QString seq = QStringLiteral("_%1").arg(n, 6, 10, QLatin1Char('0'));
                if (request.cb_fileper_halo) {
                    name = with_xml(stem, QStringLiteral("_") + file_name_part(txt(net, "tulaj_partnerkod")) +
                                              file_name_part(txt(net, "halozatkod")));
                    if (QFileInfo::exists(name) || run.files.contains(name))
                        name = name.left(name.size() - 4) + seq + QStringLiteral(".xml");
                    line = QStringLiteral("- Új xml file megnyitása a hálózatonkénti kiírás miatt.  File:");
                } else {
                    name = with_xml(stem, seq);
                    if (QFileInfo::exists(name) || run.files.contains(name))
                        name = with_xml(stem, seq + seq + QStringLiteral("_") +
                                                  QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000).rightJustified(8, QLatin1Char('0')));
                    line = QStringLiteral("- Új xml file megnyitása a méret határ átlépése miatt.  File:");
                }
                if (!writer.write_closing())
                    return writer_stopped();
                const outcome closed = out->file.commit();
                if (out->file.committed())
                    run.files.append(start == out->file.path() ? start : out->file.path());
                if (!closed)
                    return stopped(run, closed.error());
                out = std::make_unique<counting_sink>();
                if (const outcome opened = out->file.open(name); !opened) {
                    run.boxes.append({QStringLiteral("Hiba"), msg_next_file_not_created + name, true});
                    return stopped(run, opened.error());
                }
                log.timed(line + name);
                writer.start_file(*out);
                if (!writer.write_header())
                    return writer_stopped();
            }
        }
        if (!requests) {
            if (index >= 3 && txt(net, "szolgalat").trimmed() == QLatin1String("2") && request.wi_mikrohalperlink) {
                const link_pairing pairs = request.pairing ? request.pairing(halozatid) : qev_mikrohalobonto(registry, halozatid);
                // A file called complete must hold every chosen network: one that cannot be
                // paired stops the run.
                if (pairs.result <= 0)
                    return stopped(run, pairing_failed(pairs.result, codes));
                int k = 0;
                for (const link_pair& pair : pairs.alinkpair) {
                    if (pair.siteid == 0 || ++k > 1000)
                        break;
                    if (!pair.complete()) {
                        const auto s = keyed(registry, QStringLiteral("site"), QStringLiteral("siteid"), pair.siteid);
                        if (!s)
                            return stopped(run, s.error());
                        log.timed(QStringLiteral("- Huuuups! Ehhez az állomáshoz nincs kapcsolat rögzítve, nem kerül kiírásra: ") +
                                  txt(*s, "allomasnev"));
                        continue;
                    }
                    log.timed(QStringLiteral("- Application tag létesítés kapcsolatonként"));
                    if (!writer.myhalozat_to_xml(halozatid, k, {pair.siteid, pair.ellensiteid}))
                        return writer_stopped();
                }
            } else if (!writer.myhalozat_to_xml(halozatid)) {
                return writer_stopped();
            }
            continue;
        }
        const QDate erv = net.value(QStringLiteral("ervdate")).toDate();
        const qint64 days = erv.isValid() ? request.today.daysTo(erv) : std::numeric_limits<qint64>::min();
        if (action == QLatin1String("C")) {
            if (days >= 0) {
                if (!writer.write_cancelprolong(halozatid, n, action))
                    return writer_stopped();
                log.timed(QStringLiteral("- Törlési kérés generálva: ") + codes);
            } else {
                log.timed(QStringLiteral("- Huuuups! Lejárt érvényességű okiratra nem engedélyezett az XML generálása! ") + codes);
                --n;
            }
            continue;
        }
        if (days >= -30 && days <= 90) {
            if (!writer.write_cancelprolong(halozatid, n, action))
                return writer_stopped();
            log.timed(QStringLiteral("- Hosszabbítás kérés generálva: ") + codes);
            if (days <= -5)
                log.timed(QStringLiteral("-   DE!!! Kérem jobba figyeljen a lejárati időpontokra legközelebb, mert most kicsit kicsúszott!!! "));
        } else if (days > 90) {
            log.timed(QStringLiteral("- Meghosszabbításhoz csak a lejárat előtti 90 napon belül lehet XML-t generálni! ") + codes);
            --n;
        } else {
            log.timed(QStringLiteral("- Túl rég lejárt okirathoz nem lehet meghosszabbító xml-t generálni! ") + codes);
            --n;
        }
    }

    if (!writer.write_closing())
        return writer_stopped();
    const outcome closed = out->file.commit();
    if (out->file.committed())
        run.files.append(out->file.path());
    if (!closed)
        return stopped(run, closed.error());
    ui::status(status_closing, 0);
    log.timed(QStringLiteral("- Adatbázisok lezárása."));
    log.timed(QStringLiteral("- XML file létrehozva az adatcseréhez!"));
    if (!writer.slistcancelprolong.isEmpty()) {
        const QString rule(48, QLatin1Char('-'));
        log.write(rule + QStringLiteral("\r\n\r\n\r\n"));
        log.write(QStringLiteral("A megszüntetésre/meghosszabbításra kijelölt okiratszámok a következőek voltak:\r\n"));
        log.write(writer.slistcancelprolong + QStringLiteral("\r\n"));
        log.write(rule + QStringLiteral("\r\n"));
    }
    log.close();
    run.ok = true;
    run.status = status_done;
    run.bell = true;
    return run;
}

}  // namespace qaltin::station::exchange
