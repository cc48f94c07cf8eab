/*
 * Exercises the UI layer that batches shape and text quads into one mesh entity, using a
 * RecordingDevice that journals each device call and upload as text. createUiTextBatchEntity
 * builds the entity with its vertex, index and uniform buffers and a fixed index pattern. A
 * UITextSystem is initialised onto such an entity, collects quads in its vertices list through its
 * draw calls, and endFrame uploads them and sets the mesh's index count. Tests read the journal,
 * the MeshRenderer in the Registry and the layer's public fields, and LogCapture checks the errors
 * for a missing device, component or entity.
 */
#include "engine/systems/UITextSystem.h"

#include "engine/ecs/Components.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/UiTextBatchEntity.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using vendrel::core::Vec3;
using vendrel::core::Vertex;
using vendrel::ecs::MeshRenderer;
using vendrel::ecs::Registry;
using vendrel::rhi::RecordingBuffer;
using vendrel::rhi::RecordingDevice;
using vendrel::rhi::RecordingTexture;
using vendrel::rhi::Texture;
using vendrel::test::LogCapture;
using namespace vendrel::systems;

// The shared_ptr takes ownership of the raw texture the device returns, so each fixture texture is
// deleted with its last reference.
std::shared_ptr<Texture> makeTexture(RecordingDevice& device)
{
    return std::shared_ptr<Texture>(device.createTexture(4, 4, vendrel::rhi::Format::RGBA8,
                                                         vendrel::rhi::TextureUsage::Sampled, 1));
}

// The journal name the recording device gave the texture, so tests can tell which texture sits in
// a slot by comparing names.
std::string nameOf(const std::shared_ptr<Texture>& texture) { return RecordingDevice::nameOf(texture.get()); }

// Each test gets a fresh device and registry. MeshRenderer is registered first because entity
// creation refuses a registry without it.
struct LayerFixture : ::testing::Test {
    LayerFixture()
    {
        registry.registerComponent<MeshRenderer>();
        atlasTexture = makeTexture(device);
        normalFallback = makeTexture(device);
        roughnessFallback = makeTexture(device);
    }

    // Initialises a layer with an empty FontAtlas and no normal or roughness override, so the
    // material uses normalFallback and roughnessFallback; only the text-pass flag and sort order
    // vary.
    void initLayer(UITextSystem& layer, bool textPass = false, int sortOrder = 3)
    {
        layer.initWithSharedAtlas(registry, &device, vendrel::core::FontAtlas{}, atlasTexture, normalFallback,
                                  roughnessFallback, nullptr, textPass, nullptr, sortOrder);
    }

    // Looked up again on each call, because component storage can move when entities are added and
    // a held reference could dangle.
    MeshRenderer& meshOf(const UITextSystem& layer) { return registry.getComponent<MeshRenderer>(layer.batchEntity); }

    RecordingDevice device;
    Registry registry;
    std::shared_ptr<Texture> atlasTexture;
    std::shared_ptr<Texture> normalFallback;
    std::shared_ptr<Texture> roughnessFallback;
};

