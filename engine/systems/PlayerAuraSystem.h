#pragma once

// The player's aura: a flat additive ring on the ground under the player and a pool of sparks rising
// around it. The playing frame places, spins and pulses the ring and feeds the sparks; this holds the
// entities and builds them.

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "engine/ecs/Entity.h"
#include "engine/rhi/Device.h"
#include "engine/systems/ParticleSystem.h"

#include <memory>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems {

struct PlayerAuraSystem {
    ecs::Entity ringEntity = 0;
    ParticleSystem sparks;
    float spinAngle = 0.0f;        // radians
    float pulseTime = 0.0f;        // seconds
    float sparkAccumulator = 0.0f; // seconds of spark emission owed

    // Creates the ring entity (Transform at the origin) and the spark pool entity, both additive and
    // unlit, tinted `color`, and reserves the spark pool. Overwrites the two handles without destroying
    // what they held: the caller releases a previous aura first. A handle stays 0 when its entity cannot
    // be made (logged).
    void init(ecs::Registry& registry, rhi::Device* device, const std::shared_ptr<rhi::Material>& ringMaterial,
              const std::shared_ptr<rhi::Material>& sparkMaterial, const core::Vec3& color);
};

// The ring quad: XZ plane, 5.4 x 5.4 m, facing +Y, every vertex of `color`; 4 vertices, 2 triangles.
core::MeshData buildAuraRingMesh(const core::Vec3& color);

} // namespace vendrel::systems
