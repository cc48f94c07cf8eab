/*
 * Receives other players' gameplay events. A hit on this client is applied at once to the local
 * pools. Arrow volleys, animal deaths, harvests and pick-ups are copied byte for byte into queues
 * the handler shares by reference with their owner. Each queued record is a fixed-length prefix of
 * its message, so later code can read fields at fixed offsets without checking the length again.
 */
#include "game/network/InboundGameplayEventPacketHandler.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/network/LocalCombatDamageApplier.h"
#include "game/network/PacketBytes.h"
#include "game/network/PacketCatalogue.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vendrel::quoravel::network {
namespace {

// Copies the record's length of a message at least that long; a shorter one is ignored.
template <size_t N>
void queueRecord(std::vector<std::array<uint8_t, N>>& queue, const uint8_t* data, size_t size) {
    // The length check keeps copy_n from reading past the message; bytes beyond N are left behind.
    if (size < N) {
        return;
    }
    std::array<uint8_t, N>& record = queue.emplace_back();
    std::copy_n(data, N, record.begin());
}

} // namespace

void InboundGameplayEventPacketHandler::handlePlayerHit(const uint8_t* data, size_t size) {
    if (size < minimumReceivedPacketSize(shared::PacketType::PlayerHit) ||
        readU32Le(data + 9) != connection.assignedEntityId) {
        return;
    }
    const float damage = readF32Le(data + 13);
    // Rejects NaN and infinity as well as out-of-range values, before any pool or timer is
    // touched.
    if (!std::isfinite(damage) || damage < 0.0f || damage > 1.0e9f) {
        return;
    }
    state.hitReactionSeconds = 0.5f;
    // Without a registry or a player Transform, the floating numbers use a default-constructed
    // position.
    core::Vec3 position;
    if (registry && registry->isAlive(state.playerEntity) &&
        registry->hasComponent<ecs::Transform>(state.playerEntity)) {
        position = registry->getComponent<ecs::Transform>(state.playerEntity).position;
    }
    // The same damage is taken from all three pools, each with its own index and colour. The death
    // check runs only after all three have changed.
    LocalCombatDamageApplier::applyDamageWithFloatingText(state.hp, damage, position, 0, kHpDamageTextColor, state);
    LocalCombatDamageApplier::applyDamageWithFloatingText(state.mp, damage, position, 1, kNoiCongDamageTextColor,
                                                          state);
    LocalCombatDamageApplier::applyDamageWithFloatingText(state.stamina, damage, position, 2,
                                                          kNgoaiCongDamageTextColor, state);
    sfx::requestCue(sfx::SfxCue::PlayerHurt);
    LocalCombatDamageApplier::triggerDeathIfDefeated(state);
}

void InboundGameplayEventPacketHandler::queueArrowVolley(const uint8_t* data, size_t size) {
    queueRecord(arrowEventQueue, data, size);
}

void InboundGameplayEventPacketHandler::handleAnimalDied(const uint8_t* data, size_t size) {
    if (size < std::tuple_size_v<AnimalDiedRecord>) {
        return;
    }
    const uint32_t animalId = readU32Le(data + 9);
    // The cap is checked before logging, so deaths beyond it leave no log line either.
    if (deathQueue.size() >= kMaxQueuedDeaths) {
        return;
    }
    core::Logger::log(core::LogLevel::Info, "InboundGameplayEventPacketHandler: received AnimalDied animalId=" +
                                                std::to_string(animalId) +
                                                " killerEntityId=" + std::to_string(readU32Le(data + 26)) +
                                                " localAssignedEntityId=" + std::to_string(connection.assignedEntityId));
    queueRecord(deathQueue, data, size);
}

void InboundGameplayEventPacketHandler::queueResourceNodeHarvested(const uint8_t* data, size_t size) {
    queueRecord(harvestQueue, data, size);
}

void InboundGameplayEventPacketHandler::queueDropPickUp(const uint8_t* data, size_t size) {
    queueRecord(pickUpQueue, data, size);
}

} // namespace vendrel::quoravel::network
