#pragma once

#include "engine/core/Math.h"
#include "game/profiles/SkillId.h"

#include <cstdint>
#include <string>

namespace vendrel::quoravel::combat {

// One shot of a bow skill. count <= 0 spawns no arrow.
struct ArrowVolleyParams {
    int32_t count = 0;
    float spreadDegrees = 0.0f; // width of the yaw fan
    float damageScale = 0.0f;   // times the bow's projectile damage
    float speedScale = 0.0f;    // times the bow's projectile speed
    SkillId skillId{};
    bool keepOrigin = false;   // start at the given origin even when the held arrow could be used
    std::string projectileTag; // custom arrow model; empty = the held arrow's model
};

// What the game server is told about one spawned arrow.
struct VisualArrowRecord {
    core::Vec3 start;
    core::Vec3 velocity;
    uint32_t targetEntity = 0; // 0 = none
};

// A timed arrow drop: single-arrow volleys falling around centre until time or arrows run out.
struct SkyDropStream {
    float remainingSeconds = 0.0f;
    float intervalSeconds = 0.0f;
    float accumulatorSeconds = 0.0f; // counts up towards the next drop
    int32_t arrowsLeft = 0;
    ArrowVolleyParams params;
    core::Vec3 centre;
};

} // namespace vendrel::quoravel::combat
