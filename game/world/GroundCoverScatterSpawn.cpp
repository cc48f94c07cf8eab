/*
 * Builds the list of ground quads that ground-cover scatter must keep clear of, and spawns the
 * scatter for one town. groundScatterBlockedQuads checks the theme's content flags in a fixed
 * order. For each flag that is set, it runs one shared template over that content's placement
 * table, keeps only the listed flat kinds and turns each into a world footprint through its
 * catalog entry. spawnTownGroundCoverScatter passes those quads and the recipe's colour field to
 * tile planning, groups the planned tiles by mesh, and hands each group to the kind-batch spawner
 * with the town chunk cell size and the draw distance of that group's surface.
 */
#include "game/world/GroundCoverScatterSpawn.h"

#include "engine/core/Logger.h"
#include "game/state/GameplayState.h"
#include "game/world/PlacementChunks.h"
#include "game/world/TownColliderPlanning.h"
#include "game/world/TownKitBatches.h"
#include "game/world/bluedragon/BlueDragonAssetCatalog.h"
#include "game/world/bluedragon/BlueDragonPlacements.h"
#include "game/world/golden/GoldenContinentAssetCatalog.h"
#include "game/world/golden/GoldenContinentPlacements.h"
#include "game/world/goldensand/GoldenSandVillageAssetCatalog.h"
#include "game/world/goldensand/GoldenSandVillagePlacements.h"
#include "game/world/mist/MistVillageAssetCatalog.h"
#include "game/world/mist/MistVillagePlacements.h"
#include "game/world/storm/StormTownAssetCatalog.h"
#include "game/world/storm/StormTownPlacements.h"
#include "game/world/whitestone/WhiteStoneTownAssetCatalog.h"
#include "game/world/whitestone/WhiteStoneTownPlacements.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace vendrel::quoravel::groundcover {

namespace {

// Appends the footprint quad of every placement of `table` whose kind is one of `kinds`.
template <typename Placement, typename Catalog, typename Kind>
void appendBlockedQuads(const std::vector<Placement>& table, const Catalog& catalog, std::initializer_list<Kind> kinds,
                        std::vector<GroundScatterBlockedQuad>& quads)
{
    // Each entry's kind is found by a linear search of the short kinds list. Placements of any
    // other kind add nothing, so an empty table or an empty kinds list appends no quads.
    for (const Placement& entry : table) {
        if (std::find(kinds.begin(), kinds.end(), entry.kind) != kinds.end()) {
            // The kind's numeric value indexes the catalog, so each catalog must be ordered by its
            // kind enum. The catalog footprint is then laid into the world by the entry's own
            // placement.
            quads.push_back(mekongtown::worldFootprintCorners(catalog[static_cast<uint32_t>(entry.kind)].footprint,
                                                              entry.placement));
        }
    }
}

} // namespace

std::vector<GroundScatterBlockedQuad> groundScatterBlockedQuads(const TownTheme& theme)
{
    // Quads from several contents accumulate in one list, in the order the flag checks below run.
    std::vector<GroundScatterBlockedQuad> quads;
    if (theme.hasWhiteStoneMarbleTown) {
        using K = whitestonetown::WhiteStoneTownAssetKind;
        appendBlockedQuads(whitestonetown::whiteStoneTownPlacements(), whitestonetown::whiteStoneTownAssetCatalog(),
                           {K::HalfMoonPond, K::FlagstoneAvenueTile}, quads);
    }
    if (theme.hasStormHarborTown) {
        using K = stormtown::StormTownAssetKind;
        appendBlockedQuads(stormtown::stormTownPlacements(), stormtown::stormTownAssetCatalog(),
                           {K::HarborSegment, K::CobbleLaneTile}, quads);
    }
    if (theme.hasGoldenSandDuneVillage) {
        using K = goldensandvillage::GoldenSandVillageAssetKind;
        appendBlockedQuads(goldensandvillage::goldenSandVillagePlacements(),
                           goldensandvillage::goldenSandVillageAssetCatalog(),
                           {K::LagoonSegment, K::SaltPan, K::SandLaneTile}, quads);
    }
    if (theme.hasMistRiversideVillage) {
        using K = mistvillage::MistVillageAssetKind;
        appendBlockedQuads(mistvillage::mistVillagePlacements(), mistvillage::mistVillageAssetCatalog(),
                           {K::CreekSegment, K::DirtRoadTile}, quads);
    }
    if (theme.hasBlueDragonJungleKarst) {
        using K = bluedragon::BlueDragonAssetKind;
        appendBlockedQuads(bluedragon::blueDragonPlacements(), bluedragon::blueDragonAssetCatalog(),
                           {K::WaterfallPool, K::PlankBoardwalk, K::LotusPond, K::TeaTerrace, K::FlagstoneRoadTile},
                           quads);
    }
    // Each flag is checked on its own, so a theme with several contents set blocks the flat pieces
    // of all of them.
    if (theme.hasGoldenContinentHighlands) {
        using K = goldencontinent::GoldenContinentAssetKind;
        appendBlockedQuads(goldencontinent::goldenContinentPlacements(),
                           goldencontinent::goldenContinentAssetCatalog(),
                           {K::RipeRiceField, K::RailTrackTile, K::LateriteRoadTile}, quads);
    }
    return quads;
}

void spawnTownGroundCoverScatter(GameContext& context, GameplayState& state, const TownTheme& theme)
{
    // A theme without a recipe spawns nothing and writes no log line.
    const GroundCoverRecipe* recipe = theme.groundCoverRecipe;
    if (recipe == nullptr) {
        return;
    }
    // The colour field is built from the recipe and only needs to live through the planning call
    // below. The blocked quads are recomputed from the theme on each spawn.
    const GroundCoverColorField field(*recipe);
    const std::vector<GroundScatterTilePlacement> tiles =
        planGroundScatterTiles(field, *recipe, kGroundScatterExtent, groundScatterBlockedQuads(theme));
    // There is one batch spawn per mesh group. Each group gets its own layout because the draw
    // distance comes from the group's surface, found by indexing recipe->surfaces with
    // surfaceIndex.
    for (const GroundScatterTileGroup& group : groupGroundScatterTilesByMesh(*recipe, tiles)) {
        detail::KindBatchLayout layout;
        // The cells match the 32 m chunk size used by the other town batches, so ground cover
        // culls on the same grid.
        layout.cellSize = mekongtown::kTownChunkCellSize;
        layout.maxDrawDistance = recipe->surfaces[group.surfaceIndex].drawDistance;
        detail::spawnKindBatches(context, state, group.spec, group.placements, layout);
    }
    // The logged count is the number of planned tiles before grouping. A null slug prints as empty
    // text.
    core::Logger::log(core::LogLevel::Info, "spawnTownGroundCoverScatter: town=" +
                                                std::string(theme.slug != nullptr ? theme.slug : "") +
                                                " tiles=" + std::to_string(tiles.size()));
}

} // namespace vendrel::quoravel::groundcover
