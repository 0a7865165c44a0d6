#pragma once
// Opening the map window `terkep2` for a caller, without the caller seeing a widget: the
// map's forms install the opener at start, and a caller holds the window through the
// handle it gets. When the handle goes (the caller goes away) the window closes with it.

#include "maps/map_caller.h"
#include "maps/terkep_startparameter.h"

#include <functional>
#include <memory>

namespace qaltin::maps {

class terkep2_map;

// An open map window as its caller holds it.
class map_handle {
public:
    virtual ~map_handle() = default;
    // While the window has not been released.
    virtual bool is_open() const = 0;
    virtual void bring_to_front() = 0;
    virtual void clear_and_redraw() = 0;
    // `closewindow`: false when the caller kept the window open.
    virtual bool closewindow() = 0;
    // The map itself (its frame, its canvas, its drawing requests); nullptr once released.
    virtual terkep2_map* map() = 0;
};

using terkep2_opener = std::function<std::unique_ptr<map_handle>(map_caller* caller, const terkep_startparameter* startop)>;
void set_terkep2_opener(terkep2_opener opener);
// The window opened for the caller (either may be nullptr); nullptr when no opener is
// installed.
std::unique_ptr<map_handle> open_terkep2(map_caller* caller, const terkep_startparameter* startop);

// The older two-window set `terkep` ("Térkép vezérlés" / "Térkép"), opened the same way:
// its caller hears every event; nullptr when no opener is installed.
void set_terkep_opener(terkep2_opener opener);
std::unique_ptr<map_handle> open_terkep(map_caller* caller, const terkep_startparameter* startop);

}  // namespace qaltin::maps
