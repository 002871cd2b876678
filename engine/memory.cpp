#include "engine/memory.hpp"

#include <cstdlib>  // defines __GLIBC__ with the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <mutex>

namespace eng {

void tuneAllocator() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        // A fixed threshold: glibc would otherwise raise it to the size of the largest block freed
        // (up to 32 MB), after which every picture's pixels land in the heap and stay there.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        // The decode worker, the audio thread and the GL driver's threads share one more heap
        // instead of one each.
        mallopt(M_ARENA_MAX, 2);
    });
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace eng
