/*
 * Writes small terrain models to disk for the tests, from a list of tile specs and a function that
 * gives the values at any point. A model_dirs object makes the directories; table_model() or
 * raw_model() then writes an index of all tiles and the files of those that are to have them. Both
 * tile writers start at the corner grid_box() gives as szbfeovx and szbfeovy, with x falling by
 * row and y growing by column, so a test can call the same function to know what a read must
 * return. Failures are reported as test assertions, which leave only the function they occur in.
 */
#include "terrain_test_support.h"

#include "platform/db/schema.h"
#include "platform/dbf/writer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qaltin::testing::terrain_fixture {

namespace t = qaltin::geodesy::terrain;

// Each declaration must be one that parse_field_type() accepts, because its result is used without
// a check.
db::table_def table(const char* name, std::initializer_list<std::pair<const char*, const char*>> fields)
{
    db::table_def d;
    d.name = QString::fromLatin1(name);
    for (const auto& [n, decl] : fields)
        d.fields.append(*db::parse_field_type(QString::fromLatin1(n), QString::fromLatin1(decl)));
    return d;
}

namespace {

// Stores the value as two bytes, low byte first, negatives in two's complement: -100 is 0xFF9C and
// goes in as 9C FF. Both bytes must lie inside the array, which is not grown in a planned way
// here.
void put16(QByteArray& bytes, qint64 offset, int value)
{
    const auto v = static_cast<quint16>(static_cast<qint16>(value));
    bytes[offset] = char(v & 0xff);
    bytes[offset + 1] = char(v >> 8);
}

}  // namespace

model_dirs::model_dirs()
{
    QDir d(root_.path());
    d.mkpath(QStringLiteral("dtm"));
    d.mkpath(QStringLiteral("refdbf"));
    d.mkpath(QStringLiteral("tmp"));
    dtm_ = d.filePath(QStringLiteral("dtm"));
    ref_ = d.filePath(QStringLiteral("refdbf"));
    work_ = d.filePath(QStringLiteral("tmp"));
}

void model_dirs::table_model(const QList<tile_spec>& tiles, const node_fn& fn)
{
    write_index(QDir(dtm_).filePath(QStringLiteral("dtmh.dbf")), tiles);
    // A tile with write_files off keeps its index row but gets no file, which is how a test sets
    // up a missing tile.
    for (const tile_spec& s : tiles)
        if (s.write_files && !s.name.isEmpty())
            write_table_tile(QDir(dtm_).filePath(s.name + QStringLiteral(".DBF")), s, fn);
}

void model_dirs::raw_model(const QList<tile_spec>& tiles, const node_fn& fn)
{
    // Here the index goes to the reference directory, while table_model() puts its own beside the
    // tiles.
    write_index(QDir(ref_).filePath(QStringLiteral("dtmh_qor.dbf")), tiles);
    ASSERT_TRUE(write_file(QDir(dtm_).filePath(QStringLiteral("u0605.hdd")), QByteArray("marker")));
    for (const tile_spec& s : tiles)
        if (s.write_files && !s.name.isEmpty())
            write_raw_tile(dtm_, s, fn);
}

// Tiles and their index are FoxPro 2 tables, as the terrain model's files are.
static dbf::write_options foxpro2()
{
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    return o;
}

void write_index(const QString& path, const QList<tile_spec>& tiles, int coordinate_width)
{
    const QByteArray n = "N " + QByteArray::number(coordinate_width);
    const db::table_def def = table("dtmh", {{"szfnev", "C 8"},
                                             {"szfile", "L"},
                                             {"szracs", "N 4"},
                                             {"szbfeovx", n.constData()},
                                             {"szbfeovy", n.constData()},
                                             {"szjaeovx", n.constData()},
                                             {"szjaeovy", n.constData()},
                                             {"szx", "L"}});
    QList<QVariantList> rows;
    // Every tile number gets a row; those not in the list are written with szfile false. If a tile
    // is listed twice, the later spec wins, as the search does not stop at the first match.
    for (int tile = 1; tile <= t::tile_count; ++tile) {
        tile_spec s;
        s.tile = tile;
        s.szfile = false;
        for (const tile_spec& given : tiles)
            if (given.tile == tile)
                s = given;
        const t::tile_box b = t::grid_box(tile);
        rows.append({s.name, s.szfile, s.szracs, b.szbfeovx, b.szbfeovy, b.szjaeovx, b.szjaeovy, s.szx});
    }
    const outcome written = dbf::write_table(path, def, rows, foxpro2());
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
}

void write_table_tile(const QString& path, const tile_spec& decl, const node_fn& fn)
{
    const db::table_def def = table("tile", {{"fedmag", "N 10"}});
    const int grid = t::table_grid(decl.szracs);
    const int per_row = t::table_row_nodes(grid);
    // The default rows span 32 km with both edges included: 320 steps of 100 m or 640 of 50 m. A
    // row count of 0 or more in the spec replaces this, so a test can make a short or empty table.
    const int rows = decl.rows >= 0 ? decl.rows : (grid == 100 ? 321 : 641);
    const t::tile_box b = t::grid_box(decl.tile);
    auto w = dbf::writer::create(path, def, foxpro2());
    ASSERT_TRUE(w.ok()) << w.error().toStdString();
    // The records hold no coordinates, so a node is known only by its place: whole rows one after
    // another, columns in order within each.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < per_row; ++c) {
            const point_values v = fn(b.szbfeovx - r * grid, b.szbfeovy + c * grid);
            ASSERT_TRUE((*w)->append({t::make_fedmag(v.fedettseg, v.magassag, decl.szx)}).ok());
        }
    ASSERT_TRUE((*w)->commit().ok());
}

void write_raw_tile(const QString& dir, const tile_spec& decl, const node_fn& fn)
{
    const t::tile_box b = t::grid_box(decl.tile);
    // Both buffers start as zeros, and only samples are filled in, so the bytes before the first
    // sample stay zero.
    QByteArray hdd(t::hdd_offset + 2 * t::hdd_rows * t::hdd_row_nodes, '\0');
    QByteArray fed(t::fed_offset + 2 * t::fed_rows * t::fed_row_cells, '\0');
    for (int r = 0; r < t::hdd_rows; ++r)
        for (int c = 0; c < t::hdd_row_nodes; ++c) {
            const point_values v = fn(b.szbfeovx - r * t::raw_grid, b.szbfeovy + c * t::raw_grid);
            // The sign carries the hun flag: 100 m with hun false is stored as -100. A height of 0
            // has no sign, so the flag is lost there.
            put16(hdd, t::hdd_sample_offset({r, c}), v.hun ? v.magassag : -v.magassag);
            // Cover cells take the value of the node with the same row and column; nodes outside
            // the cover grid have a height only.
            if (r < t::fed_rows && c < t::fed_row_cells)
                put16(fed, t::fed_sample_offset({r, c}), v.fedettseg);
        }
    ASSERT_TRUE(write_file(QDir(dir).filePath(decl.name + QStringLiteral(".hdd")), hdd));
    ASSERT_TRUE(write_file(QDir(dir).filePath(decl.name + QStringLiteral(".fed")), fed));
}

point_values flat(double, double)
{
    return {3, 100, true};
}

}  // namespace qaltin::testing::terrain_fixture
