/*
 * Tests the 15-bit effect random generator and EnvironmentSystem. The system advances the time of
 * day on a 30 s cycle, rolls the weather every 5 s from that generator, runs rain and lightning,
 * reacts to debug keys and a clear request, and accepts server syncs. Because rolls draw from the
 * shared, seedable generator, tests pick seeds whose first draw falls on either side of 0.8. They
 * detect whether any roll happened by comparing the next draw with one taken in advance from the
 * same seed. Each test reads both the system's own fields and its published state, which the
 * weather limit caps.
 */
#include "engine/systems/EffectRandom.h"
#include "game/effects/EnvironmentSystem.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using vendrel::platform::InputState;
using vendrel::systems::EnvironmentSystem;
using vendrel::systems::effectRand;
using vendrel::systems::seedEffectRandom;
using vendrel::test::LogCapture;

// One frame at 60 Hz.
constexpr float kFrame = 1.0f / 60.0f;

// The first draw a seed gives, leaving the generator seeded with it again.
int firstDrawOf(uint32_t seed)
{
    seedEffectRandom(seed);
    const int first = effectRand();
    seedEffectRandom(seed);
    return first;
}

// A seed whose first draw, as a fraction, is at least 0.8 (wanted) or below it.
uint32_t seedWithFirstRoll(bool rain)
{
    for (uint32_t seed = 1;; ++seed) {
        seedEffectRandom(seed);
        const bool rolls = static_cast<float>(effectRand()) / 32767.0f >= 0.8f;
        if (rolls == rain) {
            return seed;
        }
    }
}

// Drives update at a fixed dt. clearRequest and input live in this struct across calls, so a held
// key stays held and the system can clear the request; the test at 390 checks that it does.
struct Frames {
    explicit Frames(EnvironmentSystem& environment, float limit = 1.0f) : environment(environment), limit(limit) {}

    EnvironmentSystem& environment;
    float limit;
    uint8_t clearRequest = 0;
    InputState input;

    void run(float seconds, float dt = kFrame)
    {
        // Frame count is rounded: 4.5 s at 1/60 s gives 270 frames, and 119.9 s at 0.1 s gives
        // 1199.
        const int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) {
            environment.update(dt, clearRequest, input, limit);
        }
    }
};

TEST(EffectRandomTest, FifteenBitGeneratorReplaysItsSeed)
{
    // The classic 15-bit linear congruential sequence for seed 1.
    seedEffectRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) {
        EXPECT_EQ(effectRand(), value);
    }
    seedEffectRandom(1337);
    const int a = effectRand();
    seedEffectRandom(1337);
    EXPECT_EQ(effectRand(), a);
    // Across many draws every value stays within 0..kEffectRandMax.
    for (int i = 0; i < 10000; ++i) {
        const int value = effectRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, vendrel::systems::kEffectRandMax);
    }
}

TEST(EnvironmentSystemTest, StartsAtQuarterDayClearSkyAndCyclesEveryThirtySeconds)
{
    EnvironmentSystem environment;
    EXPECT_EQ(environment.state.timeOfDay, 0.25f);
    EXPECT_EQ(environment.state.weatherLimit, 1.0f);
    // The first weather roll is due 5 s after construction.
    EXPECT_EQ(environment.nextRollSeconds, 5.0f);

    // Seeded low, so the roll at 5 s starts no rain.
    seedEffectRandom(seedWithFirstRoll(false));
    Frames frames(environment);
    frames.run(4.5f);
    // Time advances dt/30 per second of play: 4.5 s adds 0.15 to 0.25, giving 0.4.
    EXPECT_NEAR(environment.timeOfDay, 0.25f + 4.5f / 30.0f, 1e-4f);
    EXPECT_EQ(environment.state.timeOfDay, environment.timeOfDay);
    EXPECT_EQ(environment.weatherIntensity, 0.0f); // no roll yet: the target stays 0

    frames.run(30.0f);
    // Thirty more seconds add exactly one day, which wraps back to 0.4. The looser tolerance
    // allows for float drift over 1800 frames.
    EXPECT_NEAR(environment.timeOfDay, 0.25f + 4.5f / 30.0f, 1e-3f); // a full cycle later, wrapped
}

