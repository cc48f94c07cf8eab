/*
 * Drives the device's frame cycle: opening one-time recordings, beginning a frame by waiting on
 * its slot's fence, acquiring a swapchain image, and submitting the upload recording together with
 * the caller's recording. A frame begins lazily in beginFrameIfNeeded, which acquisition and
 * submitAndPresent both call. It waits on the fence of the frame two back, then runs the release
 * queue for that finished frame. submitCommands closes the pending upload recording and ends the
 * caller's recording, queues both to be freed after the frame, and submits them in one batch. A
 * presenting submission then presents the image and advances frameNumber and the release queue's
 * current frame, while markBound stamps buffers with that frame and the submission count so later
 * writes can tell whether the GPU may still read them.
 */
#include "engine/rhi/vulkan/VulkanCommandBuffer.h"
#include "engine/rhi/vulkan/VulkanDevice.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vendrel::rhi {

// Stores the release queue's current frame and the submission count, so writableInPlace can tell a
// binding in the frame being recorded with nothing submitted since (writable in place) from one a
// submitted recording may read.
void markBound(VulkanBuffer& buffer, const VulkanCore& recordingCore)
{
    buffer.boundFrame = recordingCore.releaseQueue.currentFrame;
    buffer.boundAtSubmission = recordingCore.submissionCount;
}

// Exchanges the handle, memory, id, binding stamps and descriptor set caches, so caches tied to a
// storage travel with it; the buffer's size, usage and writtenRanges are left alone.
void swapStorage(VulkanBuffer& buffer)
{
    VulkanBufferStorage& spare = *buffer.spare;
    std::swap(buffer.id, spare.id);
    std::swap(buffer.buffer, spare.buffer);
    std::swap(buffer.allocation, spare.allocation);
    std::swap(buffer.boundFrame, spare.boundFrame);
    std::swap(buffer.boundAtSubmission, spare.boundAtSubmission);
    std::swap(buffer.singleSetCache, spare.singleSetCache);
    std::swap(buffer.groupSetCache, spare.groupSetCache);
    std::swap(buffer.groupSetsNamingThis, spare.groupSetsNamingThis);
}

namespace {

// One primary recording from `pool`, opened for one-time submission; null (after an ERROR) when the
// driver refuses either step.
VkCommandBuffer openOneTimeRecording(VkDevice device, VkCommandPool pool)
{
    VkCommandBufferAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    info.commandPool = pool;
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    if (vkAllocateCommandBuffers(device, &info, &commands) != VK_SUCCESS) {
        core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to allocate 'command buffer'");
        return VK_NULL_HANDLE;
    }
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (vkBeginCommandBuffer(commands, &begin) != VK_SUCCESS) {
        core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to open 'command buffer'");
        // Frees the allocated recording so a refusal to open leaves nothing behind in the pool.
        vkFreeCommandBuffers(device, pool, 1, &commands);
        return VK_NULL_HANDLE;
    }
    return commands;
}

} // namespace

VkCommandBuffer VulkanDevice::allocateCommandBuffer(VkCommandPool pool)
{
    return openOneTimeRecording(core->device, pool);
}

CommandBuffer* VulkanDevice::createCommandBuffer()
{
    // The pool is shared by every thread that creates recordings, and Vulkan pools need external
    // synchronisation, which the device mutex gives.
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    // A refused recording still yields an object: with a null recording it records and submits nothing.
    return new VulkanCommandBuffer(core, this, openOneTimeRecording(core->device, framePool));
}

VkCommandBuffer VulkanDevice::uploadCommands()
{
    // The same recording is reused until submitCommands ends and submits it, so every texture
    // creation or fill before the next submission lands in one recording; after a refusal
    // pendingUploads stays null and the next call tries again.
    if (pendingUploads == VK_NULL_HANDLE) {
        pendingUploads = openOneTimeRecording(core->device, uploadPool);
    }
    return pendingUploads;
}

void VulkanDevice::freeCommandBufferAfterCurrentFrame(VkCommandPool pool, VkCommandBuffer commands)
{
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    VkDevice device = core->device;
    // Deferred through the release queue because the recording is submitted in the current frame
    // and may still be executing; runFinished frees it once that frame is known finished.
    core->releaseQueue.push([device, pool, commands] {
        VkCommandBuffer freed = commands;
        vkFreeCommandBuffers(device, pool, 1, &freed);
    });
}

