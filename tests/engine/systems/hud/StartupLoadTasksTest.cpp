#include "engine/systems/hud/StartupLoadTasks.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using vendrel::systems::hud::runStartupLoads;

TEST(StartupLoadTasks, AThrowingTaskCountsAsOneFailedLoadAndTheOthersLoad)
{
    vendrel::test::LogCapture log;
    const std::vector<std::string> names = {"a", "broken", "c", "d", "e"};
    std::vector<int> taken(names.size(), -1);
    std::vector<std::string> takenNames(names.size());
    const size_t failed = runStartupLoads(
        "HudTextBatchSet", names,
        [](const std::string& name) {
            return [name] {
                if (name == "broken") {
                    throw std::runtime_error("decoder blew up");
                }
                return std::pair{name, static_cast<int>(name[0])};
            };
        },
        [&](size_t i, std::optional<std::pair<std::string, int>> result) {
            if (result) {
                takenNames[i] = result->first;
                taken[i] = result->second;
            }
        });
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(taken, (std::vector<int>{'a', -1, 'c', 'd', 'e'}));
    EXPECT_EQ(takenNames, (std::vector<std::string>{"a", "", "c", "d", "e"})) << "each result names its load";
    EXPECT_TRUE(log.hasError("HudTextBatchSet: loading broken failed on its worker task (decoder blew up)"));
}

// As many loads as an icon set has sprites: each waits until all have started, which only happens
// when none waits for another to finish first. Results still arrive in name order.
TEST(StartupLoadTasks, EveryLoadOfAStepRunsAtOnce)
{
    constexpr int kLoads = 54;
    std::mutex mutex;
    std::condition_variable allStarted;
    int started = 0;
    const std::vector<std::string> names(kLoads, "icon");
    std::vector<size_t> order;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const size_t failed = runStartupLoads(
        "IconSpriteSet", names,
        [&](const std::string&) {
            return [&] {
                std::unique_lock lock(mutex);
                if (++started == kLoads) {
                    allStarted.notify_all();
                }
                return allStarted.wait_until(lock, deadline, [&] { return started == kLoads; });
            };
        },
        [&](size_t i, std::optional<bool> together) {
            EXPECT_TRUE(together.value_or(false)) << i;
            order.push_back(i);
        });
    EXPECT_EQ(failed, 0u);
    ASSERT_EQ(order.size(), size_t{kLoads});
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i], i);
    }
}

} // namespace
