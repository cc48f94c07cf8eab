/*
 * Spawns the highlands by filling a KitTownDescription with this town's catalog, ground-overlay
 * kinds and a gate-post lookup, then passing it with the placement table to detail::spawnKitTown,
 * which turns the table into batches and colliders.
 */
#include "game/world/golden/GoldenContinentHighlandsSpawner.h"

#include "game/world/TownKitSpawner.h"
#include "game/world/golden/GoldenContinentAssetCatalog.h"
#include "game/world/golden/GoldenContinentPlacements.h"

#include <array>
#include <span>

namespace vendrel::quoravel {

namespace {

using goldencontinent::GoldenContinentAssetKind;
using mekongtown::LocalFootprintRectangle;

std::span<const LocalFootprintRectangle> postRectanglesOf(uint32_t kind)
{
    // The kind arrives as its catalog index. Only the two collider-mode-0 gate kinds have post
    // tables, so every other index, including one of 32 or more, gets an empty span.
    switch (static_cast<GoldenContinentAssetKind>(kind)) {
    case GoldenContinentAssetKind::PalisadeGate:
        return goldencontinent::kPalisadeGateTowerPosts;
    case GoldenContinentAssetKind::RuinedGate:
        return goldencontinent::kRuinedGatePillarPosts;
    default:
        return {};
    }
}

} // namespace

void spawnGoldenContinentHighlands(GameContext& context, GameplayState& state)
{
    detail::KitTownDescription town;
    town.spawnerName = "spawnGoldenContinentHighlands";
    town.catalog = goldencontinent::goldenContinentAssetCatalog();
    town.overlayKinds = goldencontinent::kGoldenContinentGroundOverlayKinds;
    // The lookup goes in as a function, so posts are chosen per kind rather than per placement.
    town.postRectangles = postRectanglesOf;
    detail::spawnKitTown(context, state, town,
                         std::span<const goldencontinent::GoldenContinentPlacement>(
                             goldencontinent::goldenContinentPlacements()));
}

} // namespace vendrel::quoravel
