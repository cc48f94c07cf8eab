#pragma once

// Applies the snapshot batches the receive callback queued in the handler table to the remote avatar
// and remote animal systems, and answers which entity shows which network id. Made by
// NetworkSystem::init; holds only references into that NetworkSystem.

#include "game/network/NetworkHandlerTable.h"
#include "game/network/RemoteAnimalSnapshotSystem.h"
#include "game/network/RemoteAvatarSnapshotSystem.h"
#include "game/network/RemoteWorld.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameContext;
struct GameplayState;
} // namespace vendrel::quoravel

namespace vendrel::quoravel::network {

class RemoteWorldSnapshotIngestor final : public IRemoteWorld {
public:
    // Remote players and animals are shown this far behind the smoothed server clock.
    static constexpr float kRenderDelay = 0.15f;

    RemoteWorldSnapshotIngestor(NetworkHandlerTable& handlers, float& serverClock,
                                const std::unordered_map<uint32_t, std::string>& playerNames,
                                RemoteAvatarSnapshotSystem& avatars, RemoteAnimalSnapshotSystem& animals)
        : handlers(handlers), serverClock(serverClock), playerNames(playerNames), avatars(avatars), animals(animals)
    {
    }

    // Every queued avatar batch in arrival order (each pulls the smoothed clock towards its time),
    // skipping the records that name ownNetworkId; then empties the queue.
    void applyPendingTransformSnapshots(ecs::Registry& registry, GameContext& context, uint32_t ownNetworkId);
    // Every queued animal batch in arrival order; then empties the queue.
    void applyPendingAnimalSnapshots(ecs::Registry& registry, GameplayState& state);

    // Places every avatar at the render time and sets its clip, ages them by dt (removing the stale),
    // and publishes the names of those shown.
    void presentAvatars(ecs::Registry& registry, GameplayState& state, float dt);
    // Places every animal at the render time and ages them by dt (removing the stale).
    void presentAnimals(ecs::Registry& registry, GameplayState& state, float dt);

    uint32_t avatarNetworkIdOf(uint32_t entity) const override { return avatars.findNetworkIdForEntity(entity); }
    uint32_t animalNetworkIdOf(uint32_t entity) const override { return animals.findNetworkIdForEntity(entity); }
    uint32_t avatarEntityOf(uint32_t networkId) const override { return avatars.findEntityForNetworkId(networkId); }
    uint32_t animalEntityOf(uint32_t networkId) const override { return animals.findEntityForNetworkId(networkId); }

private:
    NetworkHandlerTable& handlers;
    float& serverClock;
    const std::unordered_map<uint32_t, std::string>& playerNames;
    RemoteAvatarSnapshotSystem& avatars;
    RemoteAnimalSnapshotSystem& animals;
};

} // namespace vendrel::quoravel::network
