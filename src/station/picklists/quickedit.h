#pragma once
// The tabular editor's rules without its grids: the current rows of the seven registry
// tables (network, partner, station, equipment, cell, antenna, frequency) kept in step as
// the user moves in the network, partner, station or cell grid, the restriction of the
// station grid to the recorded network, and the write of one edited value: only with the
// save right, never into a key column, a changed reference only to an existing row, and
// a refused write reported with the stored value kept.

#include "station/registers/register_frame.h"

#include "shell/user.h"

#include "platform/result.h"

#include <QHash>
#include <QSet>
#include <QVariantMap>

namespace qaltin::station::picklists {

inline const QString msg_no_network_change = QStringLiteral("Nincs mit tenni, nem történt hálózat váltás");

// The current row of each table by its key; 0: the table has no current row.
struct quickedit_keys {
    qint64 halozatid = 0, partnerid = 0, siteid = 0, berid = 0, cellaid = 0, antid = 0, frid = 0;
    bool operator==(const quickedit_keys&) const = default;
};

// A table of the editor: its name, key field and the columns that cannot be entered.
struct quickedit_table {
    QString table;
    QString key;
    QSet<QString> read_only;
};
const QList<quickedit_table>& quickedit_tables();

class quickedit {
public:
    // Starts at the station of the id, or the last stored station when no station has it; a
    // table that cannot be read is told, and no row is current.
    quickedit(const registry_session& session, qint64 start_siteid);

    const quickedit_keys& keys() const { return keys_; }
    qint64 id_halozat() const { return id_halozat_; }
    bool restricted() const { return restricted_; }
    // `cb_noleave_halozat`.
    void set_restricted(bool on) { restricted_ = on; }

    // A move to another row (or column) of a grid, by the row's key. A move that cannot read
    // one of its tables says so, naming the table, and leaves every current row as it was:
    // false then.
    bool move_network(qint64 halozatid);
    bool move_partner(qint64 partnerid);
    bool move_station(qint64 siteid);
    bool move_cell(qint64 cellaid);

    // The keys of a table's rows in the grid's order (the station grid under the restriction).
    result<QList<qint64>> rows(const QString& table) const;
    // Every stored row of one of the editor's tables by its key, each field as stored.
    result<QHash<qint64, QVariantMap>> stored_rows(const QString& table) const;
    // Writes one edited value; false when it was refused (the message said why, the row
    // keeps its stored value).
    bool write(const QString& table, qint64 key, const QString& field, const QVariant& value);
    // Whether any value was written since the editor opened.
    bool changed() const { return changed_; }
    void set_worker(const shell::dolgozo& worker) { worker_ = worker; }
    // Whether the user may write at all (the grids are read-only otherwise).
    bool may_write() const { return worker_.may_modify(); }

private:
    // The first value a statement answers, 0 for none. The first read that fails is kept in
    // failure_, and every value after it is 0: the move it belongs to is undone (run_move).
    qint64 value(const QString& sql, const QVariantList& binds) const;
    // Runs the steps of a move; when a read failed, the keys go back to what they were and
    // the failure is told.
    template <class Steps>
    bool run_move(Steps steps);
    qint64 station_or_none(qint64 siteid) const;
    void first_station_of_network();
    void partners_first_network();
    void stations_network();
    void cells_station();
    void owner();
    void stations_first_cell();
    void cells_first_frequency();
    void cells_antenna();
    void stations_equipment();
    // The steps after the cell is known: its first frequency, its antenna, the equipment.
    void cell_and_equipment();

    const registry_session& session_;
    shell::dolgozo worker_;
    quickedit_keys keys_;
    qint64 id_halozat_ = 0;
    bool restricted_ = false;
    bool changed_ = false;
    mutable QString failure_;
};

}  // namespace qaltin::station::picklists
