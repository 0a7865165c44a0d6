// The handlers of the price-information document: products with their weight bands, zone
// and km prices and extra services, and the provider's zones with their countries.

#include "postal/exchange/import/qav_import_handlers.h"

namespace qaltin::postal::import {

void register_price_handlers(qav_xml_handlers& /*h*/)
{
}

}  // namespace qaltin::postal::import
