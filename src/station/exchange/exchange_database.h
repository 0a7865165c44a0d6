#pragma once
// The exchange database `spectraexchange`: the scratch store between a SPECTRAexchange file
// and the station registry, the SQLite file spectraexchange.db in the work directory's
// "spexch_dbc". Its 19 tables are declared in the catalogue refdata/schema/spectraexchange.schema
// and laid down empty, in their order, for every file read: whatever the file held before
// is gone, and a failure leaves the file as it was.

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QString>

namespace qaltin::station::exchange {

inline const QString exchange_db_dir_name = QStringLiteral("spexch_dbc");
inline const QString exchange_db_name = QStringLiteral("spectraexchange");

// The catalogue of the 19 tables, in their order of creation.
const db::catalogue& exchange_catalogue();

// The directory of the exchange database under a work directory, and its file.
QString exchange_db_dir(const QString& tmpdir);
QString exchange_db_path(const QString& tmpdir);

// qev_create_spexch_dbc: opens (or creates) spectraexchange.db in the directory, which must
// exist, drops every table it holds and creates the 19 tables with their tags, in one
// transaction. The scratch file does not wait for the disk while it stays open. A file that
// cannot be opened or changed (another program's lock, a read-only file) is refused with its
// fault in Hungarian, and the fault is given when asked.
result<db::database> qev_create_spexch_dbc(const QString& directory, db::file_fault* fault = nullptr);

// Removes the exchange database of a work directory with the engine's side files and, when
// nothing else is left in it, its directory: what a failed read wrote (a full disk stays full
// otherwise). Call it once no connection holds the file. Answers the paths removed, or why
// one could not be.
result<QStringList> remove_exchange_database(const QString& tmpdir);

}  // namespace qaltin::station::exchange
