#pragma once

#include <cstdint>

namespace vendrel::core {

// MurmurHash3's 32-bit finaliser: the deterministic loot, level and stat rolls every client and the
// server derive from one seed all step through it, so there is one copy.
constexpr uint32_t fmix32(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

} // namespace vendrel::core
