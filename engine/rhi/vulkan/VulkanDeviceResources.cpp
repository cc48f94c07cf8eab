/*
 * Creates and writes the device's buffers and textures. Each buffer lives in mapped host-visible
 * memory and may gain a second, spare storage. Before a CPU write, prepareBufferForWrite compares
 * the frame and submission count stamped by markBound with the first unfinished frame; when
 * submitted work may still read the current storage it swaps in the spare, updated by copying the
 * ranges written since the last swap. updateBuffer notes each written range while a spare exists,
 * merging them and capping their count. Textures get a device-local image, memory and view; a
 * failure past the size check returns a texture without storage rather than null, and sampled
 * textures are moved to their between-pass layout in the upload recording at creation.
 */
#include "engine/rhi/vulkan/VulkanDeviceResources.h"

#include "engine/core/Logger.h"
#include "engine/rhi/vulkan/VulkanDevice.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace vendrel::rhi {

namespace {

void logCreationFailure(const std::string& what, VkResult result)
{
    core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to create '" + what + "' (" +
                                                 std::to_string(static_cast<int>(result)) + ")");
}

// Every buffer may also be a transfer source or destination; a usage not listed falls back to
// vertex.
VkBufferUsageFlags vulkanBufferUsage(BufferUsage usage)
{
    VkBufferUsageFlags flags = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    switch (usage) {
    case BufferUsage::Index:
        return flags | VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    case BufferUsage::Uniform:
        return flags | VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    case BufferUsage::Storage:
        return flags | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    case BufferUsage::Vertex:
    default:
        return flags | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    }
}

} // namespace

// Any format other than BGRA8 and Depth32F maps to 8-bit RGBA.
VkFormat vulkanFormatFor(Format format)
{
    switch (format) {
    case Format::BGRA8:
        return VK_FORMAT_B8G8R8A8_UNORM;
    case Format::Depth32F:
        return VK_FORMAT_D32_SFLOAT;
    case Format::RGBA8:
    default:
        return VK_FORMAT_R8G8B8A8_UNORM;
    }
}