TEST_F(LayerFixture, BatchEntityBuffersAndStaticIndexPattern)
{
    // Journal length before the call, so callsSince sees only what entity creation issued.
    const size_t first = device.journal->calls.size();
    const vendrel::ecs::Entity entity = createUiTextBatchEntity(registry, &device, atlasTexture, normalFallback,
                                                                roughnessFallback, nullptr, false, nullptr, 7);
    ASSERT_NE(entity, 0u);
    const std::vector<std::string> calls = device.callsSince(first);
    ASSERT_EQ(calls.size(), 4u);
    // 720896 bytes holds a full layer: 2048 quads at 352 bytes per quad, or 88 per vertex. The
    // index list is 2048 quads × 6 indices × 4 bytes = 49152 and is written once, at creation.
    EXPECT_EQ(calls[0], "createBuffer B1 720896 vertex");
    EXPECT_EQ(calls[1], "createBuffer B2 49152 index");
    EXPECT_EQ(calls[2], "updateBuffer B2 offset=0 size=49152");
    EXPECT_EQ(calls[3], "createBuffer B3 62496 uniform");

    ASSERT_EQ(device.journal->uploads.size(), 1u);
    const std::vector<uint8_t> bytes = device.journal->uploads[0].bytes;
    ASSERT_EQ(bytes.size(), 49152u);
    std::vector<uint32_t> indices(bytes.size() / 4);
    std::memcpy(indices.data(), bytes.data(), bytes.size());
    // Each quad q draws two triangles over its own four vertices, (0,1,2) and (2,3,0) offset by
    // 4q; for q = 1 that gives 4,5,6,6,7,4.
    for (uint32_t q = 0; q < kUiLayerMaxQuads; ++q) {
        const uint32_t expected[6] = {4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 2, 4 * q + 3, 4 * q};
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(indices[q * 6 + i], expected[i]) << "quad " << q;
        }
    }

    const MeshRenderer& mesh = registry.getComponent<MeshRenderer>(entity);
    // There are no quads yet, so nothing draws until endFrame sets a count.
    EXPECT_EQ(mesh.indexCount, 0u);
    EXPECT_TRUE(mesh.isUi);
    EXPECT_FALSE(mesh.isText);
    EXPECT_EQ(mesh.uiSortOrder, 7);
    EXPECT_EQ(RecordingDevice::nameOf(mesh.vertexBuffer.get()), "B1");
    EXPECT_EQ(RecordingDevice::nameOf(mesh.indexBuffer.get()), "B2");
    EXPECT_EQ(RecordingDevice::nameOf(mesh.uniformBuffer.get()), "B3");
    // Everything else keeps its default.
    const MeshRenderer defaults;
    EXPECT_EQ(mesh.blendMode, defaults.blendMode);
    EXPECT_EQ(mesh.castsShadow, defaults.castsShadow);
    EXPECT_EQ(mesh.boundingRadius, defaults.boundingRadius);
    EXPECT_TRUE(mesh.subMeshes.empty());
    EXPECT_TRUE(mesh.layers.empty());

    // A second layer creates and fills an index list of its own.
    const std::shared_ptr<vendrel::rhi::Buffer> firstIndexList = mesh.indexBuffer; // `mesh` moves with the array
    // Index buffers are not shared between entities: the second entity gets its own buffer, filled
    // with the same bytes.
    const size_t second = device.journal->calls.size();
    const vendrel::ecs::Entity other = createUiTextBatchEntity(registry, &device, atlasTexture, normalFallback,
                                                               roughnessFallback, nullptr, false, nullptr, 8);
    ASSERT_NE(other, 0u);
    const MeshRenderer& otherMesh = registry.getComponent<MeshRenderer>(other);
    EXPECT_NE(otherMesh.indexBuffer, firstIndexList);
    const std::string otherIndex = RecordingDevice::nameOf(otherMesh.indexBuffer.get());
    const std::vector<std::string> otherCalls = device.callsSince(second);
    EXPECT_NE(std::find(otherCalls.begin(), otherCalls.end(), "createBuffer " + otherIndex + " 49152 index"),
              otherCalls.end());
    EXPECT_NE(std::find(otherCalls.begin(), otherCalls.end(), "updateBuffer " + otherIndex + " offset=0 size=49152"),
              otherCalls.end());
    const auto& uploads = device.journal->uploads;
    const auto otherUpload = std::find_if(uploads.begin(), uploads.end(),
                                          [&](const auto& upload) { return upload.buffer == otherIndex; });
    ASSERT_NE(otherUpload, uploads.end());
    EXPECT_EQ(otherUpload->bytes, bytes);
}

