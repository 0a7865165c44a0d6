// Speed of the station registry window ("Állomás nyilvántartás") opening on a big registry.
//   bench_registry_window [networks] [stations] [pairs]  lays down a registry of `networks`
//                                 networks of `stations` stations each (default 6,000 of 5:
//                                 30,000 stations) with the exchange export benchmark's maker,
//                                 then, in this one process, opens the window on it and times it
//                                 from its making to its first painted screen, beside a plain
//                                 screen doing the same work, in turn (default 5 pairs); prints
//                                 both medians and the ratio, then the sqlite3 CLI reading the
//                                 same rows, for scale
//   bench_registry_window --open DIR [PNG]  one opening in a process of its own; prints the
//                                 seconds to the first paint (and saves the window's picture)
//   bench_registry_window --windows DIR N   N openings in this process, one after the other
//                                 (for a profiler)
//   bench_registry_window --pages DIR PREFIX  one opening that brings each page to the front in
//                                 turn and saves its picture as PREFIX-N.png (N from 0), for
//                                 comparing the pages before and after a change
//
// What the anchor does, and why it is the same work. The window opens the registry's file,
// reads the network stored last with its partners and officer, its first station with that
// station's equipment, antenna, effective heights, links, cells and their antennas, the cells'
// frequencies with their broadcast rows, and the network's first vehicle, and paints its first
// screen. The anchor ("the plain screen") opens the same file through a Qt SQL connection of its
// own, reads the same rows by the same keys, column by column, and paints a plain widget of the
// window's size by one QPainter loop: every caption, button and tab text the window's first
// screen shows, at the place the window shows it, and every box of it framed with the value of
// the read column of the box's name in it (the window's own text where no column has that name).
// The places are taken from an opening of the window before the pairs. Both sides run in this
// process after that warm-up (one opening of the window and one of the plain screen, untimed),
// so that neither pays alone for what any Qt program pays once: loading the libraries, the
// platform plugin, the fonts and their glyphs. The warm-up opening's own time is printed too.
// Both clocks stop at the first paint (neither side's closing is timed). Below the ratio each
// side's medians of processor time (its main thread's and the whole process's), page faults,
// waits and preemptions are printed: the window's seconds beyond its main thread's processor
// time are its waits for Qt's painting threads (a long fill, such as the tab frame's or the
// scroll bar's, is split among them and waited for), which the plain screen's short fills do
// not start.
// The sqlite3 line below the ratio is the same reading by the CLI, in a process of its own, with
// nothing drawn; a Qt window's process start alone (the start benchmark's empty main window)
// takes longer than all of it, so it is shown for scale and is not the ratio.

#include "../bench_support.h"
#include "../registry_env.h"

#include "platform/message.h"
#include "platform/ui/widget_interaction.h"
#include "station/registry/forms/qev_adatkarbantarto.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <time.h>

using namespace qaltin;

namespace {

// Notes the first paint of a window.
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

// Shows `w` and lets the events run until its first paint is done; false after a minute.
bool show_until_painted(QWidget& w)
{
    first_paint seen;
    w.installEventFilter(&seen);
    w.show();
    QElapsedTimer limit;
    limit.start();
    while (!seen.painted && limit.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    w.removeEventFilter(&seen);
    return seen.painted;
}

// What an opening cost beside its seconds: the main thread's processor time, the whole
// process's (Qt's painting hands long fills to its thread pool), the page faults and the main
// thread's context switches: waits (voluntary) and preemptions.
struct cost {
    double thread = 0, process = 0;
    long faults = 0, waits = 0, preempted = 0;
};

struct cost_clock {
    timespec thread{}, process{};
    rusage usage{};
    cost_clock()
    {
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
        getrusage(RUSAGE_THREAD, &usage);
    }
    static double seconds(const timespec& t) { return t.tv_sec + t.tv_nsec / 1e9; }
    cost since() const
    {
        const cost_clock now;
        cost c;
        c.thread = seconds(now.thread) - seconds(thread);
        c.process = seconds(now.process) - seconds(process);
        c.faults = now.usage.ru_minflt - usage.ru_minflt + now.usage.ru_majflt - usage.ru_majflt;
        c.waits = now.usage.ru_nvcsw - usage.ru_nvcsw;
        c.preempted = now.usage.ru_nivcsw - usage.ru_nivcsw;
        return c;
    }
};

// The costs of one side's openings, printed as medians.
void print_costs(const char* side, std::vector<cost> costs)
{
    const auto med = [&](auto field) {
        std::vector<double> v;
        for (const cost& c : costs)
            v.push_back(double(c.*field));
        return bench::median(v);
    };
    std::printf("  %s: main thread %.2f ms, process %.2f ms of processor time; %.0f page faults, %.0f waits, "
                "%.0f preemptions (medians)\n",
                side, med(&cost::thread) * 1e3, med(&cost::process) * 1e3, med(&cost::faults), med(&cost::waits),
                med(&cost::preempted));
}

std::vector<cost> window_costs, plain_costs;

// One thing the window's first screen shows: a text at a place, framed when it is a box;
// `field` names the box (the column it shows).
struct place {
    QRect rect;
    QString text;
    QString field;
    bool box = false;
};

// The window's first screen as places: what is visible in it, with the window's own texts.
std::vector<place> places_of(QWidget& w)
{
    std::vector<place> out;
    const auto at = [&](QWidget* c) { return QRect(c->mapTo(&w, QPoint(0, 0)), c->size()); };
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (!c->isVisibleTo(&w))
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(c))
            out.push_back({at(c), e->text(), c->objectName(), true});
        else if (auto* b = qobject_cast<QComboBox*>(c))
            out.push_back({at(c), b->currentText(), c->objectName(), true});
        else if (auto* t = qobject_cast<QPlainTextEdit*>(c))
            out.push_back({at(c), t->toPlainText(), c->objectName(), true});
        else if (auto* l = qobject_cast<QLabel*>(c))
            out.push_back({at(c), l->text(), {}, false});
        else if (auto* p = qobject_cast<QAbstractButton*>(c))
            out.push_back({at(c), p->text(), {}, true});
        else if (auto* tabs = qobject_cast<QTabBar*>(c))
            for (int i = 0; i < tabs->count(); ++i)
                out.push_back({tabs->tabRect(i).translated(at(c).topLeft()), tabs->tabText(i), {}, true});
    }
    return out;
}

