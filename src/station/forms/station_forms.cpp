#include "station/forms/station_forms.h"

#include "station/antenna/forms/antenna_forms.h"
#include "station/batch/forms/batch_forms.h"
#include "station/dialogs/forms/dialog_forms.h"
#include "station/exports/forms/export_forms.h"
#include "station/exchange/forms/qev_xmladatcsere2.h"
#include "station/mapsel/forms/map_selection_window.h"
#include "station/picklists/forms/partner_lists.h"
#include "station/picklists/forms/qev_halozatsite_valasztolista.h"
#include "station/picklists/forms/qev_sitekapcsolat_valasztolista.h"
#include "station/picklists/forms/qev_premarker.h"
#include "station/picklists/forms/qev_valasztolista.h"
#include "station/registers/forms/berendezes_form.h"
#include "station/registers/forms/register_forms.h"
#include "station/registry/forms/qev_adatkarbantarto.h"
#include "station/reports/forms/report_forms.h"

namespace qaltin::station {

void register_forms()
{
    register_register_forms();
    // The registry's own pick lists take the plain list's place.
    picklists::register_pick_lists();
    picklists::register_halozatsite_list();
    picklists::register_sitekapcsolat_list();
    picklists::register_premarker();
    picklists::register_partner_lists();
    register_report_forms();
    register_antenna_forms();
    registry::register_registry_forms();
    register_batch_forms();
    register_dialog_forms();
    register_export_forms();
    exchange::register_exchange_forms();
    // The equipment register opens the antenna register for a new or a shown antenna.
    set_antenna_register_call(&qev_antenna_modal);
    // The registry's map button: its selection and the map window.
    mapsel::install_map_services();
}

}  // namespace qaltin::station
