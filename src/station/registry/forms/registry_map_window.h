#pragma once
// The registry window's map: the map window `terkep2` as the registry reaches it, opened
// for the registry with its events going to the registry's handler.

#include "maps/map_caller.h"
#include "maps/map_opener.h"
#include "station/registry/registry_map.h"

namespace qaltin::station::registry {

// The registry as the map's caller (it takes events) and the map as the registry holds it.
// What draws on the map (the selection, from the map's "REFRESH_AFTER") reaches the map's
// frame, transforms and canvas through map().
class terkep2_map_window : public map_window, public maps::function_caller {
public:
    explicit terkep2_map_window(handler events) : function_caller(std::move(events)) {}
    void open(const terkep_startparameter& start);
    // The open map, nullptr once it has closed.
    maps::terkep2_map* map() const override { return handle_ ? handle_->map() : nullptr; }

    bool is_open() const override { return handle_ && handle_->is_open(); }
    void bring_to_front() override;
    void clear_and_redraw() override;
    void close() override;

private:
    std::unique_ptr<maps::map_handle> handle_;
};

// The maker of map_services::open_map over `terkep2`.
std::unique_ptr<map_window> open_terkep2_map(
    const terkep_startparameter& start,
    std::function<QVariant(const QString&, const QString&, double, double, double)> events);

}  // namespace qaltin::station::registry
