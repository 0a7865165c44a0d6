#pragma once
// The layers the newer map window draws on each redraw: its pictures, then (after the
// caller's hook for the field-strength raster) the vector map database, the settlement
// names and the EOV grid, each as the window's switches say.

#include "maps/layers/pictures.h"
#include "maps/layers/vector_layers.h"
#include "maps/terkep2_map.h"

#include <memory>

namespace qaltin::maps::layers {

// What a layer draws on in the window `map`.
layer_target target_of(terkep2_map& map);

// `pictures`: the window's picture slots, kept as long as the window (nullptr: none).
map_layers terkep2_layers(std::shared_ptr<picture_slots> pictures);

}  // namespace qaltin::maps::layers
