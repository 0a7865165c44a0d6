/*
 * Gathers, on reader threads, the rows stored for each network of a given list and hands them to a
 * single consumer in list order. Each reader builds a network in steps: the grouped rows first,
 * then the pattern kinds and the single-row answers, which are both looked up from those groups.
 * The finished network goes into that reader's own queue; next() visits the readers in the
 * rotation by which the networks were dealt out, so no sorting is needed. One mutex and one
 * condition variable serve the queues, the returned rows and the stop and done flags. The consumer
 * calls next() once for each network, and let_go() before the following next().
 */
#include "station/exchange/network_rows_ahead.h"

#include <algorithm>
#include <string_view>

namespace qaltin::station::exchange {

namespace {

// A field of a row read by its name. The rows of the thread are read on by the mapping, which
// keeps the places of the names it asks for in the rows' shared columns: the thread asks
// through the columns' own table, which nobody changes.
qint64 key_of(const exchange_row& r, std::string_view field) { return writer_rows::as_key(r.value(field)); }
const QVariant& value_of(const exchange_row& r, std::string_view field) { return r.value(field); }

}  // namespace

const QString& network_stations_sql()
{
    static const QString sql = QStringLiteral("SELECT rowid AS _rowid, * FROM station WHERE halozatid = ? ORDER BY rowid");
    return sql;
}

const QString& station_address_sql()
{
    // If several rows carry the same addressid, the one stored first wins.
    static const QString sql = QStringLiteral("SELECT * FROM address WHERE addressid = ? ORDER BY rowid LIMIT 1");
    return sql;
}

const QStringList& pattern_kinds()
{
    // The position is the bit number: HH is 1, VV is 2, HV is 4 and VH is 8. Reordering the list
    // changes the meaning of every mask built from it.
    static const QStringList kinds = {QStringLiteral("HH"), QStringLiteral("VV"), QStringLiteral("HV"), QStringLiteral("VH")};
    return kinds;
}

namespace ahead_sql {

const QString& address_row()
{
    // This text differs from station_address_sql() by its _rowid column, so answers to the two are
    // kept under different keys even for the same id.
    static const QString sql = QStringLiteral("SELECT rowid AS _rowid, * FROM address WHERE addressid = ? ORDER BY rowid LIMIT 1");
    return sql;
}

const QString& nested_addresses()
{
    static const QString sql = QStringLiteral("SELECT * FROM address WHERE unipartnerid = ? ORDER BY rowid");
    return sql;
}

const QString& billing_of_address()
{
    static const QString sql = QStringLiteral("SELECT * FROM billing_customer_data WHERE addressid = ? ORDER BY rowid LIMIT 1");
    return sql;
}

const QString& equipment_detail()
{
    static const QString sql = QStringLiteral("SELECT ed_equip_sn FROM equip_detail WHERE ed_txid = ? ORDER BY rowid LIMIT 1");
    return sql;
}

const QString& emission_of(bool tx)
{
    // The two texts name different columns, so a transmitter and a receiver with equal ids do not
    // share an answer.
    static const QString of_tx = QStringLiteral("SELECT * FROM equip_emission WHERE eqe_txid = ? ORDER BY rowid LIMIT 1");
    static const QString of_rx = QStringLiteral("SELECT * FROM equip_emission WHERE eqe_rxid = ? ORDER BY rowid LIMIT 1");
    return tx ? of_tx : of_rx;
}

const QString& spectrum_mask()
{
    static const QString sql = QStringLiteral("SELECT fide_spectrum_mask FROM filters WHERE filtersid = ? ORDER BY rowid LIMIT 1");
    return sql;
}

const QString& paired_frequencies()
{
    // The terms of the station-and-pair tag, so that the tag finds the rows.
    static const QString sql = QStringLiteral("SELECT rowid AS _rowid, efl_freq FROM frequency WHERE printf('%10d', siteid) = "
                                              "printf('%10d', ?) AND related = ? ORDER BY rowid");
    return sql;
}

const QString& coordinated_frequencies()
{
    static const QString sql = QStringLiteral("SELECT * FROM coordinated_frequency WHERE frekvenciaid = ? ORDER BY rowid");
    return sql;
}

}  // namespace ahead_sql

QString answer_key(const QString& sql, const QVariantList& binds)
{
    QString key = sql;
    for (const QVariant& v : binds) {
        key += u'\x1f';
        // The type is part of the key: a qint64 7 adds "4:7" after the separator, while the text
        // "7" has another type number. A lookup must therefore bind the same types as the read
        // did, not merely equal values.
        key += QString::number(v.typeId());
        // A missing value, and a text that is none, are not the empty text.
        if (v.isNull() || (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull()))
            key += u'\x1e';
        else
            key += u':' + v.toString();
    }
    return key;
}

namespace {

// The mapping's reads of single rows for the network, made here with the statements and the
// values the mapping binds, and kept by their key; a read that fails is left to the mapping.
void read_answers(const db::database& db, const QVariant& network, network_rows& into)
{
    // Gives the rows for a statement and its values, reading them only if the key is new; nullptr
    // after a failed read. The pointer leads into the answers hash, so it holds only until the
    // next insertion.
    const auto answer = [&](const char* table, const QString& sql, const QVariantList& binds) -> const QList<exchange_row>* {
        const QString key = answer_key(sql, binds);
        if (const auto it = into.answers.constFind(key); it != into.answers.cend())
            return &*it;
        auto rows = writer_rows::records(db, QString::fromLatin1(table), sql, binds);
        // A read that finds no rows is stored as an empty list, which tells "nothing there" from
        // "not read"; a failed read leaves no entry.
        return rows ? &*into.answers.insert(key, std::move(*rows)) : nullptr;
    };
    // The network's partners: the address of each role, with the addresses under it and its billing row.
    auto roles = writer_rows::records(db, QStringLiteral("application"),
                                      QStringLiteral("SELECT adrid_tulajdonos, adrid_uzemelteto, adrid_fizeto, adrid_bekuldo, "
                                                     "adrid_ugyintezo, adrid_tervezo FROM application WHERE halozatid = ?"),
                                      {network});
    // With no application row, or more than one, no partner answers are prepared; the failure of
    // this read is not reported either.
    if (roles && roles->size() == 1)
        for (const char* role : {"adrid_tulajdonos", "adrid_uzemelteto", "adrid_fizeto", "adrid_bekuldo", "adrid_ugyintezo", "adrid_tervezo"})
            if (const qint64 id = key_of(roles->at(0), role); id > 0)
                if (const auto* address = answer("address", ahead_sql::address_row(), {id}); address && !address->isEmpty()) {
                    // A copy is taken because the calls below insert into the hash that `address`
                    // points into, and growth can move its entries.
                    const exchange_row a = address->at(0);
                    // The number only decides whether to ask. What is bound is the value as
                    // stored, so its own type enters the key.
                    if (key_of(a, "unipartnerid") > 0)
                        answer("address", ahead_sql::nested_addresses(), {value_of(a, "unipartnerid")});
                    answer("billing_customer_data", ahead_sql::billing_of_address(), {value_of(a, "addressid")});
                }
    // as_const keeps the loop from detaching the shared containers, which would copy them.
    for (const QList<exchange_row>& group : std::as_const(into.transmitters))
        for (const exchange_row& tx : group) {
            answer("equip_detail", ahead_sql::equipment_detail(), {value_of(tx, "transmitterid")});
            answer("equip_emission", ahead_sql::emission_of(true), {value_of(tx, "transmitterid")});
            if (key_of(tx, "filtersid") > 0)
                answer("filters", ahead_sql::spectrum_mask(), {value_of(tx, "filtersid")});
        }
    for (const QList<exchange_row>& group : std::as_const(into.receivers))
        for (const exchange_row& rx : group)
            answer("equip_emission", ahead_sql::emission_of(false), {value_of(rx, "receiverid")});
    for (const QList<exchange_row>& group : std::as_const(into.transmitted))
        for (const exchange_row& f : group) {
            // The related value is bound as text, after the siteid, in the order of the
            // statement's two placeholders.
            if (const QString related = writer_rows::as_text(value_of(f, "related")); !related.isEmpty())
                answer("frequency", ahead_sql::paired_frequencies(), {value_of(f, "siteid"), related});
            answer("coordinated_frequency", ahead_sql::coordinated_frequencies(), {value_of(f, "frekvenciaid")});
            // This shares its statement and key type with the partner roles, so an address that is
            // both a partner's and a provider's is read once.
            if (const qint64 provider = key_of(f, "adrid_musorszolg"); provider > 0)
                answer("address", ahead_sql::address_row(), {provider});
        }
}

// The kinds of pattern of the antennas the network's equipment names, as a read of all the
// file's patterns finds them: the rows of a whole-number antenna, by the letters of their type.
QString read_pattern_kinds(const db::database& db, network_rows& into)
{
    const QString sql = QStringLiteral("SELECT eap_type FROM antenna_pattern WHERE antennaid = ? AND typeof(antennaid) = 'integer'");
    for (const auto* groups : {&into.transmitters, &into.receivers})
        for (const QList<exchange_row>& group : *groups)
            for (const exchange_row& r : group) {
                const qint64 id = key_of(r, "antennaid");
                // An antenna used by several transmitters or receivers is read once, and an id of
                // zero or less is passed over.
                if (id <= 0 || into.pattern_kinds.contains(id))
                    continue;
                quint8 bits = 0;
                const outcome read = db.read(sql, {id}, [&](const db::row_view& q) {
                    // Types outside the list give -1 and are ignored. Rows of HH and HV set bits 0
                    // and 2, so the mask becomes 1 + 4 = 5; repeated rows change nothing.
                    if (const qsizetype kind = pattern_kinds().indexOf(q.value(0).toString()); kind >= 0)
                        bits |= quint8(1u << kind);
                });
                if (!read)
                    return read.error();
                // Stored even when the mask is 0, so that an antenna without patterns is known as
                // such and not as unread.
                into.pattern_kinds.insert(id, bits);
            }
    // Set only after the whole walk: an early return leaves it false although some antennas may
    // already be in the hash.
    into.pattern_kinds_read = true;
    return QString();
}

}  // namespace

QString read_network_groups(const db::database& db, const QVariant& network, network_rows& into)
{
    const QString stations = QStringLiteral("SELECT siteid FROM station WHERE halozatid = ?");
    const QString transmitters = QStringLiteral("SELECT transmitterid FROM transmitter WHERE siteid IN (%1)").arg(stations);
    const QString receivers = QStringLiteral("SELECT receiverid FROM receiver WHERE siteid IN (%1)").arg(stations);
    // However deeply the subqueries nest, each finished statement holds a single placeholder, the
    // one in `stations`, so this one value serves all five reads.
    const QVariantList binds = {network};
    // Each group is put in the order of its rowids here: an ORDER BY would have the engine
    // sort the whole rows.
    const auto grouped = [&](const QString& table, const QString& where, std::string_view by, QHash<qint64, QList<exchange_row>>& groups) {
        // Clearing first keeps a second call on the same object from doubling the rows.
        groups.clear();
        const QString sql = QStringLiteral("SELECT rowid AS _rowid, * FROM %1 WHERE %2").arg(table, where);
        auto rows = writer_rows::records(db, table, sql, binds);
        if (!rows)
            return rows.error();
        for (const exchange_row& r : *rows)
            groups[key_of(r, by)].append(r);
        // The sort relies on the _rowid alias selected above.
        for (QList<exchange_row>& group : groups)
            std::stable_sort(group.begin(), group.end(),
                             [](const exchange_row& x, const exchange_row& y) { return key_of(x, "_rowid") < key_of(y, "_rowid"); });
        return QString();
    };
    const struct {
        const char* table;
        QString where;
        std::string_view by;
        // A reference, so that the rows land directly in the caller's object.
        QHash<qint64, QList<exchange_row>>& into;
    } reads[] = {{"transmitter", QStringLiteral("siteid IN (%1)").arg(stations), "siteid", into.transmitters},
                 {"receiver", QStringLiteral("siteid IN (%1)").arg(stations), "siteid", into.receivers},
                 {"eff_height", QStringLiteral("siteid IN (%1)").arg(stations), "siteid", into.heights},
                 {"frequency", QStringLiteral("transmitterid IN (%1)").arg(transmitters), "transmitterid", into.transmitted},
                 {"frequency", QStringLiteral("receiverid IN (%1)").arg(receivers), "receiverid", into.received}};
    // The first failure ends the loop, leaving the earlier groups filled and the later ones
    // untouched.
    for (const auto& g : reads)
        if (const QString error = grouped(QString::fromLatin1(g.table), g.where, g.by, g.into); !error.isEmpty())
            return error;
    return QString();
}

network_rows_ahead::network_rows_ahead(const QString& database_file, QVariantList networks, int ahead, int threads)
    : file_(database_file), networks_(std::move(networks))
{
    // clamp needs an upper bound of at least 1, so this comes first.
    ahead = std::max(ahead, 1);
    const int count = std::clamp(threads, 1, ahead);
    // Rounded down: 8 ahead on 2 threads gives 4 each, 8 on 3 gives 2 each, 6 in all. As count
    // never exceeds ahead, the share is at least 1; with 0 a reader would wait for room that never
    // comes.
    each_ahead_ = ahead / count;
    // Every reader is in place before the first thread looks at the others' neighbours.
    readers_ = std::vector<reader>(size_t(count));
    // Each thread keeps a reference to its element and reads the vector's size, so readers_ must
    // not be resized from here on.
    for (int i = 0; i < count; ++i)
        readers_[size_t(i)].thread = std::thread([this, i] { run(readers_[size_t(i)], i); });
}

network_rows_ahead::~network_rows_ahead()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that a reader between testing the condition and going to sleep
        // cannot miss it.
        stop_ = true;
    }
    changed_.notify_all();
    // A reader looks at stop_ only between networks, so the join may last as long as the network
    // in hand takes.
    for (reader& r : readers_)
        r.thread.join();
}

