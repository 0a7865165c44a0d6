#pragma once
// The stations under a resting mouse: the list data `curxyobj_obj` that the selection fills
// (12 texts a station) and the rules of the popup that shows it beside the mouse.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qaltin::station::mapsel {

class terkep_dbc_para;

class curxyobj_obj {
public:
    curxyobj_obj(int rows, int columns) { set_new_size(rows, columns); }
    // Sizes the list anew and empties it.
    void set_new_size(int rows, int columns);

    int db_sor = 1;
    int db_oszlop = 11;
    int kivalasztottsor = -1;
    QVector<QStringList> fejlec;    // db_oszlop × 2 heading slots
    QVector<QStringList> listdata;  // db_sor × db_oszlop
    terkep_dbc_para* oparent = nullptr;
};

// The popup's column headings and widths (pixels).
QStringList popup_headings();
QList<int> popup_column_widths();

// The popup's height as designed (up to 4 stations), and for n stations: the list grows by
// 16 pixels a station beyond 4, counting at most 10.
inline constexpr int popup_list_height = 90;
inline constexpr int popup_designed_height = popup_list_height + 15;
int popup_height(int rows);
// Where the popup opens for the mouse at `mouse` (pixels of the main window of size `room`):
// below and right of it, or above and left where it would not fit; never past an edge of the
// room (a popup larger than the room keeps its top-left corner inside it).
QPoint popup_position(QPoint mouse, QSize popup, QSize room);

}  // namespace qaltin::station::mapsel
