/*
 * Calls the register functions of the postal form modules one after another; the two list modules
 * add callables to the form registry under a window's name. Until this has run, a lookup of those
 * names finds nothing: the served-area list then ignores its new button and takes a call to its
 * editor as "nothing saved". A new form module needs its include and its call here.
 */
#include "postal/forms/postal_forms.h"

#include "postal/base/forms/qav_ceg_forms.h"
#include "postal/base/forms/qav_irszam_forms.h"
#include "postal/base/forms/qav_telcsop_forms.h"
#include "postal/base/forms/qav_wizard_forms.h"
#include "postal/edit/forms/qav_element_edit_window.h"
#include "postal/edit/forms/qav_hal_allandohely_edit_window.h"
#include "postal/exchange/forms/qav_xml_export_window.h"
#include "postal/exchange/forms/qav_xml_import_window.h"
#include "postal/lists/forms/qav_element_list_forms.h"
#include "postal/lists/forms/qav_hal_telepules_forms.h"
#include "postal/prices/forms/qav_price_forms.h"
#include "postal/mobile/forms/qav_mobilposta_edit_window.h"
#include "postal/notices/forms/qav_hal_tajekoztatas_forms.h"

namespace qaltin::postal {

void register_forms()
{
    register_ceg_forms();
    register_irszam_forms();
    register_telcsop_forms();
    register_wizard_forms();
    register_element_list_forms();
    register_hal_telepules_forms();
    register_element_edit_forms();
    register_hal_allandohely_edit_form();
    register_xml_export_forms();
    register_xml_import_forms();
    register_price_forms();
    register_mobilposta_forms();
    register_notice_forms();
}

}  // namespace qaltin::postal
