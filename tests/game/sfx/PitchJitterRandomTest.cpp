/*
 * Checks drawPitchJitterFraction against the minimal standard generator. Each call advances the
 * state as std::minstd_rand does, multiplying by 48271 modulo 2^31 - 1. It maps the state to 24
 * bits as (state - 1) / 127 and draws again when that exceeds 2^24 - 1. It returns the bits
 * divided by 2^24, a fraction in [0, 1).
 */
#include "game/sfx/PitchJitterRandom.h"

#include <gtest/gtest.h>

#include <random>

namespace vendrel::quoravel::sfx {
namespace {

// 2^24, the divisor that turns the 24 bits into a fraction.
constexpr float kTwoPow24 = 16777216.0f;

TEST(PitchJitterRandomTest, FirstDrawsFromTheStartingState)
{
    struct Step {
        uint32_t state;
        uint32_t bits;
    };
    const Step steps[] = {
        {48271u, 380u}, {182605794u, 1437840u}, {1291394886u, 10168463u}, {1914720637u, 15076540u},
        {2078669041u, 16367472u},
    };
    // Starting at 1, the first state is 48271, and its bits are (48271 - 1) / 127 = 380.
    uint32_t state = 1;
    for (const Step& step : steps) {
        const float c = drawPitchJitterFraction(state);
        EXPECT_EQ(state, step.state);
        EXPECT_EQ(c, static_cast<float>(step.bits) / kTwoPow24);
    }
}

TEST(PitchJitterRandomTest, FollowsTheMinimalStandardSequence)
{
    std::minstd_rand reference;
    uint32_t state = 1;
    for (int i = 0; i < 10000; ++i) {
        const float c = drawPitchJitterFraction(state);
        uint32_t expected = static_cast<uint32_t>(reference());
        // Skips the reference values that the draw rejects, so both sequences stay in step.
        while ((expected - 1) / 127 >= (1u << 24)) {
            expected = static_cast<uint32_t>(reference());
        }
        ASSERT_EQ(state, expected);
        ASSERT_GE(c, 0.0f);
        ASSERT_LT(c, 1.0f);
    }
}

TEST(PitchJitterRandomTest, StatesPastTwentyFourBitsAreDrawnAgain)
{
    // The next two states, 2147483646 and 2147435376, both map above 2^24 - 1.
    uint32_t state = 247665088u;
    const float c = drawPitchJitterFraction(state);
    EXPECT_EQ(state, 1964877853u);
    EXPECT_EQ(c, 15471479.0f / kTwoPow24);
}

TEST(PitchJitterRandomTest, StuckStateRestartsFromOne)
{
    // 0 and 2^31 - 1 are both 0 modulo 2^31 - 1 and would stay there under multiplication. The
    // draw restarts from 1, so the next state is 48271.
    for (uint32_t stuck : {0u, 2147483647u}) {
        uint32_t state = stuck;
        drawPitchJitterFraction(state);
        EXPECT_EQ(state, 48271u);
    }
}

} // namespace
} // namespace vendrel::quoravel::sfx
