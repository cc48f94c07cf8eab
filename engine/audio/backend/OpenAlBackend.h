#pragma once

#include "engine/audio/backend/AudioBackend.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vendrel::audio {

// The audio layer on OpenAL Soft and libsndfile. All engines of one backend share one device and
// context, opened with the first engine and closed with the last. A service thread refills music
// streams and advances fades; it shares one lock with every call into OpenAL.
class OpenAlBackend final : public IAudioBackend, public std::enable_shared_from_this<OpenAlBackend> {
public:
    struct Options {
        // Empty: the system's default output device.
        std::string deviceName;
        // Render only on demand through renderLoopback(), at loopbackSampleRate, as interleaved
        // stereo float; no service thread runs, rendering services the sounds between chunks.
        bool loopback = false;
        uint32_t loopbackSampleRate = 48000;
    };

    static std::shared_ptr<OpenAlBackend> create(Options options);
    ~OpenAlBackend() override;

    std::unique_ptr<IAudioEngine> openEngine() override;

    // Loopback backends only: renders `frames` stereo frames into out (2 x frames floats).
    // False when no loopback device is open.
    bool renderLoopback(float* out, size_t frames);
    bool deviceOpen() const;

    struct State;

private:
    explicit OpenAlBackend(Options options);

    std::unique_ptr<State> state;
};

} // namespace vendrel::audio
