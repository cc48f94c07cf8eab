#pragma once

// Other players as skinned avatars with bow, arrow and wings, one per network id, created by the first
// record that names them and removed after kStaleSeconds without one. Game thread only.

#include "engine/asset/AnimationClip.h"
#include "engine/asset/SkinData.h"
#include "engine/ecs/Entity.h"
#include "engine/rhi/Device.h"
#include "engine/systems/SkinnedMeshSpawner.h"
#include "game/network/RemoteAvatarInterpolation.h"
#include "game/network/RemoteSnapshotRecords.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace vendrel::core {
class AssetManager;
}
namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameContext;
struct GameplayState;
} // namespace vendrel::quoravel

namespace vendrel::quoravel::network {

struct RemoteAvatar {
    uint32_t entity = 0;
    float secondsSinceLastRecord = 0.0f;
    bool moving = false;
    uint8_t animationState = 0;
    RemoteAvatarInterpolationState interpolation;
};

class RemoteAvatarSnapshotSystem {
public:
    static constexpr float kStaleSeconds = 3.0f;
    static constexpr float kRunSpeed = 1.5f;          // m/s over the ground between samples
    static constexpr float kClipBlendSeconds = 0.15f;
    // The server decides how many avatars there are: at most kMaxAvatars live at once, and at most
    // kMaxSpawnsPerFrame are created in one frame (the rest are created from later batches, which name
    // them again). A batch claiming more records than kMaxAvatars is dropped whole. Refusals log
    // nothing: the spawn line is the only line of this system.
    static constexpr size_t kMaxAvatars = 512;
    static constexpr size_t kMaxSpawnsPerFrame = 32;

    // Takes the context's device, asset manager and fallback textures and loads the player's skin and
    // clips. A failed load leaves avatars without a skinned model (gear and name tag still show).
    void init(GameContext& context);

    // One AvatarSnapshotBatch: moves the smoothed clock towards its time and creates or refreshes the
    // avatar of every record except the one naming `ownNetworkId`. A batch without time is ignored.
    void applyBatch(ecs::Registry& registry, std::span<const uint8_t> message, float& serverClock,
                    uint32_t ownNetworkId);

    // Places every avatar at renderTime and picks its clip.
    void placeAll(ecs::Registry& registry, float renderTime);

    // Ages every avatar by dt and removes those past kStaleSeconds with their gear and name entry.
    // Ends the frame: the next one may spawn kMaxSpawnsPerFrame again.
    void ageAndRemoveStale(ecs::Registry& registry, GameplayState& state, float dt);

    // Town travel: removes every avatar with its held gear and name entry.
    void removeAll(ecs::Registry& registry, GameplayState& state);

    // Gives every avatar's entity an entry in remotePlayerNames, holding its name once known.
    void publishNames(GameplayState& state, const std::unordered_map<uint32_t, std::string>& playerNames) const;

    // 0 when no avatar has that id / entity.
    uint32_t findEntityForNetworkId(uint32_t networkId) const;
    uint32_t findNetworkIdForEntity(uint32_t entity) const;

    const std::unordered_map<uint32_t, RemoteAvatar>& avatars() const { return avatarsById; }
    bool skinLoaded() const { return playerSkinLoaded; }

private:
    void createAvatar(ecs::Registry& registry, const AvatarSnapshotRecord& record, float serverTime);
    void removeAvatar(ecs::Registry& registry, GameplayState& state, uint32_t networkId);

    rhi::Device* device = nullptr;
    core::AssetManager* assets = nullptr;
    systems::RigSpawnDefaults rigDefaults;
    asset::SkinData playerSkin;
    std::shared_ptr<asset::AnimationLibrary> playerClips;
    bool playerSkinLoaded = false;
    std::unordered_map<uint32_t, RemoteAvatar> avatarsById;
    std::unordered_map<uint32_t, uint32_t> networkIdsByEntity;
    std::vector<AvatarSnapshotRecord> records; // reused per batch
    std::vector<uint32_t> staleIds;            // reused per frame
    size_t spawnsLeftThisFrame = kMaxSpawnsPerFrame;
};

// The clip an avatar plays for its animation state and moving flag.
const char* remoteAvatarClipFor(uint8_t animationState, bool moving);

} // namespace vendrel::quoravel::network
