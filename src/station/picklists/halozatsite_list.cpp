/*
 * Reads and steers the network and station list that opens from a registry sheet. A call packs the
 * mode, the file and the starting ids; the load functions open that file and pass it to the read
 * functions, which join the tables into rows. The list keeps its rows unchanged and works through
 * visible_, which holds indexes into them, so current_ is a position in the filtered view and not
 * in the rows. The view has to be filled before a starting row can be looked for. A separate
 * reader builds the counter-station list on pick_list_model instead.
 */
#include "station/picklists/halozatsite_list.h"

#include "station/registry/registry_sheet.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QSqlError>

#include <algorithm>
#include <functional>

namespace qaltin::station::picklists {

// The order of the values is a contract with from_args, which reads them back by position. A new
// field has to go into both at the same index.
QVariantList halozatsite_call::args() const
{
    return {mode, container, pid_tulaj, halozatid, siteid, ellen_sid};
}

// Positions the list lacks come out as empty text or 0, so a short list is accepted.
halozatsite_call halozatsite_call::from_args(const QVariantList& args)
{
    halozatsite_call c;
    // An empty mode leaves the struct's default "All" in place.
    if (!args.value(0).toString().isEmpty())
        c.mode = args.value(0).toString();
    c.container = args.value(1).toString();
    c.pid_tulaj = args.value(2).toLongLong();
    c.halozatid = args.value(3).toLongLong();
    c.siteid = args.value(4).toLongLong();
    c.ellen_sid = args.value(5).toLongLong();
    return c;
}

// A sheet value that does not convert to a number becomes 0, which the filters read as no
// restriction.
halozatsite_call halozatsite_call::of(const registry::registry_sheet& sheet, const QString& mode, qint64 ellen_sid)
{
    halozatsite_call c;
    c.mode = mode;
    c.container = sheet.session().container_path();
    c.pid_tulaj = sheet.ohalozat.value(QStringLiteral("pid_tulaj")).toLongLong();
    c.halozatid = sheet.ohalozat.value(QStringLiteral("halozatid")).toLongLong();
    c.siteid = sheet.osite.value(QStringLiteral("siteid")).toLongLong();
    c.ellen_sid = ellen_sid;
    return c;
}

// Spaces around the class are ignored but case counts: " FB " is a base station, "fb" is not.
bool base_station_class(const QString& osztaly)
{
    static const QStringList classes{QStringLiteral("FB"), QStringLiteral("FS"), QStringLiteral("FG"), QStringLiteral("FH")};
    return classes.contains(osztaly.trimmed());
}

// Pads only and does not cut: "123" at width 6 gives "000123", while "1234567" stays as it is.
QString zero_filled(const QString& typed, int width)
{
    return typed.trimmed().rightJustified(width, QLatin1Char('0'));
}

// The filter has to run first: start() searches the view, which is empty until visible_ is filled.
halozatsite_list::halozatsite_list(const halozatsite_call& call, QList<halozatsite_row> rows) : call_(call), rows_(std::move(rows))
{
    set_filter(scope::all, false);
    start();
}

// Rebuilds the view from all rows, so filters replace each other and do not add up. The indexes go
// in ascending, which keeps the order of the query.
void halozatsite_list::set_filter(scope s, bool base_only)
{
    visible_.clear();
    for (int i = 0; i < rows_.size(); ++i) {
        const halozatsite_row& r = rows_.at(i);
        // Without a stored network (id 0) this scope hides nothing; the owner scope below treats
        // an unknown owner in the same way.
        if (s == scope::own_network && call_.halozatid > 0 && r.halozatid != call_.halozatid)
            continue;
        if (s == scope::own_owner && call_.pid_tulaj > 0 && r.partnerid != call_.pid_tulaj)
            continue;
        // The class test applies on top of either scope, so a row has to pass both.
        if (base_only && !base_station_class(r.osztaly))
            continue;
        visible_.append(i);
    }
    current_ = visible_.isEmpty() ? -1 : 0;
}

// Looks for the starting row from coarse to fine: the owner, the network, then the station. If the
// owner or the network is not in the view, the first row stays current.
void halozatsite_list::start()
{
    qint64 owner = call_.pid_tulaj, network = call_.halozatid, station = call_.siteid;
    // A resolved link starts on its counter-station, in that station's network.
    if (link_mode() && call_.ellen_sid > 0) {
        // The counter-station is looked up among all rows to learn its owner and network. If it is
        // not there, the caller's owner and network stay, but the search below still asks for the
        // counter-station's id, finds nothing and ends on the first row.
        for (const halozatsite_row& r : std::as_const(rows_))
            if (r.siteid == call_.ellen_sid) {
                owner = r.partnerid;
                network = r.halozatid;
                break;
            }
        station = call_.ellen_sid;
    }
    // Gives a position in the view, not in rows_, so the result can go straight into current_.
    const auto find = [this](const std::function<bool(const halozatsite_row&)>& match) {
        for (int i = 0; i < count(); ++i)
            if (match(row(i)))
                return i;
        return -1;
    };
    current_ = count() > 0 ? 0 : -1;
    if (find([&](const halozatsite_row& r) { return r.partnerid == owner; }) < 0)
        return;
    const int at_network = find([&](const halozatsite_row& r) { return r.partnerid == owner && r.halozatid == network; });
    if (at_network < 0)
        return;
    // This is the network's first row, and it is the final answer in "Hal" or when no station is
    // known.
    current_ = at_network;
    if (network_mode() || station <= 0)
        return;
    const int at_station = find([&](const halozatsite_row& r) { return r.halozatid == network && r.siteid == station; });
    // A station that is missing from its network sends the list to the first row of the whole
    // view, not to the first row of the network.
    current_ = at_station >= 0 ? at_station : 0;
}

namespace {

// Only the filtered view is searched, so a code hidden by the filter counts as not found. With
// several matches the first in the view wins.
int first_of(const halozatsite_list& list, const std::function<bool(const halozatsite_row&)>& match)
{
    for (int i = 0; i < list.count(); ++i)
        if (match(list.row(i)))
            return i;
    return -1;
}

}  // namespace

// Returns the text the box should now show: the filled code even on a miss, the typed text
// untouched if it is blank.
QString halozatsite_list::seek_pkod(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return typed;
    const QString code = zero_filled(typed, 6);
    // A partner can have many rows. Without this test, leaving the box unchanged would throw the
    // user from the current row back to the partner's first one.
    if (code == pkod())
        return code;
    const int at = first_of(*this, [&](const halozatsite_row& r) { return r.partnerkod == code; });
    if (at < 0) {
        ui::status(msg_no_pkod, 2000, true);
        set_current(0);
        return code;
    }
    current_ = at;
    return code;
}

// The partner box is compared literally with the stored code, so it has to hold the filled value
// that seek_pkod returned, not the raw input.
QString halozatsite_list::seek_hkod(const QString& pkod_box, const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return typed;
    // A network code of digits is stored as six digits with leading zeros; others as typed.
    QString code = typed.trimmed();
    bool digits = !code.isEmpty();
    for (QChar c : code)
        digits = digits && c.isDigit();
    // "12" becomes "000012", while "12A" and numbers of six or more digits stay as typed.
    if (digits && code.size() < 6)
        code = zero_filled(code, 6);
    if (pkod() == pkod_box && hkod() == code)
        return code;
    const int at = first_of(*this, [&](const halozatsite_row& r) { return r.partnerkod == pkod_box && r.halozatkod == code; });
    if (at < 0) {
        set_current(0);
        ui::status(msg_no_hkod, 2000, true);
        return code;
    }
    current_ = at;
    return code;
}

// Station codes are filled to four places, "7" to "0007", and are looked up only within the given
// partner and network. Both boxes therefore have to hold their final codes first.
QString halozatsite_list::seek_akod(const QString& pkod_box, const QString& hkod_box, const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return typed;
    const QString code = zero_filled(typed, 4);
    if (pkod() == pkod_box && hkod() == hkod_box && akod() == code)
        return code;
    const int at = first_of(*this, [&](const halozatsite_row& r) {
        return r.partnerkod == pkod_box && r.halozatkod == hkod_box && r.allomaskod == code;
    });
    if (at < 0) {
        set_current(0);
        ui::status(msg_no_akod, 2000, true);
        return code;
    }
    current_ = at;
    return code;
}

// The mode decides which id is meant, so the caller has to read the number by the mode it opened
// the list with.
qint64 halozatsite_list::ok() const
{
    if (current_ < 0)
        return 0;
    return network_mode() ? row(current_).halozatid : row(current_).siteid;
}

// Outside "Hal" the inner join drops networks that have no station. In "Hal" the left join keeps
// them, and the subquery's limit holds each network to one row even if it has several stations.
result<QList<halozatsite_row>> read_halozatsite_rows(const db::database& db, const QString& mode)
{
    // A network's row in "Hal" shows its first station by station code, if any.
    const QString station_join = mode == QStringLiteral("Hal")
                                     ? QStringLiteral("LEFT JOIN site s ON s.siteid = (SELECT s2.siteid FROM site s2 WHERE s2.halozatid = h.halozatid "
                                                      "ORDER BY s2.allomaskod, s2.rowid LIMIT 1)")
                                     : QStringLiteral("JOIN site s ON s.halozatid = h.halozatid");
    // The ids in the ordering separate partners or networks that share a code, so the rows of one
    // network stay together. The columns are read below by position and have to keep this order.
    const QString sql = QStringLiteral("SELECT p.partnerid, p.partnerkod, p.nev, h.halozatid, h.halozatkod, h.okiratszam, "
                                       "s.siteid, s.allomaskod, s.allomasnev, s.eovx, s.eovy, s.osztaly, s.varos, s.utca "
                                       "FROM partner p JOIN halozat h ON h.pid_tulaj = p.partnerid %1 "
                                       "ORDER BY p.partnerkod, p.partnerid, h.halozatkod, h.okiratszam, h.halozatid, s.allomaskod, s.siteid")
                            .arg(station_join);
    auto q = db.exec(sql);
    if (!q)
        return result<QList<halozatsite_row>>::failure(db::statement_error(db, sql, q.error()));
    QList<halozatsite_row> rows;
    while (q->next()) {
        halozatsite_row r;
        r.partnerid = q->value(0).toLongLong();
        r.partnerkod = q->value(1).toString();
        r.nev = q->value(2).toString();
        r.halozatid = q->value(3).toLongLong();
        r.halozatkod = q->value(4).toString();
        r.okiratszam = q->value(5).toString();
        // For a network without a station this column is NULL, which converts to 0.
        r.siteid = q->value(6).toLongLong();
        r.allomaskod = q->value(7).toString();
        r.allomasnev = q->value(8).toString();
        r.eovx = q->value(9).toLongLong();
        r.eovy = q->value(10).toLongLong();
        r.osztaly = q->value(11).toString();
        r.varos = q->value(12).toString();
        r.utca = q->value(13).toString();
        rows.append(r);
    }
    // A read that stopped early is a failure, not a shorter list.
    if (q->lastError().isValid())
        return result<QList<halozatsite_row>>::failure(
            db::statement_error(db, sql, QStringLiteral("Adatbázis-hiba: %1").arg(q->lastError().text())));
    return rows;
}

// The rows hold their own values, so they stay usable after the local database object goes out of
// scope.
result<QList<halozatsite_row>> load_halozatsite_rows(const halozatsite_call& call)
{
    auto db = db::database::open(call.container, db::database::mode::existing);
    if (!db)
        return result<QList<halozatsite_row>>::failure(db.error());
    return read_halozatsite_rows(*db, call.mode);
}

result<sitekapcsolat_list> load_sitekapcsolat_list(const halozatsite_call& call)
{
    auto db = db::database::open(call.container, db::database::mode::existing);
    if (!db)
        return result<sitekapcsolat_list>::failure(db.error());
    return read_sitekapcsolat_list(*db, call.halozatid, call.pid_tulaj);
}

// The owner id is used only when there is no stored network. The query has no ordering of its own,
// because the sort comes after the last row read has been marked.
result<sitekapcsolat_list> read_sitekapcsolat_list(const db::database& db, qint64 halozatid, qint64 pid_tulaj)
{
    const bool whole_owner = halozatid <= 0;
    // Only one of two fixed column names is put into the text; the id itself is bound. COALESCE
    // covers networks whose partner is missing from the left join.
    const QString sql =
        QStringLiteral(
            "SELECT COALESCE(p.partnerkod, ''), COALESCE(h.halozatkod, ''), COALESCE(s.allomaskod, ''), "
            "COALESCE(s.allomasnev, ''), COALESCE(s.eovx, 0), COALESCE(s.eovy, 0), COALESCE(s.varos, ''), "
            "COALESCE(s.utca, ''), COALESCE(s.hazszam, ''), COALESCE(p.nev, ''), s.siteid "
            "FROM site s JOIN halozat h ON h.halozatid = s.halozatid LEFT JOIN partner p ON p.partnerid = h.pid_tulaj "
            "WHERE %1 = ?")
            .arg(whole_owner ? QStringLiteral("h.pid_tulaj") : QStringLiteral("h.halozatid"));
    auto q = db.exec(sql, {whole_owner ? pid_tulaj : halozatid});
    if (!q)
        return result<sitekapcsolat_list>::failure(db::statement_error(db, sql, q.error()));
    ui::status(QStringLiteral("Átmeneti adatbázis feltöltése..."), 2000);
    // Removes trailing spaces only; leading ones are kept. The codes need this because they are
    // joined into one search key below.
    const auto bare = [](QString t) {
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        return t;
    };
    QList<pick_entry> rows;
    while (q->next()) {
        pick_entry e;
        QStringList address;
        for (int i : {6, 7, 8})
            address << bare(q->value(i).toString());
        // The values have to follow the order of sitekapcsolat_fields, since the loop below pairs
        // the two by index.
        const QVariantList values{bare(q->value(0).toString()), bare(q->value(1).toString()),
            bare(q->value(2).toString()), q->value(3).toString(), q->value(4).toLongLong(), q->value(5).toLongLong(),
            address.join(QStringLiteral(", ")), q->value(9).toString(), q->value(10).toLongLong()};
        for (int i = 0; i < sitekapcsolat_fields.size(); ++i)
            e.fields.insert(sitekapcsolat_fields.at(i), values.at(i));
        e.key = q->value(10).toLongLong();
        // Codes "000123", "000004" and "0001" give "0001230000040001", so typing a partner code,
        // then a network code, narrows the list step by step.
        e.order_value = QString(values.at(0).toString() + values.at(1).toString() + values.at(2).toString());
        rows.append(e);
    }
    // A read that stopped early is a failure, not a shorter list.
    if (q->lastError().isValid())
        return result<sitekapcsolat_list>::failure(
            db::statement_error(db, sql, QStringLiteral("Adatbázis-hiba: %1").arg(q->lastError().text())));
    // The work table's last row in storage order is its last filled row.
    if (!rows.isEmpty())
        rows.last().last_stored = true;
    // Has to come after last_stored is set, since sorting moves that row away from the end. Equal
    // keys keep the order in which they were read.
    std::stable_sort(rows.begin(), rows.end(),
        [](const pick_entry& a, const pick_entry& b) { return a.order_value.toString() < b.order_value.toString(); });
    return sitekapcsolat_list{pick_list_model(sitekapcsolat_fields, std::move(rows), key_kind::text), whole_owner};
}

}  // namespace qaltin::station::picklists
