#pragma once
// The body of the price-information document: the provider's products ("termekek") with
// their weight bands, zone and distance prices and extra services, then its price zones
// ("zonak"), read from the postal database in stored order. The buffer goes to the file
// after each weight band and after a product or zone past 400 bytes. An extra service of
// the time-guarantee kind with a kind the document has no form for stops the run with a
// message. A value stored as -1 ("not given") is never written.

#include "postal/exchange/qav_xml_output.h"

#include "platform/db/database.h"

namespace qaltin::postal {

// "termekek" and then "zonak" of the provider `cegid`; each is left out when the provider has
// none. The run is failed on a read error, a failed write or an unknown time guarantee.
void xml_write_ar(qav_xml_run& run, const db::database& postal, qint64 cegid);

}  // namespace qaltin::postal
