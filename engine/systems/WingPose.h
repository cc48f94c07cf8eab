#pragma once

// Poses one wing of a character each frame and lets glow motes drift off it into a particle pool.

#include "engine/core/Math.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Entity.h"
#include "engine/systems/ParticleSystem.h"

#include <vector>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems {

struct WingPoseRequest {
    ecs::Entity entity = 0; // the wing's held-gear entity
    core::Vec3 offset;
    core::Vec3 pivot;
    core::Vec3 rotationRadians; // about X, about Y, about Z
    core::Vec3 scale{1.0f, 1.0f, 1.0f};
    core::Vec3 tipLocal; // the wing tip in the wing's local space
};

// The emission settings poseWing reads from a glow tuning record.
struct WingGlowEmission {
    float particlesPerFrame = 0.0f; // the fraction is emitted with that probability
    float scatterRadius = 0.0f;
    float startScale = 0.0f;
    float endScale = 0.0f;
    float lifetimeMin = 0.0f;
    float lifetimeSpan = 0.0f;
    float driftSpeedMax = 0.0f;
};

// Makes the wing entity's only instance the wing matrix: the owner's matrix, times the joint-4 matrix
// of `skinned` when it has more than four joints, times the request's local placement. Hidden wings get
// kHiddenInstanceMatrix and emit nothing. Visible ones emit glow motes along root-to-tip into
// `glowPool`, which never passes kMaxParticles. An entity of 0 or without MeshRenderer is left alone.
void poseWing(ecs::Registry& registry, const ecs::SkinnedMesh& skinned, const core::Mat4& ownerMatrix,
              const WingPoseRequest& request, bool visible, const WingGlowEmission& glow, ParticleSystem& glowPool);
// The same, emitting into a bare particle list (a pool the caller was handed by address).
void poseWing(ecs::Registry& registry, const ecs::SkinnedMesh& skinned, const core::Mat4& ownerMatrix,
              const WingPoseRequest& request, bool visible, const WingGlowEmission& glow,
              std::vector<ParticleData>& glowParticles);

// The same, reading the emission from any glow tuning record with the fields of WingGlowEmission (the
// game's ParticleGlowTuning), so the engine does not depend on the game's state types.
template <typename GlowTuning, typename GlowPool>
void poseWing(ecs::Registry& registry, const ecs::SkinnedMesh& skinned, const core::Mat4& ownerMatrix,
              const WingPoseRequest& request, bool visible, const GlowTuning& tuning, GlowPool& glowPool)
{
    const WingGlowEmission glow{tuning.particlesPerFrame, tuning.scatterRadius, tuning.startScale,
                                tuning.endScale,          tuning.lifetimeMin,   tuning.lifetimeSpan,
                                tuning.driftSpeedMax};
    poseWing(registry, skinned, ownerMatrix, request, visible, glow, glowPool);
}

// The wing's placement in its owner's bone space: T(offset) x Rz x Rx x Ry x T(-pivot) x S(scale).
core::Mat4 wingLocalMatrix(const WingPoseRequest& request);

} // namespace vendrel::systems
