#pragma once

#include "engine/core/Math.h"
#include "game/profiles/SkillId.h"

#include <cstdint>

namespace vendrel::systems::combat {

// One flying arrow. Plain copyable data; a lookup of a missing arrow returns this default, whose
// damage is 10.
struct ArrowComponent {
    uint32_t targetEntity = 0; // the entity the hit test follows; 0 = free flight
    core::Vec3 velocity;       // metres per second, constant over the flight
    float damage = 10.0f;
    core::Vec3 origin; // range is measured from here
    quoravel::combat::SkillId skillId{};
};

} // namespace vendrel::systems::combat
