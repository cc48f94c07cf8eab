#pragma once

// The game's own component types. All are plain copyable records without owned resources.

#include "engine/core/Math.h"

#include <cstdint>

namespace vendrel::quoravel {

// A swaying model: only the x rotation moves around baseRotation.
struct WindSway {
    core::Vec3 baseRotation; // rest rotation, radians
    float phase = 0.0f;      // radians
    float amplitude = 0.0f;  // radians
    float frequency = 0.0f;
};

// Held gear of a skinned character. The wing entities are recorded only here.
struct BowAttachment {
    uint32_t bowEntity = 0;
    uint32_t arrowEntity = 0;
    uint32_t rightWingEntity = 0;
    uint32_t leftWingEntity = 0;
    uint8_t aiming = 0; // rewritten every frame for the local player
};

// A projectile that only shows: it flies at constant velocity until it comes near targetEntity's pick
// centre or leaves its range, which is measured from origin.
struct VisualProjectile {
    core::Vec3 velocity; // metres per second
    core::Vec3 origin;   // where it was shot from
    uint32_t targetEntity = 0; // 0 = none
    float seconds = 0.0f;      // in flight so far
};

namespace npc {

struct NpcIdentity {
    uint32_t npcId = 0;
    uint32_t roleCode = 0;
    uint32_t nameKey = 0; // i18n::StringKey of the name tag
};

struct NpcMerchantLink {
    uint32_t linkId = 0;
    uint32_t linkValue = 0;
};

struct NpcSectElderLink {
    uint32_t linkId = 0;
};

} // namespace npc
} // namespace vendrel::quoravel
