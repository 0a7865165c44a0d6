// Speed of the DBF codec.
//   bench_dbf [records] [pairs]   writes a table of C 30, N 10.2, D and L fields (default
//                                 1,000,000 records, about 50 MB, texts in code page 1250),
//                                 decodes every record with this program and browses it with
//                                 `dbview -b` in turn (default 5 pairs), and prints both
//                                 medians and the ratio
//   bench_dbf --decode FILE       decodes every record of FILE into values and prints a sum
//                                 of them (the program side of the comparison)
//   bench_dbf --write FILE [records]  writes the sample table to FILE, for runs by hand
//   bench_dbf --tile [records]    a terrain-tile sized table (600,000 four-byte records)
//                                 through the codec against plain file I/O: all records in
//                                 order, then random point reads

#include "bench_support.h"
#include "platform/db/schema.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace qaltin;

namespace {

using bench::clock_type;
using bench::seconds_since;

// The height a record holds, from its three ASCII digits (blanks on the left).
int parse3(const char* p)
{
    // Characters other than digits are skipped, not rejected: " 42" gives 0, 4, then 4 * 10 + 2 =
    // 42, and a field of three blanks gives 0.
    int v = 0;
    for (int i = 0; i < 3; ++i)
        if (p[i] >= '0' && p[i] <= '9')
            v = v * 10 + (p[i] - '0');
    return v;
}

// The sample table: names with accents of varying length, amounts, dates and flags.
bool write_sample(const QString& path, quint32 count)
{
    db::table_def t;
    t.name = QStringLiteral("minta");
    for (const char* decl : {"nev C 30", "osszeg N 10.2", "datum D", "aktiv L"}) {
        // The first word is the field's name and the rest, joined again, its type: "osszeg N 10.2"
        // splits into "osszeg" and "N 10.2".
        const QStringList parts = QString::fromLatin1(decl).split(u' ');
        // The parsed field is taken without a test, so each declaration in the list above has to
        // be one that parse_field_type accepts.
        t.fields.append(*db::parse_field_type(parts[0], parts.mid(1).join(u' ')));
    }
    dbf::write_options o;
    o.kind = dbf::dialect::dbase3;
    o.code_page = 1250;
    auto w = dbf::writer::create(path, t, o);
    if (!w) {
        std::fprintf(stderr, "%s\n", qPrintable(w.error()));
        return false;
    }
    const QString names[] = {QStringLiteral("Kovács Ödön"), QStringLiteral("Szőke Árpád és társa Kft."),
                             QStringLiteral("Nagy Éva"), QStringLiteral("Űrhajó utcai tűzoltóság"),
                             QStringLiteral("Kiss-Tóth Gyöngyvér")};
    const QDate first(1990, 1, 1);
    for (quint32 i = 0; i < count; ++i) {
        // The longest name has 25 characters; with the blank and a number of at most four digits
        // (up to 9972) it fills the 30 of the first field exactly. A longer name or a larger
        // modulus would no longer fit.
        const QString name = names[i % 5] + u' ' + QString::number(i % 9973);
        // The values stand in the order of the declarations above. Amounts run from 0.00 to
        // 9999.99 and then start again, so record 1234567 gets 2345.67; the dates repeat after
        // 12,000 days, and every third flag is true, from record 0 on.
        if (!(*w)->append({name, double(i % 1000000) / 100.0, first.addDays(i % 12000), i % 3 == 0})) {
            std::fprintf(stderr, "record %u could not be written\n", i + 1);
            return false;
        }
    }
    // A failure at the commit counts like a failed append, so the comparison does not go on to
    // time a table that was not finished.
    if (const outcome ok = (*w)->commit(); !ok) {
        std::fprintf(stderr, "%s\n", qPrintable(ok.error()));
        return false;
    }
    return true;
}

// Every record decoded into its values; the sum keeps the work from being skipped.
int decode_all(const QString& path)
{
    auto r = dbf::reader::open(path);
    if (!r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error()));
        return 1;
    }
    double sum = 0;
    for (quint32 i = 0; i < (*r)->record_count(); ++i) {
        const result<dbf::record> rec = (*r)->read(i);
        if (!rec) {
            std::fprintf(stderr, "%s\n", qPrintable(rec.error()));
            return 1;
        }
        const QVariantList& v = rec->values;
        // The indexes follow the field order of write_sample, and each of the four values is
        // converted, so no column's decoding is left out of the timing. Record 0 adds 2447893 for
        // its date, 1990-01-01, and 1 for its flag.
        sum += v[0].toString().size() + v[1].toDouble() + double(v[2].toDate().toJulianDay()) + v[3].toBool();
    }
    std::printf("%u records, sum %.2f\n", (*r)->record_count(), sum);
    return 0;
}

