#pragma once

// What every fuzz target shares: a scratch working directory of its own (the loaders read and write
// files, and the game's systems look for "assets/..." beside the working directory), the input written
// as a file there, and the input cut into messages.

#include "tests/game/render/ScratchAssetsDirectory.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace vendrel::fuzz {

// Enters the process's scratch directory on the first call; removed when the process exits.
inline void enterScratchDirectory()
{
    static vendrel::test::ScratchAssetsDirectory scratch;
}

// Writes `bytes` to `name` in the scratch directory (replacing it) and returns the path.
inline std::string writeInputFile(const std::string& name, std::span<const uint8_t> bytes)
{
    enterScratchDirectory();
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return name;
}

// One received message, or the end of a frame.
struct FuzzMessage {
    std::span<const uint8_t> bytes;
    bool endOfFrame = false;
};

// The input as [u16 little-endian length][that many bytes] records; a length of 0 ends a frame, and a
// record cut short by the end of the input keeps what is there.
inline std::vector<FuzzMessage> splitMessages(const uint8_t* data, size_t size)
{
    std::vector<FuzzMessage> out;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        if (length == 0) {
            out.push_back({{}, true});
            continue;
        }
        const size_t taken = length < size - at ? length : size - at;
        out.push_back({std::span<const uint8_t>(data + at, taken), false});
        at += taken;
    }
    return out;
}

} // namespace vendrel::fuzz
