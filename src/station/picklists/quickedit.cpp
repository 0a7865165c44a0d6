/*
 * Follows one chosen row through the registry by its keys: a move sets one key, then small steps
 * derive the others with queries, each step building on keys that earlier ones have settled.
 * run_move() wraps the steps, since value() records a failed read instead of returning it, and
 * puts the old keys back after one. Under the restriction id_halozat_, the recorded network,
 * decides which stations a lookup may find, and it can differ from the network in keys_. Editing
 * is separate: write() checks and stores one value and leaves the keys alone.
 */
#include "station/picklists/quickedit.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

namespace qaltin::station::picklists {

// Each table's own key is in its read-only set, which write() relies on to keep keys unchanged.
// The set of `site` also holds `halozatid` and that of `frekvencia` holds `cellaid`, so no edit
// here moves a station to another network or a frequency to another cell.
const QList<quickedit_table>& quickedit_tables()
{
    static const QList<quickedit_table> tables{
        {QStringLiteral("halozat"), QStringLiteral("halozatid"), {QStringLiteral("halozatid"), QStringLiteral("qorappid")}},
        {QStringLiteral("partner"), QStringLiteral("partnerid"), {QStringLiteral("partnerid")}},
        {QStringLiteral("site"), QStringLiteral("siteid"), {QStringLiteral("halozatid"), QStringLiteral("siteid"), QStringLiteral("qorsiteid")}},
        {QStringLiteral("berendezes"), QStringLiteral("berid"), {QStringLiteral("berid")}},
        {QStringLiteral("cella"), QStringLiteral("cellaid"), {QStringLiteral("cellaid")}},
        {QStringLiteral("antenna"), QStringLiteral("antid"), {QStringLiteral("antid"), QStringLiteral("qorantid")}},
        {QStringLiteral("frekvencia"), QStringLiteral("frid"), {QStringLiteral("frid"), QStringLiteral("cellaid")}},
    };
    return tables;
}

namespace {

// The references a value may be changed to: field of a table → the table it names.
struct reference {
    QString table, field, target, target_key;
};
// The partner fields of `halozat` are not listed; write() knows them by their prefix `pid_`.
const QList<reference>& references()
{
    static const QList<reference> refs{
        {QStringLiteral("cella"), QStringLiteral("siteid"), QStringLiteral("site"), QStringLiteral("siteid")},
        {QStringLiteral("cella"), QStringLiteral("antid"), QStringLiteral("antenna"), QStringLiteral("antid")},
        {QStringLiteral("site"), QStringLiteral("berid"), QStringLiteral("berendezes"), QStringLiteral("berid")},
        {QStringLiteral("site"), QStringLiteral("pid_telephely"), QStringLiteral("partner"), QStringLiteral("partnerid")},
        {QStringLiteral("berendezes"), QStringLiteral("antid"), QStringLiteral("antenna"), QStringLiteral("antid")},
    };
    return refs;
}

}  // namespace

quickedit::quickedit(const registry_session& session, qint64 start_siteid) : session_(session)
{
    run_move([&] {
        const qint64 start = start_siteid > 0 ? value(QStringLiteral("SELECT siteid FROM site WHERE siteid = ?"), {start_siteid}) : 0;
        keys_.siteid = start > 0 ? start : value(QStringLiteral("SELECT siteid FROM site ORDER BY rowid DESC LIMIT 1"), {});
        // The station grid's steps from the start station, then the restriction.
        stations_network();
        owner();
        stations_first_cell();
        cell_and_equipment();
        id_halozat_ = keys_.halozatid;
    });
    // Set even when the first move failed; the keys and id_halozat_ are then back at 0.
    restricted_ = true;
}

qint64 quickedit::value(const QString& sql, const QVariantList& binds) const
{
    // After the first failure no further statement runs, so a move keeps its earliest error and
    // the steps need no checks of their own. The zeros they then put into the keys are dropped by
    // run_move().
    if (!failure_.isEmpty())
        return 0;
    const auto v = db::read_value(session_.db(), sql, binds, 0);
    if (!v) {
        failure_ = v.error();
        return 0;
    }
    return v->toLongLong();
}

// Steps work directly on keys_ and id_halozat_, so both are saved first and restored together; one
// without the other would restrict the stations to a network the user did not stay in. failure_ is
// cleared before and after, because a leftover text would make value() answer 0 without reading.
template <class Steps>
bool quickedit::run_move(Steps steps)
{
    const quickedit_keys keys = keys_;
    const qint64 network = id_halozat_;
    failure_.clear();
    steps();
    if (failure_.isEmpty())
        return true;
    keys_ = keys;
    id_halozat_ = network;
    tell_read_failure(failure_);
    failure_.clear();
    return false;
}

// Answers the id itself when the station is found, otherwise 0. The restricted form compares with
// id_halozat_, not with keys_.halozatid, so a move to another network has to record it first.
qint64 quickedit::station_or_none(qint64 siteid) const
{
    // Under the restriction only the recorded network's stations are found.
    if (restricted_)
        return value(QStringLiteral("SELECT siteid FROM site WHERE siteid = ? AND halozatid = ?"), {siteid, id_halozat_});
    return value(QStringLiteral("SELECT siteid FROM site WHERE siteid = ?"), {siteid});
}

void quickedit::first_station_of_network()
{
    // The station stays when it already belongs to the network. The test for 0 is needed because a
    // missing station answers 0 too, which would match an empty network key and pass for a hit.
    if (value(QStringLiteral("SELECT halozatid FROM site WHERE siteid = ?"), {keys_.siteid}) == keys_.halozatid && keys_.siteid != 0)
        return;
    const qint64 first = value(QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid LIMIT 1"), {keys_.halozatid});
    keys_.siteid = first ? station_or_none(first) : 0;
}

void quickedit::partners_first_network()
{
    if (value(QStringLiteral("SELECT pid_tulaj FROM halozat WHERE halozatid = ?"), {keys_.halozatid}) == keys_.partnerid && keys_.halozatid != 0)
        return;
    keys_.halozatid = value(QStringLiteral("SELECT halozatid FROM halozat WHERE pid_tulaj = ? ORDER BY halozatkod, okiratszam, rowid LIMIT 1"),
                            {keys_.partnerid});
}

void quickedit::stations_network()
{
    const qint64 net = value(QStringLiteral("SELECT halozatid FROM site WHERE siteid = ?"), {keys_.siteid});
    if (net == keys_.halozatid)
        return;
    // The second read turns an id without a row in `halozat` into 0: if the station names network
    // 12 and no such network is stored, the key becomes 0. owner(), cells_antenna() and
    // stations_equipment() look up their targets the same way.
    keys_.halozatid = value(QStringLiteral("SELECT halozatid FROM halozat WHERE halozatid = ?"), {net});
}

void quickedit::cells_station()
{
    const qint64 site = value(QStringLiteral("SELECT siteid FROM cella WHERE cellaid = ?"), {keys_.cellaid});
    if (site != keys_.siteid)
        keys_.siteid = station_or_none(site);
}

void quickedit::owner()
{
    const qint64 pid = value(QStringLiteral("SELECT pid_tulaj FROM halozat WHERE halozatid = ?"), {keys_.halozatid});
    if (pid != keys_.partnerid)
        keys_.partnerid = value(QStringLiteral("SELECT partnerid FROM partner WHERE partnerid = ?"), {pid});
}

void quickedit::stations_first_cell()
{
    // A cell that already belongs to the station stays current, so a move within the same station
    // row does not throw the cell grid back to its first cell.
    if (value(QStringLiteral("SELECT siteid FROM cella WHERE cellaid = ?"), {keys_.cellaid}) != keys_.siteid || keys_.cellaid == 0)
        keys_.cellaid = value(QStringLiteral("SELECT cellaid FROM cella WHERE siteid = ? ORDER BY rowid LIMIT 1"), {keys_.siteid});
}

void quickedit::cells_first_frequency()
{
    if (value(QStringLiteral("SELECT cellaid FROM frekvencia WHERE frid = ?"), {keys_.frid}) != keys_.cellaid || keys_.frid == 0)
        keys_.frid = value(QStringLiteral("SELECT frid FROM frekvencia WHERE cellaid = ? ORDER BY rowid LIMIT 1"), {keys_.cellaid});
}

void quickedit::cells_antenna()
{
    const qint64 ant = value(QStringLiteral("SELECT antid FROM cella WHERE cellaid = ?"), {keys_.cellaid});
    if (ant != keys_.antid)
        keys_.antid = value(QStringLiteral("SELECT antid FROM antenna WHERE antid = ?"), {ant});
}

void quickedit::stations_equipment()
{
    const qint64 ber = value(QStringLiteral("SELECT berid FROM site WHERE siteid = ?"), {keys_.siteid});
    if (ber != keys_.berid)
        keys_.berid = value(QStringLiteral("SELECT berid FROM berendezes WHERE berid = ?"), {ber});
}

// Runs after the steps that settle the station and the cell: frequency and antenna hang on
// keys_.cellaid, the equipment on keys_.siteid.
void quickedit::cell_and_equipment()
{
    cells_first_frequency();
    cells_antenna();
    stations_equipment();
}

bool quickedit::move_network(qint64 halozatid)
{
    if (halozatid == id_halozat_) {
        ui::status(msg_no_network_change);
        return true;
    }
    return run_move([&] {
        keys_.halozatid = halozatid;
        // Recorded before a station is looked for: with the restriction on, station_or_none()
        // would otherwise test the new network's first station against the old network and answer
        // 0.
        id_halozat_ = halozatid;
        first_station_of_network();
        owner();
        stations_first_cell();
        cell_and_equipment();
        id_halozat_ = keys_.halozatid;
    });
}

// id_halozat_ is left alone, so under the restriction the partner's network can become current
// without a station: with 7 recorded and 9 found, a station of 9 fails station_or_none() and
// siteid becomes 0.
bool quickedit::move_partner(qint64 partnerid)
{
    return run_move([&] {
        keys_.partnerid = partnerid;
        partners_first_network();
        first_station_of_network();
        stations_first_cell();
        cell_and_equipment();
    });
}

bool quickedit::move_station(qint64 siteid)
{
    return run_move([&] {
        id_halozat_ = keys_.halozatid;
        keys_.siteid = siteid;
        stations_network();
        owner();
        stations_first_cell();
        cell_and_equipment();
        // The recorded network follows the station, so later restricted lookups use the network
        // just entered.
        id_halozat_ = keys_.halozatid;
    });
}

bool quickedit::move_cell(qint64 cellaid)
{
    // stations_first_cell() is left out because the cell is the user's choice here. It could
    // replace that cell when the restriction has set siteid to 0.
    return run_move([&] {
        keys_.cellaid = cellaid;
        cells_station();
        stations_network();
        owner();
        cell_and_equipment();
    });
}

namespace {

const quickedit_table* editor_table(const QString& table)
{
    for (const quickedit_table& t : quickedit_tables())
        if (t.table == table)
            return &t;
    return nullptr;
}

}  // namespace

// A name that is not one of the editor's tables is no failure; the answer is an empty list.
result<QList<qint64>> quickedit::rows(const QString& table) const
{
    QString sql;
    QVariantList binds;
    if (table == QStringLiteral("site")) {
        sql = restricted_ ? QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? ORDER BY halozatid, allomaskod, rowid")
                          : QStringLiteral("SELECT siteid FROM site ORDER BY halozatid, allomaskod, rowid");
        if (restricted_)
            binds << id_halozat_;
    } else if (const quickedit_table* t = editor_table(table)) {
        sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(db::quote_identifier(t->key), db::quote_identifier(t->table));
    }
    QList<qint64> keys;
    if (sql.isEmpty())
        return keys;
    const auto read = db::read_all(session_.db(), sql, binds);
    if (!read)
        return result<QList<qint64>>::failure(read.error());
    for (const QVariantList& row : *read)
        keys << row.value(0).toLongLong();
    return keys;
}

result<QHash<qint64, QVariantMap>> quickedit::stored_rows(const QString& table) const
{
    QHash<qint64, QVariantMap> rows;
    const quickedit_table* t = editor_table(table);
    if (!t)
        return rows;
    const auto read = db::read_all_maps(session_.db(), QStringLiteral("SELECT * FROM %1").arg(db::quote_identifier(t->table)));
    if (!read)
        return result<QHash<qint64, QVariantMap>>::failure(read.error());
    for (const QVariantMap& row : *read)
        rows.insert(row.value(t->key).toLongLong(), row);
    return rows;
}

bool quickedit::write(const QString& table, qint64 key, const QString& field, const QVariant& value)
{
    if (!shell::check_modify_right(worker_))
        return false;
    const quickedit_table* t = editor_table(table);
    if (!t || t->read_only.contains(field)) {
        ui::status(QStringLiteral("Ez az oszlop nem módosítható!"), 2000, true);
        return false;
    }
    // A reference must name a stored row (0 leaves it empty where the field allows none).
    const qint64 id = value.toLongLong();
    for (const reference& r : references()) {
        // `halozat` has no entry in references(), so the first pass of the loop handles its
        // partner fields, whichever entry r is. Past the filter below, each path leaves the loop
        // or the method, so no field is checked twice.
        const bool names_partner = field.startsWith(QStringLiteral("pid_")) && table == QStringLiteral("halozat");
        if (!(names_partner || (r.table == table && r.field == field)))
            continue;
        const QString target = names_partner ? QStringLiteral("partner") : r.target;
        const QString target_key = names_partner ? QStringLiteral("partnerid") : r.target_key;
        // An id of 0 means no reference and skips the check, except for the station of a cell,
        // where 0 is looked up like any other id.
        const bool may_be_empty = !(table == QStringLiteral("cella") && field == QStringLiteral("siteid"));
        if (id == 0 && may_be_empty)
            break;
        // A reference that cannot be checked is not written.
        const auto there = session_.has_row(target, target_key, id);
        if (!there) {
            ui::message(QStringLiteral("A módosítás nem történt meg:") + QStringLiteral("\r\n") + there.error(), ui::msg_warning,
                        QStringLiteral("Figyelem"));
            return false;
        }
        if (*there)
            break;
        ui::message(QStringLiteral("A(z) %1 mezőbe írt %2 azonosítójú rekord nem létezik a(z) %3 táblában, a módosítás nem történt meg!")
                        .arg(field, value.toString(), target),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    const auto written = session_.db().update(session_.def(table), {{field, value}},
                                              QStringLiteral("%1 = ?").arg(db::quote_identifier(t->key)), {key});
    if (!written) {
        ui::message(QStringLiteral("A módosítás nem került be az adatbázisba:") + QStringLiteral("\r\n") + written.error(),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    // Reached only after a successful update, so a refused edit does not count as a change.
    changed_ = true;
    return true;
}

}  // namespace qaltin::station::picklists
