// Speed and memory of the exchange reader.
//   bench_exchange_read [megabytes] [pairs]  writes a version 2.61.0 exchange file of many
//                                 networks in ISO-8859-2 (default 100 MB) and a tenth of it,
//                                 reads the big one into a new exchange database with this
//                                 program and parses it with `xmllint --stream --noout` in
//                                 turn (default 5 pairs), prints both medians and the ratio,
//                                 then the peak memory of a read of each file; then imports
//                                 the big one (read and mapped) into an empty registry and
//                                 into one that already holds its networks, each run beside
//                                 xmllint in turn, and prints both ratios
//   bench_exchange_read --write FILE [megabytes]  writes the sample file, for runs by hand
//   bench_exchange_read --read FILE DIR  reads FILE into the exchange database in DIR and
//                                 prints its rows and its peak memory (the program side)
//   bench_exchange_read --import FILE DIR  reads FILE and maps it into the registry in DIR (made
//                                 when there is none), and prints the reader's and the
//                                 mapping's seconds apart, the networks and the peak memory
//   … --log                       (with --import) prints the run's log lines and its warning
//                                 and error counts on the standard output, for comparing runs
//   … --widgets                   (with --read or --import) shows the progress as the program
//                                 does, in the status window painted during the run (under
//                                 Xvfb or QT_QPA_PLATFORM=offscreen)
//
// The reader runs on two threads. Measured with perf on the 100 MB file, its read was CPU-bound
// and split in two halves that share nothing but the rows: the parse (libxml2, the decoding of
// the text, the reader's own handlers) and SQLite's inserts of the rows (with the tags on the
// reader's keys kept up as they go). The parser hands its rows over in batches, in the file's
// order and at most a few batches ahead, to a thread that alone uses the connection until the
// file is read; the tags over texts and several fields are built after, as before.
// The mapping into the registry writes on the main thread while a second thread reads the
// exchange rows of the networks to come (network_rows_ahead.h): a third of the mapping's work
// on the main thread (callgrind, the tenth file) went in those reads and in the station's row
// written twice (inserted for its key, rewritten whole once its cells were known); a new
// station's row is now written once. SQLite's inserts of the networks', stations', heights',
// cells' and frequencies' rows were then two fifths of the main thread: they go on a third
// thread of their own (db::row_writer, on the registry's connection) while the next station
// is mapped, and the mapping waits for them before each of its other reads and writes of the
// registry, at the latest at the end of each network. One thread reading ahead fell behind the
// mapping at most networks of the big file (0.25 s of waits): two read the networks in turn,
// and they answer the mapping's reads of single rows of each network too.

#include "../bench_support.h"
#include "station/exchange/exchange_files.h"
#include "station/exchange/exchange_database.h"
#include "station/exchange/exchange_format.h"
#include "station/exchange/exchange_reader.h"
#include "station/exchange/import_mapping.h"
#include "station/registers/register_frame.h"

#include "shell/app_context.h"
#include "shell/qev_database.h"

#include "platform/ui/widget_interaction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

// Counts the log lines and nothing else, the yardstick parses without writing a log; with
// --log it prints them.
bool echo_log = false;
class null_log final : public exchange_log_sink {
public:
    void write(const QString& line) override
    {
        ++lines;
        if (echo_log)
            std::fputs(line.toUtf8().constData(), stdout);
    }
    void count_warning() override
    {
        if (echo_log)
            std::puts("[warning]");
    }
    void count_error() override
    {
        if (echo_log)
            std::puts("[error]");
    }
    qint64 lines = 0;
};

QString leaf(const char* name, const QString& value, int indent)
{
    return leaf_line(QString::fromLatin1(name), value, indent);
}

