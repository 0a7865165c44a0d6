// Speed of the old registries' partner key change over stations whose codes collide.
//   bench_keychange [stations] [runs] [urh|mikro]   (default 4,000 stations, 5 runs, both registries)
//   bench_keychange --keep DIR stations urh|mikro   (one change, untimed; the registry's tables
//                                                   after it copied into DIR, to compare builds)
//
// The yardstick is the program against itself: the same change over a registry a quarter
// the size. Partner 1 holds its stations in licences (networks) of 250; partner 2 holds the
// same licences with the same station codes, so that every station carried from 1 to 2
// collides and takes the next free code of its licence. The change moves every one of them
// (with its frequency and tower rows in the VHF/UHF registry) in one journaled change, as a
// user's key change in the window does. A change whose cost grows as N log N costs a little
// more than four times as much for four times the stations; one that scans the registry for
// each station or each probed code costs sixteen times as much. Printed: the median seconds
// of each size and their ratio (the goal is at most 5). Each run makes its registry afresh in
// a temporary directory; only the change itself is timed. The sizes run in turn, five runs of
// each by default, after one change of the small size that is not timed (what a process pays
// once, at its first change, falls on neither side), and the heap keeps the memory it frees as
// the program's does (else each larger block is given back and zeroed anew, a cost that grows
// with the registry's size and that the program does not pay).

#include "../bench_support.h"

#include "oldreg/free_tables.h"
#include "oldreg/microwave/mikro_karbantarto.h"
#include "oldreg/microwave/mikro_rogzites.h"
#include "oldreg/records.h"
#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/urh/urh_rogzites.h"
#include "oldreg/work_areas.h"

#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/memory.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qaltin;
using namespace qaltin::oldreg;

namespace {

constexpr int per_licence = 250;

QString code(int value, int width)
{
    return QString::number(value).rightJustified(width, u' ');
}

// Writes the rows into the (empty) table the opener made.
bool put_rows(const QString& path, const QList<QVariantMap>& rows)
{
    auto r = dbf::reader::open(path);
    if (!r)
        return false;
    const QList<dbf::field> fields = (*r)->fields();
    r->reset();
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    o.code_page = 1250;
    auto w = dbf::writer::create(path, fields, o);
    if (!w)
        return false;
    for (const QVariantMap& row : rows) {
        QVariantList values;
        for (const dbf::field& f : fields)
            values.append(row.value(f.def.name.toLower()));
        if (!(*w)->append(values))
            return false;
    }
    return bool((*w)->commit());
}

template <class Opener>
bool make_set(Opener opener, const shell::radiokornyezet& env, const QString& dir,
              const QList<std::pair<const char*, QList<QVariantMap>>>& tables)
{
    {
        ui::message_recorder quiet;
        if (opener(dir, QStringLiteral("mk"), env) <= 0)
            return false;
        workspace::instance().close_all();
    }
    for (const auto& [file, rows] : tables)
        if (!put_rows(QDir(dir).filePath(QString::fromLatin1(file)), rows))
            return false;
    return true;
}

struct run_dir {
    QTemporaryDir tmp;
    shell::app_context ctx;
    run_dir()
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = tmp.path();
        ctx.cur_user.jog = 63;
    }
};

// Where a kept run's tables go after its change (--keep); empty when none is kept.
QString keep_dir;

// Copies the registry's tables after the change into the kept run's directory.
void keep_tables(const QString& dir)
{
    if (keep_dir.isEmpty())
        return;
    QDir().mkpath(keep_dir);
    for (const QString& name : QDir(dir).entryList({QStringLiteral("*.dbf")}, QDir::Files)) {
        const QString to = QDir(keep_dir).filePath(name);
        QFile::remove(to);
        if (!QFile::copy(QDir(dir).filePath(name), to))
            std::fprintf(stderr, "bench_keychange: %s could not be kept\n", qPrintable(name));
    }
}

void fail(const char* what)
{
    std::fprintf(stderr, "bench_keychange: %s\n", what);
    std::exit(1);
}

