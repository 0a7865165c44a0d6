// Speed of terrain profiles: profiles of 20 km at 100 m steps with their effective height,
// read from a synthetic raw-tile model of nine tiles around the station, against reading the
// same samples from the same tile files memory-mapped up front (the yardstick: the least a
// reader of these samples must do). Both passes must read the same values.
//   bench_terrain [profiles] [pairs]   (default 10,000 profiles, 5 pairs)
// Prints the profiles per second of both medians and their ratio.

#include "../bench_support.h"
#include "geodesy/terrain/effective_height.h"
#include "geodesy/terrain/profile.h"
#include "geodesy/terrain/terrain_model.h"
#include "geodesy/terrain/tile_grid.h"
#include "platform/dbf/writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace qaltin;
using namespace qaltin::geodesy;
using namespace qaltin::geodesy::terrain;

namespace {

// The tiles around the start tile, each with a gentle relief.
const int tiles[] = {83, 84, 85, 96, 97, 98, 109, 110, 111};

QString tile_name(int tile)
{
    return QStringLiteral("r%1").arg(tile);
}

bool write_model(const QString& dtm, const QString& ref)
{
    db::table_def index;
    index.name = QStringLiteral("dtmh_qor");
    for (const char* decl : {"szfnev C 8", "szfile L", "szracs N 4", "szbfeovx N 7", "szbfeovy N 7", "szjaeovx N 7",
                             "szjaeovy N 7"}) {
        const QStringList parts = QString::fromLatin1(decl).split(u' ');
        index.fields.append(*db::parse_field_type(parts[0], parts.mid(1).join(u' ')));
    }
    QList<QVariantList> rows;
    for (int t = 1; t <= tile_count; ++t) {
        const bool listed = std::find(std::begin(tiles), std::end(tiles), t) != std::end(tiles);
        const tile_box b = grid_box(t);
        rows.append({listed ? tile_name(t) : QString(), listed, 50, b.szbfeovx, b.szbfeovy, b.szjaeovx, b.szjaeovy});
    }
    dbf::write_options options;
    options.kind = dbf::dialect::foxpro2;
    if (!dbf::write_table(QDir(ref).filePath(QStringLiteral("dtmh_qor.dbf")), index, rows, options))
        return false;
    QFile marker(QDir(dtm).filePath(QStringLiteral("u0605.hdd")));
    if (!marker.open(QIODevice::WriteOnly))
        return false;
    for (int t : tiles) {
        QByteArray hdd(hdd_offset + 2 * hdd_rows * hdd_row_nodes, '\0');
        QByteArray fed(fed_offset + 2 * fed_rows * fed_row_cells, '\0');
        for (int r = 0; r < hdd_rows; ++r)
            for (int c = 0; c < hdd_row_nodes; ++c) {
                const int h = 100 + (r * 7 + c * 3 + t) % 400;
                const qint64 o = hdd_sample_offset({r, c});
                hdd[o] = char(h & 0xff);
                hdd[o + 1] = char(h >> 8);
                if (r < fed_rows && c < fed_row_cells)
                    fed[fed_sample_offset({r, c})] = char(1 << (c % 8));
            }
        for (const auto& [suffix, bytes] : {std::pair{".hdd", &hdd}, std::pair{".fed", &fed}}) {
            QFile f(QDir(dtm).filePath(tile_name(t) + QLatin1String(suffix)));
            if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size())
                return false;
        }
    }
    return true;
}

struct profile_pass {
    std::vector<eov_point> points;
    std::vector<point_values> values;
    double heff_sum = 0;
    bool ok = true;
};

// The profiles round the station, on a model opened afresh; the time of the profiles and
// their effective heights, not of keeping their samples for the check.
double run_profiles(const terrain_dirs& dirs, int profiles, profile_pass& out)
{
    out = {};
    terrain_model model;
    if (const terrain_status s = model.open(dirs); !s.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(s.message));
        return -1;
    }
    const eov_point station{240025, 648025};
    out.points.reserve(size_t(profiles) * 201);
    out.values.reserve(size_t(profiles) * 201);
    double seconds = 0;
    for (int i = 0; i < profiles; ++i) {
        const auto start = bench::clock_type::now();
        const profile_run run = sample_profile(model, station, 360.0 * i / profiles, 20000, 100);
        if (!run.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(run.status.message));
            return -1;
        }
        out.heff_sum += heff_one_direction(run.samples, 30).value_or(0);
        seconds += bench::seconds_since(start);
        for (const profile_sample& s : run.samples) {
            out.points.push_back(s.point);
            out.values.push_back(s.values);
        }
    }
    return seconds;
}