QString address(const char* type, const char* spplus, int n, int indent, const QString& inner = {})
{
    const QString pad(indent, u' ');
    QString s = pad + QStringLiteral("<ADDRESS AD_TYPE=\"%1\">").arg(QLatin1String(type)) + crlf;
    if (*spplus)
        s += leaf("AD_SPPLUS_TYPE", QString::fromLatin1(spplus), indent + 2);
    s += leaf("AD_COMPANY", QStringLiteral("Ördögh és Társa Távközlési Kft. %1").arg(n), indent + 2);
    s += leaf("AD_ZIP", QStringLiteral("9021"), indent + 2);
    s += leaf("AD_CITY", QStringLiteral("Győr"), indent + 2);
    s += leaf("AD_STREET", QStringLiteral("Szűcs utca"), indent + 2);
    s += leaf("AD_HOUSE", QString::number(n % 120 + 1), indent + 2);
    s += leaf("AD_PHONE", QStringLiteral("+36 96 %1").arg(100000 + n % 900000), indent + 2);
    s += leaf("AD_E_MAIL", QStringLiteral("iroda%1@ordogh.hu").arg(n), indent + 2);
    s += leaf("AD_MAN_NUMBER", QStringLiteral("%1").arg(n % 999999, 6, 10, QChar(u'0')), indent + 2);
    s += inner;
    return s + pad + QStringLiteral("</ADDRESS>") + crlf;
}

QString equipment(bool tx, int n, int indent)
{
    const QString pad(indent, u' ');
    const QString name = tx ? QStringLiteral("TRANSMITTER") : QStringLiteral("RECEIVER");
    QString s = pad + u'<' + name + u'>' + crlf;
    const int i = indent + 2;
    s += leaf("EQP_EQUIP_NAME", QStringLiteral("Rádió adó-vevő %1").arg(n % 50), i);
    s += leaf("EQP_EQUIP_TYPE", QStringLiteral("FM"), i);
    s += leaf("EQP_EQUIP_PROD", QStringLiteral("Műszeripari Művek"), i);
    s += leaf("EQ_RF_BWIDTH", QStringLiteral("12500"), i);
    s += leaf("EQ_MODULATION", QStringLiteral("F3E"), i);
    s += leaf("EQE_EMI", QStringLiteral("11K0F3E"), i);
    if (tx) {
        s += leaf("ETX_POW", QStringLiteral("1.000E+01"), i);
        s += leaf("ETX_POW_DUNIT", QStringLiteral("W"), i);
        s += leaf("ETX_TOT_ATT", QStringLiteral("2.5"), i);
    } else {
        s += leaf("ERX_MIN_LEVEL", QStringLiteral("-110"), i);
        s += leaf("ERX_MIN_LEVEL_DUNIT", QStringLiteral("dBm"), i);
    }
    s += leaf("EAC_AN_H", QStringLiteral("%1.0").arg(10 + n % 90), i);
    s += leaf("EAC_AN_POL", QStringLiteral("V"), i);
    s += leaf("EAC_AN_AZI", QString::number(n * 37 % 360), i);
    s += leaf("EAN_NAME", QStringLiteral("Körsugárzó dipól"), i);
    s += leaf("EAN_TYPE", QStringLiteral("KD-%1").arg(n % 20), i);
    s += leaf("EAN_GAIN", QStringLiteral("2.15"), i);
    s += pad + QStringLiteral("  <EQUIP_DETAIL>") + crlf + leaf("ED_EQUIP_SN", QStringLiteral("SN%1").arg(n), i + 2)
         + pad + QStringLiteral("  </EQUIP_DETAIL>") + crlf;
    s += pad + QStringLiteral("  <ANTENNA_PATTERNS>") + crlf;
    for (int a = 0; a < 360; a += 30)
        s += pad + QStringLiteral("    <ANTENNA_PATTERN>") + crlf + leaf("EAP_TYPE", QStringLiteral("HH"), i + 4)
             + leaf("EAP_ANGLE", QString::number(a), i + 4) + leaf("EAP_ATTENUATION", QString::number((a * 7 + n) % 25), i + 4)
             + pad + QStringLiteral("    </ANTENNA_PATTERN>") + crlf;
    s += pad + QStringLiteral("  </ANTENNA_PATTERNS>") + crlf;
    s += pad + QStringLiteral("  <FILTERS>") + crlf;
    for (int f = 0; f < 4; ++f)
        s += pad + QStringLiteral("    <FILTER>") + crlf + leaf("FI_FREQ", QString::number(f * 6250), i + 4)
             + leaf("FI_ATTENUATION", QString::number(f * 12), i + 4) + pad + QStringLiteral("    </FILTER>") + crlf;
    s += pad + QStringLiteral("  </FILTERS>") + crlf;
    for (int f = 0; f < 2; ++f)
        s += pad + QStringLiteral("  <FREQUENCY>") + crlf
             + leaf("EFL_FREQ", QString::number(450000000 + (n * 2 + f) * 12500 % 10000000), i + 2)
             + leaf("EFL_FREQ_DUNIT", QStringLiteral("Hz"), i + 2) + leaf("EFL_OP_HOUR", whole_day, i + 2)
             + leaf("EFL_CHANNEL", QStringLiteral("Csatorna %1").arg(f), i + 2) + leaf("LINK", QString::number(n), i + 2)
             + pad + QStringLiteral("  </FREQUENCY>") + crlf;
    return s + pad + QStringLiteral("</") + name + u'>' + crlf;
}

