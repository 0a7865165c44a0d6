// The map data that ship with the program: their EOV positions against PROJ's cs2cs, the
// tables a fresh map directory gets from them (and that data already there are left alone),
// and what the newer window's layers draw of them over the country.

#include "layers_support.h"
#include "map_support.h"

#include "common/qstring_print.h"
#include "common/test_support.h"
#include "maps/layers/shipped_map.h"
#include "platform/db/statement_error.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

using namespace qaltin;
using namespace qaltin::maps;
using namespace qaltin::maps::layers;
using qaltin::maps::testing::recording_canvas;

namespace {

// PROJ's EOV (easting, northing) of WGS84 points given as latitude, longitude.
std::vector<std::pair<double, double>> proj_eov(const QList<std::pair<double, double>>& lat_lon)
{
    // The points go through a file to cs2cs and come back one output line per point. A failed run
    // is only recorded and can leave the result short, so callers compare its size with what they
    // sent.
    qaltin::testing::temp_dir dir;
    QStringList lines;
    // EPSG:4326 takes latitude before longitude. Six decimals round by at most about 0.06 m on the
    // ground, well below the one metre that the tests allow.
    for (const auto& [lat, lon] : lat_lon)
        lines << QString::asprintf("%.6f %.6f 0", lat, lon);
    const QString input = dir.file("points.txt");
    qaltin::testing::write_file(input, lines.join('\n').toUtf8() + '\n');
    QByteArray out;
    const int rc = qaltin::testing::run_program("cs2cs", {"-f", "%.4f", "EPSG:4326", "EPSG:23700", input}, &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    std::vector<std::pair<double, double>> result;
    for (const QByteArray& line : out.split('\n')) {
        // `simplified` turns tabs and runs of blanks into single spaces, so the line splits into
        // easting, northing and height. The empty piece after the last newline has one field and
        // is skipped.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 2)
            result.emplace_back(f.at(0).toDouble(), f.at(1).toDouble());
    }
    return result;
}

QString fresh_dir(const QTemporaryDir& tmp)
{
    const QString dir = tmp.path() + QStringLiteral("/terkep");
    EXPECT_TRUE(QDir().mkpath(dir));
    return dir;
}

// Returns -1 when the database does not open or has no such table, so an expected 0 also proves
// that the table exists.
qint64 count(const QString& file, const QString& table)
{
    result<db::database> db = db::database::open(file, db::database::mode::existing);
    return db && db->table_exists(table) ? db->row_count(table) : -1;
}

}  // namespace

TEST(shipped_map, border_vertices_agree_with_proj_within_a_metre)
{
    if (!qaltin::testing::have_program("cs2cs"))
        GTEST_SKIP() << "cs2cs (proj-bin) is not installed";
    result<QList<shipped_point>> points = shipped_line_points();
    ASSERT_TRUE(points) << points.error().toStdString();
    // Border points have a `kontaz` below 2000000. The other layer in the shipped tables starts at
    // 10000000 and is left out here.
    QList<shipped_point> border;
    for (const shipped_point& p : *points)
        if (p.kontaz < 2000000)
            border << p;
    ASSERT_GT(border.size(), 100);
    // Vertices spread along the borders, and those laid down in a map directory's tables.
    QList<shipped_point> picked;
    // The check for more than 100 points above keeps this step from being zero. With 150 points
    // the step is 21 and picks 0, 21, up to 147, eight vertices in all.
    for (qsizetype i = 0; i < border.size(); i += border.size() / 7)
        picked << border[i];
    QList<std::pair<double, double>> lat_lon;
    for (const shipped_point& p : picked)
        lat_lon << std::pair{p.lat, p.lon};
    const auto proj = proj_eov(lat_lon);
    ASSERT_EQ(proj.size(), size_t(picked.size()));

    QTemporaryDir tmp;
    const QString dir = fresh_dir(tmp);
    result<bool> laid = lay_down_shipped_map(dir);
    ASSERT_TRUE(laid) << laid.error().toStdString();
    db::database db = *db::database::open(db::directory_tables_path(dir));
    for (qsizetype i = 0; i < picked.size(); ++i) {
        const auto [e, n] = proj[size_t(i)];
        // `eovy` is the easting and `eovx` the northing, so they are paired crosswise with PROJ's
        // order. The distance in the plane is what must stay under a metre.
        EXPECT_LT(std::hypot(picked[i].eovy - e, picked[i].eovx - n), 1.0) << i;
        // The row is found by layer number and by position within 0.01 on both axes, not by exact
        // equality of floating-point values. This ties the point read from the shipped data to the
        // one stored in the table.
        result<std::optional<QVariantList>> row = db::read_first(
            db, QStringLiteral("SELECT konteovx, konteovy FROM kont WHERE kontaz = ? AND abs(konteovx - ?) < 0.01 "
                               "AND abs(konteovy - ?) < 0.01 LIMIT 1"),
            {picked[i].kontaz, picked[i].eovx, picked[i].eovy});
        // The first test is that the query ran, the second that it found a row.
        ASSERT_TRUE(row && *row) << i;
        EXPECT_LT(std::hypot((**row)[1].toDouble() - e, (**row)[0].toDouble() - n), 1.0) << i;
    }
    // The capital too, as the settlements keep it.
    result<std::optional<QVariantList>> city =
        db::read_first(db, QStringLiteral("SELECT city_ex, city_ey FROM city WHERE city_nev = 'Budapest'"));
    ASSERT_TRUE(city && *city);
    // Latitude and longitude of Budapest, in the order `proj_eov` expects. The comparison below
    // again takes the second column, `city_ey`, as the easting.
    const auto capital = proj_eov({{47.4979, 19.0402}});
    ASSERT_EQ(capital.size(), 1u);
    EXPECT_LT(std::hypot((**city)[1].toDouble() - capital[0].first, (**city)[0].toDouble() - capital[0].second), 1.0);
}

TEST(shipped_map, a_fresh_directory_gets_the_layers_and_data_already_there_stay)
{
    QTemporaryDir tmp;
    const QString dir = fresh_dir(tmp);
    result<bool> laid = lay_down_shipped_map(dir);
    ASSERT_TRUE(laid) << laid.error().toStdString();
    // True means that something was written; the second call further down answers false.
    EXPECT_TRUE(*laid);
    const QString tables = db::directory_tables_path(dir);
    db::database db = *db::database::open(tables);
    // Each layer's first point is the row its `firstrec` names, and its run is contiguous.
    result<QList<QVariantList>> heads =
        db::read_all(db, QStringLiteral("SELECT konthaz, firstrec FROM konth ORDER BY rowid"));
    ASSERT_TRUE(heads);
    ASSERT_EQ(heads->size(), 2);
    EXPECT_EQ((*heads)[0][0].toLongLong(), 1000000);
    EXPECT_EQ((*heads)[1][0].toLongLong(), 10000000);
    for (const QVariantList& h : *heads) {
        // `firstrec` is used as a rowid of `kont`, so the row it names must carry the layer's own
        // number as its `kontaz`.
        result<QVariant> first = db::read_value(db, QStringLiteral("SELECT kontaz FROM kont WHERE rowid = ?"), {h[1]});
        ASSERT_TRUE(first);
        EXPECT_EQ(first->toLongLong(), h[0].toLongLong());
    }
    // The points lie in the country's EOV range.
    result<std::optional<QVariantList>> box = db::read_first(
        db, QStringLiteral("SELECT min(konteovx), max(konteovx), min(konteovy), max(konteovy) FROM kont"));
    // The limits also catch swapped axes: an easting such as 650000 in `konteovx` would break the
    // 420000 limit.
    ASSERT_TRUE(box && *box);
    EXPECT_GT((**box)[0].toDouble(), 0);
    EXPECT_LT((**box)[1].toDouble(), 420000);
    EXPECT_GT((**box)[2].toDouble(), 350000);
    EXPECT_LT((**box)[3].toDouble(), 1000000);
    EXPECT_EQ(count(tables, QStringLiteral("city")), 19);
    // The table is made but left empty; a missing one would give -1.
    EXPECT_EQ(count(tables, QStringLiteral("citykont")), 0);
    const QString vmap = vmap_path(dir);
    EXPECT_EQ(count(vmap, QStringLiteral("vmaplayer")), 3);
    EXPECT_EQ(count(vmap, QStringLiteral("vmapdispsetuph")), 1);
    EXPECT_EQ(count(vmap, QStringLiteral("vmapdispsetup")), 3);
    // The vector database holds as many points as the layer tables, so neither of the two copies
    // has dropped any.
    EXPECT_EQ(count(vmap, QStringLiteral("vmapxy")), count(tables, QStringLiteral("kont")));

    // Once laid down, nothing is written again.
    const qint64 points = count(tables, QStringLiteral("kont")), objects = count(vmap, QStringLiteral("vmapobj"));
    result<bool> again = lay_down_shipped_map(dir);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
    EXPECT_EQ(count(tables, QStringLiteral("kont")), points);
    EXPECT_EQ(count(vmap, QStringLiteral("vmapobj")), objects);

    // A directory with a settlement of its own keeps its layer tables as they are; its
    // missing vector database is still made.
    QTemporaryDir other;
    const QString own = fresh_dir(other);
    ASSERT_TRUE(make_map_tables(own, QString()));
    {
        // One settlement is enough for the layer tables to count as in use. The block ends this
        // database object's life before the directory is laid down again.
        db::database o = *db::database::open(db::directory_tables_path(own));
        ASSERT_TRUE(o.insert(*mapdbf_catalogue().table(QStringLiteral("city")),
                             {{"city_id", 1}, {"city_nev", "Saját"}, {"city_ex", 200000}, {"city_ey", 600000}}));
    }
    result<bool> kept = lay_down_shipped_map(own);
    ASSERT_TRUE(kept) << kept.error().toStdString();
    // Still true although the layer tables were kept, because the vector database was written. The
    // two stores are judged separately: `kont` stays at 0 rows while `vmapobj` gets some.
    EXPECT_TRUE(*kept);
    EXPECT_EQ(count(db::directory_tables_path(own), QStringLiteral("city")), 1);
    EXPECT_EQ(count(db::directory_tables_path(own), QStringLiteral("kont")), 0);
    EXPECT_GT(count(vmap_path(own), QStringLiteral("vmapobj")), 0);
}

TEST(shipped_map, a_directory_that_cannot_be_written_says_so_and_keeps_its_file)
{
    QTemporaryDir tmp;
    const QString dir = fresh_dir(tmp);
    // A tables.db that is not a database: nothing is laid down and the file stays.
    ASSERT_TRUE(qaltin::testing::write_file(db::directory_tables_path(dir), QByteArray("not a database file at all, 1234567890")));
    // The bytes are read back before the call and compared afterwards, so the file must be neither
    // replaced nor changed in place. The error also has to carry a text.
    const QByteArray before = qaltin::testing::read_file(db::directory_tables_path(dir));
    result<bool> laid = lay_down_shipped_map(dir);
    EXPECT_FALSE(laid);
    EXPECT_FALSE(laid.error().isEmpty());
    EXPECT_EQ(qaltin::testing::read_file(db::directory_tables_path(dir)), before);
}

TEST(shipped_map, the_newer_window_draws_borders_rivers_seats_and_names_over_the_country)
{
    QTemporaryDir tmp;
    const QString dir = fresh_dir(tmp);
    ASSERT_TRUE(lay_down_shipped_map(dir));
    // The whole country: 600 km across, centred on 200000 / 650000.
    map_view v;
    // The northing comes first here, as in `city_ex` and `city_ey`. A width of 600000 around
    // easting 650000 spans 350000 to 950000.
    v.centre_on(200000, 650000);
    v.set_dey(600000);
    v.set_property(1000, 700);
    recording_canvas c;
    layer_target t{c, v, dir, {}};
    EXPECT_EQ(vmapdbc_to_scr(t), 0);
    // Thousands of lines share a few pens, so the distinct colours are collected and looked up by
    // value.
    QSet<QRgb> colours;
    for (const auto& l : c.lines)
        colours.insert(l.pen.color.rgb());
    EXPECT_TRUE(colours.contains(QColor(255, 0, 0).rgb()));  // borders
    EXPECT_TRUE(colours.contains(QColor(0, 0, 255).rgb()));  // rivers and lakes
    EXPECT_GT(c.lines.size(), 1000);
    // One point for each of the 19 shipped settlements. This is checked before the names are drawn
    // on the same canvas.
    EXPECT_EQ(c.points.size(), 19);
    EXPECT_EQ(citydbf_to_scr(t, city_options{false, 5000, 0}), 0);
    QStringList names;
    for (const auto& text : c.texts)
        names << text.text;
    EXPECT_TRUE(names.contains(QStringLiteral("Budapest")));
    EXPECT_TRUE(names.contains(QStringLiteral("Székesfehérvár")));
    // `names` is a list, not a set, so a settlement labelled twice would raise the count above 19,
    // and one left out would lower it.
    EXPECT_EQ(names.size(), 19);
}
