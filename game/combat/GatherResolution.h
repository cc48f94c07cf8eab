#pragma once

// The outcome of a finished interaction with a world object: gathered resources into the bag counts,
// the campfire fed, the storage chest opened, dropped items picked up into the bag, world chests
// opened. Outcomes reach the player as bag counts, floating texts and the collection notice; reports
// for the game server go into the pending queues. Game thread only.

#include "engine/core/Math.h"
#include "game/state/GameplayRecords.h"
#include "game/state/ResourceKind.h"

#include <cstdint>
#include <string>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel {

// Colour of every gathering, pick-up and chest text.
inline constexpr core::Vec3 kGatherTextColor{1.0f, 0.8f, 0.0f};

// What a gather target is, tested in this order: dropped item, world chest, campfire, storage chest,
// rock mountain, animal or other player, tree, shell, stone; anything else is a coconut.
enum class GatherTargetClass : int32_t {
    Campfire = 0,
    StorageChest = 1,
    Tree = 2,
    Shell = 3,
    Stone = 4,
    Coconut = 5,
    RockMountain = 6,
    DroppedItem = 7,
    Creature = 8,
    WorldChest = 9,
};

GatherTargetClass classifyGatherTarget(const GameplayState& state, uint32_t entity);

// The localised display name of a resource kind ("Item" for a kind without one).
std::string resourceDisplayName(shared::ResourceKind kind);
// The localised meat name of a species ("Chicken Meat" for an unknown species).
std::string meatDisplayName(shared::AnimalSpecies species);

// Shows "Collected: {name}" with the kind's icon for 3 s, replacing any notice on screen.
void notifyItemCollected(CollectionNotification& notice, const std::string& name, shared::ResourceKind kind);

} // namespace vendrel::quoravel

namespace vendrel::quoravel::worldchest {

// Opens the world chest once: its resources go into the bag with a text, a notice, a cue and a glow
// burst at `position`. An unknown or already opened chest changes nothing. Clears the gather target
// in every case.
void openWorldChest(GameplayState& state, uint32_t chest, const core::Vec3& position);

} // namespace vendrel::quoravel::worldchest

namespace vendrel::systems {

// Shows "Collected: {display name of kind}" for 3 s.
void notifyResourceCollected(quoravel::GameplayState& state, quoravel::shared::ResourceKind kind);

// Applies a completed gather on `target`, whose position is `position`. Target 0 only clears the
// gather target.
void resolveGatherHit(ecs::Registry& registry, quoravel::GameplayState& state, uint32_t target,
                      const core::Vec3& position);

// Picks the dropped item up into the bag. Equipment stays on the ground while the bag is full; an
// entity without a dropped-item record only clears the gather target.
void pickUpDroppedItem(ecs::Registry& registry, quoravel::GameplayState& state, uint32_t item,
                       const core::Vec3& position);

} // namespace vendrel::systems
