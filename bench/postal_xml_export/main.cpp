// Speed and memory of the postal XML export ("XML-adatok generálása") on a network of the
// country's size.
//   bench_postal_xml_export [units] [pairs]  lays down a postal database holding `units` units
//                                 of a whole network (default 2,858: about 20,000 elements of
//                                 every kind, with the template's 3,646 postcodes), exports its
//                                 network-data document with this program and reads the written
//                                 file with `xmllint --stream --noout` in turn (default 3
//                                 pairs), prints both medians and the ratio, then the peak
//                                 memory of an export of a tenth of the network and of the whole
//   bench_postal_xml_export --make DIR UNITS  lays the database down in DIR
//   bench_postal_xml_export --export DIR FILE  exports DIR's database into FILE and prints the
//                                 elements written and the peak memory
// The anchor reads the very document the export wrote, so both sides handle the same bytes:
// the export builds them from the database (its queries, work tables and writer), xmllint only
// parses them. The database is made by the program's own import of a generated document, as a
// provider's database is filled, and each timed export starts from a copy of it.

#include "../bench_support.h"
#include "../postal_network_sample.h"

#include "postal/exchange/qav_xml_export.h"

#include "platform/db/database.h"
#include "platform/message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace qaltin;
using namespace qaltin::bench::postal_sample;

namespace {

// The environment of a start directory DIR whose postal data directory is DIR/data.
shell::radiokornyezet data_env(const QString& dir)
{
    bool made = false;
    shell::radiokornyezet env = start_dir(dir, made);
    env.qav_dir_data = dir + QStringLiteral("/data/");
    return env;
}

bool copy_dir(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files))
        if (!QFile::copy(f.absoluteFilePath(), to + u'/' + f.fileName()))
            return false;
    return true;
}

// The generated network read into a working copy by the import, which then becomes DIR/data.
int make(const QString& dir, qint64 units)
{
    ui::message_recorder quiet(ui::id_no);
    bool made = false;
    const shell::radiokornyezet env = start_dir(dir, made);
    const QString file = dir + QStringLiteral("/qax_qav_halozati_minta.xml");
    if (!made || !write_network_units(file, units, true)) {
        std::fprintf(stderr, "the templates or the network file were not made\n");
        return 1;
    }
    postal::qav_xml_import imp(env);
    if (imp.ctrl_import_xmlfile(file) != 1) {
        for (const ui::message_request& m : quiet.messages())
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
        return 1;
    }
    db::database::close_all();
    return copy_dir(postal::qav_xml_import_dir(env), dir + QStringLiteral("/data")) ? 0 : 1;
}

int export_file(const QString& dir, const QString& file)
{
    ui::message_recorder quiet(ui::id_no);
    postal::qav_xml_export exp(data_env(dir));
    if (!exp.start({QStringLiteral("Normal")}) || !exp.ctrl_export_xmlfile(postal::qav_xml_kind_network, file)) {
        for (const ui::message_request& m : quiet.messages())
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
        return 1;
    }
    std::printf("elements %d, %lld bytes, peak_rss_kb %ld\n", exp.ndb_ossz(), static_cast<long long>(QFileInfo(file).size()),
                bench::peak_rss_kb());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--make" && args.size() >= 3)
        return make(args[1], args[2].toLongLong());
    if (args.value(0) == u"--export" && args.size() >= 3)
        return export_file(args[1], args[2]);

    const qint64 units = args.value(0, QStringLiteral("2858")).toLongLong();
    const int pairs = args.value(1, QStringLiteral("3")).toInt();
    if (!bench::have_xmllint())
        return 1;
    QTemporaryDir tmp;
    const QString self = QCoreApplication::applicationFilePath();
    const QString big = tmp.filePath(QStringLiteral("big")), small = tmp.filePath(QStringLiteral("small"));
    if (bench::run_timed(self, {QStringLiteral("--make"), big, QString::number(units)}) < 0
        || bench::run_timed(self, {QStringLiteral("--make"), small, QString::number(qMax<qint64>(1, units / 10))}) < 0) {
        std::fprintf(stderr, "the postal databases were not made\n");
        return 1;
    }
    int run = 0;
    QString written;
    // Each export starts in a start directory of its own with a copy of the database, so that
    // no run finds the work tables of the one before.
    const auto fresh = [&] {
        const QString d = tmp.filePath(QStringLiteral("run%1").arg(++run));
        if (!copy_dir(big + QStringLiteral("/ref"), d + QStringLiteral("/ref")) || !copy_dir(big + QStringLiteral("/data"), d + QStringLiteral("/data")))
            std::fprintf(stderr, "the database was not copied\n");
        written = d + QStringLiteral("/qax_qav_halozati_export.xml");
        return d;
    };
    const bench::paired_times t = bench::run_paired(
        pairs, [&] { const QString d = fresh(); return bench::run_timed(self, {QStringLiteral("--export"), d, written}); },
        [&] { return bench::run_timed(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--noout"), written}); });
    if (!t.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("network: %lld units, the document %lld bytes\n", static_cast<long long>(units),
                static_cast<long long>(QFileInfo(written).size()));
    bench::report("Exporting a postal network of the country's size to XML", QStringLiteral("xmllint --stream --noout on the output"), t);
    std::printf("  a tenth: %s\n", qPrintable(bench::own_line({QStringLiteral("--export"), small, tmp.filePath(QStringLiteral("small.xml"))})));
    std::printf("  whole:   %s\n", qPrintable(bench::own_line({QStringLiteral("--export"), fresh(), written})));
    return 0;
}
