#pragma once

// The random draws of the visual effects, so a given seed replays the same effects. Each call draws
// exactly one value.
//
// Two sources: the older helpers below draw from the C library's rand(); the `effectRand` family is the
// game's own 15-bit generator, identical on every platform, which new effect code uses.

#include <cstdint>
#include <cstdlib>

namespace vendrel::systems {

// [0, 1]. Divides by RAND_MAX rather than a fixed 32767: glibc's rand() reaches 2^31 - 1.
inline float randomFraction()
{
    return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
}

// 0.00 to 0.99 in steps of 0.01.
inline float randomPercent()
{
    return static_cast<float>(std::rand() % 100) / 100.0f;
}

// A whole number of degrees, 0 to 359, in radians (with the effects' own 3.14159).
inline float randomDegreeAngle()
{
    return static_cast<float>(std::rand() % 360) * 3.14159f / 180.0f;
}

// Largest value effectRand() returns.
inline constexpr int kEffectRandMax = 32767;

namespace detail {
// One process-wide state, game thread only. Starts as if seeded with 1337, the game's start-up seed.
inline uint32_t& effectRandomState()
{
    static uint32_t state = 1337;
    return state;
}
} // namespace detail

inline void seedEffectRandom(uint32_t seed)
{
    detail::effectRandomState() = seed;
}

// 0 to 32767: a linear congruential generator (multiplier 214013, increment 2531011, modulus 2^32)
// giving bits 16 to 30 of the new state.
inline int effectRand()
{
    uint32_t& state = detail::effectRandomState();
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
}

// effectRand() / 32767: [0, 1].
inline float effectRandFraction()
{
    return static_cast<float>(effectRand()) / static_cast<float>(kEffectRandMax);
}

// (effectRand() mod 100) / 100: 0.00 to 0.99.
inline float effectRandPercent()
{
    return static_cast<float>(effectRand() % 100) / 100.0f;
}

// (effectRand() mod 360) whole degrees, in radians with the effects' own 3.14159.
inline float effectRandDegreeAngle()
{
    return static_cast<float>(effectRand() % 360) * 3.14159f / 180.0f;
}

} // namespace vendrel::systems
