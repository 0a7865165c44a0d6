#include "maps/layers/map_data.h"

#include "platform/db/statement_error.h"

#include <QDir>
#include <QFileInfo>

namespace qaltin::maps::layers {

const db::catalogue& mapdbf_catalogue()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/mapdbf.schema"));
    return cat;
}

const db::catalogue& vmap_catalogue()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/vmap.schema"));
    return cat;
}

const db::catalogue& mappic_catalogue()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/mappic.schema"));
    return cat;
}

QString vmap_path(const QString& mapdir)
{
    return QDir(mapdir).filePath(QStringLiteral("vmap.db"));
}

std::optional<db::database> open_with_table(const QString& dir, const QString& table)
{
    if (dir.isEmpty())
        return std::nullopt;
    const QString file = db::directory_tables_path(dir);
    if (!QFileInfo::exists(file))
        return std::nullopt;
    result<db::database> db = db::database::open(file, db::database::mode::existing);
    if (!db || !db->table_exists(table))
        return std::nullopt;
    return std::move(*db);
}

std::optional<db::database> open_vmap(const QString& mapdir)
{
    const QString file = vmap_path(mapdir);
    if (mapdir.isEmpty() || !QFileInfo::exists(file))
        return std::nullopt;
    result<db::database> db = db::database::open(file, db::database::mode::existing);
    if (!db)
        return std::nullopt;
    for (const char* table : {"vmapxy", "vmapobj", "vmaplayer", "vmapdispsetup", "vmapdispsetuph"})
        if (!db->table_exists(QString::fromLatin1(table)))
            return std::nullopt;
    return std::move(*db);
}

result<QList<QVariantList>> vmap_display_rows(const db::database& vmap)
{
    return db::read_all(vmap,
                        QStringLiteral("SELECT s.layerid, COALESCE(l.layername, '') FROM vmapdispsetup s "
                                       "JOIN vmapdispsetuph h ON h.setupnev = s.setupnev "
                                       "LEFT JOIN vmaplayer l ON l.layerid = s.layerid "
                                       "WHERE s.setupnev = ? AND s.aktiv AND h.aktiv ORDER BY s.rowid"),
                        {QStringLiteral("Alap")});
}

result<QList<QVariantMap>> vmap_layer_objects(const db::database& vmap, qint64 layerid)
{
    return db::read_all_maps(
        vmap, QStringLiteral("SELECT objid, layerid, robj_tipuskod, pen_width, pen_color, pen_pattern, loc_eovx1, "
                             "loc_eovy1, loc_eovx2, loc_eovy2, city_name FROM vmapobj WHERE rowid >= "
                             "(SELECT MIN(rowid) FROM vmapobj WHERE layerid = ?) ORDER BY rowid"),
        {layerid});
}

result<QList<QVariantList>> vmap_vertices(const db::database& vmap, const QVariant& objid)
{
    return db::read_all(vmap, QStringLiteral("SELECT eovx, eovy FROM vmapxy WHERE objid = ? ORDER BY rowid"), {objid});
}

namespace {

outcome make_missing(const QString& dir, const db::catalogue& cat)
{
    // A directory that is not there is not made: the setup names where the data live.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return {};
    result<db::database> db = db::database::open(db::directory_tables_path(dir));
    if (!db)
        return outcome::failure(db.error());
    for (const db::table_def& t : cat.tables()) {
        if (db->table_exists(t.name))
            continue;
        if (outcome made = db->create_table(t); !made)
            return made;
    }
    return {};
}

}  // namespace

outcome make_map_tables(const QString& mapdir, const QString& mappicdir)
{
    if (outcome m = make_missing(mapdir, mapdbf_catalogue()); !m)
        return m;
    return make_missing(mappicdir, mappic_catalogue());
}

}  // namespace qaltin::maps::layers