TEST_F(LayerFixture, MaterialSlotsPreferTheGivenTextures)
{
    const std::shared_ptr<Texture> normal = makeTexture(device);
    const std::shared_ptr<Texture> roughness = makeTexture(device);
    struct Case {
        std::shared_ptr<Texture> normal;
        std::shared_ptr<Texture> roughness;
        bool textPass;
        std::string expectNormal;
        std::string expectRoughness;
    };
    // Each override replaces only its own slot and a null override falls back. The text-pass flag
    // moves the mesh from the UI pass to the text pass.
    const Case cases[] = {
        {nullptr, nullptr, false, nameOf(normalFallback), nameOf(roughnessFallback)},
        {normal, nullptr, true, nameOf(normal), nameOf(roughnessFallback)},
        {nullptr, roughness, false, nameOf(normalFallback), nameOf(roughness)},
        {normal, roughness, true, nameOf(normal), nameOf(roughness)},
    };
    for (const Case& c : cases) {
        const vendrel::ecs::Entity entity = createUiTextBatchEntity(
            registry, &device, atlasTexture, normalFallback, roughnessFallback, c.normal, c.textPass, c.roughness, 0);
        ASSERT_NE(entity, 0u);
        const MeshRenderer& mesh = registry.getComponent<MeshRenderer>(entity);
        ASSERT_TRUE(mesh.material);
        auto& slots = mesh.material->textures;
        // There are exactly three slots, and in every case the atlas is the diffuse texture.
        EXPECT_EQ(slots.size(), 3u);
        EXPECT_EQ(RecordingDevice::nameOf(slots["diffuse"].get()), nameOf(atlasTexture));
        EXPECT_EQ(RecordingDevice::nameOf(slots["normal"].get()), c.expectNormal);
        EXPECT_EQ(RecordingDevice::nameOf(slots["roughness"].get()), c.expectRoughness);
        EXPECT_EQ(mesh.isText, c.textPass);
        EXPECT_EQ(mesh.isUi, !c.textPass);
    }
}

TEST(UiTextBatchEntity, RefusedWithoutDeviceOrRegisteredMeshRenderer)
{
    RecordingDevice device;
    {
        Registry registry;
        registry.registerComponent<MeshRenderer>();
        LogCapture log;
        // With no device the call creates nothing and returns the null entity 0.
        EXPECT_EQ(createUiTextBatchEntity(registry, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr, 0),
                  0u);
        EXPECT_TRUE(log.hasError("UITextSystem: cannot create a UI layer without a device"));
        EXPECT_EQ(registry.aliveCount, 0u);
    }
    {
        Registry registry; // MeshRenderer never registered
        LogCapture log;
        // A device alone is not enough: a registry without MeshRenderer is a separate logged
        // refusal, again leaving no entity alive.
        EXPECT_EQ(createUiTextBatchEntity(registry, &device, nullptr, nullptr, nullptr, nullptr, false, nullptr, 0),
                  0u);
        EXPECT_TRUE(log.hasError("UITextSystem: MeshRenderer is not registered"));
        EXPECT_EQ(registry.aliveCount, 0u);
    }
}

TEST_F(LayerFixture, EndFrameUploadsAtMostTheLayerCapacity)
{
    struct Case {
        size_t quads;
        uint64_t uploadedBytes;
        uint32_t indexCount;
    };
    // A frame over capacity uploads only the first 2048 quads, so 2500 quads still send 720896
    // bytes and 12288 indices. Below capacity the upload is exactly the quads drawn, for example
    // 37 × 352 = 13024 bytes and 37 × 6 = 222 indices.
    const Case cases[] = {
        {2500, 720896, 12288},
        {2048, 720896, 12288},
        {1, 352, 6},
        {37, 37 * 352, 37 * 6},
    };
    for (const Case& c : cases) {
        UITextSystem layer;
        initLayer(layer);
        for (size_t i = 0; i < c.quads; ++i) {
            // x cycles through 0 to 49 so the quads differ. The nonzero 640×480 screen keeps every
            // draw.
            layer.drawRect(static_cast<float>(i % 50), 1, 2, 3, {0.1f, 0.2f, 0.3f}, 640, 480);
        }
        ASSERT_EQ(layer.vertices.size(), c.quads * 4);
        const size_t uploadsBefore = device.journal->uploads.size();
        layer.endFrame(registry, &device);

        ASSERT_EQ(device.journal->uploads.size(), uploadsBefore + 1) << c.quads << " quads";
        const auto& upload = device.journal->uploads.back();
        EXPECT_EQ(upload.buffer, RecordingDevice::nameOf(meshOf(layer).vertexBuffer.get()));
        EXPECT_EQ(upload.offset, 0u);
        ASSERT_EQ(upload.bytes.size(), c.uploadedBytes);
        // The upload is the head of the vertices list, byte for byte and in drawing order.
        EXPECT_EQ(std::memcmp(upload.bytes.data(), layer.vertices.data(), c.uploadedBytes), 0);
        EXPECT_EQ(meshOf(layer).indexCount, c.indexCount);
        // The vertex buffer keeps its creation size whatever the quad count; endFrame does not
        // regrow it.
        EXPECT_EQ(static_cast<const RecordingBuffer&>(*meshOf(layer).vertexBuffer).size, 720896u);
        // Quads past the capacity stay in the list this frame.
        EXPECT_EQ(layer.vertices.size(), c.quads * 4);
    }
}

