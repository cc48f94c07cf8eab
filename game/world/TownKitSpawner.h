#pragma once

// The common shape of a town spawner built on the kit: the placement table is sorted into one bucket
// per kind (table order kept), every kind is spawned as batches in kind order, then the colliders are
// planned (the perimeter ring's four walls first, then each placement's capsules in table order, then
// each placement's post rectangles in table order) and appended to the town's collider list, and one
// INFO line reports the counts.

#include "game/render/GameContext.h"
#include "game/world/TownAssetSpec.h"
#include "game/world/TownColliderPlanning.h"
#include "game/world/TownPlacement.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vendrel::quoravel {

struct GameplayState;

namespace detail {

using CompoundRectanglesFunction = std::span<const mekongtown::LocalFootprintRectangle> (*)(uint32_t kind);

struct KitTownDescription {
    const char* spawnerName = "";                           // starts the log line
    std::span<const mekongtown::MekongTownAssetSpec> catalog; // indexed by kind
    std::span<const uint32_t> overlayKinds; // flat kinds lying on the ground, lifted by 0.01 m
    const village::VillagePerimeterRing* ring = nullptr; // null: no perimeter wall
    std::span<const uint32_t> ringKinds; // wall kinds the ring covers: no capsules of their own
    CompoundRectanglesFunction compoundRectangles = nullptr; // the rectangles of mode-3 kinds
    // Gate-like kinds (collider mode 0) whose posts alone get capsules, in a pass after all footprints.
    CompoundRectanglesFunction postRectangles = nullptr;
};

struct KitTownResult {
    size_t entities = 0;
    size_t colliders = 0;
};

// Spawns the town's kit assets into `state` (townEntities, colliders). A placement of a kind outside the
// catalog is left out; a kind whose model cannot be loaded is not drawn but keeps its capsules, so the
// town plays the same. Logs one line, "<spawnerName>: placements=N colliders=M", at INFO.
KitTownResult spawnKitTown(GameContext& context, GameplayState& state, const KitTownDescription& town,
                           std::span<const mekongtown::MekongTownPlacement> placements);

// The same for a table of a town's own kind enumeration.
template <typename Kind>
KitTownResult spawnKitTown(GameContext& context, GameplayState& state, const KitTownDescription& town,
                           std::span<const village::VillagePlacement<Kind>> placements)
{
    std::vector<mekongtown::MekongTownPlacement> table;
    table.reserve(placements.size());
    for (const village::VillagePlacement<Kind>& entry : placements) {
        table.push_back({static_cast<uint32_t>(entry.kind), entry.placement});
    }
    return spawnKitTown(context, state, town, std::span<const mekongtown::MekongTownPlacement>(table));
}

} // namespace detail

} // namespace vendrel::quoravel