// Seconds of one VHF/UHF partner change 1 -> 2 over `stations` colliding stations.
double urh_change(int stations)
{
    run_dir d;
    QList<QVariantMap> par, hal, all, fr, tor;
    for (int p : {1, 2})
        par.append({{"pekod", code(p, 4)}, {"nev1", QStringLiteral("Partner %1").arg(p)}});
    qint64 id = 0;
    for (int p : {1, 2}) {
        for (int l = 0; l * per_licence < stations; ++l) {
            const QString number = QStringLiteral("L%1").arg(l);
            hal.append({{"eekod", code(p, 4)}, {"ehkod", code(l + 1, 3)}, {"eeszam", number}, {"etipus", "E"}, {"antpol", "V"}});
            for (int s = 1; s <= per_licence && l * per_licence + s <= stations; ++s) {
                ++id;
                all.append({{"aekod", code(p, 4)}, {"ahkod", code(l + 1, 3)}, {"aeszam", number}, {"aakod", code(s, 3)},
                            {"allomasid", double(id)}});
                fr.append({{"allomasid", double(id)}, {"afr", 150.0 + s / 1000.0}, {"vfr", 155.0}, {"frhj", "A"}});
                tor.append({{"allomasid", double(id)}, {"ir1", 0.0}, {"ir2", 30.0}});
            }
        }
    }
    const QString dir = d.ctx.radioenv.dir_path(d.ctx.radioenv.urhdir);
    if (!make_set(urh_dbf_open, d.ctx.radioenv, dir,
                  {{"urhpar.dbf", par}, {"urhhal.dbf", hal}, {"urhall.dbf", all}, {"urhfr.dbf", fr}, {"urhtor.dbf", tor}}))
        fail("the VHF/UHF set could not be made");
    ui::message_recorder quiet;
    urh_karbantarto w(d.ctx.radioenv, d.ctx.cur_user);
    if (!w.database_open())
        fail("the VHF/UHF set does not open");
    w.position({});
    w.set_refreshed();
    w.kodvaltas = QStringLiteral("VP_EKOD");
    w.oupar.set(QStringLiteral("pekod"), code(2, 4));
    for (const char* f : {"nev1", "tel_ir", "tel_hely"})
        w.oupar.set(QString::fromLatin1(f), QStringLiteral("X"));
    const auto start = bench::clock_type::now();
    rogzites(w, [](key_change_kind, const QString&, const QString&, key_change_vars& v) {
        v.vreturn = 1, v.vossz = 1, v.vdup = 0, v.hkut = 2, v.akut = 1;
    }, urh_front::partner);
    const double seconds = bench::seconds_since(start);
    if (!quiet.statuses().contains(QStringLiteral("Kulcsváltozás rögzítve.")))
        fail("the VHF/UHF key change was not written");
    w.close();
    workspace::instance().close_all();
    keep_tables(dir);
    return seconds;
}

// Seconds of one microwave partner change 1 -> 2 over `stations` colliding stations.
double mikro_change(int stations)
{
    run_dir d;
    QList<QVariantMap> par, hal, all;
    for (int p : {1, 2}) {
        par.append({{"ekod", code(p, 4)}, {"nev", QStringLiteral("Partner %1").arg(p)}});
        for (int n = 0; n * per_licence < stations; ++n) {
            hal.append({{"ekod", code(p, 4)}, {"hkod", code(n + 1, 3)}, {"eszam", QStringLiteral("H%1").arg(n)}, {"okiratjel", "E"}});
            for (int s = 1; s <= per_licence && n * per_licence + s <= stations; ++s)
                all.append({{"ekod", code(p, 4)}, {"hkod", code(n + 1, 3)}, {"akod", code(s, 4)}, {"afr", 7425.0 + s / 100.0},
                            {"vfr", 7600.0}});
        }
    }
    const QString dir = d.ctx.radioenv.dir_path(d.ctx.radioenv.mikrodir);
    if (!make_set(mikro_dbf_open, d.ctx.radioenv, dir, {{"mikropar.dbf", par}, {"mikrohal.dbf", hal}, {"mikroall.dbf", all}}))
        fail("the microwave set could not be made");
    ui::message_recorder quiet(ui::id_yes);
    mikro_karbantarto w(d.ctx.radioenv, d.ctx.cur_user);
    if (!w.database_open())
        fail("the microwave set does not open");
    w.database_relation(QStringLiteral("ALL_EHA"));
    w.area("all")->go_top();
    w.database_read();
    w.ompar.set(QStringLiteral("ekod"), code(2, 4));
    w.kodvaltas = QStringLiteral("VP_EKOD");
    const auto start = bench::clock_type::now();
    mikro_adatmentes(w, 1, [](key_change_kind, const QString&, const QString&, key_change_vars& v) {
        v.vreturn = 1, v.vossz = 1, v.vdup = 0, v.hkut = 2, v.akut = 1;
    });
    const double seconds = bench::seconds_since(start);
    if (!quiet.statuses().contains(QStringLiteral("Kulcsváltozás rögzítve.")))
        fail("the microwave key change was not written");
    workspace::instance().close_all();
    keep_tables(dir);
    return seconds;
}

void report(const char* name, double (*change)(int), int stations, int runs)
{
    std::vector<double> small, big;
    (void)change(stations / 4);
    for (int i = 0; i < runs; ++i) {
        small.push_back(change(stations / 4));
        big.push_back(change(stations));
    }
    const double s = bench::median(small), b = bench::median(big);
    std::printf("%s key change: %d stations %.3f s, %d stations %.3f s, ratio %.2f (goal <= 5)\n", name, stations / 4, s, stations,
                b, s > 0 ? b / s : 0.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_memory();
    QCoreApplication app(argc, argv);
    register_routines();
    if (argc == 5 && QByteArray(argv[1]) == "--keep") {
        keep_dir = QString::fromLocal8Bit(argv[2]);
        const int n = std::max(4, std::atoi(argv[3]));
        (QByteArray(argv[4]) == "mikro" ? mikro_change : urh_change)(n);
        return 0;
    }
    const int stations = argc > 1 ? std::max(4, std::atoi(argv[1])) : 4000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QByteArray which = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    if (which != "mikro")
        report("VHF/UHF", urh_change, stations, runs);
    if (which != "urh")
        report("microwave", mikro_change, stations, runs);
    return 0;
}