QString station(int n, int indent)
{
    const QString pad(indent, u' ');
    const int i = indent + 2;
    QString s = pad + QStringLiteral("<STATION>") + crlf;
    s += leaf("TCS_NAME", QStringLiteral("Ősi Űrállomás %1 - Sopron-Kőszeg").arg(n), i);
    s += leaf("TCS_CALL", QStringLiteral("HA%1").arg(n), i);
    s += leaf("SID_LONG_DEG", QStringLiteral("17"), i);
    s += leaf("SID_LONG_E_W", QStringLiteral("E"), i);
    s += leaf("SID_LONG_MIN", QString::number(n % 60), i);
    s += leaf("SID_LONG_SEC", QStringLiteral("12.5"), i);
    s += leaf("SID_LAT_DEG", QStringLiteral("47"), i);
    s += leaf("SID_LAT_N_S", QStringLiteral("N"), i);
    s += leaf("SID_LAT_MIN", QString::number(n * 7 % 60), i);
    s += leaf("SID_LAT_SEC", QStringLiteral("3.25"), i);
    s += leaf("SID_H_NN", QString::number(100 + n % 300), i);
    s += leaf("TCS_COMMENT", QStringLiteral("Megjegyzés: árvíztűrő tükörfúrógép <%1> & társai").arg(n), i);
    s += address("S", "", n, i);
    s += pad + QStringLiteral("  <EFF_HEIGHTS>") + crlf;
    for (int a = 0; a < 360; a += 30)
        s += pad + QStringLiteral("    <EFF_HEIGHT>") + crlf + leaf("EH_ANGLE", QString::number(a), i + 4)
             + leaf("EH_HEIGHT", QString::number(20 + (a + n) % 80), i + 4) + pad + QStringLiteral("    </EFF_HEIGHT>") + crlf;
    s += pad + QStringLiteral("  </EFF_HEIGHTS>") + crlf;
    s += equipment(true, n, i);
    s += equipment(false, n, i);
    return s + pad + QStringLiteral("</STATION>") + crlf;
}

QString network(int n)
{
    QString s = QStringLiteral("  <APPLICATION>") + crlf;
    s += leaf("SV_SV_ID", QStringLiteral("10"), 4);
    s += leaf("SS_SS_ID", QStringLiteral("1010"), 4);
    s += leaf("AP_NAME", QStringLiteral("%1").arg(n % 10000000, 7, 10, QChar(u'0')), 4);
    s += leaf("TCC_NW_NAME", QStringLiteral("Győri Közlekedési Vállalat hálózata %1").arg(n), 4);
    s += leaf("LI_REQ_DATE", QStringLiteral("2026-03-01"), 4);
    s += address("L", "L", n, 4,
                 address("U", "", n + 1, 6)
                     + address("P", "", n + 2, 6,
                               QStringLiteral("        <BILLING_CUSTOMER_DATA>") + crlf
                                   + leaf("BIC_BANK_NAME", QStringLiteral("Országos Takarékpénztár"), 10)
                                   + leaf("BIC_BANK_ACCOUNT", QStringLiteral("11773016-%1").arg(n), 10)
                                   + QStringLiteral("        </BILLING_CUSTOMER_DATA>") + crlf));
    s += address("C", "U", n + 3, 4);
    for (int st = 0; st < 8; ++st)
        s += station(n * 8 + st, 4);
    return s + QStringLiteral("  </APPLICATION>") + crlf;
}

