#pragma once

// CPU particle pools. A pool is one entity whose mesh is a single unit quad facing +Z, drawn once per
// live particle, each instance turned towards the camera. Particles live in a flat list kept compact by
// swap-removal; a pool never holds more than kMaxParticles. Game thread only.

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "engine/ecs/Entity.h"
#include "engine/rhi/Device.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems {

// Most particles one pool holds; every spawner stops there whatever limit it is given.
inline constexpr std::size_t kMaxParticles = 10000;

// The single instance of an instanced entity that must show nothing: an empty instance list would
// draw the mesh once with the entity's own transform. Every element 0 but the last, which is 1.
inline constexpr core::Mat4 kHiddenInstanceMatrix{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};

struct ParticleData {
    core::Vec3 position;
    core::Vec3 velocity; // metres per second
    float age = 0.0f;    // seconds lived
    float lifetime = 0.0f;
    float startScale = 0.0f; // quad edge length at birth, metres
    float endScale = 0.0f;   // ... and at death
    float gravityScale = 0.0f; // 1 falls at 10 m/s^2, 0 floats
};

struct ParticleSystem {
    ecs::Entity entity = 0; // the pool's draw entity
    std::vector<ParticleData> particles;

    // Ages every particle by dt, removes the expired ones, moves the rest and rebuilds the entity's
    // instance list in particle order, at most the renderer's 900 (the rest still age and move). An
    // entity without MeshRenderer freezes the pool. A negative or NaN dt counts as 0.
    void update(ecs::Registry& registry, float dt, const core::Vec3& cameraPosition);
};

// Translation(position) x rotation about Y x rotation about X x uniform scale, the rotations turning
// the quad's +Z face towards the camera.
core::Mat4 particleBillboardMatrix(const core::Vec3& position, const core::Vec3& cameraPosition, float scale);

// The pool quad: XY plane, 1 m across, facing +Z, every vertex of `color`; 4 vertices, 2 triangles.
core::MeshData buildParticleQuadMesh(const core::Vec3& color);

// A new entity holding the pool quad's renderer (additive, no Transform). 0 when the registry has no
// entity or no MeshRenderer storage for it, with a log line.
ecs::Entity createParticleBatchMeshOwner(ecs::Registry& registry, rhi::Device* device,
                                         const std::shared_ptr<rhi::Material>& material, const core::Vec3& color,
                                         bool unlit);

// Bursts. Each draws its random values from rand() and never grows the pool to min(limit, kMaxParticles).
// Fire: up to 5 flames thrown outwards and up, checked before each one.
void spawnFireParticles(std::vector<ParticleData>& particles, uint64_t limit, const core::Vec3& point);
// Glow: one small mote drifting sideways.
void spawnGlowParticles(std::vector<ParticleData>& particles, uint64_t limit, const core::Vec3& point);
// Wing glow: one mote with the caller's drift, lifetime and size.
void spawnWingGlowParticles(std::vector<ParticleData>& particles, uint64_t limit, const core::Vec3& point,
                            float driftSpeedMax, float lifetimeMin, float lifetimeSpan, float startScale,
                            float endScale);

} // namespace vendrel::systems
