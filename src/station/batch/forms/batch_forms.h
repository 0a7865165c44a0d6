#pragma once
// The openers of the batch tools' dialogs, by their form names.

namespace qaltin::station {

void register_batch_forms();

}  // namespace qaltin::station
