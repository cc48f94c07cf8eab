#pragma once

// Game audio on real output: generated sound files under a private working directory, so the game's
// relative asset paths find them, rendered through OpenAL Soft's loopback device.

#include "engine/audio/backend/OpenAlBackend.h"
#include "tests/engine/audio/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace vendrel::test {

class LoopbackAudioTest : public ::testing::Test {
protected:
    static constexpr uint32_t kDeviceRate = 48000;

    // Works inside the fixture folder, with `assetsFolder` (e.g. "assets/sfx") made beneath it.
    explicit LoopbackAudioTest(const char* assetsFolder)
    {
        std::filesystem::create_directories(files.path(assetsFolder));
        previousDir = std::filesystem::current_path();
        std::filesystem::current_path(files.path(""));
    }
    ~LoopbackAudioTest() override { std::filesystem::current_path(previousDir); }

    // Root mean square of the left channel over `seconds` of fresh output.
    double renderRms(double seconds)
    {
        const auto frames = static_cast<size_t>(seconds * kDeviceRate);
        std::vector<float> stereo(frames * 2);
        EXPECT_TRUE(backend->renderLoopback(stereo.data(), frames));
        double sum = 0.0;
        for (size_t i = 0; i < frames; ++i) {
            sum += double(stereo[i * 2]) * stereo[i * 2];
        }
        return std::sqrt(sum / double(frames));
    }

    AudioFixtureDir files;
    std::filesystem::path previousDir;
    std::shared_ptr<audio::OpenAlBackend> backend =
        audio::OpenAlBackend::create({.deviceName = {}, .loopback = true, .loopbackSampleRate = kDeviceRate});
};

} // namespace vendrel::test
