/*
 * Each frame poses the bow, arrow and wing meshes of every entity that has a bow attachment, a
 * skinned mesh and a transform. It does this by chaining the entity's world matrix, a joint matrix
 * and a pose from the bow profile. While aiming, enabled draw-glow anchors emit sparks into the
 * skill pools and, for the local player, queue light requests. Lights are sustained only after the
 * view walk, and any light not touched this frame is released, so a light lives only while its
 * anchor keeps asking for it.
 */
#include "game/player/AttachmentSystem.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/ecs/View.h"
#include "engine/systems/EffectRandom.h"
#include "engine/systems/ParticleSystem.h"
#include "engine/systems/WingPose.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"

#include <array>
#include <cmath>

namespace vendrel::systems {

namespace {

using quoravel::profiles::BowDrawGlowPoint;
using quoravel::profiles::WeaponAttachmentPose;

enum PoseIndex : size_t { kIdlePose = 0, kAimingPose = 1, kCollectPose = 2 };

// Searches both equipment arrays by icon name; a match in either turns the local wings on.
bool wingsEquipped(const quoravel::GameplayState& state)
{
    for (const auto& item : state.equipmentSlots) {
        if (item.iconName == kWingsVisualName) {
            return true;
        }
    }
    for (const auto& item : state.equipmentSlotsExtra) {
        if (item.iconName == kWingsVisualName) {
            return true;
        }
    }
    return false;
}

// One burst of draw-glow sparks; the four draws are taken even when the pool is full. A pool the
// caller left out takes nothing.
void emitSparks(const BowDrawGlowPoint& point, const core::Vec3& at, const skillvfx::SkillParticlePools& pools)
{
    const auto& emission = point.particles;
    std::vector<ParticleData>* chosen =
        emission.pool == quoravel::combat::SkillParticlePool::Fire ? pools.fire : pools.glow;
    if (chosen == nullptr) {
        return;
    }
    std::vector<ParticleData>& pool = *chosen;
    // Because the draws come before the capacity check, the effect random sequence advances four
    // draws per particle whether or not it is stored.
    for (int32_t i = 0; i < emission.particlesPerEmission; ++i) {
        const float r1 = effectRandFraction();
        const float r2 = effectRandFraction();
        const float r3 = effectRandFraction();
        const float r4 = effectRandFraction();
        if (pool.size() >= kMaxParticles) {
            continue;
        }
        // r1 picks a heading over a full turn; r2, r3 and r4 scale within min to min plus span,
        // e.g. min 1, span 2 and r2 0.5 give a spread of 2.
        const float angle = r1 * 6.2831855f;
        const float spread = emission.spreadSpeedMin + r2 * emission.spreadSpeedSpan;
        ParticleData p;
        p.position = at;
        p.velocity = {std::cos(angle) * spread, emission.riseSpeedMin + r3 * emission.riseSpeedSpan,
                      std::sin(angle) * spread};
        p.lifetime = emission.lifetimeMin + r4 * emission.lifetimeSpan;
        p.startScale = emission.startScale;
        p.endScale = emission.endScale;
        p.gravityScale = emission.gravityScale;
        pool.push_back(p);
    }
}

} // namespace

void AttachmentSystem::update(ecs::Registry& registry, quoravel::GameplayState& state,
                              const skillvfx::SkillParticlePools& pools, float dt)
{
    // seconds only grows, so the flap phase, seconds times the flap speed, stays continuous from
    // frame to frame.
    seconds += dt;
    std::array<skillvfx::SustainedPointLight*, 3> lights = {&bowGripLight, &arrowTipLight, &arrowNockLight};
    // Clearing the touched flags first lets the release loop at the end find the lights nobody
    // asked for this frame.
    for (skillvfx::SustainedPointLight* light : lights) {
        light->touchedThisFrame = false;
    }
    const quoravel::profiles::WeaponProfile& bowProfile = state.profiles.bow;
    const bool wings = wingsEquipped(state);
    const float flap = seconds * state.debugWingsFlapSpeed;
    const float s = std::sin(flap);
    const float c = std::cos(flap);
    // Sustaining a light may create its entity, which moves the component arrays the walk holds: the
    // lights are placed after the walk.
    struct LightRequest {
        size_t anchor = 0;
        core::Vec3 at;
    };
    // Only the entity equal to playerEntity adds requests, one per anchor index, so three slots
    // hold them; the count check below keeps the writes within the array.
    std::array<LightRequest, 3> lightRequests{};
    size_t lightRequestCount = 0;
    // Without a glow pool the wings still pose; their motes go nowhere.
    std::vector<ParticleData> noGlow;
    // noGlow is a local vector dropped when update returns, so motes written into it vanish.
    std::vector<ParticleData>& wingGlow = pools.glow != nullptr ? *pools.glow : noGlow;

    ecs::View<quoravel::BowAttachment, ecs::SkinnedMesh, ecs::Transform>(registry).each(
        [&](uint32_t entity, quoravel::BowAttachment& gear, ecs::SkinnedMesh& skinned, ecs::Transform& transform) {
            const bool local = entity == state.playerEntity;
            if (local) {
                // Only the local player's aiming flag is written here from castPending; other
                // entities keep whatever aiming value their component already holds.
                gear.aiming = state.castPending != 0 ? 1 : 0;
            }
            const bool aiming = gear.aiming != 0;
            size_t poseIndex = aiming ? kAimingPose : kIdlePose;
            // Aiming wins over collecting; the collect pose is used only for the local player
            // while its collect timer is still positive.
            if (local && !aiming && state.collectAnimSeconds > 0.0f) {
                poseIndex = kCollectPose;
            }
            const WeaponAttachmentPose& pose = bowProfile.attachments[poseIndex];
            const core::Mat4 world = transform.getMatrix();
            const std::vector<core::Mat4>& joints = skinned.jointMatrices;

            bool bowPlaced = false;
            core::Mat4 bow;
            // The bow is placed only when its entity has a mesh renderer and the joint array
            // reaches the grip joint; otherwise bowPlaced stays false and no draw glow is emitted
            // below.
            if (gear.bowEntity != 0 && registry.hasComponent<ecs::MeshRenderer>(gear.bowEntity) &&
                joints.size() > kBowGripJoint) {
                // Applied right to left: the Y, X and Z rotations, then the grip offset, then the
                // joint pose, then the entity's world matrix.
                bow = world * joints[kBowGripJoint] * core::Mat4::translate(pose.bowGripOffset) *
                      core::Mat4::rotateZ(pose.bowGripRotateZRadians) *
                      core::Mat4::rotateX(pose.bowGripRotateXRadians) * core::Mat4::rotateY(pose.bowGripRotateYRadians);
                auto& instances = registry.getComponent<ecs::MeshRenderer>(gear.bowEntity).instanceTransforms;
                // assign(1, ...) leaves exactly one instance, replacing the previous frame's.
                instances.assign(1, bow);
                bowPlaced = true;
            }
            if (gear.arrowEntity != 0 && registry.hasComponent<ecs::MeshRenderer>(gear.arrowEntity)) {
                auto& instances = registry.getComponent<ecs::MeshRenderer>(gear.arrowEntity).instanceTransforms;
                instances.clear();
                // When not aiming, or when the skeleton lacks the drawing-hand joint, one hidden
                // matrix is pushed rather than leaving the list empty.
                if (!aiming || joints.size() <= kArrowHandJoint) {
                    instances.push_back(kHiddenInstanceMatrix);
                } else {
                    const core::Mat4 arrow = world * joints[kArrowHandJoint] *
                                             core::Mat4::translate(pose.arrowHandOffset) *
                                             core::Mat4::rotateY(pose.arrowHandRotateYRadians);
                    instances.push_back(arrow);
                    if (bowPlaced) {
                        // Anchor 0 follows the bow, and anchors 1 and 2 both follow the arrow. The
                        // index a also picks the light in `lights`, in the order grip, tip, nock.
                        const std::array<const core::Mat4*, 3> anchors = {&bow, &arrow, &arrow};
                        for (size_t a = 0; a < anchors.size(); ++a) {
                            const BowDrawGlowPoint& point = bowProfile.drawGlow.anchors[a];
                            if (!point.enabled) {
                                continue;
                            }
                            // localOffset is in the anchor's own space, so the point moves with
                            // the bow or arrow.
                            const core::Vec3 at = anchors[a]->transformPoint(point.localOffset);
                            if (point.particles.enabled) {
                                emitSparks(point, at, pools);
                            }
                            if (local && point.light.enabled && lightRequestCount < lightRequests.size()) {
                                lightRequests[lightRequestCount++] = {a, at};
                            }
                        }
                    }
                }
            }

            // Wings are posed for every entity but shown only for the local player who wears them.
            const bool visible = local && wings;
            // The swing is added to one wing's rotation and subtracted from the other's, so the
            // two mirror each other: with amplitude Y 0.3 and cos 1, one turns by +0.3 and the
            // other by -0.3 on y.
            const core::Vec3 swing{0.0f, c * state.debugWingsFlapAmplitudeY, s * state.debugWingsFlapAmplitudeZ};
            WingPoseRequest right{gear.rightWingEntity,   state.debugWingsOffsetL,
                                  state.debugWingsPivotL, state.debugWingsRotationRadiansL + swing,
                                  state.debugWingsScaleL, state.wingGlowTuning.leftWingTipLocal};
            poseWing(registry, skinned, world, right, visible, state.wingGlowTuning, wingGlow);
            WingPoseRequest left{gear.leftWingEntity,    state.debugWingsOffsetR,
                                 state.debugWingsPivotR, state.debugWingsRotationRadiansR - swing,
                                 state.debugWingsScaleR, state.wingGlowTuning.rightWingTipLocal};
            poseWing(registry, skinned, world, left, visible, state.wingGlowTuning, wingGlow);
        });

    // Each request's anchor index picks both the light object and its light settings in the
    // profile.
    for (size_t i = 0; i < lightRequestCount; ++i) {
        const LightRequest& request = lightRequests[i];
        lights[request.anchor]->sustain(registry, bowProfile.drawGlow.anchors[request.anchor].light, request.at);
    }
    for (skillvfx::SustainedPointLight* light : lights) {
        // A light that was not requested this frame and still owns an entity is released, e.g.
        // once the player stops aiming.
        if (!light->touchedThisFrame && light->entity != 0) {
            light->release(registry);
        }
    }
}

} // namespace vendrel::systems
