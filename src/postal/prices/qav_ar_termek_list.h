#pragma once
// The products of a provider: the list's pieces (every product of the provider, its group,
// service and category shown empty when their rows are missing, ordered by the first 30
// characters of the name) and the delete cascade of one product with its extra services, its
// weight bands and their km and zone prices, which runs as one transaction.

#include "postal/base/qav_list.h"

#include "shell/environment.h"
#include "shell/user.h"

#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>

#include <optional>

namespace qaltin::postal {

// The list `qav_ar_termek_list`; its query's bind is the provider id.
qav_list_def qav_ar_termek_list_def();

// What the list needs before it opens: the price tables and the provider (its `cegnev`,
// trailing blanks cut). Nothing when the list is not to open (said in a message).
std::optional<QString> qav_ar_termek_list_prepare(const shell::radiokornyezet& env, int cegid);

// The list's query on its own: the number of the provider's products written into the work
// table, or -1 when the table was not made.
int q_qav_ar_termek_fulllist(const shell::radiokornyezet& env, const shell::dolgozo& worker, int cegid);

// The rows of one product in the five price tables deleted on the caller's connection,
// inside the caller's transaction (a save that writes the product anew uses it so).
outcome qav_ar_termek_delete_rows(const db::database& db, int termekid);

// Deletes the product with everything that hangs on it, all or nothing: 1 (also when no row
// had the id), -1 (no id), -2 (no database), -3 (tables), or -5 when the delete failed
// (told; nothing deleted). The database stays open or closed in the program as it was.
int c_del_ar_termek(const QString& data_dir, int termekid);

}  // namespace qaltin::postal
