// The element edit windows built on the frame, each with its table, words and check boxes.

#include "postal/edit/qav_element_edit.h"

#include "shell/app_context.h"

#include <QStringList>

namespace qaltin::postal {

namespace {

// "ModRec" on a vanished element: `first` names the element, the other two lines are the
// first generation's.
QString not_found_first(const QString& first)
{
    return qav_lines({first, QStringLiteral("Kérlek jelezd ezt a problémát a fejlesztőnek!"),
                  QStringLiteral("Most a legelső rekordra állok, de ebből lépj ki az Esc gombbal.")});
}

// The question after a saved new element, its opening lines, then `rest`.
QString continue_question(const QStringList& rest)
{
    // Each list entry is one line of the question and the empty strings make the blank lines
    // between them. The two literals of the last entry are a single sentence split over two source
    // lines. `rest` is appended in its own order; with an empty `rest` the five opening entries
    // remain.
    return qav_lines(QStringList{QStringLiteral("Az adatok rögzítésre kerültek."), QString(), QStringLiteral("Kíván további adatokat rögzíteni?"),
                             QString(),
                             QStringLiteral("Az ablak új adatok felvitelére lett megnyitva, ezért Önnek az 'Igen' gomb lenyomása után "
                                            "lehetősége lesz új információk rögzítésére.")}
                 + rest);
}

}  // namespace

const qav_element_edit_def& qav_hal_csomagautomata_edit_def()
{
    // The definition is built on the first call and then shared, so the returned reference stays
    // valid until the program ends. The braces fill the members by position: two swapped strings
    // would still compile and show up just as wrong words in a message.
    static const qav_element_edit_def def{
        QStringLiteral("qav_hal_csomagautomata_edit"),
        QStringLiteral("hal_csomagautomata"),
        QStringLiteral("Csomagautomata adatainak szerkesztése"),
        not_found_first(QStringLiteral("Nem találom az hálózat csomagautomaták között a módosítandó rekordot!")),
        QStringLiteral("Nem sikerült elmenteni a hálózat csomagautomata adatait"),
        QStringLiteral("Nem találtam meg a módosítandó hal_csomagautomata rekordot már!"),
        continue_question({QStringLiteral("Az 'Igen' gomb lenyomása után törlődik az 'utca, házszám' és a koordináta mező tartalma, mert "
                                          "nagy valószínűséggel más értékkel lesz feltöltve."),
                           QStringLiteral("A nyitvatartási időt meghagyja a rendszer, azt tovább lehet szerkeszteni.")}),
        {{QStringLiteral("akadmentes"), QStringLiteral("Akadálymentesített megközelíthetőség")}},
        &qav_edit_texts_first(),
    };
    return def;
}

const qav_element_edit_def& qav_hal_feldolgozopont_edit_def()
{
    // The lambda runs once, at the first call. It lets the members be changed by name on `d` while
    // the shared `def` itself stays const.
    static const qav_element_edit_def def = [] {
        // The empty braces stand where the other window lists its check box. They must stay,
        // because they keep the texts pointer after them in its position.
        qav_element_edit_def d{
            QStringLiteral("qav_hal_feldolgozopont_edit"),
            QStringLiteral("hal_feldolgozopont"),
            QStringLiteral("Feldolgozópont adatainak szerkesztése"),
            not_found_first(QStringLiteral("Nem találom az hálózat feldolgozó pont között a módosítandó rekordot!")),
            QStringLiteral("Nem sikerült elmenteni a hálózat feldolgozó pont adatait"),
            QStringLiteral("Nem találtam meg a módosítandó hal_feldolgozopont rekordot már!"),
            continue_question({QStringLiteral("Az 'Igen' gomb lenyomása után törlődik az 'utca, házszám' mező tartalma, mert nagy "
                                              "valószínűséggel más értékkel lesz feltöltve.")}),
            {},
            &qav_edit_texts_first(),
        };
        // Members beyond the positional list are set by name from here on. The parcel machine
        // window above sets none of them and so runs with the defaults of the type.
        d.koord = false;
        d.periods = false;
        d.varosresz = false;
        d.pick_takes_varosresz = false;
        d.uhsz_limit = 60;
        // The refusal in `uhsz_missing` spells out this 3 in its sentence, so a new minimum has to
        // be written in both places.
        d.uhsz_min = 3;
        d.irszam_missing = QStringLiteral("Meg kell adnod az irányítószámot!");
        d.uhsz_missing = QStringLiteral("Az 'utca, házszám' mezőnek legalább 3 karakter hosszú cím adatot kell tartalmazni!");
        // This text and the next one separate an empty box from one that is too short. Both tell
        // the user that the right value is due by the save, not at once.
        d.uhsz_left_empty = QStringLiteral("A mezőt kötelező kitölteni!  Az adatok mentéséig meg kell adni a helyes értéket.");
        d.uhsz_left_short = QStringLiteral("Túl rövid a cím adat!  Az adatok mentéséig meg kell adni a helyes értéket.");
        d.continue_clears_hrsz = true;
        return d;
    }();
    return def;
}

}  // namespace qaltin::postal
