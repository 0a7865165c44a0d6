#pragma once
// What acts on a whole provider: its three service-category flags recomputed from the
// networks it has, the deletion of everything it keeps in one category (with a count
// report), and the deletion of the provider with everything it owns. Each deletion is one
// transaction: it all goes or, when a table is missing or a delete fails, nothing does.
// Every address goes with its intervals, a closure notice's own substitute address too.

#include "shell/environment.h"

#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>

#include <optional>

namespace qaltin::postal {

// Sets each company's flags (`jel_epsz`, `jel_epszh`, `jel_epsznh`: categories '1', '2', '3')
// to 1 when it has a network of that category, else 0; only company `cegid` when it is above
// 0. Answers the sum of the flags set to 1.
result<int> qav_set_category_flags(const db::database& db, int cegid);

// The same on the tables open under the prefix; 0 when `ceg` or `halozat` is not open there
// or the flags could not be written (said in a message). The environment is not used.
int dbc_qav_set_ceg_szolgkat_value(const shell::radiokornyezet* env, const QString& prefix, int cegid);

// Deletes the company's networks of the category with every element, child row, address and
// interval, on the tables open under the prefix, and answers the report: "Összesen N darab
// hálózati elem került törlésre." CR LF, then the deleted elements per type; "Nem volt
// törölhető hálózati elem." when there was no network; "Hiba!" CR LF (and nothing deleted)
// when a table is not open, a network's element type names no known table or a delete
// fails. The company's flags are not touched.
QString dbc_qav_del_ceg_szolgkat_hal(const shell::radiokornyezet* env, const QString& prefix, int cegid,
                                     const QString& kategoria);

// Deletes the company of the postal database in the directory with its networks of every
// category, price information, zones, settlement groups and the company row. 1 done; -1 no
// company id; -2 the database cannot be opened; -3 a network, group or company table cannot
// be opened or a delete failed; -23 the same for a price or zone table. Nothing is deleted
// unless everything is.
int c_del_qav_ceg_szolgaltato(const QString& data_dir, int cegid);

// Why a delete cannot read the tables it needs: the first that cannot be read (missing,
// renamed), told with the engine's words; empty when each of them can be.
QString qav_unreadable_tables(const db::database& db, const QStringList& tables);
// The status text of a delete refused because a table it needs cannot be opened, with the
// reason (`why`) on its next line; -3, the delete routines' answer for it.
int qav_tables_not_opened(const QString& why);
// Whether each of the tables is there; at the first that is not, the delete is refused with
// that status text, the reason naming the table.
bool qav_tables_there(const db::database& db, const QStringList& tables);

// The postal database of a data directory on a delete routine's own connection (the database
// stays open or closed in the program as it was); nothing, with the status text, when it
// cannot be opened.
std::optional<db::database> qav_open_for_delete(const QString& data_dir);

}  // namespace qaltin::postal
