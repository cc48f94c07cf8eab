/*
 * Highlights whatever the pointer ray rests on. Each frame HoverSystem::update fills a fresh
 * HoverTargetPicker with the camera's ray, runs every candidate list through test, which keeps the
 * nearest pick sphere hit, and copies the winner's centres and sizes into the system. A fade value
 * eases toward 1 while a target is held and back to 0 otherwise, and it scales the rings, the
 * pillar and the ground glow. These effect entities are made once by HoverHighlightEffect::init
 * from the meshes built here, never removed, and hidden only by a zero scale. Motes are spawned
 * around the target only while one is held.
 */
#include "game/player/HoverSystem.h"

#include "engine/core/AssetManager.h"
#include "engine/core/MeshData.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "engine/rhi/Device.h"
#include "engine/systems/HoverHighlightTuning.h"
#include "game/combat/DroppedItemLightPillars.h"
#include "game/combat/PickSphere.h"
#include "game/player/ClickTargeting.h"
#include "game/render/GameContext.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vendrel::systems::hover {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kRingSegments = 64;
constexpr float kRingOuter = 0.85f;
constexpr float kRingInner = 0.78f;
// The share of each pillar shell's colour given to its foot vertices.
constexpr float kPillarFootShare = 0.8f;

// Every highlight mesh lies flat, so each vertex takes an upward normal.
core::Vertex flatVertex(const core::Vec3& position, const core::Vec2& uv, const core::Vec3& color)
{
    core::Vertex v;
    v.position = position;
    v.normal = {0.0f, 1.0f, 0.0f};
    v.uv = uv;
    v.color = color;
    return v;
}

} // namespace

void HoverTargetPicker::test(uint32_t entity, float radius, HoverHighlightStyle candidateStyle)
{
    if (registry == nullptr) {
        return;
    }
    // The pick sphere may come from the entity's bounds; it overrides the radius and supplies the
    // centre offset used for the ray test.
    const PickSphere sphere = resolvePickSphere(*registry, entity, radius);
    raySphereTest(*registry, entity, sphere.radius, rayOrigin, rayDirection, bestEntity, bestDistance,
                  sphere.offset);
    // A miss or a farther hit leaves another entity as the best, and the fields from the earlier
    // winner stand.
    if (bestEntity != entity || entity == 0) {
        return;
    }
    style = candidateStyle;
    pickRadius = sphere.radius;
    // A sphere from the bounds centres the highlight on the model: the ground glow drops the
    // offset's height and the rings orbit the sphere's centre.
    if (sphere.fromBounds) {
        groundOffset = {sphere.offset.x, 0.0f, sphere.offset.z};
        orbitOffset = sphere.offset;
        effectSize = sphere.boundsRadius;
    } else {
        // Without bounds, a radius of 2 orbits the rings 1 m up at an effect size of 1.2, and the
        // glow sits right under the entity.
        groundOffset = {};
        orbitOffset = {0.0f, 0.5f * radius, 0.0f};
        effectSize = 0.6f * radius;
    }
}

core::MeshData buildHoverRingMesh()
{
    core::MeshData mesh;
    // The loop runs to 64 inclusive, giving 65 vertex pairs; the last repeats the first point with
    // u = 1, so the texture wraps without a seam.
    for (int j = 0; j <= kRingSegments; ++j) {
        const float u = static_cast<float>(j) / static_cast<float>(kRingSegments);
        const float theta = 2.0f * kPi * u;
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        mesh.vertices.push_back(flatVertex({kRingOuter * c, 0.0f, kRingOuter * s}, {u, 0.0f},
                                           HoverHighlightTuning::kRingColor));
        mesh.vertices.push_back(flatVertex({kRingInner * c, 0.0f, kRingInner * s}, {u, 1.0f},
                                           HoverHighlightTuning::kRingColor));
    }
    for (uint32_t j = 0; j < kRingSegments; ++j) {
        const uint32_t c = 2 * j;
        // Two triangles per segment join the outer and inner vertices of two neighbouring pairs:
        // 64 x 6 = 384 indices.
        for (const uint32_t index : {c, c + 1, c + 2, c + 2, c + 1, c + 3}) {
            mesh.indices.push_back(index);
        }
    }
    return mesh;
}

