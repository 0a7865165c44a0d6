/*
 * Holds one map through its handle and passes front, redraw and close calls on to it; without a
 * handle they do nothing. Closing keeps the handle, so is_open() has to ask the map.
 */
#include "station/registry/forms/registry_map_window.h"

#include "maps/terkep2_map.h"

namespace qaltin::station::registry {

void terkep2_map_window::open(const terkep_startparameter& start)
{
    handle_ = maps::open_terkep2(this, &start);
}

void terkep2_map_window::bring_to_front()
{
    if (handle_)
        handle_->bring_to_front();
}

void terkep2_map_window::clear_and_redraw()
{
    if (handle_)
        handle_->clear_and_redraw();
}

void terkep2_map_window::close()
{
    if (handle_)
        handle_->closewindow();  // a veto keeps the map open, and is_open() says so
}

std::unique_ptr<map_window> open_terkep2_map(
    const terkep_startparameter& start,
    std::function<QVariant(const QString&, const QString&, double, double, double)> events)
{
    // The map gets this object's address as its caller, so the window needs its lasting place
    // before open().
    auto window = std::make_unique<terkep2_map_window>(std::move(events));
    window->open(start);
    return window;
}

}  // namespace qaltin::station::registry
