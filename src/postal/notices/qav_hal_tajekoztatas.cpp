/*
 * Loads, checks, saves, lists and deletes the notices about temporary closures. The editor keeps a
 * notice in element, two row lists, ocim with oirszam, and nyitvatartas: read_own() fills them,
 * describe() gives rows their text, adatellenorzes() checks them and save() hands copies to
 * write_all(). A modified notice is deleted and inserted anew inside one transaction, so the ids
 * of the notice, its rows and its addresses do not last. The other-address dialog edits the
 * editor's ocim and oirszam in place. The list shows the one substitute that id_helyett points to,
 * and its delete runs the same delete_notice() as the save.
 */
#include "postal/notices/qav_hal_tajekoztatas.h"

#include "postal/base/qav_cascades.h"
#include "postal/base/qav_database.h"
#include "postal/edit/qav_edit_texts.h"
#include "postal/edit/qav_nyitvatartas.h"

#include "shell/app_context.h"
#include "shell/user.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QFileInfo>

#include <algorithm>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString adathiany = QStringLiteral("Adathiány!");
const QString rossz_ertek = QStringLiteral("Rossz érték");
const QString mentesi_hiba = QStringLiteral("Mentési hiba");
const QString tajekoztatas = QStringLiteral("Tájékoztatás");
const QString informacio = QStringLiteral("Információ");
// The text describe() starts from; it stays on a row whose element cannot be read or no longer
// exists.
const QString no_data = QStringLiteral("!!! nincs adat !!!");

// The definition is built on the first call and then shared by reference, so the constructor can
// pass it to the base class without a copy of its own.
const qav_element_edit_def& notice_def()
{
    static const qav_element_edit_def def = [] {
        // The values are matched to the members by position: a member added to or moved in
        // qav_element_edit_def shifts the texts without necessarily failing to compile.
        qav_element_edit_def d{
            QStringLiteral("qav_hal_tajekoztatas_edit"),
            QStringLiteral("hal_tajekoztatas"),
            QStringLiteral("EPKSZ szerinti tájékoztatás az ideiglenes zárva tartásról"),
            QStringLiteral("Nem találom az hálózat tájékoztatásai között a módosítandó rekordot!") + u'\n'
                + QStringLiteral("Kérem jelezze ezt a problémát a fejlesztőnek!") + u'\n'
                + QStringLiteral("Most a legelső rekordra állok, de ebből lépj ki az Esc gombbal."),
            QStringLiteral("Nem sikerült elmenteni a hálózat tájékoztatás adatait"),
            QString(),
            QString(),
            {},
            &qav_edit_texts_first(),
        };
        d.koord = false;
        d.periods = false;
        d.varosresz = false;
        d.pick_takes_varosresz = false;
        d.category_first = true;
        d.child_tables = {QStringLiteral("hal_tajekoztatas_helyettes"), QStringLiteral("hal_allandohely"), QStringLiteral("hal_tampont"),
                          QStringLiteral("hal_mobilposta"), QStringLiteral("hal_levelgyujto"), QStringLiteral("hal_csomagautomata"),
                          QStringLiteral("idokoz"), QStringLiteral("hetnap"), QStringLiteral("halozat")};
        // Fewer tables than in child_tables: besides the notice and its rows, only the permanent
        // places are listed here.
        d.own_required_tables = {QStringLiteral("hal_tajekoztatas"), QStringLiteral("hal_tajekoztatas_helyettes"), QStringLiteral("hal_allandohely")};
        d.own_missing_line = QStringLiteral("tájékoztatás és/vagy ahhoz szorosan csatlakozó tábla/táblák.");
        return d;
    }();
    return def;
}

void write_failed(const QString& text, const QString& reason)
{
    // With an empty reason the line break is dropped too, so the box does not end in a blank line.
    ui::message(reason.isEmpty() ? text : text + str_crlf + reason, ui::msg_warning, mentesi_hiba);
}

// The notice `id` with its element rows and the addresses and periods of its "cim" rows.
outcome delete_notice(const db::database& db, int id)
{
    // The ids of the addresses must be read before the rows go, because the rows are the link from
    // a notice to its addresses. Rows of other types point to network elements, which outlive the
    // notice and are not touched. The trim lets a space-padded tipus match as well.
    const QString addresses = QStringLiteral("SELECT id_tipus FROM hal_tajekoztatas_helyettes WHERE id_haltaj = ? AND trim(tipus) = 'cim'");
    const auto cims = db::read_all(db, addresses, {id});
    if (!cims)
        return outcome::failure(cims.error());
    // The periods of an address go before the address itself, as they refer to it through id_cim.
    for (const QVariantList& c : *cims)
        for (const QString& sql : {QStringLiteral("DELETE FROM idokoz WHERE id_cim = ?"), QStringLiteral("DELETE FROM cim WHERE cimid = ?")})
            if (auto del = db.exec(sql, {c.value(0)}); !del)
                return outcome::failure(db::statement_error(db, sql, del.error()));
    // Again the dependent rows first, then the notice. No transaction is opened here: both
    // callers, write_all() under save() and c_del_hal_tajekoztatas(), run inside their own, and
    // rely on it to undo a delete that stops halfway.
    for (const QString& sql : {QStringLiteral("DELETE FROM hal_tajekoztatas_helyettes WHERE id_haltaj = ?"),
                               QStringLiteral("DELETE FROM hal_tajekoztatas WHERE id = ?")})
        if (auto del = db.exec(sql, {id}); !del)
            return outcome::failure(db::statement_error(db, sql, del.error()));
    return {};
}

}  // namespace

// The table behind the type picker, the row texts and the messages. The order matters:
// qav_elemtipus_choices() drops the last entry, so the "cim" entry has to stay at the end. That
// entry has no list window, which is how has_choice() tells it from the types picked out of a
// stored list.
const QList<qav_notice_type>& qav_notice_types()
{
    // Builds the "nothing recorded yet" sentence around the name of the type. The name comes in as
    // a narrow literal with accented letters, hence the UTF-8 conversion.
    const auto none = [](const char* what) -> QString {
        return QStringLiteral("A szolgáltatóhoz tartozó ") + QString::fromUtf8(what)
               + QStringLiteral(" még nem került rögzítésre, ezért nem lehet semmit sem kiválasztani!");
    };
    static const QList<qav_notice_type> types = {
        {QStringLiteral("hal_allandohely"), QStringLiteral("Állandó postai szolgáltatóhely"), QStringLiteral("Áll.postai szolg."),
         none("állandó postai szolgáltatóhely"), QStringLiteral("Állandó p.sz.hely"), QStringLiteral("qav_hal_allandohely_list")},
        {QStringLiteral("hal_csomagautomata"), QStringLiteral("Csomagautomata"), QStringLiteral("Csomagaut."), none("csomagautomata"),
         QStringLiteral("Csomagautomata"), QStringLiteral("qav_hal_csomagautomata_list")},
        {QStringLiteral("hal_levelgyujto"), QStringLiteral("Levélgyűjtő szekrény"), QStringLiteral("Levélgyűjtő"),
         none("levélgyűjtő szekrény"), QStringLiteral("Levélgyűjtő szekrény"), QStringLiteral("qav_hal_levelgyujto_list")},
        {QStringLiteral("hal_mobilposta"), QStringLiteral("Mobilposta"), QStringLiteral("Mobilposta"), none("mobilposta járat"),
         QStringLiteral("Mobilposta"), QStringLiteral("qav_hal_mobilposta_list")},
        {QStringLiteral("hal_tampont"), QStringLiteral("Támpont"), QStringLiteral("Támpont"), none("támpont"), QStringLiteral("Támpont"),
         QStringLiteral("qav_hal_tampont_list")},
        {qav_notice_cim, QStringLiteral("Egyéb helyettesítő"), QStringLiteral("Egyéb"), QString(), QStringLiteral("Egyéb cím"), QString()},
    };
    return types;
}

