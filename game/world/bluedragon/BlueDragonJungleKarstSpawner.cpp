#include "game/world/bluedragon/BlueDragonJungleKarstSpawner.h"

#include "engine/core/Logger.h"
#include "game/state/GameplayState.h"
#include "game/world/GroundSurfaceHeight.h"
#include "game/world/TownColliderPlanning.h"
#include "game/world/TownKitBatches.h"
#include "game/world/bluedragon/BlueDragonAssetCatalog.h"
#include "game/world/bluedragon/BlueDragonPlacements.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace vendrel::quoravel {

namespace {

using bluedragon::BlueDragonAssetKind;
using mekongtown::LocalFootprintRectangle;

std::span<const LocalFootprintRectangle> postRectanglesOf(BlueDragonAssetKind kind)
{
    switch (kind) {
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

void appendCapsules(std::vector<Collider>& out, const LocalFootprintRectangle& rect,
                    const mekongtown::WorldPlacement& placement)
{
    const std::vector<Collider> capsules =
        mekongtown::planRectangularFootprintColliders(rect, placement, config::kGroundSurfaceY);
    out.insert(out.end(), capsules.begin(), capsules.end());
}

} // namespace

void spawnBlueDragonJungleKarst(GameContext& context, GameplayState& state)
{
    const std::vector<bluedragon::BlueDragonPlacement>& table = bluedragon::blueDragonPlacements();
    const bluedragon::BlueDragonAssetCatalog& catalog = bluedragon::blueDragonAssetCatalog();

    std::array<std::vector<mekongtown::WorldPlacement>, bluedragon::kBlueDragonAssetKindCount> byKind;
    for (const bluedragon::BlueDragonPlacement& entry : table) {
        byKind[static_cast<uint32_t>(entry.kind)].push_back(entry.placement);
    }
    for (uint32_t kind = 0; kind < bluedragon::kBlueDragonAssetKindCount; ++kind) {
        if (byKind[kind].empty()) {
            continue;
        }
        const bool overlay = bluedragon::isBlueDragonGroundOverlay(static_cast<BlueDragonAssetKind>(kind));
        detail::spawnVillageKindBatches(context, state, catalog[kind], byKind[kind], overlay);
    }

    // Colliders follow the catalog, not the models, so an undrawn kind still blocks the same ground.
    std::vector<Collider> colliders;
    for (const bluedragon::BlueDragonPlacement& entry : table) {
        const mekongtown::MekongTownAssetSpec& spec = catalog[static_cast<uint32_t>(entry.kind)];
        if (spec.colliderMode != 0) {
            appendCapsules(colliders, spec.footprint, entry.placement);
        }
    }
    for (const bluedragon::BlueDragonPlacement& entry : table) {
        for (const LocalFootprintRectangle& post : postRectanglesOf(entry.kind)) {
            appendCapsules(colliders, post, entry.placement);
        }
    }
    state.colliders.insert(state.colliders.end(), colliders.begin(), colliders.end());

    core::Logger::log(core::LogLevel::Info, "spawnBlueDragonJungleKarst: placements=" + std::to_string(table.size()) +
                                                " colliders=" + std::to_string(colliders.size()));
}

} // namespace vendrel::quoravel
