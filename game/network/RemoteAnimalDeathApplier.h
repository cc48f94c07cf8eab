#pragma once

// Applies the server's AnimalDied messages: the animal disappears in fire with the death cue, and a
// kill made by another player drops its loot here with network drop ids derived from the animal id
// (animal k owns the ids 8k to 8k + 7), so every client can match the same pick-up. The handler queues
// at most 512 deaths a frame and the drops are capped, so a server naming animals without end cannot
// grow them without end.

#include "engine/systems/ParticleSystem.h"
#include "game/network/DroppedMessageLog.h"
#include "game/network/InboundEventRecords.h"
#include "game/network/RemoteSnapshotRecords.h"

#include <cstdint>
#include <vector>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::network {

class RemoteAnimalSnapshotSystem;

class RemoteAnimalDeathApplier {
public:
    static constexpr int kFireBursts = 10;
    static constexpr uint64_t kParticleLimit = 10000;
    static constexpr float kEquipmentDropRadius = 1.6f;
    // Drops on the ground and waiting to spawn beyond which a remote kill drops nothing.
    static constexpr size_t kMaxLootDrops = 512;

    // `deaths` is the session's death queue; loot that would take the drops past kMaxLootDrops is
    // refused through `refused`. Both outlive the applier.
    RemoteAnimalDeathApplier(std::vector<AnimalDiedRecord>& deaths, DroppedMessageLog& refused)
        : deaths(deaths), refused(refused) {}

    // Applies the queued deaths in queue order, then empties the queue. The death of an animal that is
    // not shown (never seen, gone stale, or already dead this frame) shows the same fire, cue and loot
    // as any other. A death whose position is not finite removes the animal but shows nothing and drops
    // nothing, with an INFO line.
    void applyPendingDeaths(ecs::Registry& registry, GameplayState& state, systems::ParticleSystem& particles,
                            uint32_t ownNetworkId, RemoteAnimalSnapshotSystem& animals);

    // The drops of a kill made by someone else: the meat, then one per equipment loot of the kill.
    static void queueNetworkedLootDrops(GameplayState& state, const AnimalDiedFields& death);

private:
    std::vector<AnimalDiedRecord>& deaths;
    DroppedMessageLog& refused;
};

} // namespace vendrel::quoravel::network
