#pragma once

// What the remote avatar and animal tests share: the snapshot ingestor on the spawn fixture's recording
// device, fed one NetworkSystem frame at a time with the smoothed server clock it keeps.

#include "game/network/RemoteWorld.h"
#include "game/network/RemoteWorldSnapshotIngestor.h"
#include "tests/game/network/NetworkTestSupport.h"
#include "tests/game/spawn/SpawnTestSupport.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vendrel::quoravel::test {

class RemoteWorldFixture : public SpawnFixture {
protected:
    // One NetworkSystem frame: the clock has already advanced by dt when the batches are applied.
    void applyFrame(const std::vector<vendrel::test::Bytes>& avatarBatches,
                    const std::vector<vendrel::test::Bytes>& animalBatches, float dt)
    {
        serverClock += dt;
        world.applySnapshots(network::RemoteWorldFrame{registry, state, avatarBatches, animalBatches, playerNames,
                                                       serverClock, 0.15f, dt, kOwnId});
    }

    static constexpr uint32_t kOwnId = 7;
    network::RemoteWorldSnapshotIngestor world;
    float serverClock = 0.0f;
    std::unordered_map<uint32_t, std::string> playerNames; // network id -> name
};

} // namespace vendrel::quoravel::test
