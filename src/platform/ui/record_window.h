#pragma once
// What the record windows share on screen: the light yellow look of a modal call, and the
// plain pick list that stands in until a program part installs its own.

#include "platform/db/pick_rows.h"

#include <QList>
#include <QString>

class QDialog;
class QWidget;

namespace qaltin::ui {

// A modal call: the caption with its suffix, light yellow (red 255, green 255, blue 128),
// the given controls disabled. Shown modally, the window is centred on the main window.
void apply_modal_look(QDialog* dialog, const QList<QWidget*>& disabled, const QString& caption);

// The plain pick list: a modal list captioned "Választás listából" over the table in the
// request's order, with type-ahead in its search box.
qint64 plain_pick_list(const db::pick_request& request);
// Installs the plain list as the generic pick list unless one is installed.
void install_default_pick_list();

}  // namespace qaltin::ui
