/*
 * Turns avatar snapshot batches into skinned player entities with held gear. applyBatch parses a
 * batch, smooths the caller's clock, and creates an avatar for a new network id or appends a
 * sample for a known one. placeAll samples each queue at the render time and plays a clip.
 * ageAndRemoveStale ages the avatars, removes silent ones and refills the per-frame spawn budget.
 * avatarsById and networkIdsByEntity are kept in step: an entity is added to the reverse map only
 * when it is nonzero, and removeAvatar erases it from both. init must run first, because creation
 * uses its device, assets and skin.
 */
#include "game/network/RemoteAvatarSnapshotSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/render/GameContext.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/spawn/CharacterClips.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"

#include <cmath>

namespace vendrel::quoravel::network {
namespace {

// The index order here is the argument order of the BowAttachment built from gear[0..3] in
// createAvatar.
constexpr const char* kRemoteGearModels[4] = {
    "assets/models/bow/bow_only.glb",
    "assets/models/arrow/arrow.glb",
    "assets/models/items/angel_wing_R.glb",
    "assets/models/items/angel_wing_L.glb",
};

// Entity 0 means no entity was ever created, so it is skipped.
void destroyIfAlive(ecs::Registry& registry, uint32_t entity) {
    if (entity != 0 && registry.isAlive(entity)) {
        registry.destroyEntity(entity);
    }
}

} // namespace

// States 0, 1 and any unknown value fall through to the default. There, run or idle comes from the
// speed measured between samples, not from the server's state 1.
const char* remoteAvatarClipFor(uint8_t animationState, bool moving) {
    switch (animationState) {
    case 2:
        return "collect";
    case 3:
        return "draw_arrow";
    case 4:
        return "jump";
    case 5:
        return "swimming";
    case 6:
        return "hit_reaction";
    default:
        return moving ? "run" : "idle";
    }
}

void RemoteAvatarSnapshotSystem::init(GameContext& context) {
    device = context.device;
    assets = context.assets;
    rigDefaults = characterRigDefaults(context);
    playerSkin = asset::SkinData{};
    playerClips.reset();
    // The skin and clips are cleared first, so a repeated init starts from an empty skin and no
    // clip library before the load result is stored.
    playerSkinLoaded = detail::loadPlayerSkinAndClips(playerSkin, playerClips);
}

void RemoteAvatarSnapshotSystem::applyBatch(ecs::Registry& registry, std::span<const uint8_t> message,
                                            float& serverClock, uint32_t ownNetworkId) {
    // The claimed count is checked before parsing. A batch claiming more than kMaxAvatars is
    // dropped even if it actually carries fewer records.
    const size_t claimed = claimedSnapshotRecords(message);
    if (claimed > kMaxAvatars) {
        return;
    }
    float serverTime = 0.0f;
    // A batch too short to carry its time would otherwise drag the clock back to 0.
    if (!parseAvatarSnapshotBatch(message, serverTime, records)) {
        return;
    }
    // The clock moves only after a parse that produced a finite time.
    serverClock = smoothServerClock(serverClock, serverTime);

    for (const AvatarSnapshotRecord& record : records) {
        if (record.networkId == ownNetworkId) {
            continue;
        }
        auto found = avatarsById.find(record.networkId);
        if (found == avatarsById.end()) {
            // The cap is checked before the spawn budget, so a full table does not use up this
            // frame's spawns.
            if (avatarsById.size() >= kMaxAvatars) {
                continue; // named again once there is room
            }
            if (spawnsLeftThisFrame == 0) {
                continue; // a later batch names it again
            }
            --spawnsLeftThisFrame;
            createAvatar(registry, record, serverTime);
            // createAvatar always stores the avatar, even when entity creation failed, so this
            // lookup finds it.
            found = avatarsById.find(record.networkId);
        } else {
            RemoteAvatar& avatar = found->second;
            const auto& samples = avatar.interpolation.snapshots;
            // Worked example: dx = 3 and dz = 4 over 2 s give 2.5 m/s, which is above kRunSpeed,
            // so moving is true. An elapsed time of zero or less leaves moving false.
            avatar.moving = false;
            if (!samples.empty()) {
                const RemoteAvatarSnapshot& newest = samples.back();
                const float elapsed = serverTime - newest.serverTime;
                if (elapsed > 0.0f) {
                    const float dx = record.position.x - newest.position.x;
                    const float dz = record.position.z - newest.position.z;
                    avatar.moving = std::sqrt(dx * dx + dz * dz) / elapsed > kRunSpeed;
                }
            }
            pushRemoteSnapshot(avatar.interpolation, {serverTime, record.position, record.yaw});
        }

        // Both paths reset the stale timer, so an avatar whose entity is gone still stays until
        // its records stop.
        RemoteAvatar& avatar = found->second;
        avatar.animationState = record.animationState;
        avatar.secondsSinceLastRecord = 0.0f;
        // The entity may be 0 if creation failed, or destroyed elsewhere. Either way the
        // bookkeeping above still runs, but the components are left alone.
        if (!registry.isAlive(avatar.entity)) {
            continue;
        }
        if (registry.hasComponent<BowAttachment>(avatar.entity)) {
            // Only draw_arrow (state 3) sets aiming. Every other state clears it on each record.
            registry.getComponent<BowAttachment>(avatar.entity).aiming = record.animationState == 3 ? 1 : 0;
        }
        registry.addComponent(avatar.entity, ecs::Health{record.health, record.maxHealth});
    }
}

void RemoteAvatarSnapshotSystem::createAvatar(ecs::Registry& registry, const AvatarSnapshotRecord& record,
                                              float serverTime) {
    RemoteAvatar avatar;
    // The first sample also seeds the sampled pose, so a placement before any sample is popped
    // shows the record's spot.
    avatar.interpolation.snapshots.push_back({serverTime, record.position, record.yaw});
    avatar.interpolation.sampledPosition = record.position;
    avatar.interpolation.sampledYaw = record.yaw;

    // When createEntity returns 0, the avatar is still stored. Later records therefore refresh it
    // instead of retrying creation, and it never enters networkIdsByEntity.
    avatar.entity = registry.createEntity();
    if (avatar.entity != 0) {
        registry.addComponent(avatar.entity, ecs::Transform{});
        if (playerSkinLoaded) {
            systems::SkinnedMeshSpawner::spawn(registry, avatar.entity, device, assets, rigDefaults, playerSkin,
                                               playerClips, "idle");
        }
        // Held gear is built over the same fallback textures as the skin.
        GameContext gearContext;
        gearContext.registry = &registry;
        gearContext.device = device;
        gearContext.assets = assets;
        gearContext.whiteTexture = rigDefaults.diffuse;
        gearContext.flatNormalTexture = rigDefaults.normal;
        gearContext.defaultRoughnessTexture = rigDefaults.roughness;
        uint32_t gear[4] = {};
        for (int i = 0; i < 4; ++i) {
            gear[i] = spawnHeldGearEntity(gearContext, kRemoteGearModels[i]);
        }
        registry.addComponent(avatar.entity, BowAttachment{gear[0], gear[1], gear[2], gear[3], 0});
        // Only nonzero entities are mapped, which lets findNetworkIdForEntity answer 0 for unknown
        // or zero entities.
        networkIdsByEntity[avatar.entity] = record.networkId;
    }
    avatarsById.emplace(record.networkId, std::move(avatar));
    core::Logger::log(core::LogLevel::Info, "RemoteAvatarSnapshotSystem: spawned remote avatar for entityId=" +
                                                std::to_string(record.networkId));
}

void RemoteAvatarSnapshotSystem::placeAll(ecs::Registry& registry, float renderTime) {
    // Sampling runs even for an avatar with no live entity, so its queue keeps getting trimmed to
    // the render time.
    for (auto& [networkId, avatar] : avatarsById) {
        sampleRemoteAvatarAtRenderTime(avatar.interpolation, renderTime);
        if (!registry.isAlive(avatar.entity)) {
            continue;
        }
        if (registry.hasComponent<ecs::Transform>(avatar.entity)) {
            ecs::Transform& transform = registry.getComponent<ecs::Transform>(avatar.entity);
            transform.position = avatar.interpolation.sampledPosition;
            // Only the y rotation is set from the network; the other rotation components keep
            // whatever they held.
            transform.rotation.y = avatar.interpolation.sampledYaw;
        }
        if (registry.hasComponent<ecs::SkinnedMesh>(avatar.entity)) {
            registry.getComponent<ecs::SkinnedMesh>(avatar.entity)
                .play(remoteAvatarClipFor(avatar.animationState, avatar.moving), kClipBlendSeconds);
        }
    }
}

void RemoteAvatarSnapshotSystem::ageAndRemoveStale(ecs::Registry& registry, GameplayState& state, float dt) {
    // Resetting the budget here makes this call the frame boundary. Every batch applied between
    // two calls shares one budget of kMaxSpawnsPerFrame.
    spawnsLeftThisFrame = kMaxSpawnsPerFrame;
    // Ids are collected first because removeAvatar erases entries from avatarsById, which would
    // break the loop over it.
    staleIds.clear();
    for (auto& [networkId, avatar] : avatarsById) {
        avatar.secondsSinceLastRecord += dt;
        // The test is strictly greater. At exactly kStaleSeconds since the last record the avatar
        // stays, and it is removed on the first frame that pushes it past.
        if (avatar.secondsSinceLastRecord > kStaleSeconds) {
            staleIds.push_back(networkId);
        }
    }
    for (uint32_t networkId : staleIds) {
        removeAvatar(registry, state, networkId);
    }
}

void RemoteAvatarSnapshotSystem::removeAvatar(ecs::Registry& registry, GameplayState& state, uint32_t networkId) {
    auto found = avatarsById.find(networkId);
    if (found == avatarsById.end()) {
        return;
    }
    const uint32_t entity = found->second.entity;
    // The name entry is keyed by entity, so it is erased here even when the entity is already
    // dead.
    state.remotePlayerNames.erase(entity);
    if (entity != 0 && registry.isAlive(entity)) {
        if (registry.hasComponent<BowAttachment>(entity)) {
            // The gear ids live in the owner's component, so they are read and destroyed before
            // the owner goes.
            const BowAttachment gear = registry.getComponent<BowAttachment>(entity);
            destroyIfAlive(registry, gear.bowEntity);
            destroyIfAlive(registry, gear.arrowEntity);
            destroyIfAlive(registry, gear.rightWingEntity);
            destroyIfAlive(registry, gear.leftWingEntity);
        }
        registry.destroyEntity(entity);
    }
    // Both maps are erased whether or not the entity was still alive, so a dead entity leaves no
    // mapping behind.
    networkIdsByEntity.erase(entity);
    avatarsById.erase(found);
}

void RemoteAvatarSnapshotSystem::removeAll(ecs::Registry& registry, GameplayState& state) {
    // Each removal erases the first entry, so the loop re-reads begin() instead of iterating over
    // the map.
    while (!avatarsById.empty()) {
        removeAvatar(registry, state, avatarsById.begin()->first);
    }
}

void RemoteAvatarSnapshotSystem::publishNames(GameplayState& state,
                                              const std::unordered_map<uint32_t, std::string>& playerNames) const {
    for (const auto& [networkId, avatar] : avatarsById) {
        // Avatars whose entity creation failed get no name entry, so nothing is keyed by 0.
        if (avatar.entity == 0) {
            continue;
        }
        // operator[] creates an empty entry for an unknown entity. Each live avatar therefore has
        // an entry, and it is overwritten only when a different known name arrives.
        std::string& name = state.remotePlayerNames[avatar.entity];
        const auto known = playerNames.find(networkId);
        if (known != playerNames.end() && name != known->second) {
            name = known->second;
        }
    }
}

uint32_t RemoteAvatarSnapshotSystem::findEntityForNetworkId(uint32_t networkId) const {
    const auto found = avatarsById.find(networkId);
    return found == avatarsById.end() ? 0 : found->second.entity;
}

uint32_t RemoteAvatarSnapshotSystem::findNetworkIdForEntity(uint32_t entity) const {
    // Entity 0 is never mapped, so it is answered without a lookup.
    if (entity == 0) {
        return 0;
    }
    const auto found = networkIdsByEntity.find(entity);
    return found == networkIdsByEntity.end() ? 0 : found->second;
}

} // namespace vendrel::quoravel::network
