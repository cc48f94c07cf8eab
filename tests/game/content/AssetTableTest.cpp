// The asset table lists what the game's readers read, once each.
#include "game/content/AssetTable.h"

#include "game/sfx/SfxCue.h"
#include "game/spawn/CharacterClips.h"
#include "game/world/TownThemes.h"
#include "game/world/storm/StormTownAssetCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace vendrel::quoravel::content {
namespace {

// Searches the table linearly for an exact path match and returns a pointer to that row, or null
// when no row has the path.
const AssetRow* find(const std::string& path)
{
    const std::vector<AssetRow>& table = gameAssetTable();
    const auto it = std::find_if(table.begin(), table.end(), [&](const AssetRow& row) { return row.path == path; });
    return it == table.end() ? nullptr : &*it;
}

TEST(AssetTableTest, ListsEveryPathOnceUnderTheAssetsFolder)
{
    std::set<std::string> seen;
    for (const AssetRow& row : gameAssetTable()) {
        // rfind with position 0 can only match at the start, so this checks that the path begins
        // with assets/.
        EXPECT_EQ(row.path.rfind("assets/", 0), 0u) << row.path;
        // insert's second member is false when the path is already in the set, which is how a
        // repeated row shows up.
        EXPECT_TRUE(seen.insert(row.path).second) << "listed twice: " << row.path;
    }
    // A floor on the table's size, so a table that lost most of its rows does not pass.
    EXPECT_GT(seen.size(), 550u);
}

TEST(AssetTableTest, CountsOfTheListsTheGameReads)
{
    // operator[] starts a missing kind at 0, so a kind with no rows reads as zero and fails its
    // count.
    std::map<AssetKind, size_t> counts;
    for (const AssetRow& row : gameAssetTable()) {
        ++counts[row.kind];
    }
    EXPECT_EQ(counts[AssetKind::BackdropFrame], 135u);
    // Tied to the cue enumeration's count, so adding a cue without a file row fails here.
    EXPECT_EQ(counts[AssetKind::SoundCue], sfx::kSfxCueCount);
    EXPECT_EQ(counts[AssetKind::SoundLoop], 1u);
    EXPECT_EQ(counts[AssetKind::MusicTrack], 2u);
    EXPECT_EQ(counts[AssetKind::PlayerSkin], 1u);
    EXPECT_EQ(counts[AssetKind::PlayerClip], 7u); // "run" is the skin file's own clip
    EXPECT_EQ(counts[AssetKind::NpcRig], 3u);
    EXPECT_EQ(counts[AssetKind::AnimalRig], 5u);
    EXPECT_EQ(counts[AssetKind::IconAtlas], 1u);
    EXPECT_EQ(counts[AssetKind::IconMesh], 5u);
}

TEST(AssetTableTest, TownModelsCarryTheirCatalogFootprint)
{
    // The catalog is indexed by the enum value cast to uint32_t.
    const mekongtown::MekongTownAssetSpec& pier =
        stormtown::stormTownAssetCatalog()[uint32_t(stormtown::StormTownAssetKind::BreakwaterPier)];
    const AssetRow* row = find(pier.modelPath);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->kind, AssetKind::TownModel);
    // The row carries the catalog's footprint: z runs from -1.4 to 12.98 and the height is 4.43.
    EXPECT_FLOAT_EQ(row->minZ, -1.4f);
    EXPECT_FLOAT_EQ(row->maxZ, 12.98f);
    EXPECT_FLOAT_EQ(row->height, 4.43f);
    EXPECT_EQ(row->group, "storm_town");

    // A model two towns share is listed once, under the first town that names it.
    const AssetRow* poles = find("assets/models/golden_sand_village/gsand_net_drying_poles.glb");
    ASSERT_NE(poles, nullptr);
    EXPECT_EQ(poles->group, "golden_sand_village");
}

TEST(AssetTableTest, ThemesAndRecipesBringTheirTexturesAndTiles)
{
    // Every texture path the theme names, including the paved ground's normal map, must have its
    // own row.
    const TownTheme& theme = themeForTown(shared::TownId::CoconutGroveTown);
    for (const char* path : {theme.groundDiffusePath, theme.rockArmPath, theme.skyTexturePath,
                             theme.pavedGround.normalPath}) {
        ASSERT_NE(find(path), nullptr) << path;
    }
    EXPECT_EQ(find(theme.rockArmPath)->kind, AssetKind::RoughnessTexture);

    const AssetRow* tile = find("assets/models/ground_cover/storm_town/wet_basalt_setts_b.glb");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->kind, AssetKind::GroundCoverTile);
    EXPECT_FLOAT_EQ(tile->height, 0.08f);
    // The tile's width is maxX minus minX, 8 units here.
    EXPECT_FLOAT_EQ(tile->maxX - tile->minX, 8.0f);
    EXPECT_EQ(tile->index, 1u);
}

TEST(AssetTableTest, LootDropsCoverEveryKindAndTier)
{
    EXPECT_NE(find("assets/models/loot_drops/equip_sword_white.glb"), nullptr);
    EXPECT_NE(find("assets/models/loot_drops/equip_jade_pendant_gold.glb"), nullptr);
    EXPECT_NE(find("assets/models/loot_drops/loot_pouch.glb"), nullptr);
    EXPECT_NE(find("assets/models/loot_drops/res_leaf.glb"), nullptr);
    const std::vector<AssetRow>& table = gameAssetTable();
    // Exactly 30 rows fall in the equipment group.
    EXPECT_EQ(std::count_if(table.begin(), table.end(),
                            [](const AssetRow& row) { return row.group == "equipment"; }),
              30);
    // Every player clip file in kPlayerClips must have a row.
    for (const PlayerClipFile& clip : kPlayerClips) {
        EXPECT_NE(find(clip.path), nullptr) << clip.path;
    }
}

} // namespace
} // namespace vendrel::quoravel::content
