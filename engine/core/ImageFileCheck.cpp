#include "engine/core/ImageFileCheck.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace vendrel::core {

namespace {

uint32_t readBigEndian32(const uint8_t* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}

// A decoder trusts a PNG chunk's length and reserves that much before reading it: a few bytes claiming
// a 2 GiB chunk would cost 2 GiB.
bool pngChunksLieInsideData(std::span<const uint8_t> bytes)
{
    size_t offset = 8;
    while (offset + 12 <= bytes.size()) {
        const uint64_t end = offset + 12 + uint64_t{readBigEndian32(&bytes[offset])};
        if (end > bytes.size()) {
            return false;
        }
        if (std::memcmp(&bytes[offset + 4], "IEND", 4) == 0) {
            return true;
        }
        offset = static_cast<size_t>(end);
    }
    return false;
}

} // namespace

std::string imageBytesProblem(std::span<const uint8_t> bytes)
{
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) {
        return pngChunksLieInsideData(bytes) ? "" : "truncated or corrupt PNG chunk";
    }
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        return "";
    }
    return "not a PNG or JPEG image";
}

std::string imageFileProblem(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "cannot open file";
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return imageBytesProblem(bytes);
}

} // namespace vendrel::core
