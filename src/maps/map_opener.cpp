#include "maps/map_opener.h"

namespace qaltin::maps {

namespace {
terkep2_opener& installed()
{
    static terkep2_opener opener;
    return opener;
}
}  // namespace

void set_terkep2_opener(terkep2_opener opener)
{
    installed() = std::move(opener);
}

std::unique_ptr<map_handle> open_terkep2(map_caller* caller, const terkep_startparameter* startop)
{
    return installed() ? installed()(caller, startop) : nullptr;
}

}  // namespace qaltin::maps
