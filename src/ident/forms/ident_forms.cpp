/*
 * Registers the identifier area's three forms by name, so that other code can open them through
 * the registry without knowing their classes.
 */
#include "ident/forms/ident_forms.h"

#include "ident/forms/qub_dolgozo_form.h"
#include "ident/forms/qub_kerelem_form.h"
#include "ident/forms/qub_partner_form.h"

#include "shell/form_registry.h"

#include "platform/ui/record_window.h"

namespace qaltin::ident {

void register_forms()
{
    ui::install_default_pick_list();
    auto& registry = shell::form_registry::instance();
    // A missing argument comes out of value() as an invalid QVariant, so a call without arguments
    // opens the form with no mode.
    registry.add_call(QStringLiteral("qub_partner"), [](QWidget* parent, const QVariantList& args) {
        return QVariant(open_qub_partner(parent, args.value(0), args.value(1)));
    });
    registry.add(QStringLiteral("qub_kerelem"), [](QWidget* parent, const QVariantList&) { (void)open_qub_kerelem(parent); });  // modeless: no key
    registry.add_call(QStringLiteral("qub_dolgozo"), [](QWidget* parent, const QVariantList& args) {
        return QVariant(open_qub_dolgozo(parent, args.value(0), args.value(1)));
    });
}

}  // namespace qaltin::ident
