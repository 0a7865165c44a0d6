// Conversion speed of the coordinate converter's formulas.
//   bench_geodesy            reads "eovx eovy h" lines, prints "iugg_lat iugg_lon wgs_lat wgs_lon"
//   bench_geodesy --inverse  reads "wgs_lat wgs_lon h" lines, prints "eovx eovy"
// Degrees with 10 decimals, metres with 4; the points per second go to standard error.
// IUGG comes from the dispatcher and WGS84 from the geographic point, as the converter
// dialog shows them.

#include "geodesy/dtmszam.h"
#include "geodesy/foldrajzipont.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

using namespace qaltin::geodesy;

namespace {

bool read_three(const std::string& line, double& a, double& b, double& c)
{
    std::istringstream in(line);
    return static_cast<bool>(in >> a >> b >> c);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool inverse = argc > 1 && std::strcmp(argv[1], "--inverse") == 0;
    std::ios::sync_with_stdio(false);
    std::string line;
    long long count = 0;
    long long line_no = 0;
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::getline(std::cin, line)) {
        ++line_no;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        double a = 0, b = 0, h = 0;
        if (!read_three(line, a, b, h)) {
            std::fprintf(stderr, "line %lld: three numbers expected\n", line_no);
            status = 1;
            continue;
        }
        foldrajzipont p;
        if (inverse) {
            const auto done = p.koordinatakonverzio("WGS", b, a, h);
            if (!done) {
                std::fprintf(stderr, "line %lld: %s\n", line_no, done.error().toUtf8().constData());
                status = 1;
                continue;
            }
            std::printf("%.4f %.4f\n", p.eovx, p.eovy);
        } else {
            const auto iugg = eovxy_to_latlon_fok({a, b});
            const auto done = p.koordinatakonverzio("EOV", b, a, h);
            if (!iugg || !done) {
                std::fprintf(stderr, "line %lld: %s\n", line_no,
                             (iugg ? done.error() : iugg.error()).toUtf8().constData());
                status = 1;
                continue;
            }
            std::printf("%.10f %.10f %.10f %.10f\n", iugg->lat_deg, iugg->lon_deg, p.wgs_fi,
                        p.wgs_lambda);
        }
        ++count;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%lld points, %.0f points/s\n", count,
                 seconds > 0 ? static_cast<double>(count) / seconds : 0.0);
    return status;
}
