/*
 * Defines the window of a postal contributor and supplies the steps in which it differs from the
 * common element window: its company data, its kind and its ticked services. Opening loads the
 * kinds, and reading rebuilds the services and ticks them by the stored links. Leaving a box gives
 * no more than a hint in the status line, while `check_first` and `check_last` refuse the save
 * with a message. `write_own` then compares the ticks with the links in the database and writes
 * the differences. The hints and the checks use the same minimum lengths, which have to be changed
 * together.
 */
#include "postal/edit/qav_kozremukodo_edit.h"

#include "postal/base/qav_database.h"

#include "shell/app_context.h"

#include "platform/message.h"
#include "platform/text/text.h"

#include <QRegularExpression>
#include <QSet>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString adathiany = QStringLiteral("Adathiány!");
const QString gond = QStringLiteral("Gond");
const QString left_empty = QStringLiteral("Nem hagyhatod üresen a mezőt! Mentésig fel kell tölteni.");
const QString left_short = QStringLiteral("Nagyon rövid a megadott érték! Mentésig javítani kell.");
const QString kmcegnev = QStringLiteral("kmcegnev");
const QString kmadoszam = QStringLiteral("kmadoszam");
const QString kmcgjszam = QStringLiteral("kmcgjszam");
const QString id_kmtipus = QStringLiteral("id_kmtipus");

// A link of the contributor to a service could not be written; `gepen` as each mode says it.
void link_failed(const QString& gepen, const QString& reason)
{
    QString text = qav_lines({QStringLiteral("Nem tudtam elmenteni a szolgáltatást a közreműködőhöz!"),
                          QStringLiteral("További mentést nem végzek. Javaslom, zárja be az ablakot és indítsa el az alkalmazást ismét."),
                          QStringLiteral("Kérem ellenőrizze a %1 folyó egyéb tevékenységet!").arg(gepen)});
    // The reason is missing when an insert reported no error but gave no usable id; the message
    // then ends with its third line.
    if (!reason.isEmpty())
        text += str_crlf + reason;
    ui::message(text, ui::msg_warning, gond);
}

}  // namespace

const qav_element_edit_def& qav_hal_kozremukodo_edit_def()
{
    static const qav_element_edit_def def = [] {
        // The check boxes are given here as column and label alone, without a control name. The
        // long closing question gets one more line end after its last line.
        qav_element_edit_def d{
            QStringLiteral("qav_hal_kozremukodo_edit"),
            QStringLiteral("hal_kozremukodo"),
            QStringLiteral("Postai közreműködő adatainak szerkesztése"),
            qav_lines({QStringLiteral("Nem találom a hálózat közreműködő helyei között a módosítandó rekordot!"),
                   QStringLiteral("Kérem jelezze ezt a problémát a fejlesztőnek!"),
                   QStringLiteral("Most a legelső rekordra állok, de ebből lépjen ki az Esc gombbal.")}),
            QStringLiteral("Nem sikerült elmenteni a hálózat közreműködő adatait"),
            QStringLiteral("Nem találtam meg a módosítandó hal_kozremukodo rekordot már!"),
            qav_lines({QStringLiteral("Az adatok rögzítésre kerültek."), QString(), QStringLiteral("Kíván további adatokat rögzíteni?"), QString(),
                   QStringLiteral("Az ablak új adatok felvitelére lett megnyitva, ezért Önnek az 'Igen' gomb lenyomása után lehetősége "
                                  "lesz új információk rögzítésére."),
                   QStringLiteral("Az 'Igen' gomb lenyomása után törlődik az 'utca, házszám' és a koordináta mező tartalma, mert nagy "
                                  "valószínűséggel más értékkel lesz feltöltve.")})
                + str_crlf,
            {{QStringLiteral("felvetel"), QStringLiteral("Felvétel")},
             {QStringLiteral("kezbesites"), QStringLiteral("Kézbesítés")},
             {QStringLiteral("gyujtes"), QStringLiteral("Gyűjtés")},
             {QStringLiteral("szallitas"), QStringLiteral("Szállítás")},
             {QStringLiteral("feldolgozas"), QStringLiteral("Feldolgozás")}},
            &qav_edit_texts_first(),
        };
        d.periods = false;
        d.uhsz_limit = 60;
        d.hrsz_limit = 20;
        d.irszam_missing = QStringLiteral("Meg kell adni az irányítószámot!");
        d.uhsz_missing = QStringLiteral("Az 'utca, házszám' mezőt kötelző kitölteni!");
        d.continue_clears_hrsz = true;
        // This is the same control that `check_first` names when the company name is too short.
        d.continue_control = QStringLiteral("tb_kmcegnev");
        d.teszt_stays_open = true;
        d.category_first = true;
        // The queries below read these three tables: the links, the kinds and the service
        // catalogue.
        d.child_tables = {QStringLiteral("hal_kozremukodo_szolg"), QStringLiteral("hal_kozremukodo_tipus"), QStringLiteral("szolgaltatas")};
        return d;
    }();
    return def;
}

