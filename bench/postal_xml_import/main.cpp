// Speed and memory of the postal XML import.
//   bench_postal_xml_import [megabytes] [pairs]  writes a network-data file of parcel lockers
//                                 with their addresses and opening hours (default 100 MB) and
//                                 a tenth of it, imports the big one into a fresh working copy
//                                 with this program and parses it with `xmllint --stream
//                                 --noout` in turn (default 3 pairs), prints both medians and
//                                 the ratio, then the peak memory of an import of each file
//   bench_postal_xml_import --write FILE [megabytes] [shipped]  writes the sample file
//   bench_postal_xml_import --read FILE DIR  imports FILE in a start directory DIR (made with
//                                 the postal template and the tag table, unless DIR holds them
//                                 already) and prints the lockers stored and the peak memory (the
//                                 program side); the timed runs start with the templates copied
//                                 in, made once before them
//   bench_postal_xml_import [megabytes] [pairs] shipped  the same with a whole network read
//                                 under the shipped tag table and its handlers: customer
//                                 services, post offices, mobile post routes with their stops,
//                                 letter boxes, contributors, parcel lockers and closure notices
//                                 naming the offices, boxes and routes; the reader is timed on
//                                 its own too (the same file under an empty tag table), so that
//                                 the handlers' share shows
// The lockers' tag table is the bench's own: each locker, its address and its id stored by the
// default actions (reset, store, insert, hand-over of the address's key).

#include "../bench_support.h"
#include "../postal_network_sample.h"

#include "postal/base/qav_database.h"
#include "postal/exchange/qav_xml_import.h"

#include "shell/qev_lifecycle.h"

#include "platform/db/database.h"
#include "platform/message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qaltin;
using namespace qaltin::bench::postal_sample;

