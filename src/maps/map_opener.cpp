/*
 * Keeps two openers for the whole process, one for each window set, and hands an open request to
 * the matching one with both pointers unchanged.
 */
#include "maps/map_opener.h"

namespace qaltin::maps {

namespace {
terkep2_opener& installed()
{
    // Constructed on first use, so setting it during static initialisation already finds a live
    // object.
    static terkep2_opener opener;
    return opener;
}

terkep2_opener& installed_older()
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

void set_terkep_opener(terkep2_opener opener)
{
    installed_older() = std::move(opener);
}

std::unique_ptr<map_handle> open_terkep(map_caller* caller, const terkep_startparameter* startop)
{
    return installed_older() ? installed_older()(caller, startop) : nullptr;
}

}  // namespace qaltin::maps
