/*
 * Checks the device interface's base behaviour: Material's texture slots, and the defaults a
 * Device or CommandBuffer inherits when a backend overrides only the pure methods. BareDevice and
 * BareCommandBuffer do nothing in every override, so each result seen comes from the base class or
 * from the free extension functions. CountedTexture tracks live instances through a caller-owned
 * int, which makes shared-pointer releases visible. A last test pins the numbers behind a few enum
 * values.
 */
#include "engine/rhi/Device.h"
#include "engine/rhi/DeviceExtensions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace vendrel::rhi {
namespace {

class CountedTexture : public Texture {
public:
    // Increments the caller's counter on construction and decrements it on destruction, so the int
    // equals the number of live instances sharing it.
    explicit CountedTexture(int& alive) : alive(alive) { ++alive; }
    ~CountedTexture() override { --alive; }

private:
    int& alive;
};

// Implements only what the base leaves pure, so the base's own bodies are what gets called.
class BareDevice : public Device {
public:
    void init(void*, uint32_t, uint32_t, std::function<void()>) override {}
    void resize(uint32_t, uint32_t) override {}
    CommandBuffer* createCommandBuffer() override { return nullptr; }
    Pipeline* createPipeline(const PipelineDesc&) override { return nullptr; }
    ComputePipeline* createComputePipeline(const ComputePipelineDesc&) override { return nullptr; }
    Buffer* createBuffer(uint64_t, BufferUsage) override { return nullptr; }
    void updateBuffer(Buffer*, const void*, uint64_t, uint64_t) override {}
    Texture* createTexture(uint32_t, uint32_t, Format, TextureUsage, uint32_t) override { return nullptr; }
    void updateTexture(Texture*, const void*, uint32_t, uint32_t) override {}
    void destroyTexture(Texture*) override {}
    Texture* acquireNextSwapchainTexture() override { return nullptr; }
    void submitAndPresent(CommandBuffer*) override {}
    void submit(CommandBuffer*) override {}
};

// A recording that offers only the command-buffer interface.
class BareCommandBuffer : public CommandBuffer {
public:
    void begin() override {}
    void end() override {}
    void beginRenderPass(Texture*, Texture*, Texture*, float, float, float, float) override {}
    void endRenderPass() override {}
    void bindPipeline(Pipeline*) override {}
    void bindVertexBuffer(Buffer*, uint32_t, uint32_t) override {}
    void bindIndexBuffer(Buffer*, uint32_t) override {}
    void bindUniformBuffer(uint32_t, Buffer*, uint32_t, uint64_t) override {}
    void bindTexture(uint32_t, Texture*) override {}
    void bindMaterial(Material*) override {}
    void draw(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void drawIndexed(uint32_t, uint32_t, uint32_t, int32_t, uint32_t) override {}
    void beginComputePass() override {}
    void endComputePass() override {}
    void bindComputePipeline(ComputePipeline*) override {}
    void bindComputeBuffer(uint32_t, Buffer*, uint32_t) override {}
    void bindComputeTexture(uint32_t, Texture*) override {}
    void dispatch(uint32_t, uint32_t, uint32_t) override {}
};

TEST(Material, SettingASlotTwiceKeepsTheSecondAndReleasesTheFirst)
{
    int alive = 0;
    Material material;
    // The material is the only owner of this temporary texture. Replacing it in the slot must drop
    // its last reference, taking alive from 2 to 1.
    material.setTexture("diffuse", std::make_shared<CountedTexture>(alive));
    auto second = std::make_shared<CountedTexture>(alive);
    ASSERT_EQ(alive, 2);

    material.setTexture("diffuse", second);

    EXPECT_EQ(alive, 1);
    ASSERT_EQ(material.textures.size(), 1u);
    EXPECT_EQ(material.textures.at("diffuse"), second);
}

TEST(Material, AnEmptyPointerIsStoredLikeAnyOther)
{
    int alive = 0;
    Material material;
    material.setTexture("normal", std::make_shared<CountedTexture>(alive));
    // Storing nullptr releases the texture but keeps the key, so the count is 1 and the entry
    // holds an empty pointer.
    material.setTexture("normal", nullptr);
    EXPECT_EQ(alive, 0);
    ASSERT_EQ(material.textures.count("normal"), 1u);
    EXPECT_EQ(material.textures.at("normal"), nullptr);
}

TEST(DeviceBase, DebugReadPixelWritesExactlyFourZeroBytes)
{
    BareDevice device;
    // Two guard bytes sit past the four a pixel takes. They stay 0xAA only if the base writes
    // exactly four bytes.
    uint8_t out[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    device.debugReadPixel(nullptr, 3, 7, out);
    const uint8_t expected[6] = {0, 0, 0, 0, 0xAA, 0xAA};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof(out)));
}

TEST(DeviceBase, PresentedFrameReaderIsRefusedAndNeverCalled)
{
    BareDevice device;
    int calls = 0;
    // The base refuses the reader by returning false, and BareDevice's empty submitAndPresent
    // never calls it.
    EXPECT_FALSE(device.setPresentedFrameReader([&calls](const PresentedFramePixels&) { ++calls; }));
    device.submitAndPresent(nullptr);
    EXPECT_EQ(calls, 0);
}

TEST(DeviceBase, ComputeShadersAreSupported)
{
    const BareDevice device;
    EXPECT_TRUE(device.supportsComputeShaders());
}

// Timestamps and kept depth are extensions: a device and a recording without them answer as a device
// that keeps neither, so the profiler records nothing and the shadow pass draws everything.
TEST(DeviceBase, WithoutTheExtensionsNoTimestampsAndNoKeptDepth)
{
    const BareDevice device;
    FrameTimestamps timestamps;
    // Set to a nonzero value first, so the test can see that finishedFrameTimestamps leaves it
    // alone when it reports no results.
    timestamps.writtenMask = 5;
    EXPECT_FALSE(finishedFrameTimestamps(device, timestamps));
    EXPECT_EQ(timestamps.writtenMask, 5u);

    BareCommandBuffer commands;
    int alive = 0;
    CountedTexture depth(alive);
    CountedTexture kept(alive);
    // No expectation here: the call must simply return without effect on a recording that lacks
    // timestamp support.
    writeTimestamp(&commands, 3);
    EXPECT_FALSE(beginDepthRenderPassKeepingContents(&commands, &depth));
    EXPECT_FALSE(copyDepthTexture(&commands, &kept, &depth));
}

TEST(DeviceEnums, ValuesMatchTheStoredNumbers)
{
    // The casts pin the underlying values, including two OR combinations of TextureUsage flags, so
    // numbers already stored keep their meaning.
    EXPECT_EQ(static_cast<uint32_t>(BufferUsage::Storage), 3u);
    EXPECT_EQ(static_cast<uint32_t>(Format::Depth32F), 2u);
    EXPECT_EQ(static_cast<uint32_t>(TextureUsage::ColorTarget | TextureUsage::Sampled | TextureUsage::NoMipmaps), 13u);
    EXPECT_EQ(static_cast<uint32_t>(TextureUsage::DepthTarget | TextureUsage::Sampled), 6u);
}

} // namespace
} // namespace vendrel::rhi
