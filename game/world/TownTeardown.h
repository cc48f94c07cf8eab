#pragma once

// Removing a town before travel: every entity a town spawn made is reachable from a list or a handle
// of GameplayState (or the game object's camera and sky handles), and is destroyed through them. A
// handle may already be dead (an animal killed, a loot drop picked up): liveness is tested first, so
// no stale handle reaches the registry. Game thread only.

#include <cstdint>
#include <vector>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::quoravel {

struct GameplayState;

struct TownTeardown {
    // Destroys every non-zero, live handle of the list, then empties it.
    static void destroyEntityList(ecs::Registry& registry, std::vector<uint32_t>& list);

    // Destroys the entity when the handle is non-zero and live; the handle is 0 afterwards in every case.
    static void destroyEntityIfSet(ecs::Registry& registry, uint32_t& handle);

    // The town's part of the gameplay state, in this order: the entity lists (townEntities, the
    // animals of each species, trees, shells, stones, coconuts, loot drops, world chests); the single
    // handles (player, bow, arrow, campfire, storage chest, campfire light, rock mountain, boss, the
    // game's camera and sky, camera fill light, ground, water, riverbank band); then the per-town
    // records emptied without destroying anything (colliders, pending loot drops, dropped items, world
    // chests, glow bursts, pending pickups, the two animal lookup tables, floating texts, pending
    // player hits, animal loot identities) and the world context menu target and the target entity
    // cleared. The remote players and animals of the network session are not touched: the caller
    // drops those with the session's own records.
    static void destroyTown(ecs::Registry& registry, GameplayState& state, uint32_t& cameraEntity,
                            uint32_t& skyEntity);
};

} // namespace vendrel::quoravel
