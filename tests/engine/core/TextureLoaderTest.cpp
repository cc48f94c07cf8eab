/*
 * Exercises TextureLoader through RecordingDevice. loadTexture and
 * loadGltfMetallicRoughnessTexture decode a PNG or JPEG, or reuse decoded pixels cached for the
 * whole process under the path string, then create a device texture, upload the pixels bottom row
 * first and log one line; loadImageData and freeImageData hand decoded pixels to the caller
 * instead. Files with bad headers are refused, with the reason imageBytesProblem reports, before
 * any decode or device call. Since the cache only grows, tests needing a fresh decode work on a
 * uniquely named copy, and several delete the file after a first load to prove that later loads
 * come from memory.
 */
#include "engine/core/TextureLoader.h"

#include "engine/core/ImageFileCheck.h"
#include "tests/engine/core/RecordingDevice.h"
#include "tests/support/HostileJpeg.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using vendrel::core::TextureLoader;
using vendrel::test::LogCapture;
using vendrel::test::RecordingDevice;
using CpuTexture = RecordingDevice::CpuTexture;

namespace {

std::string fixture(const char* name)
{
    // VENDREL_TEST_DATA sets the data root. Without it, the relative tests/data is resolved from
    // the working directory.
    const char* data = std::getenv("VENDREL_TEST_DATA");
    return std::string(data != nullptr ? data : "tests/data") + "/textures/" + name;
}

// The decoded-image cache lives for the whole process, so every test that must see a fresh decode
// works on its own copy under a name no other test uses.
std::string freshCopy(const char* fixtureName, const std::string& copyName)
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "vendrel_texture_tests";
    std::filesystem::create_directories(dir);
    const std::filesystem::path target = dir / copyName;
    // overwrite_existing lets a rerun in the same temporary directory replace an earlier copy
    // instead of failing.
    std::filesystem::copy_file(fixture(fixtureName), target, std::filesystem::copy_options::overwrite_existing);
    return target.string();
}

std::unique_ptr<CpuTexture> own(vendrel::rhi::Texture* texture)
{
    // Valid only for textures made by RecordingDevice. A null pointer gives an empty unique_ptr,
    // which is what the ASSERT_NE checks compare against.
    return std::unique_ptr<CpuTexture>(static_cast<CpuTexture*>(texture));
}

std::vector<uint8_t> texelOf(const CpuTexture& t, uint32_t x, uint32_t y)
{
    // Copies the texel's four bytes so that gtest can compare and print them as a vector.
    return {t.texel(x, y), t.texel(x, y) + 4};
}

} // namespace

