#pragma once
// The exchange rows of a network that the mapping reads for its stations: the stations with
// their site addresses, and their transmitters, receivers, effective heights and frequencies
// grouped by the key that finds them, the kinds of pattern of the antennas they name, and the
// single rows the mapping looks up for them (answers). A quarter of a large file's mapping
// went in these reads, and they share nothing with the registry's writes: network_rows_ahead
// reads them for the networks to come on threads of their own, each with a connection of its
// own to the exchange database, a few networks ahead of the mapping (the memory stays flat),
// while the mapping writes the current one.
//
// The threads see the exchange database as the file's read left it. The mapping changes it
// only where an antenna given by its temporary ident is named in the rows that name it
// (import_parties.cpp, the transmitters and receivers alone); once it has, rows read ahead may
// be older than the database, and the mapping reads the rest itself. Several networks ahead
// ride out the threads' waits for a core on a busy machine. A read that fails on a thread is
// read again by the mapping, which reports the failure as any other. The threads end before
// the mapping returns, so that the transaction of the exchange database commits with no
// reader on it.

#include "station/exchange/xml_writer_rows.h"

#include "platform/db/database.h"

#include <QHash>
#include <QStringList>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qaltin::station::exchange {

using exchange_row = writer_rows::record;

// The rows of one network, each group in the order of its rowids.
struct network_rows {
    QList<exchange_row> stations;                                         // in the order of their rowids
    QHash<qint64, exchange_row> addresses;  // the site address of each station that names one, by its id (empty: none stored)
    QHash<qint64, QList<exchange_row>> transmitters, receivers, heights;  // by station
    QHash<qint64, QList<exchange_row>> transmitted, received;             // frequencies by transmitter, by receiver
    // Read ahead only: the kinds of pattern (HH, VV, HV, VH: one bit each) of every antenna
    // the network's transmitters and receivers name, none for an antenna without patterns.
    QHash<qint64, quint8> pattern_kinds;
    bool pattern_kinds_read = false;
    // Read ahead only: the answers of the mapping's reads of single rows for the network (its
    // partners' addresses, each transmitter's serial number, emission and spectrum mask, the
    // frequencies paired with one or coordinated with it, a programme provider's address), read with the very
    // statement and values the mapping binds, by answer_key. A read that is not here (or that
    // failed on the thread) the mapping makes itself.
    QHash<QString, QList<exchange_row>> answers;
};

// The statements of the mapping's reads that a network's rows answer ahead as well.
namespace ahead_sql {
const QString& address_row();         // an address, by addressid
const QString& nested_addresses();    // the addresses under a partner's, by unipartnerid
const QString& billing_of_address();  // an address's billing row, by addressid
const QString& equipment_detail();    // a transmitter's first serial number, by ed_txid
const QString& emission_of(bool tx);  // the equipment's first emission row, by eqe_txid or eqe_rxid
const QString& spectrum_mask();       // by filtersid
const QString& paired_frequencies();  // a station's frequencies of one pair, by siteid and related
const QString& coordinated_frequencies();  // a frequency's coordinated ones, by frekvenciaid
}  // namespace ahead_sql

// The key of a read's answer: its statement, and each value bound with its type and text.
QString answer_key(const QString& sql, const QVariantList& binds);

// The kinds of pattern a registry antenna takes, in the order of their bits.
const QStringList& pattern_kinds();

// Reads the groups of the network (not its stations) from the database; the error of the
// first read that failed, empty when all were read.
QString read_network_groups(const db::database& db, const QVariant& network, network_rows& into);
// The statement that reads a network's stations, bound with its key; the one that reads a
// station's site address, bound with the address's id.
const QString& network_stations_sql();
const QString& station_address_sql();

class network_rows_ahead {
public:
    // Starts reading the networks of the keys, in their order, from the database file: on
    // `threads` threads of their own (each with its own connection, the networks dealt out in
    // turn), at most `ahead` networks ahead of the mapping in all. One thread fell behind the
    // mapping at most networks of a large file (the mapping waited for it a tenth of its time):
    // two keep ahead of it.
    network_rows_ahead(const QString& database_file, QVariantList networks, int ahead = 8, int threads = 2);
    ~network_rows_ahead();
    network_rows_ahead(const network_rows_ahead&) = delete;
    network_rows_ahead& operator=(const network_rows_ahead&) = delete;

    // The rows of the next network, which must be `network`; none when the thread could not
    // read them (the caller reads them itself).
    std::optional<network_rows> next(const QVariant& network);
    // Rows the mapping is done with (the last ones next() gave), let go on the thread that
    // made them: freed on another thread, each of their pieces would wait for the lock of
    // that thread's memory.
    void let_go(network_rows&& rows);

private:
    struct read_network {
        QVariant network;
        bool ok = false;
        network_rows rows;
    };
    // A reading thread: the networks of every threads_-th place from its first, in their order.
    struct reader {
        std::deque<read_network> ready;
        std::vector<network_rows> done_with;
        bool done = false;
        std::thread thread;
    };
    void run(reader& self, qsizetype first);

    const QString file_;
    const QVariantList networks_;
    int each_ahead_ = 1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<reader> readers_;
    qsizetype taken_ = 0;   // the networks next() was asked for
    int last_from_ = -1;    // the reader whose rows next() gave last
    bool stop_ = false;
};

}  // namespace qaltin::station::exchange
