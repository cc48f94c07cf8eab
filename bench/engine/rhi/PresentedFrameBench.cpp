// The read-back of one presented 1280 x 720 frame: the submission and present of a drawn frame until the
// GPU has finished it, with a reader installed (the copy into the mapped buffer, the wait for the
// frame's fence and the hand-off) and without one; the difference is the read-back's cost, compared with
// a bare memcpy of the frame's bytes. Image acquisition (which waits for the window system's pacing) is
// left out of the timing. Needs an X display (run under tests/support/with-xvfb.sh) and lavapipe
// (VK_ICD_FILENAMES set to its ICD).

#include "engine/rhi/vulkan/VulkanDevice.h"
#include "tests/engine/rhi/support/XlibTestWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vendrel::rhi {
namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 4;

struct Fixture {
    Fixture()
    {
        window = std::make_unique<test::XlibTestWindow>(kWidth, kHeight);
        if (!window->isOpen()) {
            return;
        }
        device = std::make_unique<VulkanDevice>();
        device->init(window->nativeHandle(), kWidth, kHeight, nullptr);
    }

    // Seconds from the submission until the GPU is idle.
    double drawFrame()
    {
        CommandBuffer* commands = device->createCommandBuffer();
        if (Texture* target = device->acquireNextSwapchainTexture()) {
            commands->beginRenderPass(target, nullptr, nullptr, 0.2f, 0.4f, 0.6f, 1.0f);
            commands->endRenderPass();
        }
        const auto start = std::chrono::steady_clock::now();
        device->submitAndPresent(commands);
        vkQueueWaitIdle(device->vulkanCore()->queue);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::unique_ptr<test::XlibTestWindow> window;
    std::unique_ptr<VulkanDevice> device;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_PresentWithoutReader(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.device) {
        state.SkipWithError("no X display or no Vulkan device");
        return;
    }
    f.device->setPresentedFrameReader(nullptr);
    for (auto _ : state) {
        state.SetIterationTime(f.drawFrame());
    }
}
BENCHMARK(BM_PresentWithoutReader)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PresentWithReadBack(benchmark::State& state)
{
    Fixture& f = fixture();
    uint64_t seen = 0;
    if (!f.device || !f.device->setPresentedFrameReader([&seen](const PresentedFramePixels& frame) {
            seen += frame.pixels[(size_t{frame.width} * frame.height - 1) * 4];
        })) {
        state.SkipWithError("no X display or no readable swapchain");
        return;
    }
    for (auto _ : state) {
        state.SetIterationTime(f.drawFrame());
    }
    benchmark::DoNotOptimize(seen);
    f.device->setPresentedFrameReader(nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_PresentWithReadBack)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MemcpyOfOneFrame(benchmark::State& state)
{
    std::vector<uint8_t> from(kFrameBytes, 7);
    std::vector<uint8_t> to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_MemcpyOfOneFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vendrel::rhi