TEST(TextureLoader, UploadsBottomRowFirstAsSampledRgba8)
{
    RecordingDevice device;
    LogCapture log;
    const std::string path = fixture("rgba8_3x2.png");
    auto texture = own(TextureLoader::loadTexture(&device, path));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 3u);
    EXPECT_EQ(texture->height, 2u);
    EXPECT_EQ(texture->format, vendrel::rhi::Format::RGBA8);
    EXPECT_EQ(texture->usage, vendrel::rhi::TextureUsage::Sampled);
    // One sample: the loader asks for a plain texture, not a multisampled one.
    EXPECT_EQ(texture->samples, 1u);
    EXPECT_EQ(texture->uploads, 1);
    // Row 0 of the texture is the image's bottom row.
    EXPECT_EQ(texelOf(*texture, 0, 0), (std::vector<uint8_t>{10, 200, 30, 128}));
    EXPECT_EQ(texelOf(*texture, 1, 0), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(texelOf(*texture, 2, 0), (std::vector<uint8_t>{250, 251, 252, 253}));
    // Row 1 is the image's top row, and its left texel is opaque red.
    EXPECT_EQ(texelOf(*texture, 0, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(texelOf(*texture, 2, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
    // Success logs the path and the size as WxH.
    EXPECT_TRUE(log.hasInfo("Loaded texture: " + path + " (3x2)"));
}

TEST(TextureLoader, EveryFormatBecomesRgba8)
{
    struct Case {
        const char* file;
        uint32_t width;
        uint32_t height;
        int fileChannels;
        std::vector<uint8_t> firstTexel; // texture row 0 = the image's bottom row
        std::vector<uint8_t> lastTexel;
    };
    // Sixteen-bit RGB, grey and grey-alpha files all come out as four bytes per texel. Grey is
    // copied into R, G and B, and alpha is 255 wherever the file has none.
    const Case cases[] = {
        {"rgb16_2x2.png", 2, 2, 3, {0x01, 0x02, 0x03, 255}, {0xFF, 0x00, 0x80, 255}},
        {"grey8_2x1.png", 2, 1, 1, {7, 7, 7, 255}, {250, 250, 250, 255}},
        {"greyalpha8_2x1.png", 2, 1, 2, {60, 60, 60, 70}, {200, 200, 200, 0}},
    };
    RecordingDevice device;
    for (const Case& c : cases) {
        auto texture = own(TextureLoader::loadTexture(&device, fixture(c.file)));
        ASSERT_NE(texture, nullptr) << c.file;
        EXPECT_EQ(texture->width, c.width);
        EXPECT_EQ(texture->height, c.height);
        EXPECT_EQ(texelOf(*texture, 0, 0), c.firstTexel) << c.file;
        // This is the top-right texel, since the texture's last row is the image's first.
        EXPECT_EQ(texelOf(*texture, c.width - 1, c.height - 1), c.lastTexel) << c.file;

        int width = 0;
        int height = 0;
        int channels = 0;
        unsigned char* pixels = TextureLoader::loadImageData(fixture(c.file), width, height, channels);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(width, static_cast<int>(c.width));
        EXPECT_EQ(height, static_cast<int>(c.height));
        // channels reports the file's own count, yet the returned buffer still holds four bytes
        // per pixel: the next check reads its first four bytes as the RGBA texel.
        EXPECT_EQ(channels, c.fileChannels) << c.file;
        EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), c.firstTexel) << c.file;
        TextureLoader::freeImageData(pixels);
    }
    // A null pointer is accepted.
    TextureLoader::freeImageData(nullptr);
}

TEST(TextureLoader, SamePathDecodesOnceAndMakesTwoTextures)
{
    RecordingDevice device;
    const std::string path = freshCopy("rgba8_3x2.png", "twice.png");
    LogCapture log;
    auto first = own(TextureLoader::loadTexture(&device, path));
    ASSERT_NE(first, nullptr);
    // The second load must not need the file.
    std::filesystem::remove(path);
    auto second = own(TextureLoader::loadTexture(&device, path));
    ASSERT_NE(second, nullptr);
    // These are two distinct device textures, but both uploads read the same cached buffer, and
    // each load logs its own line.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->uploadedFrom, second->uploadedFrom);
    EXPECT_EQ(first->pixels, second->pixels);
    EXPECT_EQ(log.count("Loaded texture: " + path + " (3x2)"), 2);
    EXPECT_FALSE(log.hasError(""));
}

TEST(TextureLoader, MetallicRoughnessSharesTheDecodeAndRemapsChannels)
{
    RecordingDevice device;
    const std::string path = freshCopy("rgba8_3x2.png", "metal-rough.png");
    LogCapture log;
    auto plain = own(TextureLoader::loadTexture(&device, path));
    ASSERT_NE(plain, nullptr);
    std::filesystem::remove(path);
    // The remap works on a copy of the cached pixels: output R is the source blue, G is the source
    // green, B is 0 and A is 255. So (10,200,30,128) becomes (30,200,0,255).
    auto remapped = own(TextureLoader::loadGltfMetallicRoughnessTexture(&device, path));
    ASSERT_NE(remapped, nullptr);
    EXPECT_EQ(remapped->width, 3u);
    EXPECT_EQ(remapped->height, 2u);
    EXPECT_EQ(texelOf(*remapped, 0, 0), (std::vector<uint8_t>{30, 200, 0, 255}));
    EXPECT_EQ(texelOf(*remapped, 2, 0), (std::vector<uint8_t>{252, 251, 0, 255}));
    EXPECT_EQ(texelOf(*remapped, 0, 1), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_TRUE(log.hasInfo("Loaded glTF metallic-roughness texture: " + path + " (3x2)"));

    // The cached pixels stay as decoded.
    auto again = own(TextureLoader::loadTexture(&device, path));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(texelOf(*again, 0, 0), (std::vector<uint8_t>{10, 200, 30, 128}));
    // The same uploadedFrom as the first plain load shows that the remap left the cached buffer
    // untouched and in place.
    EXPECT_EQ(again->uploadedFrom, plain->uploadedFrom);
}

TEST(TextureLoader, MissingFileIsReportedEveryTimeAndNeverCached)
{
    RecordingDevice device;
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "vendrel_texture_tests";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "appears-later.png").string();
    // Removing first makes sure that no copy from an earlier run exists.
    std::filesystem::remove(path);

    LogCapture log;
    EXPECT_EQ(TextureLoader::loadTexture(&device, path), nullptr);
    EXPECT_EQ(TextureLoader::loadGltfMetallicRoughnessTexture(&device, path), nullptr);
    // The message ends in a newline and is logged once per call, and neither call creates a device
    // texture.
    EXPECT_EQ(log.count("Failed to load texture: " + path + " (can't fopen)\n"), 2);
    EXPECT_TRUE(log.hasError("Failed to load texture: " + path + " (can't fopen)"));
    EXPECT_EQ(device.texturesCreated(), 0);

    // Once the file exists the load succeeds, so the earlier failures left no entry behind that
    // would block it.
    std::filesystem::copy_file(fixture("grey8_2x1.png"), path);
    auto texture = own(TextureLoader::loadTexture(&device, path));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 2u);
}

TEST(TextureLoader, UndecodableFilesFailWithTheirReason)
{
    RecordingDevice device;
    const std::string notAnImage = freshCopy("rgba8_3x2.png", "empty.png");
    // This is a zero-byte file. Both cases check only the prefix, because the reason in brackets
    // differs between them.
    std::filesystem::resize_file(notAnImage, 0);
    for (const std::string& path : {fixture("truncated.png"), notAnImage}) {
        LogCapture log;
        EXPECT_EQ(TextureLoader::loadTexture(&device, path), nullptr) << path;
        EXPECT_TRUE(log.hasError("Failed to load texture: " + path + " (")) << path;
        // Exactly one failure line is logged per attempt.
        EXPECT_EQ(log.count("Failed to load texture: "), 1) << path;
    }
    int w = 0;
    int h = 0;
    int c = 0;
    EXPECT_EQ(TextureLoader::loadImageData(fixture("truncated.png"), w, h, c), nullptr);
}

namespace {

void appendBigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    // Writes the most significant byte first, as PNG stores lengths and sizes: 13 becomes 00 00 00
    // 0D.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// A PNG signature and IHDR chunk (CRC left zero: the header check must refuse before any decode),
// followed by `tail`.
std::vector<uint8_t> pngHead(uint32_t width, uint32_t height, const std::vector<uint8_t>& tail, bool end = true)
{
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    appendBigEndian32(bytes, 13);
    bytes.insert(bytes.end(), {'I', 'H', 'D', 'R'});
    appendBigEndian32(bytes, width);
    appendBigEndian32(bytes, height);
    // Bit depth 8 and colour type 6 (RGBA), then zero compression, filter and interlace methods.
    // The next four zero bytes are the CRC.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
    appendBigEndian32(bytes, 0);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    if (end) {
        // An IEND chunk with zero length and CRC. Leaving it out gives a chunk walk that runs off
        // the end.
        appendBigEndian32(bytes, 0);
        bytes.insert(bytes.end(), {'I', 'E', 'N', 'D', 0, 0, 0, 0});
    }
    return bytes;
}

std::string writeTempFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "vendrel_texture_tests";
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / name;
    // The stream truncates any earlier file of the same name, which the loop that rewrites cut.jpg
    // relies on.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

} // namespace

TEST(TextureLoader, HostileFilesAreRefusedBeforeDecoding)
{
    std::vector<uint8_t> hugeChunk;
    // A chunk length near 2 GiB, far past the end of a file only a few dozen bytes long.
    appendBigEndian32(hugeChunk, 0x7FFFFFF0u);
    hugeChunk.insert(hugeChunk.end(), {'I', 'D', 'A', 'T', 1, 2, 3, 4});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        // 19 bytes that the decoder would read as a 20617x18254 TGA.
        {"tga-like.png", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x89, 0x50, 0x4E, 0x47, 0x20, 0, 0}, "not a PNG or JPEG image"},
        {"bitmap.bmp", {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}, "not a PNG or JPEG image"},
        {"wide.png", pngHead(8193, 4, {}), "size 8193x4 exceeds 8192x8192"},
        {"tall.png", pngHead(2, 20000, {}), "size 2x20000 exceeds 8192x8192"},
        {"huge-chunk.png", pngHead(16, 16, hugeChunk), "truncated or corrupt PNG chunk"},
        {"no-end.png", pngHead(16, 16, {}, false), "truncated or corrupt PNG chunk"},
    };
    RecordingDevice device;
    for (const Case& c : cases) {
        const std::string path = writeTempFile(c.name, c.bytes);
        LogCapture log;
        EXPECT_EQ(TextureLoader::loadTexture(&device, path), nullptr) << c.name;
        EXPECT_TRUE(log.hasError("Failed to load texture: " + path + " (" + c.reason + ")")) << c.name;
        int w = 0;
        int h = 0;
        int ch = 0;
        // loadImageData applies the same header check and also returns null.
        EXPECT_EQ(TextureLoader::loadImageData(path, w, h, ch), nullptr) << c.name;
    }
    EXPECT_EQ(device.texturesCreated(), 0);
}

