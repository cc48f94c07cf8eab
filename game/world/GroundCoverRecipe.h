#pragma once

// A town's ground-cover recipe: the surfaces its ground is painted with and the zones of the town
// plane that claim them. Pure constant data; the ground plane's vertex colours and the scattered
// 8 m ground tiles both read it, so they agree on where a zone ends.

#include <cstdint>

namespace vendrel::quoravel::groundcover {

// A named ground material: three sRGB colours (0xRRGGBB) blended by value noise, and a pair of tile
// models (both null for a surface that gets no tiles, such as open sea).
struct GroundCoverSurface {
    const char* name = nullptr;
    uint32_t colorLow = 0;
    uint32_t colorMid = 0;
    uint32_t colorHigh = 0;
    float colorNoiseScale = 1.0f;              // metres per noise cell
    const char* tileModels[2] = {nullptr, nullptr}; // variant 0, variant 1
    float drawDistance = 0.0f;                 // metres
    float tileHeight = 0.0f;                   // metres
    uint32_t orientation = 0;                  // 0: random quarter turn per tile, 1: yaw 0
};

enum class GroundCoverZoneShape : uint32_t {
    Everywhere = 0,
    Rectangle = 1,
    Circle = 2,
    SquareRing = 3,
};

// A shape on the town plane that claims a surface. For a circle `halfX` is the radius; for a square
// ring `halfX` is the outer half-size and `innerHalf` the inner one; `halfZ` is read by rectangles only.
struct GroundCoverZone {
    uint64_t surface = 0; // index into the recipe's surfaces
    uint32_t shape = 0;   // a GroundCoverZoneShape value
    float centerX = 0.0f;
    float centerZ = 0.0f;
    float halfX = 0.0f;
    float halfZ = 0.0f;
    float innerHalf = 0.0f;
    float softness = 0.0f; // metres; 0 or less gives a hard edge
};

// Zone 0 is the base: its surface covers the whole plane and its shape is never tested. Later zones
// override earlier ones where they claim a point.
struct GroundCoverRecipe {
    const GroundCoverSurface* surfaces = nullptr;
    uint64_t surfaceCount = 0;
    const GroundCoverZone* zones = nullptr;
    uint64_t zoneCount = 0;
    float edgeNoise = 0.0f; // metres: amplitude of the edge warp
    uint32_t seed = 0;
};

} // namespace vendrel::quoravel::groundcover
