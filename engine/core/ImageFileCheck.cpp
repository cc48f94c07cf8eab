#include "engine/core/ImageFileCheck.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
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

uint32_t readBigEndian16(const uint8_t* bytes)
{
    return (uint32_t{bytes[0]} << 8) | uint32_t{bytes[1]};
}

// One DHT segment's tables. A decoder sizes its lookup tables for 256 codes, and one that trusts the
// declared count writes the file's bytes past them.
std::string jpegHuffmanTablesProblem(const uint8_t* segment, size_t size, uint32_t& defined)
{
    size_t at = 0;
    while (at < size) {
        if (at + 17 > size) {
            return "truncated or corrupt JPEG segment";
        }
        const uint32_t tableClass = segment[at] >> 4;
        const uint32_t slot = segment[at] & 0x0F;
        if (tableClass > 1 || slot > 3) {
            return "JPEG Huffman table in slot " + std::to_string(tableClass) + "/" + std::to_string(slot);
        }
        size_t codes = 0;
        for (size_t i = 1; i <= 16; ++i) {
            codes += segment[at + i];
        }
        if (codes > 256) {
            return "JPEG Huffman table declares " + std::to_string(codes) + " codes (at most 256)";
        }
        if (at + 17 + codes > size) {
            return "truncated or corrupt JPEG segment";
        }
        defined |= 1u << (tableClass * 4 + slot);
        at += 17 + codes;
    }
    return "";
}

// The segments from SOI up to the first scan: every length inside the data, a frame header before the
// scan, Huffman tables of at most 256 codes, and a first scan that names only tables a DHT defined
// (a decoder would otherwise read a table it never filled). Later scans lie past entropy-coded data
// and are left to the decoder.
std::string jpegProblem(std::span<const uint8_t> bytes)
{
    size_t at = 2;
    bool frame = false;
    bool huffman = true;
    bool progressive = false;
    uint32_t defined = 0; // bit class * 4 + slot
    while (true) {
        if (at >= bytes.size() || bytes[at] != 0xFF) {
            return at >= bytes.size() ? "JPEG ends before its first scan" : "corrupt JPEG marker";
        }
        while (at < bytes.size() && bytes[at] == 0xFF) {
            ++at; // fill bytes
        }
        if (at >= bytes.size()) {
            return "JPEG ends before its first scan";
        }
        const uint8_t marker = bytes[at++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue; // no length follows
        }
        if (marker == 0xD8 || marker == 0xD9) {
            return "JPEG ends before its first scan";
        }
        if (at + 2 > bytes.size()) {
            return "truncated or corrupt JPEG segment";
        }
        const size_t length = readBigEndian16(&bytes[at]);
        if (length < 2 || at + length > bytes.size()) {
            return "truncated or corrupt JPEG segment";
        }
        const uint8_t* segment = &bytes[at + 2];
        const size_t size = length - 2;
        at += length;
        if (marker == 0xC4) {
            if (std::string problem = jpegHuffmanTablesProblem(segment, size, defined); !problem.empty()) {
                return problem;
            }
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC8 && marker != 0xCC) {
            frame = true;
            huffman = marker < 0xC8;
            progressive = marker == 0xC2 || marker == 0xCA;
        } else if (marker == 0xDA) {
            if (!frame) {
                return "JPEG scan before its frame header";
            }
            const size_t components = size > 0 ? segment[0] : 0;
            if (components == 0 || 1 + 2 * components + 3 > size) {
                return "truncated or corrupt JPEG segment";
            }
            if (!huffman) {
                return "";
            }
            const uint8_t spectralStart = segment[1 + 2 * components];
            const uint8_t approximationHigh = segment[3 + 2 * components] >> 4;
            // A progressive scan reads the DC table only in its first DC pass, the AC table only in AC passes.
            const bool needsDc = !progressive || (spectralStart == 0 && approximationHigh == 0);
            const bool needsAc = !progressive || spectralStart != 0;
            for (size_t c = 0; c < components; ++c) {
                const uint32_t selectors = segment[2 + 2 * c];
                const uint32_t dc = selectors >> 4;
                const uint32_t ac = selectors & 0x0F;
                if (needsDc && (dc > 3 || (defined & (1u << dc)) == 0)) {
                    return "JPEG scan uses DC Huffman table " + std::to_string(dc) + " that no DHT defined";
                }
                if (needsAc && (ac > 3 || (defined & (1u << (4 + ac))) == 0)) {
                    return "JPEG scan uses AC Huffman table " + std::to_string(ac) + " that no DHT defined";
                }
            }
            return "";
        }
    }
}

} // namespace

std::string imageBytesProblem(std::span<const uint8_t> bytes)
{
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) {
        return pngChunksLieInsideData(bytes) ? "" : "truncated or corrupt PNG chunk";
    }
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        return jpegProblem(bytes);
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
