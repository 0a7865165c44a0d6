#pragma once
// The tool-menu operations of the antenna register that write antennas straight into the
// registry: the import from the old reference pattern tables (with its event log), the copy
// of chosen antennas with their patterns from another registry or planning database, and
// the clean-up of antennas nothing uses. Each one is a single transaction: it lands whole or
// leaves the registry as it was.

#include "station/registers/register_frame.h"

#include "shell/environment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace qaltin::station {

// The tick list over `tmpantennalist` (qupla_selcopy_antenna): answers 1 when confirmed,
// -1 when left; the ticks stay in the table's `masol`.
using antenna_tick_list = std::function<int(const db::database& list, bool delete_mode)>;

// The list of antennas the tick list shows, made anew in the work directory.
const db::table_def& antenna_list_def();

// One row of the tick list: its tick and the texts of its columns (name, type, variant,
// maker, D / ND, polarisation, gain, lowest and highest frequency, antenna id).
struct antenna_list_row {
    qint64 rowid = 0;
    bool masol = false;
    QStringList shown;
};
// The rows in the list's order.
result<QList<antenna_list_row>> read_antenna_list(const db::database& list);
// Writes every row's tick (rowid, ticked) in one transaction: a failed write leaves every
// tick as it was and answers the reason.
outcome write_antenna_ticks(const db::database& list, const QList<std::pair<qint64, bool>>& ticks);

inline const QString old_import_log_name = QStringLiteral("event_import_regiantennadbf.txt");

struct old_import_result {
    bool opened = false;     // both old tables were there and could be read whole
    bool ok = false;         // the import landed
    int new_antennas = 0;
    QString log_path;        // the event log written
};

// import_regiantennadbf: the old tables `antenna` and `antenna_irkar` of the reference
// directory: its real `antenna.dbf` and `antenna_irkar.dbf` when it holds them, else its own
// tables. A pattern whose points the antenna's slot already holds is not stored again. A file
// that cannot be read is named in the message and nothing is stored, nor the log written.
old_import_result import_regiantennadbf(registry_session& session, const shell::radiokornyezet& env);

// import_qelmo3_antennadbf with the chosen file (the program's `NAME.db` for `NAME.dbc`, or a
// legacy container in xBase files): the number of antennas copied; 0 when nothing was
// copied, negative when the copy was refused or failed (the message shown, naming the file
// that could not be read).
int import_qelmo3_antennadbf(registry_session& session, const shell::radiokornyezet& env, const QString& chosen,
                             const antenna_tick_list& tick);

// delete_notusedantenna: the number of antennas deleted.
int delete_notusedantenna(registry_session& session, const shell::radiokornyezet& env, const antenna_tick_list& tick);

}  // namespace qaltin::station
