/*
 * Builds glTF test inputs in memory. root holds the JSON document and bin collects every byte of
 * binary data as buffer 0. Each add or push call appends an entry and returns its index, so later
 * entries can refer to it. glbBytes and writeGltf turn that same state into GLB bytes or a .gltf
 * file whose buffer sits beside it or inline as base64. The buffers entry is added only to a copy
 * at output time, so one writer can be serialised several times.
 */
#pragma once

// Writes small glTF/GLB files for tests: JSON built with nlohmann, binary data appended to one buffer.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vendrel::test {

class GltfTestWriter {
public:
    using Json = nlohmann::ordered_json;

    Json root;
    std::vector<uint8_t> bin;

    // Every document starts as version 2.0. Tests needing another version write raw JSON instead.
    GltfTestWriter() { root["asset"] = {{"version", "2.0"}}; }

    int addView(const void* data, size_t size, uint32_t stride = 0)
    {
        // Pads bin to a multiple of 4 so each view starts aligned. For example, 6 bytes already
        // stored become 8 and the new view's byteOffset is 8.
        while (bin.size() % 4 != 0) {
            bin.push_back(0);
        }
        Json view = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", size}};
        if (stride != 0) {
            view["byteStride"] = stride;
        }
        // The bytes are copied exactly as they lie in memory, so the values' in-memory byte order
        // is what lands in the buffer.
        const auto* bytes = static_cast<const uint8_t*>(data);
        bin.insert(bin.end(), bytes, bytes + size);
        return push("bufferViews", view);
    }

    int addAccessor(int view, uint32_t componentType, size_t count, const char* type, bool normalized = false,
                    size_t byteOffset = 0)
    {
        Json accessor = {{"componentType", componentType}, {"count", count}, {"type", type}};
        // A negative view leaves bufferView out, giving an accessor with no backing data, as used
        // for zero-filled and sparse-only cases.
        if (view >= 0) {
            accessor["bufferView"] = view;
        }
        if (byteOffset != 0) {
            accessor["byteOffset"] = byteOffset;
        }
        if (normalized) {
            accessor["normalized"] = true;
        }
        return push("accessors", accessor);
    }

    int addFloats(const std::vector<float>& values, const char* type, size_t components)
    {
        const int view = addView(values.data(), values.size() * 4);
        // Four bytes per float, and count is values divided by components: 9 floats as VEC3 give
        // 3.
        return addAccessor(view, 5126, values.size() / components, type);
    }

    template <typename T>
    int addIndices(const std::vector<T>& values)
    {
        const int view = addView(values.data(), values.size() * sizeof(T));
        // Picks the component type from the element size: 1 byte gives 5121, 2 bytes give 5123,
        // anything else gives 5125.
        const uint32_t type = sizeof(T) == 1 ? 5121 : sizeof(T) == 2 ? 5123 : 5125;
        return addAccessor(view, type, values.size(), "SCALAR");
    }

    int push(const char* key, const Json& value)
    {
        // The key's array is created on first use, so the first push to any key returns 0.
        root[key].push_back(value);
        return int(root[key].size()) - 1;
    }

    std::vector<uint8_t> glbBytes() const
    {
        // Works on a copy so the buffers entry added here never sticks to root.
        Json doc = root;
        if (!bin.empty()) {
            doc["buffers"] = Json::array({{{"byteLength", bin.size()}}});
        }
        std::string json = doc.dump();
        // Both GLB chunks must be multiples of 4 bytes: JSON is padded with spaces and binary data
        // with zeros.
        while (json.size() % 4 != 0) {
            json.push_back(' ');
        }
        std::vector<uint8_t> binPadded = bin;
        while (binPadded.size() % 4 != 0) {
            binPadded.push_back(0);
        }
        std::vector<uint8_t> out;
        // Writes a 32-bit value in little-endian byte order.
        auto put32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                out.push_back(uint8_t(v >> (8 * i)));
            }
        };
        // 12-byte file header, plus 8-byte JSON chunk header and JSON, plus 8 more and the padded
        // data when there is a BIN chunk. A 100-byte JSON with no data gives 120.
        const uint32_t total = 12 + 8 + uint32_t(json.size()) + (bin.empty() ? 0 : 8 + uint32_t(binPadded.size()));
        put32(0x46546C67);
        put32(2);
        put32(total);
        put32(uint32_t(json.size()));
        put32(0x4E4F534A);
        out.insert(out.end(), json.begin(), json.end());
        // With no binary data there is neither a BIN chunk nor a buffers entry, so the two stay
        // consistent.
        if (!bin.empty()) {
            put32(uint32_t(binPadded.size()));
            put32(0x004E4942);
            out.insert(out.end(), binPadded.begin(), binPadded.end());
        }
        return out;
    }

    bool writeGlb(const std::string& path) const { return writeBytes(path, glbBytes()); }

    // A ".gltf" whose buffer lives in `binName` beside it (or, with an empty name, in a data URI).
    bool writeGltf(const std::string& path, const std::string& binName) const
    {
        Json doc = root;
        if (!bin.empty()) {
            std::string uri = binName;
            if (binName.empty()) {
                uri = "data:application/octet-stream;base64," + base64(bin);
            } else {
                // Keeps everything up to and including the last '/'. With no slash this is empty
                // and the data file is written relative to the working directory.
                const std::string dir = path.substr(0, path.find_last_of('/') + 1);
                if (!writeBytes(dir + binName, bin)) {
                    return false;
                }
            }
            doc["buffers"] = Json::array({{{"byteLength", bin.size()}, {"uri", uri}}});
        }
        // Indented output, written as text rather than GLB.
        const std::string text = doc.dump(1);
        return writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // The smallest bytes that look like a whole PNG (signature, IHDR, IEND; CRCs zero); `marker` in the
    // width tells copies apart.
    static std::vector<uint8_t> tinyPng(uint8_t marker)
    {
        return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, marker, 0, 0,
                0, 1, 8, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0, 0, 0, 0};
    }

    static bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // Truncation makes a rewrite, as done for the shortened data file, replace the old
        // contents fully.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The stream state after writing reports failure to open or to write.
        return bool(file);
    }

    static std::string base64(const std::vector<uint8_t>& bytes)
    {
        static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        size_t i = 0;
        // Each full 3-byte group becomes a 24-bit value, emitted as four 6-bit digits from the
        // high bits down.
        for (; i + 2 < bytes.size(); i += 3) {
            const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
            for (int s = 18; s >= 0; s -= 6) {
                out.push_back(kDigits[(v >> s) & 63]);
            }
        }
        // A leftover of one or two bytes is padded with '='. Four input bytes give 4 digits, then
        // 2 digits and "==", so 8 characters.
        if (i < bytes.size()) {
            uint32_t v = uint32_t(bytes[i]) << 16;
            if (i + 1 < bytes.size()) {
                v |= uint32_t(bytes[i + 1]) << 8;
            }
            out.push_back(kDigits[(v >> 18) & 63]);
            out.push_back(kDigits[(v >> 12) & 63]);
            out.push_back(i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=');
            out.push_back('=');
        }
        return out;
    }
};

} // namespace vendrel::test