void VulkanDevice::beginFrameIfNeeded()
{
    // frameBegun is cleared only by a presenting submitCommands, so acquisition and
    // submitAndPresent in the same frame wait on the fence once.
    if (frameBegun) {
        return;
    }
    frameBegun = true;
    // Two slots alternate: frame 7 uses slot 1 and waits on frame 5's fence, so at most two
    // presenting frames are outstanding.
    FrameSlot& slot = frameSlots[frameNumber % 2];
    if (slot.inFlight) {
        const VkResult waited = vkWaitForFences(core->device, 1, &slot.fence, VK_TRUE, UINT64_MAX);
        if (waited == VK_ERROR_DEVICE_LOST) {
            quitBecauseGraphicsCannotStart(kGraphicsStoppedResponding);
        }
        vkResetFences(core->device, 1, &slot.fence);
        slot.inFlight = false;
        // The lock covers only the shared bookkeeping, not the unbounded fence wait above.
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        // std::max keeps firstUnfinishedFrame from moving back, since waitForFrame or
        // waitForQueueIdle may already have advanced it past this slot's frame.
        core->firstUnfinishedFrame = std::max(core->firstUnfinishedFrame, slot.frameNumber + 1);
        core->releaseQueue.runFinished(slot.frameNumber);
        // Reads the query results of this slot, whose frame has just been waited on.
        timestamps.collect(core->device, static_cast<uint32_t>(frameNumber % 2));
    }
    slot.frameNumber = frameNumber;
}

Texture* VulkanDevice::acquireNextSwapchainTexture()
{
    beginFrameIfNeeded();
    // Acquired once per frame; later calls in the same frame return the same image until a
    // presenting submission clears imageAcquired.
    if (!imageAcquired) {
        VkSemaphore signal = frameSlots[frameNumber % 2].imageAvailable;
        imageAcquired = swapchain.acquireNextImage(signal, imageIndex);
        // A second attempt is made only when a new surface is in place; otherwise the frame goes
        // on without an image and null is returned.
        if (!imageAcquired && recoverFromSwapchainLoss()) {
            imageAcquired = swapchain.acquireNextImage(signal, imageIndex);  // a failed acquisition signals nothing
        }
    }
    return imageAcquired ? swapchain.imageAt(imageIndex) : nullptr;
}

void VulkanDevice::submitAndPresent(CommandBuffer* commands)
{
    beginFrameIfNeeded();
    submitCommands(static_cast<VulkanCommandBuffer*>(commands), true);
    if (copiedFrameFence != VK_NULL_HANDLE) {
        // Outside the device mutex: the reader may take its time (it feeds a video encoder).
        const VkFence fence = copiedFrameFence;
        copiedFrameFence = VK_NULL_HANDLE;
        // A false from deliver is handled as a lost device.
        if (!presentedFrames.deliver(fence, presentedFrameReader)) {
            quitBecauseGraphicsCannotStart(kGraphicsStoppedResponding);
        }
    }
}

bool VulkanDevice::finishedFrameTimestamps(FrameTimestamps& out) const
{
    if (!timestamps.latestValid) {
        return false;
    }
    out = timestamps.latest;
    return true;
}

void VulkanCommandBuffer::writeTimestamp(uint32_t slot)
{
    // Skipped for a slot out of range or when timestamps are unavailable; the mask tells
    // submitCommands which queries this recording wrote.
    if (ownerDevice == nullptr || slot >= kTimestampSlots || !ownerDevice->frameTimestamps().available()) {
        return;
    }
    ownerDevice->frameTimestamps().recordWrite(commandBuffer, static_cast<uint32_t>(ownerDevice->currentFrameNumber() % 2),
                                               slot);
    timestampMask |= uint64_t{1} << slot;
}

bool VulkanDevice::setPresentedFrameReader(std::function<void(const PresentedFramePixels&)> reader)
{
    if (!reader) {
        presentedFrameReader = nullptr;
        return true;
    }
    bool swapRedAndBlue = false;
    // Checked only when installing: the swapchain must allow copies from its images and the chosen
    // surface format must be readable.
    if (!core || !swapchain.surfaceAllowsTransferSource() ||
        !presentedFormatReadable(swapchain.chooseSurfaceFormat().format, swapRedAndBlue)) {
        return false;
    }
    presentedFrameReader = std::move(reader);
    return true;
}

void VulkanDevice::submit(CommandBuffer* commands)
{
    submitCommands(static_cast<VulkanCommandBuffer*>(commands), false);
}

