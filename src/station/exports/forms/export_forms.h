#pragma once
// The openers of the station exports' dialogs, by their form names.

namespace qaltin::station {

void register_export_forms();

}  // namespace qaltin::station
