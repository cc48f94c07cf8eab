#include "game/network/RemoteWorldSnapshotIngestor.h"

#include "game/network/RemoteAnimalDeathApplier.h"

namespace vendrel::quoravel::network {

void RemoteWorldSnapshotIngestor::init(GameContext& context) {
    avatars.init(context);
    animals.init(context);
}

void RemoteWorldSnapshotIngestor::applySnapshots(const RemoteWorldFrame& frame) {
    applyPendingTransformSnapshots(frame);
    applyPendingAnimalSnapshots(frame);
}

void RemoteWorldSnapshotIngestor::applyPendingTransformSnapshots(const RemoteWorldFrame& frame) {
    for (const SnapshotBatch& batch : frame.avatarBatches) {
        avatars.applyBatch(frame.registry, batch, frame.serverClock, frame.ownNetworkId);
    }
    avatars.placeAll(frame.registry, frame.serverClock - frame.renderDelay);
    avatars.ageAndRemoveStale(frame.registry, frame.state, frame.dt);
    avatars.publishNames(frame.state, frame.playerNames);
}

void RemoteWorldSnapshotIngestor::applyPendingAnimalSnapshots(const RemoteWorldFrame& frame) {
    for (const SnapshotBatch& batch : frame.animalBatches) {
        animals.applyBatch(frame.registry, frame.state, batch);
    }
    animals.placeAgeAndRemoveStale(frame.registry, frame.state, frame.serverClock - frame.renderDelay, frame.dt);
}

void RemoteWorldSnapshotIngestor::applyAnimalDeaths(ecs::Registry& registry, GameplayState& state,
                                                    uint32_t ownNetworkId, std::span<const AnimalDiedRecord> deaths,
                                                    std::vector<systems::ParticleData>& firePool) {
    RemoteAnimalDeathApplier::applyPendingDeaths(registry, state, &firePool, ownNetworkId, animals, deaths,
                                                 refusedLoot);
}

} // namespace vendrel::quoravel::network
