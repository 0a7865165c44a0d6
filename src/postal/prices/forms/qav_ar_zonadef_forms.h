#pragma once
// The price-zone windows: the list `qav_ar_zonadef_list` of a provider's zones (its fixed
// zone made when it has none) and the edit window `qav_ar_zonadef_edit` with its member
// countries, which it chooses in the country list.

#include "postal/base/forms/qav_list_window.h"
#include "postal/base/forms/qav_member_group_window.h"
#include "postal/prices/qav_ar_zonadef.h"

namespace qaltin::postal {

class qav_ar_zonadef_list_window : public qav_list_window {
public:
    // The zones of the provider, whose name stands above them.
    qav_ar_zonadef_list_window(int cegid, const QString& cegnev, QWidget* parent = nullptr);
};

// Runs the provider's zone list modal; a provider that `ceg` lacks, missing price tables or a
// fixed zone that cannot be made are told and the list does not open.
void qav_ar_zonadef_list_run(int cegid, QWidget* parent);

// The member list shows the country and its id.
class qav_ar_zonadef_edit : public qav_member_group_window {
public:
    qav_ar_zonadef_edit(const QString& mode, int id, QWidget* parent = nullptr);
    qav_ar_zonadef_edit_logic& logic() { return static_cast<qav_ar_zonadef_edit_logic&>(core()); }

private:
    void fill() override;
};

// Runs the edit window modal; the saved zone's id, or 0.
int qav_ar_zonadef_edit_run(const QString& mode, int id, QWidget* parent);

}  // namespace qaltin::postal
