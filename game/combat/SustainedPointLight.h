#pragma once

#include "engine/core/Math.h"
#include "game/profiles/SkillVfxProfile.h"

#include <cstdint>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems::skillvfx {

// A point light that lives while someone sustains it every frame. The owner clears
// touchedThisFrame before the frame's emissions and destroys the entity when nothing touched it.
struct SustainedPointLight {
    uint32_t entity = 0; // 0 when there is none
    bool touchedThisFrame = false;

    // Marks the light touched, then creates its entity (Transform at the point, point Light) or moves
    // and re-colours the existing one. An entity destroyed behind the light's back is replaced.
    void sustain(ecs::Registry& registry, const quoravel::combat::SkillPhaseLight& light, const core::Vec3& point);

    // Destroys the entity when it is still alive and forgets it.
    void release(ecs::Registry& registry);
};

} // namespace vendrel::systems::skillvfx
