#include "game/world/whitestone/WhiteStoneMarbleTownSpawner.h"

#include "game/world/TownKitSpawner.h"
#include "game/world/whitestone/WhiteStoneTownAssetCatalog.h"
#include "game/world/whitestone/WhiteStoneTownPlacements.h"

#include <array>
#include <span>

namespace vendrel::quoravel {

namespace {

using whitestonetown::WhiteStoneTownAssetKind;

constexpr std::array<uint32_t, 2> kOverlayKinds{
    static_cast<uint32_t>(WhiteStoneTownAssetKind::HalfMoonPond),
    static_cast<uint32_t>(WhiteStoneTownAssetKind::FlagstoneAvenueTile),
};

constexpr std::array<uint32_t, 3> kRampartKinds{
    static_cast<uint32_t>(WhiteStoneTownAssetKind::RampartSegment),
    static_cast<uint32_t>(WhiteStoneTownAssetKind::RampartCornerTower),
    static_cast<uint32_t>(WhiteStoneTownAssetKind::VaultedGate),
};

} // namespace

void spawnWhiteStoneMarbleTown(GameContext& context, GameplayState& state)
{
    detail::KitTownDescription town;
    town.spawnerName = "spawnWhiteStoneMarbleTown";
    town.catalog = whitestonetown::whiteStoneTownAssetCatalog();
    town.overlayKinds = kOverlayKinds;
    town.ring = &whitestonetown::kWhiteStoneRampartRing;
    town.ringKinds = kRampartKinds;
    detail::spawnKitTown(context, state, town,
                         std::span<const whitestonetown::WhiteStoneTownPlacement>(
                             whitestonetown::whiteStoneTownPlacements()));
}

} // namespace vendrel::quoravel
