/*
 * Reads glTF bytes in either container: a GLB is split into its JSON chunk, handed to
 * parseGltfJsonText, and its first BIN chunk, kept in glbBin; anything not starting with the GLB
 * magic goes to the JSON parser whole. parseGltfFile reads a file and records its path, which
 * loadGltfBuffers needs later to resolve relative buffer URIs. loadGltfBuffers fills each buffer
 * from the BIN chunk, a base64 data URI or a file beside the document, trimmed to the declared
 * byteLength. gltfBufferViewData then hands out a view's byte range, from its decoded bytes when
 * it has them and from its buffer otherwise.
 */
#include "engine/core/GltfDocument.h"

#include "engine/core/GltfJsonSchema.h"

#include <filesystem>
#include <fstream>

// The GLB container and the document's buffers: chunks, data URIs and files beside the document.

namespace vendrel::core {

namespace {

constexpr uint32_t kGlbMagic = 0x46546C67;     // "glTF"
constexpr uint32_t kGlbChunkJson = 0x4E4F534A; // "JSON"
constexpr uint32_t kGlbChunkBin = 0x004E4942;  // "BIN\0"

// Assembles little-endian values byte by byte, so the result does not depend on host byte order.
uint32_t readLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

std::unique_ptr<GltfDocument> parseGlb(std::span<const uint8_t> bytes, std::string& reason)
{
    // The 12-byte header holds magic, version (must be 2) and total length; 20 bytes also covers
    // the first chunk header.
    if (bytes.size() < 20 || readLe32(bytes.data()) != kGlbMagic || readLe32(bytes.data() + 4) != 2) {
        reason = "bad GLB header";
        return nullptr;
    }
    // The declared length must equal the byte count exactly, so both trailing bytes and truncation
    // are refused.
    if (readLe32(bytes.data() + 8) != bytes.size()) {
        reason = "GLB length " + std::to_string(readLe32(bytes.data() + 8)) + " disagrees with the file's " +
                 std::to_string(bytes.size()) + " bytes";
        return nullptr;
    }
    auto doc = std::make_unique<GltfDocument>();
    doc->isGlb = true;
    std::span<const uint8_t> json;
    bool haveBin = false;
    size_t offset = 12;
    bool first = true;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < 8) {
            reason = "truncated GLB chunk header";
            return nullptr;
        }
        // Each chunk starts with a 4-byte length and a 4-byte type.
        const uint64_t length = readLe32(bytes.data() + offset);
        const uint32_t type = readLe32(bytes.data() + offset + 4);
        offset += 8;
        // Compared against the bytes left rather than added to offset, so the test cannot wrap.
        if (length > bytes.size() - offset) {
            reason = "GLB chunk runs past the end of the file";
            return nullptr;
        }
        const std::span<const uint8_t> chunk = bytes.subspan(offset, size_t(length));
        // The first chunk must be JSON; after it only the first BIN chunk is kept and every other
        // chunk is skipped.
        if (first) {
            if (type != kGlbChunkJson) {
                reason = "the first GLB chunk is not JSON";
                return nullptr;
            }
            json = chunk;
        } else if (type == kGlbChunkBin && !haveBin) {
            doc->glbBin.assign(chunk.begin(), chunk.end());
            haveBin = true;
        }
        first = false;
        offset += size_t(length);
    }
    if (first) {
        reason = "GLB without chunks";
        return nullptr;
    }
    return parseGltfJsonText(json, std::move(doc), reason);
}

// Replaces each %XX with the byte it encodes and keeps a % without two hex digits literally:
// "my%20mesh.bin" becomes "my mesh.bin".
std::string percentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(char(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Accepts both the standard and the URL-safe alphabet, stops at the first '=', and after that
// allows only '='. Each character adds 6 bits and a byte is emitted once 8 are gathered, so three
// characters (18 bits) give 2 bytes and the 2 spare bits are dropped.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t accumulator = 0;
    int bits = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] != '='; ++i) {
        const int v = value(text[i]);
        if (v < 0) {
            return false;
        }
        accumulator = (accumulator << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(accumulator >> bits));
        }
    }
    for (; i < text.size(); ++i) {
        if (text[i] != '=') {
            return false;
        }
    }
    return true;
}

// Sizes the file by seeking to its end; false when it cannot be opened, sized or fully read.
bool readFile(const std::filesystem::path& path, std::vector<uint8_t>& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) {
        return false;
    }
    file.seekg(0, std::ios::beg);
    out.resize(size_t(size));
    if (size > 0 && !file.read(reinterpret_cast<char*>(out.data()), size)) {
        return false;
    }
    return true;
}

