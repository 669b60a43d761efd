#include "foundation/Memory.h"

#include <malloc.h>

namespace kv {

void returnLargeBuffersToSystem() {
#ifdef M_MMAP_THRESHOLD
    // A value set here stays: glibc no longer moves it.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace kv
