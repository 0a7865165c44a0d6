/*
 * Checks the stored data of the chosen networks for missing or implausible values and logs its
 * doubts line by line. qev_adatellenorzes picks the networks and hands them one after another to a
 * single report object. For a network, the report first reads stations, cells, frequencies and
 * links into memory, then settles the counter stations, and only then walks from station to cell
 * to frequency, where row_checks makes the comparisons. Failed reads gather in the shared member
 * reads, which callers must test because network() returns no result. Curve counts and reverse
 * links are kept from one network to the next.
 */
#include "station/exchange/qev_adatellenorzes.h"

#include "platform/message.h"

#include "station/exchange/export_selection.h"
#include "station/exchange/xml_writer_rows.h"

#include "platform/text/text.h"

#include <cmath>

namespace qaltin::station::exchange {

using namespace writer_rows;

namespace {

const QString name_tail = QStringLiteral("  Állomásnév= ");

// One object serves a whole run. network() is the way in: it fills the hashes that station() and
// the checks read, so station() called without it would find no cells, or those of the network
// before.
class report {
public:
    report(const db::database& db, exchange_log_sink& log, const QDate& today)
        : db_(db), log_(log), today_(today), equipment_(db, QStringLiteral("berendezes"), QStringLiteral("berid")),
          antennas_(db, QStringLiteral("antenna"), QStringLiteral("antid"))
    {
    }

    // The first read that failed; the report stops at it, before any finding it would have
    // borne on.
    read_guard reads;

    // The network's stations with their cells and frequencies, each read in one query.
    void network(qint64 halozatid)
    {
        // This order, station code and then rowid, is also the order of the stations in the log.
        const QList<record> sites = reads.take(records(
            db_, QStringLiteral("site"),
            QStringLiteral("SELECT siteid, allomasnev, ubedate, orszag, eovx, eovy, tfmag, szolgsug, txadasmod, berid FROM site "
                           "WHERE halozatid = ? ORDER BY allomaskod, rowid"),
            {halozatid}));
        static const QString cells_sql = QStringLiteral("SELECT c.rowid AS sorrend, c.cellaid, c.siteid, c.antid, c.cellanev, c.polar, "
                                                        "c.erp, c.hant, c.azimut, c.elevacio FROM %1 WHERE s.halozatid = ?")
                                             .arg(network_cells);
        static const QString freqs_sql = QStringLiteral("SELECT f.rowid AS sorrend, f.cellaid, f.afr, f.vfr, f.txsavsz, f.rxsavsz FROM %1 "
                                                        "WHERE s.halozatid = ?")
                                             .arg(network_frequencies);
        static const QString links_sql = QStringLiteral("SELECT k.siteid, k.ellensiteid FROM site s JOIN sitekapcsolat k ON k.siteid = s.siteid "
                                                        "WHERE s.halozatid = ? ORDER BY k.rowid");
        // Both hashes are replaced as a whole, so nothing of the previous network stays in them.
        // counters_ is filled by single inserts and therefore has to be cleared first.
        cells_ = grouped(reads.take(records(db_, QStringLiteral("site, cella"), cells_sql, {halozatid})), "siteid", "sorrend");
        freqs_ = grouped(reads.take(records(db_, QStringLiteral("site, cella, frekvencia"), freqs_sql, {halozatid})), "cellaid", "sorrend");
        // The counter station of each: the first it links to, else the first that links to it.
        counters_.clear();
        // The rows come in rowid order and a later link never replaces an earlier one: with 5 to 9
        // stored before 5 to 12, station 5 keeps 9.
        for (const record& l : reads.take(records(db_, QStringLiteral("site, sitekapcsolat"), links_sql, {halozatid})))
            if (!counters_.contains(key(l, "siteid")))
                counters_.insert(key(l, "siteid"), key(l, "ellensiteid"));
        // One test covers the four reads above. It has to come before the stations are walked, or
        // a failed read could be reported as a station without cells.
        if (reads.failed())
            return;
        for (const record& site : sites) {
            const qint64 siteid = key(site, "siteid");
            // A station's own link wins; the links pointing at it are looked up only when it has
            // none.
            if (counters_.contains(siteid))
                continue;
            const QHash<qint64, qint64>& from = linked_from();
            if (const auto found = from.constFind(siteid); found != from.cend())
                counters_.insert(siteid, found.value());
        }
        for (const record& site : sites) {
            // Also catches a failure of linked_from() in the loop above, before the first station
            // is checked.
            if (reads.failed())
                return;
            station(site);
        }
    }

