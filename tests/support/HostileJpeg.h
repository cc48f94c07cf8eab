#pragma once

// Two damaged JPEG shapes for the image decode path, built from a small valid picture written by
// stb_image_write (link PkgConfig::STB):
// - an extra DHT segment whose AC table 0 declares 656 codes (255 + 255 + 146 at lengths 14 to 16),
//   every value 0x7F: a decoder that trusts the count writes those bytes over its own lookup tables;
// - a scan whose first component names AC table 2, which no DHT defines: a decoder that does not
//   check reads a table it never filled.

#include <stb_image_write.h>

#include <cstdint>
#include <vector>

namespace vendrel::test {

inline std::vector<uint8_t> plainJpeg(int width = 16, int height = 8)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = uint8_t(i * 7);
    }
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, width, height, 3, pixels.data(), 90);
    return out;
}

// Where the first start-of-scan marker (FF DA) begins; 0 when there is none.
inline size_t jpegScanOffset(const std::vector<uint8_t>& jpeg)
{
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            return i;
        }
    }
    return 0;
}

inline std::vector<uint8_t> jpegWithOversizedHuffmanTable()
{
    std::vector<uint8_t> jpeg = plainJpeg();
    const size_t codes = 656;
    std::vector<uint8_t> segment = {0xFF, 0xC4, uint8_t((2 + 17 + codes) >> 8), uint8_t(2 + 17 + codes), 0x10};
    for (int length = 1; length <= 16; ++length) {
        segment.push_back(length == 14 || length == 15 ? 255 : length == 16 ? 146 : 0);
    }
    segment.insert(segment.end(), codes, 0x7F);
    jpeg.insert(jpeg.begin() + std::ptrdiff_t(jpegScanOffset(jpeg)), segment.begin(), segment.end());
    return jpeg;
}

inline std::vector<uint8_t> jpegWithUndefinedAcTable()
{
    std::vector<uint8_t> jpeg = plainJpeg();
    // FF DA, length (2), component count, then the first component's id and its table selectors.
    jpeg[jpegScanOffset(jpeg) + 6] = 0x02;
    return jpeg;
}

} // namespace vendrel::test
