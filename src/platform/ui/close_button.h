#pragma once
// A form's closing button: the caption, or with none the close picture and the tip "Kilép";
// it closes the form and Esc presses it.

#include <QString>

class QPushButton;
class QWidget;

namespace qaltin::ui {

QPushButton* close_button(QWidget* form, const QString& caption = QString());

}  // namespace qaltin::ui