// The vertex buffer made with the entity holds a full layer: no frame replaces it.
TEST_F(LayerFixture, EveryFrameUploadsIntoTheBufferMadeWithTheEntity)
{
    UITextSystem layer;
    initLayer(layer);
    const std::shared_ptr<vendrel::rhi::Buffer> buffer = meshOf(layer).vertexBuffer;
    ASSERT_EQ(static_cast<const RecordingBuffer&>(*buffer).size, kUiLayerVertexBufferBytes);
    // The sizes mix growth, shrinking, an empty frame and counts over the 2048 limit.
    for (const size_t quads : {10, 33, 500, 0, 3000, 2049}) {
        layer.vertices.clear();
        for (size_t i = 0; i < quads; ++i) {
            layer.drawRect(static_cast<float>(i % 50), 1, 2, 3, {0.1f, 0.2f, 0.3f}, 640, 480);
        }
        layer.endFrame(registry, &device);
        EXPECT_EQ(meshOf(layer).vertexBuffer, buffer) << quads;
        EXPECT_EQ(meshOf(layer).indexCount, std::min<size_t>(quads, 2048) * 6) << quads;
        // An empty frame makes no upload, so the last journaled upload would belong to an earlier
        // frame.
        if (quads != 0) {
            EXPECT_EQ(device.journal->uploads.back().buffer, RecordingDevice::nameOf(buffer.get()));
        }
    }
}

TEST_F(LayerFixture, EmptyFrameUploadsNothingAndDrawsNothing)
{
    UITextSystem layer;
    initLayer(layer);
    layer.drawCircle(10, 10, 5, {1, 1, 1}, 100, 100);
    layer.endFrame(registry, &device);
    // One circle is one quad, which is six indices.
    ASSERT_EQ(meshOf(layer).indexCount, 6u);

    layer.vertices.clear();
    const size_t uploadsBefore = device.journal->uploads.size();
    layer.endFrame(registry, &device);
    // An empty list sends nothing to the device but still sets the index count to zero, so the
    // previous frame's circle is not drawn again.
    EXPECT_EQ(device.journal->uploads.size(), uploadsBefore);
    EXPECT_EQ(meshOf(layer).indexCount, 0u);
}

TEST_F(LayerFixture, DrawsNeedAnEntityAndAScreenSize)
{
    // A default-constructed layer has no batch entity: its draws append nothing and its endFrame
    // issues no device call.
    UITextSystem uninitialised;
    uninitialised.drawRect(0, 0, 10, 10, {1, 1, 1}, 100, 100);
    uninitialised.drawCircle(5, 5, 5, {1, 1, 1}, 100, 100);
    uninitialised.drawText("abc", 0, 10, 12, {1, 1, 1}, 100, 100);
    EXPECT_TRUE(uninitialised.vertices.empty());
    const size_t callsBefore = device.journal->calls.size();
    uninitialised.endFrame(registry, &device);
    EXPECT_EQ(device.journal->calls.size(), callsBefore);

    UITextSystem layer;
    initLayer(layer);
    // A zero width or height drops the draw even on an initialised layer.
    layer.drawRect(0, 0, 10, 10, {1, 1, 1}, 0, 100);
    layer.drawRect(0, 0, 10, 10, {1, 1, 1}, 100, 0);
    layer.drawCircle(5, 5, 5, {1, 1, 1}, 0, 0);
    EXPECT_TRUE(layer.vertices.empty());
}

