#pragma once
// The buttons the postal windows end with: the picture-only close button (the Esc key reaches
// it through the window's reject) and the row of "Mentés" and that button at the right.

#include <QString>

class QHBoxLayout;
class QPushButton;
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

}  // namespace qaltin::postal
