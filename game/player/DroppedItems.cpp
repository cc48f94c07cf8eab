/*
 * Turns queued loot drop requests into spinning, glowing item entities and feeds the particle
 * pools each frame. updateDroppedItemsAndGlow drains GameplayState's pendingLootDrops through
 * spawnDrop, which builds the entity, records it in lootDropEntities and droppedItems and queues a
 * sound cue. It then adds riverbank sparkles and campfire glow to the ambient pool, empties
 * glowBurstRequests into the loot pool, and finally spins every listed drop and emits glow over
 * it. Drops spawned in a call are already listed by the spin loop, so they spin and glow in that
 * same frame.
 */
#include "game/player/DroppedItems.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/EffectRandom.h"
#include "engine/systems/ParticleSystem.h"
#include "game/combat/EquipmentLootTables.h"
#include "game/player/ClickTargeting.h"
#include "game/render/GameContext.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "game/world/TownThemes.h"

#include <cmath>
#include <limits>

namespace vendrel::quoravel {

namespace {

using systems::effectRand;
using systems::effectRandPercent;
using systems::kMaxParticles;

constexpr float kTwoPi = 6.2831855f;

// A drop's model stands on this base height, and the landing check aims its clicks at the model as drawn
// there; a click stops at the click ground plane, so no drop may lie below it.
static_assert(kDroppedItemBaseHeight >= systems::kClickGroundPlaneY);

// Maps a resource kind to its model's base name; the three larger meat kinds share one model, and
// every kind without a case falls back to the pouch.
const char* resourceModelName(shared::ResourceKind kind)
{
    switch (kind) {
    case shared::ResourceKind::Coconut: return "res_coconut";
    case shared::ResourceKind::Wood: return "res_wood";
    case shared::ResourceKind::Shell: return "res_shell";
    case shared::ResourceKind::Stone: return "res_stone";
    case shared::ResourceKind::Trunk: return "res_trunk";
    case shared::ResourceKind::Leaf: return "res_leaf";
    case shared::ResourceKind::ChickenMeat: return "chicken_meat";
    case shared::ResourceKind::RabbitMeat: return "rabbit_meat";
    case shared::ResourceKind::BoarMeat:
    case shared::ResourceKind::CowMeat:
    case shared::ResourceKind::BuffaloMeat: return "raw_meat";
    default: return "loot_pouch";
    }
}

// Meat is told by the kind's underlying integer lying from 7 to 11 inclusive, not by the cases
// above; only the choice of model folder depends on it.
bool isMeat(shared::ResourceKind kind)
{
    const int k = static_cast<int>(kind);
    return k >= 7 && k <= 11;
}

// The whole part of `perFrame`, plus one when its fraction beats a percent draw.
int countThisFrame(float perFrame)
{
    // For 2.3 the whole part gives 2, and the 0.3 fraction adds a third particle only when the
    // draw comes out below 0.3, so the count is 2 or 3.
    const float whole = std::floor(perFrame);
    int count = static_cast<int>(whole);
    if (perFrame - whole > effectRandPercent()) {
        ++count;
    }
    return count;
}

void spawnDrop(GameContext& context, GameplayState& state, const LootDropRequest& request)
{
    ecs::Registry& registry = *context.registry;
    // Owner 0 ignores no collider; only the pushed x and z are used, because the height comes from
    // the model's radius below.
    const core::Vec3 destination = pushPositionOutsideColliders(request.position, state, 0);
    const ecs::Entity entity = registry.createEntity();
    // Without an entity the request is dropped, and the caller still clears the queue afterwards.
    if (entity == 0) {
        return;
    }
    const detail::SubMeshFallbackTextures fallbacks{context.whiteTexture, context.flatNormalTexture,
                                                    context.defaultRoughnessTexture, nullptr};
    ecs::MeshRenderer renderer = detail::buildMeshRenderer(context, lootDropModelPath(request), fallbacks);
    renderer.showOnMap = false;
    ecs::Transform transform;
    // Worked lift: a model of bounding radius 0.1 at scale 5 sits at 0.4 + 0.5 = 0.9, so a sphere
    // of the scaled radius round its origin reaches down to the base height.
    transform.position = {destination.x, kDroppedItemBaseHeight + kDroppedItemScale * renderer.boundingRadius,
                          destination.z};
    transform.scale = {kDroppedItemScale, kDroppedItemScale, kDroppedItemScale};
    registry.addComponent(entity, transform);
    registry.addComponent(entity, std::move(renderer));
    // The list drives the spin loop and the hover picker; the map keeps the drop's kind, amount,
    // species and loot.
    state.lootDropEntities.push_back(entity);
    state.droppedItems[entity] = DroppedResourceItem{request.kind,   request.amount, request.species,
                                                     request.dropId, request.loot,   request.isEquipment};
    // The cue is placed at the requested position, not at the pushed destination.
    sfx::requestCueAt(sfx::SfxCue::LootDrop, request.position);
}

void spawnRiverbankSparkles(GameplayState& state, std::vector<systems::ParticleData>& pool)
{
    const ParticleGlowTuning& tuning = state.riverbankGlowTuning;
    const TownTheme& theme = config::g_activeTownTheme;
    // Twenty times the tuned rate is turned into a whole count for this frame.
    const int count = countThisFrame(20.0f * tuning.particlesPerFrame);
    for (int i = 0; i < count; ++i) {
        // A random angle scaled to one full turn.
        const float angle = static_cast<float>(effectRand()) / 32767.0f * kTwoPi;
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        // The distance along (c, s) to the edge of the theme's rectangle; for half extents 10 and
        // 20 at 45 degrees, 10/0.707 = 14.1 beats 20/0.707 = 28.3, so the sparkle starts on the x
        // edge.
        float reach = std::numeric_limits<float>::infinity();
        // A near-zero cosine or sine leaves that axis out, so at angle 0 the reach is halfExtentX
        // alone.
        if (std::fabs(c) > 1e-6f) {
            reach = std::min(reach, theme.halfExtentX / std::fabs(c));
        }
        if (std::fabs(s) > 1e-6f) {
            reach = std::min(reach, theme.halfExtentZ / std::fabs(s));
        }
        // Each axis is jittered by up to twice the scatter radius either way.
        const float jitterZ = (effectRandPercent() - 0.5f) * 2.0f * (2.0f * tuning.scatterRadius);
        const float jitterX = (effectRandPercent() - 0.5f) * 2.0f * (2.0f * tuning.scatterRadius);
        // All the random draws come before this check, so a full pool still consumes them.
        if (pool.size() >= kMaxParticles) {
            continue;
        }
        const float heading = systems::effectRandDegreeAngle();
        const float speed = effectRandPercent() * tuning.driftSpeedMax;
        const float lifetime = tuning.lifetimeMin + effectRandPercent() * tuning.lifetimeSpan;
        systems::ParticleData p;
        // Every sparkle starts at the same height of 1.4.
        p.position = {c * reach + jitterX, 1.4f, s * reach + jitterZ};
        p.velocity = {std::cos(heading) * speed, 0.0f, std::sin(heading) * speed};
        p.lifetime = lifetime;
        p.startScale = tuning.startScale;
        p.endScale = tuning.endScale;
        p.gravityScale = 1.0f;
        pool.push_back(p);
    }
}

void spawnCampfireGlow(GameplayState& state, std::vector<systems::ParticleData>& pool)
{
    // Without a campfire entity there is no glow, even though the position below comes from the
    // theme rather than from the entity.
    if (state.campfireEntity == 0) {
        return;
    }
    const ParticleGlowTuning& tuning = state.campfireGlowTuning;
    const core::Vec3 base = config::g_activeTownTheme.campfirePosition + core::Vec3{0.0f, 0.5f, 0.0f};
    const int count = countThisFrame(tuning.particlesPerFrame);
    for (int i = 0; i < count; ++i) {
        const float u1 = effectRandPercent();
        const float u2 = effectRandPercent();
        const float u3 = effectRandPercent();
        const float r = 2.0f * tuning.scatterRadius;
        // Points fill a cube of side 2 x scatterRadius centred half a metre above the theme's
        // campfire; u3 sets x, u2 sets y and u1 sets z.
        const core::Vec3 point = base + core::Vec3{(u3 - 0.5f) * r, (u2 - 0.5f) * r, (u1 - 0.5f) * r};
        systems::spawnWingGlowParticles(pool, kMaxParticles, point, tuning.driftSpeedMax, tuning.lifetimeMin,
                                        tuning.lifetimeSpan, tuning.startScale, tuning.endScale);
    }
}

} // namespace

std::string lootDropModelPath(const LootDropRequest& request)
{
    // An explicit model path wins over both the equipment and the resource choice.
    if (request.modelPath != nullptr) {
        return request.modelPath;
    }
    if (request.isEquipment) {
        return "assets/models/loot_drops/" + combat::equipmentVisualName(request.loot) + ".glb";
    }
    const char* folder = isMeat(request.kind) ? "assets/models/meat/" : "assets/models/loot_drops/";
    return std::string(folder) + resourceModelName(request.kind) + ".glb";
}

void updateDroppedItemsAndGlow(GameContext& context, GameplayState& state, systems::ParticleSystem& ambientGlow,
                               systems::ParticleSystem& lootGlow, float dt)
{
    // Returning here leaves both request queues uncleared, so the waiting drops and bursts carry
    // over to a later call that has a registry.
    if (context.registry == nullptr) {
        return;
    }
    ecs::Registry& registry = *context.registry;
    for (const LootDropRequest& request : state.pendingLootDrops) {
        spawnDrop(context, state, request);
    }
    state.pendingLootDrops.clear();

    spawnRiverbankSparkles(state, ambientGlow.particles);
    spawnCampfireGlow(state, ambientGlow.particles);
    for (const core::Vec3& point : state.glowBurstRequests) {
        systems::spawnGlowParticles(lootGlow.particles, kMaxParticles, point);
    }
    state.glowBurstRequests.clear();

    // Entities that have lost their Transform are skipped but stay in the list.
    for (const uint32_t item : state.lootDropEntities) {
        if (!registry.hasComponent<ecs::Transform>(item)) {
            continue;
        }
        ecs::Transform& transform = registry.getComponent<ecs::Transform>(item);
        // fmod keeps the angle below a full turn; at 0.9 rad/s it wraps about every 7 seconds.
        transform.rotation.y = std::fmod(transform.rotation.y + kDroppedItemSpinPerSecond * dt, kTwoPi);
        // Each drop emits glow 0.15 m above its origin every frame.
        systems::spawnGlowParticles(lootGlow.particles, kMaxParticles,
                                    transform.position + core::Vec3{0.0f, 0.15f, 0.0f});
    }
}

} // namespace vendrel::quoravel
