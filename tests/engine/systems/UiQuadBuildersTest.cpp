/*
 * Pins down how the UI quad builders encode vertices; each builder appends four vertices for one
 * shape or sprite to the caller's list. Corners run top-left, top-right, bottom-right,
 * bottom-left. position.xy is in normalised device coordinates with y up, and position.z stores 1
 * − alpha. normal.xy carries the corner's unit-square coordinate or the sprite UV, and uv points
 * at the atlas white texel. tangent.xy holds the size in pixels, tangent.z a per-kind code, and
 * jointIndices[0] the rectangle border. A zero screen dimension or a degenerate line appends
 * nothing.
 */
#include "engine/systems/UiQuadBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using vendrel::core::Vec2;
using vendrel::core::Vec3;
using vendrel::core::Vertex;
using namespace vendrel::systems;

const Vec3 kColour{0.25f, 0.5f, 0.75f};

// The fields every UI vertex shares, whatever its kind.
void expectCommonFields(const Vertex& v, float alpha, const Vec3& colour)
{
    EXPECT_FLOAT_EQ(v.position.z, 1.0f - alpha);
    EXPECT_EQ(v.color.x, colour.x);
    EXPECT_EQ(v.color.y, colour.y);
    EXPECT_EQ(v.color.z, colour.z);
    EXPECT_EQ(v.normal.z, 0.0f);
    // Only jointIndices[0] varies between kinds, so slots 1 to 3 and all weights must be zero.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(v.jointIndices[i], 0.0f);
    }
    for (float w : v.weights) {
        EXPECT_EQ(w, 0.0f);
    }
}

void expectNdc(const Vertex& v, float x, float y)
{
    EXPECT_FLOAT_EQ(v.position.x, x);
    EXPECT_FLOAT_EQ(v.position.y, y);
}

// Shapes put the corner's unit-square coordinate in normal.xy, from (0,0) at top-left to (0,1) at
// bottom-left, and sample the white texel through uv.
void expectUnitSquareNormals(const std::vector<Vertex>& q)
{
    const float nx[4] = {0, 1, 1, 0};
    const float ny[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[i].normal.x, nx[i]) << "corner " << i;
        EXPECT_EQ(q[i].normal.y, ny[i]) << "corner " << i;
        EXPECT_EQ(q[i].uv.x, kUiWhiteTexelUv.x);
        EXPECT_EQ(q[i].uv.y, kUiWhiteTexelUv.y);
    }
}

TEST(UiQuadBuilders, WhiteTexelIsTheCentreOfTheLastAtlasTexel)
{
    // This is the centre of the last texel of a 2048-wide atlas: (2047 + 0.5) / 2048 =
    // 0.999755859375.
    EXPECT_EQ(kUiWhiteTexelUv.x, 0.999755859375f);
    EXPECT_EQ(kUiWhiteTexelUv.y, 0.999755859375f);
}

TEST(UiQuadBuilders, CircleCoversItsSquareInNdc)
{
    std::vector<Vertex> q;
    // Centre (100,50) with radius 10 on a 200×100 screen: the square spans pixels 90 to 110 and 40
    // to 60, so x = 90/200·2 − 1 = −0.1 and y = 1 − 40/100·2 = 0.2.
    appendUiCircleQuad(q, 100, 50, 10, kColour, 200, 100, 0.75f);
    ASSERT_EQ(q.size(), 4u);
    expectNdc(q[0], -0.1f, 0.2f);
    expectNdc(q[1], 0.1f, 0.2f);
    expectNdc(q[2], 0.1f, -0.2f);
    expectNdc(q[3], -0.1f, -0.2f);
    expectUnitSquareNormals(q);
    for (const Vertex& v : q) {
        expectCommonFields(v, 0.75f, kColour);
        // tangent.xy is the diameter and tangent.z the negated radius.
        EXPECT_EQ(v.tangent.x, 20.0f);
        EXPECT_EQ(v.tangent.y, 20.0f);
        EXPECT_EQ(v.tangent.z, -10.0f);
        EXPECT_EQ(v.jointIndices[0], 0.0f);
    }
}

TEST(UiQuadBuilders, RectangleCornersSizeAndBorder)
{
    std::vector<Vertex> q;
    // A rect at (40,30) of size 80×20 on a 160×120 screen spans x from 40 to 120, which gives −0.5
    // to 0.5. Its top at y = 30 gives 1 − 30/120·2 = 0.5.
    appendUiRectQuad(q, 40, 30, 80, 20, kColour, 160, 120, 1.0f, false, 4.0f, 2.5f);
    ASSERT_EQ(q.size(), 4u);
    expectNdc(q[0], -0.5f, 0.5f);
    expectNdc(q[1], 0.5f, 0.5f);
    expectNdc(q[2], 0.5f, 1.0f - 50.0f / 120.0f * 2.0f);
    expectNdc(q[3], -0.5f, 1.0f - 50.0f / 120.0f * 2.0f);
    expectUnitSquareNormals(q);
    for (const Vertex& v : q) {
        expectCommonFields(v, 1.0f, kColour);
        EXPECT_EQ(v.tangent.x, 80.0f);
        EXPECT_EQ(v.tangent.y, 20.0f);
        // tangent.z is the negated corner radius 4, and jointIndices[0] is the border width 2.5.
        EXPECT_EQ(v.tangent.z, -4.0f);
        EXPECT_EQ(v.jointIndices[0], 2.5f);
    }
}

