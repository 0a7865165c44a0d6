/*
 * Ties the antenna window into the program: one function sets up its pick lists and captions and
 * registers it for opening by name, the other runs it modally.
 */
#include "station/antenna/forms/antenna_forms.h"

#include "station/antenna/forms/antenna_form.h"

#include "shell/form_registry.h"
#include "station/picklists/pick_list_model.h"

namespace qaltin::station {

void register_antenna_forms()
{
    install_default_pick_lists();
    picklists::set_field_captions(QStringLiteral("antenna"), antenna_field_captions());
    // The argument list is ignored, so the window gets the constructor's empty mode and id.
    shell::form_registry::instance().add(QStringLiteral("qev_antenna"), [](QWidget* parent, const QVariantList&) {
        show_modeless(new qev_antenna(parent));
    });
}

qint64 qev_antenna_modal(QWidget* parent, const QString& mode, qint64 antid)
{
    qev_antenna form(parent, mode, antid);
    return run_modal(form);
}

}  // namespace qaltin::station
