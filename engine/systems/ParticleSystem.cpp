/*
 * Simulates CPU particles and feeds the instanced billboard pool: spawners append ParticleData
 * with random direction, speed and lifetime, update() ages, moves and culls them and refills the
 * pool entity's instanceTransforms, and particleBillboardMatrix turns each instance towards the
 * camera. createParticleBatchMeshOwner makes the pool entity around buildParticleQuadMesh.
 */
#include "engine/systems/ParticleSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/UniformData.h"
#include "engine/systems/EffectMeshUpload.h"
#include "engine/systems/EffectRandom.h"

#include <algorithm>
#include <cmath>

namespace vendrel::systems {

namespace {

constexpr float kGravity = 10.0f;

// Caps a spawner's limit at kMaxParticles: 50000 becomes 10000, and 0 lets nothing spawn.
std::size_t effectiveLimit(uint64_t limit)
{
    return static_cast<std::size_t>(std::min<uint64_t>(limit, kMaxParticles));
}

} // namespace

core::Mat4 particleBillboardMatrix(const core::Vec3& position, const core::Vec3& cameraPosition, float scale)
{
    // yaw = atan2(d.x, d.z) and pitch = atan2(-d.y, |d.xz|), taken as their sines and cosines directly.
    const core::Vec3 d = cameraPosition - position;
    // Worked: a camera straight above, d = (0, 5, 0), gives horizontal 0, so yaw stays identity,
    // while sinPitch = -1 and cosPitch = 0 turn the quad's +Z to point up.
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    float sinYaw = 0.0f, cosYaw = 1.0f;
    if (horizontal > 0.0f) {
        sinYaw = d.x / horizontal;
        cosYaw = d.z / horizontal;
    }
    const float distance = std::sqrt(horizontal * horizontal + d.y * d.y);
    float sinPitch = 0.0f, cosPitch = 1.0f;
    if (distance > 0.0f) {
        sinPitch = -d.y / distance;
        cosPitch = horizontal / distance;
    }
    core::Mat4 m;
    m.m[0] = cosYaw * scale;
    m.m[1] = 0.0f;
    m.m[2] = -sinYaw * scale;
    m.m[3] = 0.0f;
    m.m[4] = sinYaw * sinPitch * scale;
    m.m[5] = cosPitch * scale;
    m.m[6] = cosYaw * sinPitch * scale;
    m.m[7] = 0.0f;
    // The third column is the unit vector from particle to camera times scale: sinYaw·cosPitch =
    // d.x / distance, -sinPitch = d.y / distance, cosYaw·cosPitch = d.z / distance. With the
    // camera on the particle both fallbacks leave the quad unrotated.
    m.m[8] = sinYaw * cosPitch * scale;
    m.m[9] = -sinPitch * scale;
    m.m[10] = cosYaw * cosPitch * scale;
    m.m[11] = 0.0f;
    m.m[12] = position.x;
    m.m[13] = position.y;
    m.m[14] = position.z;
    m.m[15] = 1.0f;
    return m;
}

void ParticleSystem::update(ecs::Registry& registry, float dt, const core::Vec3& cameraPosition)
{
    if (!registry.hasComponent<ecs::MeshRenderer>(entity)) {
        return;
    }
    std::vector<core::Mat4>& instances = registry.getComponent<ecs::MeshRenderer>(entity).instanceTransforms;
    instances.clear();
    const float step = dt > 0.0f ? dt : 0.0f; // NaN fails the compare too

    std::size_t i = 0;
    while (i < particles.size()) {
        ParticleData& p = particles[i];
        p.age += step;
        // Written as "not younger" so a NaN lifetime expires instead of living forever.
        if (!(p.age < p.lifetime)) {
            // Swap-removal: the last particle overwrites this slot, so list order changes and i is
            // not advanced.
            p = particles.back();
            particles.pop_back();
            continue; // the moved particle is aged in this same slot
        }
        // Position moves with the old velocity before gravity changes it: with v.y = 3, dt 0.1 and
        // gravityScale 1 the particle rises 0.3 m and v.y becomes 2.
        p.position += p.velocity * step;
        p.velocity.y -= kGravity * p.gravityScale * step;
        if (instances.size() < renderer::kMaxInstanceMatrices) {
            // Linear in age: a fire flame (0.9 to 0.05) halfway through its life is 0.475 m
            // across.
            const float scale = p.startScale + (p.endScale - p.startScale) * (p.age / p.lifetime);
            instances.push_back(particleBillboardMatrix(p.position, cameraPosition, scale));
        }
        ++i;
    }
}

core::MeshData buildParticleQuadMesh(const core::Vec3& color)
{
    const core::Vec3 normal{0.0f, 0.0f, 1.0f};
    core::MeshData mesh;
    // V runs against Y, so the bottom edge samples v = 1; indices 0,1,2 and 0,2,3 wind
    // counter-clockwise seen from +Z.
    mesh.vertices.push_back(makeEffectVertex({-0.5f, -0.5f, 0.0f}, {0.0f, 1.0f}, normal, color));
    mesh.vertices.push_back(makeEffectVertex({0.5f, -0.5f, 0.0f}, {1.0f, 1.0f}, normal, color));
    mesh.vertices.push_back(makeEffectVertex({0.5f, 0.5f, 0.0f}, {1.0f, 0.0f}, normal, color));
    mesh.vertices.push_back(makeEffectVertex({-0.5f, 0.5f, 0.0f}, {0.0f, 0.0f}, normal, color));
    for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) {
        mesh.indices.push_back(index);
    }
    return mesh;
}

