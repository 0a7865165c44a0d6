/*
 * Enters two form openers in the registry by name: one leaves a heap-made dialog on the screen,
 * the other runs a stack-made one until it closes, and only if it opened.
 */
#include "station/reports/forms/report_forms.h"

#include "station/reports/forms/qev_csatornanev.h"
#include "station/reports/forms/qevrep_adatlapnyomtatas.h"

#include "shell/form_registry.h"

#include "platform/ui/form_host.h"

namespace qaltin::station {

void register_report_forms()
{
    auto& registry = shell::form_registry::instance();
    registry.add(QStringLiteral("qevrep_adatlapnyomtatas"), [](QWidget* parent, const QVariantList& args) {
        auto* form = new qevrep_adatlapnyomtatas(parent, args);
        // The dialog outlives this lambda, which keeps no pointer to it.
        form->setAttribute(Qt::WA_DeleteOnClose);
        ui::show_form(form);
    });
    registry.add(QStringLiteral("qev_csatornanev"), [](QWidget* parent, const QVariantList&) {
        qev_csatornanev form(parent);
        if (form.opened())
            form.exec();
    });
}

}  // namespace qaltin::station
