#pragma once

// Rain streaks: one thin quad instanced once per streak. The environment step moves the streaks and
// re-places them around the camera; this builds the entity and the first scatter.

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "engine/ecs/Entity.h"
#include "engine/rhi/Device.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems {

inline constexpr std::size_t kRainStreakCount = 400;
struct RainSystem {
    std::vector<core::Vec3> streakOffsets; // each streak's world position
    ecs::Entity entity = 0;                // the streak entity
    float radius = 45.0f;                  // outer radius of the rain area, metres
    bool reseedRequested = false;          // the environment step re-scatters and clears it

    // Creates the streak entity (alpha-blended, unlit, in the rain pass) and scatters exactly
    // kRainStreakCount streaks 3 to 45 m around the origin, 5 to 35 m up, three rand() draws each.
    void init(ecs::Registry& registry, rhi::Device* device, const std::shared_ptr<rhi::Material>& material);
};

// The streak quad: XY plane, 0.09 m wide, 1.3 m tall, centred, tinted config::kRainTintColor.
core::MeshData buildRainStreakMesh();

} // namespace vendrel::systems
