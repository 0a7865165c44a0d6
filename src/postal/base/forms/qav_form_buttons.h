#pragma once
// The buttons the postal windows end with: the picture-only close button (the Esc key reaches
// it through the window's reject) and the row of "Mentés" and that button at the right.

#include <QString>

class QHBoxLayout;
class QPushButton;
class QTableView;
class QWidget;

namespace qaltin::postal {

// The close button "pb_esc" with its tip.
QPushButton* qav_close_button(QWidget* parent, const QString& tip = QStringLiteral("Kilépés"));

// "Mentés" (tip "Adatok mentése", named `save_name`) and the close button, right-aligned; the
// window adds the row to its layout and connects both.
struct qav_save_row {
    QHBoxLayout* row = nullptr;
    QPushButton* save = nullptr;
    QPushButton* close = nullptr;
};
qav_save_row qav_make_save_row(QWidget* parent, const char* save_name = "pb_ment");

// A push button of a window that the Enter key does not press.
QPushButton* qav_button(QWidget* parent, const QString& text, const char* name);
// A read-only grid of rows that a window's logic holds: one row selected at a time.
QTableView* qav_grid_view(QWidget* parent, const char* name);
// The grid stands on the row (none when it is out of range).
void qav_grid_to(QTableView* g, int row);

}  // namespace qaltin::postal
