#pragma once

// The Vulkan implementation of Device. Two frames in flight, each with a fence and an image-available
// semaphore; per-frame recordings freed once their frame is finished; one upload recording, shared by
// every thread that creates or fills textures, submitted in front of the next frame in the same queue
// submission.

#include "engine/rhi/Device.h"
#include "engine/rhi/DeviceExtensions.h"
#include "engine/rhi/vulkan/VulkanCore.h"
#include "engine/rhi/vulkan/VulkanDepthKeepingRenderPasses.h"
#include "engine/rhi/vulkan/VulkanFrameTimestamps.h"
#include "engine/rhi/vulkan/VulkanPresentedFrames.h"
#include "engine/rhi/vulkan/VulkanSwapchain.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vendrel::rhi {

class VulkanBuffer;
class VulkanCommandBuffer;
class VulkanTexture;

class VulkanDevice : public Device, public DeviceExtensions {
public:
    struct FrameSlot {
        VkFence fence = VK_NULL_HANDLE;               // unsignalled until its presenting submission ends
        VkSemaphore imageAvailable = VK_NULL_HANDLE;  // signalled by the image acquisition
        uint64_t frameNumber = 0;                     // the frame last started in this slot
        bool inFlight = false;                        // a submission that signals `fence` is outstanding
    };

    VulkanDevice() = default;
    ~VulkanDevice() override;
    VulkanDevice(const VulkanDevice&) = delete;
    VulkanDevice& operator=(const VulkanDevice&) = delete;

    void init(void* nativeWindow, uint32_t width, uint32_t height, std::function<void()> ready) override;
    void resize(uint32_t width, uint32_t height) override;
    CommandBuffer* createCommandBuffer() override;
    Pipeline* createPipeline(const PipelineDesc& desc) override;
    ComputePipeline* createComputePipeline(const ComputePipelineDesc& desc) override;
    Buffer* createBuffer(uint64_t size, BufferUsage usage) override;
    void updateBuffer(Buffer* buffer, const void* data, uint64_t size, uint64_t offset) override;
    Texture* createTexture(uint32_t width, uint32_t height, Format format, TextureUsage usage,
                           uint32_t samples) override;
    void updateTexture(Texture* texture, const void* pixels, uint32_t width, uint32_t height) override;
    void destroyTexture(Texture* texture) override;
    Texture* acquireNextSwapchainTexture() override;
    void submitAndPresent(CommandBuffer* commands) override;
    void submit(CommandBuffer* commands) override;
    // False before init, when the surface does not let its images be copied from, or when its format is
    // not 8-bit RGBA or BGRA. An empty reader uninstalls the current one.
    bool setPresentedFrameReader(std::function<void(const PresentedFramePixels&)> reader) override;
    bool finishedFrameTimestamps(FrameTimestamps& out) const override;
    const VulkanFrameTimestamps& frameTimestamps() const { return timestamps; }
    // The passes of beginDepthRenderPassKeepingContents; callers hold the device mutex.
    VulkanDepthKeepingRenderPasses& depthKeepingRenderPasses() { return depthKeepingPasses; }

    // The device-owned 1 x 1 flat tangent-space normal (128, 128, 255, 255), made on first use.
    VulkanTexture* flatDetailNormalTexture();
    // Record into the upload recording; callers hold the device mutex.
    void transitionImageLayout(VulkanTexture* texture, VkImageLayout oldLayout, VkImageLayout newLayout,
                               uint32_t baseMip, uint32_t levelCount);
    void generateMipmaps(VulkanTexture* texture);
    // The open upload recording (opened when none is pending), or null when the driver refuses one;
    // callers hold the device mutex.
    VkCommandBuffer uploadCommands();
    void freeCommandBufferAfterCurrentFrame(VkCommandPool pool, VkCommandBuffer commands);
    void beginFrameIfNeeded();
    void submitCommands(VulkanCommandBuffer* commands, bool present);
    // Before a CPU write: when a frame in flight may read the buffer's current storage, makes the spare
    // (brought up to date) current instead, or waits for the GPU when the spare is in use too. The caller
    // holds the device mutex.
    void prepareBufferForWrite(VulkanBuffer& buffer);
    // Waits until an ended frame has finished on the GPU (what the start of the frame after next would
    // wait for anyway); false for the frame being recorded.
    bool waitForFrame(uint64_t frame);
    // Waits until the GPU has finished everything submitted; every earlier frame counts as finished.
    void waitForQueueIdle();
    // One primary recording from `pool`, opened for one-time submission; null when refused.
    // createCommandBuffer and uploadCommands take the same steps themselves.
    VkCommandBuffer allocateCommandBuffer(VkCommandPool pool);

    // After an acquisition or present that failed: a lost device ends the program through the fatal
    // path; a lost surface is made anew from the window (tried again next frame when that fails). True
    // when a new surface is in place.
    bool recoverFromSwapchainLoss();

    const std::shared_ptr<VulkanCore>& vulkanCore() const { return core; }
    VulkanSwapchain& vulkanSwapchain() { return swapchain; }
    uint64_t currentFrameNumber() const { return frameNumber; }

private:
    [[noreturn]] void quitBecauseGraphicsCannotStart(const std::string& message);

    std::shared_ptr<VulkanCore> core;
    void* nativeWindow = nullptr;  // the window the surface belongs to, kept to make it anew
    bool remakingSurface = false;  // a lost surface is not replaced yet (its WARN is out)
    VulkanSwapchain swapchain;
    VkCommandPool framePool = VK_NULL_HANDLE;
    VkCommandPool uploadPool = VK_NULL_HANDLE;
    VkCommandBuffer pendingUploads = VK_NULL_HANDLE;
    std::array<FrameSlot, 2> frameSlots{};
    uint64_t frameNumber = 0;
    bool frameBegun = false;
    bool imageAcquired = false;
    uint32_t imageIndex = 0;
    VulkanTexture* flatDetailNormal = nullptr;
    std::function<void(const PresentedFramePixels&)> presentedFrameReader;
    VulkanPresentedFrameReadback presentedFrames;
    // The fence of the frame just presented with a copy of its image; the reader gets it before
    // submitAndPresent returns.
    VkFence copiedFrameFence = VK_NULL_HANDLE;
    VulkanFrameTimestamps timestamps;
    VulkanDepthKeepingRenderPasses depthKeepingPasses; // destroyed by the teardown, once the GPU is idle
};

// The reason the fatal box gives when the device is lost.
inline constexpr const char* kGraphicsStoppedResponding = "The graphics card stopped responding.";

// The text the fatal box shows after the reason.
inline constexpr const char* kGraphicsDriverAdvice = "\n\nUpdate your graphics driver and start the game again.";

// Binds the buffer's current storage to the frame `recordingCore` records; the caller holds the device
// mutex.
void markBound(VulkanBuffer& buffer, const VulkanCore& recordingCore);
// Swaps the buffer's current storage with its spare, which must exist.
void swapStorage(VulkanBuffer& buffer);

} // namespace vendrel::rhi
