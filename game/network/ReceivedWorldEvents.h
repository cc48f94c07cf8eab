#pragma once

// Other players' harvests and pick-ups, applied late in the frame that received them.

#include "game/network/InboundEventRecords.h"

#include <span>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

// Node kind 1 names a shell, 2 a coconut, anything else a tree. A node still in its list leaves the list
// and its entity is destroyed when alive; a node no longer listed is ignored.
void applyReceivedHarvests(ecs::Registry& registry, GameplayState& state,
                           std::span<const ResourceNodeHarvestedRecord> harvests);

// The dropped item with that drop id (0 matches a drop that has none) leaves droppedItems and
// lootDropEntities, and its entity is destroyed when alive; an unknown id is ignored.
void applyReceivedPickUps(ecs::Registry& registry, GameplayState& state, std::span<const DropPickUpRecord> pickUps);

} // namespace vendrel::quoravel::network
