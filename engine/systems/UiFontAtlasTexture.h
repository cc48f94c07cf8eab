#pragma once

// Bakes the UI font and puts its glyph atlas on the GPU.

#include "engine/core/FontAtlas.h"
#include "engine/rhi/Device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::systems {

// Bakes `atlas` from the font for the code points (the caller gathers them, e.g. from the string
// tables) at pixelSize, then creates a sampled, mip-less RGBA8 texture of the atlas size and uploads
// the texels; `atlas` keeps its baked data. Every call bakes anew: each owner has its own atlas and
// texture, deleted with the last reference. On failure, an empty pointer and one ERROR line
// "UITextSystem: failed to bake <fontPath>", followed by " (no device)" without a device and by
// " (no texture)" when the texture cannot be created; a failed bake has no suffix and leaves `atlas`
// as it was.
std::shared_ptr<rhi::Texture> bakeFontAtlasTexture(rhi::Device* device, const std::string& fontPath,
                                                   const std::vector<uint32_t>& codepoints, float pixelSize,
                                                   core::FontAtlas& atlas);

} // namespace vendrel::systems
