/*
 * Checks how detail::forEachSlice cuts n items into contiguous [begin, end) slices, with the first
 * slice on the calling thread and never more than 8 slices. It also checks that
 * forEachSliceInParallel covers a frame-sized range exactly once. slicesOf records each slice's
 * range and thread, then sorts the records by begin so their order does not depend on which thread
 * finished first.
 */
#include "game/director/ParallelSlices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace director = vendrel::quoravel::director;

namespace {

struct Slice {
    uint64_t begin;
    uint64_t end;
    bool onCaller;
    bool operator==(const Slice&) const = default;
};

std::vector<Slice> slicesOf(uint64_t n, unsigned workers)
{
    std::mutex mutex;
    std::vector<Slice> slices;
    const std::thread::id caller = std::this_thread::get_id();
    director::detail::forEachSlice(n, workers, [&](uint64_t begin, uint64_t end) {
        // Callbacks run on several threads at once, so the shared vector is only touched under the
        // lock.
        const std::lock_guard lock(mutex);
        slices.push_back({begin, end, std::this_thread::get_id() == caller});
    });
    std::sort(slices.begin(), slices.end(), [](const Slice& a, const Slice& b) { return a.begin < b.begin; });
    return slices;
}

} // namespace

// Slice size is the item count over the slice count, rounded up. For 10 items and 4 workers that
// is 3, giving 0-3, 3-6, 6-9 and a short 9-10. For 100 items and 64 workers the range is cut as if
// for 8, giving 13 per slice.
TEST(ParallelSlices, ContiguousSlicesFirstOnTheCaller)
{
    const struct {
        uint64_t n;
        unsigned workers;
        std::vector<Slice> expected;
    } cases[] = {
        {0, 8, {}},
        {1, 8, {{0, 1, true}}},
        // Fewer items than workers: chunk 1, three slices, two threads.
        {3, 8, {{0, 1, true}, {1, 2, false}, {2, 3, false}}},
        {10, 4, {{0, 3, true}, {3, 6, false}, {6, 9, false}, {9, 10, false}}},
        {16, 4, {{0, 4, true}, {4, 8, false}, {8, 12, false}, {12, 16, false}}},
        {5, 1, {{0, 5, true}}},
        {9, 0, {{0, 9, true}}}, // no worker count reported: one slice
        {100, 64, {{0, 13, true}, {13, 26, false}, {26, 39, false}, {39, 52, false}, {52, 65, false},
                   {65, 78, false}, {78, 91, false}, {91, 100, false}}}, // never more than 8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slicesOf(c.n, c.workers), c.expected) << "n " << c.n << ", workers " << c.workers;
    }
}

TEST(ParallelSlices, EveryItemVisitedOnceAtFrameSize)
{
    // One byte counter per item of a 1920 x 1080 four-channel frame, plus 3 to make the total odd;
    // a double visit shows as 2.
    std::vector<uint8_t> visits(1920 * 1080 * 4 + 3, 0);
    director::forEachSliceInParallel(visits.size(), [&](uint64_t begin, uint64_t end) {
        for (uint64_t i = begin; i < end; ++i) {
            ++visits[i];
        }
    });
    EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), static_cast<std::ptrdiff_t>(visits.size()));
    EXPECT_GE(director::sliceWorkerCount(), 1u);
    EXPECT_LE(director::sliceWorkerCount(), 8u);
}
