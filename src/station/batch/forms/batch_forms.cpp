#include "station/batch/forms/batch_forms.h"

#include "station/batch/forms/f_hefferp.h"

#include "shell/form_registry.h"

namespace qaltin::station {

void register_batch_forms()
{
    // Modal: the caller re-reads what the calculations wrote once the dialog is closed.
    shell::form_registry::instance().add_call(QStringLiteral("qev_calc_kot_hefferp"), [](QWidget* parent, const QVariantList& args) {
        f_hefferp form(parent, args);
        return QVariant(form.exec());
    });
}

}  // namespace qaltin::station
