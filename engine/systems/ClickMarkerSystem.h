#pragma once

// The ring shown for a moment where the player clicked: it pops up, spins and shrinks away within
// kClickMarkerSeconds. Started by the gameplay update's clicks, animated by update() every gameplay
// update; hidden until the first start.

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "engine/ecs/Entity.h"
#include "engine/rhi/Device.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems {

inline constexpr uint32_t kClickMarkerSegments = 24;
// How long a started marker shows, seconds.
inline constexpr float kClickMarkerSeconds = 0.6f;

struct ClickMarkerSystem {
    ecs::Entity entity = 0;
    rhi::Device* device = nullptr;          // not owned; kept to re-upload recoloured vertices
    std::vector<core::Vertex> baseVertices; // the marker's vertices, all white
    uint8_t active = 0;
    uint8_t recolorPending = 0;
    float seconds = 0.0f; // since the marker was placed
    core::Vec3 markerPosition;
    core::Vec3 markerColor{1.0f, 1.0f, 1.0f};
    float markerSize = 1.0f;

    // Creates the marker entity (additive) with a Transform 1000 m below the ground at scale 0.
    void init(ecs::Registry& registry, rhi::Device* device, const std::shared_ptr<rhi::Material>& material);

    // Shows the marker at `position` (raised 0.35 m when drawn) in `color`, `size` times the mesh's
    // width at full growth; restarts a running animation at the new place and colour.
    void start(const core::Vec3& position, const core::Vec3& color, float size);

    // One gameplay update: ages a started marker by dt and writes its Transform (zero scale while
    // inactive). The first update after a start tints `baseVertices` and uploads them once into the
    // marker's vertex buffer. Nothing happens while the entity has no Transform.
    void update(ecs::Registry& registry, float dt);
};

// The marker's width factor `seconds` after a start: 0 to 1 over the first quarter of its life, held to
// 65 %, back to 0 at the end.
float clickMarkerGrowth(float seconds);

// The flat white annulus, 0.5 to 0.75 m in radius, in the XZ plane: 25 outer/inner vertex pairs (the
// last repeating the first for the texture seam), 48 triangles.
core::MeshData buildClickMarkerMesh();

} // namespace vendrel::systems
