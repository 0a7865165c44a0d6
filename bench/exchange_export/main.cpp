// Speed and memory of the XML export run.
//   bench_exchange_export [megabytes] [pairs]  lays down a registry of many networks whose
//                                 export makes at least the given megabytes of XML (default
//                                 100) and one a tenth of it, exports the big one through the
//                                 export run and parses its output with
//                                 `xmllint --stream --noout` in turn (default 5 pairs), prints
//                                 both medians, the ratio and the export's MB/s, then the peak
//                                 memory of an export of each registry
//   bench_exchange_export --make DIR NETWORKS [STATIONS]  lays down a registry of NETWORKS
//                                 networks of STATIONS stations (default 8) under the start
//                                 directory DIR, for runs by hand and for the other benchmarks
//   bench_exchange_export --export DIR FILE  exports the registry under the start directory
//                                 DIR into FILE and prints its bytes and peak memory

#include "../bench_support.h"
#include "../registry_env.h"
#include "platform/memory.h"
#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/qev_database.h"
#include "station/exchange/export_control.h"
#include "station/registers/register_frame.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace qaltin;
using namespace qaltin::station::exchange;
using qaltin::bench::prefix;
using qaltin::bench::set_environment;

namespace {

qint64 put(const station::registry_session& s, const char* table, const QVariantMap& values)
{
    auto id = s.db().insert(s.def(QString::fromLatin1(table)), values);
    if (!id.ok()) {
        std::fprintf(stderr, "a row of %s was not written: %s\n", table, qPrintable(id.error()));
        return 0;
    }
    return *id;
}

// Networks of `stations` fixed-service stations (eight by default), each with a cell, two duplex frequencies and a
// link to its neighbour, owned by a handful of partners. The rows are filled as a registry
// handed to the authority is: coordinates, equipment with filter curves, antennas with
// patterns, facing cells of a link, so that the plausibility report finds nothing to say.
bool lay_down(const station::registry_session& s, int networks, int stations)
{
    if (!s.db().begin())
        return false;
    QList<qint64> partners;
    for (int p = 0; p < 20; ++p)
        partners.append(put(s, "partner", {{QStringLiteral("partnerkod"), QStringLiteral("%1").arg(100 + p, 6, 10, QChar(u'0'))},
                                           {QStringLiteral("nev"), QStringLiteral("Győri Távközlési Kft. %1").arg(p)},
                                           {QStringLiteral("tel_varos"), QStringLiteral("Győr")},
                                           {QStringLiteral("tel_utca"), QStringLiteral("Szent István út %1.").arg(p + 1)}}));
    QList<qint64> equipment;
    for (int e = 0; e < 10; ++e) {
        qint64 curves[2];
        for (int c = 0; c < 2; ++c) {
            curves[c] = 100 * e + c + 1;
            for (int k = 0; k < 5; ++k)
                put(s, "berszurokar", {{QStringLiteral("szuroid"), curves[c]}, {QStringLiteral("deltahz"), k * 7000000},
                                       {QStringLiteral("csill"), k * 12.5}});
        }
        equipment.append(put(s, "berendezes", {{QStringLiteral("tipus"), QStringLiteral("MH-%1 rádiórelé").arg(e)},
                                               {QStringLiteral("gyarto"), QStringLiteral("Mikrohullám Zrt.")},
                                               {QStringLiteral("rxzajtenyezo"), 6.5},
                                               {QStringLiteral("frtartomany_min"), 440.0},
                                               {QStringLiteral("frtartomany_max"), 500.0},
                                               {QStringLiteral("szuroid_tx"), curves[0]},
                                               {QStringLiteral("szuroid_rx"), curves[1]}}));
    }
    QList<qint64> antennas;
    for (int a = 0; a < 10; ++a) {
        const qint64 hor = 1000 + 2 * a, cross = 1001 + 2 * a;
        for (int k = 0; k < 36; ++k)
            put(s, "antennairkar", {{QStringLiteral("irkarid"), hor}, {QStringLiteral("irany"), k * 10.0},
                                    {QStringLiteral("csill"), k == 0 ? 0.0 : 3.0 + k % 18}});
        for (int k = 0; k < 8; ++k)
            put(s, "antennairkar", {{QStringLiteral("irkarid"), cross}, {QStringLiteral("irany"), k * 45.0},
                                    {QStringLiteral("csill"), 25.0 + k}});
        antennas.append(put(s, "antenna", {{QStringLiteral("nev"), QStringLiteral("PAR-%1").arg(a)},
                                           {QStringLiteral("tipus"), QStringLiteral("parabola 0,6 m")},
                                           {QStringLiteral("gyarto"), QStringLiteral("Antennagyár Kft.")},
                                           {QStringLiteral("nyereseg"), 32.5},
                                           {QStringLiteral("irkarid_hor"), hor},
                                           {QStringLiteral("irkarid_cross"), cross}}));
    }
    for (int n = 0; n < networks; ++n) {
        const qint64 h = put(s, "halozat",
                             {{QStringLiteral("pid_tulaj"), partners[n % partners.size()]},
                              {QStringLiteral("halozatkod"), QStringLiteral("H%1").arg(n, 6, 10, QChar(u'0'))},
                              {QStringLiteral("okiratszam"), QStringLiteral("OK-%1").arg(n)},
                              {QStringLiteral("szolgalat"), QStringLiteral("2")},
                              {QStringLiteral("qorappid"), 5},
                              {QStringLiteral("appmegj"), QStringLiteral("Mikrohullámú gerinchálózat, árvíztűrő tükörfúrógép %1").arg(n)}});
        qint64 previous = 0;
        for (int st = 0; st < stations; ++st) {
            const qint64 site =
                put(s, "site",
                    {{QStringLiteral("halozatid"), h},
                     {QStringLiteral("allomaskod"), QStringLiteral("%1").arg(st + 1, 4, 10, QChar(u'0'))},
                     {QStringLiteral("allomasnev"), QStringLiteral("Ősi Űrállomás %1/%2 - Sopron").arg(n).arg(st)},
                     {QStringLiteral("ubedate"), QDate(2012, 1 + st, 1 + n % 28)},
                     {QStringLiteral("orszag"), QStringLiteral("HNG")},
                     {QStringLiteral("varos"), QStringLiteral("Sopron")},
                     {QStringLiteral("utca"), QStringLiteral("Várkerület %1.").arg(st + 1)},
                     {QStringLiteral("eovx"), 150000.0 + (n % 100) * 1500 + st * 120},
                     {QStringLiteral("eovy"), 500000.0 + (n / 100 % 100) * 3000 + st * 250},
                     {QStringLiteral("tfmag"), 120.0 + st * 15},
                     {QStringLiteral("szolgsug"), 12.5},
                     {QStringLiteral("txadasmod"), QStringLiteral("28M0G7W")},
                     {QStringLiteral("txsavszkhz"), 28000},
                     {QStringLiteral("rxsavszkhz"), 28000},
                     {QStringLiteral("berid"), equipment[(n + st) % equipment.size()]}});
            // The two ends of a link face each other.
            const double azimut = st % 2 ? 215.0 : 35.0;
            const double elevacio = st % 2 ? -0.8 : 0.8;
            const qint64 cell = put(s, "cella", {{QStringLiteral("siteid"), site},
                                                 {QStringLiteral("cellanev"), QStringLiteral("C%1").arg(st)},
                                                 {QStringLiteral("antid"), antennas[(n + st / 2) % antennas.size()]},
                                                 {QStringLiteral("polar"), QStringLiteral("V")},
                                                 {QStringLiteral("erp"), 45.0},
                                                 {QStringLiteral("pado"), 10.0},
                                                 {QStringLiteral("hant"), 35.0},
                                                 {QStringLiteral("azimut"), azimut},
                                                 {QStringLiteral("elevacio"), elevacio},
                                                 {QStringLiteral("kabelcsill"), 1.5}});
            const double base = 450.0 + (st / 2) * 0.1 + (n % 50) * 0.5;
            for (int f = 0; f < 2; ++f) {
                const double t = st % 2 ? base + 10 + f * 0.025 : base + f * 0.025;
                const double r = st % 2 ? base + f * 0.025 : base + 10 + f * 0.025;
                put(s, "frekvencia", {{QStringLiteral("cellaid"), cell}, {QStringLiteral("afr"), t}, {QStringLiteral("vfr"), r},
                                      {QStringLiteral("txsavsz"), 28000}, {QStringLiteral("rxsavsz"), 28000},
                                      {QStringLiteral("frhj"), 2}});
            }
            if (st % 2)
                put(s, "sitekapcsolat", {{QStringLiteral("siteid"), previous}, {QStringLiteral("ellensiteid"), site}});
            previous = site;
        }
    }
    return s.db().commit();
}

// A start directory holding a registry of the given networks; empty when it was not made.
QString make_registry(const QString& start, int networks, int stations = 8)
{
    QDir().mkpath(start);
    shell::app_context ctx;
    set_environment(ctx, start);
    bool ok = false;
    {
        station::registry_session session(prefix);
        ok = session.open(ctx.radioenv) && lay_down(session, networks, stations);
    }
    shell::dbc_workspace::instance().close_all();
    return ok ? start : QString();
}

int export_registry(const QString& start, const QString& file)
{
    shell::app_context ctx;
    set_environment(ctx, start);
    station::registry_session session(prefix);
    if (!session.open(ctx.radioenv)) {
        std::fprintf(stderr, "the registry did not open\n");
        return 1;
    }
    export_request r;
    r.xmlfile = file;
    r.tmpdir = ctx.radioenv.tmpdir;
    const export_run run = ctrl_export_xmlfile(session.db(), r);
    if (!run.ok) {
        std::fprintf(stderr, "the export failed: %s\n", qPrintable(run.boxes.value(0).text));
        return 1;
    }
    std::printf("bytes %lld peak_rss_kb %ld\n", static_cast<long long>(QFileInfo(file).size()), bench::peak_rss_kb());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The heap is set up as the program sets it up at its start.
    platform::keep_freed_memory();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--export" && args.size() >= 3)
        return export_registry(args[1], args[2]);
    if (args.value(0) == u"--make" && args.size() >= 3)
        return make_registry(args[1], args[2].toInt(), qBound(1, args.value(3, QStringLiteral("8")).toInt(), 99)).isEmpty() ? 1 : 0;

    const qint64 megabytes = args.value(0, QStringLiteral("100")).toLongLong();
    const int pairs = args.value(1, QStringLiteral("5")).toInt();
    if (!bench::have_xmllint())
        return 1;
    QTemporaryDir tmp;
    const QString self = QCoreApplication::applicationFilePath();

    // A small registry tells the bytes a network makes.
    const int probe_networks = 50;
    const QString probe = make_registry(tmp.filePath(QStringLiteral("proba")), probe_networks);
    const QString probe_file = tmp.filePath(QStringLiteral("proba.xml"));
    if (probe.isEmpty() || bench::run_timed(self, {QStringLiteral("--export"), probe, probe_file}) < 0) {
        std::fprintf(stderr, "the probe registry was not exported\n");
        return 1;
    }
    const double per_network = double(QFileInfo(probe_file).size()) / probe_networks;
    const int networks = int(double(megabytes) * 1024 * 1024 / per_network) + 1;

    const QString big = make_registry(tmp.filePath(QStringLiteral("nagy")), networks);
    const QString small = make_registry(tmp.filePath(QStringLiteral("kicsi")), qMax(1, networks / 10));
    if (big.isEmpty() || small.isEmpty()) {
        std::fprintf(stderr, "the registries were not laid down\n");
        return 1;
    }
    const QString out = tmp.filePath(QStringLiteral("nagy.xml"));
    const bench::paired_times t = bench::run_paired(
        pairs,
        [&] {
            // Each run writes a new file, as an export under a dated name does: the previous
            // run's file goes before the clock starts.
            QFile::remove(out);
            return bench::run_timed(self, {QStringLiteral("--export"), big, out});
        },
        [&] {
            return QFileInfo::exists(out)
                       ? bench::run_timed(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--noout"), out})
                       : -1.0;
        });
    if (!t.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    const qint64 bytes = QFileInfo(out).size();
    std::printf("registry: %d networks of 8 stations, export %lld bytes\n", networks, static_cast<long long>(bytes));
    bench::report("Exporting a registry into an exchange file", QStringLiteral("xmllint --stream --noout on the output"), t);
    const double own = bench::median(t.own);
    std::printf("  export: %.1f MB/s (target 50)\n", own > 0 ? double(bytes) / (1024 * 1024) / own : 0.0);
    std::printf("  %d networks: %s\n", qMax(1, networks / 10),
                qPrintable(bench::own_line({QStringLiteral("--export"), small, tmp.filePath(QStringLiteral("kicsi.xml"))})));
    std::printf("  %d networks: %s\n", networks, qPrintable(bench::own_line({QStringLiteral("--export"), big, out})));
    return 0;
}