// The comparison is exact, so a name read from the database must have its padding cut first, as
// read_own() does. The pointer leads into the static list and stays valid; it is null for an
// unknown name, and callers have to check for that.
const qav_notice_type* qav_notice_type_of(const QString& table)
{
    for (const qav_notice_type& t : qav_notice_types())
        if (t.table == table)
            return &t;
    return nullptr;
}

QList<qav_notice_type> qav_elemtipus_choices(const QString& side)
{
    // Works on a copy, so removing the entry leaves the shared list whole. An empty side and the
    // substitute side get all six types; the other side gets five, as an address outside the
    // network cannot be the closed element.
    QList<qav_notice_type> out = qav_notice_types();
    if (!side.isEmpty() && side != qav_side_helyettesito)
        out.removeLast();
    return out;
}

std::optional<QString> qav_elemtipus_ok(const QString& chosen)
{
    // The picker gives "" when nothing was chosen; the empty optional tells the caller that the
    // user has already been told.
    if (chosen.isEmpty()) {
        ui::message(QStringLiteral("Még nem történt meg az elem kiválasztása!"), ui::msg_info, informacio);
        return std::nullopt;
    }
    return chosen;
}

// Turns the typed text into "HH:MM:00", or says what is wrong and returns nothing. The parts are
// taken by position: characters 0-1 are the hour, 3-4 the minute, and the one between is not
// looked at. So " 7:05" gives "07:05:00" and "8" gives "08:00:00", but "7:05" is refused, because
// its hour part is "7:".
std::optional<QString> qav_notice_time_left(const QString& typed)
{
    // A blank part counts as 0; a part that is no number is out of range.
    const auto part = [](const QString& t) {
        const QString p = t.trimmed();
        bool ok = true;
        const int v = p.isEmpty() ? 0 : p.toInt(&ok);
        return ok ? v : -1;
    };
    const int oo = part(typed.mid(0, 2)), pp = part(typed.mid(3, 2));
    const QString second = QStringLiteral("Kérem ellenőrizze a beírt adatot és javítsa ki! A mező elhagyása csak logikailag helyes érték "
                                          "megadása esetén lehetséges.");
    // The hour is judged first, so a text wrong in both parts brings one message at a time. A part
    // that is no number arrives as -1 and falls out here or at the minutes; 24:00 is refused as
    // well, the last minute of a day being 23:59.
    if (oo < 0 || oo > 23) {
        ui::message(QStringLiteral("Az óra értéknek [0...23] tartományba kell esnie!") + str_crlf + second, ui::msg_warning,
                    QStringLiteral("Helytelen adat"));
        return std::nullopt;
    }
    if (pp < 0 || pp > 59) {
        ui::message(QStringLiteral("A perc értéknek [0...59] tartományba kell esnie!") + str_crlf + second, ui::msg_warning,
                    QStringLiteral("Helytelen adat"));
        return std::nullopt;
    }
    // The zero padding is more than looks: adatellenorzes() compares the times as strings, and
    // "09:30:00" sorts before "10:00:00" where "9:30:00" would not.
    return QStringLiteral("%1:%2:00").arg(oo, 2, 10, QLatin1Char('0')).arg(pp, 2, 10, QLatin1Char('0'));
}

// --- the editor

qav_hal_tajekoztatas_edit::qav_hal_tajekoztatas_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : qav_element_edit(notice_def(), env, worker)
{
}

int qav_hal_tajekoztatas_edit::start(const QVariantList& args)
{
    return open(args);
}

// Fills the editor's own parts after the record itself is in element. An id below 1 gets the
// defaults of a new notice; otherwise the rows are read, and each "cim" row brings its address and
// periods along, either into the editor or into the row.
void qav_hal_tajekoztatas_edit::read_own()
{
    // The lists are emptied first, because rows are appended below and the test for the first
    // substitute relies on helysito starting empty.
    helysitett.clear();
    helysito.clear();
    nyitvatartas.clear();
    const int id = element.value(QStringLiteral("id")).toInt();
    if (id < 1) {
        // A new notice: this week from midnight to the last minute, planned, of the call's network.
        const QDate today = QDate::currentDate();
        set("datum_tol", today);
        set("ido_tol", QStringLiteral("00:00:00"));
        set("datum_ig", today.addDays(7));
        set("ido_ig", QStringLiteral("23:59:00"));
        set("akadalytip", QStringLiteral("Tervezett"));
        set("id_halozat", whivas_id());
        return;
    }
    if (!database())
        return;
    const db::database& db = *database();
    // The order decides more than the display: the first substituting row is the one whose address
    // goes into the editor's fields.
    const auto elements = db::read_all(db, QStringLiteral("SELECT tipus, id_tipus, helysito FROM hal_tajekoztatas_helyettes "
                                                          "WHERE id_haltaj = ? ORDER BY helyettid"),
                                       {id});
    if (!elements) {
        ui::message(QStringLiteral("Nem sikerült beolvasni a tájékoztatás elemeit.") + str_crlf + elements.error(), ui::msg_warning,
                    QStringLiteral("Gond"));
        // The base class is told that the rows are not complete. write_all() deletes the stored
        // rows and writes back what the lists hold, so saving from a partly read list would lose
        // the rest.
        own_rows_unread();
        return;
    }
    // Unread periods are gathered and reported once after the loop, so a notice with several
    // addresses does not raise a box for each.
    bool periods_unread = false;
    QString why;  // the first unread address's reason
    for (const QVariantList& e : *elements) {
        qav_notice_row row;
        // The stored type may be padded with spaces; without the cut neither the comparison with
        // "cim" nor qav_notice_type_of() would match.
        row.tipus = text::rtrim_space(e.value(0).toString());
        row.id = e.value(1).toInt();
        const bool substituting = e.value(2).toBool();
        // An id of 99 or less is not looked up as a stored address; describe() shows the editor's
        // address for such a row.
        if (row.tipus == qav_notice_cim && row.id > 99) {
            // True only for the very first substitute, since rows are appended at the end of the
            // loop. With the substitutes hal_tampont and then "cim", the address is not the
            // editor's and goes into the row. write_all() makes the same choice by index 0, so the
            // two must change together.
            const bool editors = substituting && helysito.isEmpty();
            const auto cim = qav_read_cim(db, row.id);
            if (editors) {
                // The first substitute's address is the one the editor shows and edits; a
                // vanished one stays blank, so the save stops until it is entered again.
                ocim = cim.value_or(qav_cim_record{});
                oirszam = {};
                // A postcode no longer stored leaves the address's id as it is, and no town.
                if (cim)
                    (void)take_irszam(cim->id_irszam);
                // The reason is asked for only while none is stored, so a later failure does not
                // overwrite the first. A negative result means the periods could not be read; an
                // address without periods is no error.
                if (cim && q_qav_nyitvatartas_fulllist(db, row.id, nyitvatartas, why.isEmpty() ? &why : nullptr) < 0)
                    periods_unread = true;
            } else if (cim) {
                // Any further address travels with its row, because the editor has fields for one
                // only. If the address has vanished, own_cim stays empty and write_all() leaves
                // the row out.
                row.own_cim = cim;
                if (q_qav_nyitvatartas_fulllist(db, row.id, row.own_periods, why.isEmpty() ? &why : nullptr) < 0)
                    periods_unread = true;
            }
        }
        // Has to come after the address is in place: the text of a "cim" row is made from own_cim,
        // or from ocim and oirszam.
        describe(row);
        rows(substituting).append(row);
    }
    if (periods_unread) {
        ui::message(QStringLiteral("Nem sikerült beolvasni a tájékoztatás egyéb címének nyitvatartását.") + str_crlf + why,
                    ui::msg_warning, QStringLiteral("Gond"));
        own_rows_unread();
    }
}

