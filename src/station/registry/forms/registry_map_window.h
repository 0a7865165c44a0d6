#pragma once
// The registry window's map: the map window `terkep2` as the registry reaches it, opened
// for the registry with its events going to the registry's handler.

#include "station/registry/registry_map.h"

namespace qaltin::station::registry {

// The maker of map_services::open_map over `terkep2`.
std::unique_ptr<map_window> open_terkep2_map(
    const terkep_startparameter& start,
    std::function<QVariant(const QString&, const QString&, double, double, double)> events);

}  // namespace qaltin::station::registry
