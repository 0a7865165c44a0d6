#pragma once
// Where the map's background data live: the layer tables in the map data directory's
// tables.db, the vector map database vmap.db beside them, and the picture catalogue in the
// picture directory's tables.db; their catalogues, and the opening that draws rely on.

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QString>

#include <optional>

namespace qaltin::maps::layers {

const db::catalogue& mapdbf_catalogue();
const db::catalogue& vmap_catalogue();
const db::catalogue& mappic_catalogue();

// The vector map database of a map data directory.
QString vmap_path(const QString& mapdir);

// The tables.db of `dir` opened when it exists and holds `table`; nullopt otherwise (a
// missing file is not made by a drawing).
std::optional<db::database> open_with_table(const QString& dir, const QString& table);

// Makes the missing layer tables of the map directory and the picture catalogue of the
// picture directory (empty), so that the settings lists and the drawing find them; a
// directory that does not exist is left alone.
outcome make_map_tables(const QString& mapdir, const QString& mappicdir);

}  // namespace qaltin::maps::layers