// The rows the window reads as it opens, by the same keys: the network stored last, then its
// first station in the order of the station codes.
#define LAST_NETWORK "(SELECT halozatid FROM halozat ORDER BY rowid DESC LIMIT 1)"
#define FIRST_SITE                                                                                                 \
    "WITH first_site AS (SELECT * FROM site WHERE halozatid = " LAST_NETWORK " ORDER BY allomaskod, rowid LIMIT 1) "
const char* const first_screen_sql[] = {
    "SELECT * FROM halozat WHERE halozatid = " LAST_NETWORK,
    "SELECT p.* FROM partner p, halozat h WHERE h.halozatid = " LAST_NETWORK
    " AND p.partnerid IN (h.pid_tulaj, h.pid_uzemelteto, h.pid_fizeto, h.pid_bekuldo, h.pid_tervezo)",
    "SELECT d.* FROM partnerdolgozo d, halozat h WHERE h.halozatid = " LAST_NETWORK " AND d.dolgozoid = h.pid_ugyintezo",
    FIRST_SITE "SELECT * FROM first_site",
    FIRST_SITE "SELECT p.* FROM partner p, first_site s WHERE p.partnerid = s.pid_telephely",
    FIRST_SITE "SELECT b.* FROM berendezes b, first_site s WHERE b.berid = s.berid",
    FIRST_SITE "SELECT a.* FROM antenna a, berendezes b, first_site s WHERE b.berid = s.berid AND a.antid = b.antid",
    FIRST_SITE "SELECT irany, heff FROM siteheff WHERE siteid = (SELECT siteid FROM first_site) ORDER BY irany, rowid",
    FIRST_SITE "SELECT * FROM cella WHERE siteid = (SELECT siteid FROM first_site) ORDER BY rowid",
    FIRST_SITE "SELECT a.* FROM antenna a, cella c WHERE c.siteid = (SELECT siteid FROM first_site) AND a.antid = c.antid",
    FIRST_SITE "SELECT f.* FROM frekvencia f, cella c WHERE c.siteid = (SELECT siteid FROM first_site) AND f.cellaid = c.cellaid "
    "ORDER BY c.rowid, f.rowid",
    FIRST_SITE "SELECT b.* FROM frekvencia_bc b, frekvencia f, cella c WHERE c.siteid = (SELECT siteid FROM first_site) AND "
    "f.cellaid = c.cellaid AND b.frid = f.frid",
    FIRST_SITE "SELECT ellensiteid, partnerkod, halozatkod, okiratszam, allomaskod FROM sitekapcsolat WHERE siteid = "
    "(SELECT siteid FROM first_site) ORDER BY ellensiteid, rowid",
    "SELECT * FROM jarmu WHERE halozatid = " LAST_NETWORK " ORDER BY rowid LIMIT 1",
};

// The plain screen: the places, each box with its column's value, painted by one loop.
class plain_screen : public QWidget {
public:
    plain_screen(const std::vector<place>& places, const QHash<QString, QString>& values) : places_(places), values_(values) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        for (const place& at : places_) {
            if (at.box)
                p.drawRect(at.rect.adjusted(0, 0, -1, -1));
            const auto value = values_.constFind(at.field);
            p.drawText(at.rect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       at.box && value != values_.constEnd() ? *value : at.text);
        }
    }

private:
    const std::vector<place>& places_;
    const QHash<QString, QString>& values_;
};

