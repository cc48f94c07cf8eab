#pragma once

// Handing freed memory back to the system.

namespace vendrel::core {

// Hands the pages of freed heap blocks back to the system. The C library keeps what a burst of loads
// freed (decoded images, parsed files) resident for reuse, in every worker thread's arena; after a
// burst that reuse does not come. Costs a walk over the heap: call it after loading, not per frame.
// Does nothing where the C library offers no such call.
void returnFreeHeapPagesToSystem();

// How many times returnFreeHeapPagesToSystem has run in this process.
unsigned long freeHeapPageReturns();

} // namespace vendrel::core