// Sets the two display texts of a row from its type and id. The caption needs no database; the
// description is looked up by type and keeps the "no data" text when nothing is found.
void qav_hal_tajekoztatas_edit::describe(qav_notice_row& row) const
{
    const qav_notice_type* type = qav_notice_type_of(row.tipus);
    row.caption = type ? type->row_caption : QStringLiteral("n.a.");
    row.description = no_data;
    if (!type || !database())
        return;
    const db::database& db = *database();
    // A failed query and a missing record both come back as nothing. This only makes a display
    // text, so a read error shows as "no data" and raises no message.
    const auto first = [&](const QString& sql, const QVariantList& binds) -> std::optional<QVariantList> {
        auto r = db::read_first(db, sql, binds);
        return r ? *r : std::nullopt;
    };
    // Trims the padding of stored texts and turns a null from an outer join into an empty string.
    const auto t = [](const QVariant& v) -> QString { return v.toString().trimmed(); };
    const QString posta = QStringLiteral("  (Posta: ");
    if (row.tipus == u"hal_allandohely") {
        if (auto r = first(QStringLiteral("SELECT hely_neve FROM hal_allandohely WHERE id = ?"), {row.id}))
            row.description = text::rtrim_space(r->value(0).toString());
    } else if (row.tipus == u"hal_tampont" || row.tipus == u"hal_mobilposta") {
        // The table name is put into the SQL text, which is fine only because the branch lets
        // through just the two names compared above. The left join keeps an element whose
        // permanent place is gone: run 12 of a place named Eger 1 reads "Járat: 12  (Posta: Eger
        // 1)", and without the place "Járat: 12  (Posta: )".
        if (auto r = first(QStringLiteral("SELECT e.jaratszam, a.hely_neve FROM %1 e LEFT JOIN hal_allandohely a ON a.id = e.id_allandohely "
                                          "WHERE e.id = ?")
                               .arg(row.tipus),
                           {row.id}))
            row.description = QStringLiteral("Járat: ") + t(r->value(0)) + posta + t(r->value(1)) + u')';
    } else if (row.tipus == u"hal_levelgyujto") {
        // The address, the town and the place are all left-joined, so a missing one leaves its
        // part of the text empty while the rest still shows.
        if (auto r = first(QStringLiteral("SELECT i.varos, c.uhsz, a.hely_neve FROM hal_levelgyujto e LEFT JOIN cim c ON c.cimid = e.id_cim "
                                          "LEFT JOIN irszam i ON i.irszamid = c.id_irszam LEFT JOIN hal_allandohely a ON a.id = "
                                          "e.id_allandohely WHERE e.id = ?"),
                           {row.id}))
            row.description = QStringLiteral("Cím: ") + t(r->value(0)) + QStringLiteral(", ") + t(r->value(1)) + posta + t(r->value(2)) + u')';
    } else if (row.tipus == u"hal_csomagautomata") {
        if (auto r = first(QStringLiteral("SELECT i.varos, c.uhsz FROM hal_csomagautomata e LEFT JOIN cim c ON c.cimid = e.id_cim "
                                          "LEFT JOIN irszam i ON i.irszamid = c.id_irszam WHERE e.id = ?"),
                           {row.id}))
            row.description = QStringLiteral("Cím: ") + t(r->value(0)) + QStringLiteral(", ") + t(r->value(1));
    } else if (row.own_cim) {
        // An address carried by the row knows only the id of its postcode, so the town is read
        // here; if it is not found, the text starts with an empty town.
        const auto town = first(QStringLiteral("SELECT varos FROM irszam WHERE irszamid = ?"), {row.own_cim->id_irszam});
        row.description = QStringLiteral("Cím: ") + (town ? t(town->value(0)) : QString()) + QStringLiteral(", ") + row.own_cim->uhsz.trimmed();
    } else if (row.id <= 99 || ocim.cimid == row.id) {
        // The editor's own address is described from memory, so text typed but not yet saved shows
        // too. It is recognised by an id not above 99, or by the stored id of ocim.
        row.description = QStringLiteral("Cím: ") + oirszam.varos.trimmed() + QStringLiteral(", ") + ocim.uhsz.trimmed();
    }
}

