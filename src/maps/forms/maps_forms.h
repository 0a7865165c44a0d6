#pragma once
// The one place where the map area's forms are registered: the map window "terkep2" (with
// its opener for callers), the settings dialogs "terkep2_setup" and "terkep_setup" and the
// legend window "eclr_scx".

namespace qaltin::maps {

void register_forms();

}  // namespace qaltin::maps
