/*
 * Sorts the stations of one network into links of two, using the first recorded link of each
 * station. Both public overloads end in pairing_over, one after finding the tables behind a set of
 * aliases, the other with the registry's fixed table names. The checks run in a set order and the
 * first that fails decides the negative result; otherwise result counts the complete pairs.
 */
#include "station/rules/qev_mikrohalobonto.h"

#include "shell/dbctable.h"

#include "platform/db/database.h"
#include "platform/text/text.h"
#include "platform/message.h"

#include <QHash>
#include <QSqlError>

namespace qaltin::station {

namespace {

struct station_row {
    qint64 siteid = 0;
    QString allomaskod;
    QString allomasnev;
};

// Shown just before the returns with -6 and -8, where one station can be named as the cause. The
// other failures return their code without a message.
void report(const QString& first_line, const station_row& s)
{
    ui::message(first_line + QStringLiteral("\r\nÁll.kód.:") + s.allomaskod + QStringLiteral(",   Áll.név:")
                    + s.allomasnev.trimmed() + QStringLiteral(",   Áll.id:") + QString::number(s.siteid)
                    + QStringLiteral("\r\nMost kilépek, bocsi."),
                ui::msg_info, msg_pairing_title);
}

// The pairing over the named tables of one database.
link_pairing pairing_over(const db::database& db, const QString& halozat, const QString& site_table, const QString& link_table,
                          qint64 halozatid)
{
    link_pairing out;
    const QString site = db::quote_identifier(site_table);
    const QString links = db::quote_identifier(link_table);

    auto net = db.exec(QStringLiteral("SELECT szolgalat, halozatkod FROM %1 WHERE halozatid = ? ORDER BY rowid LIMIT 1")
                           .arg(db::quote_identifier(halozat)),
                       {halozatid});
    if (!net || !net->next()) {
        out.result = -2;
        return out;
    }
    if (text::rtrim(net->value(0).toString()) != u"2") {
        out.result = -3;
        return out;
    }
    // Measured without trailing blanks; a code of exactly 25 characters still passes.
    if (text::rtrim(net->value(1).toString()).size() > 25) {
        out.result = -4;
        return out;
    }

    // The network's stations in station-code order, and each one's first link.
    QList<station_row> stations;
    // The order decides which station opens a pair and so stands in siteid; rowid settles equal
    // codes, which keeps the result repeatable.
    auto q = db.exec(QStringLiteral("SELECT siteid, allomaskod, allomasnev FROM %1 WHERE halozatid = ? "
                                    "ORDER BY allomaskod, rowid").arg(site),
                     {halozatid});
    if (!q) {
        out.result = -1;
        return out;
    }
    while (q->next())
        stations.append({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString()});
    // A read that stopped early is no shorter network: the pairing would miss stations.
    if (q->lastError().isValid()) {
        out.result = -1;
        return out;
    }
    if (stations.isEmpty()) {
        out.result = -5;
        return out;
    }
    QHash<qint64, qint64> first_link;
    // The join limits the links to stations of this network, and the rowid order makes the first
    // one read the one that is kept.
    auto l = db.exec(QStringLiteral("SELECT k.siteid, k.ellensiteid FROM %1 k JOIN %2 s ON s.siteid = k.siteid "
                                    "WHERE s.halozatid = ? ORDER BY k.rowid").arg(links, site),
                     {halozatid});
    if (!l) {
        out.result = -1;
        return out;
    }
    while (l->next())
        if (!first_link.contains(l->value(0).toLongLong()))
            first_link.insert(l->value(0).toLongLong(), l->value(1).toLongLong());
    if (l->lastError().isValid()) {
        out.result = -1;
        return out;
    }

    // A reference into the result, so a return with -6 or -8 carries the pairs made up to that
    // point.
    QList<link_pair>& pairs = out.alinkpair;
    for (const station_row& s : stations) {
        bool placed = false;
        for (const link_pair& p : pairs) {
            if (p.siteid == s.siteid) {
                report(msg_pairing_duplicate, s);
                out.result = -6;
                return out;
            }
            // No break here: the remaining pairs must still be searched for a duplicate.
            if (p.ellensiteid == s.siteid)
                placed = true;
        }
        if (placed)
            continue;
        const auto link = first_link.constFind(s.siteid);
        if (link == first_link.cend()) {
            // 0 marks a free side. If A has no link and C later names A, {A, 0} becomes {A, C}.
            pairs.append({s.siteid, 0});
            continue;
        }
        // A counter station known only by its codes (-1, or 0 where an import could not
        // resolve it): a link of its own, marked -1, never matched against another pair.
        const qint64 counter = link.value();
        if (counter <= 0) {
            pairs.append({s.siteid, -1});
            continue;
        }
        link_pair* found = nullptr;
        for (link_pair& p : pairs)
            if (p.siteid == counter || p.ellensiteid == counter) {
                found = &p;
                break;
            }
        if (!found) {
            // The counter station is entered before its own turn comes. With A linked to B this
            // makes {A, B}, and B is then skipped as placed.
            pairs.append({s.siteid, counter});
        } else if (!found->complete()) {
            (found->siteid == 0 ? found->siteid : found->ellensiteid) = s.siteid;
        } else {
            // Both sides are taken: after {A, B}, a station C that names A ends the run.
            report(msg_pairing_two_links, s);
            out.result = -8;
            return out;
        }
    }
    for (const link_pair& p : pairs)
        if (p.complete())
            ++out.result;
    // Without a complete pair the caller gets 0 and an empty list, not the one-sided entries.
    if (out.result == 0)
        pairs.clear();
    return out;
}

}  // namespace

link_pairing qev_mikrohalobonto(const QString& prefix, qint64 halozatid)
{
    auto& ws = shell::dbc_workspace::instance();
    const auto [container, halozat] = ws.alias_owner(prefix + QStringLiteral("halozat"));
    const auto site_owner = ws.alias_owner(prefix + QStringLiteral("site"));
    const auto link_owner = ws.alias_owner(prefix + QStringLiteral("sitekapcsolat"));
    // The queries join the tables on one connection, so all three aliases must belong to the same
    // container.
    if (!container || site_owner.first != container || link_owner.first != container) {
        link_pairing out;
        out.result = -1;
        return out;
    }
    return pairing_over(container->db, halozat, site_owner.second, link_owner.second, halozatid);
}

link_pairing qev_mikrohalobonto(const db::database& registry, qint64 halozatid)
{
    return pairing_over(registry, QStringLiteral("halozat"), QStringLiteral("site"), QStringLiteral("sitekapcsolat"), halozatid);
}

}  // namespace qaltin::station
