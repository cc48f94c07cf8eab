#pragma once

// Image files to device textures, over one process-wide cache of decoded pixels: an image is decoded
// once however many textures are made from it, and its pixels stay until the process ends (the cache
// is only added to). Safe to call from any thread.

#include <cstdint>
#include <string_view>
#include <vector>

namespace vendrel::rhi {
class Device;
class Texture;
} // namespace vendrel::rhi

namespace vendrel::core {

// One cache entry: width x height RGBA8 texels, bottom row of the image first.
struct DecodedImage {
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

class TextureLoader {
public:
    // Only PNG (stb_image) and JPEG (libjpeg-turbo) files are decoded, and none wider or taller than this: anything else fails
    // with an ERROR naming the file and the reason before a byte is decoded.
    static constexpr int kMaxImageDimension = 8192;

    // A new sampled RGBA8 texture (full mip chain) of the image, owned by the caller; its first row is
    // the image's bottom row. Null when the image cannot be decoded (one ERROR line, nothing cached,
    // so the next call tries again) or the device makes no texture (the device logs why).
    static rhi::Texture* loadTexture(rhi::Device* device, std::string_view path);

    // Decodes the image into the cache without touching a device (checking that an asset decodes).
    // False (one ERROR line, nothing cached) when it cannot be decoded.
    static bool preloadImage(std::string_view path);

    // The same for a glTF metallic-roughness image, remapped to the engine's layout: metalness (glTF
    // blue) in red, roughness in green, blue 0, alpha 255. The cached pixels stay as decoded.
    static rhi::Texture* loadGltfMetallicRoughnessTexture(rhi::Device* device, std::string_view path);

    // Freshly decoded RGBA8 pixels, bottom row first, bypassing the cache and logging nothing; null on
    // failure. `channels` receives the count the file itself holds. Release with freeImageData.
    static unsigned char* loadImageData(std::string_view path, int& width, int& height, int& channels);
    // Null is ignored.
    static void freeImageData(unsigned char* pixels);
};

} // namespace vendrel::core