core::MeshData buildHoverGlowMesh()
{
    core::MeshData mesh;
    const core::Vec3& color = HoverHighlightTuning::kAuraColor;
    // A 4 x 4 m quad, so a scale g gives it a half width of 2g.
    mesh.vertices.push_back(flatVertex({-2.0f, 0.0f, -2.0f}, {0.0f, 0.0f}, color));
    mesh.vertices.push_back(flatVertex({2.0f, 0.0f, -2.0f}, {1.0f, 0.0f}, color));
    mesh.vertices.push_back(flatVertex({-2.0f, 0.0f, 2.0f}, {0.0f, -1.0f}, color));
    mesh.vertices.push_back(flatVertex({2.0f, 0.0f, 2.0f}, {1.0f, -1.0f}, color));
    for (const uint32_t index : {0u, 3u, 1u, 0u, 2u, 3u}) {
        mesh.indices.push_back(index);
    }
    return mesh;
}

core::MeshData buildHoverPillarMesh()
{
    using Pillars = DroppedItemLightPillarSystem;
    core::MeshData mesh = Pillars::buildPillarMesh();
    // The item pillars' mesh, brighter at the foot: each shell's foot takes 0.8 x the pillar colour x its
    // brightness. The shells follow one another, each the same number of vertices.
    const size_t perShell = mesh.vertices.size / Pillars::kPillarShells.size();
    // The shell index is capped at 2, so every vertex beyond the third shell takes the third
    // shell's brightness.
    for (size_t i = 0; i < mesh.vertices.size; ++i) {
        core::Vertex& vertex = mesh.vertices[i];
        // Only the foot vertices, found by an exact zero height, are recoloured; every vertex
        // above them keeps its colour from the pillar system.
        if (vertex.position.y == 0.0f) {
            const float brightness = Pillars::kPillarShells[std::min(i / perShell, size_t{2})].brightness;
            vertex.color = Pillars::kPillarColor * (kPillarFootShare * brightness);
        }
    }
    return mesh;
}

uint32_t HoverHighlightEffect::createEntityWithBakedColors(ecs::Registry& registry, rhi::Device* device,
                                                          core::MeshData& mesh,
                                                          const std::shared_ptr<rhi::Material>& material)
{
    const uint32_t entity = registry.createEntity();
    // Registry failure returns 0, which place later treats as nothing to move.
    if (entity == 0) {
        return 0;
    }
    ecs::MeshRenderer renderer = quoravel::detail::uploadMeshRenderer(device, mesh);
    renderer.material = material;
    renderer.blendMode = 2;
    renderer.unlit = true;
    ecs::Transform hidden;
    // A zero scale hides the entity until update gives it one.
    hidden.scale = {};
    registry.addComponent(entity, hidden);
    registry.addComponent(entity, std::move(renderer));
    return entity;
}

void HoverHighlightEffect::init(ecs::Registry& registry, rhi::Device* device,
                                const std::shared_ptr<rhi::Material>& plain,
                                const std::shared_ptr<rhi::Material>& glow, const std::shared_ptr<rhi::Material>& mote)
{
    core::MeshData ring = buildHoverRingMesh();
    // The single ring mesh is uploaded again for each of the three ring entities.
    for (uint32_t& entity : ringEntities) {
        entity = createEntityWithBakedColors(registry, device, ring, plain);
    }
    core::MeshData pillar = buildHoverPillarMesh();
    pillarEntity = createEntityWithBakedColors(registry, device, pillar, plain);
    if (registry.hasComponent<ecs::MeshRenderer>(pillarEntity)) {
        // Overrides the bounding radius the upload gave the pillar.
        registry.getComponent<ecs::MeshRenderer>(pillarEntity).boundingRadius = 40.0f;
    }
    core::MeshData ground = buildHoverGlowMesh();
    glowEntity = createEntityWithBakedColors(registry, device, ground, glow);
    motes.entity = createParticleBatchMeshOwner(registry, device, mote, HoverHighlightTuning::kMoteColor, true);
    motes.particles.reserve(kMaxParticles);
}

