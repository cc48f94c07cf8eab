/*
 * Keeps entities in step with the remote animals the server reports. applyBatch parses a snapshot
 * batch and either creates an entity for a new network id or queues an interpolation snapshot for
 * a known one. placeAgeAndRemoveStale, run each frame, samples each animal at render time, ages
 * it, and removes animals not named for kStaleSeconds. animalsById and networkIdsByEntity are
 * mirrored in GameplayState's species lists and id maps, and removeAnimal clears all of them
 * together. Only placeAgeAndRemoveStale refills the spawn budget that applyBatch spends.
 */
#include "game/network/RemoteAnimalSnapshotSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/network/PacketType.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <string>

namespace vendrel::quoravel::network {

// A tier past the table's end keeps the species' own size.
float monsterTierBodyScale(uint8_t tier) {
    return tier < kMonsterTierBodyScales.size() ? kMonsterTierBodyScales[tier] : 1.0f;
}

void RemoteAnimalSnapshotSystem::init(GameContext& context) {
    device = context.device;
    assets = context.assets;
    models.load(context);
}

void RemoteAnimalSnapshotSystem::applyBatch(ecs::Registry& registry, GameplayState& state,
                                            std::span<const uint8_t> message) {
    const size_t claimed = claimedSnapshotRecords(message);
    // A batch claiming more records than can ever be shown is refused whole, before any record is
    // parsed.
    if (claimed > kMaxAnimals) {
        oversizedBatches.drop(unsigned(shared::PacketType::AnimalSnapshotBatch),
                              "dropped an animal batch of " + std::to_string(claimed) + " records, more than the " +
                                  std::to_string(kMaxAnimals) + " animals shown at once");
        return;
    }
    float serverTime = 0.0f;
    if (!parseAnimalSnapshotBatch(message, serverTime, records, &badRecords)) {
        return;
    }
    for (const AnimalSnapshotRecord& record : records) {
        const core::Vec3 p{record.x, kRemoteAnimalGroundY, record.z};
        auto found = animalsById.find(record.networkId);
        if (found == animalsById.end()) {
            if (record.species >= shared::kAnimalSpeciesCount) {
                badRecords.drop(unsigned(shared::PacketType::AnimalSnapshotBatch),
                                "dropped animal " + std::to_string(record.networkId) + " of unknown species " +
                                    std::to_string(record.species));
                continue;
            }
            // The cap counts every tracked id, including ids whose entity failed to spawn.
            if (animalsById.size() >= kMaxAnimals) {
                refusedSpawns.drop(unsigned(shared::PacketType::AnimalSnapshotBatch),
                                   "did not spawn animal " + std::to_string(record.networkId) + ": " +
                                       std::to_string(kMaxAnimals) + " remote animals are shown already");
                continue;
            }
            // Limits entity creation per frame. The skipped record is not stored, so the animal
            // appears when a later batch names it while spawn budget is left.
            if (spawnsLeftThisFrame == 0) {
                continue; // a later batch names it again
            }
            --spawnsLeftThisFrame;
            createAnimal(registry, state, record, serverTime);
            // Looked up again because createAnimal inserts the entry. The entry exists even when
            // no entity could be created, in which case the id is tracked with entity 0.
            found = animalsById.find(record.networkId);
        } else {
            // A new animal already starts with this record as its only snapshot, so only known
            // animals push here.
            pushRemoteSnapshot(found->second.interpolation, {serverTime, p, record.yaw});
        }
        RemoteAnimal& animal = found->second;
        // Any record naming the animal, first or later, restarts its stale timer.
        animal.secondsSinceLastRecord = 0.0f;
        if (registry.isAlive(animal.entity)) {
            // Set on every record while the entity is alive, so its Health follows the latest
            // record.
            registry.addComponent(animal.entity, ecs::Health{record.health, record.maxHealth});
        }
    }
}

void RemoteAnimalSnapshotSystem::createAnimal(ecs::Registry& registry, GameplayState& state,
                                              const AnimalSnapshotRecord& record, float serverTime) {
    const core::Vec3 p{record.x, kRemoteAnimalGroundY, record.z};
    RemoteAnimal animal;
    animal.interpolation.snapshots.push_back({serverTime, p, record.yaw});
    animal.interpolation.sampledPosition = p;
    animal.interpolation.sampledYaw = record.yaw;
    animal.entity = models.spawn(registry, device, assets, shared::AnimalSpecies(record.species));
    if (animal.entity != 0) {
        // The GameplayState maps are filled only for a real entity; with entity 0 the animal
        // exists only in animalsById.
        state.animalsBySpecies[record.species].push_back(animal.entity);
        state.animalIdsByEntity[animal.entity] = record.networkId;
        state.animalEntitiesById[record.networkId] = animal.entity;
        state.animalLootIdentities[animal.entity] = AnimalLootIdentity{record.tier, record.lootSeed};
        if (registry.hasComponent<ecs::Transform>(animal.entity)) {
            ecs::Transform& transform = registry.getComponent<ecs::Transform>(animal.entity);
            // The tier scale multiplies the species scale that spawn set; the unit transform of an
            // unloaded species gets the tier scale alone.
            transform.scale = transform.scale * monsterTierBodyScale(record.tier);
        }
        networkIdsByEntity[animal.entity] = record.networkId;
    }
    animalsById.emplace(record.networkId, std::move(animal));
}

void RemoteAnimalSnapshotSystem::placeAgeAndRemoveStale(ecs::Registry& registry, GameplayState& state,
                                                        float renderTime, float dt) {
    // Refilled here, so all batches applied before the next call share kMaxSpawnsPerFrame new
    // animals.
    spawnsLeftThisFrame = kMaxSpawnsPerFrame;
    for (auto& [networkId, animal] : animalsById) {
        sampleRemoteAvatarAtRenderTime(animal.interpolation, renderTime);
        if (registry.isAlive(animal.entity) && registry.hasComponent<ecs::Transform>(animal.entity)) {
            ecs::Transform& transform = registry.getComponent<ecs::Transform>(animal.entity);
            transform.position = animal.interpolation.sampledPosition;
            transform.rotation.y = animal.interpolation.sampledYaw;
        }
    }
    staleIds.clear();
    // Stale ids are collected first because removeAnimal erases from animalsById, which would
    // break this iteration. Aging runs after placement, so an animal removed this frame was still
    // placed.
    for (auto& [networkId, animal] : animalsById) {
        animal.secondsSinceLastRecord += dt;
        if (animal.secondsSinceLastRecord > kStaleSeconds) {
            staleIds.push_back(networkId);
        }
    }
    for (uint32_t networkId : staleIds) {
        removeAnimal(registry, state, networkId);
    }
}

bool RemoteAnimalSnapshotSystem::removeAnimal(ecs::Registry& registry, GameplayState& state, uint32_t networkId) {
    const auto found = animalsById.find(networkId);
    if (found == animalsById.end()) {
        return false;
    }
    const uint32_t entity = found->second.entity;
    if (entity != 0) {
        // The search stops at the first list holding the entity.
        for (auto& list : state.animalsBySpecies) {
            const auto at = std::find(list.begin(), list.end(), entity);
            if (at != list.end()) {
                list.erase(at);
                break;
            }
        }
        state.animalIdsByEntity.erase(entity);
        state.animalLootIdentities.erase(entity);
        const auto byId = state.animalEntitiesById.find(networkId);
        // Erased only when the id still maps to this entity, so a mapping that points at a
        // different entity is left alone.
        if (byId != state.animalEntitiesById.end() && byId->second == entity) {
            state.animalEntitiesById.erase(byId);
        }
        if (registry.isAlive(entity)) {
            registry.destroyEntity(entity);
        }
        networkIdsByEntity.erase(entity);
    }
    animalsById.erase(found);
    return true;
}

uint32_t RemoteAnimalSnapshotSystem::findEntityForNetworkId(uint32_t networkId) const {
    const auto found = animalsById.find(networkId);
    return found == animalsById.end() ? 0 : found->second.entity;
}

uint32_t RemoteAnimalSnapshotSystem::findNetworkIdForEntity(uint32_t entity) const {
    // Entity 0 is answered with 0 without a lookup.
    if (entity == 0) {
        return 0;
    }
    const auto found = networkIdsByEntity.find(entity);
    return found == networkIdsByEntity.end() ? 0 : found->second;
}

} // namespace vendrel::quoravel::network
