#pragma once

// The game's remote world behind NetworkSystem: the remote avatars, the remote animals and their
// deaths. NetworkSystem hands it each frame's batches and deaths; the rest of the game asks it which
// entity shows which network id.

#include "engine/systems/ParticleSystem.h"
#include "game/network/RemoteAnimalSnapshotSystem.h"
#include "game/network/RemoteAvatarSnapshotSystem.h"
#include "game/network/RemoteWorld.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vendrel::quoravel {
struct GameContext;
}

namespace vendrel::quoravel::network {

class RemoteWorldSnapshotIngestor final : public IRemoteWorld {
public:
    // Loads the player's skin and clips for the avatars and the species models for the animals.
    void init(GameContext& context);

    // Every queued avatar batch in arrival order (moving the smoothed clock), then the avatars are
    // placed at the clock minus renderDelay, aged and named.
    void applyPendingTransformSnapshots(const RemoteWorldFrame& frame);
    // Every queued animal batch in arrival order, then the animals are placed at the same render
    // time and aged.
    void applyPendingAnimalSnapshots(const RemoteWorldFrame& frame);

    // Town travel: removes every remote player (entity, held gear, name) and forgets every animal.
    void dropEveryone(ecs::Registry& registry, GameplayState& state)
    {
        avatars.removeAll(registry, state);
        animals.forgetAll();
    }

    uint32_t avatarNetworkIdOf(uint32_t entity) const override { return avatars.findNetworkIdForEntity(entity); }
    uint32_t animalNetworkIdOf(uint32_t entity) const override { return animals.findNetworkIdForEntity(entity); }
    uint32_t avatarEntityOf(uint32_t networkId) const override { return avatars.findEntityForNetworkId(networkId); }
    uint32_t animalEntityOf(uint32_t networkId) const override { return animals.findEntityForNetworkId(networkId); }
    void applySnapshots(const RemoteWorldFrame& frame) override;
    void applyAnimalDeaths(ecs::Registry& registry, GameplayState& state, uint32_t ownNetworkId,
                           std::span<const AnimalDiedRecord> deaths,
                           std::vector<systems::ParticleData>& firePool) override;

    RemoteAvatarSnapshotSystem avatars;
    RemoteAnimalSnapshotSystem animals;

private:
    DroppedMessageLog refusedLoot{"RemoteAnimalDeathApplier"};
};

} // namespace vendrel::quoravel::network
