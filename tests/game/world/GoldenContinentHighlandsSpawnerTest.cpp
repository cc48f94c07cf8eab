#include "game/world/golden/GoldenContinentHighlandsSpawner.h"

#include "game/world/GroundSurfaceHeight.h"
#include "game/world/golden/GoldenContinentAssetCatalog.h"
#include "game/world/golden/GoldenContinentPlacements.h"
#include "tests/game/world/TownContentSpawnTestSupport.h"
#include "tests/game/world/TownSpawnerSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

using goldencontinent::GoldenContinentAssetKind;
using K = GoldenContinentAssetKind;

constexpr size_t kTownChunkEntities = 341;
constexpr size_t kTownCapsules = 532;
constexpr const char* kSpawnLine = "[INFO] spawnGoldenContinentHighlands: placements=770 colliders=532\n";

class GoldenContinentSpawnTest : public test::TownKindSpawnTest<K> {
protected:
    GoldenContinentSpawnTest() : TownKindSpawnTest(goldencontinent::goldenContinentAssetCatalog()) {}
};

// The capsules one placement of each kind adds: its footprint strips, or its post table (kinds 8 and 21).
constexpr size_t kCapsulesPerPlacement[32] = {11, 5, 4, 7, 2, 1, 0, 5, 2, 3, 1, 2, 6, 4, 2, 3,
                                              1,  0, 4, 2, 1, 4, 3, 1, 1, 2, 1, 1, 0, 3, 2, 0};

// With every other model missing, the batches that draw are those of the kinds kept; their first instance
// shows whether the kind was lifted.
TEST_F(GoldenContinentSpawnTest, FieldsTracksAndRoadsAreRaisedOneCentimetre)
{
    removeModelsExcept([](K k) { return goldencontinent::isGoldenContinentGroundOverlay(k); });
    spawnGoldenContinentHighlands(context, state);
    const std::vector<float> heights = batchHeights();
    ASSERT_FALSE(heights.empty());
    for (float y : heights) {
        EXPECT_EQ(y, config::kGroundSurfaceY + 0.01f);
    }
    EXPECT_EQ(state.colliders.size(), kTownCapsules);
}

TEST_F(GoldenContinentSpawnTest, GrassAndEverythingElseStandOnTheGround)
{
    removeModelsExcept([](K k) { return !goldencontinent::isGoldenContinentGroundOverlay(k); });
    spawnGoldenContinentHighlands(context, state);
    const std::vector<float> heights = batchHeights();
    ASSERT_FALSE(heights.empty());
    for (float y : heights) {
        EXPECT_EQ(y, config::kGroundSurfaceY);
    }
}

TEST_F(GoldenContinentSpawnTest, FootprintCapsulesComeFirstThenThePosts)
{
    spawnGoldenContinentHighlands(context, state);
    ASSERT_EQ(state.colliders.size(), kTownCapsules);
    // The sun altar's 11 strips follow the capsules of every footprint-mode entry before it in the table.
    const std::vector<goldencontinent::GoldenContinentPlacement>& table = goldencontinent::goldenContinentPlacements();
    size_t altarFirst = 0;
    for (const goldencontinent::GoldenContinentPlacement& p : table) {
        if (p.kind == K::SunAltar) {
            break;
        }
        altarFirst += kCapsulesPerPlacement[static_cast<uint32_t>(p.kind)];
    }
    for (size_t k = 0; k < 11; ++k) {
        const Collider& c = state.colliders[altarFirst + k];
        EXPECT_NEAR(c.radius, 7.9f / 11.0f, 1e-5f);
        EXPECT_NEAR(c.halfSegment.x, 7.9f - 7.9f / 11.0f, 1e-4f);
        EXPECT_EQ(c.halfSegment.z, 0.0f);
        EXPECT_NEAR(c.center.x, 0.0f, 1e-5f);
        EXPECT_NEAR(c.center.z, -7.9f + (2.0f * k + 1.0f) * 7.9f / 11.0f, 1e-4f);
    }

    // The last ten capsules are the posts, in table order: the ruined gate's two pillars, then the two
    // palisade gates' towers (two strips each).
    const Collider* post = &state.colliders[kTownCapsules - 10];
    // The ruined gate at (114, 100), turned by π: pillars 2.7 m either side of the passage.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(post[i].center.x, i == 0 ? 116.7f : 111.3f, 1e-4f);
        EXPECT_NEAR(post[i].center.z, 100.0f, 1e-4f);
        EXPECT_NEAR(post[i].radius, 0.65f, 1e-6f);
        EXPECT_NEAR(post[i].halfSegment.x, 0.0f, 1e-6f);
    }
    // The palisade gate of the +z wall at (−114, −87) and of the +x wall at (−87, −114): nothing in the
    // 5.1 m passage.
    for (int i = 2; i < 6; ++i) {
        EXPECT_GE(std::fabs(post[i].center.x + 114.0f), 2.55f + 0.6f - 1e-4f) << i;
        EXPECT_NEAR(post[i].center.z, -87.0f, 0.61f) << i;
        EXPECT_NEAR(post[i].radius, 0.6f, 1e-6f) << i;
    }
    for (int i = 6; i < 10; ++i) {
        EXPECT_GE(std::fabs(post[i].center.z + 114.0f), 2.55f + 0.6f - 1e-4f) << i;
        EXPECT_NEAR(post[i].center.x, -87.0f, 0.61f) << i;
        EXPECT_NEAR(post[i].radius, 0.6f, 1e-6f) << i;
    }
}

using test::TownSpawnerTest;

INSTANTIATE_TEST_SUITE_P(
    Town, TownSpawnerTest,
    ::testing::Values(test::TownSpawnerRow{
        .name = "GoldenContinentHighlands",
        .catalog = goldencontinent::goldenContinentAssetCatalog(),
        .spawn = spawnGoldenContinentHighlands,
        .spawnLogPrefix = "spawnGoldenContinentHighlands: ",
        .spawnLine = kSpawnLine,
        .batches = kTownChunkEntities,
        .colliders = kTownCapsules,
        .ringCapsules = 0,
        .footprintCapsules =
            test::capsulesOfTable(goldencontinent::goldenContinentPlacements(), kCapsulesPerPlacement),
        .missingModel = "assets/models/golden_continent/gold_sun_altar.glb",
        .batchesOfMissingModel = 1, // the one altar cell
        .firstCapsuleRadiusWithoutMissingModel = std::nullopt,
    }),
    test::townSpawnerRowName);

} // namespace
} // namespace vendrel::quoravel
