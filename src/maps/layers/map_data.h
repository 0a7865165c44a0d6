#pragma once
// Where the map's background data live: the layer tables in the map data directory's
// tables.db, the vector map database vmap.db beside them, and the picture catalogue in the
// picture directory's tables.db; their catalogues, and the opening that draws rely on.

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace qaltin::maps::layers {

const db::catalogue& mapdbf_catalogue();
const db::catalogue& vmap_catalogue();
const db::catalogue& mappic_catalogue();

// The vector map database of a map data directory.
QString vmap_path(const QString& mapdir);

// The tables.db of `dir` opened when it exists and holds `table`; nullopt otherwise (a
// missing file is not made by a drawing). When the file is there but cannot be opened or
// read, `why` (when given) gets the reason in Hungarian; for a missing file or table it
// stays empty.
std::optional<db::database> open_with_table(const QString& dir, const QString& table, QString* why = nullptr);

// The vector map database of `mapdir` when it is there with its tables; nullopt otherwise
// (the layer is then skipped without a message).
std::optional<db::database> open_vmap(const QString& mapdir);
// The active rows of the display set "Alap" whose header is active too, in drawing order:
// the layer's id and its name.
result<QList<QVariantList>> vmap_display_rows(const db::database& vmap);
// The objects of a layer from its first one in storage order up to the first object of
// another layer after it, which is the last row answered (the caller stops at it).
result<QList<QVariantMap>> vmap_layer_objects(const db::database& vmap, qint64 layerid);
// An object's vertices in order: EOV x and y.
result<QList<QVariantList>> vmap_vertices(const db::database& vmap, const QVariant& objid);

// The display set "Alap" of a vector map database as a redraw draws it: its active layers in
// drawing order, each with its objects and a polyline's or region's vertices. A read that
// failed keeps what was read before it (the layers up to the failing one, that one's objects
// up to the failing object) and its error, so that a drawing draws as far as the file reads.
struct vmap_object {
    QString kind;  // the first four letters of its type code
    double pen_width = 0;
    qint64 pen_color = 0;
    QPointF first, second;  // its corners or ends, EOV x and y
    QString name;           // trimmed
    QList<QPointF> vertices;  // EOV x and y
};
struct vmap_shown_layer {
    qint64 id = 0;
    QString name;  // trimmed
    QList<vmap_object> objects;
};
struct vmap_contents {
    QList<vmap_shown_layer> layers;
    QString failure;  // empty when the whole set was read
};
// The set of the vector map database of `mapdir`; nullptr when open_vmap finds none. A set
// read whole is kept for the next redraw while the file stays as it was (its size, its time
// and the change counter the engine keeps in its header; never while a write-ahead log or a
// journal lies beside it), so that a redraw reads the file only after it changed.
std::shared_ptr<const vmap_contents> vmap_for_drawing(const QString& mapdir);

// The settlements of the map data directory's tables.db in storage order, and whether it holds
// their outlines; nullptr when it has no settlement table. Kept for the next redraw as the
// vector map's set is.
struct city_rows {
    QList<QVariantMap> rows;
    bool outlines = false;  // `citykont` is there
    QString failure;        // the rows could not be read
};
std::shared_ptr<const city_rows> cities_for_drawing(const QString& mapdir);

// Makes the missing layer tables of the map directory and the picture catalogue of the
// picture directory (empty), so that the settings lists and the drawing find them; a
// directory that does not exist is left alone.
outcome make_map_tables(const QString& mapdir, const QString& mappicdir);

}  // namespace qaltin::maps::layers
