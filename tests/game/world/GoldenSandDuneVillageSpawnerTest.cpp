#include "game/world/goldensand/GoldenSandDuneVillageSpawner.h"

#include "game/world/GroundSurfaceHeight.h"
#include "game/world/goldensand/GoldenSandVillageAssetCatalog.h"
#include "game/world/goldensand/GoldenSandVillagePlacements.h"
#include "tests/game/world/TownContentSpawnTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vendrel::quoravel {
namespace {

using goldensandvillage::GoldenSandVillageAssetKind;
using goldensandvillage::GoldenSandVillagePlacement;
using K = GoldenSandVillageAssetKind;

constexpr size_t kRingCapsules = 4;
constexpr size_t kTownCapsules = 581;
constexpr const char* kSpawnLine = "[INFO] spawnGoldenSandDuneVillage: placements=443 colliders=581\n";

// The capsules one placement of each kind adds: the strips across its footprint's short side (0.75 m at
// most each), none for the walk-through shore kinds, the flat pieces, the scrub and the ring's own kinds.
constexpr size_t kCapsulesPerPlacement[28] = {5, 7, 5, 4, 7, 2, 2, 1, 2, 3, 2, 2, 2, 4,
                                              0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0};

// The batches the kit makes: one per kind and occupied 32 m cell.
size_t batchesOf(bool (*keep)(K))
{
    std::set<std::tuple<uint32_t, int, int>> cells;
    for (const GoldenSandVillagePlacement& p : goldensandvillage::goldenSandVillagePlacements()) {
        if (keep(p.kind)) {
            cells.insert({static_cast<uint32_t>(p.kind), static_cast<int>(std::floor(p.placement.x / 32.0f)),
                          static_cast<int>(std::floor(p.placement.z / 32.0f))});
        }
    }
    return cells.size();
}

bool anyKind(K)
{
    return true;
}

class GoldenSandSpawnTest : public test::TownContentSpawnTest {
protected:
    GoldenSandSpawnTest() : TownContentSpawnTest(goldensandvillage::goldenSandVillageAssetCatalog()) {}

    void removeModelsExcept(bool (*keep)(K))
    {
        for (uint32_t kind = 0; kind < goldensandvillage::kGoldenSandVillageAssetKindCount; ++kind) {
            if (!keep(static_cast<K>(kind))) {
                std::filesystem::remove(scratch.root /
                                        goldensandvillage::goldenSandVillageAssetCatalog()[kind].modelPath);
            }
        }
    }

