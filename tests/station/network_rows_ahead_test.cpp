// The networks' rows read on threads of their own: each network handed over whole and in its
// order, the same rows the mapping's own reads give, rows let go while the threads read on,
// the kinds of pattern of the antennas they name, the answers of the mapping's reads of single
// rows, and a thread that cannot read, or is stopped while it waits, handing over nothing wrong.

#include "station/exchange/exchange_database.h"
#include "station/exchange/network_rows_ahead.h"

#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

constexpr int networks = 24;

// Rows as text, group by group, keys in order: what the two reads must agree on.
QString shown(const network_rows& n)
{
    const auto row = [](const exchange_row& r, const char* a, const char* b) -> QString {
        return QString::number(writer_rows::key(r, a)) + u'/' + QString::number(writer_rows::key(r, b)) + u' ';
    };
    const auto groups = [&](const QHash<qint64, QList<exchange_row>>& g, const char* a, const char* b) -> QString {
        QList<qint64> keys = g.keys();
        std::sort(keys.begin(), keys.end());
        QString out;
        for (const qint64 k : keys) {
            out += QString::number(k) + u':';
            for (const exchange_row& r : g.value(k))
                out += row(r, a, b);
        }
        return out + u'|';
    };
    QString out;
    for (const exchange_row& s : n.stations)
        out += row(s, "siteid", "adrid_telephelycim");
    QList<qint64> ids = n.addresses.keys();
    std::sort(ids.begin(), ids.end());
    out += u'|';
    for (const qint64 id : ids)
        out += row(n.addresses.value(id), "addressid", "siteid");
    return out + u'|' + groups(n.transmitters, "transmitterid", "siteid") + groups(n.receivers, "receiverid", "siteid") +
           groups(n.heights, "siteid", "_rowid") + groups(n.transmitted, "frekvenciaid", "transmitterid") +
           groups(n.received, "frekvenciaid", "receiverid");
}

class NetworkRowsAhead : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        auto made = qev_create_spexch_dbc(dir_.path());
        ASSERT_TRUE(made) << made.error().toStdString();
        db_ = *made;
        ASSERT_TRUE(db_.begin());
        // Networks of two to four stations, each with a transmitter and a receiver of two
        // frequencies; the stations of a network share one site address. The rows of a
        // network are not stored together, and not in the order of their keys.
        qint64 site = 0, unit = 0, frequency = 0;
        for (int n = networks; n >= 1; --n)
            for (int s = 0; s < 2 + n % 3; ++s) {
                ++site;
                ASSERT_TRUE(run("INSERT INTO station (halozatid, siteid, adrid_telephelycim) VALUES (?, ?, ?)", {n, site, 1000 + n}));
                ASSERT_TRUE(run("INSERT INTO eff_height (siteid) VALUES (?)", {site}));
                const qint64 tx = ++unit, rx = ++unit;
                ASSERT_TRUE(run("INSERT INTO transmitter (transmitterid, siteid) VALUES (?, ?)", {tx, site}));
                ASSERT_TRUE(run("INSERT INTO receiver (receiverid, siteid) VALUES (?, ?)", {rx, site}));
                for (int f = 0; f < 2; ++f) {
                    ASSERT_TRUE(run("INSERT INTO frequency (frekvenciaid, transmitterid, siteid) VALUES (?, ?, ?)", {++frequency, tx, site}));
                    ASSERT_TRUE(run("INSERT INTO frequency (frekvenciaid, receiverid, siteid) VALUES (?, ?, ?)", {++frequency, rx, site}));
                }
            }
        for (int n = 1; n <= networks; ++n)
            ASSERT_TRUE(run("INSERT INTO address (addressid, siteid) VALUES (?, ?)", {1000 + n, n}));
        ASSERT_TRUE(db_.commit());
    }

    bool run(const char* sql, const QVariantList& binds) { return bool(db_.exec(QString::fromLatin1(sql), binds)); }

    // The rows of a network as the mapping reads them itself.
    QString read_here(const QVariant& network)
    {
        network_rows n;
        EXPECT_EQ(read_network_groups(db_, network, n), QString());
        auto stations = writer_rows::records(db_, QStringLiteral("station"), network_stations_sql(), {network});
        EXPECT_TRUE(stations);
        n.stations = *stations;
        for (const exchange_row& s : n.stations) {
            auto a = writer_rows::records(db_, QStringLiteral("address"), station_address_sql(), {writer_rows::key(s, "adrid_telephelycim")});
            EXPECT_TRUE(a);
            n.addresses.insert(writer_rows::key(s, "adrid_telephelycim"), a->value(0));
        }
        return shown(n);
    }

    static QVariantList all_networks()
    {
        QVariantList keys;
        for (int n = 1; n <= networks; ++n)
            keys.append(qint64(n));
        return keys;
    }

    QTemporaryDir dir_;
    db::database db_;
};

