#pragma once

// The engine's recording device, plus the bytes of every texture upload: the recording device keeps
// buffer bytes but only the sizes of texture uploads.

#include "engine/rhi/recording/RecordingDevice.h"
#include "tests/engine/rhi/ForwardingDevice.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vendrel::test {

class PixelRecordingDevice final : public RecordingForwardingDevice {
public:
    // Texture name ("T3") -> the last upload, first row first.
    std::map<std::string, std::vector<uint8_t>> texturePixels;

    static const rhi::RecordingTexture* asRecorded(const rhi::Texture* texture)
    {
        return dynamic_cast<const rhi::RecordingTexture*>(texture);
    }
    const std::vector<uint8_t>& pixelsOf(const rhi::Texture* texture)
    {
        return texturePixels[rhi::RecordingDevice::nameOf(texture)];
    }

    void updateTexture(rhi::Texture* texture, const void* pixels, uint32_t width, uint32_t height) override
    {
        const auto* bytes = static_cast<const uint8_t*>(pixels);
        texturePixels[rhi::RecordingDevice::nameOf(texture)].assign(bytes, bytes + size_t{width} * height * 4);
        ForwardingDevice::updateTexture(texture, pixels, width, height);
    }
};

} // namespace vendrel::test
