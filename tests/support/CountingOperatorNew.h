#pragma once

// Counts the heap allocations made through the global operator new while counting is switched on, so a
// test or benchmark can show that a hot path allocates nothing. Include it in exactly one source file
// of an executable: it replaces the global operators new and delete of the whole program. With
// AddressSanitizer the first `reportLimit` counted allocations print their stack.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(VENDREL_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#endif

namespace vendrel::test::heap {

inline std::atomic<bool> counting{false};
inline std::atomic<uint64_t> allocations{0};
inline std::atomic<uint64_t> reportLimit{0};

// Counting is off inside its scope (work of a collaborator that is not under test).
class Uncounted {
public:
    Uncounted() : previous(counting.exchange(false)) {}
    ~Uncounted() { counting = previous; }
    Uncounted(const Uncounted&) = delete;
    Uncounted& operator=(const Uncounted&) = delete;

private:
    bool previous;
};

inline void* allocate(std::size_t size, std::size_t alignment)
{
    static thread_local bool reporting = false;
    if (counting.load(std::memory_order_relaxed) && !reporting) {
        const uint64_t n = allocations.fetch_add(1, std::memory_order_relaxed);
        if (n < reportLimit.load(std::memory_order_relaxed)) {
            reporting = true;
            std::fprintf(stderr, "counted allocation %llu of %zu bytes:\n", static_cast<unsigned long long>(n + 1),
                         size);
#if defined(VENDREL_ADDRESS_SANITIZER)
            __sanitizer_print_stack_trace();
#endif
            reporting = false;
        }
    }
    if (size == 0) {
        size = 1;
    }
    return alignment > alignof(std::max_align_t)
               ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
               : std::malloc(size);
}

inline void* allocateOrThrow(std::size_t size, std::size_t alignment)
{
    if (void* p = allocate(size, alignment)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace vendrel::test::heap

void* operator new(std::size_t size) { return vendrel::test::heap::allocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return vendrel::test::heap::allocateOrThrow(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return vendrel::test::heap::allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return vendrel::test::heap::allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return vendrel::test::heap::allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return vendrel::test::heap::allocate(size, 0);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
