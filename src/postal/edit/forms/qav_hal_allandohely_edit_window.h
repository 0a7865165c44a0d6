#pragma once
// The permanent postal service point window `qav_hal_allandohely_edit_v2`: the element edit
// window with the point's name and contacts above the address, its four properties and beside
// them the services of its category with their ticks in the column "Aktív".

#include "postal/edit/forms/qav_element_edit_window.h"
#include "postal/edit/qav_hal_allandohely_edit.h"

namespace qaltin::postal {

class qav_hal_allandohely_edit_window : public qav_element_edit_window {
public:
    // args: (category, "NewRec" or "NewRecOne", network id), (category, "ModRec", point id) or none.
    explicit qav_hal_allandohely_edit_window(const QVariantList& args, QWidget* parent = nullptr);

    qav_hal_allandohely_edit& point() { return static_cast<qav_hal_allandohely_edit&>(logic()); }
    QTableView* services() const { return grd_szolg_; }

protected:
    void show_record() override;

private:
    QTableView* grd_szolg_ = nullptr;
    qav_szolg_model* szolg_model_ = nullptr;
};

// The window in the form registry under its name.
void register_hal_allandohely_edit_form();

}  // namespace qaltin::postal
