// Speed of terrain profiles: 10,000 profiles of 20 km at 100 m steps with their effective
// height, read from a synthetic raw-tile model, against touching the same samples with
// plain seek-and-read calls on the open tile files.
//   bench_terrain [profiles]      (default 10000)
// Prints the profiles per second of both and their ratio.

#include "geodesy/terrain/effective_height.h"
#include "geodesy/terrain/profile.h"
#include "geodesy/terrain/terrain_model.h"
#include "geodesy/terrain/tile_grid.h"
#include "platform/dbf/writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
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
    if (!dbf::write_table(QDir(ref).filePath(QStringLiteral("dtmh_qor.dbf")), index, rows, {dbf::dialect::foxpro2}))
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

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int profiles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QTemporaryDir root;
    const QString dtm = QDir(root.path()).filePath(QStringLiteral("dtm"));
    const QString ref = QDir(root.path()).filePath(QStringLiteral("refdbf"));
    QDir().mkpath(dtm);
    QDir().mkpath(ref);
    if (!write_model(dtm, ref)) {
        std::fprintf(stderr, "could not write the synthetic model\n");
        return 1;
    }
    const eov_point station{240025, 648025};

    // Profiles with their effective height.
    terrain_model model;
    if (const terrain_status s = model.open({dtm, ref}); !s.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(s.message));
        return 1;
    }
    std::vector<eov_point> points;
    points.reserve(size_t(profiles) * 201);
    double heff_sum = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < profiles; ++i) {
        const profile_run run = sample_profile(model, station, 360.0 * i / profiles, 20000, 100);
        if (!run.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(run.status.message));
            return 1;
        }
        heff_sum += heff_one_direction(run.samples, 30).value_or(0);
        for (const profile_sample& s : run.samples)
            points.push_back(s.point);
    }
    const double profile_time = seconds_since(start);

    // The same samples, each a seek and a two-byte read in both files of its tile.
    std::map<int, std::pair<std::unique_ptr<QFile>, std::unique_ptr<QFile>>> files;
    for (int t : tiles) {
        auto h = std::make_unique<QFile>(QDir(dtm).filePath(tile_name(t) + QStringLiteral(".hdd")));
        auto f = std::make_unique<QFile>(QDir(dtm).filePath(tile_name(t) + QStringLiteral(".fed")));
        h->open(QIODevice::ReadOnly);
        f->open(QIODevice::ReadOnly);
        files[t] = {std::move(h), std::move(f)};
    }
    long long touched = 0;
    char bytes[2];
    start = std::chrono::steady_clock::now();
    for (const eov_point p : points) {
        const int t = tile_of(p);
        const node n = node_of(grid_box(t), p, raw_grid);
        auto& [h, f] = files[t];
        h->seek(hdd_sample_offset(n));
        touched += h->read(bytes, 2);
        f->seek(fed_sample_offset(n));
        touched += f->read(bytes, 2);
    }
    const double plain_time = seconds_since(start);

    std::printf("profiles: %d of 20 km at 100 m, %zu samples (mean heff %.1f m, %lld bytes touched)\n", profiles,
                points.size(), heff_sum / profiles, touched);
    std::printf("profiles with effective height: %.3f s, %.0f profiles/s\n", profile_time, profiles / profile_time);
    std::printf("plain reads of the same samples: %.3f s, %.0f profiles/s\n", plain_time, profiles / plain_time);
    std::printf("ratio (profiles / plain reads): %.2f\n", profile_time / plain_time);
    return 0;
}