TEST_F(NetworkRowsAhead, HandsOverEveryNetworkAsTheMappingWouldReadIt)
{
    // One network ahead and several, on one thread and on several that take the networks in
    // turn: a thread waits for the mapping, or reads on while the mapping lets go of the rows
    // it is done with; the rows come in the networks' order all the same.
    const struct {
        int ahead, threads;
    } cases[] = {{1, 1}, {8, 1}, {1, 2}, {8, 2}, {7, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ahead << " ahead, " << c.threads << " threads");
        network_rows_ahead reader(db_.path(), all_networks(), c.ahead, c.threads);
        network_rows current;
        for (const QVariant& n : all_networks()) {
            reader.let_go(std::move(current));
            std::optional<network_rows> rows = reader.next(n);
            ASSERT_TRUE(rows) << n.toLongLong();
            EXPECT_EQ(rows->stations.size(), 2 + n.toInt() % 3);
            EXPECT_EQ(shown(*rows), read_here(n)) << n.toLongLong();
            current = std::move(*rows);
        }
        reader.let_go(std::move(current));
        EXPECT_FALSE(reader.next(qint64(networks + 1)));  // none is left
    }
}

TEST_F(NetworkRowsAhead, AnotherNetworkThanTheNextOrAReadThatFailsHandsOverNothing)
{
    {
        network_rows_ahead reader(db_.path(), all_networks(), 2);
        EXPECT_TRUE(reader.next(qint64(1)));
        EXPECT_FALSE(reader.next(qint64(3)));  // the thread read 2 next
    }
    // A table the thread cannot read: nothing is handed over, and the thread ends.
    ASSERT_TRUE(db_.drop_table(QStringLiteral("eff_height")));
    network_rows_ahead reader(db_.path(), all_networks(), 2);
    EXPECT_FALSE(reader.next(qint64(1)));
    EXPECT_FALSE(reader.next(qint64(2)));
}

TEST_F(NetworkRowsAhead, StopsWhileItWaitsOrReadsWithRowsStillToLetGo)
{
    // The mapping ends early: the thread is stopped with networks still to read and rows
    // handed back that it has not freed yet.
    for (const int threads : {1, 2})
    for (const int taken : {0, 1, 5}) {
        SCOPED_TRACE(testing::Message() << taken << " taken, " << threads << " threads");
        network_rows_ahead reader(db_.path(), all_networks(), threads, threads);
        for (int n = 1; n <= taken; ++n) {
            std::optional<network_rows> rows = reader.next(qint64(n));
            ASSERT_TRUE(rows);
            reader.let_go(std::move(*rows));
        }
    }
}

