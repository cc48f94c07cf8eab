/*
 * Builds the click-marker annulus, makes its entity and animates it. start() only records place,
 * colour and size; the next update() tints the CPU vertex copy and uploads it once, then every
 * update scales, spins and places the Transform by clickMarkerGrowth until kClickMarkerSeconds
 * pass.
 */
#include "engine/systems/ClickMarkerSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/EffectMeshUpload.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vendrel::systems {

core::MeshData buildClickMarkerMesh()
{
    constexpr float outer = 0.75f;
    constexpr float inner = 0.5f;
    const core::Vec3 up{0.0f, 1.0f, 0.0f};
    const core::Vec3 white{1.0f, 1.0f, 1.0f};
    core::MeshData mesh;
    // Inclusive bound: 25 angle steps for 24 segments, so the last pair lies at u = 1 on top of
    // the first and the U seam gets its own vertices.
    for (uint32_t j = 0; j <= kClickMarkerSegments; ++j) {
        const float u = static_cast<float>(j) / static_cast<float>(kClickMarkerSegments);
        const float theta = 2.0f * std::numbers::pi_v<float> * u;
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        mesh.vertices.push_back(makeEffectVertex({outer * c, 0.0f, outer * s}, {u, 0.0f}, up, white));
        mesh.vertices.push_back(makeEffectVertex({inner * c, 0.0f, inner * s}, {u, 1.0f}, up, white));
    }
    for (uint32_t j = 0; j < kClickMarkerSegments; ++j) {
        // Segment j joins outer j (2j), inner j (2j+1) and the next pair; for j = 23 that is
        // vertices 46 to 49, the last of the 50.
        const uint32_t c = 2 * j;
        for (uint32_t index : {c, c + 1, c + 2, c + 2, c + 1, c + 3}) {
            mesh.indices.push_back(index);
        }
    }
    return mesh;
}

void ClickMarkerSystem::init(ecs::Registry& registry, rhi::Device* deviceIn,
                             const std::shared_ptr<rhi::Material>& material)
{
    device = deviceIn;
    const core::MeshData mesh = buildClickMarkerMesh();
    // CPU copy for recolouring, taken before the entity exists so it is filled even when creation
    // fails.
    baseVertices.assign(mesh.vertices.data, mesh.vertices.data + mesh.vertices.size);

    entity = registry.createEntity();
    if (entity == 0) {
        core::Logger::log(core::LogLevel::Error, "ClickMarkerSystem: no entity for the click marker");
        return;
    }
    ecs::MeshRenderer renderer = uploadEffectMesh(device, mesh, "ClickMarkerSystem");
    renderer.material = material;
    renderer.blendMode = 2;
    registry.addComponent(entity, std::move(renderer));
    ecs::Transform hidden;
    hidden.position = {0.0f, -1000.0f, 0.0f};
    hidden.scale = {0.0f, 0.0f, 0.0f};
    registry.addComponent(entity, hidden);
}

void ClickMarkerSystem::start(const core::Vec3& position, const core::Vec3& color, float size)
{
    // Restarting from 0 replays the whole pop-up on a marker that is already running.
    seconds = 0.0f;
    markerPosition = position;
    markerColor = color;
    markerSize = size;
    active = 1;
    recolorPending = 1;
}

float clickMarkerGrowth(float secondsSinceStart)
{
    // Worked: at 0.09 s u = 0.15 gives 0.6; at 0.3 s it is held at 1; at 0.5 s u is about 0.833
    // and the result about 0.48.
    const float u = secondsSinceStart / kClickMarkerSeconds;
    if (u < 0.25f) {
        return 4.0f * u;
    }
    if (u <= 0.65f) {
        return 1.0f;
    }
    return std::max(0.0f, 1.0f - (u - 0.65f) / 0.35f);
}

void ClickMarkerSystem::update(ecs::Registry& registry, float dt)
{
    if (!registry.hasComponent<ecs::Transform>(entity)) {
        return;
    }
    ecs::Transform& transform = registry.getComponent<ecs::Transform>(entity);
    if (!active) {
        transform.scale = {0.0f, 0.0f, 0.0f};
        return;
    }
    seconds += dt;
    if (seconds >= kClickMarkerSeconds) {
        active = 0;
        transform.scale = {0.0f, 0.0f, 0.0f};
        return;
    }
    // Recolouring waits for update because only it has the registry to find the buffer; the whole
    // vertex copy is overwritten and resent from offset 0.
    if (recolorPending) {
        for (core::Vertex& vertex : baseVertices) {
            vertex.color = markerColor;
        }
        if (device && !baseVertices.empty() && registry.hasComponent<ecs::MeshRenderer>(entity)) {
            rhi::Buffer* buffer = registry.getComponent<ecs::MeshRenderer>(entity).vertexBuffer.get();
            if (buffer) {
                device->updateBuffer(buffer, baseVertices.data(), baseVertices.size() * sizeof(core::Vertex), 0);
            }
        }
        recolorPending = 0;
    }
    const float growth = clickMarkerGrowth(seconds);
    transform.position = markerPosition + core::Vec3{0.0f, 0.35f, 0.0f};
    // Spins 6 per second about Y, 3.6 over a full life; only X and Z grow, the flat mesh keeping Y
    // at 1.
    transform.rotation.y = 6.0f * seconds;
    transform.scale = {growth * markerSize, 1.0f, growth * markerSize};
}

} // namespace vendrel::systems