TEST(TextureLoader, JpegStillLoads)
{
    const uint8_t pixels[4 * 2 * 3] = {200, 10, 10, 200, 10, 10, 200, 10, 10, 200, 10, 10,
                                       200, 10, 10, 200, 10, 10, 200, 10, 10, 200, 10, 10};
    std::vector<uint8_t> jpeg;
    // The writer hands over the encoded file in pieces, and the callback appends each one.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &jpeg, 4, 2, 3, pixels, 95);
    const std::string path = writeTempFile("red.jpg", jpeg);
    RecordingDevice device;
    auto texture = own(TextureLoader::loadTexture(&device, path));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 4u);
    EXPECT_EQ(texture->height, 2u);
    // JPEG is lossy, so the test checks only that the red channel is well above mid-range.
    EXPECT_GT(texture->texel(0, 0)[0], 150);
}

TEST(TextureLoader, JpegIsDecodedBottomRowFirstWithTheFileChannelCount)
{
    // Top four rows red, bottom four blue.
    std::vector<uint8_t> pixels(8 * 8 * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        // The buffer is written top row first, so its first half (rows 0 to 3, 24 bytes each) is
        // the image's top.
        const bool top = i < pixels.size() / 2;
        pixels[i] = top ? 220 : 10;
        pixels[i + 2] = top ? 10 : 220;
    }
    std::vector<uint8_t> jpeg;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &jpeg, 8, 8, 3, pixels.data(), 95);
    const std::string path = writeTempFile("red_over_blue.jpg", jpeg);
    int w = 0;
    int h = 0;
    int channels = 0;
    unsigned char* decoded = TextureLoader::loadImageData(path, w, h, channels);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(channels, 3);
    // Byte 2 is the blue of the first decoded texel, and byte 7*8*4 is the red of row 7's first
    // texel. The buffer has four bytes per pixel even though channels is 3.
    EXPECT_GT(decoded[2], 150) << "the first row is the image's bottom (blue)";
    EXPECT_GT(decoded[(7 * 8) * 4], 150) << "the last row is the image's top (red)";
    EXPECT_EQ(decoded[3], 255);
    TextureLoader::freeImageData(decoded);
}