    void station(const record& site)
    {
        site_ = site;
        name_ = text::rtrim(txt(site, "allomasnev"));
        // The cached counter cell belongs to the station before; without this reset
        // link_geometry() would compare against the wrong station.
        counter_read_ = false;
        const QList<record> cells = cells_.value(key(site, "siteid"));
        // The station's own fields are checked in row_checks(), which runs per frequency, so a
        // station without cells gets this one line and no finding on its date, country or
        // coordinates.
        if (cells.isEmpty()) {
            finding(QStringLiteral("Figyelem! Nincs rögzítve cella és frekvencia az állomáshoz!"));
            return;
        }
        for (const record& cell : cells) {
            const QList<record> freqs = freqs_.value(key(cell, "cellaid"));
            if (freqs.isEmpty()) {
                // Written directly and not through finding(), because this line names the cell
                // beside the station under a label of its own.
                log_.detail(15, QStringLiteral("Figyelem! Nincs rögzítve frekvencia a cellához!  Állomás / Cella név= ") + name_ +
                                    QStringLiteral(" / ") + text::rtrim(txt(cell, "cellanev")));
                continue;
            }
            // Station and equipment are checked again for every frequency: with two cells of three
            // frequencies each, a wrong coordinate is logged six times.
            for (const record& freq : freqs) {
                row_checks(cell, freq);
                if (reads.failed())
                    return;
            }
        }
    }

private:
    // The registry and the log are held by reference and must outlive the report.
    const db::database& db_;
    exchange_log_sink& log_;
    QDate today_;
    // Set by station() and read by row_checks() and counter_cell(), which are not given the
    // station as an argument.
    record site_;
    QString name_;
    QHash<qint64, QList<record>> cells_, freqs_;  // of the network, by station and by cell
    QHash<qint64, qint64> counters_;                   // the counter station of a station
    QHash<qint64, qint64> linked_from_;
    bool linked_from_read_ = false;
    keyed_rows equipment_, antennas_;
    QHash<qint64, qint64> points_;  // the points counted of a curve, by its id and kind
    // The first cell of the station's counter station, read once per station.
    record counter_cell_;
    bool counter_read_ = false;

    // `text` carries everything up to the name's label.
    void finding(const QString& text) { log_.detail(15, text + name_tail + name_); }

    // Both limits are allowed values: with 40 and 1100, a height of 40 passes and 39.9 does not.
    static bool outside(double v, double low, double high) { return v < low || v > high; }

    // The points of a filter curve or a pattern, counted once for the run (at most 4096
    // curves kept).
    enum class curve { filter, pattern };
    qint64 points_of(curve kind, qint64 id)
    {
        // Filters and patterns are numbered apart but share one hash, so the kind goes into the
        // lowest bit: filter 7 is kept under 14, pattern 7 under 15.
        const qint64 counted = id * 2 + (kind == curve::pattern ? 1 : 0);
        auto found = points_.constFind(counted);
        if (found == points_.cend()) {
            // Emptying the hash only costs counting some curves again. The iterator found is set
            // anew by the insert below, so the clear leaves no stale one in use.
            if (points_.size() >= 4096)
                points_.clear();
            static const QString filters = QStringLiteral("SELECT COUNT(*) AS n FROM berszurokar WHERE szuroid = ?");
            static const QString patterns = QStringLiteral("SELECT COUNT(*) AS n FROM antennairkar WHERE irkarid = ?");
            const auto r = first_record(db_, kind == curve::pattern ? QStringLiteral("antennairkar") : QStringLiteral("berszurokar"),
                                        kind == curve::pattern ? patterns : filters, {id});
            // A failed count is not stored. The value returned then is no count, so callers test
            // reads before using it.
            if (!r)
                return reads.take(result<qint64>::failure(r.error()));
            found = points_.insert(counted, key(*r, "n"));
        }
        return found.value();
    }
    // No points at all and too few points are separate findings: with a minimum of 4, a count of 0
    // means the curve is missing, 1 to 3 means it is too short, and 4 passes.
    void filter_check(qint64 id, const QString& kind, int minimum)
    {
        const qint64 n = points_of(curve::filter, id);
        if (reads.failed())
            return;
        if (n == 0)
            finding(QStringLiteral("Nem találom a berendezéshez tartozó ") + kind + QStringLiteral(" karakterisztikát!"));
        else if (n < minimum)
            finding(QStringLiteral("Nincs megfelelő számú töréspont a berendezés ") + kind + QStringLiteral(" szűrőjében!"));
    }
    // Works as filter_check() does, on the antenna's patterns; the minimum comes from the caller,
    // 11 for the horizontal or vertical pattern and 6 for the cross-polar one.
    void pattern_check(qint64 id, const QString& kind, int minimum)
    {
        const qint64 n = points_of(curve::pattern, id);
        if (reads.failed())
            return;
        if (n == 0)
            finding(QStringLiteral("Nem találom az antennához tartozó ") + kind + QStringLiteral(" karakterisztikát!"));
        else if (n < minimum)
            finding(QStringLiteral("Nincs megfelelő számú töréspont az antenna ") + kind + QStringLiteral(" karakterisztikájánál!"));
    }

