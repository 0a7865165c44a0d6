#pragma once
// Where the map's background data live: the layer tables in the map data directory's
// tables.db, the vector map database vmap.db beside them, and the picture catalogue in the
// picture directory's tables.db; their catalogues, and the opening that draws rely on.

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QVariant>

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

// The vector map database of `mapdir` when it is there with its tables; nullopt otherwise
// (the layer is then skipped without a message).
std::optional<db::database> open_vmap(const QString& mapdir);
// The active rows of the display set "Alap" whose header is active too, in drawing order:
// the layer's id and its name.
result<QList<QVariantList>> vmap_display_rows(const db::database& vmap);
// The objects of a layer from its first one in storage order, with the next layers' after
// them (the caller stops at the first of another layer).
result<QList<QVariantMap>> vmap_layer_objects(const db::database& vmap, qint64 layerid);
// An object's vertices in order: EOV x and y.
result<QList<QVariantList>> vmap_vertices(const db::database& vmap, const QVariant& objid);

// Makes the missing layer tables of the map directory and the picture catalogue of the
// picture directory (empty), so that the settings lists and the drawing find them; a
// directory that does not exist is left alone.
outcome make_map_tables(const QString& mapdir, const QString& mappicdir);

}  // namespace qaltin::maps::layers