TEST(TextureLoader, JpegsWithBadHuffmanTablesFailWithTheirReason)
{
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"dht656.jpg", vendrel::test::jpegWithOversizedHuffmanTable(),
         "JPEG Huffman table declares 656 codes (at most 256)"},
        {"undefined_ac.jpg", vendrel::test::jpegWithUndefinedAcTable(),
         "JPEG scan uses AC Huffman table 2 that no DHT defined"},
    };
    RecordingDevice device;
    for (const auto& c : cases) {
        // The header check alone yields the same reason that the load then logs.
        EXPECT_EQ(vendrel::core::imageBytesProblem(c.bytes), c.reason) << c.name;
        const std::string path = writeTempFile(c.name, c.bytes);
        LogCapture log;
        EXPECT_EQ(TextureLoader::loadTexture(&device, path), nullptr) << c.name;
        EXPECT_TRUE(log.hasError("Failed to load texture: " + path + " (" + c.reason + ")")) << log.all();
        int w = 0;
        int h = 0;
        int ch = 0;
        EXPECT_EQ(TextureLoader::loadImageData(path, w, h, ch), nullptr) << c.name;
    }
    EXPECT_EQ(device.texturesCreated(), 0);
}

TEST(ImageFileCheck, JpegSegmentsUpToTheFirstScanAreChecked)
{
    const std::vector<uint8_t> plain = vendrel::test::plainJpeg();
    size_t dht = 0;
    // Finds the first FF C4 marker, which starts a DHT segment.
    while (dht + 1 < plain.size() && !(plain[dht] == 0xFF && plain[dht + 1] == 0xC4)) {
        ++dht;
    }
    ASSERT_LT(dht + 4, plain.size());
    std::vector<uint8_t> badSlot = plain;
    // After the marker's two bytes and the two-byte length comes the byte holding the table class
    // and id. 0x25 gives class 2 and id 5, as the message shows.
    badSlot[dht + 4] = 0x25;
    std::vector<uint8_t> longSegment = plain;
    // Bytes 20 and 21 of this JPEG are a DQT marker, and a length of FFFF then runs past the
    // file's end. The ASSERTs check that layout first.
    ASSERT_EQ(longSegment[20], 0xFF);
    ASSERT_EQ(longSegment[21], 0xDB);
    longSegment[22] = 0xFF;
    longSegment[23] = 0xFF;
    // No scan: SOI then EOI. Scan first: an SOS with no SOF before it. Garbage: an APP0 segment of
    // length 2 followed by bytes that are not a marker.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* problem;
    } cases[] = {
        {"plain", plain, ""},
        {"no scan", {0xFF, 0xD8, 0xFF, 0xD9}, "JPEG ends before its first scan"},
        {"scan first", {0xFF, 0xD8, 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0}, "JPEG scan before its frame header"},
        {"table slot", badSlot, "JPEG Huffman table in slot 2/5"},
        {"segment past the end", longSegment, "truncated or corrupt JPEG segment"},
        {"garbage after the header", {0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0x12, 0x34}, "corrupt JPEG marker"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vendrel::core::imageBytesProblem(c.bytes), c.problem) << c.name;
    }
}

