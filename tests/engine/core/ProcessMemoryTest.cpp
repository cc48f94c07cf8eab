#include "engine/core/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vendrel::core {
namespace {

// Anonymous resident memory of this process in KiB, or -1.
[[maybe_unused]] long residentAnonymousKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("RssAnon:", 0) == 0) {
            return std::atol(line.c_str() + 8);
        }
    }
    return -1;
}

// Blocks below the C library's mapping threshold stay in its heap when freed; one block allocated last
// and kept keeps the heap's top from shrinking on its own. Only a trim hands their pages back.
TEST(ProcessMemory, FreedHeapBlocksLeaveResidentMemoryOnlyWhenReturned)
{
#if !defined(__GLIBC__) || defined(VENDREL_ADDRESS_SANITIZER)
    GTEST_SKIP() << "needs the C library's own allocator";
#else
    constexpr size_t kBlock = 64 * 1024;
    constexpr size_t kBlocks = 1024; // 64 MiB
    std::vector<void*> blocks;
    for (size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(std::malloc(kBlock));
        std::memset(blocks.back(), 1, kBlock);
    }
    void* keptOnTop = std::malloc(kBlock);
    std::memset(keptOnTop, 1, kBlock);
    for (void* block : blocks) {
        std::free(block);
    }
    const long freedButResident = residentAnonymousKiB();
    const unsigned long returnsBefore = freeHeapPageReturns();

    returnFreeHeapPagesToSystem();

    const long afterReturn = residentAnonymousKiB();
    std::free(keptOnTop);
    ASSERT_GT(freedButResident, 0);
    EXPECT_EQ(freeHeapPageReturns(), returnsBefore + 1);
    // Most of the 64 MiB goes; the margin allows for other threads' allocations meanwhile.
    EXPECT_LT(afterReturn, freedButResident - 48 * 1024) << freedButResident << " KiB before";
#endif
}

} // namespace
} // namespace vendrel::core
