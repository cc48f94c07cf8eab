/*
 * Checks how town footprints, gate lines, the village ring and asset specs become capsule
 * colliders. Rectangles in local coordinates are cut into parallel capsules whose centres and half
 * segments are turned by the placement's yaw and moved by its position, while the placement's
 * scale is left out. Footprint corners are the exception, since they are scaled as well. The
 * helper expectCapsule compares every field of a capsule within an absolute tolerance. It also
 * requires owner 0 on every planned collider.
 */
#include "game/world/TownColliderPlanning.h"

#include "game/world/GroundSurfaceHeight.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vendrel::quoravel {
namespace {

using mekongtown::LocalFootprintRectangle;
using mekongtown::WorldPlacement;

constexpr float kTolerance = 1e-5f;

void expectCapsule(const Collider& c, core::Vec3 center, float radius, core::Vec3 half)
{
    EXPECT_NEAR(c.center.x, center.x, kTolerance);
    EXPECT_NEAR(c.center.y, center.y, kTolerance);
    EXPECT_NEAR(c.center.z, center.z, kTolerance);
    EXPECT_NEAR(c.radius, radius, kTolerance);
    EXPECT_NEAR(c.halfSegment.x, half.x, kTolerance);
    EXPECT_NEAR(c.halfSegment.y, half.y, kTolerance);
    EXPECT_NEAR(c.halfSegment.z, half.z, kTolerance);
    // Every collider planned here is expected to carry owner 0, whatever the input.
    EXPECT_EQ(c.owner, 0u);
}

TEST(GroundSurfaceHeight, IsTheFloatJustBelowFourTenths)
{
    // The ground height is the float immediately below 0.4f, not 0.4f itself, so equality is exact
    // here.
    EXPECT_EQ(config::kGroundSurfaceY, std::nextafter(0.4f, 0.0f));
    // An arbitrary far-off point gives the same constant, so the ground reads as flat everywhere.
    EXPECT_EQ(config::groundSurfaceYAt(-120.0f, 355.5f), config::kGroundSurfaceY);
}

struct FootprintCase {
    const char* name;
    LocalFootprintRectangle rect;
    std::vector<Collider> expected; // at the origin, yaw 0, y 0.4
};

TEST(TownColliderPlanning, FootprintCapsulesAtYawZero)
{
    const float y = 0.4f;
    // Worked case for 4 x 2: the short side of 2 is split into two strips of 1, giving radius 0.5
    // and centres at z = −1 + 0.5 = −0.5 and 0.5. The half segment along the long side is 2 − 0.5
    // = 1.5, so the capsule ends reach exactly x = ±2. For 1.5 x 6 the long side is Z, so the
    // segment turns to Z.
    const FootprintCase cases[] = {
        {"4 x 2: two capsules along X",
         {-2.0f, 2.0f, -1.0f, 1.0f},
         {{{0.0f, y, -0.5f}, 0.5f, 0, {1.5f, 0.0f, 0.0f}}, {{0.0f, y, 0.5f}, 0.5f, 0, {1.5f, 0.0f, 0.0f}}}},
        {"0.5 x 0.5 lantern post: one circular post", {-0.25f, 0.25f, -0.25f, 0.25f},
         {{{0.0f, y, 0.0f}, 0.25f, 0, {0.0f, 0.0f, 0.0f}}}},
        {"1.5 x 6: one capsule along Z", {0.0f, 1.5f, -3.0f, 3.0f}, {{{0.75f, y, 0.0f}, 0.75f, 0, {0.0f, 0.0f, 2.25f}}}},
        {"6 x 6 square: four capsules along X",
         {-3.0f, 3.0f, 0.0f, 6.0f},
         {{{0.0f, y, 0.75f}, 0.75f, 0, {2.25f, 0.0f, 0.0f}},
          {{0.0f, y, 2.25f}, 0.75f, 0, {2.25f, 0.0f, 0.0f}},
          {{0.0f, y, 3.75f}, 0.75f, 0, {2.25f, 0.0f, 0.0f}},
          {{0.0f, y, 5.25f}, 0.75f, 0, {2.25f, 0.0f, 0.0f}}}},
        {"8 x 1.8: two capsules of 0.45", {-4.0f, 4.0f, -0.9f, 0.9f},
         {{{0.0f, y, -0.45f}, 0.45f, 0, {3.55f, 0.0f, 0.0f}}, {{0.0f, y, 0.45f}, 0.45f, 0, {3.55f, 0.0f, 0.0f}}}},
        {"off-centre rectangle keeps its local centre", {1.0f, 5.0f, 2.0f, 3.0f},
         {{{3.0f, y, 2.5f}, 0.5f, 0, {1.5f, 0.0f, 0.0f}}}},
    };
    for (const FootprintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // WorldPlacement is {x, z, yaw, scale}; here it is the identity, so the expected values
        // are the local ones.
        const std::vector<Collider> capsules =
            mekongtown::planRectangularFootprintColliders(c.rect, WorldPlacement{0.0f, 0.0f, 0.0f, 1.0f}, y);
        // Asserting the count first stops the case before the loop can index past the shorter
        // vector.
        ASSERT_EQ(capsules.size(), c.expected.size());
        for (size_t i = 0; i < capsules.size(); ++i) {
            expectCapsule(capsules[i], c.expected[i].center, c.expected[i].radius, c.expected[i].halfSegment);
        }
    }
}

TEST(TownColliderPlanning, FootprintTurnsAndMovesButIgnoresScale)
{
    // 4 x 2 at (10, 20), yaw π/2, scale 3. Local centre (0, ±0.5) turns to (±0.5, 0); the half segment
    // (1.5, 0) turns to (0, −1.5). The scale leaves the capsules at their unscaled size.
    const std::vector<Collider> capsules = mekongtown::planRectangularFootprintColliders(
        {-2.0f, 2.0f, -1.0f, 1.0f}, WorldPlacement{10.0f, 20.0f, std::numbers::pi_v<float> * 0.5f, 3.0f}, config::kGroundSurfaceY);
    ASSERT_EQ(capsules.size(), 2u);
    // The local centre (0, −0.5) turns to (−0.5, 0) and moves by (10, 20) to (9.5, 20); the radius
    // stays 0.5 although the scale is 3.
    expectCapsule(capsules[0], {9.5f, config::kGroundSurfaceY, 20.0f}, 0.5f, {0.0f, 0.0f, -1.5f});
    expectCapsule(capsules[1], {10.5f, config::kGroundSurfaceY, 20.0f}, 0.5f, {0.0f, 0.0f, -1.5f});
}

TEST(TownColliderPlanning, BadFootprintsGetNoCapsulesAndNoLine)
{
    const float nan = std::nanf("");
    // The rows are: min above max on X, min above max on Z, a NaN coordinate, and a 1e7 extent.
    // Each must give no capsules.
    const LocalFootprintRectangle bad[] = {
        {2.0f, -2.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 3.0f, 2.0f}, {nan, 1.0f, 0.0f, 1.0f}, {0.0f, 1e7f, 0.0f, 1e7f}};
    for (const LocalFootprintRectangle& rect : bad) {
        // A fresh capture for each rectangle, so an empty log is checked per case.
        test::LogCapture log;
        EXPECT_TRUE(mekongtown::planRectangularFootprintColliders(rect, {}, 0.4f).empty());
        EXPECT_EQ(log.all(), "");
    }
}

TEST(TownColliderPlanning, FootprintCornersScaleTurnAndMove)
{
    // Unlike the capsules, the corners do take the scale, here 2.
    const auto corners =
        mekongtown::worldFootprintCorners({-1.0f, 1.0f, 0.0f, 0.5f}, WorldPlacement{4.0f, 6.0f, std::numbers::pi_v<float> * 0.5f, 2.0f});
    // Local (min, min) (−1, 0), (max, min) (1, 0), (max, max) (1, 0.5), (min, max) (−1, 0.5): doubled,
    // then (a, b) → (b, −a).
    const float expected[4][2] = {{4.0f, 8.0f}, {4.0f, 4.0f}, {5.0f, 4.0f}, {5.0f, 8.0f}};
    // Worked corner 2: local (1, 0.5) doubles to (2, 1), turns to (1, −2) and moves by (4, 6) to
    // (5, 4).
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i][0], kTolerance) << i;
        EXPECT_NEAR(corners[i].z, expected[i][1], kTolerance) << i;
    }
}