// Render targets, depth, unsampled, multisampled and NoMipmaps textures get one level; otherwise
// one level per halving of the longest side, so 300 x 100 halves 300, 150, 75, 37, 18, 9, 4, 2, 1
// for 9 levels.
uint32_t textureMipLevels(uint32_t width, uint32_t height, Format format, TextureUsage usage, uint32_t samples)
{
    const bool target = hasUsage(usage, TextureUsage::ColorTarget) || hasUsage(usage, TextureUsage::DepthTarget);
    if (target || format == Format::Depth32F || !hasUsage(usage, TextureUsage::Sampled) || samples > 1 ||
        hasUsage(usage, TextureUsage::NoMipmaps)) {
        return 1;
    }
    // The 1u in the list gives a 0 x 0 request one level.
    uint32_t side = std::max({width, height, 1u});
    uint32_t levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

// Presentable images rest ready for presentation, sampled ones ready for shader reads, and the
// rest stay as attachments.
VkImageLayout VulkanTexture::layoutBetweenRenderPasses() const
{
    if (presentable) {
        return VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    }
    if (sampled) {
        return isDepth ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    }
    return isDepth ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
}

namespace {

// A mapped host-visible buffer of `size` bytes, zero-filled; false (logged) when refused.
bool createBufferStorage(VulkanCore& core, uint64_t size, BufferUsage usage, VkBuffer& handle,
                         VulkanAllocation& memory)
{
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = vulkanBufferUsage(usage);
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    handle = VK_NULL_HANDLE;
    VkResult result = vkCreateBuffer(core.device, &info, nullptr, &handle);
    if (result != VK_SUCCESS) {
        logCreationFailure("buffer of " + std::to_string(size) + " bytes", result);
        handle = VK_NULL_HANDLE;
        return false;
    }
    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(core.device, handle, &requirements);
    VulkanAllocation allocation =
        core.memoryAllocator.allocate(requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                                      VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, VulkanMemoryContent::Buffers);
    // updateBuffer and the spare copy write through allocation.mapped directly, so memory that is
    // missing or not mapped is handed back and the buffer destroyed.
    if (allocation.memory == VK_NULL_HANDLE || allocation.mapped == nullptr) {
        // The allocator has logged the missing memory.
        core.memoryAllocator.free(allocation);
        vkDestroyBuffer(core.device, handle, nullptr);
        handle = VK_NULL_HANDLE;
        return false;
    }
    result = vkBindBufferMemory(core.device, handle, allocation.memory, allocation.offset);
    if (result != VK_SUCCESS) {
        core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to bind memory of 'buffer' (" +
                                                     std::to_string(static_cast<int>(result)) + ")");
        core.memoryAllocator.free(allocation);
        vkDestroyBuffer(core.device, handle, nullptr);
        handle = VK_NULL_HANDLE;
        return false;
    }
    memory = allocation;
    // A new buffer reads as zeros until written.
    std::memset(allocation.mapped, 0, size);
    return true;
}

// Each range is a half-open span [first, end) copied at the same offset from source to target.
void copyWrittenRanges(const std::vector<std::pair<uint64_t, uint64_t>>& ranges, const void* source, void* target)
{
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(target);
    for (const auto& [first, end] : ranges) {
        std::memcpy(to + first, from + first, end - first);
    }
}

// Whether a write now cannot change what a submitted recording reads: the storage was never bound, or
// only by frames that have finished, or only by the frame being recorded with nothing submitted since.
bool writableInPlace(const VulkanCore& core, uint64_t boundFrame, uint64_t boundAtSubmission)
{
    // With firstUnfinishedFrame 5 and current frame 6, storage bound in frame 4 is writable;
    // storage bound in frame 6 is writable only if submissionCount is unchanged since markBound,
    // so no recording that reads it has been submitted.
    return boundFrame == kNeverBound || boundFrame < core.firstUnfinishedFrame ||
           (boundFrame == core.releaseQueue.currentFrame && boundAtSubmission == core.submissionCount);
}

// Past this many disjoint ranges they collapse into one span from the first start to the last end,
// trading a larger copy for a short list.
constexpr size_t kMaxWrittenRanges = 8;

// Sorts, then merges ranges that touch or overlap: [0,16) and [16,32) become [0,32), while [0,8)
// and [20,24) stay apart.
void noteWrittenRange(std::vector<std::pair<uint64_t, uint64_t>>& ranges, uint64_t first, uint64_t end)
{
    ranges.emplace_back(first, end);
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& range : ranges) {
        if (!merged.empty() && range.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, range.second);
        } else {
            merged.push_back(range);
        }
    }
    if (merged.size() > kMaxWrittenRanges) {
        merged = {{merged.front().first, merged.back().second}};
    }
    ranges = std::move(merged);
}

} // namespace

Buffer* VulkanDevice::createBuffer(uint64_t size, BufferUsage usage)
{
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    auto* buffer = new VulkanBuffer();
    buffer->core = core;
    buffer->id = core->nextObjectId.fetch_add(1);
    // At least 4 bytes, so a zero-size request still makes a valid Vulkan buffer.
    buffer->size = std::max<uint64_t>(size, 4);
    buffer->usage = usage;
    // Without storage updates and binds do nothing.
    createBufferStorage(*core, buffer->size, usage, buffer->buffer, buffer->allocation);
    return buffer;
}

void VulkanDevice::prepareBufferForWrite(VulkanBuffer& buffer)
{
    // Nothing submitted may read the current storage, so the write goes straight into it.
    if (writableInPlace(*core, buffer.boundFrame, buffer.boundAtSubmission)) {
        return;
    }
    // First conflict: the spare starts as a full copy of the current contents, so writtenRanges
    // restarts empty.
    if (!buffer.spare) {
        auto spare = std::make_unique<VulkanBufferStorage>();
        if (createBufferStorage(*core, buffer.size, buffer.usage, spare->buffer, spare->allocation)) {
            spare->id = core->nextObjectId.fetch_add(1);
            std::memcpy(spare->allocation.mapped, buffer.allocation.mapped, buffer.size);
            buffer.spare = std::move(spare);
            buffer.writtenRanges.clear();
        }
    } else if (!writableInPlace(*core, buffer.spare->boundFrame, buffer.spare->boundAtSubmission) &&
               !waitForFrame(buffer.spare->boundFrame)) {
        // The spare is in use by work the frame fences do not cover: wait for the GPU rather than change
        // what it reads.
        waitForQueueIdle();
        return;
    } else {
        // Reached when the spare is writable or its frame has just been waited on; only changed
        // bytes move, so ranges [0,64) and [256,320) copy 128 bytes rather than the whole buffer.
        copyWrittenRanges(buffer.writtenRanges, buffer.allocation.mapped, buffer.spare->allocation.mapped);
        buffer.writtenRanges.clear();
    }
    if (!buffer.spare) {
        // With no spare, idling the queue lets the current storage be written in place.
        waitForQueueIdle();  // no second storage could be made
        return;
    }
    // The storage still bound to the frame in flight becomes the spare, and the updated spare
    // becomes current.
    swapStorage(buffer);
}