bool q_make_ew_hkmszolgfulllist(const db::database& db, const QString& category, QList<qav_kmszolg_row>& rows)
{
    // Emptied first, so a failed query leaves an empty list and not the services of another
    // category.
    rows.clear();
    // The condition admits the single kind 'B', so the leading sort key is equal in all rows and
    // the name decides. The id settles equal names.
    auto q = db.exec(QStringLiteral("SELECT szolgnev, kod_hsztip, kod_sztip, statusz, id FROM szolgaltatas "
                                    "WHERE kod_hsztip = ? AND kod_sztip = 'B' ORDER BY kod_sztip, szolgnev COLLATE hu, id"),
                     {category});
    if (!q)
        return false;
    // Rows start unticked; `read_own` sets the ticks. The values are taken by their position in
    // the select list.
    while (q->next())
        rows.append({false, text::rtrim_space(q->value(0).toString()), q->value(1).toString(), q->value(2).toString(),
                     q->value(3).toString(), q->value(4).toInt()});
    return true;
}

bool qav_adoszam_valid(const QString& adoszam)
{
    // Tests the form alone: eight digits, one digit and two digits joined by hyphens, as in
    // "12345678-1-42". The digits themselves are not checked against each other.
    static const QRegularExpression form(QStringLiteral("^[0-9]{8}-[0-9]-[0-9]{2}$"));
    return form.match(adoszam.trimmed()).hasMatch();
}

bool qav_adoszam_savable(const QString& adoszam)
{
    // The first eight digits alone identify the taxpayer: the mask's empty rest is saved as
    // it shows it; anything typed beyond them must make the whole number.
    static const QRegularExpression eight(QStringLiteral("^[0-9]{8}- ?-$"));
    // Trimming removes the blanks the mask leaves at the end. "12345678--" and "12345678- -" may
    // be saved, while "12345678-1-" may not, because its last part is missing; eight digits
    // without hyphens do not pass either.
    const QString t = adoszam.trimmed();
    return qav_adoszam_valid(t) || eight.match(t).hasMatch();
}

qav_kozremukodo_edit::qav_kozremukodo_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : qav_element_edit(qav_hal_kozremukodo_edit_def(), env, worker)
{
}

bool qav_kozremukodo_edit::open_own()
{
    // Cleared before the query, so opening the window again does not list the kinds twice.
    akmtipus.clear();
    // The database is used without a test here and must be open already. The id in the sort gives
    // kinds of equal name a fixed order.
    auto q = database()->exec(QStringLiteral("SELECT kmtipus, kmtipusid FROM hal_kozremukodo_tipus ORDER BY kmtipus COLLATE hu, kmtipusid"));
    if (!q)
        return false;
    while (q->next())
        akmtipus.append({text::rtrim_space(q->value(0).toString()), q->value(1).toInt()});
    hold_alias(QStringLiteral("ew_hkmszolgfulllist"));
    return true;
}

