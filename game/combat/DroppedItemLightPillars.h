#pragma once

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"

#include <array>
#include <cstddef>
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
    // Pillars drawn at most, over the drops nearest the player. The columns are additive and 40 m tall:
    // seen from the orbit camera each is a band up the whole frame, and where a few dozen overlap their
    // light sums past white, bloom spreads it, and the middle of the frame, the player included, is
    // gone. A handful marks where loot lies; the other drops still show their model and glow.
    static constexpr size_t kMaxPillars = 6;

    uint32_t pillarEntity = 0;
    float time = 0.0f; // seconds, only grows

    // Three open 16-sided cylinders from y = 0 to 40, bright at the foot and fading to black at the top.
    static core::MeshData buildPillarMesh();

    // Makes the pillar entity: the mesh with the context's default material, additive and unlit, with
    // one hidden instance. Returns the entity (also kept in pillarEntity); 0 when none could be made.
    uint32_t createPillarEntity(ecs::Registry& registry, quoravel::GameContext& context);

    // Rebuilds the instance list: one spinning, pulsing pillar at the ground under each dropped item
    // that still has a Transform, at most kMaxPillars of them (the nearest to the player, or the first
    // in list order when the player has no Transform), or the hidden instance when there is none.
    // Nothing without a renderer.
    void update(ecs::Registry& registry, const quoravel::GameplayState& state, float dt);
};

} // namespace vendrel::systems
