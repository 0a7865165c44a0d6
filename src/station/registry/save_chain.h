#pragma once
// The registry window's save as a chain of steps in a fixed order: network, vehicle,
// station, effective heights, links, cells, frequencies. Each step checks the sheet, asks
// its questions and stages the rows it would write; nothing is written while the steps run.
// One writer then puts every staged row into the registry in one transaction, and only once
// that has committed are the steps' "mentve" lines told. A refusal or a rollback tells the
// refusal and that the database stayed as it was, never a "mentve".

#include "station/registry/registry_sheet.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qaltin::station::registry {

// A key that exists only once the writer has inserted its row: the network's, the vehicle's
// and the station's id, a new cell's id (by its temporary id), a new frequency's id (by its
// index in the sheet's frequencies).
struct key_ref {
    enum class kind { network, vehicle, station, cell, frequency };
    kind k = kind::network;
    qint64 tag = 0;
};

// The keys known so far: the stored ones when the steps begin, the new ones as the writer
// inserts their rows. 0 (or absent) is a key not yet known.
struct written_keys {
    qint64 network = 0, vehicle = 0, station = 0;
    QHash<qint64, qint64> cells;        // temporary cell id → stored cellaid
    QHash<qint64, qint64> frequencies;  // index in the sheet's frequencies → stored frid
    qint64 of(const key_ref& key) const;
    void set(const key_ref& key, qint64 id);
};

// One write that a step stages: an insert or update of a row of a registry table through
// its field rules, or a statement (a delete). Fields and bound values that take a key known
// only at write time name it.
struct staged_row {
    enum class op { insert, update, exec };
    op what = op::exec;
    QString table;                       // insert, update
    QVariantMap values;                  // insert, update
    QString sql;                         // update: the rows (WHERE); exec: the statement
    QVariantList binds;
    QList<std::pair<QString, key_ref>> value_keys;
    QList<std::pair<int, key_ref>> bind_keys;
    std::optional<key_ref> produces;     // insert: the key its new row has
    QString failure;                     // told when the write fails
    int step = 0;                        // the step that staged it
};

// The sheet as the steps leave it for the writer and, after the commit, for the window.
struct staged_save {
    QVariantMap net, vehicle, site;
    QList<sheet_row> cells, frequencies, links;
    QString service;  // the network's service code, trimmed
    bool network_new = false;
    bool copy_station = false;   // a stored station of another network is stored anew
    bool vehicle_removed = false;
    bool station_empty = false;  // nothing entered on the station level: it is not saved
    bool station_new = false;
    QList<staged_row> rows;
    written_keys keys;
};

// Why the writer stopped: the step whose row could not be written (with the row's message
// and the database's reason), or the commit.
struct write_failure {
    int step = -1;  // -1: the transaction could not begin or commit
    QString message;
    QString reason;
};

// Every staged row in order, in one transaction; the new keys land in s.keys. A failure
// rolls back everything.
std::optional<write_failure> write_staged(const registry_session& session, staged_save& s);

// The whole chain on the sheet: the steps, the writer, the lines. The sheet takes the saved
// rows and their ids only when the commit succeeded.
save_result run_save_chain(registry_sheet& sheet, const shell::dolgozo& worker);

// The delete of the coordination rows of the frequencies that `frequencies` (a query of frid
// with one bound value) names, run before those frequencies are deleted; bound twice.
QString frekkoord_delete_sql(const QString& frequencies);

}  // namespace qaltin::station::registry
