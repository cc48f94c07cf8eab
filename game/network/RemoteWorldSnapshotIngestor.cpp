/*
 * Drains the avatar and animal snapshot queues of the shared handler table into the two remote
 * snapshot systems. It then places, ages and names the remote entities at a render time
 * kRenderDelay behind the server clock. Each apply method empties its queue after the loop, and
 * the present methods read the clock through its reference.
 */
#include "game/network/RemoteWorldSnapshotIngestor.h"

namespace vendrel::quoravel::network {

void RemoteWorldSnapshotIngestor::applyPendingTransformSnapshots(ecs::Registry& registry, GameContext&,
                                                                 uint32_t ownNetworkId) {
    for (const SnapshotBatch& batch : handlers.avatarSnapshots) {
        avatars.applyBatch(registry, batch, serverClock, ownNetworkId);
    }
    handlers.avatarSnapshots.clear();
}

void RemoteWorldSnapshotIngestor::applyPendingAnimalSnapshots(ecs::Registry& registry, GameplayState& state) {
    for (const SnapshotBatch& batch : handlers.animalSnapshots) {
        animals.applyBatch(registry, state, batch);
    }
    handlers.animalSnapshots.clear();
}

void RemoteWorldSnapshotIngestor::presentAvatars(ecs::Registry& registry, GameplayState& state, float dt) {
    // With a clock of 10.0 and kRenderDelay 0.15, avatars are placed for time 9.85.
    avatars.placeAll(registry, serverClock - kRenderDelay);
    avatars.ageAndRemoveStale(registry, state, dt);
    avatars.publishNames(state, playerNames);
}

void RemoteWorldSnapshotIngestor::presentAnimals(ecs::Registry& registry, GameplayState& state, float dt) {
    animals.placeAgeAndRemoveStale(registry, state, serverClock - kRenderDelay, dt);
}

} // namespace vendrel::quoravel::network
