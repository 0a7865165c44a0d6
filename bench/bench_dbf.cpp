// Reading a terrain-tile sized table (600,000 four-byte records) through the DBF codec,
// against reading the same bytes with plain file I/O: all records in order, then random
// point reads. Prints the times and the codec/plain ratios.
//
//   bench_dbf [records]

#include "platform/db/schema.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace qaltin;

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The height a record holds, from its three ASCII digits (blanks on the left).
int parse3(const char* p)
{
    int v = 0;
    for (int i = 0; i < 3; ++i)
        if (p[i] >= '0' && p[i] <= '9')
            v = v * 10 + (p[i] - '0');
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const quint32 count = argc > 1 ? quint32(QByteArray(argv[1]).toUInt()) : 600000u;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tile.dbf"));

    db::table_def t;
    t.fields.append(*db::parse_field_type(QStringLiteral("mag"), QStringLiteral("N 3")));
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    auto start = clock_type::now();
    {
        auto w = dbf::writer::create(path, t, o);
        if (!w) {
            std::fprintf(stderr, "%s\n", qPrintable(w.error()));
            return 1;
        }
        for (quint32 i = 0; i < count; ++i)
            (void)(*w)->append({int(i % 1000)});
        if (const outcome ok = (*w)->commit(); !ok) {
            std::fprintf(stderr, "%s\n", qPrintable(ok.error()));
            return 1;
        }
    }
    std::printf("write %u records: %.3f s\n", count, seconds_since(start));

    auto r = dbf::reader::open(path);
    if (!r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error()));
        return 1;
    }
    const dbf::reader& table = **r;
    const qint64 header = table.layout().header_length;
    const int length = table.layout().record_length;

    std::vector<quint32> order(count);
    QRandomGenerator rng(7);
    for (auto& i : order)
        i = rng.bounded(count);

    long long check_codec = 0, check_raw = 0, check_plain = 0;

    // All records in order.
    start = clock_type::now();
    for (quint32 i = 0; i < count; ++i)
        check_codec += table.value(i, 0)->toLongLong();
    const double seq_codec = seconds_since(start);

    start = clock_type::now();
    for (quint32 i = 0; i < count; ++i)
        check_raw += parse3(table.raw(i, 0).data());
    const double seq_raw = seconds_since(start);

    start = clock_type::now();
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        f.seek(header);
        std::vector<char> block(std::size_t(length) * 16384);
        quint32 done = 0;
        while (done < count) {
            const quint32 n = qMin<quint32>(count - done, 16384);
            f.read(block.data(), qint64(n) * length);
            for (quint32 k = 0; k < n; ++k)
                check_plain += parse3(block.data() + std::size_t(k) * length + 1);
            done += n;
        }
    }
    const double seq_plain = seconds_since(start);

    // Random point reads.
    long long rnd_codec_sum = 0, rnd_raw_sum = 0, rnd_plain_sum = 0;
    start = clock_type::now();
    for (quint32 i : order)
        rnd_codec_sum += table.value(i, 0)->toLongLong();
    const double rnd_codec = seconds_since(start);

    start = clock_type::now();
    for (quint32 i : order)
        rnd_raw_sum += parse3(table.raw(i, 0).data());
    const double rnd_raw = seconds_since(start);

    start = clock_type::now();
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        char rec[16];
        for (quint32 i : order) {
            f.seek(header + qint64(i) * length);
            f.read(rec, length);
            rnd_plain_sum += parse3(rec + 1);
        }
    }
    const double rnd_plain = seconds_since(start);

    if (check_codec != check_plain || check_raw != check_plain || rnd_codec_sum != rnd_plain_sum ||
        rnd_raw_sum != rnd_plain_sum) {
        std::fprintf(stderr, "the readers disagree\n");
        return 1;
    }
    std::printf("%-34s %10s %10s %8s\n", "", "codec s", "plain s", "ratio");
    std::printf("%-34s %10.4f %10.4f %8.2f\n", "all records, values", seq_codec, seq_plain, seq_codec / seq_plain);
    std::printf("%-34s %10.4f %10.4f %8.2f\n", "all records, raw bytes", seq_raw, seq_plain, seq_raw / seq_plain);
    std::printf("%-34s %10.4f %10.4f %8.2f\n", "random point reads, values", rnd_codec, rnd_plain, rnd_codec / rnd_plain);
    std::printf("%-34s %10.4f %10.4f %8.2f\n", "random point reads, raw bytes", rnd_raw, rnd_plain, rnd_raw / rnd_plain);
    return 0;
}
