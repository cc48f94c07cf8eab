#pragma once

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"

#include <array>
#include <cstdint>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameplayState;
struct GameContext;
} // namespace vendrel::quoravel

namespace vendrel::systems {

// Tall additive light columns over every dropped item, all drawn as instances of one entity.
class DroppedItemLightPillarSystem {
public:
    struct Shell {
        float radius;
        float brightness;
    };
    static constexpr core::Vec3 kPillarColor{1.0f, 0.9f, 0.6f};
    static constexpr std::array<Shell, 3> kPillarShells = {{{0.07f, 1.0f}, {0.18f, 0.45f}, {0.38f, 0.2f}}};

    uint32_t pillarEntity = 0;
    float time = 0.0f; // seconds, only grows

    // Three open 16-sided cylinders from y = 0 to 40, bright at the foot and fading to black at the top.
    static core::MeshData buildPillarMesh();

    // Makes the pillar entity: the mesh with the context's default material, additive and unlit, with
    // one hidden instance. Returns the entity (also kept in pillarEntity); 0 when none could be made.
    uint32_t createPillarEntity(ecs::Registry& registry, quoravel::GameContext& context);

    // Rebuilds the instance list: one spinning, pulsing pillar at the ground under each dropped item
    // that still has a Transform, in list order, or the hidden instance when there is none.
    // Nothing without a renderer.
    void update(ecs::Registry& registry, const quoravel::GameplayState& state, float dt);
};

} // namespace vendrel::systems
