/*
 * Drives the window over the parameter, licence, station, tower and frequency tables: opening
 * them, stepping, picking and showing the current records. database_open has to succeed before
 * position or leptetes, which use the areas without testing them. Movement ends in database_read,
 * which loads the records and copies them to the bak_ set; modified compares the two sets. Since
 * that load overwrites the sheet, user movements ask may_drop_edits first. akt_relation remembers
 * the order in force, so that it is not set up again needlessly.
 */
#include "oldreg/urh/urh_karbantarto.h"

#include "oldreg/free_tables.h"
#include "oldreg/navigation.h"
#include "oldreg/record_change.h"
#include "oldreg/work_areas.h"
#include "shell/qumrutin.h"
#include "shell/record_frame.h"

#include "platform/message.h"

namespace qaltin::oldreg {

namespace {

// Put before each table suffix to form its alias, so area("all") looks for "unyall".
const QString prefix = QStringLiteral("uny");
const QString crlf = QStringLiteral("\r\n");

// The order a step code steps in.
QString order_of_step(const QString& code)
{
    // The group steps have no order of their own among known_orders, so they borrow one here;
    // database_relation would otherwise replace HAL_EEKOD by ALL_EHSZA.
    if (code == u"HAL_EEKOD")
        return QStringLiteral("HAL_EHSZ");
    if (code == u"ALL_AEKOD" || code == u"ALL_AHKOD")
        return QStringLiteral("ALL_EHSZA");
    return code;
}

// The driving table of an order code.
QString driving_suffix(const QString& code)
{
    if (code.startsWith(u"HAL"))
        return QStringLiteral("hal");
    if (code.startsWith(u"PAR"))
        return QStringLiteral("par");
    if (code.startsWith(u"FR_"))
        return QStringLiteral("fr");
    // The ALL_ codes and OFF both end here.
    return QStringLiteral("all");
}

const QStringList known_orders = {"PAR_PEKOD", "PAR_NEV", "HAL_EHSZ", "HAL_EESZAM", "ALL_EHA",
                                  "ALL_AESZAM", "ALL_EHSZA", "FR_ADOVEVO", "FR_VEVOADO", "OFF"};

}  // namespace

// Cuts blanks at the end only; leading blanks and other white space stay.
QString rtrimmed(const QString& text)
{
    QString t = text;
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

QString stored_text(const old_record& record, const QString& field)
{
    const db::table_def* def = oldreg_catalogue().table(record.table());
    const db::field_def* f = def ? def->field(field) : nullptr;
    const QString v = record.value(field).toString();
    // Padding gives the text its catalogue width, so "AB" in a field of 5 becomes "AB" and three
    // blanks. Longer text is not cut, and a field missing from the catalogue is returned unpadded.
    return f ? v.leftJustified(f->width, u' ') : v;
}

urh_karbantarto::urh_karbantarto(const shell::radiokornyezet& env, const shell::dolgozo& user) : env_(env), user_(user)
{
    // The directories of the setup, never a fixed drive.
    dir_urhdbf = env_.dir_path(env_.urhdir);
    dir_refdbf = env_.dir_path(env_.refdir);
    // Kept as an alias and not as a pointer, so that close can look the area up afresh.
    if (work_area* a = workspace::instance().selected())
        old_select_ = a->alias();
}

// Closes no tables; that is the work of close, which has to be called separately.
urh_karbantarto::~urh_karbantarto() = default;

// Null when the table is not open, which database_open relies on for its check.
work_area* urh_karbantarto::area(const char* suffix) const
{
    return workspace::instance().find(prefix + QString::fromLatin1(suffix));
}

bool urh_karbantarto::database_open()
{
    const int opened = shell::qumrutin(QStringLiteral("URH_DBF_OPEN"), dir_urhdbf, prefix, QStringLiteral("ALL_EHSZA")).toInt();
    bool ok = opened > 0;
    // A positive answer is not enough: each of the five tables has to be found as well, or the
    // window gives up with a message.
    if (ok) {
        for (const char* s : {"par", "hal", "all", "fr", "tor"})
            ok = ok && area(s) != nullptr;
        if (!ok)
            ui::message(QStringLiteral("Nem tudtam az összes URH adatbázist megnyitni,") + crlf + QStringLiteral("ezért kilépek az ablakból!"),
                        ui::msg_warning, QStringLiteral("Üzenet"));
    }
    // Both kinds of failure pass here, so tables opened halfway are closed again before the window
    // is told to leave.
    if (!ok) {
        kileptetes = true;
        (void)shell::qumrutin(QStringLiteral("URH_DBF_CLOSE"), prefix);  // closing what was opened cannot fail
        return false;
    }
    // Forgotten on purpose: with the old code still here, the next database_relation would take
    // the order as already set in the newly opened tables.
    akt_relation.clear();
    workspace::instance().select(area("all")->alias());
    return true;
}

// Takes either no arguments or the pair "ALL_EHSZA" and a key. A key that is not found and an
// unknown code are told in the status line, and the first station is shown instead.
void urh_karbantarto::position(const QVariantList& args)
{
    const QString first = args.value(0).toString();
    database_relation(QStringLiteral("ALL_EHSZA"));
    work_area* all = area("all");
    if (args.size() >= 2 && first == u"ALL_EHSZA") {
        if (!all->seek(args.value(1).toString())) {
            all->go_top();
            ui::status(QStringLiteral("Nem található a hívó által megadott azonosító!"), 2000, true);
        }
    } else if (args.size() >= 2) {
        ui::status(QStringLiteral("Pontatlan hívási paraméter: >") + first + u'<', 2000, true, true);
        all->go_top();
    } else {
        all->go_top();
    }
    database_read();
}

// The station is read before its frequencies, because the frequency list is selected by the
// allomasid just loaded into ouall.
void urh_karbantarto::read_records()
{
    (void)oupar.read_from_dbf(prefix + QStringLiteral("par"));  // a name: never a wrong type
    (void)ouhal.read_from_dbf(prefix + QStringLiteral("hal"));
    (void)ouall.read_from_dbf(prefix + QStringLiteral("all"));
    (void)outor.read_from_dbf(prefix + QStringLiteral("tor"));
    (void)ouallfr.read_from_dbf(prefix + QStringLiteral("fr"), qint64(ouall.value(QStringLiteral("allomasid")).toDouble()));
}

// Copying the records right after reading makes modified answer false until something is edited.
// Whatever was typed before is lost, so callers settle that beforehand.
void urh_karbantarto::database_read()
{
    read_records();
    bak_oupar = oupar;
    bak_ouhal = ouhal;
    bak_ouall = ouall;
    bak_outor = outor;
    bak_ouallfr = ouallfr;
    cb_toronycsatolas = outor.value(QStringLiteral("allomasid")).toDouble() > 0;
    if (on_refresh)
        on_refresh();
}

void urh_karbantarto::database_relation(const QString& code_in, bool force)
{
    // An unknown code is replaced before the comparison below, so akt_relation only ever takes a
    // known one.
    const QString code = known_orders.contains(code_in) ? code_in : QStringLiteral("ALL_EHSZA");
    // The relations already stand, so selecting the driving table is enough. force skips this
    // shortcut for callers whose tables were moved by something else.
    if (code == akt_relation && !force) {
        if (work_area* a = area(driving_suffix(code).toLatin1().constData()))
            workspace::instance().select(a->alias());
        return;
    }
    // The routine starts the code's main table at its first row; the window keeps it on the
    // row of the records shown, so that a step goes on from them.
    work_area* driving = area(driving_suffix(code).toLatin1().constData());
    const int at = driving ? driving->row() : -1;
    (void)shell::qumrutin(QStringLiteral("URH_DBF_RELATION"), prefix, code);  // a missing table has said so itself
    akt_relation = code;
    if (driving && at >= 0)
        driving->go_row(at);
}

QString urh_karbantarto::cbo_puidx_to_relation(int item)
{
    static const QStringList codes = {"PAR_PEKOD", "PAR_NEV", "HAL_EHSZ", "HAL_EESZAM", "ALL_EHA",
                                      "ALL_AESZAM", "ALL_EHSZA", "FR_ADOVEVO", "FR_VEVOADO"};
    // Items count from 1 and the list from 0: item 2 gives PAR_NEV, while 0 or 10 falls back to
    // ALL_EHSZA.
    return item >= 1 && item <= 9 ? codes[item - 1] : QStringLiteral("ALL_EHSZA");
}

// An empty alias means the selected area. A missing area gives an empty text, otherwise the answer
// is that of clamp_to_table.
QString urh_karbantarto::bof_or_eof(const QString& alias)
{
    work_area* a = alias.isEmpty() ? workspace::instance().selected() : workspace::instance().find(alias);
    if (!a)
        return QString();
    return clamp_to_table(*a);
}

void urh_karbantarto::group_step(work_area& a, const QStringList& fields, int step)
{
    step_group(a, fields, step);
}

// Reports leptetes_done also for a step of 0 and when the user keeps the edits; only a code
// without a branch gives leptetes_unknown.
int urh_karbantarto::leptetes(const QString& step_code, int step)
{
    if (step == 0)
        return leptetes_done;
    // Asked before anything moves, so a refusal leaves the tables and the sheet as they are.
    if (!may_drop_edits())
        return leptetes_done;
    const QString order = order_of_step(step_code);
    int result = leptetes_done;
    database_relation(order);
    work_area* hal = area("hal");
    work_area* all = area("all");
    work_area* fr = area("fr");
    static const QStringList row_steps = {"PAR_PEKOD", "PAR_NEV", "HAL_EHSZ", "HAL_EESZAM", "ALL_EHSZA", "ALL_EHA"};
    if (row_steps.contains(step_code)) {
        // The position is clamped before the skip, so that the step starts from a row, and again
        // after it, so that a step past either end does not leave the table outside its rows.
        work_area* d = area(driving_suffix(step_code).toLatin1().constData());
        (void)bof_or_eof(d->alias());
        d->skip(step);
        (void)bof_or_eof(d->alias());
    } else if (step_code == u"HAL_EEKOD") {
        group_step(*hal, {QStringLiteral("eekod")}, step);
    } else if (step_code == u"ALL_AEKOD") {
        group_step(*all, {QStringLiteral("aekod")}, step);
    } else if (step_code == u"ALL_AHKOD") {
        // The group is the combination of all three fields, so a change in any one of them starts
        // a new one.
        group_step(*all, {QStringLiteral("aekod"), QStringLiteral("ahkod"), QStringLiteral("aeszam")}, step);
    } else if (step_code == u"ALL_AESZAM") {
        group_step(*all, {QStringLiteral("aeszam")}, step);
    } else if (step_code == u"FR_ADOVEVO" || step_code == u"FR_VEVOADO") {
        // From the frequency row reached last, not from the station on screen.
        fr->go_row(akt_frekvencia_rec - 1);
        // The remembered row may no longer exist, in which case stepping starts again from the
        // top.
        if (fr->eof())
            fr->go_top();
        (void)bof_or_eof(fr->alias());
        fr->skip(step);
        (void)bof_or_eof(fr->alias());
        // Still at the end after the clamping means there is no row to show, so the remembered
        // frequency is kept.
        if (!fr->eof()) {
            // Stored counting from 1 while row counts from 0: from 5 the table goes to row 4, a
            // step of 1 reaches row 5, and 6 is stored.
            akt_frekvencia_rec = fr->row() + 1;
            akt_frekvencia = fr->value(QStringLiteral("afr")).toDouble();
            ui::status(QStringLiteral("Aktuális frekvencia:") + QString::number(akt_frekvencia, 'f', 5) + QStringLiteral(" MHz."));
        }
    } else {
        ui::message(QStringLiteral(">") + step_code + QStringLiteral("< relációs kapcsolat még nincs leprogramozva!") + crlf
                        + QStringLiteral("Szóljon a fejlesztőnek!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        result = leptetes_unknown;
    }
    // A step can carry the filtered table out of its filter and leave it at the end. The filter is
    // then dropped, and the current area is placed on its own row again before the records are
    // read.
    if (!szuroalias.isEmpty()) {
        work_area* filtered = workspace::instance().find(szuroalias);
        if (filtered && filtered->eof()) {
            work_area* current = workspace::instance().selected();
            ui::status(QStringLiteral("Ön kilépet a szűrési feltételben megadott rekordok közül") + crlf
                           + QStringLiteral(" ezért kikapcsolom azt"),
                       1000, true);
            filter_off();
            if (current) {
                workspace::instance().select(current->alias());
                // The relations follow the row it stands on.
                current->go_row(current->row());
            }
        }
    }
    database_read();
    return result;
}

// The alias and the condition are cleared even when the table is no longer open, so no stale
// filter is tested later.
void urh_karbantarto::filter_off()
{
    if (work_area* a = workspace::instance().find(szuroalias))
        a->clear_filter();
    szuroalias.clear();
    szurofeltetel.clear();
}

void urh_karbantarto::reopen_after_half_done(int row)
{
    if (!change_left_half_done)
        return;
    // Reset at once, so the reopening is tried a single time for each half-done change.
    change_left_half_done = false;
    // Both the answer and the copy of the sheet must be taken before the tables are read again,
    // because database_read overwrites the records and their backups.
    const bool typed = modified();
    const auto sheet = std::make_tuple(oupar, ouhal, ouall, outor, ouallfr);
    (void)shell::qumrutin(QStringLiteral("URH_DBF_CLOSE"), prefix);  // closing cannot fail
    szurofeltetel.clear();
    szuroalias.clear();
    // On failure the records on screen are left alone, and database_open has already set
    // kileptetes.
    if (!database_open()) {
        ui::message(tables_lost_after_half_done_text(), ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    database_relation(QStringLiteral("ALL_EHSZA"), true);
    work_area* all = area("all");
    all->go_row(row);
    if (all->eof())
        all->go_top();
    database_read();
    if (typed) {
        // Only the sheet is put back. The bak_ records keep what was just read, so modified goes
        // on comparing the typed values with the tables' present contents.
        std::tie(oupar, ouhal, ouall, outor, ouallfr) = sheet;
        if (on_refresh)
            on_refresh();
    }
    ui::message(reopened_after_half_done_text(), ui::msg_info, QStringLiteral("Figyelem"));
}

// The earlier area is selected last, after the window's own tables are closed.
void urh_karbantarto::close()
{
    (void)shell::qumrutin(QStringLiteral("URH_DBF_CLOSE"), prefix);  // closing cannot fail
    if (!old_select_.isEmpty())
        workspace::instance().select(old_select_);
}

QString urh_karbantarto::caption() const
{
    if (!refreshed_)
        return QStringLiteral("URH adatok");
    const auto blank = [this](const char* f) { return ouall.value(QString::fromLatin1(f)).toString().trimmed().isEmpty(); };
    // aeszam is not part of this test, so a station with nothing but that field filled still gets
    // the short caption.
    if (blank("aekod") && blank("ahkod") && blank("aakod"))
        return QStringLiteral("URH adatok.");
    QString c = QStringLiteral("URH adatok.   Állomás azonosító: ");
    for (const char* f : {"aekod", "ahkod", "aeszam", "aakod"})
        c += stored_text(ouall, QString::fromLatin1(f)) + QStringLiteral("; ");
    return c;
}

// A key change in progress, named by kodvaltas, leaves just the page it belongs to open. With
// "VE_EHSZ" that is pg_hal; the tower page and browsing stay shut until kodvaltas is empty again.
urh_enabled urh_karbantarto::enabled() const
{
    urh_enabled e;
    const bool none = kodvaltas.isEmpty();
    e.pg_par = none || kodvaltas == u"VP_EKOD";
    e.pg_hal = none || kodvaltas == u"VE_EHSZ";
    e.pg_all = none || kodvaltas == u"VA_EHSZA";
    e.pg_tor = none;
    e.browsing = none;
    return e;
}

// osszehasonlitas answers true for equal records, hence the negations; one differing record is
// enough.
bool urh_karbantarto::modified() const
{
    return !oupar.osszehasonlitas(bak_oupar) || !ouhal.osszehasonlitas(bak_ouhal) || !ouall.osszehasonlitas(bak_ouall)
        || !outor.osszehasonlitas(bak_outor) || !ouallfr.osszehasonlitas(bak_ouallfr);
}

bool urh_karbantarto::new_sheet()
{
    if (!may_drop_edits())
        return false;
    // The backups are reset along with the records, so the blank sheet does not count as edited.
    for (old_record* r : std::initializer_list<old_record*>{&oupar, &bak_oupar, &ouhal, &bak_ouhal, &ouall, &bak_ouall, &outor, &bak_outor})
        r->set_default();
    ouallfr.set_default();
    bak_ouallfr.set_default();
    kodvaltas.clear();
    cb_toronycsatolas = false;
    if (on_refresh)
        on_refresh();
    return true;
}

bool urh_karbantarto::may_drop_edits() const
{
    // The question appears only when something was edited, and an answer other than yes keeps the
    // edits.
    return !modified() || ui::message(shell::unsaved_edits_question(), ui::msg_question_no, QStringLiteral("Figyelem")) == ui::id_yes;
}

bool urh_karbantarto::pick(const QString& order_code, const QString& table_alias)
{
    if (!kodvaltas.isEmpty()) {
        ui::message(QStringLiteral("Egyedi azonosító változtatása miatt") + crlf + QStringLiteral("a listázást nem aktiválhatom!"),
                    ui::msg_warning, QStringLiteral("Sajnálom!"));
        return false;
    }
    // Where the window's order stands: the list moves the tables by its own.
    work_area* driving = akt_relation.isEmpty() ? nullptr : area(driving_suffix(akt_relation).toLatin1().constData());
    const int shown = driving ? driving->row() : -1;
    workspace::instance().select(table_alias);
    // Without a list function the result is -1, which is treated like a cancelled choice.
    const int recno = valasztolista ? valasztolista(order_code) : -1;
    // A picked row still needs the user's consent to drop edits; on refusal control falls through
    // to the restoring below. Record numbers count from 1, so 7 goes to row 6.
    if (recno > 0 && may_drop_edits()) {
        database_relation(order_code);
        if (work_area* a = workspace::instance().find(table_alias))
            a->go_row(recno - 1);
        database_read();
        return true;
    }
    if (recno <= 0)
        ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
    // The list left its own order in force: the window's comes back, on the rows shown.
    if (driving) {
        // Forced, because akt_relation still names this order although the list has set another.
        database_relation(akt_relation, true);
        if (shown >= 0)
            driving->go_row(shown);
    }
    return false;
}

// Just the map's REFRESH_AFTER has an effect, a status text. The answer is true for other events
// too, and the three numbers are ignored.
QVariant urh_karbantarto::eventinterface(const QString& ob, const QString& eventid, double, double, double)
{
    if (ob == u"F_MAP" && eventid == u"REFRESH_AFTER")
        ui::status(QStringLiteral("Friss rajz!"));
    return true;
}

}  // namespace qaltin::oldreg
