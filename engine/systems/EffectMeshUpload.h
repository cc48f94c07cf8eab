#pragma once

// Puts a small procedural effect mesh (particle quad, rain streak, splash ring, aura ring, click
// marker) on the device as an entity renderer. The game's model spawners have their own builder;
// this one serves the engine's effect systems, whose meshes are made in code and always well formed.

#include "engine/core/MeshData.h"
#include "engine/ecs/Components.h"
#include "engine/rhi/Device.h"

namespace vendrel::systems {

// One quad-style vertex: the effects give every vertex the same normal, colour and tangent.
core::Vertex makeEffectVertex(const core::Vec3& position, const core::Vec2& uv, const core::Vec3& normal,
                              const core::Vec3& color);

// Vertex, index and per-entity uniform buffers holding the mesh, no material. Without a device (or
// without vertices) the renderer has no buffers, which the forward renderer skips; `owner` names the
// calling system in the one log line.
ecs::MeshRenderer uploadEffectMesh(rhi::Device* device, const core::MeshData& mesh, const char* owner);

} // namespace vendrel::systems
