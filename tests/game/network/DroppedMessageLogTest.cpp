/*
 * Checks the per-type rate limit of DroppedMessageLog. The first drop of a type writes one WARN,
 * and later drops of that type inside five seconds are only counted. The next line then reports
 * the drops since the previous line, itself included. The clock is a lambda over a local time
 * point, so every step sets the exact time before calling drop, which returns whether it wrote a
 * line.
 */
#include "game/network/DroppedMessageLog.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace vendrel::quoravel::network {
namespace {

using namespace std::chrono_literals;

struct DropStep {
    std::chrono::milliseconds at;
    unsigned type;
    bool logs;
    const char* line; // expected WARN text when logs
};

TEST(DroppedMessageLog, OneLinePerTypeEveryFiveSecondsWithTheCountSinceTheLastLine) {
    std::chrono::steady_clock::time_point now{};
    DroppedMessageLog dropped("NetworkSystem", [&] { return now; });
    const DropStep steps[] = {
        {0ms, 14, true, "NetworkSystem: bad 14 (1 dropped since the last line)"},
        {1ms, 14, false, nullptr},
        {2000ms, 14, false, nullptr},
        {2001ms, 3, true, "NetworkSystem: bad 3 (1 dropped since the last line)"}, // its own type, its own line
        {4999ms, 14, false, nullptr},
        {5000ms, 14, true, "NetworkSystem: bad 14 (4 dropped since the last line)"},
        {5001ms, DroppedMessageLog::kShortMessage, true, "NetworkSystem: bad 256 (1 dropped since the last line)"},
        {9999ms, 14, false, nullptr},
        {30000ms, 14, true, "NetworkSystem: bad 14 (2 dropped since the last line)"},
        {30000ms, 3, true, "NetworkSystem: bad 3 (1 dropped since the last line)"},
    };
    for (const DropStep& step : steps) {
        SCOPED_TRACE(std::to_string(step.at.count()) + " ms, type " + std::to_string(step.type));
        // Times are absolute offsets from zero. Type 14 logged at 0 ms, so 4999 ms is silent and
        // 5000 ms logs 4, counting the drops at 1, 2000, 4999 and 5000 ms.
        now = std::chrono::steady_clock::time_point{} + step.at;
        test::LogCapture log;
        EXPECT_EQ(dropped.drop(step.type, "bad " + std::to_string(step.type)), step.logs);
        EXPECT_EQ(log.count("[WARN]"), step.logs ? 1 : 0);
        if (step.logs) {
            EXPECT_TRUE(log.hasWarn(step.line)) << log.all();
        }
    }
}

TEST(DroppedMessageLog, AFloodOfOneSecondLogsOneLine) {
    std::chrono::steady_clock::time_point now{};
    DroppedMessageLog dropped("LiveAuthNetworkClient", [&] { return now; });
    test::LogCapture log;
    for (int i = 0; i < 10000; ++i) {
        now += 100us;
        dropped.drop(200, "ignored message type 200");
    }
    EXPECT_EQ(log.count("LiveAuthNetworkClient: ignored message type 200"), 1);
    // The one line was written at the first drop, 100 us in. The last drop lands at 1 s, still
    // inside the window, so the other 9,999 are only counted.
    EXPECT_EQ(dropped.pending(200), 9999u);
}

} // namespace
} // namespace vendrel::quoravel::network
