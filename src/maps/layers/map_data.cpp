/*
 * Opens the map databases and hands the drawing two data sets, the vector map's display set and
 * the settlement rows. A request works out the file's absolute path and asks a static kept_read,
 * which compares the file's state with that of its last read and either returns the shared result
 * or runs the reader again. The readers put an error into the result's failure text beside what
 * they got; such a result is handed out but not kept. Making absent tables is a separate path that
 * the reads do not call.
 */
#include "maps/layers/map_data.h"

#include "platform/db/statement_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <filesystem>
#include <system_error>

namespace qaltin::maps::layers {

const db::catalogue& mapdbf_catalogue()
{
    // Loaded at the first call and kept until the program ends, so the returned reference stays
    // valid; other threads arriving during that first call wait for it.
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

std::optional<db::database> open_with_table(const QString& dir, const QString& table, QString* why)
{
    if (dir.isEmpty())
        return std::nullopt;
    const QString file = db::directory_tables_path(dir);
    if (!QFileInfo::exists(file))
        return std::nullopt;
    result<db::database> db = db::database::open(file, db::database::mode::existing);
    if (!db) {
        // Only a failed opening fills `why`; a missing directory, file or table leaves it
        // untouched, and read_mappich relies on this to tell the two cases apart.
        if (why)
            *why = db.error();
        return std::nullopt;
    }
    if (!db->table_exists(table))
        return std::nullopt;
    return std::move(*db);
}

std::optional<db::database> open_vmap(const QString& mapdir)
{
    const QString file = vmap_path(mapdir);
    // The path of an empty directory name would resolve against the current directory, so the name
    // itself is tested too.
    if (mapdir.isEmpty() || !QFileInfo::exists(file))
        return std::nullopt;
    result<db::database> db = db::database::open(file, db::database::mode::existing);
    if (!db)
        return std::nullopt;
    // The queries below use these five tables between them, so a file lacking even one counts as
    // no vector map rather than failing halfway through a drawing.
    for (const char* table : {"vmapxy", "vmapobj", "vmaplayer", "vmapdispsetup", "vmapdispsetuph"})
        if (!db->table_exists(QString::fromLatin1(table)))
            return std::nullopt;
    return std::move(*db);
}

result<QList<QVariantList>> vmap_display_rows(const db::database& vmap)
{
    // The inner join drops set rows without a header, while the left join keeps a row whose layer
    // has no entry in `vmaplayer` and gives it an empty name.
    return db::read_all(vmap,
                        QStringLiteral("SELECT s.layerid, COALESCE(l.layername, '') FROM vmapdispsetup s "
                                       "JOIN vmapdispsetuph h ON h.setupnev = s.setupnev "
                                       "LEFT JOIN vmaplayer l ON l.layerid = s.layerid "
                                       "WHERE s.setupnev = ? AND s.aktiv AND h.aktiv ORDER BY s.rowid"),
                        {QStringLiteral("Alap")});
}

result<QList<QVariantMap>> vmap_layer_objects(const db::database& vmap, qint64 layerid)
{
    // From the layer's first object up to the first object of another layer after it: the
    // objects of the later layers are not read for it.
    return db::read_all_maps(
        vmap, QStringLiteral("WITH first(id) AS (SELECT MIN(rowid) FROM vmapobj WHERE layerid = ?1) "
                             "SELECT objid, layerid, robj_tipuskod, pen_width, pen_color, pen_pattern, loc_eovx1, "
                             "loc_eovy1, loc_eovx2, loc_eovy2, city_name FROM vmapobj WHERE rowid >= (SELECT id FROM first) "
                             "AND rowid <= COALESCE((SELECT rowid FROM vmapobj WHERE rowid > (SELECT id FROM first) "
                             "AND layerid IS NOT ?1 ORDER BY rowid LIMIT 1), 9223372036854775807) ORDER BY rowid"),
        {layerid});
}

result<QList<QVariantList>> vmap_vertices(const db::database& vmap, const QVariant& objid)
{
    return db::read_all(vmap, QStringLiteral("SELECT eovx, eovy FROM vmapxy WHERE objid = ? ORDER BY rowid"), {objid});
}

namespace {

// Does not fail outright: an error ends the reading and goes into `failure`, with the layers read
// so far still in the result.
vmap_contents read_vmap(const db::database& vmap)
{
    vmap_contents out;
    result<QList<QVariantList>> rows = vmap_display_rows(vmap);
    if (!rows) {
        out.failure = rows.error();
        return out;
    }
    for (const QVariantList& set_row : *rows) {
        vmap_shown_layer layer{set_row[0].toLongLong(), set_row[1].toString().trimmed(), {}};
        result<QList<QVariantMap>> objects = vmap_layer_objects(vmap, layer.id);
        if (!objects) {
            out.layers << layer;
            out.failure = objects.error();
            return out;
        }
        for (const QVariantMap& o : *objects) {
            // The query's last row may belong to the next layer; it only marks the end and must
            // not be drawn with this one.
            if (o[QStringLiteral("layerid")].toLongLong() != layer.id)
                break;
            // The initialisers follow the field order of vmap_object. NULL columns turn into 0 or
            // an empty text, and a longer type code is cut, so "PLINE" becomes "PLIN" and matches
            // the test below.
            vmap_object v{o[QStringLiteral("robj_tipuskod")].toString().left(4),
                          o[QStringLiteral("pen_width")].toDouble(),
                          o[QStringLiteral("pen_color")].toLongLong(),
                          {o[QStringLiteral("loc_eovx1")].toDouble(), o[QStringLiteral("loc_eovy1")].toDouble()},
                          {o[QStringLiteral("loc_eovx2")].toDouble(), o[QStringLiteral("loc_eovy2")].toDouble()},
                          o[QStringLiteral("city_name")].toString().trimmed(),
                          {}};
            // Only these two kinds cost a vertex query; the others are described by their two
            // points alone.
            if (v.kind == u"PLIN" || v.kind == u"REGI") {
                result<QList<QVariantList>> xy = vmap_vertices(vmap, o[QStringLiteral("objid")]);
                if (!xy) {
                    // The object whose vertices failed is left out, but the layer goes in with the
                    // objects before it.
                    out.layers << layer;
                    out.failure = xy.error();
                    return out;
                }
                v.vertices.reserve(xy->size());
                for (const QVariantList& p : *xy)
                    v.vertices << QPointF(p[0].toDouble(), p[1].toDouble());
            }
            layer.objects << std::move(v);
        }
        out.layers << std::move(layer);
    }
    return out;
}

// What tells that a database file changed: its size, its time and the change counter at
// byte 24 of its header, which the engine raises at every commit outside write-ahead logging.
// None while a log or a journal lies beside it (a write may be under way).
struct file_state {
    // The defaults cannot equal a state from state_of, which has a four-byte counter whenever it
    // is given.
    qint64 size = -1;
    std::filesystem::file_time_type modified;
    QByteArray counter;
    bool operator==(const file_state&) const = default;
};

std::optional<file_state> state_of(const QString& file)
{
    // In write-ahead mode a commit may sit in the log while the database file looks unchanged, so
    // its state would prove nothing.
    if (QFileInfo::exists(file + QStringLiteral("-wal")) || QFileInfo::exists(file + QStringLiteral("-journal")))
        return std::nullopt;
    const std::filesystem::path path(QFile::encodeName(file).toStdString());
    std::error_code error;
    file_state state;
    state.size = qint64(std::filesystem::file_size(path, error));
    if (error)
        return std::nullopt;
    state.modified = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(24))
        return std::nullopt;
    // The counter is only compared for equality, so its raw bytes do and their byte order does not
    // matter.
    state.counter = f.read(4);
    if (state.counter.size() != 4)
        return std::nullopt;
    return state;
}

// What was read last from one file, kept while the file stays as it was.
template <class T>
class kept_read {
public:
    // `read` answers nullptr when the file holds nothing to read; what `whole` finds read
    // whole from a file that did not change meanwhile is kept.
    template <class Read, class Whole>
    std::shared_ptr<const T> get(const QString& file, Read read, Whole whole)
    {
        // The state is taken before and after the read, and the value is kept only if both agree;
        // otherwise rows from before a change could be filed under the state after it. The mutex
        // is not held while reading, so two threads may read the same file at once, and the later
        // one to store wins.
        const std::optional<file_state> before = state_of(file);
        if (before) {
            const QMutexLocker lock(&guard_);
            if (value_ && file_ == file && state_ == *before)
                return value_;
        }
        std::shared_ptr<const T> value = read();
        if (!value)
            return value;
        // Two absent states would compare equal, hence the separate test of `before`.
        if (const std::optional<file_state> after = state_of(file); whole(*value) && before && after == before) {
            const QMutexLocker lock(&guard_);
            file_ = file;
            state_ = *before;
            value_ = value;
        }
        // The value is returned even when it was not kept. Callers share ownership, so a result
        // still being drawn outlives its replacement here.
        return value;
    }

private:
    QMutex guard_;
    QString file_;
    file_state state_;
    std::shared_ptr<const T> value_;
};

}  // namespace

std::shared_ptr<const vmap_contents> vmap_for_drawing(const QString& mapdir)
{
    // There is room for one file only: calls alternating between two directories read afresh each
    // time.
    static kept_read<vmap_contents> kept;  // the map window's file
    const QString file = QFileInfo(vmap_path(mapdir)).absoluteFilePath();
    if (mapdir.isEmpty() || !QFileInfo::exists(file))
        return nullptr;
    return kept.get(
        file,
        [&]() -> std::shared_ptr<const vmap_contents> {
            // The database is local to this reader and gone when it returns, before kept_read
            // looks at the file state again.
            const std::optional<db::database> db = open_vmap(mapdir);
            return db ? std::make_shared<const vmap_contents>(read_vmap(*db)) : nullptr;
        },
        [](const vmap_contents& c) { return c.failure.isEmpty(); });
}

std::shared_ptr<const city_rows> cities_for_drawing(const QString& mapdir)
{
    static kept_read<city_rows> kept;
    if (mapdir.isEmpty())
        return nullptr;
    return kept.get(
        QFileInfo(db::directory_tables_path(mapdir)).absoluteFilePath(),
        [&]() -> std::shared_ptr<const city_rows> {
            const std::optional<db::database> db = open_with_table(mapdir, QStringLiteral("city"));
            if (!db)
                return nullptr;
            auto out = std::make_shared<city_rows>();
            // Tells only that the table exists, not that it has rows.
            out->outlines = db->table_exists(QStringLiteral("citykont"));
            result<QList<QVariantMap>> rows = db::read_all_maps(
                *db, QStringLiteral("SELECT city_id, city_nev, city_ex, city_ey, city_fo, on_mindig, on_kontur, kontur_db, "
                                    "jelkep_r, on_citynev, nevoset_ex, nevoset_ey FROM city ORDER BY rowid"));
            if (rows)
                out->rows = std::move(*rows);
            else
                out->failure = rows.error();
            return out;
        },
        [](const city_rows& c) { return c.failure.isEmpty(); });
}

namespace {

// Can be repeated: tables already there are skipped, so a call after a failure goes on with those
// still lacking. An absent directory counts as success.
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

// The map directory comes first, and a failure there leaves the picture directory untouched. The
// tables of vmap.db are not made here.
outcome make_map_tables(const QString& mapdir, const QString& mappicdir)
{
    if (outcome m = make_missing(mapdir, mapdbf_catalogue()); !m)
        return m;
    return make_missing(mappicdir, mappic_catalogue());
}

}  // namespace qaltin::maps::layers
