#pragma once
// The customer-service window `qav_hal_ugyfelszolgalat_edit` on the element edit frame, without
// its widgets: telephone, web page and e-mail judged after the address and before the opening
// hours and the coordinates, the e-mail's form when its box is left, and the four service flags
// of category '3', which other categories keep as stored.

#include "postal/edit/qav_element_edit.h"

namespace qaltin::postal {

const qav_element_edit_def& qav_hal_ugyfelszolgalat_edit_def();

class qav_ugyfelszolgalat_edit : public qav_element_edit {
public:
    qav_ugyfelszolgalat_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker);
    // The e-mail box left with a value not of the form: told, and the box keeps the focus.
    bool field_left(const QString& field, const QString& typed) override;

protected:
    std::optional<save_answer> check_after_address() override;
};

}  // namespace qaltin::postal