TEST(UiQuadBuilders, RectangleRadiusCode)
{
    struct Case {
        bool keepRadius;
        float radius;
        float code;
    };
    // Without keepRadius the code is the negated radius, but any radius below 0.0009765625 (zero,
    // tiny or negative) becomes −0.0009765625. With keepRadius the radius passes through unchanged
    // and positive, 0 included.
    const Case cases[] = {
        {false, 0.0f, -0.0009765625f}, {false, 0.0001f, -0.0009765625f}, {false, 6.0f, -6.0f},
        {false, -3.0f, -0.0009765625f}, {true, 0.0f, 0.0f},              {true, 6.0f, 6.0f},
    };
    for (const Case& c : cases) {
        std::vector<Vertex> q;
        appendUiRectQuad(q, 0, 0, 10, 10, kColour, 100, 100, 1.0f, c.keepRadius, c.radius, 0.0f);
        ASSERT_EQ(q.size(), 4u);
        for (const Vertex& v : q) {
            EXPECT_EQ(v.tangent.z, c.code) << "keep=" << c.keepRadius << " radius=" << c.radius;
        }
    }
}

TEST(UiQuadBuilders, AlphaIsStoredUnclampedAsOneMinusZ)
{
    // Alpha outside 0 to 1 is kept as given: 1.5 gives z = −0.5 and −0.5 gives z = 1.5.
    for (float alpha : {0.0f, 0.4f, 1.0f, 1.5f, -0.5f}) {
        std::vector<Vertex> q;
        appendUiRectQuad(q, 0, 0, 1, 1, kColour, 10, 10, alpha, false, 0, 0);
        ASSERT_EQ(q.size(), 4u);
        EXPECT_FLOAT_EQ(q[0].position.z, 1.0f - alpha);
    }
}

TEST(UiQuadBuilders, RoundCappedLineIsARotatedRoundedRectangle)
{
    std::vector<Vertex> q;
    // Horizontal, 20 long, 4 thick: caps reach 2 past both ends.
    appendUiRoundCappedLineQuad(q, 10, 20, 30, 20, 4.0f, kColour, 100, 100, 1.0f);
    ASSERT_EQ(q.size(), 4u);
    // The corners follow the line: start-left, end-left, end-right, start-right, each pushed out
    // by half the thickness, here 2 px. The size is length plus thickness by thickness, 24×4, and
    // tangent.z is the negated half thickness.
    const float px[4] = {8, 32, 32, 8};
    const float py[4] = {18, 18, 22, 22};
    for (int i = 0; i < 4; ++i) {
        expectNdc(q[i], px[i] / 100.0f * 2.0f - 1.0f, 1.0f - py[i] / 100.0f * 2.0f);
        expectCommonFields(q[i], 1.0f, kColour);
        EXPECT_EQ(q[i].tangent.x, 24.0f);
        EXPECT_EQ(q[i].tangent.y, 4.0f);
        EXPECT_EQ(q[i].tangent.z, -2.0f);
    }
    expectUnitSquareNormals(q);

    // Vertical downwards: "left" as seen along the line is +x on screen.
    q.clear();
    appendUiRoundCappedLineQuad(q, 50, 10, 50, 40, 2.0f, kColour, 100, 100, 1.0f);
    ASSERT_EQ(q.size(), 4u);
    // Going down from (50,10) to (50,40) with thickness 2, the first two corners sit at x = 51 and
    // the caps reach y = 9 and y = 41.
    const float vx[4] = {51, 51, 49, 49};
    const float vy[4] = {9, 41, 41, 9};
    for (int i = 0; i < 4; ++i) {
        expectNdc(q[i], vx[i] / 100.0f * 2.0f - 1.0f, 1.0f - vy[i] / 100.0f * 2.0f);
    }
}

TEST(UiQuadBuilders, DegenerateLinesAppendNothing)
{
    struct Case {
        float x0, y0, x1, y1, thickness;
    };
    // A zero-length line, a zero or negative thickness and a NaN thickness all append nothing.
    const Case cases[] = {
        {5, 5, 5, 5, 3}, {0, 0, 10, 0, 0}, {0, 0, 10, 0, -1}, {0, 0, 10, 0, std::nanf("")},
    };
    for (const Case& c : cases) {
        std::vector<Vertex> q;
        appendUiRoundCappedLineQuad(q, c.x0, c.y0, c.x1, c.y1, c.thickness, kColour, 100, 100, 1.0f);
        EXPECT_TRUE(q.empty());
    }
}