    void row_checks(const record& cell, const record& freq)
    {
        const record& s = site_;
        const QDate ube = s.value("ubedate").toDate();
        // A missing date gets its own text and skips the year test. With today in 2024, the years
        // 1990 to 2025 pass.
        if (!ube.isValid())
            finding(QStringLiteral("Nincs adat! Nincs rögzítve az állomás üzembe helyezésének dátuma!"));
        else if (ube.year() < 1990 || ube.year() > today_.year() + 1)
            finding(QStringLiteral("Rossz adat! Helytelen üzembe helyezési dátum [1990,%1]!").arg(today_.year() + 1, 4, 10, QLatin1Char('0')));
        const QString orszag = txt(s, "orszag").trimmed();
        static const QStringList countries = {QStringLiteral("HNG"), QStringLiteral("AUT"), QStringLiteral("SVK"),
                                              QStringLiteral("UKR"), QStringLiteral("ROU"), QStringLiteral("SRB"),
                                              QStringLiteral("HRV"), QStringLiteral("SVN")};
        // The code is trimmed before the comparison, which is case-sensitive: "HNG " passes, "hng"
        // does not.
        if (orszag.isEmpty())
            finding(QStringLiteral("Nincs adat! Nincs rögzítve az állomás telephelyének országa!"));
        else if (!countries.contains(orszag))
            finding(QStringLiteral("Rossz adat! Helytelen országjel a telephelynél!"));
        if (outside(num(s, "eovx"), 25000, 380000))
            finding(QStringLiteral("Rossz adat! Helytelen EOV X koordináta!"));
        if (outside(num(s, "eovy"), 400000, 999000))
            finding(QStringLiteral("Rossz adat! Helytelen EOV Y koordináta!"));
        if (outside(num(s, "tfmag"), 40, 1100))
            finding(QStringLiteral("Rossz adat! Helytelen tengerszint feletti magasság!"));
        if (outside(num(s, "szolgsug"), 0.1, 100))
            finding(QStringLiteral("Rossz adat! Helytelen összeköttetés távolság!"));
        static const QStringList widths = {"1M75", "3M75", "7M00", "14M0", "27M5", "28M0", "29M6",
                                           "29M7", "40M0", "55M0", "56M0", "50M0", "100M"};
        // Only the first four characters, the bandwidth part, are compared: "28M0D7W" is looked up
        // as "28M0". The field is not trimmed, so a leading blank makes it fail.
        if (!widths.contains(txt(s, "txadasmod").left(4)))
            finding(QStringLiteral("Rossz adat! Helytelen sávszlesség az adásmódban!"));

        const record ber = reads.take(equipment_.get(key(s, "berid")));
        // Tested before isEmpty(), so that a failed read is not logged as missing equipment.
        if (reads.failed())
            return;
        if (ber.isEmpty()) {
            finding(QStringLiteral("Nincs adat! Nincs rögzítve a berendezés!"));
        } else {
            if (txt(ber, "gyarto").trimmed().isEmpty())
                finding(QStringLiteral("Nincs adat! Nincs kitöltve a berendezés gyártója!"));
            if (txt(ber, "tipus").trimmed().isEmpty())
                finding(QStringLiteral("Nincs adat! Nincs kitöltve a berendezés típusa!"));
            if (outside(num(ber, "rxzajtenyezo"), 1, 15))
                finding(QStringLiteral("Helytelenül kitötltött vevő zajtényező!"));
            // An id below 1 stands for no filter; it is reported here and never reaches the count.
            // If a count fails, the lines down to link_geometry() still run, but none of them uses
            // it, and the test after link_geometry() ends the row.
            if (key(ber, "szuroid_tx") < 1)
                finding(QStringLiteral("Nincs megadva az adó szűrőjének átvitele!"));
            else
                filter_check(key(ber, "szuroid_tx"), QStringLiteral("Tx"), 4);
            if (key(ber, "szuroid_rx") < 1)
                finding(QStringLiteral("Nincs megadva a vevő szűrőjének átvitele!"));
            else
                filter_check(key(ber, "szuroid_rx"), QStringLiteral("Rx"), 4);
        }
        // The bandwidth matters only where the row has a transmit frequency, so an afr of 0 skips
        // the test; the receive side below follows the same rule.
        if (num(freq, "afr") > 0 && num(freq, "txsavsz") < 1000)
            finding(QStringLiteral("Rossz adat! Helytelen adófrekvencia sávszélessége!"));
        if (num(freq, "vfr") > 0 && num(freq, "rxsavsz") < 1000)
            finding(QStringLiteral("Rossz adat! Helytelen vevőfrekvencia sávszélessége!"));
        if (num(cell, "erp") < 10)
            finding(QStringLiteral("Gyanús adat! Túl alacsony ERP adat!"));
        link_geometry(cell);
        if (reads.failed())
            return;
        const QString polar = txt(cell, "polar").trimmed();
        if (polar != QLatin1String("H") && polar != QLatin1String("V"))
            finding(QStringLiteral("Rossz adat! Helytelnül kitöltött polarizáció!"));
        if (num(cell, "hant") > 200)
            finding(QStringLiteral("Rossz adat! Túl nagynak tűnik az antenna telepítési magassága !"));

        const record ant = reads.take(antennas_.get(key(cell, "antid")));
        if (reads.failed())
            return;
        // Without an antenna row the remaining checks have nothing to look at, so this one finding
        // stands for them all.
        if (ant.isEmpty()) {
            finding(QStringLiteral("Nincs antenna! Nincsenek kitöltve az antenna jellemzők!"));
            return;
        }
        if (txt(ant, "gyarto").trimmed().isEmpty())
            finding(QStringLiteral("Nincs adat! Nincs kitöltve az antenna gyártója!"));
        if (txt(ant, "nev").trimmed().isEmpty())
            finding(QStringLiteral("Nincs adat! Nincs kitöltve az antenna neve!"));
        if (outside(num(ant, "nyereseg"), 2, 50))
            finding(QStringLiteral("Gyanús az antenna nyeresége!"));
        // One of the two patterns is enough and the horizontal one is preferred: the vertical
        // pattern is counted only when no horizontal id is set, so a short vertical one beside a
        // horizontal one goes unreported.
        if (key(ant, "irkarid_hor") < 1 && key(ant, "irkarid_ver") < 1)
            finding(QStringLiteral("Nincs megadva sem vízszintes, sem függőleges antenna iránykarakterisztika!"));
        else if (key(ant, "irkarid_hor") > 0)
            pattern_check(key(ant, "irkarid_hor"), QStringLiteral("Hor"), 11);
        else
            pattern_check(key(ant, "irkarid_ver"), QStringLiteral("Ver"), 11);
        if (key(ant, "irkarid_cross") > 0)
            pattern_check(key(ant, "irkarid_cross"), QStringLiteral("Cross"), 6);
        else
            finding(QStringLiteral("Nincs megadva az antenna keresztpolarizációs iránykarakterisztikája!"));
    }