// Tells whether the provider has any element of this type to choose from, and says so when there
// is none. "cim" gives false without a message, as it has no list window.
bool qav_hal_tajekoztatas_edit::has_choice(const QString& table) const
{
    const qav_notice_type* type = qav_notice_type_of(table);
    if (!type || type->list_window.isEmpty() || !database())
        return false;
    // A table name cannot be bound as a parameter, so it is quoted into the text; by this point it
    // is known to be one of the names in qav_notice_types(). The join to halozat limits the count
    // to the given provider and category.
    const auto n = db::read_value(*database(),
                                  QStringLiteral("SELECT count(*) FROM %1 e JOIN halozat h ON h.halozatid = e.id_halozat "
                                                 "WHERE h.id_ceg = ? AND h.kod_hsztip = ?")
                                      .arg(db::quote_identifier(table)),
                                  {picker_provider(), category()}, 0);
    // A failed count is reported with its own reason, so that it is not mistaken for an empty
    // list.
    if (!n) {
        ui::message(n.error(), ui::msg_warning, QStringLiteral("Gond"));
        return false;
    }
    if (n->toInt() < 1) {
        ui::message(type->nothing_to_choose, ui::msg_info, tajekoztatas);
        return false;
    }
    return true;
}

// Appends the element to one of the lists and returns whether it did. An id below 1 means nothing
// was picked and is passed over in silence.
bool qav_hal_tajekoztatas_edit::add_element(bool substituting, const QString& table, int id)
{
    if (id < 1)
        return false;
    // Both lists are searched whichever one is being extended: the same element twice in one list
    // is refused, and so is an element that would substitute for itself.
    for (const QList<qav_notice_row>* list : {&helysitett, &helysito})
        for (const qav_notice_row& r : *list)
            if (r.tipus == table && r.id == id) {
                const qav_notice_type* type = qav_notice_type_of(table);
                ui::message((type ? type->duplicate_name : QStringLiteral("!!!azonosítatlan!!!"))
                                + QStringLiteral(" csoporton belül Ön duplán jelölte ki ugyanazt a rekordot, amely nem engedhető meg."),
                            ui::msg_info, tajekoztatas);
                return false;
            }
    qav_notice_row row;
    row.tipus = table;
    row.id = id;
    // The texts are made before the row is appended, so the list does not hold a row without them.
    describe(row);
    rows(substituting).append(row);
    return true;
}

// The answer tells apart the empty list, the missing selection, the declined question and the
// removal. Only the list in memory changes; the stored rows are replaced by the next save.
qav_hal_tajekoztatas_edit::list_torol qav_hal_tajekoztatas_edit::delete_element(bool substituting, int at)
{
    QList<qav_notice_row>& list = rows(substituting);
    // Checked before the selection, since in an empty list nothing can be selected and the second
    // message would mislead.
    if (list.isEmpty()) {
        ui::message(substituting ? QStringLiteral("Nincs mit törölni, a még nem adott meg helyettesítő elemet!")
                                 : QStringLiteral("Nincs mit törölni, a még nem adott meg helyettesített elemet!"),
                    ui::msg_info, informacio);
        return list_torol::empty;
    }
    if (at < 0 || at >= list.size()) {
        ui::message(QStringLiteral("Nincs kijelölve a törlendő elem!"), ui::msg_info, informacio);
        return list_torol::no_selection;
    }
    if (ui::message(QStringLiteral("Valóban töröljem a kijelölt elemet a listából?"), ui::msg_question, QStringLiteral("Megerősítés kérés"))
        != ui::id_yes)
        return list_torol::declined;
    // The address and its periods stay in the editor: adding "cim" again starts from them.
    list.removeAt(at);
    return list_torol::removed;
}

// Returns nothing when the notice may be saved, otherwise the answer save() passes on, with the
// field to go to. The checks stop at the first failure, so the user gets one message at a time, in
// the order written here.
std::optional<qav_hal_tajekoztatas_edit::notice_answer> qav_hal_tajekoztatas_edit::adatellenorzes() const
{
    using f = notice_focus;
    const auto refuse = [](const QString& text, const QString& title, f to) -> std::optional<notice_answer> {
        ui::message(text, ui::msg_warning, title);
        return notice_answer{false, false, to};
    };
    // Without the right to modify, the default answer goes back and this method adds no message.
    if (!shell::check_modify_right(worker()))
        return notice_answer{};
    if (helysitett.isEmpty())
        return refuse(QStringLiteral("Nem adott meg egyetlen kieső szolgáltatói helyet sem!"), adathiany, f::add_helysitett);
    // The address and its periods count only while the editor shows them; otherwise leftovers in
    // ocim do not hold up the save. The street needs three characters after trimming, the same
    // limit as in the other-address dialog.
    if (periods_shown()) {
        if (ocim.id_irszam < 1 || ocim.uhsz.trimmed().size() < 3)
            return refuse(QStringLiteral("Helytelen cím adat!  (Rossz a település hivatkozás vagy az utca házszám mező.)"), adathiany,
                          f::none);
        if (qav_live_periods(nyitvatartas) < 1)
            return refuse(QStringLiteral("Nincs megadva a helyettesítő cím nyitvatartási ideje!"), adathiany, f::period_new);
    }
    const QDate from = date("datum_tol"), to = date("datum_ig");
    // One message serves both dates, and the focus goes to the end date whichever is missing.
    if (!from.isValid() || !to.isValid())
        return refuse(QStringLiteral("Mindkét dátumot meg kell adni!"), adathiany, f::datum_ig);
    // Equal dates pass here, as a closure may begin and end on the same day; the times decide
    // then.
    if (from > to)
        return refuse(QStringLiteral("A kezdő dátum értékének a befejezőtől kisebbnek kell lennie!"), rossz_ertek, f::datum_tol);
    const QString start = text("ido_tol"), stop = text("ido_ig");
    // Only the hour part is tested for being blank.
    if (start.left(2).trimmed().isEmpty())
        return refuse(QStringLiteral("Nincs kitöltve kezdő időpont mező!"), QStringLiteral("Adathiány"), f::ido_tol);
    if (stop.left(2).trimmed().isEmpty())
        return refuse(QStringLiteral("Nincs kitöltve vége időpont mező!"), QStringLiteral("Adathiány"), f::ido_ig);
    // The times are compared only within a single day. From 22:00 on one day to 06:00 on the next
    // is in order, while 22:00 to 06:00 on the same date is caught by the next check. String
    // comparison is enough because the times are zero-padded.
    if (from == to && start == stop)
        return refuse(QStringLiteral("A kezdő és befejező időpont nem lehet azonos érték!"), rossz_ertek, f::ido_tol);
    if (from == to && start > stop)
        return refuse(QStringLiteral("A kezdő időponthoz képest a befejező időpontnak későbbinek kell lennie!"), rossz_ertek, f::ido_ig);
    if (text("akadalytip").trimmed().isEmpty())
        return refuse(QStringLiteral("Az akadályoztatás típusát ki kell választani!"), adathiany, f::akadalytip);
    if (text("akadalyoka").trimmed().isEmpty())
        return refuse(QStringLiteral("Az akadályoztatás okát ki kell tölteni!"), adathiany, f::akadalyoka);
    if (text("kiterjedes").trimmed().isEmpty())
        return refuse(QStringLiteral("Az akadályoztatott egyetemes szolgáltatások körét meg kell adni!"), adathiany, f::kiterjedes);
    if (text("tajmod").trimmed().isEmpty())
        return refuse(QStringLiteral("A tájékoztatás módját ki kell tölteni!"), adathiany, f::tajmod);
    return std::nullopt;
}

