/*
 * Builds the collider outlines. buildColliderOutlineMesh makes the flat band for one collider and
 * createColliderOutlineMaterial makes the shared red material. ColliderDebugRenderSystem::rebuild
 * turns each finite collider into an entity carrying that band and material. The entities list is
 * the shared state: rebuild appends to it, applyVisibility rescales its entries each update, and
 * destroyOutlines empties it. destroyOutlines must therefore run before rebuild when the town
 * changes, or the old outlines stay beside the new ones.
 */
#include "game/devtools/ColliderDebugRenderSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/render/GameContext.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/state/GameplayState.h"
#include "game/world/Collider.h"

#include <cmath>
#include <numbers>
#include <string>

namespace vendrel::systems {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Pushes the two vertices of one band sample, outer with uv.y 0 and inner with uv.y 1, both facing
// +y, so sample i occupies vertices 2i and 2i + 1.
void appendSample(core::MeshData& out, float outerX, float outerZ, float innerX, float innerZ, float t)
{
    core::Vertex outer;
    outer.position = core::Vec3{outerX, 0.0f, outerZ};
    outer.normal = core::Vec3{0.0f, 1.0f, 0.0f};
    outer.uv = core::Vec2{t, 0.0f};
    outer.tangent = core::Vec3{1.0f, 0.0f, 0.0f};
    core::Vertex inner = outer;
    inner.position = core::Vec3{innerX, 0.0f, innerZ};
    inner.uv = core::Vec2{t, 1.0f};
    out.vertices.push_back(outer);
    out.vertices.push_back(inner);
}

void appendQuad(core::MeshData& out, uint32_t a, uint32_t b)
{
    // Two triangles join sample a's pair to sample b's pair: outer a, inner a, outer b, then outer
    // b, inner a, inner b; with a = 3 and b = 4 that is 6, 7, 8, 8, 7, 9.
    for (uint32_t index : {2 * a, 2 * a + 1, 2 * b, 2 * b, 2 * a + 1, 2 * b + 1}) {
        out.indices.push_back(index);
    }
}

bool finite(const core::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

float buildColliderOutlineMesh(core::MeshData& out, const quoravel::Collider& collider)
{
    // The caller reuses one MeshData for every collider, so the arrays are replaced here rather
    // than appended to.
    out.vertices = core::Array<core::Vertex>();
    out.indices = core::Array<uint32_t>();
    const float r = collider.radius;
    // The band lies on the inside of the collider's outline: its outer edge is at the radius and
    // its inner edge 0.08 closer to the centre.
    const float ri = r - kColliderOutlineBandWidth;
    const float hx = collider.halfSegment.x;
    const float hz = collider.halfSegment.z;
    const float lengthSquared = hx * hx + hz * hz;

    // A half-segment longer than 0.01 (squared length above 0.0001) makes a stadium; anything
    // shorter is drawn as a circle.
    if (lengthSquared > kColliderOutlineCapsuleThreshold) {
        const float length = std::sqrt(lengthSquared);
        const uint32_t last = kColliderOutlineCapsuleSamples - 1;
        for (uint32_t i = 0; i <= last; ++i) {
            // With 25 samples t steps by 1/24. Samples 0 to 11 sweep the +x cap from -90 to about
            // +75 degrees. Sample 12 (t = 0.5) starts the -x cap at +90 degrees, and sample 24
            // ends it at +270 degrees, at (-length, -r).
            const float t = static_cast<float>(i) / static_cast<float>(last);
            // First half: the +x cap from -90 degrees; second half: the -x cap from +90 degrees.
            const bool plusCap = t < 0.5f;
            const float theta = plusCap ? 2.0f * kPi * t - kPi / 2.0f : 2.0f * kPi * (t - 0.5f) + kPi / 2.0f;
            const float cx = plusCap ? length : -length;
            const float c = std::cos(theta);
            const float s = std::sin(theta);
            appendSample(out, cx + r * c, r * s, cx + ri * c, ri * s, t);
        }
        for (uint32_t i = 0; i < last; ++i) {
            appendQuad(out, i, i + 1);
        }
        // The straight side from the last sample back to the first closes the loop.
        appendQuad(out, last, 0);
        // atan2(-hz, hx) gives the yaw whose y rotation takes (1, 0, 0) to (cos, 0, -sin), laying
        // local x along (hx, hz); a half-segment (0, 0, 1) gives -pi/2.
        return std::atan2(-hz, hx);
    }

    // The ring's last sample (t = 1, theta = 2 pi) repeats the first point, so 32 quads between
    // neighbours close it without a wrap-around quad.
    const uint32_t last = kColliderOutlineRingSamples - 1;
    for (uint32_t i = 0; i <= last; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(last);
        const float theta = 2.0f * kPi * t;
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        appendSample(out, r * c, r * s, ri * c, ri * s, t);
    }
    for (uint32_t i = 0; i < last; ++i) {
        appendQuad(out, i, i + 1);
    }
    return 0.0f;
}

std::shared_ptr<rhi::Material> createColliderOutlineMaterial(quoravel::GameContext& context)
{
    if (context.device == nullptr) {
        core::Logger::log(core::LogLevel::Error, "ColliderDebugRenderSystem: no device for the outline material");
        return nullptr;
    }
    std::shared_ptr<rhi::Texture> red(context.device->createTexture(
        1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled | rhi::TextureUsage::NoMipmaps, 1));
    if (!red) {
        core::Logger::log(core::LogLevel::Error, "ColliderDebugRenderSystem: failed to create the outline texture");
        return nullptr;
    }
    const uint8_t texel[4] = {255, 60, 60, 255};
    context.device->updateTexture(red.get(), texel, 1, 1);
    auto material = std::make_shared<rhi::Material>();
    material->setTexture("diffuse", std::move(red));
    material->setTexture("normal", context.flatNormalTexture);
    material->setTexture("roughness", context.defaultRoughnessTexture);
    return material;
}

void ColliderDebugRenderSystem::rebuild(quoravel::GameContext& context, const quoravel::GameplayState& state)
{
    if (context.registry == nullptr || context.device == nullptr) {
        core::Logger::log(core::LogLevel::Error,
                          "ColliderDebugRenderSystem: rebuild without a registry or device; no outlines");
        return;
    }
    // Outlines are still built without a material; the warning is raised only when there are
    // colliders to outline.
    if (!material && !state.colliders.empty()) {
        core::Logger::log(core::LogLevel::Warn,
                          "ColliderDebugRenderSystem: no outline material; outlines are built without one");
    }
    ecs::Registry& registry = *context.registry;
    core::MeshData mesh;
    for (size_t i = 0; i < state.colliders.size(); ++i) {
        const quoravel::Collider& collider = state.colliders[i];
        if (!finite(collider.center) || !std::isfinite(collider.radius) || !finite(collider.halfSegment)) {
            core::Logger::log(core::LogLevel::Warn, "ColliderDebugRenderSystem: collider " + std::to_string(i) +
                                                        " has a non-finite shape; no outline");
            continue;
        }
        const float yaw = buildColliderOutlineMesh(mesh, collider);

        // Skipped colliders add no entity, so an index into entities matches an index into
        // state.colliders only while no collider was skipped.
        const ecs::Entity entity = registry.createEntity();
        ecs::Transform transform;
        transform.position =
            core::Vec3{collider.center.x, collider.center.y + kColliderOutlineLift, collider.center.z};
        transform.rotation = core::Vec3{0.0f, yaw, 0.0f};
        // Unseen until the next gameplay update applies the visibility flag.
        transform.scale = core::Vec3{0.0f, 0.0f, 0.0f};
        registry.addComponent(entity, transform);

        ecs::MeshRenderer renderer = quoravel::detail::uploadMeshRenderer(context.device, mesh);
        renderer.material = material;
        renderer.blendMode = 2;
        registry.addComponent(entity, std::move(renderer));
        entities.push_back(entity);
    }
}

void ColliderDebugRenderSystem::destroyOutlines(ecs::Registry& registry)
{
    for (ecs::Entity entity : entities) {
        // Entity 0 and outlines already destroyed elsewhere are passed over, so destroyEntity is
        // only called on live entities.
        if (entity != 0 && registry.isAlive(entity)) {
            registry.destroyEntity(entity);
        }
    }
    entities.clear();
}

void ColliderDebugRenderSystem::applyVisibility(ecs::Registry& registry, bool visible)
{
    // Hiding changes only the transform scale; the entities and their renderers stay in the
    // registry until destroyOutlines.
    const float s = visible ? 1.0f : 0.0f;
    for (ecs::Entity entity : entities) {
        if (registry.isAlive(entity) && registry.hasComponent<ecs::Transform>(entity)) {
            registry.getComponent<ecs::Transform>(entity).scale = core::Vec3{s, s, s};
        }
    }
}

} // namespace vendrel::systems
