/*
 * Defines the window of a permanent postal service point and supplies the steps in which it
 * differs from the common element window. The list `szolg` is the state these steps share: opening
 * fills it from the catalogue, reading ticks it by the stored links, the checks look at the ticks,
 * and writing turns the differences into inserts and deletes. A check answers with an empty
 * optional when it has no objection, otherwise with an answer that may name a control, after its
 * message. The number from `whivas_id()` means a network for a new point and the point itself for
 * a changed one, which decides several branches.
 */
#include "postal/edit/qav_hal_allandohely_edit.h"

#include "postal/base/qav_database.h"

#include "shell/app_context.h"

#include "platform/message.h"
#include "platform/text/text.h"

#include <QMultiHash>
#include <QSet>
#include <QStringList>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

// These strings are initialised at program start, while the definition below copies some of them
// on its first call. That call must therefore not come from the static initialiser of another
// source file, which might run earlier.
const QString adathiany = QStringLiteral("Adathiány!");
const QString gond = QStringLiteral("Gond");
const QString point_table = QStringLiteral("hal_allandohely");
const QString link_table = QStringLiteral("hal_allandohely_szolg");
const QString name_box = QStringLiteral("tb_hely_neve");

// A key missing from the map gives an invalid variant and so an empty text. Missing, empty and
// blank values thus all look the same to the checks.
QString text_of(const QVariantMap& el, const char* field)
{
    return el.value(QLatin1String(field)).toString().trimmed();
}

}  // namespace

int sql_hallszolgfulllist(const db::database& db, const QString& category, QList<qav_szolg_row>& rows)
{
    // Emptied before the query runs, so a failure cannot leave the rows of an earlier category
    // behind.
    rows.clear();
    // The values are read by column position below, so the order of the select list matters. The
    // id at the end of the sort keeps services of equal name in the same order at each rebuild.
    auto q = db.exec(QStringLiteral("SELECT szolgnev, kod_hsztip, kod_sztip, statusz, id FROM szolgaltatas "
                                    "WHERE kod_hsztip = ? AND kod_hetip = '2' ORDER BY szolgnev COLLATE hu, id"),
                     {category});
    if (!q)
        return -1;
    while (q->next())
        rows.append({false, text::rtrim_space(q->value(0).toString()), q->value(1).toString(), q->value(2).toString(),
                     q->value(3).toString(), q->value(4).toInt()});
    // A category without services gives 0, which is a success; callers therefore test for a value
    // below 0.
    return int(rows.size());
}

