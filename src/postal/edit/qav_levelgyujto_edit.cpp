/*
 * Sets up the letter-box window on the shared element edit frame and manages the link to the post
 * office that empties the box. The link is held twice, as `id_allandohely` in the element and as
 * the shown name `hely_neve`; read_own, take_office and unlink_office keep the two in step, and
 * check_first judges the link by the name alone. office_network supplies the network for a new
 * service point and writes to the database outside the element's save.
 */
#include "postal/edit/qav_levelgyujto_edit.h"

#include "postal/base/qav_database.h"

#include "shell/app_context.h"

#include "platform/message.h"
#include "platform/text/text.h"

namespace qaltin::postal {

using shell::str_crlf;

const qav_element_edit_def& qav_hal_levelgyujto_edit_def()
{
    // The definition below keeps the address of these texts, so they must live as long as it does;
    // a plain local would leave that pointer dangling after the first call.
    static const qav_edit_texts texts = qav_edit_texts_second_familiar(QStringLiteral("Jelleze a fejlesztőnek!"));
    // The lambda runs once, on the first call. The braces fill fields by position, so their order
    // must match the struct's members; the later settings are assigned by name.
    static const qav_element_edit_def def = [] {
        qav_element_edit_def d{
            QStringLiteral("qav_hal_levelgyujto_edit_v2"),
            QStringLiteral("hal_levelgyujto"),
            QStringLiteral("Levélgyűjtő szekrény adatainak szerkesztése"),
            QStringList{QStringLiteral("Nem találom az hálózat levélgyűjtői között a módosítandó rekordot!"),
                        QStringLiteral("Kérem jelezze ezt a problémát a fejlesztőnek!"),
                        QStringLiteral("Most a legelső rekordra állok, de ebből lépj ki az Esc gombbal.")}
                .join(u'\n'),
            QStringLiteral("Nem sikerült elmenteni a hálózat levélgyűjtő adatait"),
            QStringLiteral("Nem találtam meg a módosítandó hal_levelgyujto rekordot már!"),
            QStringList{QStringLiteral("Az adatok rögzítésre kerültek."), QString(), QStringLiteral("Kíván további adatokat rögzíteni?"),
                        QString(),
                        QStringLiteral("Az ablak új adatok felvitelére lett megnyitva, ezért Önnek az 'Igen' gomb lenyomása után "
                                       "lehetősége lesz új információk rögzítésére."),
                        QStringLiteral("Az 'Igen' gomb hatására törlődik az 'utca, házszám' és a koordináta mező tartalma, mert nagy "
                                       "valószínűséggel más értékkel lesz feltöltve."),
                        QStringLiteral("Az ürítési időt meghagyja a rendszer, azt tovább lehet szerkeszteni.")}
                    .join(str_crlf)
                + str_crlf,
            {{QStringLiteral("akadmentes"), QStringLiteral("Akadálymentesített megközelíthetőség")}},
            &texts,
        };
        d.uhsz_limit = 60;
        d.irszam_missing = QStringLiteral("Meg kell adni az irányítószámot!");
        d.uhsz_missing = QStringLiteral("Nem lehet üresen hagyni az 'utca, házszám' mezőt!");
        d.periods_missing = QStringLiteral("A levélgyűjtőhöz kötelező ürítési időpontot is megadni!");
        d.periods_caption = QStringLiteral(" Ürítési idő * ");
        d.period_start = QStringLiteral("Kezdete");
        d.period_stop = QStringLiteral("Vége");
        d.period_new = QStringLiteral("Új ...");
        d.varosresz_caption = QStringLiteral("Település rész:");
        d.continue_clears_hrsz = true;
        d.category_first = true;
        d.registered = true;
        d.child_tables = {QStringLiteral("hal_allandohely"), QStringLiteral("halozat")};
        return d;
    }();
    return def;
}

qav_levelgyujto_edit::qav_levelgyujto_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : qav_element_edit(qav_hal_levelgyujto_edit_def(), env, worker)
{
}

void qav_levelgyujto_edit::read_own()
{
    // Cleared first because a failed take_office leaves the name alone. A stored id that finds no
    // service point thus ends as an empty name and id 0.
    hely_neve.clear();
    if (!take_office(office()))
        element.insert(QStringLiteral("id_allandohely"), 0);
}

// The point is looked up before anything changes, so an unknown id answers false and the present
// office stays linked, name and id alike.
bool qav_levelgyujto_edit::take_office(int id)
{
    const auto office = allandohely(id);
    if (!office)
        return false;
    hely_neve = office->hely_neve;
    element.insert(QStringLiteral("id_allandohely"), id);
    return true;
}

void qav_levelgyujto_edit::unlink_office()
{
    hely_neve.clear();
    element.insert(QStringLiteral("id_allandohely"), 0);
}

int qav_levelgyujto_edit::office_network()
{
    const QString info = QStringLiteral("Információ");
    const int ceg = own_provider();
    // A network row needs a provider, so without one both the search and the insert are skipped.
    if (ceg < 1) {
        ui::message(QStringLiteral("Nem találom, hogy melyik cég részére kellene rögzíteni az állandó postai szolgáltatóhelyet!"),
                    ui::msg_warning, info);
        return 0;
    }
    const db::database& db = *database();
    auto q = db.exec(QStringLiteral("SELECT halozatid FROM halozat WHERE id_ceg = ? AND kod_hsztip = ? AND kod_heltip = '2' "
                                    "ORDER BY halozatid LIMIT 1"),
                     {ceg, category()});
    if (q && q->next())
        return q->value(0).toInt();
    // Made at once: it stays whatever becomes of the letter box.
    const db::table_def* def = qav_table_def(QStringLiteral("halozat"));
    // These are the three values the SELECT above filters on, so the next call finds this row
    // instead of inserting another.
    const auto ins = db.insert(*def, {{QStringLiteral("id_ceg"), ceg},
                                      {QStringLiteral("kod_hsztip"), category()},
                                      {QStringLiteral("kod_heltip"), QStringLiteral("2")}});
    // A key below 1 counts as a failure too, but error() is read only when the insert gave no
    // value.
    if (!ins || *ins < 1) {
        ui::message(QStringLiteral("Nem sikerült létrehozni a cég részére az állandó szolgáltatóhelyek hálózatát!")
                        + (ins ? QString() : str_crlf + ins.error()),
                    ui::msg_warning, info);
        return 0;
    }
    return int(*ins);
}

std::optional<qav_element_edit::save_answer> qav_levelgyujto_edit::check_first()
{
    // Trimmed, so a name made of blanks counts as missing.
    if (hely_neve.trimmed().isEmpty()) {
        ui::message(QStringLiteral("Meg kell adni az ürítést végző postai szolgáltatóhelyet!"), ui::msg_warning,
                    QStringLiteral("Adathiány!"));
        return save_answer{false, false, focus::none, QStringLiteral("tb_hely_neve")};
    }
    return std::nullopt;
}

}  // namespace qaltin::postal
