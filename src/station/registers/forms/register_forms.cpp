/*
 * Gives the pick lists their field captions and enters the two register windows in the form
 * registry, each under its own name.
 */
#include "station/registers/forms/register_forms.h"

#include "station/registers/forms/berendezes_form.h"
#include "station/registers/forms/partner_form.h"

#include "shell/form_registry.h"
#include "station/picklists/pick_list_model.h"

namespace qaltin::station {

void register_register_forms()
{
    install_default_pick_lists();
    picklists::set_field_captions(QStringLiteral("berendezes"), berendezes_field_captions());
    picklists::set_field_captions(QStringLiteral("partner"), partner_field_captions());
    auto& registry = shell::form_registry::instance();
    // The argument list is ignored: both windows are built from the parent alone, so their other
    // constructor parameters keep their defaults.
    registry.add(QStringLiteral("qev_partner"),
                 [](QWidget* parent, const QVariantList&) { show_modeless(new qev_partner(parent)); });
    registry.add(QStringLiteral("qev_berendezes"),
                 [](QWidget* parent, const QVariantList&) { show_modeless(new qev_berendezes(parent)); });
}

}  // namespace qaltin::station
