#pragma once

// A renderer on a recording device with a registry of meshes and vegetation batches, and helpers to
// record one pass on its own and read back what it recorded.

#include "RendererTestSupport.h"

#include "engine/renderer/SceneCulling.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace vendrel::test {

class ScenePassFixture : public RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::InstancedVegetationBatch>();
        registry.registerComponent<ecs::Camera>();
        registry.registerComponent<ecs::Light>();
        makeRenderer();
        // The lit-surface pipelines stay the full clustered ones unless a test is about the sun-only or
        // all-lights variants.
        renderer->sunlitPipelinesEnabled = false;
        renderer->allLightsLoopEnabled = false;
        frame(); // targets exist from here on
        // The default camera: at the origin looking along +X, 45 degrees, square picture.
        frustum.tanHalfFovY = std::tan(22.5f * 3.14159265f / 180.0f);
        frustum.aspect = 1.0f;
    }

    // A drawable renderer: geometry, a uniform block, 36 indices.
    ecs::MeshRenderer drawable()
    {
        ecs::MeshRenderer mesh;
        mesh.vertexBuffer = buffer(88 * 24, rhi::BufferUsage::Vertex);
        mesh.indexBuffer = buffer(36 * 4, rhi::BufferUsage::Index);
        mesh.uniformBuffer = buffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform);
        mesh.indexCount = 36;
        return mesh;
    }

    // Drawable meshes of radius 1 on the camera's axis, at these distances.
    void addMeshesOnTheAxis(std::initializer_list<float> distances)
    {
        for (const float x : distances) {
            ecs::MeshRenderer mesh = drawable();
            mesh.boundingRadius = 1.0f;
            addMesh(mesh, {x, 0.0f, 0.0f});
        }
    }
    ecs::Entity addMesh(const ecs::MeshRenderer& mesh, const core::Vec3& position = {10.0f, 0.0f, 0.0f},
                        const core::Vec3& scale = {1.0f, 1.0f, 1.0f})
    {
        const ecs::Entity entity = registry.createEntity();
        registry.addComponent(entity, ecs::Transform{position, {}, scale});
        registry.addComponent(entity, mesh);
        return entity;
    }

    // A batch with three levels of 12 indices each, 7 instances.
    ecs::InstancedVegetationBatch batch(const core::Vec3& centre, float radius)
    {
        ecs::InstancedVegetationBatch b;
        for (ecs::VegetationLodMesh& lod : b.lods) {
            lod.vertexBuffer = buffer(88 * 8, rhi::BufferUsage::Vertex);
            lod.indexBuffer = buffer(12 * 4, rhi::BufferUsage::Index);
            lod.indexCount = 12;
        }
        b.instanceBuffer = buffer(64 * 7, rhi::BufferUsage::Vertex);
        b.instanceCount = 7;
        b.uniformBuffer = buffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform);
        b.boundsCenter = centre;
        b.boundsRadius = radius;
        return b;
    }

    ecs::Entity addBatch(const ecs::InstancedVegetationBatch& b)
    {
        const ecs::Entity entity = registry.createEntity();
        registry.addComponent(entity, b);
        return entity;
    }

    std::vector<std::string> sky()
    {
        return record([&](rhi::CommandBuffer* c) { renderer->renderSkyPass(c, registry); });
    }
    std::vector<std::string> opaque()
    {
        return record([&](rhi::CommandBuffer* c) { renderer->renderOpaquePass(c, registry, frustum); });
    }
    std::vector<std::string> transparent()
    {
        return record([&](rhi::CommandBuffer* c) { renderer->renderTransparentPass(c, registry, frustum); });
    }
    std::vector<std::string> vegetation()
    {
        return record([&](rhi::CommandBuffer* c) { renderer->renderVegetationPass(c, registry, frustum); });
    }
    std::vector<std::string> shadowPass(const core::Mat4& lightSpace)
    {
        return record([&](rhi::CommandBuffer* c) {
            renderer->renderShadowPass(c, registry, renderer::ShadowCasterView{frustum, lightSpace});
        });
    }

    static std::vector<std::string> startingWith(const std::vector<std::string>& calls, const std::string& prefix)
    {
        std::vector<std::string> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
        return out;
    }

    static bool contains(const std::vector<std::string>& calls, const std::string& line)
    {
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }

    std::string name(const std::shared_ptr<rhi::Buffer>& b) const { return rhi::RecordingDevice::nameOf(b.get()); }
    using RendererFixture::name;

    renderer::ViewFrustum frustum;
};

} // namespace vendrel::test
