/*
 * Turns the live player and inventory into a save-state record, sends it when it differs from the
 * last one reported, and moves the player to a saved location after a restore. Content changes go
 * out at once and location-only changes at most once per second. Nothing is reported while a saved
 * location is pending or a travel is requested or running, so a half-applied restore is not
 * reported back. applyPendingSavedLocation either places the player in the current town or first
 * issues a single travel to the saved town.
 */
#include "game/network/CharacterSaveStateOutboundSender.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/network/SavedEquipmentRestore.h"
#include "game/state/GameplayState.h"

#include <algorithm>

namespace vendrel::quoravel::network {
namespace {

constexpr float kLocationReportInterval = 1.0f;

// Null when there is no player entity (0), when it is dead, or when it has no transform; callers
// treat that as nothing to do.
ecs::Transform* playerTransform(ecs::Registry& registry, const GameplayState& state) {
    const ecs::Entity player = state.playerEntity;
    if (player == 0 || !registry.isAlive(player) || !registry.hasComponent<ecs::Transform>(player)) {
        return nullptr;
    }
    return &registry.getComponent<ecs::Transform>(player);
}

template <typename SlotArray>
void writeSavedSlots(shared::SavedEquipmentItem* out, const SlotArray& slots) {
    for (size_t i = 0; i < slots.size(); ++i) {
        const systems::hud::MockMmoItem& item = slots[i];
        // Only looted equipment keeps its loot triple; every other item, empty slots and resource
        // stacks included, becomes the all-zero unused slot.
        out[i] = systems::hud::isLootedEquipmentItem(item)
                     ? shared::SavedEquipmentItem{1, item.sourceLoot.kind, item.sourceLoot.tier,
                                                  item.sourceLoot.statSeed}
                     : shared::SavedEquipmentItem{};
    }
}

} // namespace

bool buildCurrentCharacterSaveState(CharacterSaveState& out, ecs::Registry& registry, GameplayState& state) {
    const ecs::Transform* transform = playerTransform(registry, state);
    if (transform == nullptr) {
        return false;
    }
    // Reset first, so the reserved word is 0 and no earlier values remain.
    out = CharacterSaveState{};
    for (size_t i = 0; i < kSavedResourceCount; ++i) {
        // Clamped to 0..999999: a count of 1200000 goes out as 999999 and a negative one as 0.
        out.resourceCounts[i] =
            std::clamp<int32_t>(resourceCountRef(state, shared::ResourceKind(i + 1)), 0, int32_t(kMaxSavedCount));
    }
    out.money = std::min(state.gold, kMaxSavedMoney);
    writeSavedSlots(&out.items[0], state.bagItems);
    // Offsets 60 and 66 follow the bag's 60 slots and the left column's 6.
    writeSavedSlots(&out.items[kSavedLeftColumnFirstItem], state.equipmentSlots);
    writeSavedSlots(&out.items[kSavedRightColumnFirstItem], state.equipmentSlotsExtra);
    out.hasLocation = 1;
    out.town = uint8_t(state.currentTown);
    out.position = transform->position;
    out.yaw = transform->rotation.y;
    return true;
}

void CharacterSaveStateOutboundSender::sendSaveStateReportIfChanged(platform::NetworkTransport& transport,
                                                                    const NetworkConnectionState& connection,
                                                                    ecs::Registry& registry, GameplayState& state,
                                                                    CharacterSaveStateReportTracker& tracker,
                                                                    float dt) {
    if (!tracker.reportingEnabled || state.savedLocationPending != 0 || state.travelActive != 0 ||
        state.travelRequested != 0) {
        return;
    }
    CharacterSaveState current;
    if (!buildCurrentCharacterSaveState(current, registry, state)) {
        return;
    }
    // Time adds up only on calls that get this far, so frames spent travelling or without a player
    // do not count toward the interval.
    tracker.secondsSinceReport += dt;
    const bool contentChanged = !sameSaveStateContent(tracker.lastReported, current);
    const bool locationChanged = !sameSaveStateLocation(tracker.lastReported, current);
    // At 60 fps with the player walking, only the location changes, so a report goes out once
    // secondsSinceReport reaches 1 s, about every 60th frame; picking up an item sends on that
    // same frame.
    if (!contentChanged && !(locationChanged && tracker.secondsSinceReport >= kLocationReportInterval)) {
        return;
    }
    // Recorded before sending and the send result is not checked, so the same state is not sent
    // again on the next frame.
    tracker.lastReported = current;
    tracker.secondsSinceReport = 0.0f;
    const auto message = buildCharacterSaveStateReport(connection.assignedEntityId, current);
    transport.sendReliable(message.data(), message.size());
}

void applyPendingSavedLocation(ecs::Registry& registry, GameplayState& state) {
    if (state.savedLocationPending == 0 || state.travelActive != 0 || state.travelRequested != 0) {
        return;
    }
    const SavedLocation& saved = state.appliedSavedLocation;
    // Same town: place the player. Without a transform the flag stays set and the next call tries
    // again.
    if (saved.town == state.currentTown) {
        if (ecs::Transform* transform = playerTransform(registry, state)) {
            transform->position = saved.position;
            transform->rotation.y = saved.yaw;
            state.savedLocationPending = 0;
        }
        return;
    }
    // Travel was already issued and the town still differs after it ended, so the location is
    // given up rather than travelled to again.
    if (state.savedLocationTravelIssued != 0) {
        state.savedLocationPending = 0;
        return;
    }
    // Travel is requested only once; while travelRequested or travelActive is set, the early
    // return above waits for it to finish.
    state.savedLocationTravelIssued = 1;
    state.travelRequested = 1;
    state.travelDestination = saved.town;
    state.pendingTravelRequests.push_back(saved.town);
}

} // namespace vendrel::quoravel::network
