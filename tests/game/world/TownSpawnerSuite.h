#pragma once

// The checks every town's spawner goes through, written once. The cases are defined here, so one file of
// a test executable includes this and instantiates TownSpawnerTest with its town's row.

#include "game/world/GroundSurfaceHeight.h"
#include "tests/game/world/TownContentSpawnTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace vendrel::test {

struct TownSpawnerRow {
    const char* name = "";
    std::span<const quoravel::mekongtown::MekongTownAssetSpec> catalog;
    void (*spawn)(quoravel::GameContext&, quoravel::GameplayState&) = nullptr;
    const char* spawnLogPrefix = ""; // "spawnX: ", logged exactly once
    const char* spawnLine = "";      // the whole count line
    size_t batches = 0;
    size_t colliders = 0;
    size_t ringCapsules = 0;      // capsules that precede or join the footprints' (walls, posts)
    size_t footprintCapsules = 0; // what the placement table adds
    const char* missingModel = "";
    size_t batchesOfMissingModel = 0; // batches that draw nothing up close once the model is gone
    std::optional<float> firstCapsuleRadiusWithoutMissingModel; // the missing kind still blocks first
};

// gtest prints the town's name instead of the row's bytes.
inline void PrintTo(const TownSpawnerRow& row, std::ostream* os)
{
    *os << row.name;
}

inline std::string townSpawnerRowName(const ::testing::TestParamInfo<TownSpawnerRow>& info)
{
    return info.param.name;
}

class TownSpawnerTest : public TownContentSpawnTest, public ::testing::WithParamInterface<TownSpawnerRow> {
protected:
    TownSpawnerTest() : TownContentSpawnTest(GetParam().catalog)
    {
        const std::vector<uint8_t> glb = triangleGlb();
        for (const quoravel::mekongtown::MekongTownAssetSpec& spec : GetParam().catalog) {
            if (spec.lodModelPath != nullptr) {
                scratch.writeText(spec.lodModelPath, std::string(glb.begin(), glb.end()));
            }
        }
    }
};

TEST_P(TownSpawnerTest, SpawnsOneBatchPerKindAndCellAndLogsItsCounts)
{
    const TownSpawnerRow& town = GetParam();
    state.colliders.push_back({}); // colliders of earlier spawns stay first
    LogCapture log;
    town.spawn(context, state);

    EXPECT_EQ(state.townEntities.size(), town.batches);
    ASSERT_EQ(state.colliders.size(), 1 + town.colliders);
    EXPECT_TRUE(loggedWholeLine(log, town.spawnLine));
    EXPECT_EQ(log.count(town.spawnLogPrefix), 1);
    EXPECT_FALSE(log.hasWarn(""));

    EXPECT_EQ(town.ringCapsules + town.footprintCapsules, town.colliders);
    expectTownCollidersOnTheGround(state.colliders, 1, quoravel::config::kGroundSurfaceY);
}

TEST_P(TownSpawnerTest, TwoSpawnsBuildTheSameTown)
{
    GetParam().spawn(context, state);
    quoravel::GameplayState again;
    GetParam().spawn(context, again);
    expectSameTown(again, state);
}

TEST_P(TownSpawnerTest, KindWithoutItsModelKeepsEmptyBatchesAndItsColliders)
{
    const TownSpawnerRow& town = GetParam();
    std::filesystem::remove(scratch.root / town.missingModel);
    LogCapture log;
    town.spawn(context, state);
    EXPECT_FALSE(log.hasWarn("spawnVillageKindBatches"));
    EXPECT_FALSE(log.hasWarn("spawnKindBatches"));
    ASSERT_EQ(state.townEntities.size(), town.batches);
    size_t empty = 0;
    for (uint32_t entity : state.townEntities) {
        empty += registry.getComponent<ecs::InstancedVegetationBatch>(entity).lods[0].vertexBuffer == nullptr;
    }
    EXPECT_EQ(empty, town.batchesOfMissingModel);
    ASSERT_EQ(state.colliders.size(), town.colliders);
    if (town.firstCapsuleRadiusWithoutMissingModel) {
        EXPECT_NEAR(state.colliders[0].radius, *town.firstCapsuleRadiusWithoutMissingModel, 1e-5f);
    }
    EXPECT_TRUE(loggedWholeLine(log, town.spawnLine));
}

} // namespace vendrel::test
