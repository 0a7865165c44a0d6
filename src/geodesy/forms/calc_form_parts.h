#pragma once
// What the calculation forms share: a labelled row, the close button and Esc.

#include <QString>

class QGridLayout;
class QPushButton;
class QWidget;

namespace qaltin::geodesy {

// A label in column 0 and the widget beside it.
void add_row(QGridLayout* grid, int row, const QString& label, QWidget* field);
// The close button, with the picture of a closing window, or with a caption; Esc presses it.
QPushButton* close_button(QWidget* form, const QString& caption = QString());

}  // namespace qaltin::geodesy
