#include "foundation/Memory.h"

#include <malloc.h>

namespace kv {

void setUpProcessAllocator() {
    // A value set here stays: glibc no longer moves either of them.
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
#ifdef M_TRIM_THRESHOLD
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
#endif
}

}  // namespace kv
