#pragma once

// Height of the walkable ground under the towns. Town assets and their colliders stand on it.

namespace vendrel::quoravel::config {

// The single-precision value just below 0.4: the ground mesh lands there after its float arithmetic,
// so assets placed at 0.4 itself would float by one ulp and flicker against it.
inline constexpr float kGroundSurfaceY = 0.39999998f;

// The ground is flat everywhere.
inline float groundSurfaceYAt(float /*x*/, float /*z*/)
{
    return kGroundSurfaceY;
}

} // namespace vendrel::quoravel::config
