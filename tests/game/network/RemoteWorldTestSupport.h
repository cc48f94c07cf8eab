#pragma once

// What the remote avatar and animal tests share: the remote systems, the snapshot ingestor and the death
// applier on the spawn fixture's recording device, wired and driven as NetworkSystem wires and drives
// them, one frame at a time with the smoothed server clock.

#include "game/effects/EnvironmentSystem.h"
#include "game/network/InboundEventRecords.h"
#include "game/network/NetworkHandlerTable.h"
#include "game/network/RemoteAnimalDeathApplier.h"
#include "game/network/RemoteWorldSnapshotIngestor.h"
#include "tests/game/network/NetworkTestSupport.h"
#include "tests/game/spawn/SpawnTestSupport.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace vendrel::quoravel::test {

// The remote half of a session without its transport.
class RemoteWorldHarness {
public:
    RemoteWorldHarness(ecs::Registry& registry, GameplayState& state, float& serverClock,
                       std::unordered_map<uint32_t, std::string>& playerNames)
        : handlers(network::InboundSystemPacketHandler(state, connection, playerNames, nameArrivals, environment),
                   network::InboundGameplayEventPacketHandler(&registry, state, connection, arrowEventQueue, deathQueue,
                                                              harvestQueue, pickUpQueue),
                   network::InboundAccountSessionPacketHandler(state, connection, levelReports, saveStateReports),
                   network::InboundPlayerInteractionPacketRouter(state, connection, avatars)),
          ingestor(handlers, serverClock, playerNames, avatars, animals) {}

    void init(GameContext& context) {
        avatars.init(context);
        animals.init(context);
    }

    // The snapshot steps of one update: the avatar batches, the avatars placed, aged and named, then the
    // animal batches and the animals placed and aged.
    void applyFrame(ecs::Registry& registry, GameplayState& state, GameContext& context,
                    const std::vector<vendrel::test::Bytes>& avatarBatches,
                    const std::vector<vendrel::test::Bytes>& animalBatches, float dt, uint32_t ownId) {
        handlers.avatarSnapshots.assign(avatarBatches.begin(), avatarBatches.end());
        handlers.animalSnapshots.assign(animalBatches.begin(), animalBatches.end());
        ingestor.applyPendingTransformSnapshots(registry, context, ownId);
        ingestor.presentAvatars(registry, state, dt);
        ingestor.applyPendingAnimalSnapshots(registry, state);
        ingestor.presentAnimals(registry, state, dt);
    }

    // The death step of one update over these deaths.
    void applyAnimalDeaths(ecs::Registry& registry, GameplayState& state, uint32_t ownId,
                           std::span<const network::AnimalDiedRecord> deaths, systems::ParticleSystem& particles) {
        deathQueue.assign(deaths.begin(), deaths.end());
        network::RemoteAnimalDeathApplier(deathQueue, animals.refusedLoot)
            .applyPendingDeaths(registry, state, particles, ownId, animals);
    }

    uint32_t avatarNetworkIdOf(uint32_t entity) const { return ingestor.avatarNetworkIdOf(entity); }
    uint32_t animalNetworkIdOf(uint32_t entity) const { return ingestor.animalNetworkIdOf(entity); }
    uint32_t avatarEntityOf(uint32_t id) const { return ingestor.avatarEntityOf(id); }
    uint32_t animalEntityOf(uint32_t id) const { return ingestor.animalEntityOf(id); }

    network::RemoteAvatarSnapshotSystem avatars;
    network::RemoteAnimalSnapshotSystem animals;

private:
    network::NetworkConnectionState connection;
    std::deque<uint32_t> nameArrivals;
    systems::EnvironmentSystem environment;
    std::vector<network::ArrowVolleyEventRecord> arrowEventQueue;
    std::vector<network::AnimalDiedRecord> deathQueue;
    std::vector<network::ResourceNodeHarvestedRecord> harvestQueue;
    std::vector<network::DropPickUpRecord> pickUpQueue;
    network::LevelReportTracker levelReports;
    network::CharacterSaveStateReportTracker saveStateReports;
    network::NetworkHandlerTable handlers;
    network::RemoteWorldSnapshotIngestor ingestor;
};

class RemoteWorldFixture : public SpawnFixture {
protected:
    // One NetworkSystem frame: the clock has already advanced by dt when the batches are applied.
    void applyFrame(const std::vector<vendrel::test::Bytes>& avatarBatches,
                    const std::vector<vendrel::test::Bytes>& animalBatches, float dt)
    {
        serverClock += dt;
        world.applyFrame(registry, state, context, avatarBatches, animalBatches, dt, kOwnId);
    }

    // Town travel, as NetworkSystem::dropTownRecords does it.
    void dropEveryone() {
        world.avatars.removeAll(registry, state);
        world.animals.forgetAll();
    }

    static constexpr uint32_t kOwnId = 7;
    float serverClock = 0.0f;
    std::unordered_map<uint32_t, std::string> playerNames; // network id -> name
    RemoteWorldHarness world{registry, state, serverClock, playerNames};
};

} // namespace vendrel::quoravel::test
