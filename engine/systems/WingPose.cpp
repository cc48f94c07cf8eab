/*
 * Places a wing mesh on its owner each frame and spawns glow particles along it. poseWing replaces
 * the wing entity's instance list with a single matrix: either the hidden marker or owner × joint
 * 4 × wingLocalMatrix. It then turns a fractional per-frame rate into a whole particle count. Each
 * particle starts at a random point between the wing's local origin and its tip, jittered within
 * scatterRadius. The ParticleSystem overload forwards that system's particle list to the vector
 * overload.
 */
#include "engine/systems/WingPose.h"

#include "engine/ecs/Registry.h"
#include "engine/systems/EffectRandom.h"

#include <cmath>
#include <cstdlib>

namespace vendrel::systems {

namespace {

// Bounds the per-frame work of a wildly mis-tuned emission; a pool cannot take more anyway.
constexpr float kMaxGlowPerFrame = static_cast<float>(kMaxParticles);

} // namespace

core::Mat4 wingLocalMatrix(const WingPoseRequest& request)
{
    // Applied right to left: scale, then move the pivot to the origin, rotate about Y, then X,
    // then Z, and finally translate by the offset.
    return core::Mat4::translate(request.offset) * core::Mat4::rotateZ(request.rotationRadians.z) *
           core::Mat4::rotateX(request.rotationRadians.x) * core::Mat4::rotateY(request.rotationRadians.y) *
           core::Mat4::translate(-request.pivot) * core::Mat4::scale(request.scale);
}

void poseWing(ecs::Registry& registry, const ecs::SkinnedMesh& skinned, const core::Mat4& ownerMatrix,
              const WingPoseRequest& request, bool visible, const WingGlowEmission& glow, ParticleSystem& glowPool)
{
    poseWing(registry, skinned, ownerMatrix, request, visible, glow, glowPool.particles);
}

void poseWing(ecs::Registry& registry, const ecs::SkinnedMesh& skinned, const core::Mat4& ownerMatrix,
              const WingPoseRequest& request, bool visible, const WingGlowEmission& glow,
              std::vector<ParticleData>& particles)
{
    if (request.entity == 0 || !registry.hasComponent<ecs::MeshRenderer>(request.entity)) {
        return;
    }
    std::vector<core::Mat4>& instances = registry.getComponent<ecs::MeshRenderer>(request.entity).instanceTransforms;
    // Clearing first leaves exactly one instance after every call on an existing MeshRenderer.
    instances.clear();
    if (!visible) {
        instances.push_back(kHiddenInstanceMatrix);
        return;
    }
    const core::Mat4 bone =
        skinned.jointMatrices.size() > 4 ? ownerMatrix * skinned.jointMatrices[4] : ownerMatrix;
    const core::Mat4 wing = bone * wingLocalMatrix(request);
    instances.push_back(wing);

    // Negative or NaN rates emit nothing; the fraction's draw is made either way.
    float rate = glow.particlesPerFrame > 0.0f ? std::fmin(glow.particlesPerFrame, kMaxGlowPerFrame) : 0.0f;
    const float whole = std::floor(rate);
    int count = static_cast<int>(whole);
    // Example: a rate of 2.3 gives 2, raised to 3 when the 0.3 fraction exceeds the randomPercent
    // draw.
    if (rate - whole > randomPercent()) {
        ++count;
    }
    for (int n = 0; n < count; ++n) {
        // t and the three jitter offsets are drawn before the capacity check, so each skipped
        // particle still uses those four random draws.
        const float t = randomFraction();
        const float jx = (randomPercent() - 0.5f) * 2.0f * glow.scatterRadius;
        const float jy = (randomPercent() - 0.5f) * 2.0f * glow.scatterRadius;
        const float jz = (randomPercent() - 0.5f) * 2.0f * glow.scatterRadius;
        // Once the list holds kMaxParticles, the remaining particles of this call are skipped.
        if (particles.size() >= kMaxParticles) {
            continue;
        }
        const float a = randomDegreeAngle();
        const float u1 = randomPercent();
        const float u2 = randomPercent();
        const float drift = u1 * glow.driftSpeedMax;
        ParticleData p;
        // The jitter is added in the wing's local space, so it is scaled and rotated together with
        // the wing.
        p.position = wing.transformPoint(request.tipLocal * t + core::Vec3{jx, jy, jz});
        // The velocity is not passed through the wing matrix; it lies in the XZ plane with speed
        // drift.
        p.velocity = {std::cos(a) * drift, 0.0f, std::sin(a) * drift};
        p.lifetime = glow.lifetimeMin + glow.lifetimeSpan * u2;
        p.startScale = glow.startScale;
        p.endScale = glow.endScale;
        p.gravityScale = 1.0f;
        particles.push_back(p);
    }
}

} // namespace vendrel::systems
