/*
 * Turns a font file into a baked atlas and a GPU texture, stopping at the first step that fails.
 */
#include "engine/systems/UiFontAtlasTexture.h"

#include "engine/core/Logger.h"

namespace vendrel::systems {

std::shared_ptr<rhi::Texture> bakeFontAtlasTexture(rhi::Device* device, const std::string& fontPath,
                                                   const std::vector<uint32_t>& codepoints, float pixelSize,
                                                   core::FontAtlas& atlas)
{
    // The prefix is built once so that all three failure messages share it.
    const std::string failure = "UITextSystem: failed to bake " + fontPath;
    if (!device) {
        core::Logger::log(core::LogLevel::Error, failure + " (no device)");
        return {};
    }
    if (!atlas.bake(fontPath, codepoints, pixelSize)) {
        core::Logger::log(core::LogLevel::Error, failure);
        return {};
    }
    // The texture takes the baked atlas size and one mip level.
    const core::FontAtlasBakedData& baked = atlas.bakedData();
    std::shared_ptr<rhi::Texture> texture(device->createTexture(
        baked.width, baked.height, rhi::Format::RGBA8, rhi::TextureUsage::Sampled | rhi::TextureUsage::NoMipmaps, 1));
    // When creation fails, `atlas` stays baked but no texture is returned.
    if (!texture) {
        core::Logger::log(core::LogLevel::Error, failure + " (no texture)");
        return {};
    }
    device->updateTexture(texture.get(), baked.pixels.data(), baked.width, baked.height);
    return texture;
}

} // namespace vendrel::systems