const qav_element_edit_def& qav_hal_allandohely_edit_def()
{
    static const qav_element_edit_def def = [] {
        // In each check box entry the third member is left empty by `{}`, so that the control name
        // lands in the fourth.
        qav_element_edit_def d{
            QStringLiteral("qav_hal_allandohely_edit_v2"),
            point_table,
            QStringLiteral("Állandó postai szolgáltatóhely adatainak szerkesztése"),
            QStringList{QStringLiteral("Nem találom a hálózat állandó helyei között a módosítandó rekordot!"),
                        QStringLiteral("Kérlek jelezd ezt a problémát a fejlesztőnek!"),
                        QStringLiteral("Most a legelső rekordra állok, de ebből lépj ki az Esc gombbal.")}
                .join(u'\n'),
            QStringLiteral("Nem sikerült elmenteni a hálózat állandó hely adatait"),
            QStringLiteral("Nem találtam meg a módosítandó hal_allandohely rekordot már!"),
            // Every line ends in CR LF; the first two are followed by an empty line.
            QStringLiteral("Az adatok rögzítésre kerültek.") + str_crlf + u'\n' + QStringLiteral("Kíván további adatokat rögzíteni?")
                + str_crlf + u'\n'
                + QStringLiteral("Az ablak új adatok felvitelére lett megnyitva, ezért Önnek az 'Igen' gomb lenyomása után "
                                 "lehetősége lesz új információk rögzítésére.")
                + str_crlf
                + QStringLiteral("Az 'Igen' gomb hatására törlődik az 'utca, házszám' és a koordináta mező tartalma, mert nagy "
                                 "valószínűséggel más értékkel lesz feltöltve.")
                + str_crlf + QStringLiteral("A nyitvatartási időt meghagyja a rendszer, azt tovább lehet szerkeszteni.") + str_crlf,
            {{QStringLiteral("akadmentes"), QStringLiteral("Akadálymentesített megközelíthetőség"), {}, QStringLiteral("cb_akadmentes")},
             {QStringLiteral("felvetel"), QStringLiteral("Felvétel"), {}, QStringLiteral("cb_felvetel")},
             {QStringLiteral("kezbesites"), QStringLiteral("Kézbesítés"), {}, QStringLiteral("cb_kezbesites")},
             {QStringLiteral("postafiok"), QStringLiteral("Postafiók"), {}, QStringLiteral("cb_postafiok")}},
            &qav_edit_texts_first(),
        };
        d.varosresz = false;
        d.pick_takes_varosresz = false;
        d.uhsz_limit = 60;
        d.irszam_missing = QStringLiteral("Irányítószám megadása kötelező!");
        d.uhsz_missing = QStringLiteral("Az 'utca, házszám' mező kitöltése kötelező!");
        // The checks further down read `element` under the names that open these entries, so a
        // renamed field has to be renamed there too.
        d.text_fields = {{QStringLiteral("hely_neve"), QStringLiteral("Neve *:"), 50},
                         {QStringLiteral("telefon"), QStringLiteral("Telefon *:"), 30},
                         {QStringLiteral("honlap"), QStringLiteral("Honlap *:"), 100, {QStringLiteral("1")}},
                         {QStringLiteral("email"), QStringLiteral("E-mail cím *:"), 100, {QStringLiteral("1")}}};
        d.period_new = QStringLiteral("Új ...");
        d.continue_clears_hrsz = true;
        d.continue_control = name_box;
        d.category_first = true;
        // The queries below read these two tables besides the point's own: one holds the links,
        // the other the catalogue.
        d.child_tables = {link_table, QStringLiteral("szolgaltatas")};
        d.registered = true;
        d.registry_name = QStringLiteral("f_hal_allandohely_edit");
        // `qav_koord_text` writes WGS84 values with 8 decimals unless it is given another number;
        // this window asks for 7, which shows 47.5 as 47.5000000.
        d.wgs_decimals = 7;
        return d;
    }();
    return def;
}

qav_hal_allandohely_edit::qav_hal_allandohely_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : qav_element_edit(qav_hal_allandohely_edit_def(), env, worker)
{
}

bool qav_hal_allandohely_edit::open_own()
{
    // The database is used without a test, so it must be open by now, and the category must be
    // known because it selects the rows. An empty list still counts as opened.
    return sql_hallszolgfulllist(*database(), category(), szolg) >= 0;
}

void qav_hal_allandohely_edit::read_own()
{
    // The list is rebuilt from the database, so ticks set since the last reading are replaced.
    grd_szolg_requery();
}

bool qav_hal_allandohely_edit::field_left(const QString& field, const QString& typed)
{
    // For any field but the e-mail the first condition already answers true, and the form test
    // does not see the text.
    if (field != u"email" || qav_email_form_ok(typed))
        return true;
    ui::message(QStringLiteral("A megadott e-mail cím formátuma nem megfelelő.") + str_crlf
                    + QStringLiteral("Kérem a javítását, vagy átmenetileg hagyja üresen!"),
                ui::msg_info, gond);
    return false;
}

bool qav_hal_allandohely_edit::grd_szolg_requery()
{
    if (!database() || sql_hallszolgfulllist(*database(), category(), szolg) < 0)
        return false;
    // Without a stored point the rows stay unticked. Going on would be wrong for a new point:
    // `whivas_id()` is then the network's number, and the query would tick the services of
    // whichever point has the same number.
    if (mode() != qav_mode_modrec)
        return true;
    // Links to services the list does not hold are neither shown nor touched.
    auto q = database()->exec(QStringLiteral("SELECT id_szolgal FROM hal_allandohely_szolg WHERE id_halall = ?"), {whivas_id()});
    QSet<int> linked;
    while (q && q->next())
        linked.insert(q->value(0).toInt());
    // The tick is assigned, not added to. With links to services 4 and 9 and a list of 4 and 7,
    // row 4 becomes ticked and row 7 unticked.
    for (qav_szolg_row& r : szolg)
        r.aktiv = linked.contains(r.id);
    return true;
}

