/*
 * SetUp registers the component types, builds the renderer and runs one frame; the builders then
 * make single-quad MeshRenderers and add them as entities. The pass helpers record into string
 * lists. Static helpers pull prefix matches, uniform-bind order and positions out of those lists,
 * and matrices out of recorded buffer bytes.
 */
#pragma once

// A renderer on a recording device with a registry of overlay layers, preview subjects and map
// geometry, and helpers that record one pass on its own and read back what it recorded.

#include "RendererTestSupport.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::test {

class OverlayFixture : public RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::SkinnedMesh>();
        registry.registerComponent<ecs::InstancedVegetationBatch>();
        registry.registerComponent<ecs::Camera>();
        registry.registerComponent<ecs::Light>();
        makeRenderer();
        frame(); // targets and the uniform scratch block exist from here on
    }

    // Geometry, a uniform block and 6 indices: one quad.
    ecs::MeshRenderer drawable()
    {
        ecs::MeshRenderer mesh;
        mesh.vertexBuffer = buffer(88 * 4, rhi::BufferUsage::Vertex);
        mesh.indexBuffer = buffer(6 * 4, rhi::BufferUsage::Index);
        // The uniform buffer holds the whole UniformData, which is why every recorded uniform bind
        // shows that size.
        mesh.uniformBuffer = buffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform);
        mesh.indexCount = 6;
        return mesh;
    }

    ecs::MeshRenderer uiLayer(int32_t sortOrder)
    {
        ecs::MeshRenderer mesh = drawable();
        mesh.isUi = true;
        mesh.uiSortOrder = sortOrder;
        return mesh;
    }

    ecs::Entity add(const ecs::MeshRenderer& mesh)
    {
        const ecs::Entity entity = registry.createEntity();
        registry.addComponent(entity, mesh);
        return entity;
    }

    // Used for entities that need a position as well, such as the preview subject.
    ecs::Entity add(const ecs::MeshRenderer& mesh, const ecs::Transform& transform)
    {
        const ecs::Entity entity = add(mesh);
        registry.addComponent(entity, transform);
        return entity;
    }

    std::vector<std::string> hudPasses()
    {
        return record([&](rhi::CommandBuffer* c) { renderer->renderHudPasses(c, registry); });
    }

    static std::vector<std::string> startingWith(const std::vector<std::string>& calls, const std::string& prefix)
    {
        std::vector<std::string> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
        return out;
    }

    // The buffers bound as uniform 0, in order: one per overlay draw.
    static std::vector<std::string> uniformBindOrder(const std::vector<std::string>& calls)
    {
        std::vector<std::string> names;
        for (const std::string& line : startingWith(calls, "bindUniformBuffer set=0 ")) {
            const size_t start = std::strlen("bindUniformBuffer set=0 ");
            // The name runs from the end of the prefix to the next space. For example,
            // "bindUniformBuffer set=0 B offset=0 size=62496" yields "B". With no later space,
            // substr stops at the end of the line.
            names.push_back(line.substr(start, line.find(' ', start) - start));
        }
        return names;
    }

    static ptrdiff_t indexOf(const std::vector<std::string>& calls, const std::string& line)
    {
        const auto found = std::find(calls.begin(), calls.end(), line);
        // Returns -1 when the line is absent, so callers can ASSERT_GE(..., 0) and then compare
        // positions.
        return found == calls.end() ? -1 : found - calls.begin();
    }

    static bool contains(const std::vector<std::string>& calls, const std::string& line)
    {
        return indexOf(calls, line) >= 0;
    }

    std::string name(const std::shared_ptr<rhi::Buffer>& b) const { return rhi::RecordingDevice::nameOf(b.get()); }
    std::string name(const std::shared_ptr<rhi::Texture>& t) const { return rhi::RecordingDevice::nameOf(t.get()); }
    using RendererFixture::name;

    // Column-major floats of a recorded buffer at `offset`.
    static core::Mat4 matrixAt(const rhi::Buffer* buffer, size_t offset)
    {
        const auto* recorded = dynamic_cast<const rhi::RecordingBuffer*>(buffer);
        core::Mat4 m;
        // Copies exactly sizeof m.m bytes starting at byte `offset` of the device's recorded
        // contents.
        std::memcpy(m.m, recorded->contents.data() + offset, sizeof m.m);
        return m;
    }
};

inline void expectMatrixNear(const core::Mat4& actual, const core::Mat4& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        // Checks all 16 elements, so each failure reports its element index instead of stopping at
        // the first.
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

} // namespace vendrel::test
