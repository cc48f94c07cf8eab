/*
 * Checks the ground colour field, covering each of its pieces in turn: conversion of packed
 * 0xRRGGBB sRGB colours to linear, palettes built one per recipe surface, and the signed inside
 * distance of rectangle, circle and square-ring zones. It also covers the smooth or hard weight of
 * a zone at a distance plus warp, the bounded edge-warp noise, full colours against fixed
 * reference values, and the white fallback when a recipe lacks a usable base surface.
 * groundColorAt ties these together, and a zone that fully claims a point yields its surface
 * colour exactly.
 */
#include "game/world/GroundCoverColorField.h"

#include "game/world/GroundCoverRecipes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace vendrel::quoravel::groundcover {
namespace {

// Zones store the shape as a raw number, so the tests cast the enum; the value 9 below stands for
// an unknown shape.
constexpr uint32_t kRect = static_cast<uint32_t>(GroundCoverZoneShape::Rectangle);
constexpr uint32_t kCircle = static_cast<uint32_t>(GroundCoverZoneShape::Circle);
constexpr uint32_t kRing = static_cast<uint32_t>(GroundCoverZoneShape::SquareRing);

void expectNear(const core::Vec3& actual, const core::Vec3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(GroundCoverColorField, ConvertsEveryColourFromSrgbToLinear)
{
    expectNear(linearColorFromSrgb(0xFFFFFF), {1.0f, 1.0f, 1.0f}, 1e-6f);
    expectNear(linearColorFromSrgb(0x000000), {0.0f, 0.0f, 0.0f}, 0.0f);
    // This follows the standard sRGB curve: 128/255 ≈ 0.502 maps to ((0.502 + 0.055)/1.055)^2.4 ≈
    // 0.2159. 10/255 ≈ 0.0392 is below 0.04045 and maps linearly to 0.0392/12.92 ≈ 0.003035.
    expectNear(linearColorFromSrgb(0x808080), {0.21586053f, 0.21586053f, 0.21586053f}, 1e-6f);
    // 10/255 lies on the linear segment of the transfer curve.
    expectNear(linearColorFromSrgb(0x00000A), {0.0f, 0.0f, 0.0030352699f}, 1e-8f);
    // Red from bits 16-23, green 8-15, blue 0-7.
    expectNear(linearColorFromSrgb(0xFF0080), {1.0f, 0.0f, 0.21586053f}, 1e-6f);

    // Palette i holds surface i's low, mid and high colours converted to linear, and the field
    // keeps a pointer to its recipe.
    const GroundCoverColorField field(kStormTownGroundCoverRecipe);
    ASSERT_EQ(field.palettes.size(), 5u);
    EXPECT_EQ(field.recipe, &kStormTownGroundCoverRecipe);
    const GroundCoverSurface& setts = stormground::kSurfaces[4];
    EXPECT_EQ(field.palettes[4].low, linearColorFromSrgb(setts.colorLow));
    EXPECT_EQ(field.palettes[4].mid, linearColorFromSrgb(setts.colorMid));
    EXPECT_EQ(field.palettes[4].high, linearColorFromSrgb(setts.colorHigh));
}

TEST(GroundCoverColorField, InsideDistanceOfEachShape)
{
    struct Case {
        GroundCoverZone zone;
        float x, z, expected;
    };
    // The zone fields are surface, shape, centre x and z, two half sizes, a ring's inner half
    // size, and softness. Inside distance is positive inside and negative outside. For the
    // rectangle at (10, −5) with half sizes 4 and 2, its centre gives min(4, 2) = 2. For the ring,
    // the band point (8, 1) gives 2 and the hole point (1, 2) gives max(1, 2) − 6 = −4.
    const Case cases[] = {
        {{0, kRect, 10.0f, -5.0f, 4.0f, 2.0f, 0.0f, 1.0f}, 10.0f, -5.0f, 2.0f},  // centre: nearer z edge
        {{0, kRect, 10.0f, -5.0f, 4.0f, 2.0f, 0.0f, 1.0f}, 13.0f, -5.0f, 1.0f},
        {{0, kRect, 10.0f, -5.0f, 4.0f, 2.0f, 0.0f, 1.0f}, 10.0f, -8.0f, -1.0f}, // outside beyond z
        {{0, kCircle, 0.0f, 0.0f, 5.0f, 5.0f, 0.0f, 1.0f}, 3.0f, -4.0f, 0.0f},
        {{0, kCircle, 0.0f, 0.0f, 5.0f, 5.0f, 0.0f, 1.0f}, -6.0f, 8.0f, -5.0f},
        {{0, kRing, 0.0f, 0.0f, 10.0f, 10.0f, 6.0f, 1.0f}, 8.0f, 1.0f, 2.0f},   // inside the band
        {{0, kRing, 0.0f, 0.0f, 10.0f, 10.0f, 6.0f, 1.0f}, 1.0f, 2.0f, -4.0f},  // in the hole
        {{0, kRing, 0.0f, 0.0f, 10.0f, 10.0f, 6.0f, 1.0f}, -3.0f, -12.0f, -2.0f}, // beyond the outer edge
        {{0, 9u, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f}, 500.0f, 500.0f, FLT_MAX},  // unknown shape: everywhere
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(zoneInsideDistance(c.zone, c.x, c.z), c.expected) << "shape " << c.zone.shape << " at "
                                                                         << c.x << ", " << c.z;
}

TEST(GroundCoverColorField, ZoneWeightOnHardAndSoftEdges)
{
    const GroundCoverZone soft{0, kRect, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 2.0f};
    const GroundCoverZone hard{0, kRect, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    const GroundCoverZone negative{0, kRect, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, -3.0f};
    const GroundCoverZone everywhere{0, 0u, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f};
    struct Case {
        const GroundCoverZone* zone;
        float d, warp, expected;
    };
    // Weight is a smoothstep of k = (d + warp + s)/(2s) over the softness s. For example, d = 1
    // with s = 2 gives k = 0.75 and 3k² − 2k³ = 0.84375. A softness of zero or below makes the
    // edge hard, so weight is 1 when d + warp ≥ 0 and 0 otherwise; 0.5 − 0.6 is below zero. Shape
    // 0 always weighs 1, and a NaN distance weighs 0.
    const Case cases[] = {
        {&soft, 0.0f, 0.0f, 0.5f},      // exactly on the warped edge
        {&soft, 1.5f, -1.5f, 0.5f},
        {&soft, 2.0f, 0.0f, 1.0f},      // a softness inside
        {&soft, -2.0f, 0.0f, 0.0f},     // a softness outside: the zone does not apply
        {&soft, 1.0f, 0.0f, 0.84375f},  // k = 0.75
        {&soft, -1.0f, 0.0f, 0.15625f}, // k = 0.25
        {&hard, 0.0f, 0.0f, 1.0f},
        {&hard, -1e-6f, 0.0f, 0.0f},
        {&hard, 0.5f, -0.6f, 0.0f},
        {&negative, 0.0f, 0.0f, 1.0f},
        {&everywhere, -100.0f, 0.0f, 1.0f},
        {&soft, std::nanf(""), 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(zoneWeight(*c.zone, c.d, c.warp), c.expected) << c.d << " + " << c.warp;
}

TEST(GroundCoverColorField, EdgeWarpIsBoundedAndOffWithoutEdgeNoise)
{
    GroundCoverRecipe calm = kMistVillageGroundCoverRecipe;
    calm.edgeNoise = 0.0f;
    // An edge noise of zero or below switches the warp off entirely, whatever the point.
    EXPECT_EQ(edgeWarp(calm, 12.5f, -3.0f), 0.0f);
    calm.edgeNoise = -1.0f;
    EXPECT_EQ(edgeWarp(calm, 12.5f, -3.0f), 0.0f);

    float lowest = 0.0f, highest = 0.0f;
    // The test samples 601 points along a diagonal and requires the warp to stay within ±4 while
    // passing ±1 in both directions.
    for (int i = -300; i <= 300; ++i) {
        const float w = edgeWarp(kPineForestGroundCoverRecipe, static_cast<float>(i) * 0.83f,
                                 static_cast<float>(i) * -0.47f + 11.0f);
        lowest = std::min(lowest, w);
        highest = std::max(highest, w);
    }
    EXPECT_GE(lowest, -4.0f);
    EXPECT_LE(highest, 4.0f);
    EXPECT_LT(lowest, -1.0f); // the warp really moves edges both ways
    EXPECT_GT(highest, 1.0f);
    // Reference values from an independent single-precision reimplementation.
    EXPECT_FLOAT_EQ(edgeWarp(kStormTownGroundCoverRecipe, 0.0f, 0.0f), 1.9742944f);
    EXPECT_FLOAT_EQ(edgeWarp(kPineForestGroundCoverRecipe, 16.0f, 7.0f), -0.93715787f);
}

TEST(GroundCoverColorField, GroundColourMatchesReferenceValues)
{
    struct Case {
        const GroundCoverRecipe* recipe;
        float x, z;
        core::Vec3 expected;
    };
    // From an independent single-precision reimplementation; points on soft edges blend two surfaces.
    const Case cases[] = {
        {&kStormTownGroundCoverRecipe, 0.0f, 0.0f, {0.111223005f, 0.118738115f, 0.119640768f}},
        {&kStormTownGroundCoverRecipe, 10.0f, 97.0f, {0.198001906f, 0.2409814f, 0.127897143f}},
        {&kStormTownGroundCoverRecipe, -40.0f, -21.0f, {0.114491545f, 0.122137874f, 0.122919664f}},
        {&kStormTownGroundCoverRecipe, -250.0f, 250.0f, {0.0863343626f, 0.10810703f, 0.063745819f}},
        {&kStormTownGroundCoverRecipe, 5.0f, -61.0f, {0.123367421f, 0.126829714f, 0.0999186486f}},
        {&kPineForestGroundCoverRecipe, 0.0f, 0.0f, {0.144290507f, 0.0785728097f, 0.0322592109f}},
        {&kPineForestGroundCoverRecipe, -30.0f, -58.0f, {0.171968907f, 0.140592888f, 0.109605685f}},
        {&kPineForestGroundCoverRecipe, 60.0f, 62.0f, {0.0968722701f, 0.149668545f, 0.0373963565f}},
        {&kMistVillageGroundCoverRecipe, 0.0f, 58.0f, {0.329350322f, 0.249942675f, 0.092775993f}},
        {&kMistVillageGroundCoverRecipe, 60.0f, 0.0f, {0.265751421f, 0.199099302f, 0.0738234669f}},
        {&kMistVillageGroundCoverRecipe, -10.0f, -40.0f, {0.139709383f, 0.12193542f, 0.0729185715f}},
        {&kMistVillageGroundCoverRecipe, 100.0f, -100.0f, {0.0500605479f, 0.0845532566f, 0.038786307f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.z);
        const GroundCoverColorField field(*c.recipe);
        expectNear(groundColorAt(field, c.x, c.z), c.expected, 2e-6f);
    }
}

TEST(GroundCoverColorField, LastFullyClaimingZoneGivesExactlyItsSurfaceColour)
{
    // The camp clearing (radius 18, softness 4, warp at most 4) claims its centre whatever the warp.
    const GroundCoverColorField field(kPineForestGroundCoverRecipe);
    const core::Vec3 color = groundColorAt(field, 16.0f, 7.0f);
    // The colour must equal surface 3's colour exactly, not merely closely.
    EXPECT_EQ(color, surfaceColor(field, 3, 16.0f, 7.0f));
    expectNear(color, {0.25499171f, 0.155740932f, 0.0677407756f}, 2e-6f);
}

TEST(GroundCoverColorField, HardEdgesAreExactWithoutEdgeNoise)
{
    const GroundCoverSurface surfaces[] = {
        {"base", 0x000000, 0x000000, 0x000000, 4.0f, {nullptr, nullptr}, 0.0f, 0.0f, 0},
        {"patch", 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 4.0f, {nullptr, nullptr}, 0.0f, 0.0f, 0},
    };
    const GroundCoverZone zones[] = {
        {0, 0u, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {1, kRect, 0.0f, 0.0f, 10.0f, 5.0f, 0.0f, 0.0f},
    };
    // Zone 0 has shape 0 and covers everywhere in black. Zone 1 is a hard white rectangle with
    // half sizes 10 and 5. With no warp its edge lies exactly at |x| = 10 and |z| = 5.
    const GroundCoverRecipe recipe{surfaces, 2, zones, 2, 0.0f, 42};
    const GroundCoverColorField field(recipe);
    const core::Vec3 white{1.0f, 1.0f, 1.0f}, black{0.0f, 0.0f, 0.0f};
    EXPECT_EQ(groundColorAt(field, 10.0f, 0.0f), white); // d = 0 is inside
    EXPECT_EQ(groundColorAt(field, 3.0f, -5.0f), white);
    // A point just past either edge gets the black base.
    EXPECT_EQ(groundColorAt(field, 10.001f, 0.0f), black);
    EXPECT_EQ(groundColorAt(field, 0.0f, 5.01f), black);
}

TEST(GroundCoverColorField, ZonesNamingMissingSurfacesAreIgnoredSilently)
{
    const GroundCoverSurface surfaces[] = {
        {"only", 0x404040, 0x404040, 0x404040, 4.0f, {nullptr, nullptr}, 0.0f, 0.0f, 0},
    };
    const GroundCoverZone zones[] = {
        {0, 0u, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {7, kCircle, 0.0f, 0.0f, 50.0f, 50.0f, 0.0f, 1.0f},
    };
    // Zone 1 names surface 7 in a one-surface recipe and is skipped, so even the circle's centre
    // shows the base grey.
    const GroundCoverRecipe recipe{surfaces, 1, zones, 2, 1.0f, 1};
    test::LogCapture log;
    const GroundCoverColorField field(recipe);
    EXPECT_EQ(groundColorAt(field, 0.0f, 0.0f), linearColorFromSrgb(0x404040));

    const GroundCoverZone badBase[] = {{3, 0u, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
    const GroundCoverRecipe noBaseRecipe{surfaces, 1, badBase, 1, 1.0f, 1};
    const GroundCoverColorField noBase(noBaseRecipe);
    // When the base zone itself names a missing surface, the result falls back to white, just as
    // it does for an empty recipe.
    EXPECT_EQ(groundColorAt(noBase, 1.0f, 2.0f), (core::Vec3{1.0f, 1.0f, 1.0f}));

    const GroundCoverRecipe emptyRecipe{};
    const GroundCoverColorField empty(emptyRecipe);
    EXPECT_TRUE(empty.palettes.empty());
    EXPECT_EQ(groundColorAt(empty, 1.0f, 2.0f), (core::Vec3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(surfaceColor(empty, 0, 1.0f, 2.0f), (core::Vec3{1.0f, 1.0f, 1.0f}));
    // The empty log shows that none of the three cases above writes any log output.
    EXPECT_EQ(log.all(), "");
}

} // namespace
} // namespace vendrel::quoravel::groundcover