namespace {

// Shows the warning and packs the refusal into a filled optional, so a check can return it
// directly. An empty `control` means that no single box is at fault.
std::optional<qav_element_edit::save_answer> missing(const QString& text, const QString& control)
{
    ui::message(text, ui::msg_warning, adathiany);
    qav_element_edit::save_answer a;
    a.control = control;
    return a;
}

}  // namespace

std::optional<qav_element_edit::save_answer> qav_hal_allandohely_edit::check_first()
{
    if (text_of(element, "hely_neve").isEmpty())
        return missing(QStringLiteral("A hely nevének megadása kötelező!"), name_box);
    return std::nullopt;
}

std::optional<qav_element_edit::save_answer> qav_hal_allandohely_edit::check_last()
{
    // In category "2" the web page and the e-mail are required along with the telephone; in the
    // others the telephone alone is. The first empty field ends the check, so the user gets one
    // message at a time.
    const bool web_required = category() == u"2";
    if (text_of(element, "telefon").isEmpty())
        return missing(QStringLiteral("A 'Telefon' mező kitöltése kötelező!"), QStringLiteral("tb_telefon"));
    if (web_required && text_of(element, "honlap").isEmpty())
        return missing(QStringLiteral("A 'Honlap' mező kitöltése kötelező!"), QStringLiteral("tb_honlap"));
    if (web_required && text_of(element, "email").isEmpty())
        return missing(QStringLiteral("Az 'E-mail' mező kitöltése kötelező!"), QStringLiteral("tb_email"));
    return std::nullopt;
}

std::optional<qav_element_edit::save_answer> qav_hal_allandohely_edit::check_after_periods()
{
    // Outside category "3" at least one ticked service must be of kind "E" or "H". A point whose
    // ticks are all of kind "B" is refused; one ticked "H" row among them is enough.
    if (category() != u"3") {
        bool offered = false;
        for (const qav_szolg_row& r : szolg)
            offered = offered || (r.aktiv && (r.kod_sztip == u"E" || r.kod_sztip == u"H"));
        if (!offered)
            return missing(QStringList{QStringLiteral("Az alábbi szolgáltatások közül legalább egynek aktívnak kell lennie:"),
                                       QStringLiteral("Levélfeladás"), QStringLiteral("Postacsomag feladás"),
                                       QStringLiteral("Értesített küldemények átvétele")}
                                   .join(str_crlf)
                               + str_crlf,
                           QString());
    }
    // The boxes as they read, whichever kind is chosen: a latitude left over from an earlier
    // choice counts.
    const bool lati = !koord_box(qav_koord_field::wgs_lati).isEmpty();
    const bool longi = !koord_box(qav_koord_field::wgs_longi).isEmpty();
    // The texts are compared for emptiness, not for value: two filled or two empty boxes pass,
    // while "47.5" beside an empty longitude is refused.
    if (lati != longi) {
        ui::message(QStringLiteral("Vagy mindkét koordinátát megadod, vagy egyiket sem."), ui::msg_warning,
                    QStringLiteral("Adat probléma"));
        save_answer a;
        // The empty box of the pair is named, so a filled latitude leads to `tb_wgs_longi`. Under
        // another coordinate kind no control is named.
        if (ocim.koordtip == qav_koordtip_wgs84)
            a.control = lati ? QStringLiteral("tb_wgs_longi") : QStringLiteral("tb_wgs_lati");
        return a;
    }
    const db::database& db = *database();
    // This has to come before `name_taken`, which cannot tell an unreadable table from a free
    // name.
    if (!db.table_exists(point_table)) {
        ui::message(QStringLiteral("Meg kellene nyitni az adatbázist ismét. Szóljon a fejlesztőnek."), ui::msg_info, gond);
        return save_answer{};
    }
    const QString name = text_of(element, "hely_neve");
    if (name_taken(db, name)) {
        ui::message(u'\'' + name + QStringLiteral("' név már korábban elmentésre került ebben a hálózatban.") + str_crlf
                        + QStringLiteral("A duplikálás elkerülése érdekében kérem, hogy módosítsa a nevet az adatmentés előtt!"),
                    ui::msg_info, QStringLiteral("Védelem..."));
        save_answer a;
        a.control = name_box;
        return a;
    }
    // A table that is not open cannot be mended in a box, so the answer names no control.
    if (!db.table_exists(QStringLiteral("cim"))) {
        ui::message(def().texts->cim_not_open, ui::msg_info, gond);
        return save_answer{};
    }
    return std::nullopt;
}