void qav_kozremukodo_edit::read_own()
{
    if (!database())
        return;
    // A contributor of another category keeps no kind.
    if (!kind_shown())
        element.insert(id_kmtipus, 0);
    q_make_ew_hkmszolgfulllist(*database(), category(), szolgaltatasok);
    // The ticks come from links stored under `whivas_id()`, which are looked up for an existing
    // contributor alone; in the other modes the list stays unticked.
    if (mode() != qav_mode_modrec)
        return;
    QSet<int> linked;
    auto q = database()->exec(QStringLiteral("SELECT id_szolgal FROM hal_kozremukodo_szolg WHERE id_halkoz = ?"), {whivas_id()});
    while (q && q->next())
        linked.insert(q->value(0).toInt());
    // Each tick is set anew from the set of linked ids, so a row without a link becomes unticked.
    for (qav_kmszolg_row& r : szolgaltatasok)
        r.aktiv = linked.contains(r.id);
}

void qav_kozremukodo_edit::cegnev_left(const QString& typed) const
{
    // Nothing is refused here, so the user can move on and return later. Blanks at the ends do not
    // count: " AB " has two characters and gets the hint for a short value.
    const QString t = typed.trimmed();
    if (t.isEmpty())
        ui::status(left_empty, 2000, true);
    else if (t.size() < 3)
        ui::status(left_short, 2000, true);
}

void qav_kozremukodo_edit::adoszam_left(const QString& typed) const
{
    // The hint asks for the whole number, although the save also takes the first eight digits
    // alone. "12345678--" therefore brings the hint about the form here and still passes
    // `check_first`.
    const QString t = typed.trimmed();
    // What the mask shows of an untyped number: its two hyphens.
    if (t.isEmpty() || t == QStringLiteral("--"))
        ui::status(left_empty, 2000, false);
    else if (!qav_adoszam_valid(t))
        ui::status(QStringLiteral("A megadott érték nem megfelelő formátumú! Mentésig javítani kell."), 2000, true);
}

void qav_kozremukodo_edit::cgjszam_left(const QString& typed) const
{
    // Six characters are the least that `check_first` accepts for this number as well.
    const QString t = typed.trimmed();
    if (t.isEmpty())
        ui::status(left_empty, 2000, true);
    else if (t.size() < 6)
        ui::status(left_short, 2000, true);
}

void qav_kozremukodo_edit::kmtipus_chosen(int kmtipusid)
{
    // An id below 1 means that no kind is chosen. The stored 0 makes `check_first` refuse the save
    // wherever the kind is shown.
    if (kmtipusid < 1) {
        ui::bell();
        ui::message(QStringLiteral("Az adatok mentése előtt ki kell választani a közreműködés jellegét!"), ui::msg_warning, adathiany);
        element.insert(id_kmtipus, 0);
        return;
    }
    // The list in the window was read at opening, so the chosen kind is looked up again before its
    // id goes into the element. A failed query is treated like a kind that is not found.
    auto q = database()->exec(QStringLiteral("SELECT 1 FROM hal_kozremukodo_tipus WHERE kmtipusid = ?"), {kmtipusid});
    if (q && q->next()) {
        element.insert(id_kmtipus, kmtipusid);
        return;
    }
    ui::message(qav_lines({QStringLiteral("Nem találom a típust az adatbázisban!!!"),
                       QStringLiteral("Ezért nem lehet hozzácsatolni a közreműködő adataihoz!"),
                       QStringLiteral("Ne mentse el így az adatokat!")}),
                ui::msg_info, gond);
    // The earlier choice is dropped as well, so the element does not keep a kind that differs from
    // the last one picked.
    element.insert(id_kmtipus, 0);
}

