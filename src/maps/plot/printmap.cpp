/*
 * Runs a whole map print: opens the plot file, lets hpgl_plot write the stages between the
 * caller's PRN_ events, closes the file, then sends it or keeps it. Both entry points share
 * create, prepare, finish and run_scope, and differ in file name, stage switches and destination.
 * Before each optional stage they ask whether the run was stopped or a write failed, so either one
 * skips the rest, yet finish still runs. Sending comes only after finish has closed the file
 * without error.
 */
#include "maps/plot/printmap.h"

#include "maps/plot/hpgl_plot.h"
#include "platform/message.h"
#include "platform/system_error.h"
#include "platform/written_files.h"
#include "shell/interrupt.h"
#include "shell/print_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace qaltin::maps::plot {

namespace {

const QString attention = QStringLiteral("Figyelem!");
const QString plot_file_what = QStringLiteral("A térkép nyomtatási állománya");

// The file of a run, or nullopt after the message when it cannot be made.
bool create(QFile& file)
{
    // Opened without the Text flag, so the plot's bytes reach the disk with no line-end
    // conversion.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
    ui::message(QStringLiteral("Nem tudok átmeneti file-t megnyitni"), ui::msg_warning, attention);
    return false;
}

// The end of a run's writing: the end of the job, the file closed; a write that failed
// removes the file and says why. False when nothing may be sent.
bool finish(hpgl_plot& plot, QFile& file)
{
    plot.end_job();
    // Buffered data may fail to reach the disk only here, for instance when it is full, and
    // close() would ignore that error, hence the explicit flush. After an earlier write failure
    // the flush is skipped and `flushed` counts as true, so the bell is kept for a failed flush.
    const bool flushed = plot.failed() || file.flush();
    const bool ok = !plot.failed() && file.error() == QFileDevice::NoError;
    // The system's code of the failed flush is read before the bell can change it.
    const QString why = plot.failed() ? plot.error() : ok ? QString() : platform::file_error_text(file);
    if (!flushed)
        ui::bell();
    // Closed before the removal, since Windows does not delete an open file, and before the caller
    // hands the path to the printer.
    file.close();
    if (!ok) {
        QFile::remove(file.fileName());
        ui::message(QStringLiteral("A térkép nyomtatási állománya nem írható, a nyomtatás elmaradt:\r\n%1\r\n%2")
                        .arg(QDir::toNativeSeparators(file.fileName()), why),
                    ui::msg_warning, attention);
    }
    return ok;
}

// Copies the view's three values into the printer definition, then has set_value run on them.
// hpgl_plot holds that definition by reference, so the call may come before or after the plot is
// built, but must precede the first stage.
void prepare(terkep2_map& map)
{
    map.prnset.map_kpex = map.view.map_kpex;
    map.prnset.map_kpey = map.view.map_kpey;
    map.prnset.map_ma = map.view.map_ma;
    map.prnset.set_value();
}

// The older set's file: eight characters of its own in the work directory.
QString unique_prn(const QString& workdir)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        QString name;
        // bounded(36) gives 0 to 35, which covers the 26 letters and 10 digits and never reaches
        // the string's closing zero. A name already taken draws a new one.
        for (int i = 0; i < 8; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
        const QString path = QDir(workdir).filePath(name + QStringLiteral(".prn"));
        if (!QFileInfo::exists(path))
            return path;
    }
}

// While a run writes, the caller's requests go into its plot.
class run_scope {
public:
    // The destructor clears the pointer on every way out of the block, so the map does not keep
    // the address of a plot that is about to go out of scope.
    run_scope(terkep2_map& map, hpgl_plot& plot) : map_(map) { map_.plot_run = &plot; }
    ~run_scope() { map_.plot_run = nullptr; }
    run_scope(const run_scope&) = delete;
    run_scope& operator=(const run_scope&) = delete;

private:
    terkep2_map& map_;
};

}  // namespace

QString plot_file_path(const QString& workdir)
{
    return QDir(workdir).filePath(QStringLiteral("tmpprn_terkep.plt"));
}