TEST(EnvironmentSystemTest, RollsEveryFiveSecondsAndRainsForThirtyOnAHighRoll)
{
    for (const bool rain : {false, true}) {
        SCOPED_TRACE(rain ? "high roll" : "low roll");
        const uint32_t seed = seedWithFirstRoll(rain);
        const float roll = static_cast<float>(firstDrawOf(seed)) / 32767.0f;
        EnvironmentSystem environment;
        Frames frames(environment);
        // One frame past 5 s, so the first roll has just happened.
        frames.run(5.0f + kFrame);
        // A high roll sets the target to 0.95 and starts rain; a low roll uses the roll's own
        // fraction as the target.
        EXPECT_FLOAT_EQ(environment.weatherTarget, rain ? 0.95f : roll);
        EXPECT_EQ(environment.raining, rain ? 1 : 0);
        if (rain) {
            // Rain lasts about 30 s from the roll.
            EXPECT_NEAR(environment.rainSecondsLeft, 30.0f, 0.05f);
            frames.run(20.0f);
            EXPECT_GT(environment.weatherIntensity, 0.9f); // drifts towards 0.95
            // The 20 s and 10.5 s runs together pass the 30 s of rain. The 0.6 tolerance on the
            // roll timer allows for the time run since rain ended.
            frames.run(10.5f);
            EXPECT_EQ(environment.raining, 0);
            EXPECT_NEAR(environment.nextRollSeconds, 5.0f, 0.6f);
        } else {
            // After a low roll the next roll is scheduled 5 s later.
            EXPECT_NEAR(environment.nextRollSeconds, 5.0f, 0.05f);
            frames.run(4.5f); // drifts towards the roll before the next one
            EXPECT_NEAR(environment.weatherIntensity, roll, 0.03f);
        }
    }
}

TEST(EnvironmentSystemTest, ClearRequestGivesNoonClearSkyAndNoRollForTwoMinutes)
{
    seedEffectRandom(seedWithFirstRoll(true));
    EnvironmentSystem environment;
    Frames frames(environment);
    // The high roll at 5 s has started rain by 8 s.
    frames.run(8.0f); // raining now
    ASSERT_EQ(environment.raining, 1);

    const uint32_t seed = 4242;
    // Taking the first draw also seeds the generator with 4242 for the frames that follow.
    const int nextDraw = firstDrawOf(seed);
    frames.clearRequest = 1;
    // One frame with the request sets noon, which that same frame then advances by kFrame/30.
    frames.run(kFrame);
    EXPECT_EQ(frames.clearRequest, 0);
    EXPECT_EQ(environment.raining, 0);
    EXPECT_NEAR(environment.timeOfDay, 0.5f + kFrame / 30.0f, 1e-6f);
    EXPECT_EQ(environment.weatherIntensity, 0.0f);
    EXPECT_EQ(environment.weatherTarget, 0.0f);
    EXPECT_EQ(environment.lightningFlash, 0.0f);
    EXPECT_EQ(environment.state.weatherIntensity, 0.0f);

    // 1199 frames of 0.1 s stay inside the 120 s hold. The next draw still equals nextDraw, so
    // nothing drew from the generator.
    frames.run(119.9f, 0.1f);
    EXPECT_EQ(environment.weatherIntensity, 0.0f);
    EXPECT_EQ(effectRand(), nextDraw) << "a roll drew from the generator within 120 s";

    // A fresh system with a roll due in 0.05 s and the same seed shows the check can fail: once it
    // rolls, the next draw differs.
    EnvironmentSystem later;
    later.nextRollSeconds = 0.05f;
    seedEffectRandom(seed);
    Frames again(later);
    again.run(0.1f);
    EXPECT_NE(effectRand(), nextDraw) << "the roll after the wait draws";
}

TEST(EnvironmentSystemTest, TownLimitCapsWhatOthersSeeAndHidesLightning)
{
    struct Case {
        float limit;
        bool flashShown;
    };
    // At a limit of 0.6 the published flash stays 0, while at 0.8 and 1.0 it is shown.
    for (const Case c : {Case{0.6f, false}, Case{0.8f, true}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.limit);
        seedEffectRandom(seedWithFirstRoll(true));
        EnvironmentSystem environment;
        Frames frames(environment, c.limit);
        float shownMax = 0.0f;
        float shownFlash = 0.0f;
        float ownFlash = 0.0f;
        float ownMax = 0.0f;
        // Thirty seconds of frames, starting with a high roll at 5 s, let the rain intensity climb
        // past 0.9.
        for (int i = 0; i < 60 * 30; ++i) {
            frames.run(kFrame);
            shownMax = std::max(shownMax, environment.state.weatherIntensity);
            shownFlash = std::max(shownFlash, environment.state.lightningFlash);
            ownFlash = std::max(ownFlash, environment.lightningFlash);
            ownMax = std::max(ownMax, environment.weatherIntensity);
            // On every frame the published intensity stays at or below the limit.
            ASSERT_LE(environment.state.weatherIntensity, c.limit);
        }
        EXPECT_GT(environment.weatherIntensity, 0.9f);
        EXPECT_EQ(ownFlash, 1.0f) << "lightning struck inside the system";
        // The published peak equals the system's own peak capped by the limit.
        EXPECT_FLOAT_EQ(shownMax, std::min(c.limit, ownMax));
        EXPECT_EQ(shownFlash, c.flashShown ? 1.0f : 0.0f);
    }
}

