// The postal list window on a large postal database: 100,000 parcel lockers with their
// addresses under one provider.
//   bench_postal_list [pairs]   (default 7)
// 1. The provider list's query into its work table (with its order built) through the list
//    framework, against the bare sqlite3 program running the same SELECT on the same file
//    with its output thrown away; paired runs, medians and their ratio.
// 2. A list of the lockers opened in the list window offscreen: the time to the first screen
//    and how many rows the grid's model read for it.

#include "../bench_support.h"

#include "postal/base/forms/qav_list_window.h"
#include "postal/base/qav_ceg.h"
#include "postal/base/qav_database.h"

#include "shell/app_context.h"

#include "platform/db/database.h"
#include "platform/message.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>

using namespace qaltin;

namespace {

constexpr int lockers = 100000;

// One provider with a parcel-locker network of `lockers` lockers, each with its address.
bool fill(const QString& file)
{
    auto db = db::database::open(file, db::database::mode::existing);
    if (!db)
        return false;
    db::transaction tx(*db);
    bool ok = bool(db->exec(QStringLiteral("INSERT INTO ceg (cegid, cegnev, quva_cegid, jel_epsz, jel_epszh, jel_epsznh) "
                                           "VALUES (1, 'Csomagküldő Zrt', 1, 0, 0, 1)")));
    ok = ok && db->exec(QStringLiteral("INSERT INTO halozat (halozatid, id_ceg, kod_hsztip, kod_heltip) VALUES (1, 1, '3', '7')"));
    ok = ok && db->exec(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO cim (cimid, id_irszam, varosresz, uhsz) SELECT 100000 + i, 1 + i % 3000, "
                   "'Kerület ' || (i % 23), 'Automata utca ' || i || '.' FROM n"),
               {lockers});
    ok = ok && db->exec(QStringLiteral("INSERT INTO hal_csomagautomata (id, id_halozat, id_cim, akadmentes, xmloutref) "
                                       "SELECT cimid - 100000, 1, cimid, cimid % 2, 'CSA' || cimid FROM cim WHERE cimid > 100000"));
    return ok && tx.commit();
}

const char* locker_structure = R"(table ew_csomagautomatalist
  uhsz C 60
  varosresz C 50
  akadmentes L
  xmloutref C 100
  recordid I
)";

// A list of the lockers built from the framework's pieces, as the element lists are.
postal::qav_list_def locker_list()
{
    postal::qav_list_def d;
    d.window_name = QStringLiteral("bench_csomagautomata_list");
    d.caption = QStringLiteral("Csomagautomaták");
    d.work_table = QStringLiteral("ew_csomagautomatalist");
    d.structure = QString::fromUtf8(locker_structure);
    d.id_field = QStringLiteral("recordid");
    d.select = QStringLiteral("SELECT c.uhsz, c.varosresz, a.akadmentes, a.xmloutref, a.id FROM qav.hal_csomagautomata a "
                              "JOIN qav.halozat h ON h.halozatid = a.id_halozat LEFT JOIN qav.cim c ON c.cimid = a.id_cim");
    d.where = QStringLiteral("h.id_ceg = ?");
    d.order_by = QStringLiteral("c.uhsz");
    d.id_column = QStringLiteral("a.id");
    d.initial_key = {{QStringLiteral("uhsz"), 30}};
    d.columns = {{QStringLiteral("uhsz"), QStringLiteral("Cím"), true},
                 {QStringLiteral("varosresz"), QStringLiteral("Városrész"), true},
                 {QStringLiteral("akadmentes"), QStringLiteral("Akadálymentes"), true},
                 {QStringLiteral("xmloutref"), QStringLiteral("Azonosító"), true},
                 {QStringLiteral("recordid"), QStringLiteral("Id"), false}};
    d.refresh = postal::qav_refresh::rebuild;
    d.open_way = postal::qav_open_way::query_only;
    return d;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    if (!bench::have_program(QStringLiteral("sqlite3"))) {
        std::fprintf(stderr, "sqlite3 is not installed (Debian package sqlite3)\n");
        return 2;
    }
    ui::log_interaction quiet(ui::id_yes);
    ui::set_interaction(&quiet);
    QTemporaryDir dir;
    shell::app_context ctx;
    ctx.radioenv.start_dir = dir.path();
    if (const outcome saved = ctx.radioenv.inic_save(); !saved) {
        std::fprintf(stderr, "the setup could not be stored: %s\n", qPrintable(saved.error()));
        return 1;
    }
    ctx.cur_user.jog = 63;
    if (postal::dbc_qav_open(&ctx.radioenv) < 0)
        return 1;
    postal::qav_dbc_close(ctx.radioenv);
    const QString file = postal::qav_dbc_file(ctx.radioenv);
    if (!fill(file)) {
        std::fprintf(stderr, "the postal database could not be filled\n");
        return 1;
    }

    // 1. The provider list's query, run again the way a rebuild refresh runs it.
    postal::qav_list_def providers = postal::qav_ceg_list_def();
    providers.refresh = postal::qav_refresh::rebuild;
    postal::qav_list list(providers, ctx.radioenv, ctx.cur_user);
    if (list.database_open() != 1)
        return 1;
    const QString select = QStringLiteral("SELECT cegnev, adoszam, cgjszam, quva_cegid, cegprefix, cegid FROM ceg ORDER BY cegnev;");
    const auto times = bench::run_paired(
        pairs,
        [&] {
            const auto start = bench::clock_type::now();
            return list.refresh_by_id(1) == 1 ? bench::seconds_since(start) : -1.0;
        },
        [&] { return bench::run_timed(QStringLiteral("sqlite3"), {file, select}); });
    list.closewindow(false);
    bench::report("The provider list's query into its work table (one provider beside 100,000 lockers)",
                  QStringLiteral("sqlite3 FILE \"%1\" > /dev/null").arg(select), times);
    if (!times.ok)
        return 1;

    // 2. The lockers in the list window, to the first screen.
    const auto start = bench::clock_type::now();
    postal::qav_list_window w(locker_list(), {postal::qav_mode_normal, 1});
    if (w.kileptetes())
        return 1;
    const double queried = bench::seconds_since(start);
    w.show();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()))
        QApplication::processEvents();
    QApplication::processEvents();
    const double shown = bench::seconds_since(start);
    std::printf("The locker list in the list window (%d rows)\n", w.list().row_count());
    std::printf("  query into the work table and its order: %.3f s\n", queried);
    std::printf("  to the first screen: %.3f s\n", shown);
    std::printf("  rows the model read: %lld of %d\n", static_cast<long long>(w.list().rows_read()), w.list().row_count());
    // A search that runs through every key text without a match, and one found at the end.
    auto s = bench::clock_type::now();
    w.list().search(QStringLiteral("nincs ilyen"), false);
    std::printf("  search without a match: %.3f s\n", bench::seconds_since(s));
    s = bench::clock_type::now();
    const int at = w.list().position_of(w.list().rowid_at(w.list().row_count() - 1));
    std::printf("  position of the last row: %.4f s (row %d)\n", bench::seconds_since(s), at);
    ui::set_interaction(nullptr);
    return 0;
}
