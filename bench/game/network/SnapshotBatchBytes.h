#pragma once

// Snapshot batch messages as the server sends them, written byte by byte for the benchmarks:
// header (type, sender, sequence, server time, record count), then the records.

#include "engine/core/Math.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vendrel::bench {

inline void put(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}
inline void put(std::vector<uint8_t>& out, float v) { put(out, std::bit_cast<uint32_t>(v)); }

inline constexpr uint8_t kAvatarBatchType = 3;
inline constexpr uint8_t kAnimalBatchType = 10;

inline void putBatchHeader(std::vector<uint8_t>& out, uint8_t type, float time, uint32_t count)
{
    out.push_back(type);
    put(out, uint32_t(0));
    put(out, uint32_t(0));
    put(out, time);
    out.push_back(uint8_t(count));
    out.push_back(uint8_t(count >> 8));
}

inline void putAvatarRecord(std::vector<uint8_t>& out, uint32_t networkId, const core::Vec3& position, float yaw,
                            uint8_t animation)
{
    put(out, networkId);
    put(out, position.x);
    put(out, position.y);
    put(out, position.z);
    put(out, yaw);
    out.push_back(animation);
    put(out, 80.0f);  // health
    put(out, 100.0f); // maximum health
}

inline void putAnimalRecord(std::vector<uint8_t>& out, uint32_t networkId, uint8_t species, const core::Vec3& position,
                            float yaw, uint8_t state, uint32_t seed)
{
    put(out, networkId);
    out.push_back(species);
    put(out, position.x);
    put(out, position.y);
    put(out, position.z);
    put(out, yaw);
    put(out, 40.0f); // health
    put(out, 50.0f); // maximum health
    out.push_back(state);
    put(out, seed);
}

// A crowd walking small circles on a 10-wide grid around the town's centre: `players` avatars with ids
// from 100, then `animals` animals with ids from 1000 on the grid places after them.
inline core::Vec3 crowdWalkPoint(uint32_t index, float time)
{
    return {float(index % 10) * 4.0f - 20.0f + std::cos(time + float(index)) * 2.0f, 1.4f,
            float(index / 10) * 4.0f - 10.0f + std::sin(time * 1.3f + float(index)) * 2.0f};
}

inline std::vector<uint8_t> crowdAvatarBatch(float time, uint32_t players)
{
    std::vector<uint8_t> out;
    putBatchHeader(out, kAvatarBatchType, time, players);
    for (uint32_t i = 0; i < players; ++i) {
        putAvatarRecord(out, 100 + i, crowdWalkPoint(i, time), std::fmod(time + float(i), 6.2f) - 3.1f,
                        uint8_t(i % 4));
    }
    return out;
}

inline std::vector<uint8_t> crowdAnimalBatch(float time, uint32_t players, uint32_t animals, uint8_t speciesCount)
{
    std::vector<uint8_t> out;
    putBatchHeader(out, kAnimalBatchType, time, animals);
    for (uint32_t i = 0; i < animals; ++i) {
        const core::Vec3 p = crowdWalkPoint(players + i, time);
        putAnimalRecord(out, 1000 + i, uint8_t(i % speciesCount), {p.x, 0.4f, p.z},
                        std::fmod(time * 0.5f + float(i), 6.2f) - 3.1f, uint8_t(i % 5), 77u + i);
    }
    return out;
}

} // namespace vendrel::bench
