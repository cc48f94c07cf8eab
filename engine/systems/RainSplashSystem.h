#pragma once

// Ground splashes of landing rain: flat rings that grow and vanish, all instances of one entity.

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "engine/ecs/Entity.h"
#include "engine/rhi/Device.h"

#include <memory>
#include <vector>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems {

struct RainSplash {
    core::Vec3 position;
    float age = 0.0f;      // seconds
    float lifetime = 0.0f; // seconds
};

struct RainSplashSystem {
    ecs::Entity entity = 0;
    std::vector<RainSplash> splashes;

    // Creates the ring entity (alpha-blended, unlit, in the rain pass) tinted `color`; reserves 200.
    void init(ecs::Registry& registry, rhi::Device* device, const std::shared_ptr<rhi::Material>& material,
              const core::Vec3& color);

    // Ages the splashes, swap-removes the expired ones and rebuilds the entity's instance list: each ring
    // 1.5 cm above its point, from 0.1 to 0.9 m across over its life. Nothing happens without a
    // MeshRenderer. A negative or NaN dt counts as 0.
    void update(ecs::Registry& registry, float dt);
};

// The ring quad: XZ plane, 1 x 1 m, facing +Y, every vertex of `color`; 4 vertices, 2 triangles.
core::MeshData buildRainSplashRingMesh(const core::Vec3& color);

} // namespace vendrel::systems
