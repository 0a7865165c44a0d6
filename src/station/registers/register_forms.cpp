/*
 * Makes the partner and equipment registers openable by name: the default pick lists are put in
 * place, then the form registry receives two factories that share one opening routine.
 */
#include "station/registers/register_forms.h"

#include "station/registers/berendezes_form.h"
#include "station/registers/partner_form.h"

#include "shell/form_registry.h"

namespace qaltin::station {

namespace {

template <class Form>
void open_modeless(QWidget* parent)
{
    auto* form = new Form(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (!form->opened()) {
        // A form that was not shown gets no closing by the user, so WA_DeleteOnClose alone would
        // leave it alive.
        form->deleteLater();
        return;
    }
    form->show();
}

}  // namespace

void register_register_forms()
{
    install_default_pick_lists();
    auto& registry = shell::form_registry::instance();
    registry.add(QStringLiteral("qev_partner"), [](QWidget* parent, const QVariantList&) { open_modeless<qev_partner>(parent); });
    registry.add(QStringLiteral("qev_berendezes"),
                 [](QWidget* parent, const QVariantList&) { open_modeless<qev_berendezes>(parent); });
}

}  // namespace qaltin::station
