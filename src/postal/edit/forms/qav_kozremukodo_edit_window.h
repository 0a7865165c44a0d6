#pragma once
// The contributor window: the frame's window with the company block above the address (name,
// tax number in its mask, registry number, kind in category '1', telephone) and the services
// grid below the coordinates, whose "Aktív" column the user ticks.

#include "postal/edit/forms/qav_element_edit_window.h"
#include "postal/edit/qav_kozremukodo_edit.h"

class QComboBox;

namespace qaltin::postal {

class qav_kozremukodo_edit_window : public qav_element_edit_window {
public:
    // args: (category, "NewRec", header id), (category, "ModRec", contributor id) or none.
    explicit qav_kozremukodo_edit_window(const QVariantList& args, QWidget* parent = nullptr);
    qav_kozremukodo_edit& km() { return static_cast<qav_kozremukodo_edit&>(logic()); }
    QTableView* services() const { return grd_szolgaltatas_; }

protected:
    void show_record() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* tb_kmcegnev_ = nullptr;
    QLineEdit* tb_kmadoszam_ = nullptr;
    QLineEdit* tb_kmcgjszam_ = nullptr;
    QLineEdit* tb_telefon_ = nullptr;
    QComboBox* cb_kmtipus_ = nullptr;
    QTableView* grd_szolgaltatas_ = nullptr;
    qav_szolg_model* model_ = nullptr;
};

}  // namespace qaltin::postal
