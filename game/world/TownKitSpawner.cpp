/*
 * Turns a town's placement table into kit batches and colliders. Placements are sorted by kind
 * into buckets that keep table order, and each non-empty bucket is spawned through
 * spawnVillageKindBatches in ascending kind order. Colliders are gathered in a local vector in
 * three stages (ring walls, per-placement capsules, post rectangles) and appended to
 * state.colliders in one insert. The result carries the entity and collider counts, and one INFO
 * line reports the placement and collider counts.
 */
#include "game/world/TownKitSpawner.h"

#include "engine/core/Logger.h"
#include "game/state/GameplayState.h"
#include "game/world/GroundSurfaceHeight.h"
#include "game/world/TownKitBatches.h"

#include <algorithm>
#include <string>

namespace vendrel::quoravel::detail {

namespace {

// Linear search over the span; an empty span never matches.
bool contains(std::span<const uint32_t> kinds, uint32_t kind)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

KitTownResult spawnKitTown(GameContext& context, GameplayState& state, const KitTownDescription& town,
                           std::span<const mekongtown::MekongTownPlacement> placements)
{
    // A null spawnerName gives an empty prefix, so the log line then starts with ": placements=".
    const std::string name = town.spawnerName != nullptr ? town.spawnerName : "";
    const size_t kindCount = town.catalog.size();
    // One bucket per catalog entry. With a catalog of 5, kinds 0..4 are bucketed and a placement
    // of kind 7 is skipped.
    std::vector<std::vector<mekongtown::WorldPlacement>> buckets(kindCount);
    for (size_t i = 0; i < placements.size(); ++i) {
        const uint32_t kind = placements[i].kind;
        if (kind >= kindCount) {
            continue; // the spawner's one line is its INFO summary; the shipped tables never get here
        }
        // push_back keeps the table order of placements within each kind.
        buckets[kind].push_back(placements[i].placement);
    }

    KitTownResult result;
    for (uint32_t kind = 0; kind < kindCount; ++kind) {
        // A kind with no placements spawns nothing and adds no entities.
        if (buckets[kind].empty()) {
            continue;
        }
        result.entities +=
            spawnVillageKindBatches(context, state, town.catalog[kind], buckets[kind], contains(town.overlayKinds, kind));
    }

    std::vector<Collider> colliders;
    if (town.ring != nullptr) {
        // Ring walls are planned first, so they lead this town's collider list.
        const std::vector<Collider> walls = village::planVillageRingColliders(*town.ring);
        colliders.insert(colliders.end(), walls.begin(), walls.end());
    }
    for (const mekongtown::MekongTownPlacement& entry : placements) {
        // Colliders follow the catalog, not the model: a building whose model failed to load still
        // blocks its footprint, so the town plays the same while it is not drawn.
        if (entry.kind >= kindCount) {
            continue;
        }
        const mekongtown::MekongTownAssetSpec& spec = town.catalog[entry.kind];
        // Mode 0 kinds get no footprint capsules. When a ring exists, the kinds it covers are
        // skipped so their walls are not planned twice; without a ring, ringKinds is ignored.
        if (spec.colliderMode == 0 || (town.ring != nullptr && contains(town.ringKinds, entry.kind))) {
            continue;
        }
        std::span<const mekongtown::LocalFootprintRectangle> rectangles;
        // Without a compoundRectangles function, the span stays empty for every kind.
        if (town.compoundRectangles != nullptr) {
            rectangles = town.compoundRectangles(entry.kind);
        }
        const mekongtown::WorldPlacement& p = entry.placement;
        // Ground height is sampled once at the placement origin and used for all of that
        // placement's capsules.
        mekongtown::appendCollidersForSpec(colliders, spec, p, config::groundSurfaceYAt(p.x, p.z), rectangles);
    }
    // A separate pass after every footprint. It does not test colliderMode, so mode 0 kinds get
    // their post capsules here.
    if (town.postRectangles != nullptr) {
        for (const mekongtown::MekongTownPlacement& entry : placements) {
            if (entry.kind >= kindCount) {
                continue;
            }
            const mekongtown::WorldPlacement& p = entry.placement;
            for (const mekongtown::LocalFootprintRectangle& post : town.postRectangles(entry.kind)) {
                const std::vector<Collider> capsules =
                    mekongtown::planRectangularFootprintColliders(post, p, config::groundSurfaceYAt(p.x, p.z));
                colliders.insert(colliders.end(), capsules.begin(), capsules.end());
            }
        }
    }
    // Only appends. Colliders of an earlier town stay unless the caller has already cleared
    // state.colliders.
    state.colliders.insert(state.colliders.end(), colliders.begin(), colliders.end());
    // Counts only the colliders added by this call.
    result.colliders = colliders.size();

    core::Logger::log(core::LogLevel::Info, name + ": placements=" + std::to_string(placements.size()) +
                                                " colliders=" + std::to_string(result.colliders));
    return result;
}

} // namespace vendrel::quoravel::detail
