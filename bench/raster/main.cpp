// Speed of a field-strength raster: a saved calculation of 36 directions × 451 samples (every
// 200 m to 90 km) of a synthetic field turned into a raster at 100 m (1801 × 1801 samples)
// by the program's own builder, against `gdal_grid -a linear` (one thread) on the same
// points, the same extent and size, written as a GeoTIFF. Both grids must agree within
// 0.5 dB at the calculation's own points (the program rounds to whole dBµV/m) and within
// 1 dB between them (the program interpolates along the direction and the distance, the
// anchor on triangles).
//   bench_raster [pairs]   (default 5 pairs)

#include "../bench_support.h"
#include "planning/coverage/sections.h"
#include "planning/rasters/etomap.h"
#include "geodesy/terrain/work_tables.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

using namespace qaltin;
using namespace qaltin::planning;

namespace {

// The figures depend on each other: the last sample lies at (451 - 1) * 200 = 90,000 m, exactly
// the radius, and 36 directions close the circle only with the 10-degree step written out in
// field() and write_inputs(). Throughout, x runs north and y runs east.
constexpr double station_x = 250000, station_y = 650000, radius = 90000, step = 200, cell = 100;
constexpr int directions = 36, samples = 451;

// The synthetic field: falling with the distance, varying smoothly from one direction to the next.
double field(int k, double t) { return 100 - t / 1500 + 4 * std::cos(k * 10 * std::numbers::pi / 180); }

// The calculation pair, and the same points (the station once) as a CSV with its VRT.
bool write_inputs(const QString& meh, const QString& csv, const QString& vrt)
{
    const db::table_def& hdef = coverage::head_table();
    const db::table_def& sdef = coverage::sample_table();
    // Gives one value for each field in the table's order, so a row fits its definition even where
    // the code below sets only some of the fields.
    const auto blank = [](const db::table_def& d) {
        QVariantList v;
        for (const db::field_def& f : d.fields)
            v.append(f.is_text() ? QVariant(QString()) : QVariant(0));
        return v;
    };
    // The returned function keeps references to the definition and the row, so both must outlive
    // it, and the name must be a field of that table, since its index is used unchecked.
    const auto setter = [](const db::table_def& d, QVariantList& row) {
        return [&d, &row](const char* f, const QVariant& v) { row[d.field_names().indexOf(QLatin1String(f))] = v; };
    };
    QList<QVariantList> heads, rows;
    QByteArray points("x,y,z\n");
    // The CSV's x is east and its y north, so station_y comes first. The station gets direction
    // 0's value, 100 + 4 = 104, although direction 18 has 96 there in the sample table; the check
    // at the end starts 2,000 m out and never compares this point.
    points += QByteArray::number(station_y, 'f', 3) + ',' + QByteArray::number(station_x, 'f', 3) + ','
              + QByteArray::number(field(0, 0), 'f', 6) + '\n';
    // Each direction adds one head row and 451 sample rows tied to it by the same code, 16,236
    // samples in all. The CSV gets 1 + 36 * 450 = 16,201 points.
    for (int k = 0; k < directions; ++k) {
        QVariantList h = blank(hdef);
        const auto set = setter(hdef, h);
        set("kod", geodesy::terrain::profile_code(k + 1));
        set("kpnev", QStringLiteral("Próba"));
        set("kpeovx", station_x);
        set("kpeovy", station_y);
        set("okirany", 10 * k);
        set("oktav", radius);
        heads.append(h);
        // The angle is counted from north towards east, which is why the cosine goes to the north
        // coordinate and the sine to the east one.
        const double a = 10 * k * std::numbers::pi / 180;
        for (int j = 0; j < samples; ++j) {
            const double t = j * step;
            QVariantList s = blank(sdef);
            const auto put = setter(sdef, s);
            put("kod", geodesy::terrain::profile_code(k + 1));
            put("tav", t);
            put("je", field(k, t));
            put("ce", field(k, t) - 50);
            rows.append(s);
            // At j = 0 all directions meet at the station, which is already in the CSV; writing it
            // again would give the triangulation 36 more points at one place.
            if (j > 0)  // east, north
                points += QByteArray::number(station_y + t * std::sin(a), 'f', 3) + ','
                          + QByteArray::number(station_x + t * std::cos(a), 'f', 3) + ','
                          + QByteArray::number(field(k, t), 'f', 6) + '\n';
        }
    }
    // The samples go beside the heads under the same name less its last letter: proba.meh and
    // proba.me.
    if (!dbf::write_table(meh, hdef, heads) || !dbf::write_table(meh.chopped(1), sdef, rows))
        return false;
    QFile c(csv), v(vrt);
    // GDAL names a CSV's layer after the file, so the layer must carry the base name; main()
    // passes the same name to gdal_grid with -l.
    const QByteArray layer = QFileInfo(csv).completeBaseName().toUtf8();
    const QByteArray text = "<OGRVRTDataSource><OGRVRTLayer name=\"" + layer + "\"><SrcDataSource>" + csv.toUtf8()
                            + "</SrcDataSource><GeometryType>wkbPoint</GeometryType>"
                              "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"z\"/>"
                              "</OGRVRTLayer></OGRVRTDataSource>\n";
    // Both files are closed as the function returns, so their contents are on disk before
    // gdal_grid is started.
    return c.open(QIODevice::WriteOnly) && c.write(points) == points.size() && v.open(QIODevice::WriteOnly)
           && v.write(text) == text.size();
}

// The values of a raster data file, in record order; empty when it cannot be read.
std::vector<int> raster_values(const QString& rs)
{
    std::vector<int> v;
    auto r = dbf::reader::open(rs);
    if (!r)
        return v;
    // A single unreadable value drops the whole result, because a shorter list would shift every
    // later sample against its row and column.
    for (quint32 i = 0; i < (*r)->record_count(); ++i) {
        auto value = (*r)->value(i, 0);
        if (!value)
            return {};
        v.push_back(int(value->toLongLong()));
    }
    return v;
}

// The anchor's values at the points (north, east), read by gdallocationinfo.
std::vector<double> anchor_values(const QString& tif, const std::vector<std::pair<double, double>>& at)
{
    QProcess p;
    p.start(QStringLiteral("gdallocationinfo"), {QStringLiteral("-valonly"), QStringLiteral("-geoloc"), tif});
    if (!p.waitForStarted(-1))
        return {};
    // The pairs hold north first, while gdallocationinfo wants the east coordinate first. Asking
    // by coordinates also makes the row order inside the GeoTIFF irrelevant.
    for (const auto& [x, y] : at)
        p.write(QByteArray::number(y, 'f', 3) + ' ' + QByteArray::number(x, 'f', 3) + '\n');
    // The end of input tells gdallocationinfo that no more points follow; without it the wait
    // below, which has no time limit, would not end.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    std::vector<double> v;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            v.push_back(line.trimmed().toDouble());
    // Values are matched to points by position alone, so a count that differs makes the whole
    // answer unusable.
    return v.size() == at.size() ? v : std::vector<double>{};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // An argument that is not a number reads as 0 and so becomes one pair.
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!bench::have_program(QStringLiteral("gdal_grid")) || !bench::have_program(QStringLiteral("gdallocationinfo"))) {
        std::fprintf(stderr, "gdal_grid or gdallocationinfo is missing (gdal-bin)\n");
        return 1;
    }
    // Set before gdal_grid is started, since a child process takes over the environment as it is
    // at its start.
    qputenv("GDAL_NUM_THREADS", "1");
    QTemporaryDir root;
    QDir dir(root.path());
    // Opening a file for writing does not create its directory, so both are made first.
    dir.mkpath(QStringLiteral("meh"));
    dir.mkpath(QStringLiteral("rsz"));
    const QString meh = dir.filePath(QStringLiteral("meh/proba.meh"));
    const QString csv = dir.filePath(QStringLiteral("pontok.csv"));
    const QString vrt = dir.filePath(QStringLiteral("pontok.vrt"));
    const QString tif = dir.filePath(QStringLiteral("racs.tif"));
    if (!write_inputs(meh, csv, vrt)) {
        std::fprintf(stderr, "could not write the synthetic calculation\n");
        return 1;
    }

