#include "engine/systems/hud/StartupLoadTasks.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using vendrel::systems::hud::runStartupLoads;

// A task that throws ends the step: its exception leaves the call unlogged, the results before it
// were taken, and no task outlives the call.
TEST(StartupLoadTasks, AThrowingTaskLeavesTheCallOnceEveryTaskHasEnded)
{
    vendrel::test::LogCapture log;
    const std::vector<std::string> names = {"a", "broken", "c", "d", "e"};
    std::atomic<int> finished = 0;
    std::vector<std::string> taken;
    try {
        runStartupLoads(
            names,
            [&finished](const std::string& name) {
                return [&finished, name] {
                    if (name == "broken") {
                        throw std::runtime_error("decoder blew up");
                    }
                    ++finished;
                    return std::pair{name, static_cast<int>(name[0])};
                };
            },
            [&](size_t i, const std::pair<std::string, int>& result) {
                EXPECT_EQ(result.first, names[i]) << "each result names its load";
                EXPECT_EQ(result.second, names[i][0]);
                taken.push_back(result.first);
            });
        ADD_FAILURE() << "the task's exception was swallowed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "decoder blew up");
    }
    EXPECT_EQ(finished.load(), 4) << "every other task ran to its end before the call was left";
    EXPECT_EQ(taken, std::vector<std::string>{"a"});
    EXPECT_EQ(log.all(), "");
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
    runStartupLoads(
        names,
        [&](const std::string&) {
            return [&] {
                std::unique_lock lock(mutex);
                if (++started == kLoads) {
                    allStarted.notify_all();
                }
                return allStarted.wait_until(lock, deadline, [&] { return started == kLoads; });
            };
        },
        [&](size_t i, bool together) {
            EXPECT_TRUE(together) << i;
            order.push_back(i);
        });
    ASSERT_EQ(order.size(), size_t{kLoads});
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i], i);
    }
}

} // namespace
