/*
 * Puts together the drawing steps of the two map windows as lists of functions, pictures apart
 * from vectors. A step gets the map when it is called, reads the map's settings at that moment and
 * draws through a fresh target made by `target_of`. Steps drop the result of the drawing they
 * call, since the redraw checks for interruption itself.
 */
#include "maps/layers/terkep2_layers.h"

#include "platform/message.h"

namespace qaltin::maps::layers {

// The stop function holds a reference to the map, so a target must not outlive it; the steps keep
// theirs on the stack.
layer_target target_of(terkep2_map& map)
{
    return layer_target{*map.canvas(), map.view, map.mapdir, [&map] { return map.interrupted(); }};
}

map_layers terkep2_layers(std::shared_ptr<picture_slots> pictures)
{
    map_layers layers;
    // Without picture slots the picture list stays empty. Otherwise the step shares ownership,
    // which keeps the slots alive as long as the returned layers.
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

map_layers terkep_layers()
{
    map_layers layers;
    layers.pictures = {[](terkep2_map& map) {
        if (map.mapset.mappichdbf != 1)
            return;
        layer_target t = target_of(map);
        const std::optional<QList<picture_row>> catalogue = read_mappich(map.mappicdir);
        if (!catalogue)
            return;
        const QSizeF cell(t.canvas.average_char_width(), t.canvas.text_ascent() * 1.25);
        for (const cell_picture& p : older_pictures(*catalogue, map.mapset.bmpview, map.mappicdir, map.view, cell,
                                                    QSizeF(map.size()))) {
            // Asked before the file is loaded, so an interrupted redraw does not wait for another
            // image.
            if (t.stop())
                return;
            const QImage image(p.path);
            // One unreadable picture ends the whole step: those drawn before it stay, and the ones
            // after it are left out.
            if (image.isNull()) {
                ui::message(QStringLiteral("Sikertelen BMP kép létrehozás! Kilépek.") + QStringLiteral("\r\n") + unreadable_picture(p.path),
                            ui::msg_warning, QStringLiteral("Figyelem"));
                return;
            }
            t.canvas.picture(p.box, image);
        }
    }};
    layers.vectors = {[](terkep2_map& map) {
        layer_target t = target_of(map);
        (void)terkep_vector_layers(t, map.mapset, map.size().width());  // the redraw asks the interruption itself
    }};
    return layers;
}

}  // namespace qaltin::maps::layers