// Seconds of one opening of the plain screen: its connection, its reads and its first paint
// (as the window's, not its closing); negative when a step failed.
double open_plain(const QString& db_path, const std::vector<place>& places, QSize size)
{
    static int run = 0;
    const QString name = QStringLiteral("plain_screen_%1").arg(++run);
    const cost_clock costs;
    QElapsedTimer clock;
    clock.start();
    bool ok = false;
    double painted = 0;
    cost spent;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(db_path);
        QHash<QString, QString> values;
        ok = db.open();
        for (const char* sql : first_screen_sql) {
            QSqlQuery q(db);
            ok = ok && q.exec(QString::fromLatin1(sql));
            while (ok && q.next()) {
                const QSqlRecord r = q.record();
                for (int i = 0; i < r.count(); ++i)
                    values.insert(r.fieldName(i), q.value(i).toString());
            }
        }
        if (ok) {
            plain_screen screen(places, values);
            screen.resize(size);
            ok = show_until_painted(screen);
            painted = clock.nsecsElapsed() / 1e9;
            spent = costs.since();
        }
        db.close();
    }
    plain_costs.push_back(spent);
    QSqlDatabase::removeDatabase(name);
    return ok ? painted : -1;
}

// Seconds of one opening of the window, from its making to its first paint; negative when it
// did not open. `seen` (when given) takes the places of its first screen, `picture` its image.
double open_window(const QString& start, std::vector<place>* seen = nullptr, QSize* size = nullptr,
                   const QString& picture = {})
{
    ui::message_recorder quiet(ui::id_no);
    shell::app_context ctx;
    bench::set_environment(ctx, start);
    const cost_clock costs;
    QElapsedTimer clock;
    clock.start();
    station::registry::qev_adatkarbantarto w;
    if (!w.opened() || !show_until_painted(w))
        return -1;
    const double s = clock.nsecsElapsed() / 1e9;
    window_costs.push_back(costs.since());
    if (seen)
        *seen = places_of(w);
    if (size)
        *size = w.size();
    if (!picture.isEmpty() && !w.grab().save(picture))
        return -1;
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::offscreen_unless_set();
    QApplication app(argc, argv);
    ui::install_widget_interaction();
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--open" && args.size() >= 2) {
        QElapsedTimer clock;
        clock.start();
        if (open_window(args[1], nullptr, nullptr, args.value(2)) < 0)
            return 1;
        std::printf("%.3f\n", clock.nsecsElapsed() / 1e9);
        return 0;
    }
    if (args.value(0) == u"--pages" && args.size() >= 3) {
        ui::message_recorder quiet(ui::id_no);
        shell::app_context ctx;
        bench::set_environment(ctx, args[1]);
        station::registry::qev_adatkarbantarto w;
        if (!w.opened() || !show_until_painted(w))
            return 1;
        auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("pgf"));
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            if (!w.grab().save(args[2] + QStringLiteral("-%1.png").arg(i)))
                return 1;
        }
        return 0;
    }
    if (args.value(0) == u"--windows" && args.size() >= 3) {
        for (int i = 0; i < args[2].toInt(); ++i)
            if (open_window(args[1]) < 0)
                return 1;
        return 0;
    }

    const int networks = args.value(0, QStringLiteral("6000")).toInt();
    const int stations = args.value(1, QStringLiteral("5")).toInt();
    const int pairs = args.value(2, QStringLiteral("5")).toInt();
    QTemporaryDir tmp;
    const QString start = tmp.filePath(QStringLiteral("registry"));
    if (!bench::make_registry(start, networks, stations))
        return 1;
    const QString db = start + QStringLiteral("/data/qorqev.db");

    std::vector<place> places;
    QSize size;
    const double first = open_window(start, &places, &size);
    if (first < 0 || places.empty() || open_plain(db, places, size) < 0) {
        std::fprintf(stderr, "the window or the plain screen did not open\n");
        return 1;
    }
    window_costs.clear();
    plain_costs.clear();
    const bench::paired_times t =
        bench::run_paired(pairs, [&] { return open_window(start); }, [&] { return open_plain(db, places, size); });
    if (!t.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("registry: %d networks of %d stations; the first screen: %zu places\n", networks, stations, places.size());
    bench::report("Opening the registry window to its first screen",
                  QStringLiteral("a plain screen reading the same rows through Qt SQL and painting their texts at the same places"), t);
    print_costs("the window", window_costs);
    print_costs("the plain screen", plain_costs);
    std::printf("  the warm-up opening (the first in this process): %.3f s\n", first);

    if (bench::have_program(QStringLiteral("sqlite3"))) {
        const QString sql = tmp.filePath(QStringLiteral("first_screen.sql"));
        QFile f(sql);
        bool written = f.open(QIODevice::WriteOnly);
        for (const char* line : first_screen_sql)
            written = written && f.write(line) >= 0 && f.write(";\n") >= 0;
        f.close();
        std::vector<double> cli;
        for (int i = 0; written && i < pairs; ++i)
            cli.push_back(bench::run_timed(QStringLiteral("sqlite3"), {db}, sql));
        if (written && !cli.empty() && *std::min_element(cli.begin(), cli.end()) >= 0)
            std::printf("  for scale, the sqlite3 CLI reading the same rows in a process of its own: %.3f s\n", bench::median(cli));
    }
    std::printf("  the window in a process of its own, from the application's making to its first paint: %s s\n",
                qPrintable(bench::own_line({QStringLiteral("--open"), start})));
    return 0;
}
