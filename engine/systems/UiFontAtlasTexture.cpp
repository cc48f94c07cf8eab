#include "engine/systems/UiFontAtlasTexture.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <mutex>

namespace vendrel::systems {

namespace {

// An atlas on the GPU that a later bake of the same font, size and code points takes instead of
// baking again: the login screen and the HUD both set the UI font, and a bake costs about half a
// second and 16 MB of texels. Held weakly: the atlas goes with the last layer using it.
struct LiveAtlas {
    rhi::Device* device = nullptr;
    std::string fontPath;
    float pixelSize = 0.0f;
    std::vector<uint32_t> codepoints;
    std::weak_ptr<rhi::Texture> texture;
    core::FontAtlas metrics;
};

std::mutex liveAtlasesMutex;
std::vector<LiveAtlas> liveAtlases;

std::shared_ptr<rhi::Texture> takeLiveAtlas(rhi::Device* device, const std::string& fontPath,
                                            const std::vector<uint32_t>& codepoints, float pixelSize,
                                            core::FontAtlas& atlas)
{
    std::lock_guard<std::mutex> lock(liveAtlasesMutex);
    std::erase_if(liveAtlases, [](const LiveAtlas& live) { return live.texture.expired(); });
    for (const LiveAtlas& live : liveAtlases) {
        if (live.device == device && live.pixelSize == pixelSize && live.fontPath == fontPath &&
            live.codepoints == codepoints) {
            if (std::shared_ptr<rhi::Texture> texture = live.texture.lock()) {
                atlas = live.metrics;
                core::Logger::log(core::LogLevel::Info,
                                  "UITextSystem: " + fontPath + " shares the atlas already on the GPU");
                return texture;
            }
        }
    }
    return {};
}

void keepLiveAtlas(rhi::Device* device, const std::string& fontPath, const std::vector<uint32_t>& codepoints,
                   float pixelSize, const std::shared_ptr<rhi::Texture>& texture, const core::FontAtlas& atlas)
{
    std::lock_guard<std::mutex> lock(liveAtlasesMutex);
    liveAtlases.push_back({device, fontPath, pixelSize, codepoints, texture, atlas});
}

} // namespace

std::shared_ptr<rhi::Texture> bakeFontAtlasTexture(rhi::Device* device, const std::string& fontPath,
                                                   const std::vector<uint32_t>& codepoints, float pixelSize,
                                                   core::FontAtlas& atlas)
{
    const std::string failure = "UITextSystem: failed to bake " + fontPath;
    if (!device) {
        core::Logger::log(core::LogLevel::Error, failure + " (no device)");
        return {};
    }
    if (std::shared_ptr<rhi::Texture> live = takeLiveAtlas(device, fontPath, codepoints, pixelSize, atlas)) {
        return live;
    }
    if (!atlas.bake(fontPath, codepoints, pixelSize)) {
        core::Logger::log(core::LogLevel::Error, failure);
        return {};
    }
    const core::FontAtlasBakedData& baked = atlas.bakedData();
    std::shared_ptr<rhi::Texture> texture(device->createTexture(
        baked.width, baked.height, rhi::Format::RGBA8, rhi::TextureUsage::Sampled | rhi::TextureUsage::NoMipmaps, 1));
    if (!texture) {
        core::Logger::log(core::LogLevel::Error, failure + " (no texture)");
        return {};
    }
    device->updateTexture(texture.get(), baked.pixels.data(), baked.width, baked.height);
    // The device has its own copy now; the glyph metrics are all the text layout reads.
    atlas.releasePixels();
    keepLiveAtlas(device, fontPath, codepoints, pixelSize, texture, atlas);
    return texture;
}

} // namespace vendrel::systems
