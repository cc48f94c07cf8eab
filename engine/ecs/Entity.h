#pragma once

#include <cstdint>

namespace vendrel::ecs {

// Generation (low 14 bits) shifted over an 18-bit index. 0 is "no entity" and never handed out.
using Entity = uint32_t;

inline constexpr uint32_t kEntityIndexBits = 18;
inline constexpr uint32_t kEntityIndexMask = 0x3FFFF;
inline constexpr uint32_t kEntityGenerationMask = 0x3FFF; // generations compare modulo 16384
inline constexpr uint32_t kMaxComponentTypes = 64;

constexpr uint32_t entityIndex(Entity e) { return e & kEntityIndexMask; }
constexpr uint32_t entityGeneration(Entity e) { return e >> kEntityIndexBits; }
constexpr Entity makeEntity(uint32_t generation, uint32_t index)
{
    return (generation << kEntityIndexBits) | (index & kEntityIndexMask);
}

namespace detail {

// Process-wide counter; ids follow the order of first use, so they must be taken on one thread.
inline unsigned nextComponentTypeId()
{
    static unsigned counter = 0;
    return counter++;
}

template <typename T>
unsigned componentTypeId()
{
    static const unsigned id = nextComponentTypeId();
    return id;
}

} // namespace detail
} // namespace vendrel::ecs