std::shared_ptr<rhi::Material> makeHoverParticleMaterial(quoravel::GameContext& context, const char* fileName)
{
    auto material = std::make_shared<rhi::Material>();
    std::shared_ptr<rhi::Texture> diffuse;
    // Without an asset manager the diffuse slot is set with an empty pointer.
    if (context.assets != nullptr) {
        diffuse = context.assets->getTexture(std::string("assets/textures/particles/") + fileName);
    }
    material->setTexture("diffuse", std::move(diffuse));
    material->setTexture("normal", context.flatNormalTexture);
    material->setTexture("roughness", context.defaultRoughnessTexture);
    return material;
}

} // namespace vendrel::systems::hover

namespace vendrel::systems {

namespace {

using hover::HoverHighlightStyle;
constexpr float kPiF = 3.14159265f;

void place(ecs::Registry& registry, uint32_t entity, const core::Vec3& position, const core::Vec3& rotation,
           const core::Vec3& scale)
{
    // Zero or Transform-less entities are silently left unplaced.
    if (entity == 0 || !registry.hasComponent<ecs::Transform>(entity)) {
        return;
    }
    ecs::Transform& transform = registry.getComponent<ecs::Transform>(entity);
    transform.position = position;
    transform.rotation = rotation;
    transform.scale = scale;
}

// Since only a strictly nearer hit replaces the best, the list order decides ties: coconuts beat
// drops, drops beat shells, and so on down to NPCs. The radii match the click constants for drops,
// the campfire and the storage chest.
void testCandidates(ecs::Registry& registry, hover::HoverTargetPicker& picker, const quoravel::GameplayState& state)
{
    for (const uint32_t entity : state.coconutEntities) {
        picker.test(entity, 1.0f, HoverHighlightStyle::Rings);
    }
    for (const uint32_t entity : state.lootDropEntities) {
        picker.test(entity, 1.75f, HoverHighlightStyle::LootPillar);
    }
    for (const uint32_t entity : state.shellEntities) {
        picker.test(entity, 1.0f, HoverHighlightStyle::Rings);
    }
    for (const std::vector<uint32_t>& species : state.animalsBySpecies) {
        for (const uint32_t entity : species) {
            picker.test(entity, 2.0f, HoverHighlightStyle::Rings);
        }
    }
    if (state.campfireEntity != 0) {
        picker.test(state.campfireEntity, 4.0f, HoverHighlightStyle::Rings);
    }
    if (state.storageChestEntity != 0) {
        picker.test(state.storageChestEntity, 3.0f, HoverHighlightStyle::Rings);
    }
    for (const auto& [entity, name] : state.remotePlayerNames) {
        picker.test(entity, 2.0f, HoverHighlightStyle::Rings);
    }
    if (auto* npcs = registry.storeOf<quoravel::npc::NpcIdentity>()) {
        for (const ecs::Entity npc : npcs->entities) {
            picker.test(npc, 2.0f, HoverHighlightStyle::Rings);
        }
    }
}

} // namespace

void HoverSystem::update(ecs::Registry& registry, float dt, const platform::InputState& input, uint32_t viewportWidth,
                         uint32_t viewportHeight, uint32_t cameraEntity, const quoravel::GameplayState& state)
{
    const bool cameraPlaced = cameraEntity != 0 && registry.hasComponent<ecs::Transform>(cameraEntity);
    const core::Vec3 cameraPosition =
        cameraPlaced ? registry.getComponent<ecs::Transform>(cameraEntity).position : core::Vec3{};

    // By default the fade falls at 5 per second; a held target raises it at 9.
    float rate = -5.0f;
    bool targeted = false;
    // With the HUD hidden, no camera or an empty viewport, the picker is not run and the last
    // centres and sizes stay, so the highlight fades out where it was.
    if (state.hudHidden == 0 && cameraPlaced && viewportWidth != 0 && viewportHeight != 0) {
        // The picker is reset each frame so that the best distance starts again from the float
        // maximum.
        picker = {};
        picker.registry = &registry;
        picker.rayOrigin = cameraPosition;
        picker.rayDirection = computeMouseRayDir(registry.getComponent<ecs::Transform>(cameraEntity), input.mouseX,
                                                 input.mouseY, viewportWidth, viewportHeight);
        testCandidates(registry, picker, state);
        // A winner without a Transform counts as no target.
        if (picker.bestEntity != 0 && registry.hasComponent<ecs::Transform>(picker.bestEntity)) {
            const core::Vec3 target = registry.getComponent<ecs::Transform>(picker.bestEntity).position;
            style = picker.style;
            groundCentre = target + picker.groundOffset;
            groundRadius = picker.pickRadius;
            orbitCentre = target + picker.orbitOffset;
            orbitSize = picker.effectSize;
            rate = 9.0f;
            targeted = true;
        }
    }

    time += dt;
    // A full fade in takes about 0.11 s, and a full fade out 0.2 s.
    fade = std::clamp(fade + rate * dt, 0.0f, 1.0f);
    // Ease out: fade 0.5 gives 1 - 0.25 = 0.75.
    const float ease = 1.0f - (1.0f - fade) * (1.0f - fade);
    const bool pillar = style == HoverHighlightStyle::LootPillar;

    const float ringPulse = 1.0f + 0.08f * std::sin(4.0f * time);
    const std::array<core::Vec3, 3> ringRotations = {core::Vec3{1.8f * time, 0.0f, 0.0f},
                                                     core::Vec3{0.0f, 0.0f, 1.8f * time + 1.5707964f},
                                                     core::Vec3{0.96f, 0.0f, -1.3f * time}};
    for (size_t i = 0; i < effect.ringEntities.size(); ++i) {
        // Dividing by the mesh's 0.85 outer radius makes ring i's outer edge orbitSize x its
        // fraction across; rings vanish in the pillar style.
        const float s = orbitSize * hover::kOrbitRingRadiusFractions[i] / 0.85f * ringPulse * (pillar ? 0.0f : ease);
        place(registry, effect.ringEntities[i], orbitCentre, ringRotations[i], {s, s, s});
    }
    const float p = 1.0f + 0.12f * std::sin(3.0f * time);
    // The pillar shows only in the pillar style and stands at a fixed height of 0.35.
    const float k = pillar ? ease : 0.0f;
    place(registry, effect.pillarEntity, {groundCentre.x, 0.35f, groundCentre.z}, {0.0f, 1.6f * time, 0.0f},
          {p * k, k, p * k});
    // With groundRadius 1.75, full fade and pulse 1, g = 1.4 and the 4 m quad spans 2.8 m either
    // side of the centre.
    const float g = (1.0f + 0.05f * std::sin(2.4f * time)) * 0.8f * groundRadius * ease;
    place(registry, effect.glowEntity, groundCentre + core::Vec3{0.0f, 0.3f, 0.0f}, {0.0f, -0.9f * time, 0.0f},
          {g, ease, g});

    if (targeted) {
        // Twenty-six motes a second; the leftover fraction carries across frames, so at 60 frames
        // per second one mote comes about every two to three frames.
        moteAccumulator += 26.0f * dt;
        while (moteAccumulator >= 1.0f) {
            moteAccumulator -= 1.0f;
            // The draws come before the capacity check, so a full pool still consumes them.
            const int r1 = std::rand();
            const int r2 = std::rand();
            const int r3 = std::rand();
            if (effect.motes.particles.size() >= kMaxParticles) {
                continue;
            }
            // Each mote starts on the pick circle 0.4 m up; it rises at 0.5 to 1.4 m/s and lives
            // 0.7 to 1.3 s.
            const float a = 2.0f * kPiF * static_cast<float>(r1 % 1000) / 1000.0f;
            ParticleData mote;
            mote.position = groundCentre + core::Vec3{std::cos(a) * groundRadius, 0.4f, std::sin(a) * groundRadius};
            mote.velocity = {0.0f, 0.5f + 0.9f * static_cast<float>(r2 % 1000) / 1000.0f, 0.0f};
            mote.lifetime = 0.7f + 0.6f * static_cast<float>(r3 % 1000) / 1000.0f;
            mote.startScale = 0.16f;
            mote.endScale = 0.0f;
            mote.gravityScale = 0.0f;
            effect.motes.particles.push_back(mote);
        }
    }
    // The motes update even without a target, so those already alive finish rising after the
    // pointer leaves.
    effect.motes.update(registry, dt, cameraPosition);
}

} // namespace vendrel::systems
