#include "postal/prices/forms/qav_ar_termek_list_forms.h"

#include "postal/prices/forms/qav_price_forms.h"

#include "shell/app_context.h"

namespace qaltin::postal {

namespace {

// The product window opens for a new or a stored product of the list's own provider.
qav_list_def termek_def(int cegid)
{
    qav_list_def d = qav_ar_termek_list_def();
    d.edit_call = [cegid](bool new_record, const QVariant& id) {
        return new_record ? QVariantList{QStringLiteral("NewRec"), cegid, 0} : QVariantList{QStringLiteral("ModRec"), cegid, id};
    };
    return d;
}

}  // namespace

qav_ar_termek_list_window::qav_ar_termek_list_window(int cegid, const QString& cegnev, QWidget* parent)
    : qav_list_window(termek_def(cegid), {qav_mode_normal, cegid}, parent)
{
    qav_provider_row(this, cegnev);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
}

void qav_ar_termek_list_run(int cegid, QWidget* parent)
{
    qav_provider_list_run<qav_ar_termek_list_window>(cegid, parent, &qav_ar_termek_list_prepare);
}

}  // namespace qaltin::postal
