#include "game/world/storm/StormHarborTownSpawner.h"

#include "game/world/storm/StormTownAssetCatalog.h"
#include "game/world/storm/StormTownPlacements.h"

#include <array>
#include <cstdint>
#include <span>

namespace vendrel::quoravel {

namespace {

using stormtown::StormTownAssetKind;

constexpr std::array<uint32_t, 2> kOverlayKinds{
    static_cast<uint32_t>(StormTownAssetKind::HarborSegment),
    static_cast<uint32_t>(StormTownAssetKind::CobbleLaneTile),
};

constexpr std::array<uint32_t, 4> kSeawallKinds{
    static_cast<uint32_t>(StormTownAssetKind::SeawallSegment),
    static_cast<uint32_t>(StormTownAssetKind::SeawallCornerBastion),
    static_cast<uint32_t>(StormTownAssetKind::SeawallGate),
    static_cast<uint32_t>(StormTownAssetKind::HarborSeaGate),
};

} // namespace

detail::KitTownDescription detail::stormHarborTownKitTown()
{
    KitTownDescription town;
    town.spawnerName = "spawnStormHarborTown";
    town.catalog = stormtown::stormTownAssetCatalog();
    town.overlayKinds = kOverlayKinds;
    town.ring = &stormtown::kStormTownSeawallRing;
    town.ringKinds = kSeawallKinds;
    return town;
}

void spawnStormHarborTown(GameContext& context, GameplayState& state)
{
    detail::spawnKitTown(context, state, detail::stormHarborTownKitTown(),
                         std::span<const stormtown::StormTownPlacement>(stormtown::stormTownPlacements()));
}

} // namespace vendrel::quoravel
