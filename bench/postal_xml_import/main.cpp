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

namespace {

const char* const days[] = {"hetfo", "kedd", "szerda", "csutortok", "pentek", "szombat", "vasarnap"};
const char* const towns[] = {"Győr", "Szeged", "Pécs", "Debrecen", "Székesfehérvár", "Hódmezővásárhely", "Nyíregyháza"};
const char* const codes[] = {"9021", "6720", "7621", "4024", "8000", "6800", "4400"};

// Every day from six to ten.
QString week()
{
    QString s;
    for (const char* d : days)
        s += QStringLiteral("                        <%1><kezd>06:00</kezd><veg>22:00</veg></%1>\n").arg(QLatin1String(d));
    return s;
}

QByteArray locker(qint64 n)
{
    QString s = QStringLiteral("                <csomag_automata>\n                    <csomagautomata_azon>%1</csomagautomata_azon>\n"
                               "                    <irszam>%2</irszam>\n                    <telepulesnev>%3</telepulesnev>\n"
                               "                    <cim>Szűcs utca %4. (Ördögh és Társa üzletház előtt)</cim>\n"
                               "                    <akadalymentesitett>%5</akadalymentesitett>\n                    <nyitvatartas>\n")
                    .arg(n)
                    .arg(1000 + n % 9000)
                    .arg(QString::fromUtf8(towns[n % 7]))
                    .arg(n % 200 + 1)
                    .arg(n % 2 ? QStringLiteral("true") : QStringLiteral("false"));
    s += week();
    s += QStringLiteral("                    </nyitvatartas>\n                </csomag_automata>\n");
    return s.toUtf8();
}

// A customer service as the shipped tag table reads it (its postcode one of the template's).
QByteArray customer_service(qint64 n)
{
    QString s = QStringLiteral("                <ugyfelszolgalat>\n                    <irszam>%1</irszam>\n"
                               "                    <telepulesnev>%2</telepulesnev>\n"
                               "                    <cim>Szűcs utca %3. (Ördögh és Társa üzletház)</cim>\n"
                               "                    <akadalymentesitett>%4</akadalymentesitett>\n                    <nyitva>\n")
                    .arg(QLatin1String(codes[n % 7]))
                    .arg(QString::fromUtf8(towns[n % 7]))
                    .arg(n % 200 + 1)
                    .arg(n % 2 ? QStringLiteral("true") : QStringLiteral("false"));
    s += week();
    s += QStringLiteral("                    </nyitva>\n                </ugyfelszolgalat>\n");
    return s.toUtf8();
}

// A postcode of the template and its town.
QString settlement(qint64 n, const char* postcode, const char* town)
{
    return QStringLiteral("<%1>%2</%1>\n<%3>%4</%3>\n")
        .arg(QLatin1String(postcode), QLatin1String(codes[n % 7]), QLatin1String(town), QString::fromUtf8(towns[n % 7]));
}

QString place(qint64 n, const char* postcode, const char* town, const char* street)
{
    return settlement(n, postcode, town)
           + QStringLiteral("<%1>Szűcs utca %2. (Ördögh és Társa üzletház)</%1>\n").arg(QLatin1String(street)).arg(n % 200 + 1);
}

QString block(const char* name, const QString& inside)
{
    return QStringLiteral("<%1>\n%2</%1>\n").arg(QLatin1String(name), inside);
}

QString hours(const char* name)
{
    return block(name, week());
}

// The elements of one unit of the whole network, by group: one of each kind, the notice
// naming the unit's office and box and substituted by its route.
QByteArray network_element(int group, qint64 n)
{
    const QString id = QString::number(n);
    switch (group) {
    case 0: return customer_service(n);
    case 1:
        return block("allando_hely", QStringLiteral("<posta_azon>%1</posta_azon>\n<neve>Posta %1</neve>\n").arg(id)
                                         + place(n, "irszam", "telepulesnev", "cim") + QStringLiteral("<telefon>62/%1</telefon>\n"
                                                                                                     "<akadalymentesitett>true</akadalymentesitett>\n"
                                                                                                     "<felvetel>true</felvetel>\n").arg(id)
                                         + hours("nyitva") + block("egyetemes", QStringLiteral("<szolgaltatas>levelfeladas</szolgaltatas>\n")))
            .toUtf8();
    case 2: {
        QString stops;
        for (int i = 0; i < 3; ++i)
            stops += block("mobiljaratadat", settlement(n + i, "irszam", "telepulesnev") + hours("telepules_ido")
                                                 + QStringLiteral("<tartozkodasi_cim>Piac tér %1.</tartozkodasi_cim>\n").arg(i + 1)
                                                 + hours("tartozkodasi_ido") + QStringLiteral("<felvetel>true</felvetel>\n"));
        return block("mobilposta", QStringLiteral("<mobiljarat_azon>M-%1</mobiljarat_azon>\n<posta_azon>%1</posta_azon>\n").arg(id)
                                       + block("mobiljaratadatok", stops))
            .toUtf8();
    }
    case 3:
        return block("levelgyujto", QStringLiteral("<levelgyujto_azon>%1</levelgyujto_azon>\n<posta_azon>%1</posta_azon>\n").arg(id)
                                        + place(n, "irszam", "telepulesnev", "cim") + hours("urites_ido"))
            .toUtf8();
    case 4:
        return block("kozremukodo", QStringLiteral("<kozremukodo_neve>Futár %1 Kft.</kozremukodo_neve>\n").arg(id)
                                        + place(n, "cim_irszam", "cim_telepulesnev", "cim_utca_hazszam")
                                        + QStringLiteral("<adoszam>12345678-1-11</adoszam>\n<kozremukodo_tip>Alvállalkozó</kozremukodo_tip>\n"
                                                         "<felvetel>true</felvetel>\n<szolg_tipus>levelkuldemeny_kezbesitese</szolg_tipus>\n"))
            .toUtf8();
    case 5:
        return block("csomag_automata", QStringLiteral("<csomagautomata_azon>%1</csomagautomata_azon>\n").arg(id)
                                            + place(n, "irszam", "telepulesnev", "cim") + hours("nyitva")
                                            + QStringLiteral("<akadalymentesitett>true</akadalymentesitett>\n"))
            .toUtf8();
    default:
        return block("tajekoztatas",
                     block("helyettesitett_elemek", QStringLiteral("<posta_azon>%1</posta_azon>\n<levelgyujto_azon>%1</levelgyujto_azon>\n"
                                                                   "<csomagautomata_azon>%1</csomagautomata_azon>\n").arg(id))
                         + block("helyettesito_elem", QStringLiteral("<mobiljarat_azon>M-%1</mobiljarat_azon>\n").arg(id))
                         + QStringLiteral("<akadaly_tip>felújítás</akadaly_tip>\n<szunet_kezd>2026-04-01T00:00:00</szunet_kezd>\n"
                                          "<szunet_vege>2026-04-02T23:59:59</szunet_vege>\n<tajekoztat>hirdetmény</tajekoztat>\n"))
            .toUtf8();
    }
}
const char* const network_groups[] = {"ugyfelszolgalatok", "allando_helyek", "mobilpostak", "levelgyujtok", "kozremukodok", "csomag_automatak",
                                      "tajekoztatasok"};

bool write_sample(const QString& path, qint64 megabytes, bool shipped = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray category = shipped ? "halozati_egyetemes" : "halozati_helyettesito";
    f.write("<?xml version= \"1.0\" encoding= \"UTF-8\"?>\n<!-- bench -->\n<halozati>\n    <szolgaltato>\n        <id>77</id>\n"
            "        <nev>Posta Kft.</nev>\n    </szolgaltato>\n    <" + category + ">\n");
    const qint64 target = megabytes * 1024 * 1024;
    if (shipped) {
        // As many units as fill the file, each group holding one element of every unit.
        qint64 unit = 0;
        for (int g = 0; g < 7; ++g)
            unit += network_element(g, 1).size();
        const qint64 units = qMax<qint64>(1, target / unit);
        for (int g = 0; g < 7; ++g) {
            f.write(QByteArray("<") + network_groups[g] + ">\n");
            for (qint64 n = 1; n <= units; ++n)
                if (f.write(network_element(g, n)) < 0)
                    return false;
            f.write(QByteArray("</") + network_groups[g] + ">\n");
        }
    } else {
        f.write("            <csomag_automatak>\n");
        for (qint64 n = 1; f.size() < target; ++n)
            if (f.write(locker(n)) < 0)
                return false;
        f.write("            </csomag_automatak>\n");
    }
    f.write("    </" + category + ">\n</halozati>\n");
    return f.error() == QFile::NoError;
}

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

// The start directory DIR of a run: its reference directory with the postal template and the
// tag table's database, made here unless they are there already.
shell::radiokornyezet start_dir(const QString& dir, bool& made)
{
    shell::radiokornyezet env;
    env.set_default();
    env.start_dir = dir;
    env.qav_dir_ref = dir + QStringLiteral("/ref/");
    env.tmpdir = dir + QStringLiteral("/tmp/");
    QDir().mkpath(env.qav_dir_ref);
    QDir().mkpath(env.tmpdir);
    made = !shell::dbc_template(postal::qav_family(), env).isEmpty() && !postal::qav_xmlimpref_template(env).isEmpty();
    return env;
}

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