namespace {
struct tag_row {
    const char* tagnev;
    const char* szulotag;
    const char* tabla;
    const char* objektum;
    const char* mezo;
    const char* tipus;
    bool beszuras;
    const char* partnerobj;
    const char* partnermezo;
    const char* sajatmezo;
};

const tag_row tag_rows[] = {
    {"csomag_automata", "", "hal_csomagautomata", "ohal_csomagautomata", "", "", true, "", "", ""},
    {"csomagautomata_azon", "csomag_automata", "", "ohal_csomagautomata", "xmloutref", "C", false, "", "", ""},
    {"akadalymentesitett", "csomag_automata", "", "ohal_csomagautomata", "akadmentes", "L", false, "", "", ""},
    {"cim", "csomag_automata", "cim", "ocim", "uhsz", "C", true, "ohal_csomagautomata", "id_cim", "cimid"},
};

enum class tags { bench, shipped, none };

int read_file(const QString& file, const QString& dir, tags mode)
{
    ui::message_recorder quiet(ui::id_no);
    bool made = false;
    const shell::radiokornyezet env = start_dir(dir, made);
    if (!made) {
        std::fprintf(stderr, "the templates were not made\n");
        return 1;
    }
    const bool shipped = mode == tags::shipped;
    if (mode != tags::shipped) {
        auto ref = db::database::open(db::container_path(env.dir_path(env.qav_dir_ref), QStringLiteral("qavxmlimpref")),
                                      db::database::mode::existing);
        const auto cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/qavxmlimpref.schema"));
        if (!ref || !ref->exec(QStringLiteral("DELETE FROM qavxmlimptag")))
            return 1;
        // Under no rows at all the reader only walks the document.
        for (const tag_row& t : tag_rows)
            if (mode == tags::bench && !ref->insert(*cat.table(QStringLiteral("qavxmlimptag")),
                             {{"tagnev", t.tagnev}, {"szulotag", t.szulotag}, {"tabla", t.tabla}, {"objektum", t.objektum},
                              {"mezo", t.mezo}, {"tipus", t.tipus}, {"beszuras", t.beszuras}, {"partnerobj", t.partnerobj},
                              {"partnermezo", t.partnermezo}, {"sajatmezo", t.sajatmezo}}))
                return 1;
    }
    postal::qav_xml_import imp(env);
    const int code = imp.ctrl_import_xmlfile(file);
    if (code != 1) {
        for (const ui::message_request& m : quiet.messages())
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
        return 1;
    }
    auto work = db::database::open(db::container_path(postal::qav_xml_import_dir(env), QStringLiteral("quva_qav")),
                                   db::database::mode::existing);
    QString counts;
    for (const char* table : shipped ? std::vector<const char*>{"hal_ugyfelszolgalat", "hal_allandohely", "hal_mobilposta",
                                                                "hal_mobilposta_tartozkodas", "hal_levelgyujto", "hal_kozremukodo",
                                                                "hal_csomagautomata", "hal_tajekoztatas", "hal_tajekoztatas_helyettes", "idokoz"}
                                     : std::vector<const char*>{"hal_csomagautomata"})
        counts += QStringLiteral("%1 %2 ").arg(QLatin1String(table)).arg(work ? work->row_count(QLatin1String(table)) : -1);
    std::printf("%speak_rss_kb %ld\n", qPrintable(counts), bench::peak_rss_kb());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--write" && args.size() >= 2)
        return write_sample(args[1], args.value(2, QStringLiteral("100")).toLongLong(), args.value(3) == u"shipped") ? 0 : 1;
    if (args.value(0) == u"--read" && args.size() >= 3)
        return read_file(args[1], args[2], args.value(3) == u"shipped" ? tags::shipped : args.value(3) == u"reader" ? tags::none : tags::bench);

    const qint64 megabytes = args.value(0, QStringLiteral("100")).toLongLong();
    const int pairs = args.value(1, QStringLiteral("3")).toInt();
    const bool shipped = args.value(2) == u"shipped";
    const QStringList mode = shipped ? QStringList{QStringLiteral("shipped")} : QStringList();
    if (!bench::have_xmllint())
        return 1;
    QTemporaryDir tmp;
    const QString big = tmp.filePath(QStringLiteral("qax_qav_halozati_nagy.xml"));
    const QString small = tmp.filePath(QStringLiteral("qax_qav_halozati_kicsi.xml"));
    if (!write_sample(big, megabytes, shipped) || !write_sample(small, qMax<qint64>(1, megabytes / 10), shipped)) {
        std::fprintf(stderr, "the sample files were not written\n");
        return 1;
    }
    std::printf("file: %lld bytes of %s, UTF-8\n", static_cast<long long>(QFileInfo(big).size()),
                shipped ? "a whole network (shipped tag table)" : "parcel lockers");
    const QString self = QCoreApplication::applicationFilePath();
    int run = 0;
    // The templates are made once, as the program makes them once for a reference directory:
    // each run starts in a directory of its own with copies of them, and imports from there.
    const QString seed = tmp.filePath(QStringLiteral("seed"));
    bool seeded = false;
    {
        ui::message_recorder quiet(ui::id_no);
        (void)start_dir(seed, seeded);  // only the files it lays down are wanted
        db::database::close_all();
    }
    if (!seeded) {
        std::fprintf(stderr, "the templates were not made\n");
        return 1;
    }
    const auto fresh = [&] {
        const QString d = tmp.filePath(QStringLiteral("run%1").arg(++run));
        QDir().mkpath(d + QStringLiteral("/ref"));
        for (const QFileInfo& f : QDir(seed + QStringLiteral("/ref")).entryInfoList(QDir::Files))
            if (!QFile::copy(f.absoluteFilePath(), d + QStringLiteral("/ref/") + f.fileName()))
                std::fprintf(stderr, "%s was not copied\n", qPrintable(f.fileName()));
        return d;
    };
    const bench::paired_times t = bench::run_paired(
        pairs, [&] { return bench::run_timed(self, QStringList{QStringLiteral("--read"), big, fresh()} + mode); },
        [&] { return bench::run_timed(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--noout"), big}); });
    if (!t.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    bench::report("Importing a postal network-data file into a working copy", QStringLiteral("xmllint --stream --noout"), t);
    if (shipped) {
        // The reader alone: the same file under a tag table without rows.
        std::vector<double> reader;
        for (int i = 0; i < pairs; ++i)
            reader.push_back(bench::run_timed(self, {QStringLiteral("--read"), big, fresh(), QStringLiteral("reader")}));
        if (std::any_of(reader.begin(), reader.end(), [](double s) { return s < 0; })) {
            std::fprintf(stderr, "a reader run failed\n");
            return 1;
        }
        const double own = bench::median(t.own), alone = bench::median(reader);
        std::printf("  reader alone: %.2f s, handlers and writes: %.2f s (of %.2f s)\n", alone, own - alone, own);
    }
    std::printf("  %lld MB: %s\n", static_cast<long long>(qMax<qint64>(1, megabytes / 10)),
                qPrintable(bench::own_line(QStringList{QStringLiteral("--read"), small, fresh()} + mode)));
    std::printf("  %lld MB: %s\n", static_cast<long long>(megabytes), qPrintable(bench::own_line(QStringList{QStringLiteral("--read"), big, fresh()} + mode)));
    return 0;
}
