#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Little-endian field access at a byte offset. The caller has checked that the bytes exist.
namespace vendrel::quoravel::network {

inline void writeU32Le(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = uint8_t(value >> (8 * i));
    }
}

inline uint32_t readU32Le(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

inline uint64_t readU64Le(const uint8_t* in) {
    return uint64_t(readU32Le(in)) | uint64_t(readU32Le(in + 4)) << 32;
}

inline float readF32Le(const uint8_t* in) {
    return std::bit_cast<float>(readU32Le(in));
}

} // namespace vendrel::quoravel::network
