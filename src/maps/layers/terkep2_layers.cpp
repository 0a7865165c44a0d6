#include "maps/layers/terkep2_layers.h"

namespace qaltin::maps::layers {

layer_target target_of(terkep2_map& map)
{
    return layer_target{*map.canvas(), map.view, map.mapdir, [&map] { return map.interrupted(); }};
}

map_layers terkep2_layers(picture_slots* pictures)
{
    (void)pictures;
    map_layers layers;
    layers.vectors = {
        [](terkep2_map& map) {
            layer_target t = target_of(map);
            (void)vmapdbc_to_scr(t);  // the redraw asks the interruption itself before the next layer
        },
        [](terkep2_map& map) {
            if (!map.citynameenable)
                return;
            layer_target t = target_of(map);
            (void)citydbf_to_scr(t, city_options{false, map.citynamelimit, 0});
        },
        [](terkep2_map& map) {
            if (!map.eovskalaenable)
                return;
            layer_target t = target_of(map);
            (void)eovhalo_to_scr(t);
        },
    };
    return layers;
}

}  // namespace qaltin::maps::layers