TEST(UiQuadBuilders, SpriteRegionAndFlip)
{
    // The region spans u from 0 to 0.125 and v from 0.8 to 1.0. Flipping swaps the top and bottom
    // v, so the unflipped top edge reads v = 0.8.
    const UiSpriteRegion region{0.0f, 0.8f, 0.125f, 1.0f};
    struct Case {
        bool flip;
        float topV;
        float bottomV;
    };
    for (const Case& c : {Case{true, 1.0f, 0.8f}, Case{false, 0.8f, 1.0f}}) {
        std::vector<Vertex> q;
        appendUiSpriteQuad(q, 10, 10, 32, 16, kColour, 100, 100, 0.5f, c.flip, UiSpriteAlphaSource::ImageAlpha,
                           region);
        ASSERT_EQ(q.size(), 4u);
        const float u[4] = {0.0f, 0.125f, 0.125f, 0.0f};
        const float v[4] = {c.topV, c.topV, c.bottomV, c.bottomV};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q[i].normal.x, u[i]);
            EXPECT_EQ(q[i].normal.y, v[i]) << "flip=" << c.flip << " corner " << i;
            // Sprites keep uv on the white texel like shapes do; their image coordinates travel in
            // normal.xy.
            EXPECT_EQ(q[i].uv.x, kUiWhiteTexelUv.x);
            EXPECT_EQ(q[i].tangent.x, 32.0f);
            EXPECT_EQ(q[i].tangent.y, 16.0f);
            expectCommonFields(q[i], 0.5f, kColour);
        }
    }
}

TEST(UiQuadBuilders, SpriteMarkerFollowsTheAlphaSource)
{
    struct Case {
        UiSpriteAlphaSource source;
        float marker;
    };
    // tangent.z marks where the sprite takes its alpha from: −2000 for image alpha and −4000 for
    // brightness. An enum value outside these two falls back to −2000.
    const Case cases[] = {
        {UiSpriteAlphaSource::ImageAlpha, -2000.0f},
        {UiSpriteAlphaSource::ImageBrightness, -4000.0f},
        {static_cast<UiSpriteAlphaSource>(7), -2000.0f},
    };
    for (const Case& c : cases) {
        std::vector<Vertex> q;
        appendUiSpriteQuad(q, 0, 0, 8, 8, kColour, 64, 64, 1.0f, false, c.source, UiSpriteRegion{});
        ASSERT_EQ(q.size(), 4u);
        EXPECT_EQ(q[3].tangent.z, c.marker);
    }
}

TEST(UiQuadBuilders, SpriteWithCornerUvsKeepsEachPair)
{
    const UiSpriteCornerUvs uvs{{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}};
    std::vector<Vertex> q;
    appendUiSpriteQuadWithCornerUvs(q, 20, 20, 10, 10, uvs, kColour, 100, 100, 1.0f);
    ASSERT_EQ(q.size(), 4u);
    // Each corner takes its own UV pair in corner order, together with the image-alpha marker.
    const Vec2 expected[4] = {uvs.topLeft, uvs.topRight, uvs.bottomRight, uvs.bottomLeft};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[i].normal.x, expected[i].x);
        EXPECT_EQ(q[i].normal.y, expected[i].y);
        EXPECT_EQ(q[i].tangent.z, -2000.0f);
    }
    // The bottom-right of a 10×10 sprite at (20,20) is pixel (30,30): 30/100·2 − 1 = −0.4 and 1 −
    // 30/100·2 = 0.4.
    expectNdc(q[2], -0.4f, 0.4f);
}

TEST(UiQuadBuilders, ZeroScreenSizeAppendsNothing)
{
    // Every builder checks the screen size before writing, whichever dimension is zero.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{0, 100}, {100, 0}, {0, 0}}) {
        std::vector<Vertex> q;
        appendUiRectQuad(q, 0, 0, 10, 10, kColour, w, h, 1.0f, false, 0, 0);
        appendUiCircleQuad(q, 5, 5, 5, kColour, w, h, 1.0f);
        appendUiRoundCappedLineQuad(q, 0, 0, 10, 10, 2, kColour, w, h, 1.0f);
        appendUiSpriteQuad(q, 0, 0, 10, 10, kColour, w, h, 1.0f, false, UiSpriteAlphaSource::ImageAlpha, {});
        appendUiSpriteQuadWithCornerUvs(q, 0, 0, 10, 10, {}, kColour, w, h, 1.0f);
        EXPECT_TRUE(q.empty());
    }
}

TEST(UiQuadBuilders, BuildersAppendAfterWhatIsAlreadyThere)
{
    std::vector<Vertex> q;
    appendUiRectQuad(q, 0, 0, 10, 10, kColour, 100, 100, 1.0f, false, 0, 0);
    appendUiCircleQuad(q, 50, 50, 5, {1, 0, 0}, 100, 100, 1.0f);
    ASSERT_EQ(q.size(), 8u);
    // The second quad starts at index 4, after the rectangle, with its own size code and colour.
    EXPECT_EQ(q[0].tangent.x, 10.0f);
    EXPECT_EQ(q[4].tangent.z, -5.0f);
    EXPECT_EQ(q[4].color.x, 1.0f);
}

} // namespace