TEST(TownColliderPlanning, GatePostsAlongTheGateLine)
{
    const float y = config::kGroundSurfaceY;
    const auto straight = mekongtown::planGatePostColliders({100.0f, 50.0f, 0.0f, 2.0f}, y);
    // Posts sit at ±2.8 and ±5.8 from the gate centre along its line, each a zero-length capsule
    // of radius 0.5. The fourth field is 2 here and 1 below, yet the offsets match, so in these
    // cases it does not move the posts.
    const float xs[4] = {94.2f, 97.2f, 102.8f, 105.8f};
    for (int i = 0; i < 4; ++i) {
        expectCapsule(straight[i], {xs[i], y, 50.0f}, 0.5f, {0.0f, 0.0f, 0.0f});
    }
    // Turned a quarter: local (a, 0) goes to (0, −a).
    const auto turned = mekongtown::planGatePostColliders({0.0f, 0.0f, std::numbers::pi_v<float> * 0.5f, 1.0f}, y);
    // Order is kept through the turn: local −5.8 maps to z = +5.8, so the first post ends up at
    // the largest z.
    const float zs[4] = {5.8f, 2.8f, -2.8f, -5.8f};
    for (int i = 0; i < 4; ++i) {
        expectCapsule(turned[i], {0.0f, y, zs[i]}, 0.5f, {0.0f, 0.0f, 0.0f});
    }
}

