/*
 * Helpers for forward-renderer light and uniform tests. Byte readers pull floats, 32-bit words and
 * matrices out of recorded buffer contents, and two matrix helpers build and compare distinct test
 * values. The fixture owns a 64×64 recording device, a registry with the transform, camera, light,
 * mesh renderer and skinned mesh components, and a renderer built on demand. Tests add entities
 * and mesh renderers with their own uniform buffers, run updateUniforms for one frame, then read
 * the bytes each buffer received.
 */
#pragma once

// A renderer on a recording device with every component type registered, and byte views of what
// reached a recorded buffer.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/recording/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::test {

// The read goes through memcpy, so any offset works whatever its alignment. Offset plus 4 must lie
// within bytes, and nothing here checks it.
inline float floatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

inline uint32_t u32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Reads 16 consecutive floats in the order of m, so element i comes from offset + 4·i.
inline core::Mat4 mat4At(const std::vector<uint8_t>& bytes, size_t offset)
{
    core::Mat4 value;
    std::memcpy(value.m, bytes.data() + offset, sizeof value.m);
    return value;
}

// A matrix whose 16 entries all differ and start at `seed`.
inline core::Mat4 distinctMatrix(float seed)
{
    // Seed 100 gives 100, 100.25 … 103.75, so a transposed or shifted copy cannot match by
    // accident.
    core::Mat4 m;
    for (int i = 0; i < 16; ++i) {
        m.m[i] = seed + 0.25f * static_cast<float>(i);
    }
    return m;
}

// The default tolerance of zero demands exact equality per element.
inline void expectMatrixEq(const core::Mat4& actual, const core::Mat4& expected, float tolerance = 0.0f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

class LightsRendererFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Components are registered before any entity gets one.
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::Camera>();
        registry.registerComponent<ecs::Light>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::SkinnedMesh>();
    }

    // Shader files are absent: pipelines stay empty, which the light and uniform paths do not need.
    renderer::ForwardRenderer& makeRenderer(bool computeSupported = true)
    {
        // The flag is set before the renderer is built and initialised so both see it. Calling
        // again replaces the previous renderer.
        device->computeSupported = computeSupported;
        renderer = std::make_unique<renderer::ForwardRenderer>(device.get(), "");
        renderer->init();
        return *renderer;
    }

    ecs::Entity addTransformed(const core::Vec3& position, const core::Vec3& rotation = {})
    {
        const ecs::Entity entity = registry.createEntity();
        // Scale is always 1, and rotation defaults to zero.
        registry.addComponent(entity, ecs::Transform{position, rotation, {1.0f, 1.0f, 1.0f}});
        return entity;
    }

    ecs::Entity addLight(uint32_t type, const core::Vec3& position, float range = 10.0f,
                         const core::Vec3& color = {1.0f, 1.0f, 1.0f}, float intensity = 1.0f)
    {
        const ecs::Entity entity = addTransformed(position);
        // The defaults give a white light of intensity 1 and range 10 at the entity's position.
        registry.addComponent(entity, ecs::Light{color, intensity, type, range});
        return entity;
    }

    // A renderer component with its own 62496-byte uniform buffer.
    std::shared_ptr<rhi::Buffer> addMeshRenderer(ecs::Entity entity, ecs::MeshRenderer mesh = {})
    {
        // The component and the returned pointer share the buffer, so a test can still read what
        // the renderer wrote after the component has moved into the registry.
        mesh.uniformBuffer.reset(device->createBuffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform));
        std::shared_ptr<rhi::Buffer> buffer = mesh.uniformBuffer;
        registry.addComponent(entity, std::move(mesh));
        return buffer;
    }

    // Throws std::bad_cast if the buffer is not a recording buffer, since the cast is on a
    // reference.
    static const std::vector<uint8_t>& contents(const std::shared_ptr<rhi::Buffer>& buffer)
    {
        return dynamic_cast<const rhi::RecordingBuffer&>(*buffer).contents;
    }
    static const std::vector<uint8_t>& contents(const std::unique_ptr<rhi::Buffer>& buffer)
    {
        return dynamic_cast<const rhi::RecordingBuffer&>(*buffer).contents;
    }

    // Camera, lights and per-entity uniforms of one frame, as `render` runs them.
    void updateUniforms(uint32_t width = 64, uint32_t height = 64)
    {
        // The order matters: entity uniforms consume the resolved camera and the gathered lights,
        // while lightSpace is passed straight through.
        const renderer::FrameCamera camera = renderer->resolveCamera(registry, width, height);
        const renderer::FrameLights lights = renderer->gatherLights(registry);
        renderer->updateEntityUniforms(registry, camera, lightSpace, lights, 12.5f, 0.25f, 0.75f, 0.5f);
    }

    // Pass this to device->callsSince to see only the calls made afterwards.
    size_t mark() const { return device->journal->calls.size(); }

    // Declared before renderer, so the renderer is destroyed first and can still release its
    // objects through the device.
    std::unique_ptr<rhi::RecordingDevice> device = std::make_unique<rhi::RecordingDevice>(64, 64);
    ecs::Registry registry;
    std::unique_ptr<renderer::ForwardRenderer> renderer;
    // Distinct entries make it plain where this matrix lands in a uniform buffer.
    core::Mat4 lightSpace = distinctMatrix(100.0f);
};

} // namespace vendrel::test
