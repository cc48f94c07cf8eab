#pragma once

// Deterministic integer hashing and 2D value noise. All integer arithmetic is unsigned 32-bit with
// wrap-around, so every platform produces the same content.

#include <cstdint>

namespace vendrel::quoravel::groundcover {

// The hash of an integer cell: (x * 73856093) xor (z * 19349663), negative coordinates taken as
// their two's-complement bit patterns.
constexpr uint32_t hashCell(int32_t x, int32_t z)
{
    return (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(z) * 19349663u);
}

// Mixes a hash into a value in [0, 1] (24 bits of resolution).
float hashToUnit(uint32_t n);

// The noise value at an integer lattice corner.
float latticeValue(int32_t a, int32_t b, uint32_t seed);

// Smooth (quintic-faded) value noise over a unit lattice; in [0, 1]. At integer inputs it returns
// that corner's lattice value. Non-finite inputs are read as 0.
float smoothValueNoise(float x, float z, uint32_t seed);

} // namespace vendrel::quoravel::groundcover
