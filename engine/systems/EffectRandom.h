#pragma once

// The random draws of the visual effects, all from the process-wide rand() (seeded once at start-up),
// so a given seed replays the same effects. Each call draws exactly one value.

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

} // namespace vendrel::systems