float sloped(float x, float z)
{
    // A tilted plane, so a wall centre's height shows which point the height function was sampled
    // at.
    return 1.0f + 0.01f * x + 0.001f * z;
}

TEST(TownColliderPlanning, RingWallsRunAlongTheWholeSides)
{
    const village::VillagePerimeterRing ring{62.3f, 6.0f, 20, 60.0f, 0.9f};
    const float y = config::kGroundSurfaceY;
    const std::vector<Collider> walls = village::planVillageRingColliders(ring);
    // Each wall's half segment equals the ring's first field, 62.3, so it spans its whole side
    // from corner to corner.
    ASSERT_EQ(walls.size(), 4u);
    expectCapsule(walls[0], {0.0f, y, -62.3f}, 0.9f, {62.3f, 0.0f, 0.0f}); // south
    expectCapsule(walls[1], {0.0f, y, 62.3f}, 0.9f, {62.3f, 0.0f, 0.0f});  // north
    expectCapsule(walls[2], {-62.3f, y, 0.0f}, 0.9f, {0.0f, 0.0f, 62.3f}); // west
    expectCapsule(walls[3], {62.3f, y, 0.0f}, 0.9f, {0.0f, 0.0f, 62.3f});  // east

    const auto onSlope = village::planVillageRingColliders(ring, sloped);
    // With the height function, the south wall centre (0, −62.3) sits at 1 − 0.0623 = 0.9377
    // instead of the flat ground height.
    EXPECT_NEAR(onSlope[0].center.y, sloped(0.0f, -62.3f), kTolerance);
    EXPECT_NEAR(onSlope[3].center.y, sloped(62.3f, 0.0f), kTolerance);
}

TEST(TownColliderPlanning, CollidersPerModeOfTheSpec)
{
    const LocalFootprintRectangle compound[] = {{-8.0f, -2.5f, -2.5f, 2.5f}, {-0.6f, 0.6f, 10.2f, 11.4f}};
    const struct {
        uint32_t mode;
        size_t count;
    } cases[] = {{0, 0}, {1, 2}, {2, 4}, {3, 4 + 1}};
    for (const auto& c : cases) {
        mekongtown::MekongTownAssetSpec spec;
        spec.footprint = {-2.0f, 2.0f, -1.0f, 1.0f};
        spec.colliderMode = c.mode;
        std::vector<Collider> out(1); // appended after what is there
        // The return value is the number appended, and out grows by exactly that count.
        EXPECT_EQ(mekongtown::appendCollidersForSpec(out, spec, {3.0f, 4.0f, 0.0f, 1.0f}, 0.4f, compound), c.count)
            << c.mode;
        EXPECT_EQ(out.size(), 1 + c.count);
    }
    // Compound rectangles: 5.5 x 5 (s = 2.5, n = 4) then 1.2 x 1.2 (one post).
    std::vector<Collider> out;
    mekongtown::MekongTownAssetSpec spec;
    spec.colliderMode = 3;
    mekongtown::appendCollidersForSpec(out, spec, {}, 0.4f, compound);
    ASSERT_EQ(out.size(), 5u);
    // The 5.5 x 5 rectangle is split across its 5 m side into four strips of 1.25, giving radius
    // 0.625. The first centre is z = −2.5 + 0.625 = −1.875, at x = (−8 − 2.5) / 2 = −5.25, and the
    // half segment is 2.75 − 0.625 = 2.125.
    expectCapsule(out[0], {-5.25f, 0.4f, -1.875f}, 0.625f, {2.125f, 0.0f, 0.0f});
    // The 1.2 x 1.2 square becomes one post of radius 0.6 at its centre, (0, 10.8).
    expectCapsule(out[4], {0.0f, 0.4f, 10.8f}, 0.6f, {0.0f, 0.0f, 0.0f});

    test::LogCapture log;
    spec.colliderMode = 7;
    spec.modelPath = "kit/odd.glb";
    // Mode 7 is none of 0 to 3, so nothing is appended and the count is 0.
    EXPECT_EQ(mekongtown::appendCollidersForSpec(out, spec, {}, 0.4f, compound), 0u);
    EXPECT_EQ(log.all(), "") << "an unknown mode appends nothing, silently";
}

} // namespace
} // namespace vendrel::quoravel
