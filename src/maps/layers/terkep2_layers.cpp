#include "maps/layers/terkep2_layers.h"

namespace qaltin::maps::layers {

layer_target target_of(terkep2_map& map)
{
    return layer_target{*map.canvas(), map.view, map.mapdir, [&map] { return map.interrupted(); }};
}

map_layers terkep2_layers(std::shared_ptr<picture_slots> pictures)
{
    map_layers layers;
    if (pictures)
        layers.pictures = {[pictures](terkep2_map& map) {
            layer_target t = target_of(map);
            (void)pictures->bmpmap_to_scr(t, map.mappicdir, map.mappiclist);  // the redraw asks again
        }};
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
