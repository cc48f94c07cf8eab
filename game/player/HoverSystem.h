#pragma once

// The highlight of what the pointer rests on: three golden rings orbit a creature, resource or NPC
// (a light pillar stands over a dropped item instead), a soft glow lies under it and motes rise around
// it. The picker chooses the nearest candidate along the pointer ray; the highlight fades in and out.

#include "engine/core/Math.h"
#include "engine/systems/ParticleSystem.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::rhi {
class Device;
class Material;
} // namespace vendrel::rhi
namespace vendrel::core {
struct MeshData;
}
namespace vendrel::platform {
struct InputState;
}
namespace vendrel::quoravel {
struct GameContext;
struct GameplayState;
} // namespace vendrel::quoravel

namespace vendrel::systems::hover {

enum class HoverHighlightStyle : uint8_t { Rings = 0, LootPillar = 1 };

inline constexpr std::array<float, 3> kOrbitRingRadiusFractions = {1.0f, 0.92f, 0.84f};

// One frame's search along the pointer ray.
struct HoverTargetPicker {
    ecs::Registry* registry = nullptr;
    core::Vec3 rayOrigin;
    core::Vec3 rayDirection; // unit length
    uint32_t bestEntity = 0;
    core::Vec3 groundOffset;
    core::Vec3 orbitOffset;
    float pickRadius = 0.0f;
    float effectSize = 0.0f;
    HoverHighlightStyle style = HoverHighlightStyle::Rings;
    float bestDistance = std::numeric_limits<float>::max();

    // One candidate with its list's default radius; a strictly nearer hit replaces the best.
    void test(uint32_t entity, float radius, HoverHighlightStyle candidateStyle);
};

// The effect entities, made once and shown only through their scale.
struct HoverHighlightEffect {
    std::array<uint32_t, 3> ringEntities{};
    uint32_t pillarEntity = 0;
    uint32_t glowEntity = 0;
    ParticleSystem motes;

    void init(ecs::Registry& registry, rhi::Device* device, const std::shared_ptr<rhi::Material>& plain,
              const std::shared_ptr<rhi::Material>& glow, const std::shared_ptr<rhi::Material>& mote);

    // A new additive, unlit entity of the mesh with an all-zero Transform (nothing shows until scaled).
    static uint32_t createEntityWithBakedColors(ecs::Registry& registry, rhi::Device* device, core::MeshData& mesh,
                                                const std::shared_ptr<rhi::Material>& material);
};

// The ring annulus (radii 0.85 and 0.78, 64 segments), the ground-glow quad and the pillar, coloured.
core::MeshData buildHoverRingMesh();
core::MeshData buildHoverGlowMesh();
core::MeshData buildHoverPillarMesh();

// A material of "assets/textures/particles/<fileName>" over the context's flat normal and default
// roughness.
std::shared_ptr<rhi::Material> makeHoverParticleMaterial(quoravel::GameContext& context, const char* fileName);

} // namespace vendrel::systems::hover

namespace vendrel::systems {

class HoverSystem {
public:
    hover::HoverTargetPicker picker;
    hover::HoverHighlightEffect effect;
    core::Vec3 groundCentre;
    float groundRadius = 0.0f; // the target's pick radius
    core::Vec3 orbitCentre;
    float orbitSize = 0.0f; // the target's effect size
    hover::HoverHighlightStyle style = hover::HoverHighlightStyle::Rings;
    float fade = 0.0f; // 0 to 1
    float time = 0.0f;
    float moteAccumulator = 0.0f;

    void update(ecs::Registry& registry, float dt, const platform::InputState& input, uint32_t viewportWidth,
                uint32_t viewportHeight, uint32_t cameraEntity, const quoravel::GameplayState& state);
};

} // namespace vendrel::systems