bool write_sample(const QString& path, qint64 megabytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 target = megabytes * 1024 * 1024;
    f.write(encode_file_text(header(default_version_index, QDateTime(QDate(2026, 3, 1), QTime(8, 0)))));
    for (int n = 1; f.size() < target; ++n)
        f.write(encode_file_text(network(n)));
    f.write(encode_file_text(closing_line));
    return f.error() == QFileDevice::NoError;
}

int read_file(const QString& file, const QString& dir)
{
    auto db = qev_create_spexch_dbc(dir);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(db.error()));
        return 1;
    }
    null_log log;
    const exchange_read r = read_exchange_file(*db, file, log);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
        return 1;
    }
    std::printf("rows %lld log %lld peak_rss_kb %ld\n", static_cast<long long>(r.rows), static_cast<long long>(log.lines),
                bench::peak_rss_kb());
    return 0;
}

// The whole import of one file into an empty registry, the reader and the mapping timed apart.
int import_file(const QString& file, const QString& given_dir)
{
    // The program takes a data directory relative to its start directory: an absolute one is
    // the one given.
    const QString dir = QDir(given_dir).absolutePath();
    shell::app_context ctx;
    ctx.radioenv.set_default();
    ctx.radioenv.start_dir = dir;
    ctx.radioenv.qev_datadir = dir + QStringLiteral("/data/");
    ctx.radioenv.qev_refdir = dir + QStringLiteral("/ref/");
    ctx.radioenv.tmpdir = dir + QStringLiteral("/tmp/");
    ctx.radioenv.dbc_verzioszam_qev = shell::qev_program_version;
    QDir().mkpath(ctx.radioenv.qev_datadir);
    QDir().mkpath(ctx.radioenv.tmpdir);
    auto db = qev_create_spexch_dbc(dir);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(db.error()));
        return 1;
    }
    null_log log;
    const auto start = bench::clock_type::now();
    const exchange_read r = read_exchange_file(*db, file, log);
    const double reading = bench::seconds_since(start);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
        return 1;
    }
    station::registry_session registry(QStringLiteral("xi_"));
    if (!registry.open(ctx.radioenv)) {
        std::fprintf(stderr, "the registry was not opened\n");
        return 1;
    }
    aimpant_table aimpant;
    import_mapping mapping(registry, *db, log, aimpant);
    const auto mapped_from = bench::clock_type::now();
    if (!registry.db().begin() || !db->begin()) {
        std::fprintf(stderr, "the mapping's transactions were not begun\n");
        return 1;
    }
    const bool ok = mapping.xmldbc_to_mydbc();
    if (!ok || !db->commit() || !registry.db().commit()) {
        std::fprintf(stderr, "the mapping failed\n");
        return 1;
    }
    const double mapping_s = bench::seconds_since(mapped_from);
    std::printf("read %.2f s, mapped %.2f s, networks %lld, sites %lld, peak_rss_kb %ld\n", reading, mapping_s,
                static_cast<long long>(registry.db().row_count(QStringLiteral("halozat"))),
                static_cast<long long>(registry.db().row_count(QStringLiteral("site"))), bench::peak_rss_kb());
    registry.close();
    return 0;
}