// The kinds of pattern handed over with a network are those a read of all the file's patterns
// gives each antenna its equipment names: one bit a kind (HH, VV, HV, VH), none for another
// type, an antenna given as text, or one without patterns; a pattern stored far from its
// antenna counts as well.
TEST_F(NetworkRowsAhead, HandsOverTheKindsOfPatternOfTheAntennasItsEquipmentNames)
{
    ASSERT_TRUE(db_.begin());
    // Every transmitter names antenna 100 + its key, every receiver an antenna of the
    // transmitter of its site, so that two units share one.
    ASSERT_TRUE(run("UPDATE transmitter SET antennaid = 100 + transmitterid", {}));
    ASSERT_TRUE(run("UPDATE receiver SET antennaid = 100 + receiverid - 1 WHERE receiverid % 4 = 0", {}));
    ASSERT_TRUE(run("UPDATE receiver SET antennaid = 500 + receiverid WHERE receiverid % 4 <> 0", {}));
    const QStringList types = {"HH", "VV", "HV", "VH", "XX", "hh", "HH "};
    int type = 0;
    for (qint64 unit = 1; unit <= 200; unit += 3)
        for (int p = 0; p < 1 + unit % 3; ++p)
            ASSERT_TRUE(run("INSERT INTO antenna_pattern (antennaid, eap_type, eap_angle) VALUES (?, ?, ?)",
                            {100 + unit, types.at(type++ % types.size()), p * 10}));
    ASSERT_TRUE(run("INSERT INTO antenna_pattern (antennaid, eap_type) VALUES ('101a', 'VV')", {}));  // an antenna given as text
    ASSERT_TRUE(run("INSERT INTO antenna_pattern (antennaid, eap_type) VALUES (101, 'VH')", {}));    // stored apart from its others
    ASSERT_TRUE(db_.commit());

    QHash<qint64, quint8> whole_file;
    ASSERT_TRUE(db_.read("SELECT antennaid, eap_type FROM antenna_pattern WHERE typeof(antennaid) = 'integer'", {},
                         [&](const db::row_view& q) {
                             if (const qsizetype kind = pattern_kinds().indexOf(q.value(1).toString()); kind >= 0)
                                 whole_file[q.value(0).toLongLong()] |= quint8(1u << kind);
                         }));
    int antennas = 0, with_kinds = 0;
    network_rows_ahead reader(db_.path(), all_networks(), 3);
    for (const QVariant& n : all_networks()) {
        std::optional<network_rows> rows = reader.next(n);
        ASSERT_TRUE(rows) << n.toLongLong();
        EXPECT_TRUE(rows->pattern_kinds_read);
        QSet<qint64> named;
        for (const auto* groups : {&rows->transmitters, &rows->receivers})
            for (const QList<exchange_row>& group : *groups)
                for (const exchange_row& r : group)
                    named.insert(writer_rows::key(r, "antennaid"));
        EXPECT_EQ(QSet<qint64>(rows->pattern_kinds.keyBegin(), rows->pattern_kinds.keyEnd()), named) << n.toLongLong();
        for (auto it = rows->pattern_kinds.cbegin(); it != rows->pattern_kinds.cend(); ++it) {
            EXPECT_EQ(it.value(), whole_file.value(it.key())) << it.key();
            ++antennas;
            with_kinds += it.value() != 0;
        }
    }
    EXPECT_GE(with_kinds, 5);
    EXPECT_GE(antennas - with_kinds, 5);
    EXPECT_EQ(whole_file.value(101), quint8(1u << 0 | 1u << 1 | 1u << 3));  // HH and VV in its first rows, VH apart

    // The mapping reads a network itself without them.
    network_rows own;
    EXPECT_EQ(read_network_groups(db_, qint64(1), own), QString());
    EXPECT_FALSE(own.pattern_kinds_read);
    EXPECT_TRUE(own.pattern_kinds.isEmpty());
}

TEST_F(NetworkRowsAhead, PatternsThatCannotBeReadHandOverNothing)
{
    ASSERT_TRUE(run("UPDATE transmitter SET antennaid = 100 + transmitterid", {}));
    ASSERT_TRUE(db_.drop_table(QStringLiteral("antenna_pattern")));
    network_rows_ahead reader(db_.path(), all_networks(), 2);
    EXPECT_FALSE(reader.next(qint64(1)));
    EXPECT_FALSE(reader.next(qint64(2)));
}

}  // namespace

namespace {

// The fields of rows as text, each value with its type: what an answer and a read must agree on.
QString fields_of(const QList<exchange_row>& rows, std::initializer_list<std::string_view> fields)
{
    QString out;
    for (const exchange_row& r : rows) {
        for (const std::string_view f : fields)
            out += QString::fromLatin1(r.value(f).metaType().name()) + u'=' + r.value(f).toString() + u' ';
        out += u'|';
    }
    return out;
}

}  // namespace

