#pragma once
// The layers the map windows draw on each redraw. The newer window: its pictures, then (after the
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

// The older set's layers, all switched by its settings `mapset`: the ticked picture groups
// in text cells of the canvas's font (each image read on each redraw; one that cannot be
// made ends the pass with "Sikertelen BMP kép létrehozás! Kilépek."), then the line layers,
// user contours, settlements with their signs and the grid.
map_layers terkep_layers();

}  // namespace qaltin::maps::layers