// True does not mean that something was printed: a refused replacement, a stopped run and a
// cancelled or failed sending return it too.
bool printmap_main(terkep2_map& map, const QString& cprinterkimenet, const plot_target& target)
{
    shell::interrupt_watch watch;
    const QString path = plot_file_path(map.workdir);
    const bool to_file = cprinterkimenet == u"PLTFILE";
    // In the file mode the file is the user's result: one there already (kept by an earlier
    // run) is replaced only after the question, "Nem" preselected. The printer modes' file is
    // only the way to the printer.
    if (to_file && !ui::may_replace({path})) {
        ui::tell_not_written(plot_file_what);
        return true;
    }
    if (QFileInfo::exists(path))
        QFile::remove(path);
    // The result of the removal is judged by looking for the file again, which also covers the
    // case where there was none.
    if (QFileInfo::exists(path)) {
        ui::message(QStringLiteral("Nem tudtam törölni az előző átmeneti állományt, ezért kilépek!\r\nFile: %1\r\n"
                                   "Legegyszerűbb, ha újraindítod a géped!")
                        .arg(QDir::toNativeSeparators(path)),
                    ui::msg_warning, QStringLiteral("Gond"));
        return false;
    }
    QFile file(path);
    if (!create(file))
        return false;
    hpgl_plot plot(file, map.prnset, hpgl_plot::variant::terkep2);
    // The lambda holds `watch` by reference; `watch` is declared before `plot` and so outlives it.
    plot.interrupted = [&watch] { return watch.interrupted(); };
    bool ok = false;
    {
        run_scope scope(map, plot);
        const bool events = map.events_on();
        const bool field_strength = map.screen_print_type == u"E";
        // Placed last in the conditions below, so the user's stop is asked about only before a
        // stage that is switched on.
        const auto go_on = [&plot] { return !plot.stop() && !plot.failed(); };
        if (events)
            map.raise(QStringLiteral("PRN_BEFORE"));
        // Comes after PRN_BEFORE, so a view changed by the handler is the one plotted.
        prepare(map);
        plot.ini_hpgl();
        if (field_strength && go_on())
            map.raise(QStringLiteral("PRN_AfterMapPic"));
        if (map.eovskalaenable && go_on())
            plot.eovhalo_to_prn();
        if (go_on()) {
            ui::status(QStringLiteral("Térkép vektorok nyomtatása ..."), 0);
            plot.vmapdbc_to_prn(map.mapdir);
        }
        if (map.citynameenable && go_on()) {
            ui::status(QStringLiteral("Városnevek kiíratása"), 0);
            plot.citydbf_to_prn(map.mapdir, map.citynamelimit);
        }
        if (events && go_on())
            plot.cimfelirat_to_prn(map.raise(QStringLiteral("PRN_GET_FELIRAT")));
        // A caller that is not a raster_caller gives a null pointer here, and the raster is left
        // out without a message.
        if (field_strength && go_on())
            if (auto* planning = dynamic_cast<layers::raster_caller*>(map.caller()))
                plot.eclr_to_hpgl(planning->a_eclr());
        if (events && go_on())
            map.raise(QStringLiteral("PRN_AFTER"));
        ok = finish(plot, file);
    }
    ui::clear_status();
    if (!ok)
        return false;
    if (plot.megszakitas != 0)
        return true;
    // With "PROMPT" the printer is asked for only now, when the plot is complete. "PLTFILE" skips
    // the sending and goes straight to the closing messages.
    if (!to_file && !prnfile_to_printer(path, cprinterkimenet, target))
        return true;
    ui::bell();
    ui::status(QStringLiteral("Nyomtatás elkészült!"), 2000);
    if (to_file)
        ui::tell_written(plot_file_what, {path});
    return true;
}

bool printmap_main_older(terkep2_map& map)
{
    shell::interrupt_watch watch;
    QFile file(unique_prn(map.workdir));
    if (!create(file))
        return false;
    prepare(map);
    hpgl_plot plot(file, map.prnset, hpgl_plot::variant::terkep);
    plot.interrupted = [&watch] { return watch.interrupted(); };
    bool ok = false;
    {
        run_scope scope(map, plot);
        // A reference, so settings changed in the PRN_BEFORE handler decide which stages run.
        const mapsetup& s = map.mapset;
        const auto go_on = [&plot] { return !plot.stop() && !plot.failed(); };
        map.raise(QStringLiteral("PRN_BEFORE"));
        plot.ini_hpgl(s.allolap);
        if (s.mapscale == 1 && go_on())
            plot.eovhalo_to_prn();
        // One layer switched on is enough to start the stage; it receives the full settings to
        // tell the layers apart.
        if ((s.mapfout || s.mapkozigh || s.mapmegye || s.maporszag || s.mappalya || s.mapviz) && go_on())
            plot.konthdbf_to_prn(map.mapdir, s);
        if (s.ukonthdbf == 1 && go_on()) {
            ui::status(QStringLiteral("Egyedi kontúrvonalak..."), 0);
            plot.ukonthdbf_to_prn(map.mapdir, s);
        }
        if (s.citydbf == 1 && go_on()) {
            ui::status(QStringLiteral("Városnevek kiíratása"), 0);
            plot.citydbf_to_prn(map.mapdir, s.cityminfo);
        }
        if (go_on())
            plot.cimfelirat_to_prn(map.raise(QStringLiteral("PRN_GET_FELIRAT")));
        if (go_on())
            map.raise(QStringLiteral("PRN_AFTER"));
        ok = finish(plot, file);
    }
    ui::clear_status();
    if (!ok)
        return false;
    if (plot.megszakitas == 0)
        (void)shell::copy_prn(file.fileName(), QStringLiteral("LPT1"));  // a failure has told its message
    // Reached by stopped runs and failed sendings as well; after a failed write, finish has
    // already removed the file.
    QFile::remove(file.fileName());
    return true;
}

bool prnfile_to_printer(const QString& cprnfilename, const QString& cprintername, const plot_target& target)
{
    QString printer = cprintername;
    if (cprintername == u"PROMPT") {
        // A target without a chooser, as in the default argument, counts as a cancelled dialog, so
        // "PROMPT" then sends nothing.
        const std::optional<QString> chosen = target.choose_printer ? target.choose_printer() : std::nullopt;
        if (!chosen)
            return false;
        printer = *chosen;
    }
    if (!QFileInfo::exists(cprnfilename)) {
        ui::message(QStringLiteral("Nincs ilyen is meg a nyomtatandó file!"), ui::msg_warning, QStringLiteral("Na NEEEE"));
        return false;
    }
    shell::printer_port port;
    port.type = shell::printer_port::kind::lp;
    // An empty target stands for the system's default printer; another name is passed on as it is.
    port.target = printer == u"DEFAULT" ? QString() : printer;
    port.lp_program = target.lp_program;
    port.page_eject = true;
    return shell::copy_prn(cprnfilename, port);
}

}  // namespace qaltin::maps::plot
