/*
 * Builds arrow volleys for bow skills. spawnArrowVolley first works out a start point (the
 * hand-held arrow or the spawn offset), an aim point (the target's pick box centre, its position
 * or the given point) and a base direction. It then fans the arrows around that direction with
 * volleyYawOffsetRadians and makes one entity per arrow. Each arrow takes its model from a custom
 * mesh chosen by projectileTag or from the held arrow, its damage and speed from the bow
 * projectile scaled by the params, and its light from the skill's flight phase. The release
 * effect, the bow cue and the per-arrow server records are queued in GameplayState.
 */
#include "game/combat/ArrowSpawnHelper.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/PickBounds.h"
#include "game/combat/ArrowComponent.h"
#include "game/combat/PickSphere.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel::combat {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kMinDirectionLength = 1e-5f;

// A vector no longer than 1e-5 is returned unchanged, so a start sitting on the aim point leaves a
// zero direction rather than dividing by nearly zero.
core::Vec3 normalizedOrSame(const core::Vec3& v)
{
    const float length = v.length();
    return length > kMinDirectionLength ? v * (1.0f / length) : v;
}

// The hand-held arrow is used only when keepOrigin is false and the arrow entity has a
// MeshRenderer with at least one instance; every other case starts at spawn.
core::Vec3 startPoint(ecs::Registry& registry, const GameplayState& state, const core::Vec3& spawn, bool keepOrigin)
{
    if (keepOrigin || state.arrowEntity == 0 || !registry.hasComponent<ecs::MeshRenderer>(state.arrowEntity)) {
        return spawn;
    }
    const ecs::MeshRenderer& held = registry.getComponent<ecs::MeshRenderer>(state.arrowEntity);
    if (held.instanceTransforms.empty()) {
        return spawn;
    }
    // The attachment system writes the hand-held arrow's world matrix as its first instance.
    const core::Mat4& hand = held.instanceTransforms.front();
    return {hand.m[12], hand.m[13], hand.m[14]};
}

// Picks the aim point in this order: the target's pick box centre in world space; else its
// position plus the projectile offset; else, with no target Transform, the given point plus that
// offset.
core::Vec3 aimPoint(ecs::Registry& registry, const core::Vec3& targetPoint, uint32_t targetEntity,
                    const core::Vec3& targetOffset)
{
    if (targetEntity != 0 && registry.hasComponent<ecs::Transform>(targetEntity)) {
        const ecs::Transform& transform = registry.getComponent<ecs::Transform>(targetEntity);
        if (registry.hasComponent<systems::PickBounds>(targetEntity)) {
            // The pick box centre already sits on the body: no extra offset.
            return systems::transformPoint(transform.getMatrix(),
                                           registry.getComponent<systems::PickBounds>(targetEntity).center);
        }
        return transform.position + targetOffset;
    }
    return targetPoint + targetOffset;
}

// An empty tag, or one with no custom mesh, falls back to the held arrow entity, which may itself
// be 0.
uint32_t modelTemplate(const GameplayState& state, const std::string& tag)
{
    if (!tag.empty()) {
        const auto found = state.customArrowMeshEntities.find(tag);
        if (found != state.customArrowMeshEntities.end()) {
            return found->second;
        }
    }
    return state.arrowEntity;
}

} // namespace

float volleyYawOffsetRadians(int32_t count, float spreadDegrees, int32_t index)
{
    // A single arrow needs no fan and would divide by zero below. Example: 7 arrows over 30
    // degrees step 5 degrees apart, from -15 at index 0 through 0 at index 3 to +15 at index 6.
    if (count == 1) {
        return 0.0f;
    }
    const float degrees =
        (spreadDegrees / static_cast<float>(count - 1)) * static_cast<float>(index) - spreadDegrees / 2.0f;
    return degrees * kDegreesToRadians;
}

