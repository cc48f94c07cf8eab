#include "engine/core/TextureLoader.h"

#include "engine/core/ImageFileCheck.h"
#include "engine/core/Logger.h"
#include "engine/rhi/Device.h"

#include <stb_image.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>

namespace vendrel::core {

namespace {

// Entries are only ever added, so a pointer to one stays valid for the rest of the process.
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

struct ImageFile {
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
    int channels = 0;
    bool jpeg = false;
};

// One TurboJPEG decompressor per call: handles are not shared between threads.
class JpegDecompressor {
public:
    JpegDecompressor() : handle(tjInitDecompress()) {}
    ~JpegDecompressor()
    {
        if (handle != nullptr) {
            tjDestroy(handle);
        }
    }
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;

    std::string error() const { return handle != nullptr ? tjGetErrorStr2(handle) : "cannot start the JPEG decoder"; }

    tjhandle handle;
};

int jpegChannels(int colorspace)
{
    if (colorspace == TJCS_GRAY) {
        return 1;
    }
    return colorspace == TJCS_CMYK || colorspace == TJCS_YCCK ? 4 : 3;
}

// Checks what the file's bytes claim before anything is decoded: only PNG and JPEG (the decoder would
// otherwise take any file for TGA and make gigabytes of garbage from a few bytes), no side above
// kMaxImageDimension. Empty reason on success.
// Fills in everything of `out` but its bytes.
std::string checkImageBytes(std::span<const uint8_t> bytes, ImageFile& out)
{
    if (std::string problem = imageBytesProblem(bytes); !problem.empty()) {
        return problem;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        return "file too large";
    }
    out.jpeg = bytes[0] == 0xFF;
    if (out.jpeg) {
        JpegDecompressor jpeg;
        int subsampling = 0;
        int colorspace = 0;
        if (jpeg.handle == nullptr ||
            tjDecompressHeader3(jpeg.handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &out.width,
                                &out.height, &subsampling, &colorspace) != 0) {
            return "unreadable header: " + jpeg.error();
        }
        out.channels = jpegChannels(colorspace);
    } else if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &out.width, &out.height,
                                     &out.channels) == 0) {
        const char* reason = stbi_failure_reason();
        return std::string("unreadable header: ") + (reason != nullptr ? reason : "unknown");
    }
    if (out.width <= 0 || out.height <= 0 || out.width > TextureLoader::kMaxImageDimension ||
        out.height > TextureLoader::kMaxImageDimension) {
        return "size " + std::to_string(out.width) + "x" + std::to_string(out.height) + " exceeds " +
               std::to_string(TextureLoader::kMaxImageDimension) + "x" +
               std::to_string(TextureLoader::kMaxImageDimension);
    }
    return {};
}

std::string readCheckedImageFile(const std::string& path, ImageFile& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "can't fopen"; // the words stb_image itself gives, which log readers search for
    }
    out.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return checkImageBytes(out.bytes, out);
}

// RGBA8, bottom row first, into `pixels` (width * height * 4 bytes); false with the reason.
bool decodeJpegInto(uint8_t* pixels, std::span<const uint8_t> bytes, int width, int height, std::string& reason)
{
    JpegDecompressor jpeg;
    if (jpeg.handle == nullptr) {
        reason = jpeg.error();
        return false;
    }
    // Warnings (a damaged scan the decoder patched over) fail too: the picture would be partly grey.
    if (tjDecompress2(jpeg.handle, bytes.data(), static_cast<unsigned long>(bytes.size()), pixels, width, 0, height,
                      TJPF_RGBA, TJFLAG_BOTTOMUP) != 0) {
        reason = jpeg.error();
        return false;
    }
    return true;
}

// RGBA8, bottom row first, in a malloc block (what stb_image hands out too), or null with the reason.
uint8_t* decodeJpeg(const ImageFile& file, std::string& reason)
{
    const size_t bytes = static_cast<size_t>(file.width) * static_cast<size_t>(file.height) * 4;
    auto* pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (pixels == nullptr) {
        reason = "out of memory";
        return nullptr;
    }
    if (!decodeJpegInto(pixels, file.bytes, file.width, file.height, reason)) {
        std::free(pixels);
        return nullptr;
    }
    return pixels;
}

uint8_t* decodeCheckedImage(const std::string& path, int& width, int& height, int& channels, std::string& reason)
{
    ImageFile file;
    reason = readCheckedImageFile(path, file);
    if (!reason.empty()) {
        return nullptr;
    }
    if (file.jpeg) {
        uint8_t* decoded = decodeJpeg(file, reason);
        width = file.width;
        height = file.height;
        channels = file.channels;
        return decoded;
    }
    stbi_uc* decoded = stbi_load_from_memory(file.bytes.data(), static_cast<int>(file.bytes.size()), &width, &height,
                                             &channels, 4);
    if (decoded == nullptr) {
        // The failure reason is per thread, so concurrent failures keep their own texts.
        const char* why = stbi_failure_reason();
        reason = why != nullptr ? why : "unknown";
    }
    return decoded;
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
    std::string reason;
    uint8_t* decoded = decodeCheckedImage(key, width, height, channels, reason);
    if (decoded == nullptr) {
        Logger::log(LogLevel::Error, "Failed to load texture: " + key + " (" + reason + ")");
        return nullptr;
    }
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(decoded, decoded + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    std::free(decoded);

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
                "Loaded glTF metallic-roughness texture: " + std::string(path) + " (" + sizeText(*image) +
                    ")");
    return texture;
}

unsigned char* TextureLoader::loadImageData(std::string_view path, int& width, int& height, int& channels)
{
    setStbFlipVerticallyOnLoadExactlyOnceAcrossThreads();
    std::string reason;
    return decodeCheckedImage(std::string(path), width, height, channels, reason);
}

void TextureLoader::freeImageData(unsigned char* pixels)
{
    // Both decoders hand out malloc blocks.
    std::free(pixels);
}

} // namespace vendrel::core
