/*
 * Applies other players' arrow volleys, resource harvests and drop pick-ups, read from
 * fixed-layout inbound records. Arrow volleys only spawn visuals through the caller's spawner.
 * Harvests and pick-ups remove entries from GameplayState and destroy the matching entity, so a
 * record for something this client no longer lists does nothing.
 */
#include "game/network/ReceivedWorldEvents.h"

#include "engine/ecs/Registry.h"
#include "game/network/PacketBytes.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel::network {
namespace {

// Entity 0 and entities already destroyed are skipped, so a node or drop that other code removed
// earlier in the frame is not destroyed twice.
void destroyIfAlive(ecs::Registry& registry, uint32_t entity) {
    if (entity != 0 && registry.isAlive(entity)) {
        registry.destroyEntity(entity);
    }
}

// Three little-endian floats at byte offsets 0, 4 and 8.
core::Vec3 readVec3(const uint8_t* in) {
    return core::Vec3{readF32Le(in), readF32Le(in + 4), readF32Le(in + 8)};
}

} // namespace

size_t applyReceivedArrowVolleys(std::span<const ArrowVolleyEventRecord> volleys, const IRemoteWorld& world,
                                 uint32_t assignedEntityId, uint32_t playerEntity, const VisualArrowSpawner& spawn,
                                 size_t room) {
    if (!spawn) {
        return 0;
    }
    // With 5 volleys and room 3, leftOut is 2 and only the first 3 are spawned; with room 5 or
    // more nothing is left out.
    const size_t leftOut = volleys.size() > room ? volleys.size() - room : 0;
    volleys = volleys.first(volleys.size() - leftOut);
    for (const ArrowVolleyEventRecord& record : volleys) {
        // Byte 33 holds the target kind and bytes 34 to 37 the id; the origin starts at byte 9 and
        // the velocity at byte 21, each as three floats.
        const uint8_t kind = record[33];
        const uint32_t id = readU32Le(&record[34]);
        uint32_t target = 0;
        if (kind == 2) {
            target = world.animalEntityOf(id);
        } else if (kind == 1) {
            target = id == assignedEntityId ? playerEntity : world.avatarEntityOf(id);
        }
        const core::Vec3 origin = readVec3(&record[9]);
        const core::Vec3 inWorld = {clampToWorldBound(origin.x), clampToWorldBound(origin.y),
                                    clampToWorldBound(origin.z)};
        // A non-finite origin stays as it is: the spawner refuses it by name.
        const bool finite = std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z);
        spawn(finite ? inWorld : origin, readVec3(&record[21]), target);
    }
    return leftOut;
}

void applyReceivedHarvests(ecs::Registry& registry, GameplayState& state,
                           std::span<const ResourceNodeHarvestedRecord> harvests) {
    for (const ResourceNodeHarvestedRecord& record : harvests) {
        const uint8_t kind = record[9];
        const uint32_t node = readU32Le(&record[10]);
        std::vector<uint32_t>& list = kind == 1   ? state.shellEntities
                                      : kind == 2 ? state.coconutEntities
                                                  : state.treeEntities;
        // Only the first match is removed from the list.
        const auto it = std::find(list.begin(), list.end(), node);
        if (it == list.end()) {
            continue;
        }
        list.erase(it);
        destroyIfAlive(registry, node);
    }
}

void applyReceivedPickUps(ecs::Registry& registry, GameplayState& state, std::span<const DropPickUpRecord> pickUps) {
    for (const DropPickUpRecord& record : pickUps) {
        const uint32_t dropId = readU32Le(&record[9]);
        // The first entry with that drop id is taken; each entry pairs an entity with its drop
        // data.
        const auto it = std::find_if(state.droppedItems.begin(), state.droppedItems.end(),
                                     [&](const auto& entry) { return entry.second.dropId == dropId; });
        if (it == state.droppedItems.end()) {
            continue;
        }
        const uint32_t entity = it->first;
        state.droppedItems.erase(it);
        std::erase(state.lootDropEntities, entity);
        destroyIfAlive(registry, entity);
    }
}

} // namespace vendrel::quoravel::network
