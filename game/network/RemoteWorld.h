#pragma once

// What the game connection needs of the systems that show other players and animals: translating
// between local entities and network ids, and applying the snapshots and deaths the server sent.
// NetworkSystem works without them (a world that knows nobody); the game plugs its systems in here.

#include "game/network/InboundEventRecords.h"
#include "game/world/TownGroundGrid.h"

#include <algorithm>

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems {
struct ParticleData;
}

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

// Received positions are clamped to the world on arrival: each coordinate within the ground's half
// size of the town centre. Finite but extreme values would otherwise interpolate to infinity.
inline constexpr float kRemotePositionBound = kGroundGridHalfSize;
inline float clampToWorldBound(float coordinate) {
    return std::clamp(coordinate, -kRemotePositionBound, kRemotePositionBound);
}

// One frame's received snapshots and clocks, handed over after the outgoing events are sent.
struct RemoteWorldFrame {
    ecs::Registry& registry;
    GameplayState& state;
    std::span<const SnapshotBatch> avatarBatches; // in arrival order
    std::span<const SnapshotBatch> animalBatches; // in arrival order
    const std::unordered_map<uint32_t, std::string>& playerNames; // network id -> name
    // The smoothed server clock, already advanced by this frame's dt. Avatar batches pull it towards
    // their server time; remote samples are then placed at serverClock - renderDelay.
    float& serverClock;
    float renderDelay;
    float dt;              // seconds since the previous frame, for ageing
    uint32_t ownNetworkId; // the id the server gave this client; its own records are skipped
};

class IRemoteWorld {
public:
    virtual ~IRemoteWorld() = default;

    // The network id of the remote player (or animal) shown by this local entity; 0 when none is, or
    // when the one that is has no id.
    virtual uint32_t avatarNetworkIdOf(uint32_t entity) const = 0;
    virtual uint32_t animalNetworkIdOf(uint32_t entity) const = 0;

    // The local entity showing this network id; 0 when unknown.
    virtual uint32_t avatarEntityOf(uint32_t networkId) const = 0;
    virtual uint32_t animalEntityOf(uint32_t networkId) const = 0;

    // Applies the frame's snapshot batches, places and ages the remote players and animals, and
    // publishes the names of the players shown.
    virtual void applySnapshots(const RemoteWorldFrame& frame) = 0;

    // Applies the frame's received animal deaths (after the received arrow volleys are spawned); each
    // bursts into `firePool`. A kill by ownNetworkId already dropped its loot locally.
    virtual void applyAnimalDeaths(ecs::Registry& registry, GameplayState& state, uint32_t ownNetworkId,
                                   std::span<const AnimalDiedRecord> deaths,
                                   std::vector<systems::ParticleData>& firePool) = 0;
};

// Knows nobody and drops what it is given: the session before the game plugs its systems in.
class EmptyRemoteWorld final : public IRemoteWorld {
public:
    uint32_t avatarNetworkIdOf(uint32_t) const override { return 0; }
    uint32_t animalNetworkIdOf(uint32_t) const override { return 0; }
    uint32_t avatarEntityOf(uint32_t) const override { return 0; }
    uint32_t animalEntityOf(uint32_t) const override { return 0; }
    void applySnapshots(const RemoteWorldFrame&) override {}
    void applyAnimalDeaths(ecs::Registry&, GameplayState&, uint32_t, std::span<const AnimalDiedRecord>,
                           std::vector<systems::ParticleData>&) override
    {
    }
};

} // namespace vendrel::quoravel::network