bool VulkanDevice::waitForFrame(uint64_t frame)
{
    // Only a frame that has ended has a fence to wait for; the frame being recorded never has.
    if (frame >= frameNumber) {
        return false;
    }
    // A slot that has moved to a later frame was already waited on and reset by
    // beginFrameIfNeeded, so there is nothing to wait for.
    const FrameSlot& slot = frameSlots[frame % 2];
    if (slot.frameNumber == frame && slot.inFlight) {
        // No reset: the next frame in this slot waits on the same fence and resets it.
        if (vkWaitForFences(core->device, 1, &slot.fence, VK_TRUE, UINT64_MAX) == VK_ERROR_DEVICE_LOST) {
            quitBecauseGraphicsCannotStart(kGraphicsStoppedResponding);
        }
    }
    // Submissions end in order: every frame up to this one is finished too.
    core->firstUnfinishedFrame = std::max(core->firstUnfinishedFrame, frame + 1);
    return true;
}

void VulkanDevice::waitForQueueIdle()
{
    if (vkQueueWaitIdle(core->queue) == VK_ERROR_DEVICE_LOST) {
        quitBecauseGraphicsCannotStart(kGraphicsStoppedResponding);
    }
    // All submitted work is done, so only the frame being recorded counts as unfinished.
    core->firstUnfinishedFrame = core->releaseQueue.currentFrame;
}

void VulkanDevice::updateBuffer(Buffer* target, const void* data, uint64_t size, uint64_t offset)
{
    auto* buffer = static_cast<VulkanBuffer*>(target);
    // Writes past the end are clipped: 100 bytes at offset 60 of a 128-byte buffer copy 68; an
    // offset at or past the end writes nothing.
    if (buffer == nullptr || data == nullptr || buffer->allocation.mapped == nullptr || offset >= buffer->size) {
        return;
    }
    const uint64_t copied = std::min(size, buffer->size - offset);
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    // This may swap the storage, so allocation.mapped is read only after it.
    prepareBufferForWrite(*buffer);
    std::memcpy(static_cast<uint8_t*>(buffer->allocation.mapped) + offset, data, copied);
    // Ranges are kept only while a spare exists, since only the next update of the spare uses
    // them.
    if (buffer->spare) {
        noteWrittenRange(buffer->writtenRanges, offset, offset + copied);
    }
}

