/*
 * Keeps five memory records in step with the current rows of five related tables, and guards what
 * the user typed into them. Navigation follows one path: ask about unsaved edits, put an order in
 * force, move the driving table's pointer, then read all the records and their copies again. The
 * copies are what later decides whether the sheet was changed. `akt_relation` remembers the order
 * in force and `kodvaltas` a pending key change. database_open has to succeed before the other
 * operations can reach the tables.
 */
#include "oldreg/microwave/mikro_karbantarto.h"

#include "oldreg/navigation.h"
#include "oldreg/record_change.h"
#include "oldreg/work_areas.h"
#include "shell/qumrutin.h"
#include "shell/record_frame.h"

#include "platform/message.h"

namespace qaltin::oldreg {

namespace {

const QString prefix = QStringLiteral("mny");
const QString crlf = QStringLiteral("\r\n");

// The position matters: cbo_puidx_to_relation takes the combo's item number less one as the index.
// The first three letters matter too, since they select the driving table.
const QStringList order_codes = {"PAR_EKOD", "PAR_NEV", "HAL_EH", "HAL_ESZAM", "ALL_EHA", "ALL_AV_EHA", "ALL_VA_EHA"};

// The order a stepping code steps in.
QString order_of_step(const QString& code)
{
    // These stepping codes name a group to step by and are not orders themselves. Passed on
    // unchanged, HAL_EKOD would count as unknown in database_relation and drive the stations in
    // place of the networks.
    if (code == u"HAL_EKOD")
        return QStringLiteral("HAL_EH");
    if (code == u"ALL_EKOD" || code == u"ALL_EH")
        return QStringLiteral("ALL_EHA");
    return code;
}

}  // namespace

QString mikro_driving_suffix(const QString& code)
{
    if (code.startsWith(u"PAR"))
        return QStringLiteral("par");
    if (code.startsWith(u"HAL"))
        return QStringLiteral("hal");
    return QStringLiteral("all");
}

mikro_karbantarto::mikro_karbantarto(const shell::radiokornyezet& env, const shell::dolgozo& user) : env_(env), user_(user)
{
    dir_mikrodbf = env_.dir_path(env_.mikrodir);
    // The alias is taken before any table of this window opens, because opening changes the
    // selection. It stays empty when nothing was selected, and close then selects nothing.
    if (work_area* a = workspace::instance().selected())
        old_select_ = a->alias();
}

work_area* mikro_karbantarto::area(const char* suffix) const
{
    return workspace::instance().find(prefix + QString::fromLatin1(suffix));
}

bool mikro_karbantarto::database_open()
{
    const int opened = shell::qumrutin(QStringLiteral("MIKRO_DBF_OPEN"), dir_mikrodbf, prefix, QStringLiteral("ALL_EHA")).toInt();
    bool all_open = true;
    // The channel names are not among the required tables: without them the window still opens,
    // and database_read leaves `csatnev` empty.
    for (const char* s : {"par", "hal", "all", "ant", "ber"})
        all_open = all_open && area(s) != nullptr;
    if (opened < 0 || !all_open) {
        if (!all_open)
            ui::message(QStringLiteral("Nem tudtam az összes mikrohullámú adatbázist megnyitni,") + crlf + QStringLiteral("ezért kilépek az ablakból!"),
                        ui::msg_warning, QStringLiteral("Üzenet"));
        kileptetes = true;
        (void)shell::qumrutin(QStringLiteral("MIKRO_DBF_CLOSE"), prefix);  // closing what was opened cannot fail
        return false;
    }
    (void)shell::qumrutin(QStringLiteral("MIKRO_DBF_RELATION"), prefix, QStringLiteral("ALL_EHA"));  // every table is open
    akt_relation = QStringLiteral("ALL_EHA");
    work_area* all = area("all");
    workspace::instance().select(all->alias());
    all->go_top();
    return true;
}

void mikro_karbantarto::database_read()
{
    (void)ompar.read_from_dbf(prefix + QStringLiteral("par"));  // a name: never a wrong type
    (void)omhal.read_from_dbf(prefix + QStringLiteral("hal"));
    (void)omall.read_from_dbf(prefix + QStringLiteral("all"));
    (void)omant.read_from_dbf(prefix + QStringLiteral("ant"));
    (void)omber.read_from_dbf(prefix + QStringLiteral("ber"));
    // The copies are taken only after the reads, so modified() finds no difference in the records
    // until something is typed.
    bak_ompar = ompar;
    bak_omhal = omhal;
    bak_omall = omall;
    bak_omant = omant;
    bak_omber = omber;
    // The first channel entry of the frequency pair; none when the channel names are not open.
    csatnev.clear();
    work_area* all = area("all");
    work_area* csat = area("csatnev");
    if (csat && all && !all->eof()) {
        // Each frequency becomes 11 characters with five decimals, padded on the left: 3410.5
        // gives " 3410.50000". The transmit and receive parts joined make a 22-character key, so
        // the width and the decimals must stay as the "avfr" order expects them.
        const auto number = [](const QVariant& v) { return QStringLiteral("%1").arg(v.toDouble(), 11, 'f', 5); };
        const int row = stored_row(*csat, QStringLiteral("avfr"), number(omall.value(QStringLiteral("afr"))) + number(omall.value(QStringLiteral("vfr"))));
        if (row >= 0)
            csatnev = stored_row_text(*csat, row, "csatnev");
    }
    refresh();
}

void mikro_karbantarto::refresh()
{
    if (on_refresh)
        on_refresh();
}

void mikro_karbantarto::database_relation(const QString& code_in)
{
    const QString code = code_in == u"OFF" || order_codes.contains(code_in) ? code_in : QStringLiteral("ALL_EHA");
    work_area* driving = area(code == u"OFF" ? "all" : mikro_driving_suffix(code).toLatin1().constData());
    if (!driving)
        return;
    // An order already in force is not set up again. Callers whose pick list may have changed the
    // real order therefore clear `akt_relation` first, which makes this test succeed.
    if (code != akt_relation) {
        // The routine starts the driving table at its first row; the window keeps it on the
        // row of the records shown, so that a step goes on from them.
        const int at = driving->row();
        (void)shell::qumrutin(QStringLiteral("MIKRO_DBF_RELATION"), prefix, code);  // a missing table has said so itself
        akt_relation = code;
        // The row was noted before the routine ran. A negative one means the table stood on no
        // row, and that state is restored as well, so an empty sheet does not turn into the first
        // record.
        if (at >= 0)
            driving->go_row(at);
        else
            driving->go_end();
    }
    workspace::instance().select(driving->alias());
}

QString mikro_karbantarto::cbo_puidx_to_relation(int item)
{
    // Item 1 gives "PAR_EKOD" and item 7 "ALL_VA_EHA"; 0, 8 or a negative number falls back to the
    // station order.
    return item >= 1 && item <= 7 ? order_codes[item - 1] : QStringLiteral("ALL_EHA");
}

bool mikro_karbantarto::modified() const
{
    return !kodvaltas.isEmpty() || !ompar.osszehasonlitas(bak_ompar) || !omhal.osszehasonlitas(bak_omhal)
        || !omall.osszehasonlitas(bak_omall) || !omant.osszehasonlitas(bak_omant) || !omber.osszehasonlitas(bak_omber);
}

bool mikro_karbantarto::may_drop_edits()
{
    if (!modified())
        return true;
    // Only an explicit yes lets the edits go. The typed values stay in the records even then,
    // until a later read or reset replaces them.
    if (ui::message(shell::unsaved_edits_question(), ui::msg_question_no, QStringLiteral("Figyelem")) != ui::id_yes)
        return false;
    // The key change goes with the sheet it was typed on.
    kodvaltas.clear();
    return true;
}

bool mikro_karbantarto::leptetes(const QString& step_code, int count)
{
    // A step of zero returns before the question, so it can never cost the user an edit.
    if (count == 0)
        return true;
    if (!may_drop_edits())
        return false;
    database_relation(order_of_step(step_code));
    if (order_codes.contains(step_code)) {
        work_area* d = area(mikro_driving_suffix(step_code).toLatin1().constData());
        (void)clamp_to_table(*d);  // no message at the ends
        // The pointer is brought onto a row before the skip as well as after it: the first call
        // gives the step a real row to start from, the second catches a step that ran over an end.
        d->skip(count);
        (void)clamp_to_table(*d);
    } else if (step_code == u"HAL_EKOD") {
        step_group(*area("hal"), {QStringLiteral("ekod")}, count);
    } else if (step_code == u"ALL_EKOD") {
        step_group(*area("all"), {QStringLiteral("ekod")}, count);
    } else if (step_code == u"ALL_EH") {
        step_group(*area("all"), {QStringLiteral("ekod"), QStringLiteral("hkod")}, count);
    }
    database_read();
    return true;
}

bool mikro_karbantarto::set_order(const QString& code)
{
    if (!may_drop_edits())
        return false;
    database_relation(code);
    return true;
}

// Expects the wanted order to be in force already, so that the selected area is the driving table
// whose row has to be kept. The row and the order are noted before the list opens, because the
// list may change both.
bool mikro_karbantarto::chosen(const QString& list_code, const QString& order)
{
    work_area* before = workspace::instance().selected();
    const int shown = before ? before->row() : -1;
    const QString shown_order = akt_relation;
    const int recno = valasztolista ? valasztolista(list_code) : -1;
    if (recno > 0) {
        // The list has put its own order in force.
        akt_relation.clear();
        database_relation(order);
        work_area* d = workspace::instance().selected();
        // The list answers with record numbers counted from 1, while rows count from 0: record 12
        // is row 11. That is also why 0 and -1 both count as no choice.
        d->go_row(recno - 1);
        database_read();
        return true;
    }
    ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
    // The list left its own order in force: the window's comes back, on the rows shown.
    akt_relation.clear();
    database_relation(shown_order);
    if (work_area* d = workspace::instance().selected(); d && shown >= 0)
        d->go_row(shown);
    return false;
}

bool mikro_karbantarto::kereses(const QString& code)
{
    if (!may_drop_edits())
        return false;
    database_relation(code);
    return chosen(QStringLiteral("MIKRO_") + code, code);
}

bool mikro_karbantarto::pick(const QString& list_code)
{
    if (!kodvaltas.isEmpty()) {
        ui::message(QStringLiteral("Egyedi azonosító változtatása miatt") + crlf + QStringLiteral("a listázást nem aktiválhatom!"),
                    ui::msg_warning, QStringLiteral("Sajnálom!"));
        return false;
    }
    if (!may_drop_edits())
        return false;
    // Cutting the six characters of "MIKRO_" leaves the order code: "MIKRO_PAR_EKOD" becomes
    // "PAR_EKOD".
    const QString code = list_code.mid(6);
    database_relation(code);
    return chosen(list_code, code);
}

bool mikro_karbantarto::type_pick(const QString& list_code)
{
    if (!kodvaltas.isEmpty()) {
        ui::message(QStringLiteral("Egyedi azonosító változtatása miatt") + crlf + QStringLiteral("a listázást nem aktiválhatom!"),
                    ui::msg_warning, QStringLiteral("Sajnálom!"));
        return false;
    }
    const bool equipment = list_code == u"MIKRO_BERTIPUS";
    work_area* type = area(equipment ? "ber" : "ant");
    work_area* all = area("all");
    // The station's row is kept because only the type's record is read here. The other edits on
    // the sheet survive, so no question about them is asked.
    const int station = all->row();
    const int recno = valasztolista ? valasztolista(list_code) : -1;
    bool done = false;
    if (recno > 0) {
        type->go_row(recno - 1);
        old_record& r = equipment ? static_cast<old_record&>(omber) : static_cast<old_record&>(omant);
        (void)r.read_from_dbf(type->alias());  // a name: never a wrong type
        const QString name = equipment ? QStringLiteral("bertipus") : QStringLiteral("anttipus");
        // The copy is left alone, so a type name that differs from the stored one counts as an
        // unsaved edit.
        omall.set(name, r.value(name));
        done = true;
    } else {
        ui::status(QStringLiteral("Nem történt választás!"));
    }
    // The station order comes back; the records are not read again.
    akt_relation.clear();
    database_relation(QStringLiteral("ALL_EHA"));
    if (station >= 0)
        all->go_row(station);
    refresh();
    return done;
}

bool mikro_karbantarto::uj_adatlap()
{
    if (!may_drop_edits())
        return false;
    // The copies are emptied together with the records; otherwise modified() would report the
    // blank sheet as changed. No table pointer moves.
    for (old_record* r : std::initializer_list<old_record*>{&ompar, &omhal, &omall, &omant, &omber, &bak_ompar, &bak_omhal,
                                                            &bak_omall, &bak_omant, &bak_omber})
        r->set_default();
    kodvaltas.clear();
    csatnev.clear();
    refresh();
    return true;
}

void mikro_karbantarto::kulcsrecall()
{
    if (kodvaltas.isEmpty())
        return;
    const auto text = [](const old_record& r, const char* f) { return r.value(QString::fromLatin1(f)).toString(); };
    QString order;
    QString key;
    if (kodvaltas == u"VP_EKOD") {
        order = QStringLiteral("PAR_EKOD");
        // The key is built from the copy, since the record already holds the newly typed code.
        // Parts are padded to the field widths: a station with "AB", "7" and "12" gives "AB  7  12
        // ", 11 characters.
        key = text(bak_ompar, "ekod").leftJustified(4, u' ');
    } else if (kodvaltas == u"VE_EH") {
        order = QStringLiteral("HAL_EH");
        key = text(bak_omhal, "ekod").leftJustified(4, u' ') + text(bak_omhal, "hkod").leftJustified(3, u' ');
    } else {
        order = QStringLiteral("ALL_EHA");
        key = text(bak_omall, "ekod").leftJustified(4, u' ') + text(bak_omall, "hkod").leftJustified(3, u' ')
            + text(bak_omall, "akod").leftJustified(4, u' ');
    }
    // This has to come before the seek: it selects the driving table and the order the key was
    // built for.
    database_relation(order);
    (void)workspace::instance().selected()->seek(key);  // a row that went away leaves an empty sheet
    kodvaltas.clear();
    database_read();
    ui::message(QStringLiteral("Az eredeti adatokat visszaolvastam."), ui::msg_warning, QStringLiteral("Figyelem"));
}

void mikro_karbantarto::reopen_after_half_done(int row)
{
    if (!change_left_half_done)
        return;
    change_left_half_done = false;
    // Both the answer and the sheet are taken before the tables close, because database_read
    // overwrites the records and the copies.
    const bool typed = modified();
    const auto sheet = std::make_tuple(ompar, omhal, omall, omant, omber);
    (void)shell::qumrutin(QStringLiteral("MIKRO_DBF_CLOSE"), prefix);  // closing cannot fail
    if (!database_open()) {
        ui::message(tables_lost_after_half_done_text(), ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    work_area* all = area("all");
    all->go_row(row);
    if (all->eof())
        all->go_top();
    database_read();
    if (typed) {
        // The typed sheet goes back over freshly read copies, so modified() now compares it with
        // what the files really hold. The second refresh is needed because the read has already
        // drawn the stored values.
        std::tie(ompar, omhal, omall, omant, omber) = sheet;
        refresh();
    }
    ui::message(reopened_after_half_done_text(), ui::msg_info, QStringLiteral("Figyelem"));
}

void mikro_karbantarto::close()
{
    (void)shell::qumrutin(QStringLiteral("MIKRO_DBF_CLOSE"), prefix);  // closing cannot fail
    // Selecting comes after the closing, so that the closing cannot disturb the selection handed
    // back.
    if (!old_select_.isEmpty())
        workspace::instance().select(old_select_);
}

}  // namespace qaltin::oldreg