// The tile files of the model, memory-mapped.
struct mapped_tiles {
    std::map<int, std::pair<std::unique_ptr<QFile>, std::unique_ptr<QFile>>> files;
    std::map<int, std::pair<const uchar*, const uchar*>> maps;

    bool open(const QString& dtm)
    {
        for (int t : tiles) {
            auto h = std::make_unique<QFile>(QDir(dtm).filePath(tile_name(t) + QStringLiteral(".hdd")));
            auto f = std::make_unique<QFile>(QDir(dtm).filePath(tile_name(t) + QStringLiteral(".fed")));
            if (!h->open(QIODevice::ReadOnly) || !f->open(QIODevice::ReadOnly))
                return false;
            const uchar* hm = h->map(0, h->size());
            const uchar* fm = f->map(0, f->size());
            if (!hm || !fm)
                return false;
            maps[t] = {hm, fm};
            files[t] = {std::move(h), std::move(f)};
        }
        return true;
    }
};

// The same samples straight from the mapped files: the tile (the one before while the point
// lies on its edge, as the model keeps it), the node, both samples.
double run_mapped(const mapped_tiles& m, const std::vector<eov_point>& points, std::vector<point_values>& out)
{
    out.clear();
    out.reserve(points.size());
    int t = 0;
    tile_box box;
    const auto start = bench::clock_type::now();
    for (const eov_point p : points) {
        if (t == 0 || !box.contains(p)) {
            t = tile_of(p);
            box = grid_box(t);
        }
        const node n = node_of(box, p, raw_grid);
        const auto it = m.maps.find(t);
        if (it == m.maps.end())
            return -1;
        const uchar* h = it->second.first + hdd_sample_offset(n);
        const uchar* f = it->second.second + fed_sample_offset(n);
        out.push_back(raw_values(val_int2byte(h[0], h[1]), val_int2byte(f[0], f[1])));
    }
    return bench::seconds_since(start);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int profiles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir root;
    const QString dtm = QDir(root.path()).filePath(QStringLiteral("dtm"));
    const QString ref = QDir(root.path()).filePath(QStringLiteral("refdbf"));
    QDir().mkpath(dtm);
    QDir().mkpath(ref);
    mapped_tiles mapped;
    if (!write_model(dtm, ref) || !mapped.open(dtm)) {
        std::fprintf(stderr, "could not write the synthetic model\n");
        return 1;
    }

    profile_pass pass;
    std::vector<point_values> plain;
    bool same = true;
    const bench::paired_times t = bench::run_paired(
        pairs, [&] { return run_profiles({dtm, ref}, profiles, pass); },
        [&] {
            // The points of the last profile pass; the first pair runs the profiles first.
            const double s = run_mapped(mapped, pass.points, plain);
            same = same && plain == pass.values;
            return s;
        });
    if (!t.ok) {
        std::fprintf(stderr, "a pass failed\n");
        return 1;
    }
    char what[200];
    std::snprintf(what, sizeof what,
                  "%d profiles of 20 km at 100 m with effective height, %zu samples (mean heff %.1f m)", profiles,
                  pass.points.size(), pass.heff_sum / profiles);
    bench::report(what, QStringLiteral("memory-mapped reads of the same samples from the same tile files"), t);
    std::printf("  profiles/s: program %.0f, anchor %.0f\n", profiles / bench::median(t.own),
                profiles / bench::median(t.anchor));
    if (!same) {
        std::fprintf(stderr, "the two passes read different values\n");
        return 1;
    }
    std::printf("  both passes read the same values at all %zu samples\n", plain.size());
    return 0;
}
