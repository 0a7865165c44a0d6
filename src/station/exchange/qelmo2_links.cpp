// The conversion's links between stations, found by the far ends the old rows name, and
// its cross-reference work rows.
#include "station/exchange/qelmo2_conversion.h"

namespace qaltin::station::exchange::qelmo2_detail {

// Writes all the rows or none, in a transaction of the work database that is separate from the
// registry's. An empty list just commits.
outcome write_work_rows(const db::database& work, const db::table_def& def, const QList<QVariantMap>& rows)
{
    db::transaction tx(work);
    if (!tx.active())
        return outcome::failure(work.last_error());
    for (const QVariantMap& row : rows)
        if (auto put = work.insert(def, row); !put)
            return outcome::failure(put.error());  // the transaction's end takes back what went in
    if (!tx.commit())
        return outcome::failure(tx.error());
    return {};
}

// Links one station to the far end named in one of its numbered slots; slot 2 reads "fbekod2", for
// example. False means only a failed insert, which ends the run; an empty slot or a far end that
// is not found gives true.
bool urh_conversion::link(const crossref_row& from, const old_row& a, int slot)
{
    const double x = num_i(a, "fbeovx", slot), y = num_i(a, "fbeovy", slot);
    // Only the station's own point is no far end.
    if (x <= 0 || y <= 0 || (x == from.eovx && y == from.eovy))
        return true;
    // Padded to the same widths as the codes run() puts in the cross-reference; otherwise equal
    // codes could compare as different.
    const QString ekod = padded(a, ("fbekod" + std::to_string(slot)).c_str(), 4);
    const QString hkod = padded(a, ("fbhkod" + std::to_string(slot)).c_str(), 3);
    const QString akod = padded(a, ("fbakod" + std::to_string(slot)).c_str(), 3);
    for (const crossref_row& c : crossref) {
        // Only stations converted in this run are listed, so a far end in a network that was not
        // selected goes to the log. Coordinates must be equal, with no tolerance.
        if (c.eovx != x || c.eovy != y || c.ekod != ekod || c.hkod != hkod || c.akod != akod)
            continue;
        auto id = reg_.db().insert(reg_.def(QStringLiteral("sitekapcsolat")),
                                   {{QStringLiteral("siteid"), from.siteid}, {QStringLiteral("ellensiteid"), c.siteid}});
        if (!id)
            return failed(msg_link_not_saved, id.error());
        // The first match settles the slot. The link is written in this direction only; the
        // opposite one comes from the far station's own slots.
        ++links;
        return true;
    }
    log_.detail(5, msg_no_far_end + QString::number(qint64(x)).rightJustified(6, u' ') + u'/' +
                       QString::number(qint64(y)).rightJustified(6, u' ') + QStringLiteral("]   Kód:") + ekod + u'-' + hkod + u'-' + akod);
    return true;
}

// Works in two passes, stations first and links after, because a far end may belong to a network
// converted later. Any false makes the caller roll back the whole run.
bool urh_conversion::run()
{
    log_.timed(QStringLiteral("Régi adatbázis feldolgozásának megkezdése."));
    order_by(hal, [](const old_row& r) { return licence_key(r, "eekod", "ehkod", "eeszam"); });
    order_by(all, [](const old_row& r) -> QString { return licence_key(r, "aekod", "ahkod", "aeszam") + padded(r, "aakod", 3); });
    for (const old_row& h : hal) {
        if (!selected(h, "eekod", "ehkod", "eeszam"))
            continue;
        // The owner has to exist before its network, and the network before its stations. Without
        // an old partner row the owner is made from the network row itself.
        const old_row* p = row_of_code(par, "pekod", 4, txt(h, "eekod"));
        const qint64 pid = p ? partner(*p) : owner_without_old_partner(h);
        if (pid < 0 || failed_)
            return false;
        log_.detail(5, now() + QStringLiteral("- Hálózat feldolgozása. Azonosító: ") + txt(h, "eekod") + u'.' + txt(h, "ehkod") +
                           u'.' + txt(h, "eeszam"));
        if (network(h) < 0)
            return false;
        ++networks;
        // Stations are joined to their network by this key, with the whole table gone through for
        // each network. A network without stations is still written and counted.
        const QString key = licence_key(h, "eekod", "ehkod", "eeszam");
        for (const old_row& a : all) {
            if (licence_key(a, "aekod", "ahkod", "aeszam") != key)
                continue;
            const qint64 siteid = station(h, a);
            if (siteid < 0)
                return false;
            ++stations;
            // The owner and network ids are read from the shared `ohal`, so the row is added while
            // this network is still the current one.
            crossref.append({padded(a, "aekod", 4), padded(a, "ahkod", 3), padded(a, "aeszam", 14), padded(a, "aakod", 3),
                             num(a, "eovx"), num(a, "eovy"), qint64(num(a, "allomasid")), ohal.value(QStringLiteral("pid_tulaj")).toLongLong(),
                             ohal.value(QStringLiteral("halozatid")).toLongLong(), siteid});
        }
    }
    links_begin();
    // The cross-reference is complete by now and link() only reads it. A station whose old row is
    // not found again is passed over, since `a` stops the slot loop at once.
    for (const crossref_row& c : crossref) {
        const old_row* a = row_of_station(all, c.allomasid);
        for (int slot = 1; a && slot <= 4; ++slot)
            if (!link(c, *a, slot))
                return false;
    }
    return links_end();
}


// The far end of a hop: a converted hop end at the far-end point with the frequencies
// reversed and the same polarisation, facing this one as nearly as any.
bool mikro_conversion::link(const crossref_mik_row& c)
{
    const old_row* a = row_where(all, [&](const old_row& r) {
        return padded(r, "ekod", 4) == c.ekod && padded(r, "hkod", 3) == c.hkod && padded(r, "akod", 4) == c.akod;
    });
    if (!a)
        return true;
    // Without a far-end point, or with the hop end's own point, there is no far end to find.
    const double vx = num(*a, "v_eovx"), vy = num(*a, "v_eovy");
    if (vx == 0 || vy == 0 || (vx == c.eovx && vy == c.eovy))
        return true;
    QList<const crossref_mik_row*> candidates;
    // With afr 13000 and vfr 13266 here, the far end must have afr 13266 and vfr 13000. The
    // frequencies are compared through hertz() and not as raw doubles.
    for (const crossref_mik_row& o : crossref)
        if (o.eovx > 0 && o.eovy > 0 && o.eovx == vx && o.eovy == vy && hertz(o.afr) == hertz(c.vfr) && hertz(o.vfr) == hertz(c.afr) &&
            o.polar == c.polar)
            candidates.append(&o);
    // Fixes which of several equally good ends is chosen: the lower azimuth, then the earlier
    // cross-reference row.
    std::stable_sort(candidates.begin(), candidates.end(), [](const crossref_mik_row* x, const crossref_mik_row* y) { return x->azimut < y->azimut; });
    const QString codes = c.ekod + u';' + c.hkod + u';' + c.akod;
    if (candidates.isEmpty()) {
        // The frequencies are printed in reverse, as the missing far end would carry them, so that
        // it can be looked up by them.
        log_.detail(8, msg_unknown_far_end + codes + crlf + QString(17, u' ') +
                           QStringLiteral("Eov X/Y;Adó/Vevő;Ant.Pol: ") + QString::number(qint64(vx)).rightJustified(6, u' ') + u'/' +
                           QString::number(qint64(vy)).rightJustified(6, u' ') + QStringLiteral("; ") +
                           QString::number(c.vfr, 'f', 5).rightJustified(11, u' ') + u'/' + QString::number(c.afr, 'f', 5).rightJustified(11, u' ') +
                           QStringLiteral("; ") + c.polar.trimmed());
        return true;
    }
    const crossref_mik_row* chosen = nullptr;
    double best = 180;
    for (const crossref_mik_row* o : candidates) {
        // `dev` is how far the two ends are from facing each other. For 30 and 212 degrees d is
        // 182 and dev 2; for 350 and 171 d is 179 and dev 1, so north needs no special case.
        const double d = std::abs(o->azimut - c.azimut), dev = std::abs(180 - d);
        // Within 0.2 degrees the search ends at once, even if a later candidate would be nearer
        // still.
        if (d >= 179.8 && d <= 180.2) {
            chosen = o;
            best = dev;
            break;
        }
        if (dev < best) {
            chosen = o;
            best = dev;
        }
    }
    // An end with the very same azimuth has dev 180, which is not below the starting `best`; if it
    // is the only candidate, nothing is chosen and no link is written.
    if (chosen) {
        auto id = reg_.db().insert(reg_.def(QStringLiteral("sitekapcsolat")),
                                   {{QStringLiteral("siteid"), c.siteid}, {QStringLiteral("ellensiteid"), chosen->siteid}});
        if (!id)
            return failed(msg_link_not_saved, id.error());
        ++links;
    }
    // A poor match is logged but its link stays: a dev of exactly 2 passes silently, 2.1 is
    // logged.
    if (best > 2)
        log_.detail(6, msg_azimuth_far + codes);
    return true;
}

// Follows the same two passes as the VHF/UHF run, with hop ends in place of stations.
bool mikro_conversion::run()
{
    log_.timed(QStringLiteral("Qelmo2 mikro adatbázis feldolgozásának megkezdése."));
    order_by(par, [](const old_row& r) { return padded(r, "ekod", 4); });
    order_by(hal, [](const old_row& r) -> QString { return padded(r, "ekod", 4) + padded(r, "hkod", 3); });
    order_by(all, [](const old_row& r) -> QString { return padded(r, "ekod", 4) + padded(r, "hkod", 3) + padded(r, "akod", 4); });
    for (const old_row& h : hal) {
        if (!selected(h, "ekod", "hkod", "eszam"))
            continue;
        if (owner(old_partner(txt(h, "ekod"))) < 0)
            return false;
        log_.detail(5, now() + QStringLiteral("- Hálózat feldolgozása.  Azonosító:") + txt(h, "ekod") + QStringLiteral("; ") + txt(h, "hkod") +
                           QStringLiteral("; ") + txt(h, "eszam"));
        if (network(h) < 0)
            return false;
        ++networks;
        // The padding keeps the codes apart: "12" with "3" and "1" with "23" would both read "123"
        // without it. The licence number takes part in the selection but not in this key.
        const QString key = padded(h, "ekod", 4) + padded(h, "hkod", 3);
        for (const old_row& a : all) {
            if (padded(a, "ekod", 4) + padded(a, "hkod", 3) != key)
                continue;
            const qint64 siteid = hop_end(h, a);
            if (siteid < 0)
                return false;
            ++stations;
            // Polarisation and azimuth come from the shared `ocel`, so they are read right after
            // hop_end() and before the next hop end. Only the first letter of the polarisation is
            // kept for matching.
            crossref.append({padded(a, "ekod", 4), padded(a, "hkod", 3), padded(a, "akod", 4), num(a, "eovx"), num(a, "eovy"), num(a, "afr"),
                             num(a, "vfr"), ocel.value(QStringLiteral("polar")).toString().left(1),
                             ocel.value(QStringLiteral("azimut")).toDouble(), siteid});
        }
    }
    links_begin();
    for (const crossref_mik_row& c : crossref)
        if (!link(c))
            return false;
    return links_end();
}

}  // namespace qaltin::station::exchange::qelmo2_detail
