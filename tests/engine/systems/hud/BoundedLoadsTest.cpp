/*
 * Checks runBoundedLoads, which runs one load task per name under a concurrency bound and returns
 * the number of failed loads. It passes each result, by index, to a sink as an optional. The first
 * test makes one task throw. It expects the count to be 1, that item's sink call to receive an
 * empty optional, an error logged with the set name, item name and exception text, and all other
 * items to load. The second test runs twenty sleeping tasks under a bound of three and records the
 * peak number running at once.
 */
#include "engine/systems/hud/BoundedLoads.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using vendrel::systems::hud::runBoundedLoads;

TEST(BoundedLoads, AThrowingTaskCountsAsOneFailedLoadAndTheOthersLoad)
{
    vendrel::test::LogCapture log;
    const std::vector<std::string> names = {"a", "broken", "c", "d", "e"};
    std::vector<int> taken(names.size(), -1);
    const size_t failed = runBoundedLoads<int>(
        "HudTextBatchSet", names, 2,
        [](const std::string& name) {
            if (name == "broken") {
                throw std::runtime_error("decoder blew up");
            }
            return static_cast<int>(name[0]);
        },
        [&](size_t i, std::optional<int> result) { taken[i] = result.value_or(0); });
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(taken, (std::vector<int>{'a', 0, 'c', 'd', 'e'}));
    EXPECT_TRUE(log.hasError("HudTextBatchSet: loading broken failed on its worker task (decoder blew up)"));
}

TEST(BoundedLoads, NoMoreThanTheBoundRunAtOnce)
{
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    const std::vector<std::string> names(20, "icon");
    size_t taken = 0;
    const size_t failed = runBoundedLoads<bool>(
        "IconSpriteSet", names, 3,
        [&](const std::string&) {
            const int now = ++running;
            int seen = peak.load();
            // The compare-exchange raises peak only while now is larger. On failure, seen is
            // reloaded, so a racing task can never lower the recorded peak.
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            // The sleep keeps tasks overlapping long enough for the bound to be reached and
            // measured.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            --running;
            return true;
        },
        [&](size_t, std::optional<bool> ok) { taken += ok.value_or(false) ? 1 : 0; });
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(taken, 20u);
    EXPECT_LE(peak.load(), 3);
    EXPECT_GE(peak.load(), 1);
}

} // namespace
