#pragma once
// The mobile-post route list's query `q_qav_hal_mobilposta_fulllist`: one row per stop of every
// route of a provider's mobile-post network entry (element type "4") in one category, with the
// stop's settlement, the route's operating post office and number, the stop's stay address,
// and the route id. A route without stops gives one row with empty stop columns, a network
// entry without routes one row of nulls. It is a member of the element lists of its own
// design, since the shared one gives one row per element.

#include "postal/lists/qav_element_query.h"

namespace qaltin::postal {

// The route list's member: its query, work table `ew_hmobposlist` and list window.
const qav_element_member& qav_hal_mobilposta_member();

// The member of an element list's type: one of the seven, or the route list's for "4".
const qav_element_member* qav_element_list_member(const QString& code);

// Fills the route list's work table structure, SELECT, condition, order and id column.
bool qav_hal_mobilposta_query_def(qav_list_def& def);

}  // namespace qaltin::postal