TEST(TextureLoader, EveryTruncatedJpegFailsAndTrailingBytesAreIgnored)
{
    const std::vector<uint8_t> whole = vendrel::test::plainJpeg();
    // Every prefix shorter than the whole file, down to zero bytes, must fail. freeImageData is
    // called on the null result as well.
    for (size_t size = 0; size < whole.size(); ++size) {
        const std::string path = writeTempFile("cut.jpg", {whole.begin(), whole.begin() + std::ptrdiff_t(size)});
        int w = 0;
        int h = 0;
        int ch = 0;
        unsigned char* decoded = TextureLoader::loadImageData(path, w, h, ch);
        EXPECT_EQ(decoded, nullptr) << size << " of " << whole.size() << " bytes";
        TextureLoader::freeImageData(decoded);
    }
    std::vector<uint8_t> padded = whole;
    padded.insert(padded.end(), 64, 0xAB);
    const std::string path = writeTempFile("padded.jpg", padded);
    int w = 0;
    int h = 0;
    int ch = 0;
    unsigned char* decoded = TextureLoader::loadImageData(path, w, h, ch);
    EXPECT_NE(decoded, nullptr) << "bytes after the end-of-image marker are not read";
    TextureLoader::freeImageData(decoded);
}

// Paths far longer than a log line usually holds are written whole, in each of the three lines.
TEST(TextureLoader, EveryTextureLineHoldsTheWholePath)
{
    const std::string path = freshCopy("rgba8_3x2.png", std::string(230, 'n') + ".png");
    // The temporary directory only adds to the 234-character file name, so this holds. The check
    // guards that premise.
    ASSERT_GT(path.size(), 240u);
    const std::string missing = path + ".missing";
    RecordingDevice device;
    LogCapture log;
    ASSERT_NE(own(TextureLoader::loadTexture(&device, path)), nullptr);
    ASSERT_NE(own(TextureLoader::loadGltfMetallicRoughnessTexture(&device, path)), nullptr);
    EXPECT_EQ(TextureLoader::loadTexture(&device, missing), nullptr);
    EXPECT_TRUE(log.hasInfo("Loaded texture: " + path + " (3x2)")) << log.all();
    EXPECT_TRUE(log.hasInfo("Loaded glTF metallic-roughness texture: " + path + " (3x2)")) << log.all();
    EXPECT_TRUE(log.hasError("Failed to load texture: " + missing + " (")) << log.err();
}

