#pragma once

// The server's animals, one per network id: created by the first record that names them (registered
// in the gameplay lists combat, picking and the HUD use), moved along the server's samples with the
// avatars' clock and sampler, removed when stale or dead. Game thread only.

#include "game/network/DroppedMessageLog.h"
#include "game/network/RemoteAnimalPresentation.h"
#include "game/network/RemoteAvatarInterpolation.h"
#include "game/network/RemoteSnapshotRecords.h"

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameContext;
struct GameplayState;
} // namespace vendrel::quoravel

namespace vendrel::quoravel::network {

// Body scale of tiers 0 to 4; any other tier is 1.
inline constexpr std::array<float, 5> kMonsterTierBodyScales = {1.0f, 1.1f, 1.2f, 1.35f, 1.5f};
float monsterTierBodyScale(uint8_t tier);

// Remote animals stand on the town ground.
inline constexpr float kRemoteAnimalGroundY = 0.4f;

struct RemoteAnimal {
    uint32_t entity = 0;
    float secondsSinceLastRecord = 0.0f;
    RemoteAvatarInterpolationState interpolation;
};

class RemoteAnimalSnapshotSystem {
public:
    static constexpr float kStaleSeconds = 3.0f;
    // The server decides how many animals there are: at most kMaxAnimals live at once, and at most
    // kMaxSpawnsPerFrame are created in one frame (the rest are created from later batches, which name
    // them again). A batch claiming more records than kMaxAnimals is dropped whole. A spawn refused at
    // kMaxAnimals and a dropped batch each log a rate-limited WARN; a spawn put off to a later frame is
    // silent.
    static constexpr size_t kMaxAnimals = 512;
    static constexpr size_t kMaxSpawnsPerFrame = 32;

    // Takes the context's device and asset manager and loads the species models.
    void init(GameContext& context);

    // One AnimalSnapshotBatch; the smoothed clock is not touched. Records of a species outside 0 to 4
    // are dropped with a WARN line: there is no model or species list for them.
    void applyBatch(ecs::Registry& registry, GameplayState& state, std::span<const uint8_t> message);

    // Places every animal at renderTime, then ages all by dt and removes those past kStaleSeconds.
    // Ends the frame: the next one may spawn kMaxSpawnsPerFrame again.
    void placeAgeAndRemoveStale(ecs::Registry& registry, GameplayState& state, float renderTime, float dt);

    // Removes the animal of that id from the species list, the id and loot maps and the scene; false
    // when no animal has that id.
    bool removeAnimal(ecs::Registry& registry, GameplayState& state, uint32_t networkId);

    // Town travel: forgets every animal; their entities went with the town's animal lists.
    void forgetAll()
    {
        animalsById.clear();
        networkIdsByEntity.clear();
    }

    uint32_t findEntityForNetworkId(uint32_t networkId) const;
    uint32_t findNetworkIdForEntity(uint32_t entity) const;

    const std::unordered_map<uint32_t, RemoteAnimal>& animals() const { return animalsById; }
    RemoteAnimalPresentation& presentation() { return models; }

    // The rate-limited lines of remote kills whose loot was refused (RemoteAnimalDeathApplier).
    DroppedMessageLog refusedLoot{"RemoteAnimalDeathApplier"};

private:
    void createAnimal(ecs::Registry& registry, GameplayState& state, const AnimalSnapshotRecord& record,
                      float serverTime);

    rhi::Device* device = nullptr;
    core::AssetManager* assets = nullptr;
    RemoteAnimalPresentation models;
    std::unordered_map<uint32_t, RemoteAnimal> animalsById;
    std::unordered_map<uint32_t, uint32_t> networkIdsByEntity;
    std::vector<AnimalSnapshotRecord> records; // reused per batch
    std::vector<uint32_t> staleIds;            // reused per frame
    size_t spawnsLeftThisFrame = kMaxSpawnsPerFrame;
    DroppedMessageLog oversizedBatches{"RemoteAnimalSnapshotSystem"};
    DroppedMessageLog refusedSpawns{"RemoteAnimalSnapshotSystem"};
    DroppedMessageLog badRecords{"RemoteAnimalSnapshotSystem"};
};

} // namespace vendrel::quoravel::network
