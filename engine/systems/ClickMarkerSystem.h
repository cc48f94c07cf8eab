#pragma once

// The ring shown for a moment where the player clicked. Placed and recoloured by the gameplay update
// (which re-uploads `baseVertices` tinted through `device`); built here, hidden until the first click.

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
};

// The flat white annulus, 0.5 to 0.75 m in radius, in the XZ plane: 25 outer/inner vertex pairs (the
// last repeating the first for the texture seam), 48 triangles.
core::MeshData buildClickMarkerMesh();

} // namespace vendrel::systems