int decoding_against_dbview(const QString& self, quint32 count, int pairs)
{
    if (!bench::have_program(QStringLiteral("dbview"))) {
        std::fprintf(stderr, "dbview is not installed\n");
        return 1;
    }
    // The directory and the table in it are removed when this function returns; run_timed waits
    // for each child to end, so none is still reading then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("minta.dbf"));
    if (!write_sample(path, count))
        return 1;
    // The program's side is this same executable started again with --decode, so both sides carry
    // the cost of starting a process and opening the table. Writing the table stays outside the
    // timed runs.
    const bench::paired_times t = bench::run_paired(
        pairs, [&] { return bench::run_timed(self, {QStringLiteral("--decode"), path}); },
        [&] { return bench::run_timed(QStringLiteral("dbview"), {QStringLiteral("-b"), path}); });
    // A failed run leaves a negative time in the lists, which would distort the medians, so
    // nothing is reported.
    if (!t.ok) {
        std::fprintf(stderr, "a decoding run failed\n");
        return 1;
    }
    char what[160];
    std::snprintf(what, sizeof what, "decoding every record of a %u-record table (C 30, N 10.2, D, L; %.1f MB)",
                  count, double(QFile(path).size()) / 1e6);
    bench::report(what, QStringLiteral("dbview -b (output discarded)"), t);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The comparison starts this program again in this mode, so the test has to come before the
    // comparison is chosen; otherwise each child would begin a comparison of its own.
    if (argc > 2 && std::strcmp(argv[1], "--decode") == 0)
        return decode_all(QString::fromLocal8Bit(argv[2]));
    if (argc > 2 && std::strcmp(argv[1], "--write") == 0)
        return write_sample(QString::fromLocal8Bit(argv[2]), argc > 3 ? quint32(QByteArray(argv[3]).toUInt()) : 1000000u)
                   ? 0
                   : 1;
    // Without --tile the first argument is the record count and the second the pairs. At least one
    // pair is run: atoi gives 0 for text that is no number, and the medians need a time.
    if (argc <= 1 || std::strcmp(argv[1], "--tile") != 0)
        return decoding_against_dbview(app.applicationFilePath(),
                                       argc > 1 ? quint32(QByteArray(argv[1]).toUInt()) : 1000000u,
                                       argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
    const quint32 count = argc > 2 ? quint32(QByteArray(argv[2]).toUInt()) : 600000u;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tile.dbf"));

    db::table_def t;
    t.fields.append(*db::parse_field_type(QStringLiteral("mag"), QStringLiteral("N 3")));
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    // The time covers creating the file, the appends, the commit and, through the inner scope, the
    // writer's destruction, which also comes before the table is opened for reading.
    auto start = clock_type::now();
    {
        auto w = dbf::writer::create(path, t, o);
        if (!w) {
            std::fprintf(stderr, "%s\n", qPrintable(w.error()));
            return 1;
        }
        // The remainder keeps each value within 0 to 999, the most that N 3 and parse3 can hold.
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
    // This only refers to the reader that r owns, so r has to stay alive through all the reads
    // below.
    const dbf::reader& table = **r;
    const qint64 header = table.layout().header_length;
    const int length = table.layout().record_length;

    std::vector<quint32> order(count);
    // The fixed seed gives the same order in every run, and the three random passes share it.
    // Records may be drawn more than once and others not at all.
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
    // raw starts at the field itself, so parse3 gets its first byte; the plain reads below have to
    // step over the record's leading deletion flag.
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
            // The last block is shorter: 600,000 records make 36 full blocks and one of 10,176.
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
        // Without QFile's own buffer each read asks for one record only, instead of filling a
        // buffer that the next seek would throw away.
        f.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        char rec[16];
        for (quint32 i : order) {
            // Records have a fixed length, so with four bytes record 5 begins 20 bytes after the
            // header. The product is taken in 64 bits so that large tables do not overflow it.
            f.seek(header + qint64(i) * length);
            f.read(rec, length);
            rnd_plain_sum += parse3(rec + 1);
        }
    }
    const double rnd_plain = seconds_since(start);

    // Equal sums show that the three ways read the same values, and using the sums keeps the loops
    // from being optimised away. The two orders are checked apart, since the random one repeats
    // and omits records.
    if (check_codec != check_plain || check_raw != check_plain || rnd_codec_sum != rnd_plain_sum ||
        rnd_raw_sum != rnd_plain_sum) {
        std::fprintf(stderr, "the readers disagree\n");
        return 1;
    }
    std::printf("%-34s %10s %10s %8s\n", "", "codec s", "plain s", "ratio");
    // A ratio above 1 means that the codec took longer than the plain reads of the same order.
    std::printf("%-34s %10.4f %10.4f %8.2f\n", "all records, values", seq_codec, seq_plain, seq_codec / seq_plain);
    std::printf("%-34s %10.4f %10.4f %8.2f\n", "all records, raw bytes", seq_raw, seq_plain, seq_raw / seq_plain);
    std::printf("%-34s %10.4f %10.4f %8.2f\n", "random point reads, values", rnd_codec, rnd_plain, rnd_codec / rnd_plain);
    std::printf("%-34s %10.4f %10.4f %8.2f\n", "random point reads, raw bytes", rnd_raw, rnd_plain, rnd_raw / rnd_plain);
    return 0;
}
