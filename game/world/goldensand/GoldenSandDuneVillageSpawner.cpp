#include "game/world/goldensand/GoldenSandDuneVillageSpawner.h"

#include "game/world/TownKitSpawner.h"
#include "game/world/goldensand/GoldenSandVillageAssetCatalog.h"
#include "game/world/goldensand/GoldenSandVillagePlacements.h"

#include <array>
#include <cstdint>
#include <span>

namespace vendrel::quoravel {

namespace {

using goldensandvillage::GoldenSandVillageAssetKind;

constexpr std::array<uint32_t, 3> kOverlayKinds{
    static_cast<uint32_t>(GoldenSandVillageAssetKind::LagoonSegment),
    static_cast<uint32_t>(GoldenSandVillageAssetKind::SaltPan),
    static_cast<uint32_t>(GoldenSandVillageAssetKind::SandLaneTile),
};

constexpr std::array<uint32_t, 4> kRingKinds{
    static_cast<uint32_t>(GoldenSandVillageAssetKind::CasuarinaWindbreak),
    static_cast<uint32_t>(GoldenSandVillageAssetKind::DuneCorner),
    static_cast<uint32_t>(GoldenSandVillageAssetKind::VillageGate),
    static_cast<uint32_t>(GoldenSandVillageAssetKind::LagoonMouthWeir),
};

} // namespace

void spawnGoldenSandDuneVillage(GameContext& context, GameplayState& state)
{
    detail::KitTownDescription town;
    town.spawnerName = "spawnGoldenSandDuneVillage";
    town.catalog = goldensandvillage::goldenSandVillageAssetCatalog();
    town.overlayKinds = kOverlayKinds;
    town.ring = &goldensandvillage::kGoldenSandVillageRing;
    town.ringKinds = kRingKinds;
    detail::spawnKitTown(context, state, town,
                         std::span<const goldensandvillage::GoldenSandVillagePlacement>(
                             goldensandvillage::goldenSandVillagePlacements()));
}

} // namespace vendrel::quoravel
