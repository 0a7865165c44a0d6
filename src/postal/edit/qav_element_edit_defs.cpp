// The element edit windows built on the frame, each with its table, words and check boxes.

#include "postal/edit/qav_element_edit.h"

#include "shell/app_context.h"

#include <QStringList>

namespace qaltin::postal {

const qav_element_edit_def& qav_hal_csomagautomata_edit_def()
{
    static const qav_element_edit_def def{
        QStringLiteral("qav_hal_csomagautomata_edit"),
        QStringLiteral("hal_csomagautomata"),
        QStringLiteral("Csomagautomata adatainak szerkesztése"),
        QStringList{QStringLiteral("Nem találom az hálózat csomagautomaták között a módosítandó rekordot!"),
                    QStringLiteral("Kérlek jelezd ezt a problémát a fejlesztőnek!"),
                    QStringLiteral("Most a legelső rekordra állok, de ebből lépj ki az Esc gombbal.")}
            .join(shell::str_crlf),
        QStringLiteral("Nem sikerült elmenteni a hálózat csomagautomata adatait"),
        QStringLiteral("Nem találtam meg a módosítandó hal_csomagautomata rekordot már!"),
        QStringList{QStringLiteral("Az adatok rögzítésre kerültek."), QString(), QStringLiteral("Kíván további adatokat rögzíteni?"),
                    QString(),
                    QStringLiteral("Az ablak új adatok felvitelére lett megnyitva, ezért Önnek az 'Igen' gomb lenyomása után "
                                   "lehetősége lesz új információk rögzítésére."),
                    QStringLiteral("Az 'Igen' gomb lenyomása után törlődik az 'utca, házszám' és a koordináta mező tartalma, mert "
                                   "nagy valószínűséggel más értékkel lesz feltöltve."),
                    QStringLiteral("A nyitvatartási időt meghagyja a rendszer, azt tovább lehet szerkeszteni.")}
            .join(shell::str_crlf),
        {{QStringLiteral("akadmentes"), QStringLiteral("Akadálymentesített megközelíthetőség")}},
        &qav_edit_texts_first(),
    };
    return def;
}

}  // namespace qaltin::postal