std::optional<qav_element_edit::save_answer> qav_kozremukodo_edit::check_first()
{
    // Shows the warning and builds the answer that names the control to correct. The members of
    // `save_answer` are filled by position, and the control name is the last of them.
    const auto refuse = [](const QString& text, const char* control) {
        ui::message(text, ui::msg_warning, adathiany);
        return save_answer{false, false, focus::none, QLatin1String(control)};
    };
    // The length is taken after trimming, so blanks cannot make up the three characters. The tests
    // run in a fixed order and the first failure ends them.
    if (element.value(kmcegnev).toString().trimmed().size() < 3)
        return refuse(QStringLiteral("A cég nevét kötelező megadni és legalább 3 karakter hosszúnak kell lennie!"), "tb_kmcegnev");
    // A half-typed number keeps the mask's hyphens: only the whole form passes.
    if (const QString adoszam = element.value(kmadoszam).toString().trimmed(); adoszam.size() < 8 || !qav_adoszam_savable(adoszam))
        return refuse(QStringLiteral("Az adószámot kötelező megadni és legalább 8 karakter hosszúnak kell lennie!"), "tb_kmadoszam");
    if (element.value(kmcgjszam).toString().trimmed().size() < 6)
        return refuse(QStringLiteral("A cégjegyzékszámot, vagy nyilvántartási számot kötelező megadni és legalább 6 karakter hosszúnak "
                                     "kell lennie!"),
                      "tb_kmcgjszam");
    // Where the kind is not shown, `read_own` has set it to 0; without the first condition such a
    // contributor could not be saved.
    if (kind_shown() && element.value(id_kmtipus).toInt() < 1)
        return refuse(QStringLiteral("A közreműködés típusának megadása kötelező!"), "cb_kmtipus");
    return std::nullopt;
}

std::optional<qav_element_edit::save_answer> qav_kozremukodo_edit::check_last()
{
    // One ticked service is enough. An empty list ends in the refusal too, because there is
    // nothing to tick.
    for (const qav_kmszolg_row& r : szolgaltatasok)
        if (r.aktiv)
            return std::nullopt;
    ui::message(qav_lines({QStringLiteral("Legalább egy szolgáltatás típusnak aktívnak kell lennie!"),
                       QStringLiteral("Kérem, kattintsa be az aktív szolgáltatásokat!")})
                    + str_crlf,
                ui::msg_warning, adathiany);
    // The default answer names no control, since the fault lies in the list as a whole.
    return save_answer{};
}

bool qav_kozremukodo_edit::write_own(const db::database& db, const QVariantMap& el)
{
    const db::table_def* def = qav_table_def(QStringLiteral("hal_kozremukodo_szolg"));
    // For a new contributor this id must already be among the saved values, so its own row has to
    // be stored before the links.
    const int id = el.value(QStringLiteral("id")).toInt();
    const bool new_rec = mode() == qav_mode_newrec;
    const QString gepen = new_rec ? QStringLiteral("gépén") : QStringLiteral("gépen");
    // The services the contributor is linked to now; a new one has none.
    QSet<int> linked;
    // The links are read again at the save and not taken from the ticks set at reading, so a link
    // added meanwhile is not inserted a second time.
    if (!new_rec) {
        auto q = db.exec(QStringLiteral("SELECT id_szolgal FROM hal_kozremukodo_szolg WHERE id_halkoz = ?"), {whivas_id()});
        if (!q) {
            link_failed(gepen, q.error());
            return false;
        }
        while (q->next())
            linked.insert(q->value(0).toInt());
    }
    // With links to 3 and 5 and ticks on 3 and 8, service 8 is inserted and 3 is left alone; 5 is
    // deleted if its row is in the list. Links to services outside the list are not touched.
    for (const qav_kmszolg_row& r : szolgaltatasok) {
        if (r.aktiv && !linked.contains(r.id)) {
            auto ins = db.insert(*def, {{QStringLiteral("id_halkoz"), id}, {QStringLiteral("id_szolgal"), r.id}});
            // An id below 1 counts as a failure even without an error, and the message then
            // carries no reason.
            if (!ins || *ins < 1) {
                link_failed(gepen, ins ? QString() : ins.error());
                return false;
            }
        } else if (!r.aktiv && linked.contains(r.id)) {
            // Deleting by contributor and service needs no link id, which is why a plain set is
            // enough above. It also removes a link that was stored twice.
            if (auto del = db.exec(QStringLiteral("DELETE FROM hal_kozremukodo_szolg WHERE id_halkoz = ? AND id_szolgal = ?"), {id, r.id});
                !del) {
                link_failed(gepen, del.error());
                return false;
            }
        }
    }
    // Also reached when no tick changed. A false from the loop can come after earlier rows were
    // written, so the caller has to undo them together.
    return true;
}

}  // namespace qaltin::postal