TEST(EnvironmentSystemTest, LightningFlashDecaysAndStrikesEightToTwentySecondsApart)
{
    seedEffectRandom(7);
    EnvironmentSystem environment;
    // A storm already underway with lightning due in 0.01 s, so the first frame strikes.
    environment.weatherIntensity = 0.95f;
    environment.weatherTarget = 0.95f;
    environment.raining = 1;
    environment.rainSecondsLeft = 1000.0f;
    environment.lightningTimer = 0.01f;
    Frames frames(environment);
    frames.run(kFrame);
    ASSERT_EQ(environment.lightningFlash, 1.0f);
    // The next strike is scheduled between 8 and 20 s later.
    EXPECT_GE(environment.lightningTimer, 8.0f);
    EXPECT_LE(environment.lightningTimer, 20.0f);
    frames.run(0.1f);
    // After 0.1 s the flash has fallen by 0.4, and by 0.3 s in total it is exactly 0.
    EXPECT_NEAR(environment.lightningFlash, 0.6f, 1e-3f);
    frames.run(0.2f);
    EXPECT_EQ(environment.lightningFlash, 0.0f);

    environment.weatherTarget = 0.5f;
    environment.raining = 0;
    environment.nextRollSeconds = 1000.0f;
    frames.run(5.0f);
    EXPECT_EQ(environment.lightningTimer, 4.0f); // calm weather holds the timer
}

TEST(EnvironmentSystemTest, HoldingTheLaterKeyForTwoSecondsAddsThreeTenthsWithFewLogLines)
{
    struct Case {
        bool serverDriven;
        float expectedDelta;
    };
    // Under a server sync only the key moves time, at 0.15 per second, so 2 s add 0.3. While
    // cycling, the 2 s of the normal cycle add another 2/30.
    for (const Case c : {Case{true, 0.3f}, Case{false, 0.3f + 2.0f / 30.0f}}) {
        SCOPED_TRACE(c.serverDriven ? "server-driven" : "cycling");
        seedEffectRandom(seedWithFirstRoll(false));
        EnvironmentSystem environment;
        if (c.serverDriven) {
            // The sync stops the cycle before the key is held.
            ASSERT_TRUE(environment.applyServerSync(0.25f, 0.0f, 0.0f, 1.0f));
        }
        Frames frames(environment);
        frames.input.keys[static_cast<unsigned char>(']')] = 1;
        LogCapture log;
        frames.run(2.0f);
        EXPECT_NEAR(environment.timeOfDay, 0.25f + c.expectedDelta, 1e-4f);
        // Holding a key for 120 frames logs the time only 6 or 7 times, not once per frame.
        const int lines = log.count("[Environment] timeOfDay=");
        EXPECT_GE(lines, 6);
        EXPECT_LE(lines, 7);
    }
}

