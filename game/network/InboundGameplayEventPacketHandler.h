#pragma once

#include "game/network/InboundEventRecords.h"
#include "game/network/NetworkConnectionState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

// Other players' gameplay events. Arrow volleys, animal deaths, harvests and pick-ups are only copied
// into their queues here; NetworkSystem::update applies them later in the same frame.
class InboundGameplayEventPacketHandler {
public:
    InboundGameplayEventPacketHandler(ecs::Registry* registry, GameplayState& state,
                                      NetworkConnectionState& connection,
                                      std::vector<ArrowVolleyEventRecord>& arrowEventQueue,
                                      std::vector<AnimalDiedRecord>& deathQueue,
                                      std::vector<ResourceNodeHarvestedRecord>& harvestQueue,
                                      std::vector<DropPickUpRecord>& pickUpQueue)
        : registry(registry), state(state), connection(connection), arrowEventQueue(arrowEventQueue),
          deathQueue(deathQueue), harvestQueue(harvestQueue), pickUpQueue(pickUpQueue) {}

    // Another player's hit on this client (the id at byte 9 is ours): the three pools lose the damage
    // with a floating number each, the hurt cue plays, and a hit to 0 health starts the death. A hit on
    // anyone else, and a damage that is negative or not finite, is ignored.
    void handlePlayerHit(const uint8_t* data, size_t size);

    void queueArrowVolley(const uint8_t* data, size_t size);
    // Queues an animal's death, shown or not (an unknown animal still dies in fire and drops its loot),
    // at most kMaxQueuedDeaths a frame; the rest of the frame's deaths are dropped silently.
    void handleAnimalDied(const uint8_t* data, size_t size);
    void queueResourceNodeHarvested(const uint8_t* data, size_t size);
    void queueDropPickUp(const uint8_t* data, size_t size);

    // Deaths applied in one frame: a server repeating deaths cannot grow the queue without end.
    static constexpr size_t kMaxQueuedDeaths = 512;

private:
    ecs::Registry* registry; // may be null: the player's position is then unknown
    GameplayState& state;
    NetworkConnectionState& connection;
    std::vector<ArrowVolleyEventRecord>& arrowEventQueue;
    std::vector<AnimalDiedRecord>& deathQueue;
    std::vector<ResourceNodeHarvestedRecord>& harvestQueue;
    std::vector<DropPickUpRecord>& pickUpQueue;
};

} // namespace vendrel::quoravel::network
