/*
 * Works out which network and station the registry window goes to, by stepping, by searching or
 * after a deletion. A search narrows down in a fixed order, partner, then network, then station,
 * since each query needs the id found by the one before; the station-name search instead scans the
 * stations and takes the network from the row. Lookups keep a failed read apart from a row that
 * does not exist, because the first leaves the sheet alone while the second may blank it. A
 * deletion reads the neighbouring row before it removes anything, as the place in the order is
 * gone afterwards. Id 0 stands for a row that is not there.
 */
#include "station/registry/registry_navigation.h"
#include "platform/text/collation.h"

#include "station/registry/field_values.h"

#include "shell/user.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QRegularExpression>

#include <algorithm>
#include <tuple>

namespace qaltin::station::registry {

namespace {

const QString crlf = QStringLiteral("\r\n");

// Brings a typed code to its stored form: "42" with width 6 becomes "000042". Text that is not a
// whole number, or one too large for 64 bits, counts as 0 and gives "000000". A number longer than
// the width is not cut.
QString padded_code(const QString& typed, int width)
{
    bool ok = false;
    const qint64 n = typed.trimmed().toLongLong(&ok);
    return QString::number(ok ? n : 0).rightJustified(width, u'0');
}

void bad_condition(const QString& text, const QString& title = QStringLiteral("Rossz feltétel"))
{
    ui::message(text, ui::msg_warning, title);
}

// A key looked up: nullopt when no row answers it; a failure naming the table.
using lookup = result<std::optional<qint64>>;

// The answer has two layers: the outer one says whether the read worked, the inner one whether
// there was a row. Callers must test the outer layer before they look into the inner one.
lookup first_key(const db::database& db, const QString& sql, const QVariantList& binds)
{
    const auto row = db::read_first(db, sql, binds);
    if (!row)
        return lookup::failure(row.error());
    if (!*row)
        return std::optional<qint64>();
    return std::optional<qint64>((*row)->value(0).toLongLong());
}

lookup partner_by_code(const db::database& db, const QString& code)
{
    return first_key(db, QStringLiteral("SELECT partnerid FROM partner WHERE partnerkod = ? ORDER BY rowid LIMIT 1"), {code});
}

// A network without stations is not an error: it answers 0, which the sheet target carries as "no
// station".
result<qint64> first_station(const db::database& db, qint64 halozatid)
{
    const auto site = first_key(db, QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid LIMIT 1"), {halozatid});
    if (!site)
        return result<qint64>::failure(site.error());
    return site->value_or(0);
}

// The first network of the partner, in code and document order, whose code begins with
// hkod and whose document number begins with okirat (empty: any).
lookup network_of(const db::database& db, qint64 partnerid, const QString& hkod_text, const QString& okirat_text)
{
    // Empty, never null: a null prefix would match nothing.
    const QString hkod = hkod_text.isNull() ? QStringLiteral("") : hkod_text;
    const QString okirat = okirat_text.isNull() ? QStringLiteral("") : okirat_text;
    // Each prefix is bound twice, once for its length and once for the comparison: "AB" compares
    // the first two characters and so finds "AB01". An empty prefix compares two empty strings and
    // lets any code through that is not NULL. Unlike LIKE, this gives "%" and "_" in the typed
    // text no special meaning.
    return first_key(db, QStringLiteral("SELECT halozatid FROM halozat WHERE pid_tulaj = ? AND substr(halozatkod, 1, length(?)) = ? "
                                        "AND substr(okiratszam, 1, length(?)) = ? ORDER BY halozatkod, okiratszam, rowid LIMIT 1"),
                     {partnerid, hkod, hkod, okirat, okirat});
}

// The partner named in the partner-code box, or the message and nullopt.
lookup box_partner(const registry_sheet& sheet, const QString& pkod)
{
    // Only a missing partner is told here. A failed read goes back untold, and the caller reports
    // it, so the user does not see two messages.
    const auto p = partner_by_code(sheet.session().db(), padded_code(pkod, 6));
    if (p && !*p)
        bad_condition(QStringLiteral("Ilyen partnerkód még nincs az adatbázisban rögzítve!"));
    return p;
}

// The network found and its first station, as the sheet to read.
search_result read_network(const db::database& db, qint64 halozatid, const std::optional<QString>& box)
{
    // A network with no station still gives a sheet, with siteid 0; only a failed read gives
    // nothing to read.
    const auto site = first_station(db, halozatid);
    if (!site) {
        tell_read_failure(site.error());
        return {};
    }
    return {sheet_target{halozatid, *site}, box};
}

// The network the boxes name: the first network of the partner in the partner-code box whose
// code and document number begin with `hkod` and `okirat`. Nothing when the search ends
// there, with its answer in `stop`: a failed read (said), a partner the box does not name
// (the box goes back to `kept`), or no such network (`missing` said, the blank sheet read and
// the box showing `box`).
std::optional<qint64> boxed_network(const registry_sheet& sheet, const QString& pkod, const QString& hkod, const QString& okirat,
                                    const QString& kept, const QString& missing, const std::optional<QString>& box,
                                    search_result& stop)
{
    // The caller returns `stop` as its own answer when this gives nullopt, so each early exit
    // fills it first. When a network is found `stop` is left untouched and must not be used.
    const auto p = box_partner(sheet, pkod);
    if (!p) {
        tell_read_failure(p.error());
        stop = {};
        return std::nullopt;
    }
    if (!*p) {
        stop = {std::nullopt, kept};
        return std::nullopt;
    }
    const auto net = network_of(sheet.session().db(), **p, hkod, okirat);
    if (!net) {
        tell_read_failure(net.error());
        stop = {};
        return std::nullopt;
    }
    if (!*net) {
        bad_condition(missing);
        stop = {sheet_target{}, box};
        return std::nullopt;
    }
    return **net;
}

// Gives the first two columns of each row as a pair, in the order of the query. A query that needs
// only one key selects a literal 0 as the second.
result<QList<std::pair<qint64, qint64>>> ordered_keys(const db::database& db, const QString& sql, const QVariantList& binds = {})
{
    const auto rows = db::read_all(db, sql, binds);
    if (!rows)
        return result<QList<std::pair<qint64, qint64>>>::failure(rows.error());
    QList<std::pair<qint64, qint64>> out;
    for (const QVariantList& row : *rows)
        out.append({row.value(0).toLongLong(), row.value(1).toLongLong()});
    return out;
}

bool refuse_without_right(const shell::dolgozo& worker)
{
    return !shell::check_modify_right(worker);
}

}  // namespace

// ---- stepping

step_result leptetes(const registry_sheet& sheet, bool network_page, int n)
{
    const QVariantMap& net = sheet.ohalozat;
    // On the network page the chain is read with "SkipHal", otherwise with "SkipAll". Its order
    // decides what the next and the previous position are.
    const auto read = setrelation_phs(sheet.session().db(), network_page ? QStringLiteral("SkipHal") : QStringLiteral("SkipAll"));
    if (!read) {
        tell_read_failure(read.error());
        step_result failed;
        failed.failed = true;
        return failed;
    }
    const QList<chain_position>& chain = *read;
    // The chain may hold positions with halozatid 0, which cannot be shown as a network. These two
    // mark the first and last position that can: for networks 0, 7, 0, 9 they are 1 and 3, and
    // both stay -1 when there is none.
    int first = -1, last = -1;
    for (int i = 0; i < chain.size(); ++i)
        if (chain[i].halozatid > 0) {
            first = first < 0 ? i : first;
            last = i;
        }
    // Zero steps answer the ids on screen as they are, even if the chain does not contain them.
    if (n == 0)
        return {{id_of(net, "halozatid"), id_of(sheet.osite, "siteid")}, {}};
    if (first < 0)
        return {{0, 0}, {}};
    const qint64 partner = id_of(net, "pid_tulaj");
    const qint64 halozatid = id_of(net, "halozatid");
    const qint64 siteid = id_of(sheet.osite, "siteid");
    // Finds the sheet's own position. On the network page the station is not compared, so the
    // first position of that network counts. A sheet not stored yet has network 0 and is never
    // found, even where the chain has a position with 0.
    int at = -1;
    for (int i = 0; i < chain.size() && at < 0; ++i)
        if (chain[i].partnerid == partner && chain[i].halozatid == halozatid && halozatid > 0
            && (network_page || chain[i].siteid == siteid))
            at = i;
    const auto target = [&](int i) { return sheet_target{chain[i].halozatid, chain[i].siteid}; };
    if (at < 0)
        return {target(first), QStringLiteral("Ismeretlen azonosító, ezért az első hálózatra lépek.")};
    // The step counts positions of the chain, and only the landing place is then moved on, in the
    // same direction, past positions without a network. With networks 0, 7, 0, 9, one step back
    // from 9 lands on index 2, goes on to 1 and shows 7; one step forward from 7 goes over index 2
    // to 9. Both loops test the index before they read the chain, so a large n ends at the first
    // or last network.
    int i = at + n;
    if (n < 0) {
        while (i >= 0 && chain[i].halozatid == 0)
            --i;
        if (i < 0)
            return {target(first), first > 0 ? QStringLiteral("Legelső rekordon állok.") : QString()};
        return {target(i), {}};
    }
    while (i < chain.size() && chain[i].halozatid == 0)
        ++i;
    if (i >= chain.size())
        return {target(last), QStringLiteral("Legutolsó hálózatra léptem!")};
    return {target(i), {}};
}

// ---- the info bar

search_result info_pkod(const registry_sheet& sheet, const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return {};
    // The code is padded before it is compared, so typing "42" while partner 000042 is on screen
    // reads nothing and only puts the full code into the box.
    const QString code = padded_code(typed, 6);
    if (code == sheet.ohaltulaj.value(QStringLiteral("partnerkod")).toString())
        return {std::nullopt, code};
    const auto p = partner_by_code(sheet.session().db(), code);
    if (!p) {
        tell_read_failure(p.error());
        return {};
    }
    if (!*p) {
        bad_condition(QStringLiteral("Ilyen partnerkód még nincs az adatbázisban rögzítve!"));
        return {std::nullopt, sheet.ohaltulaj.value(QStringLiteral("partnerkod")).toString()};
    }
    // Empty prefixes let any network through, so this is the partner's first one in code order.
    const auto net = network_of(sheet.session().db(), **p, QString(), QString());
    if (!net) {
        tell_read_failure(net.error());
        return {};
    }
    // A partner without networks is a valid find: the sheet goes blank and the box keeps the
    // partner's code, with no message.
    if (!*net)
        return {sheet_target{}, code};
    return read_network(sheet.session().db(), **net, code);
}

search_result info_hkod(const registry_sheet& sheet, const QString& pkod, const QString& typed)
{
    // The network code is compared as typed, neither trimmed nor padded, because it may be just
    // the beginning of a code. An unchanged code ends here, so leaving the box does not read the
    // sheet again.
    if (typed.isEmpty() || typed == sheet.ohalozat.value(QStringLiteral("halozatkod")).toString())
        return {};
    search_result stop;
    const auto net = boxed_network(sheet, pkod, typed, QString(), sheet.ohalozat.value(QStringLiteral("halozatkod")).toString(),
                                   QStringLiteral("A partner még nem rendelkezik ilyen hálózat kóddal!"), std::nullopt, stop);
    if (!net)
        return stop;
    return read_network(sheet.session().db(), *net, std::nullopt);
}

search_result info_okiratszam(const registry_sheet& sheet, const QString& pkod, const QString& hkod, const QString& typed)
{
    // The document number is searched in capitals. Trailing blanks are dropped for the search
    // only, since they would count as part of the prefix; the box gets the text in capitals with
    // its blanks.
    const QString upper = typed.toUpper();
    if (upper.isEmpty() || upper == sheet.ohalozat.value(QStringLiteral("okiratszam")).toString())
        return {};
    search_result stop;
    const auto net = boxed_network(sheet, pkod, hkod, text::rtrim(upper), sheet.ohalozat.value(QStringLiteral("okiratszam")).toString(),
                                   QStringLiteral("A partner még nem rendelkezik ilyen hálózat kóddal és okirat számmal!"), upper, stop);
    if (!net)
        return stop;
    return read_network(sheet.session().db(), *net, upper);
}

search_result info_akod(const registry_sheet& sheet, const QString& pkod, const QString& hkod, const QString& okirat,
                        const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return {};
    // Station codes are four characters wide, so "7" is looked for as "0007".
    const QString code = padded_code(typed, 4);
    if (code == sheet.osite.value(QStringLiteral("allomaskod")).toString())
        return {std::nullopt, code};
    search_result stop;
    const auto net = boxed_network(sheet, pkod, hkod, text::rtrim(okirat), sheet.osite.value(QStringLiteral("allomaskod")).toString(),
                                   QStringLiteral("A partner még nem rendelkezik ilyen hálózat kóddal és okirat számmal!"), code, stop);
    if (!net)
        return stop;
    const db::database& db = sheet.session().db();
    // The station code must match in full, while the network code and document number before it
    // are only prefixes. The station is therefore looked for in the first network that fits them,
    // not in the later ones.
    const auto site = first_key(db, QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? AND allomaskod = ? ORDER BY rowid LIMIT 1"),
                                {*net, code});
    if (!site) {
        tell_read_failure(site.error());
        return {};
    }
    // The network was found even though the station was not, so the sheet goes to that network
    // with no station instead of going blank.
    if (!*site) {
        bad_condition(QStringLiteral("Ilyen állomáskód ebben a hálózatban nem található!"));
        return {sheet_target{*net, 0}, code};
    }
    return {sheet_target{*net, **site}, code};
}

// Turns the wildcard pattern into a regular expression one character at a time and escapes the
// rest, so a dot in a name is just a dot. "ab*c?" becomes "ab.*c.", which matches "ABxxcd" but not
// "abc", as "?" needs a character of its own. Anchoring makes the pattern cover the whole name:
// without a "*" at the end, a beginning is not enough.
bool name_pattern_matches(const QString& pattern, const QString& name)
{
    QString rx;
    for (QChar c : text::rtrim(pattern)) {
        if (c == u'*')
            rx += QStringLiteral(".*");
        else if (c == u'?')
            rx += u'.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re.match(text::rtrim(name)).hasMatch();
}

search_result info_allomasnev(const registry_sheet& sheet, const QString& pattern,
                              const std::function<int(const QList<name_match>&)>& choose)
{
    const QString shown = sheet.osite.value(QStringLiteral("allomasnev")).toString();
    if (text::rtrim(pattern).isEmpty() || text::rtrim(pattern) == text::rtrim(shown))
        return {};
    const db::database& db = sheet.session().db();
    // The names are filtered here and not in the query, so the rows of all stations are read. The
    // left joins keep a station whose network or partner row is missing; its codes then come out
    // empty.
    const auto rows = db::read_all(db, QStringLiteral("SELECT p.partnerkod, h.halozatkod, h.okiratszam, s.allomaskod, s.allomasnev, s.varos, "
                                                      "s.siteid, s.halozatid FROM site s LEFT JOIN halozat h ON h.halozatid = s.halozatid "
                                                      "LEFT JOIN partner p ON p.partnerid = h.pid_tulaj ORDER BY s.rowid"));
    if (!rows) {
        tell_read_failure(rows.error());
        return {};
    }
    QList<name_match> matches;
    // A name_match has no network id, so the network is kept aside by station id. Sorting the
    // matches cannot upset this, as it does not go by position.
    QHash<qint64, qint64> network_of_site;
    for (const QVariantList& row : *rows) {
        if (!name_pattern_matches(pattern, row.value(4).toString()))
            continue;
        matches.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString(), row.value(3).toString(),
                        row.value(4).toString(), row.value(5).toString(), row.value(6).toLongLong()});
        network_of_site.insert(row.value(6).toLongLong(), row.value(7).toLongLong());
    }
    if (matches.isEmpty()) {
        bad_condition(QStringLiteral("Ilyen állomásnév még nincs rögzítve!"), QStringLiteral("Rossz szűrő"));
        return {std::nullopt, shown};
    }
    // A single match is taken without asking; `choose` is called only for two or more.
    int chosen = 0;
    if (matches.size() > 1) {
        // The names in Hungarian alphabetical order, then by their codes.
        std::stable_sort(matches.begin(), matches.end(), [](const name_match& a, const name_match& b) {
            if (const int by_name = text::hungarian_compare(a.allomasnev, b.allomasnev); by_name != 0)
                return by_name < 0;
            return std::tie(a.partnerkod, a.halozatkod, a.okiratszam, a.allomaskod)
                   < std::tie(b.partnerkod, b.halozatkod, b.okiratszam, b.allomaskod);
        });
        // The index points into the sorted list, so `choose` must keep the order it is given. No
        // callback, -1 and an index out of range all count as no choice.
        chosen = choose ? choose(matches) : -1;
        if (chosen < 0 || chosen >= matches.size()) {
            ui::message(QStringLiteral("Nincs kiválasztott állomásnév!"), ui::msg_warning, QStringLiteral("Figyelem"));
            return {std::nullopt, shown};
        }
    }
    const qint64 site = matches[chosen].siteid;
    return {sheet_target{network_of_site.value(site), site}, std::nullopt};
}

// ---- deletion

namespace {

std::optional<sheet_target> remove_network(registry_sheet& sheet, qint64 id, bool ask);
std::optional<sheet_target> remove_station(registry_sheet& sheet, qint64 id, bool ask);

}  // namespace

std::optional<sheet_target> delete_network(registry_sheet& sheet, const shell::dolgozo& worker)
{
    if (refuse_without_right(worker))
        return std::nullopt;
    return remove_network(sheet, id_of(sheet.ohalozat, "halozatid"), true);
}

std::optional<sheet_target> delete_station(registry_sheet& sheet, const shell::dolgozo& worker)
{
    if (refuse_without_right(worker))
        return std::nullopt;
    return remove_station(sheet, id_of(sheet.osite, "siteid"), true);
}

namespace {

// What a removal tells: the row not saved yet, the database left as it was, the row not
// found (after its id), and the question before it.
struct removal_texts {
    QString unsaved;
    QString failed;
    QString not_found;
    QString question;
};

// Returns nullopt itself, so a removal can tell the failure and leave in one statement.
std::nullopt_t not_deleted(const removal_texts& t, const QString& why)
{
    ui::message(t.failed + crlf + why, ui::msg_warning, QStringLiteral("Figyelem"));
    return std::nullopt;
}

// Whether the removal of the row `id` of the table goes on: a row not saved yet, one not
// stored any more, a failed read or the user's no stops it (said).
bool may_remove(registry_sheet& sheet, const QString& table, const QString& key_field, qint64 id, bool ask, const removal_texts& t)
{
    // The checks run from the cheapest to the question, so the user is asked only about a row
    // known to be stored. Each refusal is told here; the caller just stops.
    if (id == 0) {
        ui::status(t.unsaved, 2000, true);
        return false;
    }
    const auto stored = sheet.session().has_row(table, key_field, id);
    if (!stored) {
        not_deleted(t, stored.error());
        return false;
    }
    if (!*stored) {
        ui::status(QString::number(id) + t.not_found, 2000, true);
        return false;
    }
    if (ask && ui::message(t.question, ui::msg_question, QStringLiteral("Megerősítés")) != ui::id_yes) {
        ui::status(QStringLiteral("A törlést még idejében leállítottad!"), 2000, true);
        return false;
    }
    return true;
}

// Where the sheet goes after the row `id` goes: the next row in the order, or the one before it.
std::pair<qint64, qint64> neighbour(const QList<std::pair<qint64, qint64>>& order, qint64 id)
{
    // With the order 5, 8, 9, removing 8 leads to 9 and removing 9 leads back to 8. When the
    // removed row was the only one, the answer is {0, 0}, the blank sheet. An id that is not in
    // the list leaves `at` at -1 and gives the first entry.
    qsizetype at = -1;
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order[i].first == id)
            at = i;
    return at + 1 < order.size() ? order[at + 1] : at > 0 ? order[at - 1] : std::pair<qint64, qint64>{0, 0};
}

std::optional<sheet_target> remove_network(registry_sheet& sheet, qint64 id, bool ask)
{
    const removal_texts texts{QStringLiteral("Még nincs rögzítve a törlendő hálózat!"),
                              QStringLiteral("Nem sikerült törölni a hálózatot, az adatbázis változatlan maradt."),
                              QStringLiteral(" hálózat azonosító nem található, nem lehet törölni!"),
                              QStringLiteral("Valóban törölni szeretnéd a hálózatot") + crlf
                                  + QStringLiteral(" és a hozzá tartozó összes állomást?")};
    if (!may_remove(sheet, QStringLiteral("halozat"), QStringLiteral("halozatid"), id, ask, texts))
        return std::nullopt;
    const db::database& db = sheet.session().db();
    // Where the sheet goes afterwards: the next network in owner, code and document order,
    // or the one before it.
    const auto order = ordered_keys(db, QStringLiteral("SELECT halozatid, 0 FROM halozat ORDER BY pid_tulaj, halozatkod, okiratszam, rowid"));
    if (!order)
        return not_deleted(texts, order.error());
    // Must come before the deletion: the neighbour is found from the row's own place in the order.
    const qint64 next = neighbour(*order, id).first;

    // Every station of the network is known before anything goes: one the read missed would
    // stay behind without its network.
    const auto stations = ordered_keys(db, QStringLiteral("SELECT siteid, 0 FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid"), {id});
    if (!stations)
        return not_deleted(texts, stations.error());
    // Stations, jarmu rows and the network go together or not at all. After the first failure `ok`
    // stays false and the remaining statements are skipped; a failed statement and a failed commit
    // both end in the rollback.
    db::transaction tx(db);
    bool ok = tx.active();
    for (const auto& [site, unused] : *stations)
        ok = ok && sheet.delete_site(site);
    ok = ok && bool(db.exec(QStringLiteral("DELETE FROM jarmu WHERE halozatid = ?"), {id}))
         && bool(db.exec(QStringLiteral("DELETE FROM halozat WHERE halozatid = ?"), {id}));
    if (!ok || !tx.commit()) {
        tx.rollback();
        return not_deleted(texts, db.last_error());
    }
    // Deleted: where the sheet goes is only a position; one that cannot be read is the blank sheet.
    const auto first = first_station(db, next);
    if (!first) {
        tell_read_failure_after_write(first.error());
        return sheet_target{};
    }
    return sheet_target{next, *first};
}

std::optional<sheet_target> remove_station(registry_sheet& sheet, qint64 id, bool ask)
{
    const removal_texts texts{QStringLiteral("Még nincs rögzítve a törlendő állomás!"),
                              QStringLiteral("Nem sikerült törölni az állomást, az adatbázis változatlan maradt."),
                              QStringLiteral(" állomás azonosító nem található, nem lehet törölni!"),
                              QStringLiteral("Valóban törölni szeretnéd a állomást") + crlf
                                  + QStringLiteral(" és a hozzá tartozó összes egyéb információt?")};
    if (!may_remove(sheet, QStringLiteral("site"), QStringLiteral("siteid"), id, ask, texts))
        return std::nullopt;
    // The order runs through the stations of all networks, so the sheet may move to another
    // network. With stations 11 and 12 in network 1 and 20 in network 2, removing 12 leads to
    // station 20.
    const auto order = ordered_keys(sheet.session().db(),
                                    QStringLiteral("SELECT siteid, halozatid FROM site ORDER BY halozatid, allomaskod, rowid"));
    if (!order)
        return not_deleted(texts, order.error());
    const std::pair<qint64, qint64> next = neighbour(*order, id);
    if (!sheet.delete_site(id))
        return std::nullopt;
    // The pairs hold the station first and its network second, the reverse of sheet_target, hence
    // the swap.
    return sheet_target{next.second, next.first};
}

}  // namespace

}  // namespace qaltin::station::registry
