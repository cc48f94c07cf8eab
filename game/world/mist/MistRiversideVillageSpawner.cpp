#include "game/world/mist/MistRiversideVillageSpawner.h"

#include "game/world/mist/MistVillageAssetCatalog.h"
#include "game/world/mist/MistVillagePlacements.h"

#include <array>
#include <span>

namespace vendrel::quoravel {

namespace {

using mistvillage::MistVillageAssetKind;

constexpr std::array<uint32_t, 2> kOverlayKinds{
    static_cast<uint32_t>(MistVillageAssetKind::CreekSegment),
    static_cast<uint32_t>(MistVillageAssetKind::DirtRoadTile),
};

constexpr std::array<uint32_t, 4> kEnclosureKinds{
    static_cast<uint32_t>(MistVillageAssetKind::BambooPalisade),
    static_cast<uint32_t>(MistVillageAssetKind::BambooThicketCorner),
    static_cast<uint32_t>(MistVillageAssetKind::VillageGate),
    static_cast<uint32_t>(MistVillageAssetKind::CreekStakeBarrier),
};

} // namespace

detail::KitTownDescription detail::mistRiversideVillageKitTown()
{
    KitTownDescription town;
    town.spawnerName = "spawnMistRiversideVillage";
    town.catalog = mistvillage::mistVillageAssetCatalog();
    town.overlayKinds = kOverlayKinds;
    town.ring = &mistvillage::kMistVillageEnclosure;
    town.ringKinds = kEnclosureKinds;
    return town;
}

void spawnMistRiversideVillage(GameContext& context, GameplayState& state)
{
    detail::spawnKitTown(context, state, detail::mistRiversideVillageKitTown(),
                         std::span<const mistvillage::MistVillagePlacement>(mistvillage::mistVillagePlacements()));
}

} // namespace vendrel::quoravel