// The files of a directory and its subdirectories copied into another.
bool copy_tree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bool widgets = false;
    for (int i = 1; i < argc; ++i) {
        widgets = widgets || std::string_view(argv[i]) == "--widgets";
        echo_log = echo_log || std::string_view(argv[i]) == "--log";
    }
    std::unique_ptr<QCoreApplication> app;
    if (widgets) {
        app = std::make_unique<QApplication>(argc, argv);
        ui::install_widget_interaction();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = app->arguments().mid(1);
    args.removeAll(QStringLiteral("--widgets"));
    args.removeAll(QStringLiteral("--log"));
    if (args.value(0) == u"--write" && args.size() >= 2)
        return write_sample(args[1], args.value(2, QStringLiteral("100")).toLongLong()) ? 0 : 1;
    if (args.value(0) == u"--read" && args.size() >= 3)
        return read_file(args[1], args[2]);
    if (args.value(0) == u"--import" && args.size() >= 3)
        return import_file(args[1], args[2]);

    const qint64 megabytes = args.value(0, QStringLiteral("100")).toLongLong();
    const int pairs = args.value(1, QStringLiteral("5")).toInt();
    if (!bench::have_xmllint())
        return 1;
    QTemporaryDir tmp;
    const QString big = tmp.filePath(QStringLiteral("nagy.xml"));
    const QString small = tmp.filePath(QStringLiteral("kicsi.xml"));
    if (!write_sample(big, megabytes) || !write_sample(small, qMax<qint64>(1, megabytes / 10))) {
        std::fprintf(stderr, "the sample files were not written\n");
        return 1;
    }
    std::printf("file: %lld bytes, version 2.61.0, ISO-8859-2\n", static_cast<long long>(QFileInfo(big).size()));
    const QString self = QCoreApplication::applicationFilePath();
    const QString dir = tmp.path();
    const bench::paired_times t = bench::run_paired(
        pairs, [&] { return bench::run_timed(self, {QStringLiteral("--read"), big, dir}); },
        [&] { return bench::run_timed(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--noout"), big}); });
    if (!t.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    bench::report("Reading an exchange file into the exchange database", QStringLiteral("xmllint --stream --noout"), t);
    std::printf("  %lld MB: %s\n", static_cast<long long>(qMax<qint64>(1, megabytes / 10)), qPrintable(bench::own_line({QStringLiteral("--read"), small, dir})));
    std::printf("  %lld MB: %s\n", static_cast<long long>(megabytes), qPrintable(bench::own_line({QStringLiteral("--read"), big, dir})));
    // The whole import beside the same yardstick, each run a process of its own: into an empty
    // registry, and into one that already holds the file's networks (its partners, equipment
    // and antennas are found, and its networks come again beside the stored ones).
    QTemporaryDir runs;
    int made = 0;
    const auto new_dir = [&] {
        const QString dir_of_run = runs.filePath(QString::number(++made));
        QDir().mkpath(dir_of_run);
        return dir_of_run;
    };
    const auto import_into = [&](const QString& into) {
        const double s = bench::run_timed(self, {QStringLiteral("--import"), big, into});
        QDir(into).removeRecursively();
        return s;
    };
    const auto xmllint = [&] {
        return bench::run_timed(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--noout"), big});
    };
    // Runs one kind of import in pairs and prints its report, its ratio on a line of its own
    // (`label` ratio …) and the reader's and the mapping's seconds of one more run into `after`.
    const auto timed_imports = [&](const char* what, const char* label, const std::function<double()>& run, const QString& after) {
        const bench::paired_times t = bench::run_paired(pairs, run, xmllint);
        if (!t.ok) {
            std::fprintf(stderr, "%s: a run failed\n", what);
            return false;
        }
        bench::report(what, QStringLiteral("xmllint --stream --noout"), t);
        std::printf("%s ratio (program / anchor): %.2f\n", label, bench::ratio(t));
        std::printf("  the reader and the mapping apart: %s\n", qPrintable(bench::own_line({QStringLiteral("--import"), big, after})));
        return true;
    };
    // The registry of the run after the pairs holds the file's networks: the replace runs start
    // from copies of it.
    const QString filled = new_dir();
    if (!timed_imports("Importing the exchange file into an empty registry (read and mapped)", "import",
                       [&] { return import_into(new_dir()); }, filled))
        return 1;
    const auto into_filled = [&] {
        const QString into = new_dir();
        return copy_tree(filled, into) ? import_into(into) : -1;
    };
    if (!timed_imports("Importing the exchange file into a registry that holds its networks", "replace", into_filled, filled))
        return 1;
    return 0;
}
