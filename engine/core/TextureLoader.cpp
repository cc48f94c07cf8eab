#include "engine/core/TextureLoader.h"

#include "engine/core/Logger.h"
#include "engine/rhi/Device.h"

#include <stb_image.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vendrel::core {

namespace {

// Entries are only ever added: node-based storage keeps a pointer to an entry valid for the process.
std::unordered_map<std::string, DecodedImage>& decodedImagePixelCache()
{
    static std::unordered_map<std::string, DecodedImage> cache;
    return cache;
}

std::mutex& decodedImagePixelCacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The flip is a process-wide stb_image setting; setting it once keeps concurrent first loads in agreement.
void setStbFlipVerticallyOnLoadExactlyOnceAcrossThreads()
{
    static std::once_flag once;
    std::call_once(once, [] { stbi_set_flip_vertically_on_load(1); });
}

const DecodedImage* loadOrGetCachedImagePixels(std::string_view path)
{
    const std::string key(path);
    {
        std::lock_guard<std::mutex> lock(decodedImagePixelCacheMutex());
        const auto it = decodedImagePixelCache().find(key);
        if (it != decodedImagePixelCache().end()) {
            return &it->second;
        }
    }

    setStbFlipVerticallyOnLoadExactlyOnceAcrossThreads();
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* decoded = stbi_load(key.c_str(), &width, &height, &channels, 4);
    if (decoded == nullptr) {
        // The failure reason is per thread, so concurrent failures keep their own texts.
        const char* reason = stbi_failure_reason();
        Logger::log(LogLevel::Error,
                    "Failed to load texture: " + key + " (" + (reason != nullptr ? reason : "unknown") + ")");
        return nullptr;
    }
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(decoded, decoded + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(decoded);

    std::lock_guard<std::mutex> lock(decodedImagePixelCacheMutex());
    // A thread that decoded the same path meanwhile and inserted first wins; this copy is dropped.
    return &decodedImagePixelCache().try_emplace(key, std::move(image)).first->second;
}

rhi::Texture* createFilledTexture(rhi::Device* device, const uint8_t* pixels, int32_t width, int32_t height)
{
    if (device == nullptr) {
        return nullptr;
    }
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    rhi::Texture* texture = device->createTexture(w, h, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1);
    if (texture == nullptr) {
        return nullptr;
    }
    device->updateTexture(texture, pixels, w, h);
    return texture;
}

std::string sizeText(const DecodedImage& image)
{
    return std::to_string(image.width) + "x" + std::to_string(image.height);
}

} // namespace

rhi::Texture* TextureLoader::loadTexture(rhi::Device* device, std::string_view path)
{
    const DecodedImage* image = loadOrGetCachedImagePixels(path);
    if (image == nullptr) {
        return nullptr;
    }
    rhi::Texture* texture = createFilledTexture(device, image->pixels.data(), image->width, image->height);
    if (texture == nullptr) {
        return nullptr;
    }
    Logger::log(LogLevel::Info, "Loaded texture: " + std::string(path) + " (" + sizeText(*image) + ")");
    return texture;
}

bool TextureLoader::preloadImage(std::string_view path) { return loadOrGetCachedImagePixels(path) != nullptr; }

rhi::Texture* TextureLoader::loadGltfMetallicRoughnessTexture(rhi::Device* device, std::string_view path)
{
    const DecodedImage* image = loadOrGetCachedImagePixels(path);
    if (image == nullptr) {
        return nullptr;
    }
    // glTF keeps metalness in blue and roughness in green; the engine reads metalness from red.
    std::vector<uint8_t> remapped = image->pixels;
    for (size_t i = 0; i + 3 < remapped.size(); i += 4) {
        remapped[i + 0] = remapped[i + 2];
        remapped[i + 2] = 0;
        remapped[i + 3] = 255;
    }
    rhi::Texture* texture = createFilledTexture(device, remapped.data(), image->width, image->height);
    if (texture == nullptr) {
        return nullptr;
    }
    Logger::log(LogLevel::Info,
                "Loaded glTF metallic-roughness texture: " + std::string(path) + " (" + sizeText(*image) + ")");
    return texture;
}

unsigned char* TextureLoader::loadImageData(std::string_view path, int& width, int& height, int& channels)
{
    stbi_set_flip_vertically_on_load(1);
    return stbi_load(std::string(path).c_str(), &width, &height, &channels, 4);
}

void TextureLoader::freeImageData(unsigned char* pixels)
{
    if (pixels != nullptr) {
        stbi_image_free(pixels);
    }
}

} // namespace vendrel::core
