#pragma once
// A delete leaves no orphans: every relation of a database's catalogue is checked on the
// file, and each child key that names no parent row is a failure of the calling test.

#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <QStringList>

#include <source_location>

namespace qaltin::testing {

// The child keys that name no row of their parents, one line each: the relation, the key
// and how many rows hold it, e.g. "site.halozatid -> halozat.halozatid: 7 (2 rows)". A
// relation that cannot be checked (a field missing, a read failing) is a line of its own.
QStringList orphans(const db::database& db, const db::catalogue& cat);

// Fails the calling test once per line of orphans(). The catalogue of the first form is the
// built-in one named as the file (qorqev.db, quva_qav.db, azongazd.db).
void expect_no_orphans(const db::database& db, std::source_location where = std::source_location::current());
void expect_no_orphans(const db::database& db, const db::catalogue& cat,
                       std::source_location where = std::source_location::current());

}  // namespace qaltin::testing