    // The station whose link first names a station, by the named one: the links are not
    // kept in the order of their counter station, so they are read once for the whole run
    // instead of once per station.
    const QHash<qint64, qint64>& linked_from()
    {
        if (!linked_from_read_) {
            // Set before the read, so a failed read is not tried again for the next station.
            linked_from_read_ = true;
            // The whole table is read, not just one network's links, because the link naming a
            // station may start in another network.
            const outcome read =
                db_.read(QStringLiteral("SELECT siteid, ellensiteid FROM sitekapcsolat ORDER BY rowid"), {}, [this](const db::row_view& q) {
                    const qint64 named = q.value(1).toLongLong();
                    // The lowest rowid wins: with links 5 to 9 and then 7 to 9, station 9 gets 5.
                    if (!linked_from_.contains(named))
                        linked_from_.insert(named, q.value(0).toLongLong());
                });
            // The failure is handed to reads because the returned hash cannot show it; the bool
            // result is only a carrier for the message.
            if (!read)
                (void)reads.take(result<bool>::failure(read_failed(QStringLiteral("sitekapcsolat"), read.error())));
        }
        return linked_from_;
    }

    const record& counter_cell()
    {
        if (counter_read_)
            return counter_cell_;
        counter_read_ = true;
        // A station without an entry gives 0 here, which leads to an empty record and so to the
        // missing link finding in link_geometry().
        const qint64 counter = counters_.value(key(site_, "siteid"));
        // A counter station of the same network already has its cells in memory, and the first of
        // them is taken. Otherwise a query fetches just the two angles that link_geometry()
        // compares.
        if (counter <= 0)
            counter_cell_ = {};
        else if (const auto own = cells_.constFind(counter); own != cells_.cend())
            counter_cell_ = own.value().first();
        else
            counter_cell_ = reads.take(first_record(db_, QStringLiteral("cella"),
                                                    QStringLiteral("SELECT azimut, elevacio FROM cella WHERE siteid = ? ORDER BY rowid LIMIT 1"),
                                                    {counter}));
        return counter_cell_;
    }

