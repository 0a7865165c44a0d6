#include "station/mapsel/curxyobj.h"

#include <algorithm>

namespace qaltin::station::mapsel {

void curxyobj_obj::set_new_size(int rows, int columns)
{
    db_sor = rows;
    db_oszlop = columns;
    fejlec = QVector<QStringList>(columns, QStringList{QString(), QString()});
    listdata = QVector<QStringList>(rows, QStringList(QList<QString>(columns)));
}

QStringList popup_headings()
{
    return {QStringLiteral("Állomás neve"), QStringLiteral("Oszt"),  QStringLiteral("Tx [MHz]"), QStringLiteral("Rx [MHz]"),
            QStringLiteral("Pol"),          QStringLiteral("Azi"),   QStringLiteral("Sávsz"),    QStringLiteral("Eov X /Y"),
            QStringLiteral("P.kód"),        QStringLiteral("H.kód"), QStringLiteral("Á.kód"),    QStringLiteral("Id")};
}

QList<int> popup_column_widths()
{
    return {120, 25, 65, 65, 20, 35, 45, 85, 40, 40, 40, 70};
}

int popup_height(int rows)
{
    if (rows <= 4)
        return popup_designed_height;
    return popup_list_height + 16 * (std::min(rows, 10) - 4) + 15;
}

QPoint popup_position(QPoint mouse, QSize popup, QSize room)
{
    const int top = mouse.y() + popup.height() > room.height() - 20 ? mouse.y() - popup.height() - 1 : mouse.y() + 1;
    const int left = mouse.x() + popup.width() > room.width() - 10 ? mouse.x() - popup.width() - 1 : mouse.x() + 1;
    // A popup wider or taller than the room left on both sides of the mouse stays whole on
    // the screen: pushed in from the edge it would cross, its top-left corner first.
    return {std::max(0, std::min(left, room.width() - popup.width())),
            std::max(0, std::min(top, room.height() - popup.height()))};
}

}  // namespace qaltin::station::mapsel
