#pragma once

// Shared helpers of the effect tests: a registry with the two components the effects use, a recording
// device, matrix comparison, and reading a mesh back from the device's recorded vertex upload.

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vendrel::test {

struct EffectFixture : ::testing::Test {
    EffectFixture()
    {
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
    }

    ecs::MeshRenderer& rendererOf(ecs::Entity entity) { return registry.getComponent<ecs::MeshRenderer>(entity); }

    // The vertices last uploaded into the renderer's vertex buffer.
    std::vector<core::Vertex> uploadedVertices(const ecs::MeshRenderer& renderer) const
    {
        const std::string name = rhi::RecordingDevice::nameOf(renderer.vertexBuffer.get());
        std::vector<core::Vertex> out;
        for (const rhi::RecordedUpload& upload : device.journal->uploads) {
            if (upload.buffer == name) {
                out.resize(upload.bytes.size() / sizeof(core::Vertex));
                std::memcpy(out.data(), upload.bytes.data(), out.size() * sizeof(core::Vertex));
            }
        }
        return out;
    }

    rhi::RecordingDevice device;
    ecs::Registry registry;
};

inline void expectMatrixNear(const core::Mat4& actual, const core::Mat4& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

inline void expectVec3Near(const core::Vec3& actual, const core::Vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace vendrel::test