TEST_F(LayerFixture, LayerRectMatchesTheFreeBuilder)
{
    UITextSystem layer;
    initLayer(layer);
    // drawRect forwards every argument to appendUiRectQuad, so the layer's vertices equal the free
    // builder's byte for byte.
    layer.drawRect(3, 4, 50, 60, {0.5f, 0.6f, 0.7f}, 320, 200, 0.8f, true, 6.0f, 2.0f);
    std::vector<Vertex> expected;
    appendUiRectQuad(expected, 3, 4, 50, 60, {0.5f, 0.6f, 0.7f}, 320, 200, 0.8f, true, 6.0f, 2.0f);
    ASSERT_EQ(layer.vertices.size(), expected.size());
    EXPECT_EQ(std::memcmp(layer.vertices.data(), expected.data(), expected.size() * sizeof(Vertex)), 0);
}

TEST_F(LayerFixture, SteadyFramesKeepTheVertexCapacity)
{
    UITextSystem layer;
    initLayer(layer);
    // Three frames let the vector reach its steady size. clear keeps capacity, and endFrame must
    // not release it, so a fourth frame of the same 100 quads reuses the same storage.
    for (int frame = 0; frame < 3; ++frame) {
        layer.vertices.clear();
        for (int i = 0; i < 100; ++i) {
            layer.drawRect(0, 0, 1, 1, {1, 1, 1}, 100, 100);
        }
        layer.endFrame(registry, &device);
    }
    const Vertex* storage = layer.vertices.data();
    const size_t capacity = layer.vertices.capacity();
    layer.vertices.clear();
    for (int i = 0; i < 100; ++i) {
        layer.drawRect(0, 0, 1, 1, {1, 1, 1}, 100, 100);
    }
    EXPECT_EQ(layer.vertices.data(), storage);
    EXPECT_EQ(layer.vertices.capacity(), capacity);
}

TEST_F(LayerFixture, DestroyedEntityDisablesTheLayerWithOneLine)
{
    UITextSystem layer;
    initLayer(layer);
    layer.drawRect(0, 0, 1, 1, {1, 1, 1}, 100, 100);
    // Destroying the entity outside the layer leaves batchEntity naming a dead entity.
    registry.destroyEntity(layer.batchEntity);

    LogCapture log;
    const size_t uploadsBefore = device.journal->uploads.size();
    // The first endFrame logs the error and resets batchEntity to 0, so the second endFrame
    // neither logs again nor uploads.
    layer.endFrame(registry, &device);
    layer.endFrame(registry, &device);
    EXPECT_EQ(log.count("has no MeshRenderer; layer disabled"), 1);
    EXPECT_TRUE(log.hasError("UITextSystem: layer entity "));
    EXPECT_EQ(layer.batchEntity, 0u);
    EXPECT_EQ(device.journal->uploads.size(), uploadsBefore);
    // The shared default MeshRenderer was never written.
    EXPECT_EQ(registry.getComponent<MeshRenderer>(0).indexCount, 0u);
}

TEST_F(LayerFixture, EndFrameWithoutDeviceIsReported)
{
    UITextSystem layer;
    initLayer(layer);
    layer.drawRect(0, 0, 1, 1, {1, 1, 1}, 100, 100);
    LogCapture log;
    // Without a device the frame is reported and nothing draws: the index count stays 0.
    layer.endFrame(registry, nullptr);
    EXPECT_TRUE(log.hasError("UITextSystem: endFrame without a device"));
    EXPECT_EQ(meshOf(layer).indexCount, 0u);
}

// The earlier entity is its owner's to destroy; the layer only points at the new one.
TEST_F(LayerFixture, InitialisingAgainLeavesTheEarlierEntity)
{
    UITextSystem layer;
    initLayer(layer, false, 1);
    const vendrel::ecs::Entity first = layer.batchEntity;
    layer.drawRect(0, 0, 1, 1, {1, 1, 1}, 100, 100);
    // Initialising again, with the text pass and sort order 2, makes a second entity, while the
    // first stays alive with its UI settings.
    initLayer(layer, true, 2);
    EXPECT_NE(layer.batchEntity, 0u);
    EXPECT_NE(layer.batchEntity, first);
    EXPECT_TRUE(registry.isAlive(first));
    EXPECT_TRUE(registry.getComponent<MeshRenderer>(first).isUi);
    EXPECT_EQ(registry.aliveCount, 2u);
    EXPECT_TRUE(meshOf(layer).isText);
    EXPECT_EQ(layer.vertices.size(), 4u); // the frame's list is the owner's to empty
}

} // namespace