Texture* VulkanDevice::createTexture(uint32_t width, uint32_t height, Format format, TextureUsage usage,
                                     uint32_t samples)
{
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    // Zero sizes and sample counts become 1 before the limit check and image creation.
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    samples = std::max(samples, 1u);
    const uint32_t limit = core->limits.maxImageDimension2D;
    // A reported limit of 0 skips the check.
    if (limit != 0 && (width > limit || height > limit)) {
        // Creating it anyway is undefined behaviour in the driver; the caller shows its fallback instead.
        core::Logger::log(core::LogLevel::Error, "Vulkan RHI: texture " + std::to_string(width) + "x" +
                                                     std::to_string(height) + " exceeds the device limit of " +
                                                     std::to_string(limit));
        return nullptr;
    }
    auto* texture = new VulkanTexture();
    texture->core = core;
    texture->id = core->nextObjectId.fetch_add(1);
    texture->format = vulkanFormatFor(format);
    texture->width = width;
    texture->height = height;
    texture->samples = samples;
    texture->isDepth = format == Format::Depth32F;
    texture->sampled = hasUsage(usage, TextureUsage::Sampled);
    texture->mipLevels = textureMipLevels(width, height, format, usage, samples);

    VkImageUsageFlags imageUsage = 0;
    const bool target = hasUsage(usage, TextureUsage::ColorTarget) || hasUsage(usage, TextureUsage::DepthTarget);
    // Depth formats always get depth attachment usage, even without a target flag; colour targets
    // add sampling and transfer only when sampled.
    if (target || texture->isDepth) {
        if (texture->isDepth) {
            imageUsage = VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
            if (texture->sampled) {
                imageUsage |= VK_IMAGE_USAGE_SAMPLED_BIT;
            }
            if (samples == 1) {
                // copyDepthTexture's source or destination.
                imageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
            }
        } else {
            imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
            if (texture->sampled) {
                imageUsage |=
                    VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
            }
        }
    } else if (texture->sampled) {
        // A texture neither target, depth nor sampled keeps imageUsage 0, and creation below
        // reports an unsupported format without calling the driver.
        imageUsage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    }

    const std::string name = "texture " + std::to_string(width) + "x" + std::to_string(height);
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = texture->format;
    info.extent = {width, height, 1};
    info.mipLevels = texture->mipLevels;
    info.arrayLayers = 1;
    info.samples = static_cast<VkSampleCountFlagBits>(samples);
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = imageUsage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImage image = VK_NULL_HANDLE;
    VkResult result = imageUsage == 0 ? VK_ERROR_FORMAT_NOT_SUPPORTED
                                      : vkCreateImage(core->device, &info, nullptr, &image);
    if (result != VK_SUCCESS) {
        logCreationFailure(name, result);
        return texture;  // without storage: uploads and binds do nothing
    }
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(core->device, image, &requirements);
    VulkanAllocation allocation = core->memoryAllocator.allocate(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0,
                                                                 VulkanMemoryContent::Images);
    if (allocation.memory == VK_NULL_HANDLE) {
        vkDestroyImage(core->device, image, nullptr);  // the allocator has logged the missing memory
        return texture;
    }
    result = vkBindImageMemory(core->device, image, allocation.memory, allocation.offset);
    VkImageView view = VK_NULL_HANDLE;
    if (result == VK_SUCCESS) {
        VkImageViewCreateInfo viewInfo{};
        viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        viewInfo.image = image;
        viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
        viewInfo.format = texture->format;
        // The view spans every mip level, with the aspect matching depth or colour.
        viewInfo.subresourceRange = {
            static_cast<VkImageAspectFlags>(texture->isDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT), 0,
            texture->mipLevels, 0, 1};
        result = vkCreateImageView(core->device, &viewInfo, nullptr, &view);
    }
    if (result != VK_SUCCESS) {
        logCreationFailure(name + " view", result);
        // Reached when either binding or view creation failed; both free the allocation and the
        // image.
        core->memoryAllocator.free(allocation);
        vkDestroyImage(core->device, image, nullptr);
        return texture;
    }
    texture->image = image;
    texture->view = view;
    texture->allocation = allocation;
    if (texture->sampled) {
        // Sampled from the next submission on, even before anything is uploaded.
        transitionImageLayout(texture, VK_IMAGE_LAYOUT_UNDEFINED, texture->layoutBetweenRenderPasses(), 0,
                              texture->mipLevels);
    }
    return texture;
}

void VulkanDevice::destroyTexture(Texture* texture)
{
    delete texture;
}

VulkanTexture* VulkanDevice::flatDetailNormalTexture()
{
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    // Made once and cached; the recursive mutex lets createTexture and updateTexture take it again
    // while it is held here.
    if (flatDetailNormal == nullptr) {
        flatDetailNormal = static_cast<VulkanTexture*>(
            createTexture(1, 1, Format::RGBA8, TextureUsage::Sampled | TextureUsage::NoMipmaps, 1));
        const uint8_t texel[4] = {128, 128, 255, 255};
        updateTexture(flatDetailNormal, texel, 1, 1);
    }
    return flatDetailNormal;
}

} // namespace vendrel::rhi