void network_rows_ahead::run(reader& self, qsizetype first)
{
    // The connection is opened, used and closed on this thread.
    auto db = db::database::open_apart(file_);
    // With two readers the second takes places 1, 3, 5 and so on. If the database did not open,
    // the loop is skipped and the reader goes straight to done, which frees a waiting next().
    for (qsizetype i = first; db && i < networks_.size(); i += qsizetype(readers_.size())) {
        std::vector<network_rows> finished;
        {
            std::unique_lock lock(mutex_);
            // The network about to be read is not yet in ready, so testing for less than
            // each_ahead_ makes that number the most a reader has finished and waiting.
            changed_.wait(lock, [&] { return stop_ || qsizetype(self.ready.size()) < each_ahead_; });
            if (stop_)
                break;
            finished.swap(self.done_with);
        }
        // Freed after the lock is released, so that a large release does not hold up the other
        // threads.
        finished.clear();
        read_network r;
        r.network = networks_.at(i);
        // The order matters: the pattern kinds are found through the transmitters and receivers
        // that the first call fills.
        r.ok = read_network_groups(*db, r.network, r.rows).isEmpty() && read_pattern_kinds(*db, r.rows).isEmpty();
        if (r.ok) {
            auto stations = writer_rows::records(*db, QStringLiteral("station"), network_stations_sql(), {r.network});
            r.ok = bool(stations);
            if (stations)
                r.rows.stations = std::move(*stations);
        }
        for (qsizetype s = 0; r.ok && s < r.rows.stations.size(); ++s) {
            const qint64 id = key_of(r.rows.stations.at(s), "adrid_telephelycim");
            // Stations that share a site address cause one read.
            if (id <= 0 || r.rows.addresses.contains(id))
                continue;
            auto address = writer_rows::records(*db, QStringLiteral("address"), station_address_sql(), {id});
            r.ok = bool(address);
            // value(0) of an empty list is an empty row, so an id with no stored address still
            // gets an entry.
            if (address)
                r.rows.addresses.insert(id, address->value(0));
        }
        // Failures in here do not touch r.ok: the network is still handed over, with fewer
        // answers.
        if (r.ok)
            read_answers(*db, r.network, r.rows);
        const bool ok = r.ok;
        {
            std::lock_guard lock(mutex_);
            // A failed network is queued too, so that next() finds its place taken and does not
            // wait for it.
            self.ready.push_back(std::move(r));
        }
        changed_.notify_all();
        if (!ok)
            break;  // the mapping reads this network itself, and the rest
    }
    std::vector<network_rows> finished;
    {
        std::lock_guard lock(mutex_);
        // Set under the same lock as the last swap: let_go() either adds its rows before this and
        // they are freed here, or sees done and frees them itself.
        self.done = true;
        finished.swap(self.done_with);
    }
    changed_.notify_all();
}

