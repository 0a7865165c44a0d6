/*
 * Connects form names in the shell's registry to functions that open the calculation forms. The
 * registered lambdas unpack the argument list and drop the openers' return values.
 */
#include "geodesy/forms/calc_forms.h"

#include "geodesy/forms/tavolsag_form.h"
#include "geodesy/forms/urh_aszamito_form.h"
#include "geodesy/forms/w_dbw_form.h"
#include "shell/form_registry.h"

#include "platform/ui/form_host.h"

namespace qaltin::geodesy {

namespace {

template <class Form>
Form* show_modeless(Form* form)
{
    // The form must be on the heap, as closing it deletes it; callers must not keep the returned
    // pointer past that.
    form->setAttribute(Qt::WA_DeleteOnClose);
    ui::show_form(form);
    return form;
}

}  // namespace

void register_calc_forms()
{
    shell::form_registry& forms = shell::form_registry::instance();
    forms.add(QStringLiteral("tavolsag"), [](QWidget* parent, const QVariantList& args) { open_tavolsag(parent, args); });
    forms.add(QStringLiteral("urh_aszamito"), [](QWidget* parent, const QVariantList&) { open_urh_aszamito(parent); });
    forms.add(QStringLiteral("w_dbw_atszamito"), [](QWidget* parent, const QVariantList& args) {
        // A missing value becomes an invalid QVariant and a missing unit becomes W, so an empty
        // argument list works.
        open_w_dbw_atszamito(parent, args.value(0), args.size() > 1 ? args.at(1).toString() : QStringLiteral("W"));
    });
}

bool open_tavolsag(QWidget* parent, const QVariantList& args)
{
    tavolsag_form form(args, parent);
    form.exec();
    return true;
}

QWidget* open_urh_aszamito(QWidget* parent)
{
    return show_modeless(new urh_aszamito_form(parent));
}

QWidget* open_w_dbw_atszamito(QWidget* parent, const QVariant& value, const QString& unit)
{
    return show_modeless(new w_dbw_form(value, unit, parent));
}

}  // namespace qaltin::geodesy