// Checks the notice, writes it in one transaction and, for a new one, offers to go on with
// another. The editor's members change only after the commit.
qav_hal_tajekoztatas_edit::notice_answer qav_hal_tajekoztatas_edit::save()
{
    // Test mode answers as if the save had gone through, before any check or write.
    if (mode() == qav_mode_teszt) {
        ui::status(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)"), 2000, true);
        return {true};
    }
    // A notice shown in place of a vanished one is never rewritten.
    if (read_only())
        return {};
    if (auto refused = adatellenorzes())
        return *refused;
    if (!database() || !database()->table_exists(QStringLiteral("hal_tajekoztatas"))) {
        ui::message(QStringLiteral("Meg kellene nyitni az adtbázist ismét. Szóljon a fejlesztőnek."), ui::msg_info, QStringLiteral("Gond"));
        return {};
    }
    const db::database& db = *database();
    // The writes, on copies: a failure leaves the editor as it was.
    QVariantMap notice = element;
    // write_all() puts the new ids into what it is given. If these went straight into the members
    // and the transaction was then rolled back, the editor would hold ids that do not exist in the
    // database.
    QList<qav_notice_row> closed = helysitett, subs = helysito;
    qav_cim_record cim = ocim;
    QList<qav_idokoz_row> periods = nyitvatartas;
    db::transaction tx(db);
    if (!tx.active()) {
        write_failed(QStringLiteral("A mentés nem kezdhető el, semmi sem került mentésre."), db.last_error());
        return {};
    }
    // Failed writes are reported where they happen, with the reason, so only the rollback is left
    // to do here.
    if (!write_all(notice, closed, subs, cim, periods)) {
        tx.rollback();
        return {};
    }
    if (!tx.commit()) {
        write_failed(QStringLiteral("A mentés nem sikerült, az adatbázisba semmi sem került."), tx.error());
        return {};
    }
    // The ids in the copies are valid from the commit on; now the editor may take them over.
    element = notice;
    helysitett = closed;
    helysito = subs;
    ocim = cim;
    nyitvatartas = periods;
    // The id may differ from the one the window was opened with, since a modified notice is
    // inserted as a new record too.
    set_win_return(notice.value(QStringLiteral("id")).toInt());
    if (mode() != qav_mode_newrec)
        return {true};
    const QString question = QStringLiteral("Az adatok rögzítésre kerültek.") + str_crlf + u'\n'
                             + QStringLiteral("Kíván további adatokat rögzíteni?") + str_crlf + u'\n'
                             + QStringLiteral("Az ablak új adatok felvitelére lett megnyitva, ezért Önnek az 'Igen' gomb lenyomása után "
                                              "lehetősége lesz új információk rögzítésére.")
                             + str_crlf
                             + QStringLiteral("Az 'Igen' gomb hatására törlődnek a dátum mezők adatai, mert nagy valószínűséggel más "
                                              "értékkel lesznek feltöltve.")
                             + str_crlf + str_crlf;
    // Any answer but yes finishes the work with the notice saved.
    if (ui::message(question, ui::msg_question, informacio) != ui::id_yes)
        return {true};
    // The next notice keeps everything but the dates, and gets its own copy of the address.
    set("id", 0);
    set("datum_tol", QDate());
    set("datum_ig", QDate());
    // With the id back at 0 the next save has no stored notice to delete, so the one just written
    // stays. The lists, texts and times are kept, and the addresses are inserted again under new
    // ids.
    return {false, true, notice_focus::datum_tol};
}