void VulkanDevice::submitCommands(VulkanCommandBuffer* commands, bool present)
{
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    // At most two recordings, the upload recording first and then the caller's, so uploads and
    // layout transitions run before anything that samples them.
    std::vector<VkCommandBuffer> batch;
    if (commands != nullptr && commands->commandBuffer != VK_NULL_HANDLE && commands->timestampMask != 0) {
        // Reset in the upload recording, which runs in front of this one: a reset inside it might fall
        // into a render pass.
        timestamps.recordReset(uploadCommands(), static_cast<uint32_t>(frameNumber % 2),
                               present ? commands->timestampMask : 0);
    }
    if (pendingUploads != VK_NULL_HANDLE) {
        vkEndCommandBuffer(pendingUploads);
        // Freed after the frame rather than now, since the submission below still uses it.
        freeCommandBufferAfterCurrentFrame(uploadPool, pendingUploads);
        batch.push_back(pendingUploads);
        pendingUploads = VK_NULL_HANDLE;
    }
    bool copied = false;
    if (commands != nullptr && commands->commandBuffer != VK_NULL_HANDLE) {
        // A copy of the presented image is recorded only when a reader is installed, this
        // recording drew into the acquired image and the images are readable; it goes at the end
        // of the caller's recording, before it is ended.
        VulkanTexture* presented = present && imageAcquired ? swapchain.imageAt(imageIndex) : nullptr;
        if (presentedFrameReader && presented != nullptr && commands->drewSwapchainImage &&
            swapchain.imagesReadable()) {
            copied = presentedFrames.recordCopy(core, commands->commandBuffer, *presented);
        }
        vkEndCommandBuffer(commands->commandBuffer);
        freeCommandBufferAfterCurrentFrame(framePool, commands->commandBuffer);
        batch.push_back(commands->commandBuffer);
    }

    FrameSlot& slot = frameSlots[frameNumber % 2];
    // Without presentation or an acquired image the submission neither waits on imageAvailable nor
    // signals renderFinished; otherwise only colour output waits for the image.
    const bool waitForImage = present && imageAcquired;
    VkSemaphore renderFinished = waitForImage ? swapchain.renderFinishedAt(imageIndex) : VK_NULL_HANDLE;
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    info.waitSemaphoreCount = waitForImage ? 1 : 0;
    info.pWaitSemaphores = &slot.imageAvailable;
    info.pWaitDstStageMask = &waitStage;
    info.commandBufferCount = static_cast<uint32_t>(batch.size());
    info.pCommandBuffers = batch.data();
    info.signalSemaphoreCount = renderFinished != VK_NULL_HANDLE ? 1 : 0;
    info.pSignalSemaphores = &renderFinished;
    // Checked: the next use of this slot waits on its fence without a time limit, so a submission that
    // never happened must not leave the slot marked in flight.
    const VkResult result = vkQueueSubmit(core->queue, 1, &info, present ? slot.fence : VK_NULL_HANDLE);
    // Counted even when the submission fails, so every binding stamped before this call stops
    // counting as writable in place.
    ++core->submissionCount;
    // The command buffer object is deleted here in every case, including a null recording; its
    // Vulkan recording is freed later by the release queue.
    delete commands;
    if (result != VK_SUCCESS) {
        core->repeatedErrors.error("Vulkan RHI: queue submission failed (" +
                                   std::to_string(static_cast<int>(result)) + ")");
        if (result == VK_ERROR_DEVICE_LOST) {
            quitBecauseGraphicsCannotStart(kGraphicsStoppedResponding);
        }
    }
    // A plain submit ends here: it neither presents nor advances the frame.
    if (!present) {
        return;
    }
    if (result == VK_SUCCESS) {
        slot.inFlight = true;
        // Tells submitAndPresent to hand the copied image to the reader once this fence signals.
        copiedFrameFence = copied ? slot.fence : VK_NULL_HANDLE;
        if (imageAcquired) {
            swapchain.present(imageIndex);
            recoverFromSwapchainLoss();
        }
    } else if (imageAcquired) {
        // The held image is never presented and the slot's semaphore stays signalled: replace the
        // semaphore and rebuild the swapchain (which lets go of the image) before the next acquisition.
        VkSemaphoreCreateInfo semaphoreInfo{};
        semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        VkSemaphore fresh = VK_NULL_HANDLE;
        // The device is idled before the old semaphore is destroyed so no queued work still refers
        // to it; when creating a fresh one fails the old one stays.
        vkDeviceWaitIdle(core->device);
        if (vkCreateSemaphore(core->device, &semaphoreInfo, nullptr, &fresh) == VK_SUCCESS) {
            vkDestroySemaphore(core->device, slot.imageAvailable, nullptr);
            slot.imageAvailable = fresh;
        }
        swapchain.markForRebuild();
    }
    // Only presenting submissions advance frameNumber; the release queue follows, so work pushed
    // from now on waits for the new frame to finish.
    frameBegun = false;
    imageAcquired = false;
    ++frameNumber;
    core->releaseQueue.currentFrame = frameNumber;
}

} // namespace vendrel::rhi
