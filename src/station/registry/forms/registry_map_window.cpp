#include "station/registry/forms/registry_map_window.h"

#include "maps/map_opener.h"
#include "maps/terkep2_map.h"

namespace qaltin::station::registry {

namespace {

// The registry as the map's caller (it takes events) and the map as the registry holds it.
class terkep2_map_window : public map_window, public maps::function_caller {
public:
    explicit terkep2_map_window(handler events) : function_caller(std::move(events)) {}
    void open(const terkep_startparameter& start) { handle_ = maps::open_terkep2(this, &start); }

    bool is_open() const override { return handle_ && handle_->is_open(); }
    void bring_to_front() override
    {
        if (handle_)
            handle_->bring_to_front();
    }
    void clear_and_redraw() override
    {
        if (handle_)
            handle_->clear_and_redraw();
    }
    void close() override
    {
        if (handle_)
            handle_->closewindow();  // a veto keeps the map open, and is_open() says so
    }

private:
    std::unique_ptr<maps::map_handle> handle_;
};

}  // namespace

std::unique_ptr<map_window> open_terkep2_map(
    const terkep_startparameter& start,
    std::function<QVariant(const QString&, const QString&, double, double, double)> events)
{
    auto window = std::make_unique<terkep2_map_window>(std::move(events));
    window->open(start);
    return window;
}

}  // namespace qaltin::station::registry
