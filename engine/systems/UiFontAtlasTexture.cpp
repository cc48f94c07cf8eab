#include "engine/systems/UiFontAtlasTexture.h"

#include "engine/core/Logger.h"

namespace vendrel::systems {

std::shared_ptr<rhi::Texture> bakeFontAtlasTexture(rhi::Device* device, const std::string& fontPath,
                                                   const std::vector<uint32_t>& codepoints, float pixelSize,
                                                   core::FontAtlas& atlas)
{
    const std::string failure = "UITextSystem: failed to bake " + fontPath;
    if (!device) {
        core::Logger::log(core::LogLevel::Error, failure + " (no device)");
        return {};
    }
    if (!atlas.bake(fontPath, codepoints, pixelSize)) {
        core::Logger::log(core::LogLevel::Error, failure);
        return {};
    }
    const core::FontAtlasBakedData& baked = atlas.bakedData();
    // An atlas of one screen goes with it (the login's leave for the town): 16 MB that would otherwise
    // stay resident in a shared block.
    std::shared_ptr<rhi::Texture> texture(device->createTexture(
        baked.width, baked.height, rhi::Format::RGBA8,
        rhi::TextureUsage::Sampled | rhi::TextureUsage::NoMipmaps | rhi::TextureUsage::OwnMemory, 1));
    if (!texture) {
        core::Logger::log(core::LogLevel::Error, failure + " (no texture)");
        return {};
    }
    device->updateTexture(texture.get(), baked.pixels.data(), baked.width, baked.height);
    // The device has its own copy now; the glyph metrics are all the text layout reads.
    atlas.releasePixels();
    return texture;
}

} // namespace vendrel::systems
