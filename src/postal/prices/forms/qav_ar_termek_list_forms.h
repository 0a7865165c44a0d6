#pragma once
// The product list `qav_ar_termek_list` of a provider: its products with their group,
// service and sizes, searched and sorted by any column, opened in the product window and
// deleted with everything that hangs on them.

#include "postal/base/forms/qav_list_window.h"
#include "postal/prices/qav_ar_termek_list.h"

namespace qaltin::postal {

class qav_ar_termek_list_window : public qav_list_window {
public:
    qav_ar_termek_list_window(int cegid, const QString& cegnev, QWidget* parent = nullptr);
};

// Runs the provider's product list modal; a provider that `ceg` lacks or missing price tables
// are told and the list does not open.
void qav_ar_termek_list_run(int cegid, QWidget* parent);

}  // namespace qaltin::postal
