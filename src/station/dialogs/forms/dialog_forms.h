#pragma once
// The openers of the registry's editing dialogs, by their form names: the effective-height
// editor `qev_siteheff` and the composite antenna pattern `qev_antenna_szummakar`.

namespace qaltin::station {

void register_dialog_forms();

}  // namespace qaltin::station
