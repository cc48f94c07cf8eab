#pragma once

// Other players' harvests and pick-ups, applied late in the frame that received them.

#include "engine/core/Math.h"
#include "game/network/InboundEventRecords.h"
#include "game/network/RemoteWorld.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

// Makes the entity that shows one arrow flying from origin with velocity towards target (0 none).
using VisualArrowSpawner = std::function<void(const core::Vec3& origin, const core::Vec3& velocity, uint32_t target)>;

// Other players' arrow volleys: the target is the remote animal with the id for kind 2; for kind 1 the
// local player when the id is ours, else the remote player with the id; 0 when unknown or any other kind.
// Origins are clamped to the world's bound. At most `room` arrows are spawned, in queue order; returns
// how many volleys were left out for want of room.
size_t applyReceivedArrowVolleys(std::span<const ArrowVolleyEventRecord> volleys, const IRemoteWorld& world,
                                 uint32_t assignedEntityId, uint32_t playerEntity, const VisualArrowSpawner& spawn,
                                 size_t room);

// Node kind 1 names a shell, 2 a coconut, anything else a tree. A node still in its list leaves the list
// and its entity is destroyed when alive; a node no longer listed is ignored.
void applyReceivedHarvests(ecs::Registry& registry, GameplayState& state,
                           std::span<const ResourceNodeHarvestedRecord> harvests);

// The dropped item with that drop id (0 matches a drop that has none) leaves droppedItems and
// lootDropEntities, and its entity is destroyed when alive; an unknown id is ignored.
void applyReceivedPickUps(ecs::Registry& registry, GameplayState& state, std::span<const DropPickUpRecord> pickUps);

} // namespace vendrel::quoravel::network