// The mapping's reads of single rows (a network's partner addresses with their nested and
// billing rows, a transmitter's serial number, emission and mask, a receiver's emission, the
// frequencies of a pair, a programme provider) are answered with the rows its own statement
// and values would read, found by the values as the mapping binds them; a read it would find
// nothing for is answered with nothing too.
TEST_F(NetworkRowsAhead, AnswersTheMappingsReadsOfSingleRowsAsItsOwnReadsWould)
{
    ASSERT_TRUE(db_.begin());
    for (int n = 1; n <= networks; ++n) {
        // The payer's address is not stored: its read finds no row.
        ASSERT_TRUE(run("INSERT INTO application (halozatid, adrid_tulajdonos, adrid_fizeto) VALUES (?, ?, ?)", {n, 2000 + n, 3000 + n}));
        ASSERT_TRUE(run("INSERT INTO address (addressid, ad_company, unipartnerid) VALUES (?, ?, ?)",
                        {2000 + n, QStringLiteral("Kft. %1").arg(n), n % 2 ? QVariant() : QVariant(4000 + n)}));
        ASSERT_TRUE(run("INSERT INTO address (addressid, ad_type, unipartnerid) VALUES (?, 'U', ?)", {5000 + n, 4000 + n}));
        ASSERT_TRUE(run("INSERT INTO billing_customer_data (addressid, bic_bank_account) VALUES (?, ?)", {2000 + n, QStringLiteral("1177-%1").arg(n)}));
    }
    ASSERT_TRUE(run("UPDATE transmitter SET filtersid = transmitterid WHERE transmitterid % 3 <> 0", {}));
    ASSERT_TRUE(run("INSERT INTO filters (filtersid, fide_spectrum_mask) SELECT filtersid, 'M' || filtersid FROM transmitter "
                    "WHERE filtersid IS NOT NULL AND transmitterid % 5 <> 0", {}));
    // Two serial numbers for some transmitters (the first is read), an emission for some units.
    ASSERT_TRUE(run("INSERT INTO equip_detail (ed_txid, ed_equip_sn) SELECT transmitterid, 'SN' || transmitterid FROM transmitter", {}));
    ASSERT_TRUE(run("INSERT INTO equip_detail (ed_txid, ed_equip_sn) SELECT transmitterid, 'X' FROM transmitter WHERE transmitterid % 4 = 1", {}));
    ASSERT_TRUE(run("INSERT INTO equip_emission (eqe_txid, eqe_emi_carrier1) SELECT transmitterid, 'E' || transmitterid FROM transmitter "
                    "WHERE transmitterid % 3 = 1", {}));
    ASSERT_TRUE(run("INSERT INTO equip_emission (eqe_rxid, eqe_emi_carrier1) SELECT receiverid, 'R' || receiverid FROM receiver "
                    "WHERE receiverid % 4 = 2", {}));
    // The two frequencies of a transmitter make a pair; every other one names a provider.
    ASSERT_TRUE(run("UPDATE frequency SET related = 'P' || transmitterid WHERE transmitterid IS NOT NULL", {}));
    ASSERT_TRUE(run("UPDATE frequency SET adrid_musorszolg = 2000 + frekvenciaid % 7 WHERE frekvenciaid % 2 = 1", {}));
    ASSERT_TRUE(run("INSERT INTO coordinated_frequency (frekvenciaid, cof_country) SELECT frekvenciaid, 'HNG' FROM frequency "
                    "WHERE frekvenciaid % 3 = 0", {}));
    ASSERT_TRUE(db_.commit());

    int answered = 0, empty = 0;
    const auto expect_answer = [&](const network_rows& rows, const QString& sql, const QVariantList& binds,
                                   std::initializer_list<std::string_view> fields) {
        const auto it = rows.answers.constFind(answer_key(sql, binds));
        ASSERT_NE(it, rows.answers.cend()) << sql.toStdString();
        const auto here = writer_rows::records(db_, QStringLiteral("t"), sql, binds);
        ASSERT_TRUE(here);
        EXPECT_EQ(fields_of(*it, fields), fields_of(*here, fields)) << sql.toStdString();
        ++answered;
        empty += here->isEmpty();
    };
    network_rows_ahead reader(db_.path(), all_networks(), 4);
    for (const QVariant& n : all_networks()) {
        std::optional<network_rows> rows = reader.next(n);
        ASSERT_TRUE(rows) << n.toLongLong();
        // The partners' addresses, bound as the mapping binds them: the network's keys.
        for (const qint64 id : {qint64(2000 + n.toInt()), qint64(3000 + n.toInt())})
            expect_answer(*rows, ahead_sql::address_row(), {id}, {"_rowid", "addressid", "ad_company", "unipartnerid"});
        const auto owner = writer_rows::records(db_, QStringLiteral("address"), ahead_sql::address_row(), {qint64(2000 + n.toInt())});
        ASSERT_TRUE(owner && owner->size() == 1);
        if (writer_rows::key(owner->at(0), "unipartnerid") > 0)
            expect_answer(*rows, ahead_sql::nested_addresses(), {owner->at(0).value("unipartnerid")}, {"addressid", "ad_type"});
        expect_answer(*rows, ahead_sql::billing_of_address(), {owner->at(0).value("addressid")}, {"bic_bank_account"});
        for (const QList<exchange_row>& group : std::as_const(rows->transmitters))
            for (const exchange_row& tx : group) {
                expect_answer(*rows, ahead_sql::equipment_detail(), {tx.value("transmitterid")}, {"ed_equip_sn"});
                expect_answer(*rows, ahead_sql::emission_of(true), {tx.value("transmitterid")}, {"eqe_txid", "eqe_emi_carrier1"});
                if (writer_rows::key(tx, "filtersid") > 0)
                    expect_answer(*rows, ahead_sql::spectrum_mask(), {tx.value("filtersid")}, {"fide_spectrum_mask"});
            }
        for (const QList<exchange_row>& group : std::as_const(rows->receivers))
            for (const exchange_row& rx : group)
                expect_answer(*rows, ahead_sql::emission_of(false), {rx.value("receiverid")}, {"eqe_rxid", "eqe_emi_carrier1"});
        for (const QList<exchange_row>& group : std::as_const(rows->transmitted))
            for (const exchange_row& f : group) {
                expect_answer(*rows, ahead_sql::paired_frequencies(), {f.value("siteid"), writer_rows::txt(f, "related")}, {"_rowid", "efl_freq"});
                expect_answer(*rows, ahead_sql::coordinated_frequencies(), {f.value("frekvenciaid")}, {"frekvenciaid", "cof_country"});
                if (writer_rows::key(f, "adrid_musorszolg") > 0)
                    expect_answer(*rows, ahead_sql::address_row(), {qint64(writer_rows::key(f, "adrid_musorszolg"))}, {"addressid", "ad_company"});
            }
        reader.let_go(std::move(*rows));
    }
    EXPECT_GT(empty, networks * 2);  // payers' addresses, masks and emissions that are not stored
    EXPECT_GT(answered - empty, networks * 6);
}

// A read's answer is found only by the values the mapping binds: a number and its text, a
// missing text and an empty one, and the values' order are told apart.
TEST(NetworkRowsAheadAnswers, AKeyTellsTheBoundValuesApart)
{
    const QString sql = QStringLiteral("SELECT 1 WHERE ? = ?");
    const QList<QVariantList> binds = {{},
                                       {qint64(5)},
                                       {QStringLiteral("5")},
                                       {QString()},
                                       {QStringLiteral("")},
                                       {qint64(5), QStringLiteral("a")},
                                       {QStringLiteral("a"), qint64(5)},
                                       {QStringLiteral("5"), QStringLiteral("a")}};
    QSet<QString> keys;
    for (const QVariantList& b : binds)
        keys.insert(answer_key(sql, b));
    EXPECT_EQ(keys.size(), binds.size());
    EXPECT_EQ(answer_key(sql, {qint64(5)}), answer_key(sql, {qint64(5)}));
    EXPECT_NE(answer_key(sql, {qint64(5)}), answer_key(QStringLiteral("SELECT 2 WHERE ? = ?"), {qint64(5)}));
}
