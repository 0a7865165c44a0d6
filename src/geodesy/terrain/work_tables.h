#pragma once
// The tables the terrain readers write for their callers: the procedure's profile headers
// and samples (`meth`, `met`), its effective heights (`tmpheff`) and height grid (`d3d`) in
// the work directory, and the terrain-model class's profile tables (`dtmmetszeth`,
// `dtmmetszet`) in its own work directory. Each run creates its tables afresh.

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QString>

namespace qaltin::geodesy::terrain {

// The declared tables: meth, met, tmpheff, dtmmetszeth, dtmmetszet.
const db::table_def& work_table(const QString& name);
// `d3d` with the numeric fields M1 … Mn, each N(7,1).
db::table_def d3d_table(int fields);

// The free tables of a directory (its tables.db), created when missing.
result<db::database> open_directory_tables(const QString& dir);
// Drops the table and creates it empty with its tags.
outcome recreate_table(const db::database& db, const db::table_def& def);

// A profile code: a whole number right-aligned in 4 characters ("   1").
QString profile_code(int n);
// The code after the given one ("   1" after an empty or unreadable code).
QString next_profile_code(const QString& code);

}  // namespace qaltin::geodesy::terrain
