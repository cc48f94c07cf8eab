/*
 * Turns a code-built mesh into an ecs::MeshRenderer: effect vertices are assembled with
 * makeEffectVertex, then uploadEffectMesh creates and fills vertex and index buffers and adds an
 * unfilled uniform buffer for the renderer.
 */
#include "engine/systems/EffectMeshUpload.h"

#include "engine/core/Logger.h"
#include "engine/renderer/UniformData.h"

#include <string>

namespace vendrel::systems {

core::Vertex makeEffectVertex(const core::Vec3& position, const core::Vec2& uv, const core::Vec3& normal,
                              const core::Vec3& color)
{
    core::Vertex vertex;
    vertex.position = position;
    vertex.uv = uv;
    vertex.normal = normal;
    vertex.color = color;
    // Every effect vertex gets the same +X tangent; only position, UV, normal and colour vary.
    vertex.tangent = {1.0f, 0.0f, 0.0f};
    return vertex;
}

ecs::MeshRenderer uploadEffectMesh(rhi::Device* device, const core::MeshData& mesh, const char* owner)
{
    ecs::MeshRenderer out;
    if (device == nullptr) {
        core::Logger::log(core::LogLevel::Error, std::string(owner) + ": no device; the effect mesh is not uploaded");
        return out;
    }
    // Either failure returns a renderer with no buffers rather than creating zero-byte buffers.
    if (mesh.vertices.size == 0 || mesh.indices.size == 0) {
        core::Logger::log(core::LogLevel::Error, std::string(owner) + ": empty effect mesh; not uploaded");
        return out;
    }
    // Byte sizes are counts times element size: a 4-vertex quad with 6 indices gives 4 ×
    // sizeof(Vertex) and 24 index bytes.
    const uint64_t vertexBytes = mesh.vertices.size * sizeof(core::Vertex);
    out.vertexBuffer.reset(device->createBuffer(vertexBytes, rhi::BufferUsage::Vertex));
    device->updateBuffer(out.vertexBuffer.get(), mesh.vertices.data, vertexBytes, 0);
    const uint64_t indexBytes = mesh.indices.size * sizeof(uint32_t);
    out.indexBuffer.reset(device->createBuffer(indexBytes, rhi::BufferUsage::Index));
    device->updateBuffer(out.indexBuffer.get(), mesh.indices.data, indexBytes, 0);
    out.indexCount = static_cast<uint32_t>(mesh.indices.size);
    // Written by the renderer every frame.
    out.uniformBuffer.reset(device->createBuffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform));
    return out;
}

} // namespace vendrel::systems