// Writes the whole notice within the caller's transaction: removes the stored one, inserts the
// notice, then each address with its periods and the row pointing to it, and last links the notice
// to a substitute. It does not roll back by itself; on false the arguments may be half changed and
// the caller must drop them.
bool qav_hal_tajekoztatas_edit::write_all(QVariantMap& notice, QList<qav_notice_row>& closed, QList<qav_notice_row>& subs,
                                          qav_cim_record& cim, QList<qav_idokoz_row>& periods) const
{
    // The caller has made sure there is an open database; it is not tested again here.
    const db::database& db = *database();
    const db::table_def* notice_table = qav_table_def(QStringLiteral("hal_tajekoztatas"));
    const db::table_def* row_table = qav_table_def(QStringLiteral("hal_tajekoztatas_helyettes"));
    const db::table_def* cim_table = qav_table_def(QStringLiteral("cim"));
    const db::table_def* idokoz_table = qav_table_def(QStringLiteral("idokoz"));
    if (!notice_table || !row_table || !cim_table || !idokoz_table)
        return false;

    // The stored notice goes with its rows, addresses and periods.
    if (const int stored = notice.value(QStringLiteral("id")).toInt(); stored > 0)
        if (auto gone = delete_notice(db, stored); !gone) {
            write_failed(QStringLiteral("Nem sikerült törölni a tárolt tájékoztatást, semmi sem került mentésre."), gone.error());
            return false;
        }

    QVariantMap values = notice;
    // Without an id the insert gives a new one, even for a notice that was stored before.
    values.remove(QStringLiteral("id"));
    // The substitute's row does not exist yet, so the link starts at 0 and is filled in at the
    // end.
    values.insert(QStringLiteral("id_helyett"), 0);
    if (values.value(QStringLiteral("id_halozat")).toInt() == 0)
        values.insert(QStringLiteral("id_halozat"), whivas_id());
    auto ins = db.insert(*notice_table, values);
    // An id below 1 counts as a failure even when the insert reports no error, because everything
    // after this refers to the notice by it.
    if (!ins || *ins < 1) {
        write_failed(QStringLiteral("Nem sikerült elmenteni a hálózat tájékoztatás adatait"), ins ? QString() : ins.error());
        return false;
    }
    const int id = int(*ins);
    notice = values;
    notice.insert(QStringLiteral("id"), id);

    // Inserts one record and returns its id; 0 means that it failed and that the user has been
    // told, so callers just return.
    const auto insert = [&](const db::table_def& def, const QVariantMap& v, const QString& what) -> int {
        auto r = db.insert(def, v);
        if (!r || *r < 1) {
            write_failed(QStringLiteral("Sikertelen mentési kísérlet a(z) %1 táblában, semmi sem került mentésre.").arg(what),
                         r ? QString() : r.error());
            return 0;
        }
        return int(*r);
    };
    const auto write_periods = [&](QList<qav_idokoz_row>& rows, int cimid) {
        for (qav_idokoz_row& p : rows) {
            // A negative id marks a period that is not to be written. The stored periods were
            // deleted with the notice, so skipping it here is all it takes for it to disappear.
            if (p.idokozid < 0)
                continue;
            QVariantMap v = qav_idokoz_values(p);
            // The period may still carry the id of the deleted address, or none; it has to point
            // to the address just inserted.
            v.insert(QStringLiteral("id_cim"), cimid);
            const int pid = insert(*idokoz_table, v, QStringLiteral("idokoz"));
            if (!pid)
                return false;
            p.idokozid = pid;
            p.id_cim = cimid;
        }
        return true;
    };
    int id_helyett = 0;
    // The closed elements are written first and the substitutes second; the same loop serves both,
    // with the flag choosing the list and the column values.
    for (const bool substituting : {false, true}) {
        QList<qav_notice_row>& list = substituting ? subs : closed;
        for (int i = 0; i < list.size(); ++i) {
            qav_notice_row& row = list[i];
            // A row without a type or an id ends this list: the rows after it are not written
            // either.
            if (row.tipus.isEmpty() || row.id == 0)
                break;
            if (row.tipus == qav_notice_cim) {
                // The editor's address for the first substitute, each other one its own copy.
                const bool editors = substituting && i == 0;
                // An address row that carries no address has nothing to insert, so it is left out
                // and the loop goes on with the next.
                if (!editors && !row.own_cim)
                    continue;
                qav_cim_record& address = editors ? cim : *row.own_cim;
                QList<qav_idokoz_row>& address_periods = editors ? periods : row.own_periods;
                // The address comes before its periods and its row because both store its id. It
                // is inserted as a new record each time, so two notices do not share one.
                const int cimid = insert(*cim_table, qav_cim_values(address), QStringLiteral("cim"));
                if (!cimid || !write_periods(address_periods, cimid))
                    return false;
                // The new id replaces the old one in both the address and the row; describe()
                // later recognises the editor's address by these two being equal.
                address.cimid = cimid;
                row.id = cimid;
            }
            // Exactly one of helysitett and helysito is true in a row; read_own() sorts the rows
            // back into the lists by the second.
            const int rid = insert(*row_table,
                                   {{QStringLiteral("id_haltaj"), id}, {QStringLiteral("helysitett"), !substituting},
                                    {QStringLiteral("helysito"), substituting}, {QStringLiteral("tipus"), row.tipus},
                                    {QStringLiteral("id_tipus"), row.id}},
                                   QStringLiteral("hal_tajekoztatas_helyettes"));
            if (!rid)
                return false;
            // Overwritten by each substitute, so the last one stays: if the substitutes get the
            // rows 41, 42 and 43, id_helyett becomes 43.
            if (substituting)
                id_helyett = rid;
        }
    }
    // The notice and its row refer to each other, so one link has to be added afterwards: the row
    // needed the notice's id first. Without a substitute id_helyett remains 0, which the list
    // shows as no substitute given.
    if (id_helyett > 0) {
        const QString sql = QStringLiteral("UPDATE hal_tajekoztatas SET id_helyett = ? WHERE id = ?");
        if (auto up = db.exec(sql, {id_helyett, id}); !up) {
            write_failed(QStringLiteral("Nem sikerült elmenteni a hálózat tájékoztatás adatait"), db::statement_error(db, sql, up.error()));
            return false;
        }
        notice.insert(QStringLiteral("id_helyett"), id_helyett);
    }
    return true;
}

// --- the other-address dialog

qav_hal_tajekoztatas_get_egyebcim::qav_hal_tajekoztatas_get_egyebcim(qav_hal_tajekoztatas_edit& editor)
    : editor_(editor)
{
}

// Prepares the editor's address for the dialog. A postcode that can no longer be read is cleared,
// so its fields open empty and ok() asks for a new choice instead of keeping a dead reference.
void qav_hal_tajekoztatas_get_egyebcim::open()
{
    if (editor_.ocim.id_irszam > 0 && !editor_.take_irszam(editor_.ocim.id_irszam)) {
        editor_.ocim.id_irszam = 0;
        editor_.oirszam = {};
    }
}

QString qav_hal_tajekoztatas_get_egyebcim::irszam() const
{
    // oirszam may still hold an earlier postcode; the id in ocim decides whether it is valid.
    return editor_.ocim.id_irszam > 0 ? editor_.oirszam.irszam : QString();
}

QString qav_hal_tajekoztatas_get_egyebcim::varos() const
{
    return editor_.ocim.id_irszam > 0 ? editor_.oirszam.varos : QString();
}

// Accepts the address when it has a readable postcode and a long enough street. It works directly
// on the editor's address, so the trimmed street stays there even after a refusal.
qav_hal_tajekoztatas_get_egyebcim::ok_answer qav_hal_tajekoztatas_get_egyebcim::ok()
{
    if (editor_.ocim.id_irszam < 1) {
        ui::message(QStringLiteral("Az irányítószám/település megadása kötelező! Kérem válassza ki a listából!"), ui::msg_info, informacio);
        return {};
    }
    editor_.ocim.uhsz = editor_.ocim.uhsz.trimmed();
    // The save needs three characters of the street: the dialog asks for as many.
    if (editor_.ocim.uhsz.isEmpty()) {
        ui::message(QStringLiteral("Az utca, házszám megadása kötelező!"), ui::msg_info, informacio);
        return {false, focus::street};
    }
    // Counted after trimming: "A 1" is just long enough, while " 12 " shrinks to two characters
    // and is refused.
    if (editor_.ocim.uhsz.size() < 3) {
        ui::message(QStringLiteral("Az utca, házszám mezőben megadott érték nagyon rövid! Hosszabban adja meg a címet!"), ui::msg_info,
                    informacio);
        return {false, focus::street};
    }
    // Reads the postcode again, so that oirszam belongs to the accepted id and a postcode gone
    // since the choice is noticed; the id is cleared then, and the user has to choose anew.
    if (!editor_.take_irszam(editor_.ocim.id_irszam)) {
        ui::message(QStringLiteral("Az irányítószám/település megadása kötelező! Kérem válassza ki a listából!"), ui::msg_info, informacio);
        editor_.ocim.id_irszam = 0;
        return {};
    }
    return {true};
}

// --- the notice list

const qav_element_words& qav_hal_tajekoztatas_words()
{
    // Built once and shared by the header, the list and the deletes, which all take their texts
    // and settings from here.
    static const qav_element_words w = [] {
        qav_element_words x;
        x.code = QStringLiteral("8");
        x.caption = QStringLiteral("EPKSZ szerinti ideiglenes zárva tartásról szóló tájékoztatások megtekintése, szerkesztése");
        x.new_caption = QStringLiteral("Új tájékoztatás...");
        x.del_caption = QStringLiteral("Töröl...");
        x.edit_form = QStringLiteral("qav_hal_tajekoztatas_edit");
        x.missing_tables = QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a ") + u'\n'
                           + QStringLiteral("tájékoztatás és ahhoz szorosan csatlakozó tábla/táblák.");
        x.header_made_silently = true;
        x.has_periods = false;
        return x;
    }();
    return w;
}

