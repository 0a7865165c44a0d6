#pragma once
// The legend window `eclr_scx` ("E->Szín"): modal, always on top, no minimise or maximise
// button, at least 80 wide; six labels, one a field-strength level (maps/eclr_legend.h).

#include "maps/eclr_legend.h"

#include <QDialog>

namespace qaltin::maps {

class form_eclr_view : public QDialog {
public:
    // eclr_set: the level table; nullptr leaves the labels "lb1" … "lb6".
    form_eclr_view(QWidget* parent, const QList<eclr_set_row>* eclr_set);
};

// Opens the window modally and returns when it closes.
void eclr_scx(QWidget* parent, const QList<eclr_set_row>* eclr_set);

}  // namespace qaltin::maps