TEST(EnvironmentSystemTest, DebugKeysWrapTimeClampWeatherAndHoldTheTarget)
{
    struct Case {
        char key;
        float time;
        float weather;
        float expectedTime;
        float expectedWeather;
    };
    // '[' and ']' move time by 0.15 per second and wrap past 0 or 1. ',' and '.' move weather by
    // 0.15 per second, clamped to [0,1]; for example 0.4 + 0.15 × 0.1 = 0.415.
    const Case cases[] = {
        {'[', 0.01f, 0.5f, 0.01f - 0.15f * 0.1f + 1.0f, 0.5f},
        {']', 0.995f, 0.5f, 0.995f + 0.015f - 1.0f, 0.5f},
        {',', 0.5f, 0.01f, 0.5f, 0.0f},
        {'.', 0.5f, 0.995f, 0.5f, 1.0f},
        {'.', 0.5f, 0.4f, 0.5f, 0.415f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EnvironmentSystem environment;
        ASSERT_TRUE(environment.applyServerSync(c.time, c.weather, 0.0f, 1.0f));
        Frames frames(environment);
        frames.input.keys[static_cast<unsigned char>(c.key)] = 1;
        frames.run(0.1f, 0.1f);
        EXPECT_NEAR(environment.timeOfDay, c.expectedTime, 1e-5f);
        EXPECT_NEAR(environment.weatherIntensity, c.expectedWeather, 1e-5f);
        // A weather key also sets the target to the new intensity, so drift does not pull it back.
        EXPECT_EQ(environment.weatherTarget, environment.weatherIntensity);
        EXPECT_EQ(environment.state.timeOfDay, environment.timeOfDay);
    }
}

TEST(EnvironmentSystemTest, DebugLogLineReadsExactly)
{
    EnvironmentSystem environment;
    ASSERT_TRUE(environment.applyServerSync(0.25f, 0.5f, 0.0f, 1.0f));
    Frames frames(environment);
    frames.input.keys[static_cast<unsigned char>('.')] = 1;
    LogCapture log;
    // With dt 0 nothing advances, so the logged values are exactly the synced ones.
    environment.update(0.0f, frames.clearRequest, frames.input, 1.0f);
    EXPECT_NE(log.out().find("] [INFO] [Environment] timeOfDay=0.250000 weatherIntensity=0.500000\n"),
              std::string::npos)
        << log.out();
    // One key frame gives exactly one log line.
    EXPECT_EQ(log.count("[Environment]"), 1);
}

TEST(EnvironmentSystemTest, ServerSyncStopsTheCycleAndTheRolls)
{
    const uint32_t seed = 99;
    const int nextDraw = firstDrawOf(seed);
    EnvironmentSystem environment;
    ASSERT_TRUE(environment.applyServerSync(0.3f, 0.2f, 0.0f, 1.0f));
    EXPECT_EQ(environment.serverDriven, 1);
    Frames frames(environment);
    // 600 frames of 0.1 s leave time and weather at the synced values.
    frames.run(60.0f, 0.1f);
    EXPECT_EQ(environment.timeOfDay, 0.3f);
    EXPECT_EQ(environment.weatherIntensity, 0.2f);
    EXPECT_EQ(environment.state.timeOfDay, 0.3f);
    // No weather roll drew from the generator.
    EXPECT_EQ(effectRand(), nextDraw);

    // Only the clear request and the keys still change it.
    frames.clearRequest = 1;
    frames.run(1.0f, 0.1f);
    // The clear request still sets noon, and with the cycle stopped the time stays at exactly 0.5
    // for the rest of the second.
    EXPECT_EQ(environment.timeOfDay, 0.5f);
}

TEST(EnvironmentSystemTest, ServerSyncDropsNonFiniteValuesAndClampsTheRest)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float time, weather, flash, limit;
        bool accepted;
        float time2, weather2, flash2;       // the system's values afterwards
        float shownWeather, shownFlash;      // its state's
    };
    // Any non-finite argument rejects the whole sync and leaves the defaults: time 0.25 and
    // weather 0. Finite values are clamped to [0,1], so 1.7 becomes 1.0 rather than wrapping. The
    // published weather is capped by the limit, and the published flash shows at limit 0.8 but not
    // at 0.5.
    const Case cases[] = {
        {nan, 0.5f, 0.0f, 1.0f, false, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f},
        {0.5f, inf, 0.0f, 1.0f, false, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f},
        {0.5f, 0.5f, -inf, 1.0f, false, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f},
        {1.7f, -0.5f, 3.0f, 1.0f, true, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f},
        {0.4f, 0.9f, 1.0f, 0.5f, true, 0.4f, 0.9f, 1.0f, 0.5f, 0.0f},
        {0.4f, 0.9f, 0.7f, 0.8f, true, 0.4f, 0.9f, 0.7f, 0.8f, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.time << " " << c.weather << " " << c.flash << " " << c.limit);
        EnvironmentSystem environment;
        LogCapture log;
        EXPECT_EQ(environment.applyServerSync(c.time, c.weather, c.flash, c.limit), c.accepted);
        EXPECT_EQ(environment.serverDriven, c.accepted ? 1 : 0);
        EXPECT_EQ(environment.timeOfDay, c.time2);
        EXPECT_EQ(environment.weatherIntensity, c.weather2);
        EXPECT_EQ(environment.lightningFlash, c.flash2);
        EXPECT_EQ(environment.state.weatherIntensity, c.shownWeather);
        EXPECT_EQ(environment.state.lightningFlash, c.shownFlash);
    }
}

TEST(EnvironmentSystemSyncLogTest, DroppedSyncsLogFewLinesWithTheirCount)
{
    EnvironmentSystem environment;
    LogCapture log;
    for (int i = 0; i < 1000; ++i) {
        environment.applyServerSync(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f);
    }
    // The first drop of the process, then at powers of two: at most 11 lines for 1000 drops.
    EXPECT_TRUE(log.hasWarn("EnvironmentSystem: dropped an environment sync holding a value that is not finite"));
    EXPECT_LE(log.count("EnvironmentSystem: dropped"), 11);
    EXPECT_GE(log.count("EnvironmentSystem: dropped"), 7);
    // No sync of NaN values is accepted.
    EXPECT_EQ(environment.serverDriven, 0);
}

} // namespace