void network_rows_ahead::let_go(network_rows&& rows)
{
    {
        std::lock_guard lock(mutex_);
        if (last_from_ >= 0 && !readers_[size_t(last_from_)].done) {
            // No wake-up is sent; the reader collects the list before its next network or at its
            // end.
            readers_[size_t(last_from_)].done_with.push_back(std::move(rows));
            return;
        }
    }
    rows = network_rows();  // after its thread's end, here
}

std::optional<network_rows> network_rows_ahead::next(const QVariant& network)
{
    std::unique_lock lock(mutex_);
    // The turn advances on each call, even one that gives nothing, so the caller must ask for
    // every network in list order, including those it then reads itself. With two readers the
    // fourth call goes to the second reader, for place 3.
    const int from = int(taken_++ % qsizetype(readers_.size()));
    reader& r = readers_[size_t(from)];
    changed_.wait(lock, [&] { return !r.ready.empty() || r.done; });
    last_from_ = -1;
    // After the wait an empty queue means the reader is done and will deliver nothing more.
    if (r.ready.empty())
        return std::nullopt;
    read_network got = std::move(r.ready.front());
    r.ready.pop_front();
    lock.unlock();
    // The readers share the condition variable, so all are woken; waking just one might miss the
    // reader that now has room.
    changed_.notify_all();
    // Rows of a failed or a different network are dropped, and last_from_ stays -1.
    if (!got.ok || got.network != network)
        return std::nullopt;
    // Written without the lock, since the readers do not use it; next() and let_go() must
    // therefore be called from one thread.
    last_from_ = from;
    return std::move(got.rows);
}

}  // namespace qaltin::station::exchange