// Checks that the notice tables and the category exist, then opens the network header the list
// hangs on. Nothing is returned when a check fails, and the user has been told why.
std::optional<qav_element_header> qav_hal_tajekoztatas_header(const shell::radiokornyezet& env, const shell::dolgozo& worker,
                                                              int cegid, const QString& category)
{
    // A call without a category means category "1", both in the check and in the header.
    const QString code = category.isEmpty() ? QStringLiteral("1") : category;
    {
        // The block closes this handle before qav_element_header_open() starts its own work. If
        // the file is missing or cannot be opened, the checks are skipped and the call below deals
        // with it.
        const QString file = qav_dbc_file(env);
        std::optional<db::database> opened;
        if (QFileInfo::exists(file))
            if (auto o = db::database::open(file, db::database::mode::existing))
                opened = *o;
        if (opened) {
            if (!opened->table_exists(QStringLiteral("hal_tajekoztatas_helyettes"))) {
                ui::message(qav_hal_tajekoztatas_words().missing_tables + QStringLiteral("\nEzért most nem folytatom."), ui::msg_warning,
                            QStringLiteral("Probléma"));
                return std::nullopt;
            }
            // A category the table lacks is said: the notices of another one are not shown instead.
            const auto known = db::read_value(*opened, QStringLiteral("SELECT count(*) FROM halszolgtip WHERE hsztipkod = ?"), {code}, 0);
            // Only a count that was really read as 0 stops the opening; a failed read lets it go
            // on.
            if (known && known->toInt() < 1) {
                ui::message(QStringLiteral("Nem találom a(z) '%1' szolgáltatástípust!").arg(code), ui::msg_warning, QStringLiteral("Probléma"));
                return std::nullopt;
            }
        }
    }
    return qav_element_header_open(env, worker, qav_hal_tajekoztatas_words(), qav_mode_normal, cegid, code);
}

// Gives an SQL expression, not a whole query: it takes the type and id from a row aliased s, which
// the enclosing query must supply. The result is null when the type is unknown or a joined record
// is missing, and the list query builds on that.
QString qav_helysito_description_sql()
{
    // In SQL, joining null to a text gives null, so a single empty column would wipe out the whole
    // description without this.
    const auto v = [](const char* col) -> QString { return QStringLiteral("coalesce(%1, '')").arg(QLatin1String(col)); };
    // Gives for example "  (cím:3300 Eger,Fő utca 1)"; the next expression is the same address
    // without the brackets, for elements that have no place name before it.
    const QString place = QStringLiteral("'  (cím:' || %1 || ' ' || %2 || ',' || %3 || ')'").arg(v("i.irszam"), v("i.varos"), v("c.uhsz"));
    const QString address = QStringLiteral("%1 || ' ' || %2 || ',' || %3").arg(v("i.irszam"), v("i.varos"), v("c.uhsz"));
    const QString run = QStringLiteral("',  Járat:' || ltrim(%1)").arg(v("e.jaratszam"));
    // The numbers stand for: 1 and 3 the name of the permanent place, 2 the bracketed address, 4
    // the run and 5 the plain address. A support point with run 12 at Eger 1 reads "Támpont: Eger
    // 1,  Járat:12". The inner joins are deliberate in effect: a broken reference gives null
    // instead of half a text.
    return QStringLiteral(
               "CASE trim(s.tipus)"
               " WHEN 'hal_allandohely' THEN (SELECT 'Áll.sz.hely: ' || %1 || %2 FROM qav.hal_allandohely a"
               "   JOIN qav.cim c ON c.cimid = a.id_cim JOIN qav.irszam i ON i.irszamid = c.id_irszam WHERE a.id = s.id_tipus)"
               " WHEN 'hal_tampont' THEN (SELECT 'Támpont: ' || %3 || %4 FROM qav.hal_tampont e"
               "   JOIN qav.hal_allandohely a ON a.id = e.id_allandohely WHERE e.id = s.id_tipus)"
               " WHEN 'hal_mobilposta' THEN (SELECT 'Mobilposta: ' || %3 || %4 FROM qav.hal_mobilposta e"
               "   JOIN qav.hal_allandohely a ON a.id = e.id_allandohely WHERE e.id = s.id_tipus)"
               " WHEN 'hal_levelgyujto' THEN (SELECT 'Levélgy.: ' || %3 || %2 FROM qav.hal_levelgyujto e"
               "   JOIN qav.hal_allandohely a ON a.id = e.id_allandohely JOIN qav.cim c ON c.cimid = e.id_cim"
               "   JOIN qav.irszam i ON i.irszamid = c.id_irszam WHERE e.id = s.id_tipus)"
               " WHEN 'hal_csomagautomata' THEN (SELECT 'Csomagaut.: ' || %5 FROM qav.hal_csomagautomata e"
               "   JOIN qav.cim c ON c.cimid = e.id_cim JOIN qav.irszam i ON i.irszamid = c.id_irszam WHERE e.id = s.id_tipus)"
               " WHEN 'cim' THEN (SELECT 'Egyéb: ' || %5 FROM qav.cim c JOIN qav.irszam i ON i.irszamid = c.id_irszam"
               "   WHERE c.cimid = s.id_tipus)"
               " END")
        .arg(v("a.hely_neve"), place, v("a.hely_neve"), run, address);
}

