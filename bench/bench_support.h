#pragma once
// What the benchmarks share: wall-clock timing, medians, runs of a program with its standard
// input and output on files, and the one report of a program against its anchor. Runs are
// paired (program, anchor, program, anchor …) so that a machine busy with other work slows
// both sides of a pair alike.

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/resource.h>

namespace qaltin::bench {

using clock_type = std::chrono::steady_clock;

inline double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

inline bool have_program(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// Widgets and pictures of a benchmark are drawn offscreen unless a platform is given.
inline void offscreen_unless_set()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The peak resident memory of this process so far, in kilobytes.
inline long peak_rss_kb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// What this program prints, trimmed, when run again with args (a bench's own side run apart,
// so that its peak memory is its own).
inline QString own_line(const QStringList& args)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// True when xmllint is there to be the anchor; says so on the error output when it is not.
inline bool have_xmllint()
{
    if (have_program(QStringLiteral("xmllint")))
        return true;
    std::fprintf(stderr, "xmllint is missing (libxml2-utils)\n");
    return false;
}

// Seconds a run of the program took, from its start to its exit, with standard input read
// from `in` (none when empty) and standard output written to `out` (discarded when empty);
// a negative number when it did not start or did not end with 0.
inline double run_timed(const QString& program, const QStringList& args, const QString& in = {},
                        const QString& out = {})
{
    QProcess p;
    if (!in.isEmpty())
        p.setStandardInputFile(in);
    p.setStandardOutputFile(out.isEmpty() ? QProcess::nullDevice() : out);
    p.setStandardErrorFile(QProcess::nullDevice());
    const auto start = clock_type::now();
    p.start(program, args);
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1))
        return -1;
    const double s = seconds_since(start);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? s : -1;
}

struct paired_times {
    std::vector<double> own;
    std::vector<double> anchor;
    bool ok = true;
};

// Runs `own` and `anchor` one after the other `pairs` times, the anchor first in every other
// pair; each answers its seconds, negative on failure.
inline paired_times run_paired(int pairs, const std::function<double()>& own, const std::function<double()>& anchor)
{
    paired_times t;
    for (int i = 0; i < pairs && t.ok; ++i) {
        double a = 0, o = 0;
        if (i % 2) {
            a = anchor();
            o = own();
        } else {
            o = own();
            a = anchor();
        }
        t.ok = a >= 0 && o >= 0;
        t.own.push_back(o);
        t.anchor.push_back(a);
    }
    return t;
}

// The ratio of the medians (program / anchor); 0 without an anchor.
inline double ratio(const paired_times& t)
{
    const double anchor = median(t.anchor);
    return anchor > 0 ? median(t.own) / anchor : 0.0;
}

// Prints the anchor, every pair, both medians and their ratio (program / anchor).
inline void report(const char* what, const QString& anchor, const paired_times& t)
{
    std::printf("%s\n", what);
    std::printf("  anchor: %s\n", qPrintable(anchor));
    for (size_t i = 0; i < t.own.size(); ++i)
        std::printf("  pair %zu: program %.3f s, anchor %.3f s\n", i + 1, t.own[i], t.anchor[i]);
    const double own = median(t.own);
    const double anchor_median = median(t.anchor);
    std::printf("  median program: %.3f s\n", own);
    std::printf("  median anchor:  %.3f s\n", anchor_median);
    std::printf("  ratio (program / anchor): %.2f\n", anchor_median > 0 ? own / anchor_median : 0.0);
}

}  // namespace qaltin::bench