ecs::Entity createParticleBatchMeshOwner(ecs::Registry& registry, rhi::Device* device,
                                         const std::shared_ptr<rhi::Material>& material, const core::Vec3& color,
                                         bool unlit)
{
    const ecs::Entity entity = registry.createEntity();
    if (entity == 0) {
        core::Logger::log(core::LogLevel::Error, "ParticleSystem: no entity for a particle pool");
        return 0;
    }
    ecs::MeshRenderer renderer = uploadEffectMesh(device, buildParticleQuadMesh(color), "ParticleSystem");
    renderer.material = material;
    renderer.blendMode = 2;
    renderer.unlit = unlit;
    registry.addComponent(entity, std::move(renderer));
    // addComponent leaves no MeshRenderer when its storage is not registered; the entity is then
    // destroyed so no bare entity remains.
    if (!registry.hasComponent<ecs::MeshRenderer>(entity)) {
        registry.destroyEntity(entity);
        core::Logger::log(core::LogLevel::Error, "ParticleSystem: MeshRenderer is not registered; no pool entity");
        return 0;
    }
    return entity;
}

void spawnFireParticles(std::vector<ParticleData>& particles, uint64_t limit, const core::Vec3& point)
{
    const std::size_t cap = effectiveLimit(limit);
    // The cap is rechecked before each flame, so a nearly full pool takes fewer than 5.
    for (int n = 0; n < 5 && particles.size() < cap; ++n) {
        // Values are drawn in a fixed order (angle, then three percents); reordering these lines
        // changes which random value lands where for a given seed.
        const float a = randomDegreeAngle();
        const float u1 = randomPercent();
        const float u2 = randomPercent();
        const float u3 = randomPercent();
        const float speed = 2.0f + u1;
        ParticleData p;
        p.position = point;
        // Each flame: horizontal speed 2 to 2.99 m/s, upward 3 to 3.99 m/s, lifetime 0.5 to 0.995
        // s.
        p.velocity = {std::cos(a) * speed, 3.0f + u2, std::sin(a) * speed};
        p.lifetime = 0.5f + 0.5f * u3;
        p.startScale = 0.9f;
        p.endScale = 0.05f;
        p.gravityScale = 1.0f;
        particles.push_back(p);
    }
}

void spawnGlowParticles(std::vector<ParticleData>& particles, uint64_t limit, const core::Vec3& point)
{
    if (particles.size() >= effectiveLimit(limit)) {
        return;
    }
    const float a = randomDegreeAngle();
    const float u1 = randomPercent();
    const float u2 = randomPercent();
    const float drift = 0.15f * u1;
    ParticleData p;
    p.position = point;
    // Drift 0 to 0.1485 m/s sideways and a life of 0.12 to 0.1992 s; gravityScale 1 still pulls it
    // down.
    p.velocity = {std::cos(a) * drift, 0.0f, std::sin(a) * drift};
    p.lifetime = 0.12f + 0.08f * u2;
    p.startScale = 0.22f;
    p.endScale = 0.04f;
    p.gravityScale = 1.0f;
    particles.push_back(p);
}

void spawnWingGlowParticles(std::vector<ParticleData>& particles, uint64_t limit, const core::Vec3& point,
                            float driftSpeedMax, float lifetimeMin, float lifetimeSpan, float startScale,
                            float endScale)
{
    if (particles.size() >= effectiveLimit(limit)) {
        return;
    }
    const float a = randomDegreeAngle();
    const float u1 = randomPercent();
    const float u2 = randomPercent();
    const float drift = u1 * driftSpeedMax;
    ParticleData p;
    p.position = point;
    p.velocity = {std::cos(a) * drift, 0.0f, std::sin(a) * drift};
    // Lifetime reaches at most lifetimeMin + 0.99 × lifetimeSpan, since randomPercent stops at
    // 0.99.
    p.lifetime = lifetimeMin + u2 * lifetimeSpan;
    p.startScale = startScale;
    p.endScale = endScale;
    p.gravityScale = 1.0f;
    particles.push_back(p);
}

} // namespace vendrel::systems
