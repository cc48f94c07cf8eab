#include "engine/core/ProcessMemory.h"

// A standard header first: __GLIBC__ is defined only once one has been included.
#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vendrel::core {

namespace {
std::atomic<unsigned long> returns{0};
} // namespace

void returnFreeHeapPagesToSystem()
{
    returns.fetch_add(1, std::memory_order_relaxed);
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

unsigned long freeHeapPageReturns() { return returns.load(std::memory_order_relaxed); }

} // namespace vendrel::core
