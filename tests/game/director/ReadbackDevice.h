#pragma once

#include "game/director/FrameSink.h"
#include "tests/engine/rhi/ForwardingDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Test doubles of a recording run: a device that hands each presented frame to its reader, and a
// frame sink that keeps what it is given.
namespace vendrel::quoravel::director::test {

// Records like RecordingDevice; every present hands the reader a frame of the last resize's size (or
// of frameWidth x frameHeight when set), every byte `fill`.
class ReadbackDevice final : public vendrel::test::RecordingForwardingDevice {
public:
    void resize(uint32_t width, uint32_t height) override
    {
        resizedWidth = width;
        resizedHeight = height;
        ForwardingDevice::resize(width, height);
    }
    void submitAndPresent(rhi::CommandBuffer* commands) override
    {
        ForwardingDevice::submitAndPresent(commands);
        present();
    }
    bool setPresentedFrameReader(std::function<void(const rhi::PresentedFramePixels&)> r) override
    {
        if (!canRead) {
            return false;
        }
        reader = std::move(r);
        return true;
    }

    // One presented frame as the reader sees it.
    void present()
    {
        ++presented;
        if (!reader) {
            return;
        }
        const uint32_t w = frameWidth != 0 ? frameWidth : resizedWidth;
        const uint32_t h = frameHeight != 0 ? frameHeight : resizedHeight;
        pixels.assign(uint64_t{w} * h * 4, fill);
        reader(rhi::PresentedFramePixels{pixels.data(), w, h});
    }

    std::function<void(const rhi::PresentedFramePixels&)> reader;
    bool canRead = true;
    uint32_t resizedWidth = 0;
    uint32_t resizedHeight = 0;
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    uint8_t fill = 200;
    std::vector<uint8_t> pixels;
    int presented = 0;
};

// What a memory sink was given; outlives the sink, which the director owns.
struct SinkLog {
    std::vector<std::vector<uint8_t>> frames; // one entry per write
    std::vector<std::string> arguments;       // how the sink was started
    bool closed = false;
    int acceptWrites = -1; // writes taken before every later one comes up short; -1 all
    bool closeResult = true;
};

class MemoryFrameSink final : public IFrameSink {
public:
    explicit MemoryFrameSink(std::shared_ptr<SinkLog> log) : log(std::move(log)) {}
    uint64_t write(const uint8_t* data, uint64_t size) override
    {
        if (log->acceptWrites == 0) {
            return 0;
        }
        if (log->acceptWrites > 0) {
            --log->acceptWrites;
        }
        log->frames.emplace_back(data, data + size);
        return size;
    }
    bool close() override
    {
        log->closed = true;
        return log->closeResult;
    }

private:
    std::shared_ptr<SinkLog> log;
};

// A factory for DirectorMode::startFrameSink that starts memory sinks reporting into `log`.
inline auto memorySinkFactory(std::shared_ptr<SinkLog> log)
{
    return [log](const std::vector<std::string>& arguments) -> std::unique_ptr<IFrameSink> {
        log->arguments = arguments;
        return std::make_unique<MemoryFrameSink>(log);
    };
}

} // namespace vendrel::quoravel::director::test
