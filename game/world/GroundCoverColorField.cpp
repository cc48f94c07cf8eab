/*
 * Converts each recipe surface's three sRGB colours into a linear palette once, at construction,
 * then answers colour queries for single points. edgeWarp gives one noise offset that moves every
 * zone edge, zoneInsideDistance turns a zone's shape into a signed margin, zoneWeight turns that
 * margin into a 0–1 claim, and surfaceColor mixes a palette by two-octave value noise.
 * groundColorAt starts from the base zone and layers later zones on top in order. The field keeps
 * only a pointer to the recipe, and the scatter planner reuses the same zone functions so tiles
 * follow the colour edges.
 */
#include "game/world/GroundCoverColorField.h"

#include "game/world/ValueNoise.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vendrel::quoravel::groundcover {

namespace {

float srgbToLinear(float c)
{
    // The standard sRGB decoding curve. For example, 0.5 becomes (0.555 / 1.055)^2.4 ≈ 0.214.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

core::Vec3 lerp(const core::Vec3& from, const core::Vec3& to, float t)
{
    return from + (to - from) * t;
}

} // namespace

core::Vec3 linearColorFromSrgb(uint32_t rgb)
{
    // Each channel byte is scaled to [0, 1] before decoding. The masks drop any bits above the low
    // 24.
    return {srgbToLinear(static_cast<float>((rgb >> 16) & 0xFFu) / 255.0f),
            srgbToLinear(static_cast<float>((rgb >> 8) & 0xFFu) / 255.0f),
            srgbToLinear(static_cast<float>(rgb & 0xFFu) / 255.0f)};
}

GroundCoverColorField::GroundCoverColorField(const GroundCoverRecipe& source) : recipe(&source)
{
    // With null surfaces the palettes stay empty, so no zone is usable and every query returns
    // white.
    if (source.surfaces != nullptr) {
        palettes.reserve(source.surfaceCount);
        for (uint64_t i = 0; i < source.surfaceCount; ++i) {
            const GroundCoverSurface& surface = source.surfaces[i];
            palettes.push_back({linearColorFromSrgb(surface.colorLow), linearColorFromSrgb(surface.colorMid),
                                linearColorFromSrgb(surface.colorHigh)});
        }
    }
}

bool GroundCoverColorField::zoneUsable(uint64_t index) const
{
    // The check is against palettes.size(), not surfaceCount, so a surface counts only if the
    // constructor built a palette for it.
    return recipe->zones != nullptr && index < recipe->zoneCount && recipe->zones[index].surface < palettes.size();
}

float edgeWarp(const GroundCoverRecipe& recipe, float x, float z)
{
    const float e = recipe.edgeNoise;
    // Written as a negated test so that a NaN amplitude also gives no warp.
    if (!(e > 0.0f))
        return 0.0f;
    const float a = smoothValueNoise(x / 9.0f, z / 9.0f, recipe.seed + 7919u);
    const float b = smoothValueNoise(0.22555555f * x + 17.31f, 0.22555555f * z - 17.31f, recipe.seed + 8932u);
    // The weighted mean is centred by subtracting 0.5 and then scaled by 2e. With e = 2.5, a mean
    // of 0.75 gives 0.25 · 2 · 2.5 = 1.25 m.
    return ((a + 0.5f * b) / 1.5f - 0.5f) * 2.0f * e;
}

float zoneInsideDistance(const GroundCoverZone& zone, float x, float z)
{
    const float dx = x - zone.centerX;
    const float dz = z - zone.centerZ;
    switch (static_cast<GroundCoverZoneShape>(zone.shape)) {
    case GroundCoverZoneShape::Rectangle:
        // The margin is the smaller of the two axis margins. For halfX 10, halfZ 5, dx 3 and dz 4,
        // this gives min(1, 7) = 1.
        return std::min(zone.halfZ - std::fabs(dz), zone.halfX - std::fabs(dx));
    case GroundCoverZoneShape::Circle:
        return zone.halfX - std::hypot(dx, dz);
    case GroundCoverZoneShape::SquareRing: {
        const float m = std::max(std::fabs(dz), std::fabs(dx));
        // Inside means between the inner and outer squares. For innerHalf 53, halfX 64 and m 60,
        // the margin is min(7, 4) = 4.
        return std::min(m - zone.innerHalf, zone.halfX - m);
    }
    default:
        // An unknown shape lands here, and its weight then comes out as 1, so it claims the whole
        // plane.
        return FLT_MAX;
    }
}

float zoneWeight(const GroundCoverZone& zone, float insideDistance, float warp)
{
    if (static_cast<GroundCoverZoneShape>(zone.shape) == GroundCoverZoneShape::Everywhere)
        return 1.0f;
    const float t = insideDistance + warp;
    if (!(zone.softness > 0.0f))
        return t >= 0.0f ? 1.0f : 0.0f;
    const float k = std::clamp(t / (2.0f * zone.softness) + 0.5f, 0.0f, 1.0f);
    // Smoothstep across a band 2·softness wide, centred on the warped edge. With softness 4 and t
    // = 2, k = 0.75 and w ≈ 0.844.
    const float w = k * k * (3.0f - 2.0f * k);
    return w > 0.0f ? w : 0.0f; // also turns a NaN from non-finite input into "does not apply"
}

core::Vec3 surfaceColor(const GroundCoverColorField& field, uint64_t surface, float x, float z)
{
    if (surface >= field.palettes.size())
        return {1.0f, 1.0f, 1.0f};
    const float c = field.recipe->surfaces[surface].colorNoiseScale;
    // The per-surface offset wraps in uint32_t. It keeps two surfaces with the same noise scale
    // from sharing one pattern.
    const uint32_t seed = field.recipe->seed + 104729u * static_cast<uint32_t>(surface);
    const float a = smoothValueNoise(x / c, z / c, seed);
    const float b = smoothValueNoise(x * (2.03f / c) + 17.31f, z * (2.03f / c) - 17.31f, seed + 1013u);
    const float n = (a + 0.5f * b) / 1.5f;
    const GroundCoverPalette& palette = field.palettes[surface];
    if (n <= 0.5f)
        return lerp(palette.low, palette.mid, 2.0f * n);
    // Noise in the lower half blends low toward mid, and the upper half blends mid toward high.
    // For example, n = 0.75 lands half-way between mid and high.
    return lerp(palette.mid, palette.high, 2.0f * (n - 0.5f));
}

core::Vec3 groundColorAt(const GroundCoverColorField& field, float x, float z)
{
    const GroundCoverRecipe& recipe = *field.recipe;
    if (!field.zoneUsable(0))
        return {1.0f, 1.0f, 1.0f};
    // The warp is computed once per point, so every zone edge at this point shifts by the same
    // amount.
    const float warp = edgeWarp(recipe, x, z);
    core::Vec3 color = surfaceColor(field, recipe.zones[0].surface, x, z);
    // Each later zone works on the colour left by the ones before it, so the last zone with weight
    // 1 decides the colour.
    for (uint64_t i = 1; i < recipe.zoneCount; ++i) {
        if (!field.zoneUsable(i))
            continue;
        const GroundCoverZone& zone = recipe.zones[i];
        const float weight = zoneWeight(zone, zoneInsideDistance(zone, x, z), warp);
        if (weight >= 1.0f)
            color = surfaceColor(field, zone.surface, x, z); // exact, and what the fast path relies on
        else if (weight > 0.0f)
            color = lerp(color, surfaceColor(field, zone.surface, x, z), weight);
    }
    return color;
}

} // namespace vendrel::quoravel::groundcover
