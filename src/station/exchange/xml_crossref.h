#pragma once
// The link cross-reference table `xmlcrossfr` of an export run, in the work directory: one
// row per frequency pair and counter station of a cell, with the pair and link numbers that
// the written FREQUENCY elements carry. The export run makes it anew and fills it before the
// first network; the writer reads a cell's rows in the order of the tag scav_esc (transmit
// frequency, receive frequency, counter station).

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QString>

namespace qaltin::station::exchange {

inline const QString xmlcrossfr_table = QStringLiteral("xmlcrossfr");

const db::table_def& xmlcrossfr_def();

// `create_xmlcrossfr`: the table with its two tags in the directory's free tables (an
// earlier one goes with its rows); the open directory file, or the reason it could not be
// made.
result<db::database> create_xmlcrossfr(const QString& path_xmlcrossfr);

}  // namespace qaltin::station::exchange
