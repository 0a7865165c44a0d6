/*
 * Sets up the shared element edit frame for editing a customer-service office and adds two checks
 * of its own. The texts, limits and field lists go into one definition, which the constructor
 * hands to the base class together with the environment and the worker. After that the base class
 * drives everything through two overrides: one judges the e-mail when its box is left, the other
 * judges the three contact fields once the address has been checked. Both tell the user by a
 * message and answer with a result; neither changes the element or writes to the database.
 */
#include "postal/edit/qav_ugyfelszolgalat_edit.h"

#include "shell/app_context.h"

#include "platform/message.h"

namespace qaltin::postal {

using shell::str_crlf;

// The lambda runs at the first call and its result is kept until the program ends, so the
// reference handed to the base class does not go stale however many windows are opened.
const qav_element_edit_def& qav_hal_ugyfelszolgalat_edit_def()
{
    static const qav_element_edit_def def = [] {
        // These values are matched to the structure's members by position. Several neighbours are
        // plain strings, so swapping two of them still compiles and puts a message where a table
        // name or a title belongs.
        qav_element_edit_def d{
            QStringLiteral("qav_hal_ugyfelszolgalat_edit"),
            QStringLiteral("hal_ugyfelszolgalat"),
            QStringLiteral("Ügyfélszolgálat adatainak szerkesztése"),
            QStringList{QStringLiteral("Nem találom az hálózat ügyfélszolgálatai között a módosítandó rekordot!"),
                        QStringLiteral("Kérem jelezze ezt a problémát a fejlesztőnek!"),
                        QStringLiteral("Most a legelső rekordra állok, de ebből lépjen ki az Esc gombbal.")}
                .join(u'\n'),
            QStringLiteral("Nem sikerült elmenteni a hálózat ugyfélszolgálat adatait"),
            QStringLiteral("Nem találtam meg a módosítandó hal_ugyfelszolgalat rekordot már!"),
            QStringList{QStringLiteral("Az adatok rögzítésre kerültek."), QString(), QStringLiteral("Kíván további adatokat rögzíteni?"),
                        QString(),
                        QStringLiteral("Az ablak új adatok felvitelére lett megnyitva, ezért Önnek az (Igen) gomb lenyomása után "
                                       "lehetősége lesz új információk rögzítésére."),
                        QStringLiteral("Az (Igen) gomb lenyomása után törlődik az (utca, házszám) és a koordináta információ tartalma, "
                                       "mert nagy valószínűséggel más értékkel lesz feltöltve.")}
                    .join(str_crlf)
                + str_crlf,
            {{QStringLiteral("akadmentes"), QStringLiteral("Akadálymentesített megközelíthetőség")},
             {QStringLiteral("futar"), QStringLiteral("Futárposta-szolgáltatás"), QStringLiteral("3")},
             {QStringLiteral("expressz"), QStringLiteral("Expressz postai szolgáltatás"), QStringLiteral("3")},
             {QStringLiteral("ems"), QStringLiteral("Nemzetközi EMS-szolgáltatás"), QStringLiteral("3")},
             {QStringLiteral("egyeb"), QStringLiteral("Egyéb egyetemes postai szolgáltatást nem helyettesítő postai szolgáltatás"),
              QStringLiteral("3")}},
            &qav_edit_texts_second(),
        };
        d.varosresz = false;
        d.pick_takes_varosresz = false;
        d.uhsz_limit = 60;
        d.uhsz_min = 3;
        d.irszam_missing = QStringLiteral("Meg kell adni az irányítószámot!");
        d.uhsz_missing = QStringLiteral("Nem lehet üresen hagyni az 'Utca, házszám' mezőt!");
        d.uhsz_short = QStringLiteral("Túl rövid értéket tartalmaz az 'Utca, házszám' mező!");
        d.periods_missing = QStringLiteral("A ügyfélszolgálathoz kötelező nyitvatartási időpontot is megadni!");
        d.koord_check_last = true;
        d.text_fields_heading = QStringLiteral("Elérhetőségek:");
        // The three keys return in `check_after_address`, which reads the element by them and
        // builds the box names from them. A key renamed here has to be renamed there too.
        d.text_fields = {{QStringLiteral("telefon"), QStringLiteral("Telefon *:"), 30},
                         {QStringLiteral("honlap"), QStringLiteral("Honlap *:"), 100},
                         {QStringLiteral("email"), QStringLiteral("E-mail cím *:"), 100}};
        d.saved_status = false;
        d.save_tip = QStringLiteral("Mentés");
        d.category_first = true;
        return d;
    }();
    return def;
}

qav_ugyfelszolgalat_edit::qav_ugyfelszolgalat_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : qav_element_edit(qav_hal_ugyfelszolgalat_edit_def(), env, worker)
{
}

bool qav_ugyfelszolgalat_edit::field_left(const QString& field, const QString& typed)
{
    // Fields other than the e-mail are accepted without looking at `typed`. The e-mail is judged
    // exactly as typed, without trimming, and whether an empty one passes is decided by
    // `qav_email_form_ok`.
    if (field != QStringLiteral("email") || qav_email_form_ok(typed))
        return true;
    ui::message(QStringLiteral("A megadott e-mail cím formátuma nem megfelelő.") + str_crlf + QStringLiteral("Kérem a javítását!"),
                ui::msg_info, QStringLiteral("Gond"));
    return false;
}

// Stops at the first field that fails, in the order telephone, web page, e-mail, so the user gets
// one message at a time. `nullopt` means there is no objection.
std::optional<qav_element_edit::save_answer> qav_ugyfelszolgalat_edit::check_after_address()
{
    struct field_words {
        const char* field;
        const char* name;  // as the messages name it
    };
    // The names carry accents and are therefore read as UTF-8 below, while the field keys are
    // plain ASCII and go through `QLatin1String`.
    static const field_words fields[] = {{"telefon", "Telefonszám"}, {"honlap", "Honlap"}, {"email", "E-mail"}};
    for (const field_words& f : fields) {
        const QString field = QLatin1String(f.field);
        // Trimming keeps blanks from counting: four spaces become empty and are told as missing,
        // and " ab " becomes two characters and is told as too short.
        const QString v = element.value(field).toString().trimmed();
        // Four characters are the least that passes: "1234" is accepted, "123" is not. This is a
        // test of length alone; the form of the e-mail is judged in `field_left`.
        if (v.size() >= 4)
            continue;
        const QString name = QString::fromUtf8(f.name);
        ui::message(v.isEmpty() ? QStringLiteral("Nem lehet üresen hagyni a '%1' mezőt!").arg(name)
                                : QStringLiteral("Túl rövid értéket tartalmaz az '%1' mező!").arg(name),
                    ui::msg_warning, QStringLiteral("Adathiány!"));
        // The box to get the focus is given by name, "honlap" becoming "tb_honlap", so the enum
        // value stays `none`.
        return save_answer{false, false, focus::none, QStringLiteral("tb_") + field};
    }
    return std::nullopt;
}

}  // namespace qaltin::postal
