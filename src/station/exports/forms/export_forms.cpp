#include "station/exports/forms/export_forms.h"

#include "station/exports/forms/f_sitedataexport.h"
#include "station/exports/forms/f_sitetoexcel.h"

#include "shell/form_registry.h"

namespace qaltin::station {

void register_export_forms()
{
    auto& registry = shell::form_registry::instance();
    registry.add(QStringLiteral("qev_sitedataexport"), [](QWidget* parent, const QVariantList& args) {
        f_sitedataexport form(parent, args);
        // The data sources could not be prepared: the dialog has said why and does not open.
        if (form.logic().kilepes == 0)
            form.exec();
    });
    registry.add(QStringLiteral("qev_sitetoexcel"), [](QWidget* parent, const QVariantList& args) {
        f_sitetoexcel form(parent, args);
        form.exec();
    });
}

}  // namespace qaltin::station
