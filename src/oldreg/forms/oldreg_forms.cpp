/*
 * Fills the routine library first and then the form registry, so that the old registries' windows
 * can be opened by name. Two maintenance windows and a pick list are added here directly; the rest
 * come in through the register functions called after them.
 */
#include "oldreg/forms/oldreg_forms.h"

#include "oldreg/channels/forms/csatnev_karbantarto.h"
#include "oldreg/codepage/forms/cpconvert_dbf_form.h"
#include "oldreg/free_tables.h"
#include "oldreg/microwave/exchange/forms/mikro_floppyio.h"
#include "oldreg/microwave/forms/fmikro.h"
#include "oldreg/microwave/reports/forms/mikro_adatlapnyomtatas.h"
#include "oldreg/urh/forms/furh.h"
#include "oldreg/urh/forms/urh_dialogs.h"
#include "oldreg/urh/reports/forms/urh_adatlapnyomtatas.h"
#include "oldreg/vhfuhf/exchange/forms/urh_floppyio.h"
#include "oldreg/vhfuhf/msdos_import/forms/urh_dbf_konvertalo_form.h"
#include "shell/form_registry.h"

namespace qaltin::oldreg {

void register_forms()
{
    register_routines();
    auto& forms = shell::form_registry::instance();
    forms.add(QStringLiteral("urh_karbantarto"), open_urh_karbantarto);
    forms.add(QStringLiteral("mikrokarbantarto"), open_mikrokarbantarto);
    // The pick list is registered as a call because it takes an argument and hands back a value.
    // With an empty argument list, args.value(0) is an invalid variant and the form gets an empty
    // string.
    forms.add_call(QStringLiteral("urh_valasztolista"), [](QWidget* parent, const QVariantList& args) {
        return QVariant(open_urh_valasztolista(parent, args.value(0).toString()));
    });
    register_exchange_forms();
    register_codepage_forms();
    register_msdos_import_forms();
    register_mikro_exchange_forms();
    register_channel_forms();
    register_mikro_report_forms();
    register_urh_report_forms();
}

}  // namespace qaltin::oldreg