TEST(TextureLoader, DeviceWithoutTextureGivesNullSilentlyAndKeepsTheDecode)
{
    RecordingDevice device;
    device.makeTextures = false;
    const std::string path = freshCopy("rgba8_3x2.png", "no-device-texture.png");
    LogCapture log;
    EXPECT_EQ(TextureLoader::loadTexture(&device, path), nullptr);
    EXPECT_EQ(TextureLoader::loadGltfMetallicRoughnessTexture(&device, path), nullptr);
    EXPECT_EQ(TextureLoader::loadTexture(nullptr, path), nullptr);
    // A refused texture or a null device gives null with no log line at all.
    EXPECT_EQ(log.all(), "");

    std::filesystem::remove(path);
    device.makeTextures = true;
    // With the file gone, success shows that a decode from the refused loads stayed cached.
    auto texture = own(TextureLoader::loadTexture(&device, path));
    EXPECT_NE(texture, nullptr);
}

TEST(TextureLoader, DifferentSpellingsOfOnePathAreDifferentEntries)
{
    RecordingDevice device;
    const std::string path = freshCopy("rgba8_3x2.png", "spelled.png");
    const std::filesystem::path p(path);
    // dir/./spelled.png names the same file, but the cache is keyed by the text of the path. It
    // therefore decodes again into its own buffer, with equal pixels.
    const std::string dotted = (p.parent_path() / "." / p.filename()).string();
    auto a = own(TextureLoader::loadTexture(&device, path));
    auto b = own(TextureLoader::loadTexture(&device, dotted));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->uploadedFrom, b->uploadedFrom);
    EXPECT_EQ(a->pixels, b->pixels);
}

TEST(TextureLoader, ConcurrentFirstLoadsShareOneEntry)
{
    RecordingDevice device;
    const std::string path = freshCopy("rgba8_3x2.png", "eight-threads.png");
    constexpr int kThreads = 8;
    std::vector<std::unique_ptr<CpuTexture>> textures(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Each thread counts itself in and spins until all eight have, so the first loads overlap
        // as closely as possible.
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            textures[static_cast<size_t>(i)] = own(TextureLoader::loadTexture(&device, path));
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (const auto& texture : textures) {
        ASSERT_NE(texture, nullptr);
        // One shared uploadedFrom means the racing first loads ended on a single cache entry,
        // while each still got its own device texture.
        EXPECT_EQ(texture->uploadedFrom, textures[0]->uploadedFrom);
        EXPECT_EQ(texelOf(*texture, 0, 0), (std::vector<uint8_t>{10, 200, 30, 128}));
    }
    EXPECT_EQ(device.texturesCreated(), kThreads);
}

// The cache is only added to: once decoded, a path keeps loading from memory for the rest of the
// process, also after its file has gone.
TEST(TextureLoader, DecodedPixelsStayForTheProcess)
{
    RecordingDevice device;
    const std::string path = freshCopy("rgba8_3x2.png", "kept.png");
    // preloadImage decodes into the cache without a device and returns true on success.
    ASSERT_TRUE(TextureLoader::preloadImage(path));
    std::filesystem::remove(path);
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        auto texture = own(TextureLoader::loadTexture(&device, path));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texelOf(*texture, 0, 0), (std::vector<uint8_t>{10, 200, 30, 128}));
    }
    EXPECT_FALSE(log.hasError(""));
    // Cache hits still log one success line each.
    EXPECT_EQ(log.count("Loaded texture: " + path + " (3x2)"), 2);
}