    // The environment's setup table is looked for in the working directory: keep it in ours.
    if (!QDir::setCurrent(root.path())) {
        std::fprintf(stderr, "could not enter the temporary directory\n");
        return 1;
    }
    ui::message_recorder quiet;
    rasters::qupla_etomap e;
    e.oenv.start_dir = root.path();
    e.oenv.rszdir = QStringLiteral(".\\rsz\\");
    e.recalculoption = 3;  // always rebuild
    e.mehfilelist = meh;
    if (e.amf_fill_a_mehfile() != 1) {
        std::fprintf(stderr, "the calculation list was not read\n");
        return 1;
    }
    const rasters::raster_geometry g = rasters::raster_geometry_of(station_x, station_y, radius, cell);
    // gdal_grid computes values at pixel centres, while the raster's samples lie on the edges of
    // its extent. Widening the extent by half a cell on each side brings the two together: a side
    // of 180,000 m with 1801 samples becomes 180,100 / 1801 = 100 m a pixel.
    const double half = cell / 2;
    const QStringList gdal_args{QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("linear"),
                                QStringLiteral("-txe"), QString::number(g.bfy - half, 'f', 1),
                                QString::number(g.bfy + g.szel + half, 'f', 1), QStringLiteral("-tye"),
                                QString::number(g.bfx - g.mag - half, 'f', 1), QString::number(g.bfx + half, 'f', 1),
                                QStringLiteral("-outsize"), QString::number(g.n() + 1), QString::number(g.n() + 1),
                                QStringLiteral("-ot"), QStringLiteral("Float32"), QStringLiteral("-of"),
                                QStringLiteral("GTiff"), QStringLiteral("-l"), QFileInfo(csv).completeBaseName(), vrt,
                                tif};
    const bench::paired_times t = bench::run_paired(
        pairs,
        [&] {
            // Cleared before the clock starts, so that messages printed after a failure come from
            // the last build only.
            quiet.clear();
            const auto start = bench::clock_type::now();
            return e.make_raszterfiles() ? bench::seconds_since(start) : -1.0;
        },
        [&] { return bench::run_timed(QStringLiteral("gdal_grid"), gdal_args); });
    if (!t.ok) {
        std::fprintf(stderr, "a build failed\n");
        for (const auto& m : quiet.messages())
            std::fprintf(stderr, "  %s\n", qPrintable(m.text));
        return 1;
    }
    char what[200];
    std::snprintf(what, sizeof what, "a raster of %lld × %lld samples at 100 m from %d directions × %d samples",
                  g.n() + 1, g.n() + 1, directions, samples);
    bench::report(what, QStringLiteral("gdal_grid -a linear (GDAL_NUM_THREADS=1) on the same points and grid"), t);

