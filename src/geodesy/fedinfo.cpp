#include "geodesy/fedinfo.h"

namespace qaltin::geodesy {

int fedinfo_to_fedmag(int code)
{
    struct threshold {
        int from;
        int height;
    };
    // From the highest down; the heights do not grow with the code.
    static constexpr threshold table[] = {{16384, 30}, {8192, 15}, {4096, 8}, {2048, 25},
                                          {1024, 15},  {512, 4},   {256, 1},  {128, 2}};
    for (const threshold& t : table)
        if (code >= t.from)
            return t.height;
    return 15;
}

}  // namespace qaltin::geodesy
