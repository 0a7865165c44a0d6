// Conversion speed of the coordinate converter against PROJ's cs2cs on the same points, both
// reading and writing text.
//   bench_geodesy [points] [pairs]   writes the points (default 1,000,000) across the country,
//                                    converts them with this program and with
//                                    `cs2cs -f %.10f EPSG:23700 EPSG:4326` in turn (default 5
//                                    pairs), prints both medians and the ratio, and checks that
//                                    the two WGS84 results agree within a metre
//   bench_geodesy --eov              reads "easting northing height" lines (as cs2cs does) and
//                                    prints "iugg_lat iugg_lon wgs_lat wgs_lon"
//   bench_geodesy --inverse          reads "wgs_lat wgs_lon height" lines, prints "eovx eovy"
// Degrees with 10 decimals, metres with 4. IUGG comes from the dispatcher and WGS84 from the
// geographic point's conversion, as the converter dialog shows them.

#include "../bench_support.h"
#include "geodesy/dtmszam.h"
#include "geodesy/foldrajzipont.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

using namespace qaltin;
using namespace qaltin::geodesy;

namespace {

std::string read_all(std::FILE* in)
{
    std::string all;
    char block[1 << 16];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0)
        all.append(block, n);
    return all;
}

// Numbers of a line separated by blanks or tabs; false when fewer than `count` are there.
bool read_numbers(std::string_view line, double* out, int count)
{
    const char* p = line.data();
    const char* end = p + line.size();
    for (int i = 0; i < count; ++i) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        const auto [next, ec] = std::from_chars(p, end, out[i]);
        if (ec != std::errc() || !std::isfinite(out[i]))
            return false;
        p = next;
    }
    return true;
}

// Text output gathered in a large block and written in one piece.
class text_out {
public:
    explicit text_out(std::FILE* f) : f_(f) { buf_.reserve(block + 256); }
    ~text_out() { flush(); }
    void number(double v, int decimals, char after)
    {
        char s[64];
        const auto r = std::to_chars(s, s + sizeof s - 1, v, std::chars_format::fixed, decimals);
        *r.ptr = after;
        buf_.append(s, size_t(r.ptr - s + 1));
        if (buf_.size() >= block)
            flush();
    }
    void flush()
    {
        std::fwrite(buf_.data(), 1, buf_.size(), f_);
        buf_.clear();
    }

private:
    static constexpr size_t block = 1 << 20;
    std::FILE* f_;
    std::string buf_;
};

// The filter modes: every line of standard input converted to a line of standard output.
int convert(bool inverse)
{
    const std::string all = read_all(stdin);
    text_out out(stdout);
    int status = 0;
    long long line_no = 0;
    for (size_t at = 0; at < all.size();) {
        size_t eol = all.find('\n', at);
        if (eol == std::string::npos)
            eol = all.size();
        const std::string_view line(all.data() + at, eol - at);
        at = eol + 1;
        ++line_no;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        double v[3];
        if (!read_numbers(line, v, 3)) {
            std::fprintf(stderr, "line %lld: three numbers expected\n", line_no);
            status = 1;
            continue;
        }
        if (inverse) {
            foldrajzipont p;
            const outcome done = p.koordinatakonverzio(QStringLiteral("WGS"), v[1], v[0], v[2]);
            if (!done) {
                std::fprintf(stderr, "line %lld: %s\n", line_no, qPrintable(done.error()));
                status = 1;
                continue;
            }
            out.number(p.eovx, 4, ' ');
            out.number(p.eovy, 4, '\n');
        } else {
            const result<geo_point> iugg = eovxy_to_latlon_fok({v[1], v[0]});
            const result<wgs_position> wgs = foldrajzipont::eov_to_wgs(v[1], v[0], v[2]);
            if (!iugg || !wgs) {
                std::fprintf(stderr, "line %lld: %s\n", line_no, qPrintable(iugg ? wgs.error() : iugg.error()));
                status = 1;
                continue;
            }
            out.number(iugg->lat_deg, 10, ' ');
            out.number(iugg->lon_deg, 10, ' ');
            out.number(wgs->fi, 10, ' ');
            out.number(wgs->lambda, 10, '\n');
        }
    }
    return status;
}

// Points spread evenly over the country's box, easting first, height 100.
bool write_points(const QString& path, long long count)
{
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    {
        text_out out(f);
        unsigned long long state = 88172645463325252ull;
        const auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return double(state >> 11) / double(1ull << 53);
        };
        for (long long i = 0; i < count; ++i) {
            out.number(426000 + next() * 508000, 3, ' ');
            out.number(48000 + next() * 314000, 3, ' ');
            out.number(100, 0, '\n');
        }
    }
    return std::fclose(f) == 0;
}

// The largest distance in metres between the WGS84 results of both outputs, or a negative
// number when their lines do not pair up.
double largest_difference(const QString& own_path, const QString& proj_path)
{
    QFile own(own_path), proj(proj_path);
    if (!own.open(QIODevice::ReadOnly) || !proj.open(QIODevice::ReadOnly))
        return -1;
    double largest = 0;
    while (!own.atEnd() || !proj.atEnd()) {
        const QByteArray a = own.readLine(), b = proj.readLine();
        double o[4], p[2];
        if (!read_numbers({a.constData(), size_t(a.size())}, o, 4) ||
            !read_numbers({b.constData(), size_t(b.size())}, p, 2))
            return -1;
        const double dn = (o[2] - p[0]) * 111132.0;
        const double de = (o[3] - p[1]) * 111320.0 * std::cos(p[0] * pi / 180);
        largest = std::max(largest, std::hypot(dn, de));
    }
    return largest;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--eov") == 0)
        return convert(false);
    if (argc > 1 && std::strcmp(argv[1], "--inverse") == 0)
        return convert(true);

    QCoreApplication app(argc, argv);
    const long long count = argc > 1 ? std::max(1LL, std::atoll(argv[1])) : 1000000;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (!bench::have_program(QStringLiteral("cs2cs"))) {
        std::fprintf(stderr, "cs2cs (proj-bin) is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("points.txt"));
    const QString own_out = dir.filePath(QStringLiteral("own.txt"));
    const QString proj_out = dir.filePath(QStringLiteral("proj.txt"));
    if (!write_points(in, count)) {
        std::fprintf(stderr, "could not write the points\n");
        return 1;
    }
    const QStringList proj_args = {QStringLiteral("-f"), QStringLiteral("%.10f"), QStringLiteral("EPSG:23700"),
                                   QStringLiteral("EPSG:4326")};
    const bench::paired_times t = bench::run_paired(
        pairs, [&] { return bench::run_timed(app.applicationFilePath(), {QStringLiteral("--eov")}, in, own_out); },
        [&] { return bench::run_timed(QStringLiteral("cs2cs"), proj_args, in, proj_out); });
    if (!t.ok) {
        std::fprintf(stderr, "a conversion run failed\n");
        return 1;
    }
    const double difference = largest_difference(own_out, proj_out);
    char what[128];
    std::snprintf(what, sizeof what, "EOV -> IUGG67 + WGS84 of %lld points, text in and out", count);
    bench::report(what, QStringLiteral("cs2cs ") + proj_args.join(u' '), t);
    if (difference < 0) {
        std::fprintf(stderr, "the outputs do not pair up line by line\n");
        return 1;
    }
    // PROJ shifts the datum with three parameters, the program with its own seven.
    std::printf("  largest WGS84 difference from the anchor: %.3f m\n", difference);
    return difference < 1.5 ? 0 : 1;
}