// On success data holds exactly byteLength bytes and loaded is set.
bool loadBuffer(GltfDocument& doc, size_t index, std::string& reason)
{
    GltfBuffer& buffer = doc.buffers[index];
    const std::string name = "buffer " + std::to_string(index);
    // A buffer without uri takes the BIN chunk only as buffer 0 of a GLB; any other such buffer
    // stays unloaded and is not an error here.
    if (!buffer.hasUri) {
        if (doc.isGlb && index == 0) {
            if (doc.glbBin.size() < buffer.byteLength) {
                reason = name + ": the GLB BIN chunk holds " + std::to_string(doc.glbBin.size()) + " of " +
                         std::to_string(buffer.byteLength) + " bytes";
                return false;
            }
            // The BIN chunk is moved rather than copied, then cut down to byteLength.
            buffer.data = std::move(doc.glbBin);
            doc.glbBin.clear();
            buffer.data.resize(size_t(buffer.byteLength));
            buffer.loaded = true;
        }
        return true;
    }
    if (buffer.uri.rfind("data:", 0) == 0) {
        const size_t comma = buffer.uri.find(',');
        // Requires ";base64" directly before the comma; the media type before it is not checked.
        if (comma == std::string::npos || comma < 7 || buffer.uri.compare(comma - 7, 7, ";base64") != 0) {
            reason = name + ": data URI is not base64";
            return false;
        }
        if (!decodeBase64(std::string_view(buffer.uri).substr(comma + 1), buffer.data)) {
            reason = name + ": data URI holds characters outside base64";
            return false;
        }
    } else {
        // Paths resolve against the document's directory; with an empty document path they resolve
        // against the working directory.
        const std::filesystem::path dir = std::filesystem::path(doc.path).parent_path();
        const std::string file = percentDecode(buffer.uri);
        if (!readFile(dir / std::filesystem::path(file), buffer.data)) {
            // The reported name is cut at 200 characters.
            reason = name + ": cannot read '" + (file.size() <= 200 ? file : file.substr(0, 200) + "...") + "'";
            return false;
        }
    }
    // Data longer than byteLength is trimmed; shorter data fails and leaves the buffer empty.
    if (buffer.data.size() < buffer.byteLength) {
        reason = name + ": holds " + std::to_string(buffer.data.size()) + " of " + std::to_string(buffer.byteLength) +
                 " bytes";
        buffer.data.clear();
        return false;
    }
    buffer.data.resize(size_t(buffer.byteLength));
    buffer.loaded = true;
    return true;
}

} // namespace

// The first four bytes pick the container; whatever reason the parser recorded is copied out when
// reason is non-null.
std::unique_ptr<GltfDocument> parseGltf(std::span<const uint8_t> bytes, std::string* reason)
{
    std::string why;
    std::unique_ptr<GltfDocument> doc = bytes.size() >= 4 && readLe32(bytes.data()) == kGlbMagic
                                            ? parseGlb(bytes, why)
                                            : parseGltfJsonText(bytes, std::make_unique<GltfDocument>(), why);
    if (reason != nullptr) {
        *reason = why;
    }
    return doc;
}

// Buffers are not loaded here; loadGltfBuffers follows once path is set.
std::unique_ptr<GltfDocument> parseGltfFile(const std::string& path, std::string* reason)
{
    std::vector<uint8_t> bytes;
    if (!readFile(std::filesystem::u8path(path), bytes)) {
        if (reason != nullptr) {
            *reason = "cannot read the file";
        }
        return nullptr;
    }
    std::unique_ptr<GltfDocument> doc = parseGltf(bytes, reason);
    if (doc) {
        doc->path = path;
    }
    return doc;
}

// Stops at the first failing buffer; the buffers before it stay loaded.
bool loadGltfBuffers(GltfDocument& document, std::string* reason)
{
    for (size_t i = 0; i < document.buffers.size(); ++i) {
        std::string why;
        if (!loadBuffer(document, i, why)) {
            if (reason != nullptr) {
                *reason = why;
            }
            return false;
        }
    }
    return true;
}

// Empty for an out-of-range view or a range that does not fit the buffer's current data, as before
// loadGltfBuffers; a view with decoded bytes returns those in place of its buffer range.
std::span<const uint8_t> gltfBufferViewData(const GltfDocument& document, int32_t bufferView)
{
    if (bufferView < 0 || size_t(bufferView) >= document.bufferViews.size()) {
        return {};
    }
    const GltfBufferView& view = document.bufferViews[size_t(bufferView)];
    if (view.decoded) {
        return {view.decoded.get(), size_t(view.decodedSize)};
    }
    const std::vector<uint8_t>& data = document.buffers[size_t(view.buffer)].data;
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
        return {};
    }
    return {data.data() + view.byteOffset, size_t(view.byteLength)};
}

} // namespace vendrel::core