qav_list_def qav_hal_tajekoztatas_list_def(const qav_element_header& header)
{
    const qav_element_words& words = qav_hal_tajekoztatas_words();
    qav_list_def d;
    d.window_name = QStringLiteral("qav_hal_tajekoztatas_list");
    d.caption = words.caption;
    d.min_width = 900;
    d.min_height = 475;
    d.work_table = QStringLiteral("ew_htajeklist");
    // The fourteen columns stand in the same order as the values of the select below, whose
    // computed ones have no names; a column added here needs its value at the same place there.
    // helysito is 250 wide, and the select cuts the description to that length.
    d.structure = QStringLiteral(
        "table ew_htajeklist\n"
        "  datum_tol D null\n"
        "  ido_tol C 8 null\n"
        "  datum_ig D null\n"
        "  ido_ig C 8 null\n"
        "  helysito C 250 null\n"
        "  akadalytip C 13 null\n"
        "  akadalyoka C 254 null\n"
        "  kiterjedes C 254 null\n"
        "  tajmod C 254 null\n"
        "  recordid I null\n"
        "  helyettid N 10 null\n"
        "  tipus C 50 null\n"
        "  id_tipus N 10 null\n"
        "  id_halozat I null\n");
    d.id_field = QStringLiteral("recordid");
    const QString found = QStringLiteral("(%1)").arg(qav_helysito_description_sql());
    // Three cases are told apart: no substitute row gives the "none given" text, a substitute
    // whose element is gone gives an empty text with 0 and '' for its ids and type, and otherwise
    // the description appears. The left joins keep the network's row even when it has no notice,
    // with nulls in the notice columns.
    d.select = QStringLiteral(
                   "SELECT DISTINCT t.datum_tol, t.ido_tol, t.datum_ig, t.ido_ig,"
                   " CASE WHEN s.helyettid IS NULL THEN 'nincs helyettesítő adat megadva' ELSE substr(coalesce(%1, ''), 1, 250) END,"
                   " t.akadalytip, t.akadalyoka, t.kiterjedes, t.tajmod, t.id,"
                   " CASE WHEN %1 IS NULL THEN 0 ELSE s.helyettid END,"
                   " CASE WHEN %1 IS NULL THEN '' ELSE trim(s.tipus) END,"
                   " CASE WHEN %1 IS NULL THEN 0 ELSE s.id_tipus END, t.id_halozat"
                   " FROM qav.halszolgtip k"
                   " LEFT JOIN qav.halozat h ON h.kod_hsztip = k.hsztipkod"
                   " LEFT JOIN qav.halelemtip et ON et.heltipkod = h.kod_heltip"
                   " LEFT JOIN qav.ceg g ON g.cegid = h.id_ceg"
                   " LEFT JOIN qav.hal_tajekoztatas t ON t.id_halozat = h.halozatid"
                   " LEFT JOIN qav.hal_tajekoztatas_helyettes s ON s.helyettid = t.id_helyett AND t.id_helyett > 0")
                   .arg(found);
    // The conditions name only columns of halozat; one on t or s would undo their left joins and
    // drop the rows without a notice or a substitute.
    d.where = QStringLiteral("h.id_ceg = ? AND h.kod_hsztip = ? AND h.kod_heltip = ?");
    d.order_by = QStringLiteral("t.datum_tol, t.ido_tol, t.id");
    d.id_column = QStringLiteral("t.id");
    d.initial_key = {{QStringLiteral("datum_tol"), 0}};
    d.columns = {{QStringLiteral("datum_tol"), QStringLiteral("Kezdő dátum")},
                 {QStringLiteral("ido_tol"), QStringLiteral("Kezdő időpont")},
                 {QStringLiteral("datum_ig"), QStringLiteral("Befejező dátum")},
                 {QStringLiteral("ido_ig"), QStringLiteral("Befejező időpont")},
                 {QStringLiteral("helysito"), QStringLiteral("Helyettesítő elem")},
                 {QStringLiteral("akadalyoka"), QStringLiteral("Akadály oka")},
                 {QStringLiteral("kiterjedes"), QStringLiteral("Kiterjedés")},
                 {QStringLiteral("tajmod"), QStringLiteral("Tájékoztatás módja")},
                 {QStringLiteral("recordid"), QStringLiteral("Record Id"), false}};
    d.edit_form = words.edit_form;
    // The header is captured by value, since the function outlives this call. The arguments are
    // what the editor's window takes: category, mode, and then the network's id for a new notice
    // or the notice's own id for an existing one.
    d.edit_call = [header](bool new_record, const QVariant& id) {
        QVariantList call{header.hsztipkod};
        if (new_record)
            call << qav_mode_newrec << header.halozatid;
        else
            call << qav_mode_modrec << id.toInt();
        return call;
    };
    d.empty_row_title = QStringLiteral("Üres sor");
    d.empty_row_text = QStringLiteral("Csak olyan adat módosítható/kiválasztható, amely korábban rögzítésre került.") + str_crlf
                       + QStringLiteral("Új rekord felvételét a lista fölötti gombbal lehet kezdeményezni.");
    d.refresh = qav_refresh::rebuild;
    d.open_way = qav_open_way::query_only;
    d.raises_wizard_flag = true;
    d.new_caption = words.new_caption;
    d.del_caption = words.del_caption;
    d.whole_record_rows = true;
    // True only when the notice is really gone: a declined question and a failed delete both give
    // false, and the failed delete shows its own message.
    d.delete_row = [](qav_list& list, const QVariantMap& row) {
        if (ui::message(QStringLiteral("Biztosan töröljem ezt a tájékoztatást a hálózatból?"), ui::msg_question, QStringLiteral("Figyelem"))
            != ui::id_yes)
            return false;
        return c_del_hal_tajekoztatas(list.env().dir_path(list.env().qav_dir_data), row.value(QStringLiteral("recordid")).toInt()) >= 1;
    };
    d.no_current_after_delete = true;
    // Removes the network header without a question of its own, unlike delete_header below; both
    // count a result of 1 or more as success.
    d.header_with_last = [header](qav_list& list) {
        return c_del_halozat(list.env().dir_path(list.env().qav_dir_data), qav_hal_tajekoztatas_words(), header.halozatid) >= 1;
    };
    d.delete_header = [header](qav_list& list) {
        if (ui::message(QStringLiteral("Megerősíti, hogy törölni szeretné a jelenlegi tájékoztatás típust a cég hálózati elemei közül?"),
                        ui::msg_question, QStringLiteral("Megerősítés"))
            != ui::id_yes)
            return false;
        return c_del_halozat(list.env().dir_path(list.env().qav_dir_data), qav_hal_tajekoztatas_words(), header.halozatid) >= 1;
    };
    return d;
}

// Deletes one notice with its rows, addresses and periods in a transaction of its own. Returns 1
// on success, -2 when the database cannot be opened, -3 when a table is missing and -5 when the
// delete or the commit fails; the list tests only for 1 or more.
int c_del_hal_tajekoztatas(const QString& data_dir, int id)
{
    const auto opened = qav_open_for_delete(data_dir);
    if (!opened)
        return -2;
    const db::database& db = *opened;
    // The address and period tables are required too, because delete_notice() reads the rows and
    // clears both.
    if (!qav_tables_there(db, {QStringLiteral("hal_tajekoztatas"), QStringLiteral("hal_tajekoztatas_helyettes"), QStringLiteral("cim"),
                               QStringLiteral("idokoz")}))
        return -3;
    db::transaction tx(db);
    // A transaction that did not start is turned into the same kind of failure, so one branch
    // below handles every case.
    auto gone = tx.active() ? delete_notice(db, id) : outcome::failure(db.last_error());
    // The commit is tried only after a successful delete, as the second test is not reached
    // otherwise.
    if (!gone || !tx.commit()) {
        tx.rollback();
        ui::message(QStringLiteral("A tájékoztatás törlése nem sikerült, semmi sem került törlésre.") + str_crlf
                        + (!gone ? gone.error() : db.last_error()),
                    ui::msg_warning, QStringLiteral("Törlési hiba"));
        return -5;
    }
    // Says that the deletes ran, not that a notice was found: the number of rows affected is not
    // looked at.
    return 1;
}

}  // namespace qaltin::postal