void spawnArrowVolley(ecs::Registry& registry, GameplayState& state, rhi::Device* device, const core::Vec3& origin,
                      const core::Vec3& targetPoint, uint32_t targetEntity, const ArrowVolleyParams& params)
{
    const SkillVfxProfile& profile = state.profiles.skillVfxFor(params.skillId);
    const profiles::WeaponProjectileProfile& projectile = state.profiles.bow.projectile;

    const core::Vec3 spawn = origin + projectile.spawnOffset;
    const core::Vec3 start = startPoint(registry, state, spawn, params.keepOrigin);
    const core::Vec3 aim = aimPoint(registry, targetPoint, targetEntity, projectile.targetOffset);
    const core::Vec3 baseDirection = normalizedOrSame(aim - start);
    const uint32_t meshTemplate = modelTemplate(state, params.projectileTag);

    // These come before the count check, so even a volley with no arrows shows its release effect
    // and plays the shot cue.
    state.pendingSkillPhaseRequests.push_back(
        {params.skillId, static_cast<uint8_t>(SkillVfxPhase::Release), start});
    sfx::requestCueAt(sfx::SfxCue::BowShoot, start);

    if (params.count <= 0) {
        return;
    }

    // Without a device the arrows fly without a mesh; a volley reports nothing.
    const bool templateHasMesh = meshTemplate != 0 && registry.hasComponent<ecs::MeshRenderer>(meshTemplate);
    const SkillPhaseLight& flightLight = profile.phases[static_cast<size_t>(SkillVfxPhase::Flight)].light;
    // Damage is fixed once per volley, so every arrow carries the same value.
    const float damage = projectile.damage * params.damageScale;

    for (int32_t i = 0; i < params.count; ++i) {
        const float yaw = volleyYawOffsetRadians(params.count, params.spreadDegrees, i);
        const float c = std::cos(yaw);
        const float s = std::sin(yaw);
        // Turn about the vertical axis only, so the pitch towards the aim point stays.
        const core::Vec3 direction = normalizedOrSame(
            {baseDirection.x * c - baseDirection.z * s, baseDirection.y, baseDirection.x * s + baseDirection.z * c});

        const uint32_t arrow = registry.createEntity();
        // If entity creation fails partway, the arrows already made stay and the rest of the
        // volley is dropped.
        if (arrow == 0) {
            return; // the registry has logged why
        }
        if (templateHasMesh && device != nullptr) {
            // The template mesh is copied with its instances cleared, so the new arrow does not
            // inherit the held arrow's hand matrix, and the copy gets its own uniform buffer.
            ecs::MeshRenderer mesh = registry.getComponent<ecs::MeshRenderer>(meshTemplate);
            mesh.instanceTransforms.clear();
            mesh.showOnMap = false;
            mesh.uniformBuffer.reset(device->createBuffer(kArrowUniformBufferBytes, rhi::BufferUsage::Uniform));
            registry.addComponent(arrow, std::move(mesh));
        }

        ecs::Transform transform;
        transform.position = start;
        // Arrow models point along local +Y; this turns +Y onto the flight direction.
        transform.rotation = {std::asin(std::clamp(direction.z, -1.0f, 1.0f)), 0.0f,
                              std::atan2(-direction.x, direction.y)};
        // A flight straight along +Y yields rotation (0, 0, 0), which leaves the model as it is.
        registry.addComponent(arrow, transform);

        systems::combat::ArrowComponent component;
        component.targetEntity = targetEntity;
        component.velocity = direction * projectile.speed * params.speedScale;
        component.damage = damage;
        component.origin = start;
        component.skillId = params.skillId;
        registry.addComponent(arrow, component);

        // One record per arrow; all records share the start point and target, and each has its own
        // velocity.
        state.pendingArrowVolleys.push_back({start, component.velocity, targetEntity});

        if (flightLight.enabled) {
            ecs::Light light;
            light.color = flightLight.color;
            light.intensity = flightLight.intensity;
            light.type = 1;
            light.range = flightLight.range;
            registry.addComponent(arrow, light);
        }
    }
}

} // namespace vendrel::quoravel::combat