    void link_geometry(const record& cell)
    {
        const record& other = counter_cell();
        if (reads.failed())
            return;
        if (other.isEmpty()) {
            finding(QStringLiteral("Nincs rögzítve az állomás kapcsolat!"));
            return;
        }
        if (std::fmod(std::fabs(num(cell, "azimut") - num(other, "azimut")), 180.0) > 0.5)
            finding(QStringLiteral("Helytelen azimut az állomás kapcsolat alapján!"));
        // The two ends of a link tilt in opposite directions, so their elevations should cancel
        // out: 1.2 and -1.1 leave 0.1 and pass, 1.5 and -1.0 leave 0.5 and are reported.
        if (std::fabs(num(cell, "elevacio") + num(other, "elevacio")) > 0.3)
            finding(QStringLiteral("Helytelen eleváció az állomás kapcsolat alapján!"));
    }
};

}  // namespace

outcome qev_adatellenorzes(const db::database& registry, exchange_log_sink& log, const QString& partnerkod,
                           const QString& halozatkod, const QString& okiratszam, const QDate& today)
{
    ui::status(status_checking, 0);
    log.timed(QStringLiteral("- Adatellenőrés."));
    // One report for all networks, so that its cached counts and reverse links are read only once.
    report r(registry, log, today);
    // Puts the same reason into the log and into the returned outcome, so each way of stopping
    // leaves its trace in both.
    const auto failed = [&](const QString& why) {
        log.timed(QStringLiteral("- Az adatellenőrzés leállt: ") + why);
        return outcome::failure(why);
    };
    // Only the ids of the networks checked are held while the report runs.
    QList<qint64> checked;
    // The left join keeps networks without an owner in the list; their partner code then arrives
    // as an empty text and is matched like any other.
    const outcome read = registry.read(QStringLiteral("SELECT h.halozatid, h.halozatkod, h.okiratszam, h.szolgalat, p.partnerkod FROM halozat h "
                                 "LEFT JOIN partner p ON p.partnerid = h.pid_tulaj ORDER BY h.halozatid"),
                  {}, [&](const db::row_view& net) {
                      // Text that is not a number converts to 0, so such a network is passed over.
                      // The patterns are applied here and not in the SQL.
                      if (net.value(3).toString().trimmed().toInt() == 2 && code_matches(net.value(1).toString(), halozatkod) &&
                          code_matches(net.value(2).toString(), okiratszam) && code_matches(net.value(4).toString(), partnerkod))
                          checked.append(net.value(0).toLongLong());
                  });
    if (!read)
        return failed(read_failed(QStringLiteral("halozat, partner"), read.error()));
    for (const qint64 halozatid : checked) {
        r.network(halozatid);
        if (r.reads.failed())
            return failed(r.reads.error());
    }
    return {};
}

}  // namespace qaltin::station::exchange