    // Height of the first instance and the shadow flag of every batch entity the spawn created.
    std::vector<std::pair<float, bool>> batchHeightsAndShadows()
    {
        std::vector<std::pair<float, bool>> out;
        for (uint32_t entity : state.townEntities) {
            const ecs::InstancedVegetationBatch& batch = registry.getComponent<ecs::InstancedVegetationBatch>(entity);
            const auto* buffer = dynamic_cast<const rhi::RecordingBuffer*>(batch.instanceBuffer.get());
            if (buffer == nullptr || buffer->contents.size() < sizeof(core::Mat4)) {
                ADD_FAILURE() << "batch without instances";
                continue;
            }
            core::Mat4 first;
            std::memcpy(&first, buffer->contents.data(), sizeof(core::Mat4));
            out.push_back({first.at(1, 3), batch.castsShadow});
        }
        return out;
    }
};

TEST_F(GoldenSandSpawnTest, SpawnsOneBatchPerKindAndCellAndLogsItsCounts)
{
    state.colliders.push_back({}); // colliders of earlier spawns stay first
    test::LogCapture log;
    spawnGoldenSandDuneVillage(context, state);

    EXPECT_EQ(state.townEntities.size(), batchesOf(anyKind));
    ASSERT_EQ(state.colliders.size(), 1 + kTownCapsules);
    EXPECT_TRUE(test::loggedWholeLine(log, kSpawnLine));
    EXPECT_EQ(log.count("spawnGoldenSandDuneVillage: "), 1);
    EXPECT_FALSE(log.hasWarn(""));

    size_t footprints = 0;
    for (const GoldenSandVillagePlacement& p : goldensandvillage::goldenSandVillagePlacements()) {
        footprints += kCapsulesPerPlacement[static_cast<uint32_t>(p.kind)];
    }
    EXPECT_EQ(kRingCapsules + footprints, kTownCapsules);
    for (size_t i = 1; i < state.colliders.size(); ++i) {
        EXPECT_EQ(state.colliders[i].center.y, config::kGroundSurfaceY) << i;
        EXPECT_EQ(state.colliders[i].owner, 0u) << i;
    }
}

// The four walls come first, 109 m out, whatever pieces stand on them; then the footprints start with
// the first solid placement of the table, the first fisher cottage.
TEST_F(GoldenSandSpawnTest, RingWallsComeFirstThenTheFootprintsInTableOrder)
{
    spawnGoldenSandDuneVillage(context, state);
    ASSERT_EQ(state.colliders.size(), kTownCapsules);
    const float centers[4][2] = {{0, -109}, {0, 109}, {-109, 0}, {109, 0}};
    for (size_t i = 0; i < kRingCapsules; ++i) {
        const Collider& wall = state.colliders[i];
        EXPECT_EQ(wall.center.x, centers[i][0]) << i;
        EXPECT_EQ(wall.center.z, centers[i][1]) << i;
        EXPECT_EQ(wall.radius, 0.9f) << i;
        EXPECT_EQ(std::fabs(wall.halfSegment.x) + std::fabs(wall.halfSegment.z), 109.0f) << i;
    }

    // The first solid placements of the table are the beached junks: the lane, lagoon and boats give none.
    const Collider& junk = state.colliders[kRingCapsules];
    EXPECT_NEAR(junk.radius, 2.36f / 4.0f, 1e-5f);
    EXPECT_NEAR(junk.center.x, -84.0f, 1e-4f);
    EXPECT_NEAR(junk.center.z, -53.5f - 2.36f + 2.36f / 4.0f, 1e-4f);
    EXPECT_NEAR(junk.halfSegment.x, 6.5f - 2.36f / 4.0f, 1e-4f);
}

// With every other model missing, the batches left are those of the kinds kept; their first instance
// shows whether the kind was lifted, and the batch whether it casts shadows.
TEST_F(GoldenSandSpawnTest, LagoonSaltPansAndLanesLieOneCentimetreUpWithoutShadows)
{
    removeModelsExcept(goldensandvillage::isGoldenSandVillageGroundOverlay);
    spawnGoldenSandDuneVillage(context, state);
    EXPECT_EQ(state.townEntities.size(), batchesOf(goldensandvillage::isGoldenSandVillageGroundOverlay));
    const std::vector<std::pair<float, bool>> batches = batchHeightsAndShadows();
    ASSERT_FALSE(batches.empty());
    for (const auto& [y, shadows] : batches) {
        EXPECT_EQ(y, config::kGroundSurfaceY + 0.01f);
        EXPECT_FALSE(shadows);
    }
    EXPECT_EQ(state.colliders.size(), kTownCapsules);
}

TEST_F(GoldenSandSpawnTest, EverythingElseStandsOnTheGroundAndCastsShadows)
{
    removeModelsExcept([](K k) { return !goldensandvillage::isGoldenSandVillageGroundOverlay(k); });
    spawnGoldenSandDuneVillage(context, state);
    const std::vector<std::pair<float, bool>> batches = batchHeightsAndShadows();
    ASSERT_FALSE(batches.empty());
    for (const auto& [y, shadows] : batches) {
        EXPECT_EQ(y, config::kGroundSurfaceY);
        EXPECT_TRUE(shadows);
    }
}

TEST_F(GoldenSandSpawnTest, TwoSpawnsBuildTheSameVillage)
{
    spawnGoldenSandDuneVillage(context, state);
    GameplayState again;
    spawnGoldenSandDuneVillage(context, again);
    EXPECT_EQ(again.townEntities.size(), state.townEntities.size());
    ASSERT_EQ(again.colliders.size(), state.colliders.size());
    for (size_t i = 0; i < state.colliders.size(); ++i) {
        EXPECT_EQ(std::memcmp(&again.colliders[i], &state.colliders[i], sizeof(Collider)), 0) << i;
    }
}

// The coconut palm comes from the Mekong town's folder; without it the palms are not drawn, but they
// still block their trunks.
TEST_F(GoldenSandSpawnTest, KindWithoutItsModelIsNotDrawnButKeepsItsColliders)
{
    std::filesystem::remove(scratch.root / "assets/models/mekong_town/mekong_coconut_palm.glb");
    test::LogCapture log;
    spawnGoldenSandDuneVillage(context, state);
    EXPECT_TRUE(log.hasWarn("spawnVillageKindBatches: model 'assets/models/mekong_town/mekong_coconut_palm.glb'"));
    EXPECT_EQ(state.townEntities.size(),
              batchesOf(anyKind) - batchesOf([](K k) { return k == K::CoconutPalm; }));
    EXPECT_EQ(state.colliders.size(), kTownCapsules);
    EXPECT_TRUE(test::loggedWholeLine(log, kSpawnLine));
}

} // namespace
} // namespace vendrel::quoravel
