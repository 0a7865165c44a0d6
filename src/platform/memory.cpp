#include "platform/memory.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qaltin::platform {

void keep_freed_memory()
{
#if defined(__GLIBC__)
    // Fixed thresholds also stop the heap from moving them on its own: blocks from 1 MB on
    // still come from the system directly and go back when freed.
    constexpr int kept = 8 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kept);
    mallopt(M_TOP_PAD, 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

}  // namespace qaltin::platform
