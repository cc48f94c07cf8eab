#pragma once

// Image files to device textures, over one process-wide cache of decoded pixels: an image is decoded
// once however many textures are made from it, until releaseDecodedImages lets the pixels go. Safe to
// call from any thread.

#include <cstddef>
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

// An image file's bytes as read, with the size its header claims: a picture kept this way costs its
// file size until decodeImage turns it into pixels. Empty `bytes`: no image.
struct EncodedImage {
    std::vector<uint8_t> bytes;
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

    // Decodes the image into the cache without touching a device, so worker threads can decode while
    // one thread creates the textures. False (one ERROR line, nothing cached) when it cannot be decoded.
    static bool preloadImage(std::string_view path);

    // The same for a glTF metallic-roughness image, remapped to the engine's layout: metalness (glTF
    // blue) in red, roughness in green, blue 0, alpha 255. The cached pixels stay as decoded.
    static rhi::Texture* loadGltfMetallicRoughnessTexture(rhi::Device* device, std::string_view path);

    // Freshly decoded RGBA8 pixels, bottom row first, bypassing the cache and logging nothing; null on
    // failure. `channels` receives the count the file itself holds. Release with freeImageData.
    static unsigned char* loadImageData(std::string_view path, int& width, int& height, int& channels);
    // Null is ignored.
    static void freeImageData(unsigned char* pixels);

    // Reads the file and checks its header as the loads do, decoding nothing. False (one ERROR line
    // naming the file and the reason, `out` emptied) when it could not be decoded later.
    static bool readEncodedImage(std::string_view path, EncodedImage& out);
    // RGBA8 pixels of `image`, bottom row first, into `pixels` (resized to width * height * 4; its
    // capacity is reused, so decoding frame after frame into one vector allocates nothing once warm).
    // False (nothing logged, `pixels` emptied) when the bytes do not decode.
    static bool decodeImage(std::vector<uint8_t>& pixels, const EncodedImage& image);

    // Empties the cache once a burst of loads is over (the device holds its own copy of every texture
    // made); later loads decode again. A load running meanwhile keeps its pixels until it is done. The
    // freed pages go back to the system (returnFreeHeapPagesToSystem). Returns the bytes of pixels
    // released.
    static size_t releaseDecodedImages();
};

} // namespace vendrel::core
