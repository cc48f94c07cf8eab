/*
 * Spawns the Blue Dragon town by filling a detail::KitTownDescription with the catalog, the
 * ground-overlay kind list and a post-rectangle lookup. It then hands that description and the
 * whole placement table to the shared detail::spawnKitTown.
 */
#include "game/world/bluedragon/BlueDragonJungleKarstSpawner.h"

#include "game/world/TownKitSpawner.h"
#include "game/world/bluedragon/BlueDragonAssetCatalog.h"
#include "game/world/bluedragon/BlueDragonPlacements.h"

#include <array>
#include <span>

namespace vendrel::quoravel {

namespace {

using bluedragon::BlueDragonAssetKind;
using mekongtown::LocalFootprintRectangle;

// Maps a raw kind value to its post rectangles: the gatehouse, triple gate and rib arch get their
// constant tables, and every other kind gets an empty span. The spans view constexpr arrays, so
// they stay valid after return.
std::span<const LocalFootprintRectangle> postRectanglesOf(uint32_t kind)
{
    switch (static_cast<BlueDragonAssetKind>(kind)) {
    case BlueDragonAssetKind::FortressGatehouse:
        return bluedragon::kGatehouseTowerPosts;
    case BlueDragonAssetKind::TripleGate:
        return bluedragon::kTripleGatePillarPosts;
    case BlueDragonAssetKind::RibArch:
        return bluedragon::kRibArchFootRows;
    default:
        return {};
    }
}

} // namespace

void spawnBlueDragonJungleKarst(GameContext& context, GameplayState& state)
{
    detail::KitTownDescription town;
    // Matches the prefix of the INFO line the spawner's header documents.
    town.spawnerName = "spawnBlueDragonJungleKarst";
    town.catalog = bluedragon::blueDragonAssetCatalog();
    town.overlayKinds = bluedragon::kBlueDragonGroundOverlayKinds;
    // A plain function, so the shared spawner can ask any kind for posts; an empty span means the
    // kind has none.
    town.postRectangles = postRectanglesOf;
    detail::spawnKitTown(context, state, town,
                         std::span<const bluedragon::BlueDragonPlacement>(bluedragon::blueDragonPlacements()));
}

} // namespace vendrel::quoravel