bool qav_hal_allandohely_edit::name_taken(const db::database& db, const QString& name) const
{
    // A new point belongs to the network of the call, a changed one keeps its own.
    const int network = creating() ? whivas_id() : element.value(QStringLiteral("id_halozat")).toInt();
    // For a new point `whivas_id()` is the network's number, and excluding it could hide another
    // point that has this number as its id. 0 excludes no saved row, since an insert counts as
    // successful from id 1 upwards.
    const int self = creating() ? 0 : whivas_id();
    auto q = db.exec(QStringLiteral("SELECT 1 FROM hal_allandohely WHERE trim(hely_neve) = ? AND id_halozat = ? AND id <> ? LIMIT 1"),
                     {name, network, self});
    // A failed query also gives false, the same as a free name.
    return q && q->next();
}

bool qav_hal_allandohely_edit::write_own(const db::database& db, const QVariantMap& el)
{
    const db::table_def* def = qav_table_def(link_table);
    // The id comes from the saved values and not from `whivas_id()`, which is the network for a
    // new point. The point's own row must therefore be stored before its links are written.
    const int id = el.value(QStringLiteral("id")).toInt();
    // Shows the message and returns false, so each failing step can end the method in one
    // statement. `reason` is the database's error text and is left out when there is none.
    const auto failed = [this](const QString& reason) {
        QString text = QStringList{QStringLiteral("Nem tudtam elmenteni a szolgáltatást az állandó helyhez!"),
                                   QStringLiteral("További mentést nem végzek. Javaslom, zárja be az ablakot és indítsa el az "
                                                  "alkalmazást ismét."),
                                   creating() ? QStringLiteral("Kérem ellenőrizze a gépén folyó egyéb tevékenységet!")
                                              : QStringLiteral("Kérem ellenőrizze a gépen folyó egyéb tevékenységet!")}
                           .join(str_crlf);
        if (!reason.isEmpty())
            text += str_crlf + reason;
        ui::message(text, ui::msg_warning, gond);
        return false;
    };
    if (!def)
        return failed(QString());
    // The stored links by service; a new point has none.
    QMultiHash<int, int> stored;
    // A multi-hash keeps the id of each link row, even when one service was linked twice, so that
    // removing the tick can delete them all.
    if (!creating()) {
        auto q = db.exec(QStringLiteral("SELECT id_szolgal, id FROM hal_allandohely_szolg WHERE id_halall = ?"), {id});
        if (!q)
            return failed(q.error());
        while (q->next())
            stored.insert(q->value(0).toInt(), q->value(1).toInt());
    }
    for (const qav_szolg_row& r : szolg) {
        // Only differences reach the database. With stored links to 4 and 9 and ticks on 4 and 7,
        // service 7 is inserted, 4 is left alone, and 9 is deleted if the list holds it unticked.
        if (r.aktiv && !stored.contains(r.id)) {
            auto ins = db.insert(*def, {{QStringLiteral("id_halall"), id}, {QStringLiteral("id_szolgal"), r.id}});
            // An insert can fail with an error or answer without a usable id; the second case has
            // no error text to pass on.
            if (!ins || *ins < 1)
                return failed(ins ? QString() : ins.error());
        } else if (!r.aktiv && stored.contains(r.id)) {
            for (const int link : stored.values(r.id))
                if (auto del = db.exec(QStringLiteral("DELETE FROM hal_allandohely_szolg WHERE id = ?"), {link}); !del)
                    return failed(del.error());
        }
    }
    // Reached also when nothing changed. An earlier false may follow link rows already written, so
    // the caller has to undo the whole transaction then.
    return true;
}

void qav_hal_allandohely_edit::continue_own()
{
    element.insert(QStringLiteral("hely_azon"), QString());
    // The suffix keeps the next point from being refused by `name_taken` for bearing the name just
    // saved: "Posta 1" becomes "Posta 1_copy". The explicit `QString` matters where `+` yields a
    // string builder, which a variant cannot take.
    element.insert(QStringLiteral("hely_neve"), QString(text_of(element, "hely_neve") + QStringLiteral("_copy")));
}

}  // namespace qaltin::postal
