#include "engine/core/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vendrel::core {

void returnFreeHeapPagesToSystem()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace vendrel::core
