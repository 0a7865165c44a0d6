// Speed of the station registry window ("Állomás nyilvántartás") opening on a big registry.
//   bench_registry_window [networks] [stations] [pairs]  lays down a registry of `networks`
//                                 networks of `stations` stations each (default 6,000 of 5:
//                                 30,000 stations) with the exchange export benchmark's maker,
//                                 opens the window on it and times it to its first painted
//                                 screen, each run a process of its own, beside the sqlite3 CLI
//                                 reading the rows that screen shows, in turn (default 5 pairs);
//                                 prints both medians and the ratio
//   bench_registry_window --open DIR [PNG]  one opening; prints the seconds to the first paint
//                                 (and saves the window's picture)
// The window shows the network stored last with its owner, its first
// station with that station's cells and frequencies, and the counts in its info row; the anchor
// reads the same rows of the same file by the same keys in one sqlite3 process. Both sides pay
// for a process start; the window alone builds its pages and paints them.

#include "../bench_support.h"
#include "../registry_env.h"

#include "platform/message.h"
#include "platform/ui/widget_interaction.h"
#include "station/registry/forms/qev_adatkarbantarto.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace qaltin;

namespace {

// Notes the first paint of the window.
class first_paint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(o, e);
    }
};

int open_window(const QString& start, const QString& picture = {})
{
    QElapsedTimer clock;
    clock.start();
    ui::install_widget_interaction();
    ui::message_recorder quiet(ui::id_no);
    shell::app_context ctx;
    bench::set_environment(ctx, start);
    first_paint seen;
    station::registry::qev_adatkarbantarto w;
    w.installEventFilter(&seen);
    w.show();
    while (!seen.painted && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!seen.painted)
        return 1;
    std::printf("%.3f\n", clock.nsecsElapsed() / 1e9);
    return picture.isEmpty() || w.grab().save(picture) ? 0 : 1;
}

// The rows of the first screen, read by the CLI.
QString anchor_sql()
{
    return QStringLiteral(
        "SELECT * FROM halozat ORDER BY halozatid DESC LIMIT 1;"
        "SELECT p.* FROM partner p JOIN (SELECT pid_tulaj FROM halozat ORDER BY halozatid DESC LIMIT 1) h ON p.partnerid = h.pid_tulaj;"
        "SELECT s.* FROM site s WHERE s.halozatid = (SELECT halozatid FROM halozat ORDER BY halozatid DESC LIMIT 1) ORDER BY s.allomaskod;"
        "SELECT c.* FROM cella c WHERE c.siteid = (SELECT s.siteid FROM site s WHERE s.halozatid = "
        "(SELECT halozatid FROM halozat ORDER BY halozatid DESC LIMIT 1) ORDER BY s.allomaskod LIMIT 1);"
        "SELECT f.* FROM frekvencia f JOIN cella c ON f.cellaid = c.cellaid WHERE c.siteid = (SELECT s.siteid FROM site s "
        "WHERE s.halozatid = (SELECT halozatid FROM halozat ORDER BY halozatid DESC LIMIT 1) ORDER BY s.allomaskod LIMIT 1);"
        "SELECT count(*) FROM halozat; SELECT count(*) FROM site;");
}

}  // namespace

int main(int argc, char** argv)
{
    bench::offscreen_unless_set();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--open" && args.size() >= 2)
        return open_window(args[1], args.value(2));

    const int networks = args.value(0, QStringLiteral("6000")).toInt();
    const int stations = args.value(1, QStringLiteral("5")).toInt();
    const int pairs = args.value(2, QStringLiteral("5")).toInt();
    if (!bench::have_program(QStringLiteral("sqlite3"))) {
        std::fprintf(stderr, "sqlite3 is needed\n");
        return 1;
    }
    QTemporaryDir tmp;
    const QString start = tmp.filePath(QStringLiteral("registry"));
    if (!bench::make_registry(start, networks, stations))
        return 1;
    const QString self = QCoreApplication::applicationFilePath();
    const QString db = start + QStringLiteral("/data/qorqev.db");
    const QString sql = tmp.filePath(QStringLiteral("first_screen.sql"));
    {
        QFile f(sql);
        if (!f.open(QIODevice::WriteOnly) || f.write(anchor_sql().toUtf8()) < 0)
            return 1;
    }
    const bench::paired_times t = bench::run_paired(
        pairs, [&] { return bench::run_timed(self, {QStringLiteral("--open"), start}); },
        [&] { return bench::run_timed(QStringLiteral("sqlite3"), {db}, sql); });
    if (!t.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("registry: %d networks of %d stations\n", networks, stations);
    bench::report("Opening the registry window to its first screen", QStringLiteral("sqlite3 reading the rows of that screen"), t);
    std::printf("  in the window's own process, to its first paint: %s s\n", qPrintable(bench::own_line({QStringLiteral("--open"), start})));
    return 0;
}
