/*
 * Reads the program's built-in map tables, converts their positions to EOV and stores them in a
 * map directory that has no layer data yet. The source tables are read and converted in memory
 * before a database is opened, so a fault in them writes nothing. The same points, layers and
 * settlements then go into the layer tables and after that into vmap.db, each file with its own
 * check for existing rows and its own transaction. Polylines find their layer by number range, and
 * layers are told apart by their address in the one list passed around.
 */
#include "maps/layers/shipped_map.h"

#include "geodesy/foldrajzipont.h"
#include "maps/layers/legacy_import.h"
#include "maps/layers/map_data.h"
#include "maps/layers/settlements.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <cmath>

namespace qaltin::maps::layers {

namespace {

// A shipped table: its field names and its rows of texts.
struct shipped_table {
    QStringList names;
    QList<QStringList> rows;
    // Answers -1 for a name the header line lacks. Callers index a row with the result directly,
    // so the names they ask for must be in the file.
    qsizetype column(const char* name) const { return names.indexOf(QLatin1String(name)); }
};

// "NAME.csv" of the shipped map folder: UTF-8, fields separated by semicolons, the first
// line naming them. A file that does not read is a fault of the build.
result<shipped_table> read_shipped(const char* name)
{
    QFile f(QStringLiteral(":/refdata/maps/%1.csv").arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        return result<shipped_table>::failure(QStringLiteral("A program térképi adatai hiányoznak: %1").arg(f.fileName()));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    shipped_table t;
    for (const QString& line : lines) {
        // Trimming takes off the carriage return of a Windows line end, which would otherwise
        // stick to the last name or value. Empty fields are kept, so a row with an empty cell
        // still has the right count.
        const QStringList cells = line.trimmed().split(u';');
        if (t.names.isEmpty())
            t.names = cells;
        else if (cells.size() == t.names.size())
            t.rows << cells;
        else
            return result<shipped_table>::failure(
                QStringLiteral("A program térképi adatai hibásak: %1, sor: %2").arg(f.fileName(), line));
    }
    return t;
}

// Multiplies before rounding to keep one decimal: 650123.46 becomes 6501234.6, then 6501235, then
// 650123.5.
double tenth(double v) { return std::round(v * 10) / 10; }

// A WGS84 position (degrees) in EOV, rounded to 0.1 m.
result<std::pair<double, double>> to_eov(double lon, double lat)
{
    geodesy::foldrajzipont p;
    if (outcome done = p.koordinatakonverzio(QStringLiteral("WGS"), lon, lat, 0); !done)
        return result<std::pair<double, double>>::failure(done.error());
    return std::pair{tenth(p.eovx), tenth(p.eovy)};
}

// A missing table counts as empty. The existence test comes first so that the count is not asked
// of a table that is not there.
bool has_rows(const db::database& db, const QString& table)
{
    return db.table_exists(table) && db.row_count(table) > 0;
}

const db::table_def& table_of(const db::catalogue& cat, const char* name)
{
    return *cat.table(QString::fromLatin1(name));
}

// How a shipped line layer is drawn.
struct shipped_layer {
    // The first polyline number of the layer's range, matched by `layer_of`.
    qint64 code = 0;
    QString name;
    double linewidth = 0, linetype = 0, pen_width = 0;
    qint64 pen_color = 0;
};

result<QList<shipped_layer>> shipped_layers()
{
    result<shipped_table> t = read_shipped("layers");
    if (!t)
        return result<QList<shipped_layer>>::failure(t.error());
    QList<shipped_layer> out;
    for (const QStringList& r : t->rows)
        out << shipped_layer{r[t->column("konthaz")].toLongLong(), r[t->column("layername")],
                             r[t->column("linewidth")].toDouble(), r[t->column("linetype")].toDouble(),
                             r[t->column("pen_width")].toDouble(), r[t->column("pen_color")].toLongLong()};
    return out;
}

// The layer a polyline number belongs to.
const shipped_layer* layer_of(const QList<shipped_layer>& layers, qint64 kontaz)
{
    // Both ends of the range count: a layer with code 2000000 takes 2000000 to 2999999. If two
    // ranges overlapped, the earlier layer in the list would win. The answer points into `layers`,
    // so it holds only while that list stays unchanged.
    for (const shipped_layer& l : layers)
        if (kontaz >= l.code && kontaz <= l.code + 999999)
            return &l;
    return nullptr;
}

QString not_written(const db::database& db, const QString& why)
{
    return QStringLiteral("A program térképi adatai nem kerültek a(z) %1 állományba: %2")
        .arg(QDir::toNativeSeparators(db.path()), why);
}

// Each table of `table_rows` made when missing and given its rows.
outcome write_rows(const db::database& db, const db::catalogue& cat,
                   const QList<std::pair<const char*, QList<QVariantMap>>>& table_rows)
{
    // The first failure ends the work. No transaction is opened here: the callers hold one, so
    // that tables already written are undone with the rest. An empty row list still makes its
    // table.
    for (const auto& [name, rows] : table_rows) {
        const db::table_def& def = table_of(cat, name);
        if (!db.table_exists(def.name))
            if (outcome made = db.create_table(def); !made)
                return outcome::failure(not_written(db, made.error()));
        for (const QVariantMap& row : rows)
            if (result<qint64> put = db.insert(def, row); !put)
                return outcome::failure(not_written(db, put.error()));
    }
    return {};
}

// Answers false without writing when one of the four tables has a row, so shipped rows are not
// mixed into a partly filled set. The insertion order matters: `konth` rows refer to `kont` rows
// by number, so the points go in first.
result<bool> lay_down_layer_tables(const QString& mapdir, const QList<shipped_point>& points,
                                   const QList<shipped_layer>& layers, const QList<QVariantMap>& cities)
{
    result<db::database> db = db::database::open(db::directory_tables_path(mapdir));
    if (!db)
        return result<bool>::failure(db.error());
    for (const char* t : {"konth", "kont", "city", "citykont"})
        if (has_rows(*db, QString::fromLatin1(t)))
            return false;
    db::transaction tx(*db);
    // The points first: a layer's `firstrec` is the row its first point was stored in.
    QList<QVariantMap> kont;
    kont.reserve(points.size());
    for (const shipped_point& p : points)
        kont << QVariantMap{{QStringLiteral("kontaz"), p.kontaz}, {QStringLiteral("konteovx"), p.eovx},
                            {QStringLiteral("konteovy"), p.eovy}};
    const db::table_def& kont_def = table_of(mapdbf_catalogue(), "kont");
    // `kont` is made and filled here because the row number answered by an insert is needed below,
    // and `write_rows` drops it.
    if (!db->table_exists(kont_def.name))
        if (outcome made = db->create_table(kont_def); !made)
            return result<bool>::failure(not_written(*db, made.error()));
    QHash<const shipped_layer*, qint64> first;
    for (qsizetype i = 0; i < points.size(); ++i) {
        result<qint64> put = db->insert(kont_def, kont[i]);
        if (!put)
            return result<bool>::failure(not_written(*db, put.error()));
        // Later points of a layer find it already present and change nothing. If rows 1 to 3
        // belong to one layer and row 4 to the next, the hash holds 1 and 4. A point outside all
        // ranges is stored but starts no layer.
        if (const shipped_layer* l = layer_of(layers, points[i].kontaz); l && !first.contains(l))
            first.insert(l, *put);
    }
    QList<QVariantMap> konth;
    // A layer without points has no row to name in `firstrec` and is left out. The loop must go by
    // reference: the hash is keyed by the address of the element in `layers`, and a copy would not
    // be found.
    for (const shipped_layer& l : layers)
        if (first.contains(&l))
            konth << QVariantMap{{QStringLiteral("konthaz"), l.code}, {QStringLiteral("firstrec"), first.value(&l)},
                                 {QStringLiteral("linewidth"), l.linewidth}, {QStringLiteral("linetype"), l.linetype}};
    // `citykont` has no shipped rows; it is listed so that the table is made if missing.
    if (outcome w = write_rows(*db, mapdbf_catalogue(), {{"konth", konth}, {"city", cities}, {"citykont", {}}}); !w)
        return result<bool>::failure(w.error());
    if (!tx.commit())
        return result<bool>::failure(not_written(*db, tx.error()));
    return true;
}

// Builds the rows of the vector map in memory, then writes them in one transaction. The layer id,
// a list position plus one, ties layers, display set and objects together, and `objid` ties a line
// object to its points.
result<bool> lay_down_vmap(const QString& mapdir, const QList<shipped_point>& points,
                           const QList<shipped_layer>& layers, const QList<QVariantMap>& cities)
{
    const QString file = vmap_path(mapdir);
    result<db::database> db = db::database::open(file);
    if (!db)
        return result<bool>::failure(db.error());
    if (has_rows(*db, QStringLiteral("vmapobj")) || has_rows(*db, QStringLiteral("vmaplayer")))
        return false;
    QList<QVariantMap> vlayers, setup, objects, xy;
    const QString alap = QStringLiteral("Alap");
    // The seats are a layer of their own, after the line layers.
    const qint64 seats = layers.size() + 1;
    // Rivers and lakes under the borders, the seats on top.
    QList<qint64> order;
    // Three line layers give the order 3, 2, 1, followed by 4 for the seats, so the first layer of
    // the list comes last among the lines.
    for (qsizetype i = layers.size(); i >= 1; --i)
        order << i;
    order << seats;
    for (qsizetype i = 0; i < layers.size(); ++i)
        vlayers << QVariantMap{{QStringLiteral("layerid"), i + 1}, {QStringLiteral("layername"), layers[i].name}};
    vlayers << QVariantMap{{QStringLiteral("layerid"), seats}, {QStringLiteral("layername"), QStringLiteral("Megyeszékhelyek")}};
    for (qint64 id : order)
        setup << QVariantMap{{QStringLiteral("setupnev"), alap}, {QStringLiteral("layerid"), id}, {QStringLiteral("aktiv"), true}};
    // The objects of a layer one after another, in the order the set draws them.
    qint64 objid = 0;
    // `objid` runs on across the layers instead of starting again, so it stays unique in the file
    // and rises in drawing order.
    for (qint64 id : order) {
        if (id == seats) {
            for (const QVariantMap& c : cities)
                objects << QVariantMap{{QStringLiteral("objid"), ++objid}, {QStringLiteral("layerid"), seats},
                                       {QStringLiteral("robj_tipuskod"), QStringLiteral("POIN")},
                                       {QStringLiteral("pen_width"), 5}, {QStringLiteral("pen_color"), 0},
                                       {QStringLiteral("pen_pattern"), 100},
                                       {QStringLiteral("loc_eovx1"), c[QStringLiteral("city_ex")]},
                                       {QStringLiteral("loc_eovy1"), c[QStringLiteral("city_ey")]},
                                       {QStringLiteral("city_name"), c[QStringLiteral("city_nev")]}};
            continue;
        }
        // Undoes the numbering of `vlayers`: layer id 1 is element 0.
        const shipped_layer& l = layers[id - 1];
        qint64 polyline = -1;
        for (const shipped_point& p : points) {
            if (layer_of(layers, p.kontaz) != &l)
                continue;
            // A change of number opens a new object, so the points of a polyline must stand
            // together. Numbers 7, 7, 8 give two objects, with two points and one; 7, 8, 7 would
            // give three.
            if (p.kontaz != polyline) {
                polyline = p.kontaz;
                objects << QVariantMap{{QStringLiteral("objid"), ++objid}, {QStringLiteral("layerid"), id},
                                       {QStringLiteral("robj_tipuskod"), QStringLiteral("PLIN")},
                                       {QStringLiteral("pen_width"), l.pen_width}, {QStringLiteral("pen_color"), l.pen_color},
                                       {QStringLiteral("pen_pattern"), l.linetype},
                                       {QStringLiteral("loc_eovx1"), p.eovx}, {QStringLiteral("loc_eovy1"), p.eovy}};
            }
            // The opening point is stored here as well as in the object's own location, so the
            // rows of an `objid` hold the complete line.
            xy << QVariantMap{{QStringLiteral("objid"), objid}, {QStringLiteral("eovx"), p.eovx}, {QStringLiteral("eovy"), p.eovy}};
        }
    }
    QList<std::pair<const char*, QList<QVariantMap>>> tables = {
        {"vmaplayer", vlayers}, {"vmapdispsetup", setup}, {"vmapobj", objects}, {"vmapxy", xy}};
    // The header row of the set is added only when there is none, which leaves existing sets and
    // their active mark as they are.
    if (!db->table_exists(QStringLiteral("vmapdispsetuph")) || db->row_count(QStringLiteral("vmapdispsetuph")) == 0)
        tables.prepend({"vmapdispsetuph", {QVariantMap{{QStringLiteral("setupnev"), alap}, {QStringLiteral("aktiv"), true}}}});
    db::transaction tx(*db);
    if (outcome w = write_rows(*db, vmap_catalogue(), tables); !w)
        return result<bool>::failure(w.error());
    if (!tx.commit())
        return result<bool>::failure(not_written(*db, tx.error()));
    return true;
}

}  // namespace

result<QList<QVariantMap>> shipped_cities()
{
    result<shipped_table> t = read_shipped("city");
    if (!t)
        return result<QList<QVariantMap>>::failure(t.error());
    QList<QVariantMap> out;
    for (const QStringList& r : t->rows) {
        QVariantMap row;
        for (qsizetype i = 0; i < t->names.size(); ++i)
            row.insert(t->names[i], r[i]);
        // `take` also removes the degrees, so the row keeps its position in EOV alone. The two
        // calls remove different keys, so the order in which the arguments are evaluated does not
        // matter.
        result<std::pair<double, double>> eov = to_eov(row.take(QStringLiteral("lon")).toDouble(),
                                                       row.take(QStringLiteral("lat")).toDouble());
        if (!eov)
            return result<QList<QVariantMap>>::failure(eov.error());
        row.insert(QStringLiteral("city_ex"), eov->first);
        row.insert(QStringLiteral("city_ey"), eov->second);
        row.insert(QStringLiteral("on_kontur"), 0);
        row.insert(QStringLiteral("kontur_db"), 0);
        row.insert(QStringLiteral("on_citynev"), 1);
        out << row;
    }
    return out;
}

result<QList<shipped_point>> shipped_line_points()
{
    result<shipped_table> t = read_shipped("kont");
    if (!t)
        return result<QList<shipped_point>>::failure(t.error());
    const qsizetype az = t->column("kontaz"), lon = t->column("lon"), lat = t->column("lat");
    QList<shipped_point> out;
    out.reserve(t->rows.size());
    for (const QStringList& r : t->rows) {
        shipped_point p{r[az].toLongLong(), r[lon].toDouble(), r[lat].toDouble()};
        result<std::pair<double, double>> eov = to_eov(p.lon, p.lat);
        if (!eov)
            return result<QList<shipped_point>>::failure(eov.error());
        p.eovx = eov->first;
        p.eovy = eov->second;
        out << p;
    }
    return out;
}

result<bool> lay_down_shipped_map(const QString& mapdir)
{
    if (mapdir.isEmpty() || !QFileInfo(mapdir).isDir())
        return false;
    result<QList<shipped_point>> points = shipped_line_points();
    if (!points)
        return result<bool>::failure(points.error());
    result<QList<shipped_layer>> layers = shipped_layers();
    if (!layers)
        return result<bool>::failure(layers.error());
    result<QList<QVariantMap>> cities = shipped_cities();
    if (!cities)
        return result<bool>::failure(cities.error());
    result<bool> tables = lay_down_layer_tables(mapdir, *points, *layers, *cities);
    if (!tables)
        return tables;
    // A failure here leaves the layer tables of the step before committed. The next call finds
    // them filled, passes over them and tries vmap.db again.
    result<bool> vmap = lay_down_vmap(mapdir, *points, *layers, *cities);
    if (!vmap)
        return vmap;
    return *tables || *vmap;
}

}  // namespace qaltin::maps::layers

namespace qaltin::maps::layers {

// A failed step is told and the next one still runs. The order counts: layer rows brought in by
// the take-over keep the shipped ones out, and an older `city` table, even an empty one, has its
// postcode field before shipped settlements are inserted.
void prepare_map_dirs(const QString& mapdir, const QString& mappicdir)
{
    if (result<import_report> imported = import_earlier_map_dirs(mapdir, mappicdir); !imported)
        ui::message(imported.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    if (result<bool> given = give_city_postcodes(mapdir); !given)
        ui::message(given.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    if (result<bool> shipped = lay_down_shipped_map(mapdir); !shipped)
        ui::message(shipped.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    if (outcome made = make_map_tables(mapdir, mappicdir); !made)
        ui::status(made.error(), 2000);
}

}  // namespace qaltin::maps::layers