    // The check: on the calculation's own points, and between directions and samples.
    const std::vector<int> own = raster_values(e.a_mehfile[0].rsh_path.chopped(1));
    // An unreadable file arrives here as an empty list, so this one test covers both a failed read
    // and a wrong size.
    if (own.size() != size_t(g.rows())) {
        std::fprintf(stderr, "the program's raster could not be read back\n");
        return 1;
    }
    // The row counts from the north edge southwards and the column from the west edge eastwards;
    // on_point decides which tolerance applies.
    struct probe {
        qint64 r, c;
        bool on_point;
    };
    std::vector<probe> probes;
    std::vector<std::pair<double, double>> at;
    const auto add = [&](double x, double y, bool on_point) {
        // The place is moved to the nearest raster sample, and the anchor is asked at that sample,
        // not at the place given: 1,260 m south of the north edge gives row 13, so 1,300 m. This
        // needs g.bont to equal cell.
        const qint64 r = std::llround((g.bfx - x) / cell), c = std::llround((y - g.bfy) / cell);
        probes.push_back({r, c, on_point});
        at.emplace_back(double(g.bfx - r * g.bont), double(g.bfy + c * g.bont));
    };
    // Eleven distances from 2,000 to 76,000 m, each a multiple of the 200 m step, so along the
    // four axes they hit calculated samples: 9,400 m is sample 47. With eight more directions that
    // makes 11 * 12 = 132 probes. Of those eight, 50 degrees is also a calculated direction, but
    // rounding to the grid moves its points: at 2,000 m, 1,286 m north and 1,532 m east become
    // 1,300 and 1,500.
    for (double dist = 2000; dist < 80000; dist += 7400) {
        for (double d : {0.0, 90.0, 180.0, 270.0})  // directions whose samples fall on grid points
            add(station_x + dist * std::cos(d * std::numbers::pi / 180), station_y + dist * std::sin(d * std::numbers::pi / 180), true);
        for (double d = 3; d < 360; d += 47)
            add(station_x + dist * std::cos(d * std::numbers::pi / 180), station_y + dist * std::sin(d * std::numbers::pi / 180), false);
    }
    const std::vector<double> anchor = anchor_values(tif, at);
    if (anchor.empty()) {
        std::fprintf(stderr, "the anchor's grid could not be read back\n");
        return 1;
    }
    double worst_on = 0, worst_between = 0;
    for (size_t i = 0; i < probes.size(); ++i) {
        // The records run row by row, n() + 1 to a row. On the points whole-number rounding alone
        // explains up to 0.5 dB: 2,000 m north the field is 102.67, stored as 103, a difference of
        // 0.33.
        const double d = std::abs(own[size_t(probes[i].r * (g.n() + 1) + probes[i].c)] - anchor[i]);
        (probes[i].on_point ? worst_on : worst_between) = std::max(probes[i].on_point ? worst_on : worst_between, d);
    }
    // Printed before the limits are tested, so the figures are seen even when the run fails.
    std::printf("  largest difference at %zu points: %.2f dB on the calculation's points, %.2f dB between them\n",
                probes.size(), worst_on, worst_between);
    if (worst_on > 0.5 || worst_between > 1.0) {
        std::fprintf(stderr, "the two grids differ beyond 0.5 dB on the points or 1 dB between them\n");
        return 1;
    }
    return 0;
}
