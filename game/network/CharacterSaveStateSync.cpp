/*
 * Applies the server's CharacterSaveStateSync to the gameplay state. The message is parsed into
 * one record and the whole record is validated; only then are resources, money, looted equipment
 * and the saved location overwritten. The tracker is set to that same record, so the outbound
 * sender compares later states against what the server already holds. The synced flag lets that
 * sender start.
 */
#include "game/network/CharacterSaveStateSync.h"
#include "game/world/SavedTownLocation.h"
#include "game/world/TownThemes.h"

#include "game/network/PacketHeader.h"
#include "game/network/SavedEquipmentRestore.h"
#include "game/state/GameplayState.h"

#include <span>

namespace vendrel::quoravel::network {

bool applyCharacterSaveStateSync(GameplayState& state, CharacterSaveStateReportTracker& tracker,
                                 const uint8_t* data, size_t size) {
    // Checked before any read: the record is read from the bytes after the header, so a shorter
    // buffer would be read past its end.
    if (data == nullptr || size < kCharacterSaveStateMessageSize) {
        return false;
    }
    CharacterSaveState record;
    readCharacterSaveState(record, std::span<const uint8_t>(data + kPacketHeaderSize, kCharacterSaveStateSize));
    if (!isAcceptableCharacterSaveState(record)) {
        return false;
    }

    // Record slot i holds resource kind i + 1, so slot 0 fills kind 1.
    for (size_t i = 0; i < kSavedResourceCount; ++i) {
        resourceCountRef(state, shared::ResourceKind(i + 1)) = record.resourceCounts[i];
    }
    state.gold = record.money;

    // Looted equipment is cleared first, so items from an earlier sync that this record no longer
    // lists do not stay.
    systems::hud::clearLootedEquipmentSlots(state.bagItems);
    systems::hud::clearLootedEquipmentSlots(state.equipmentSlots);
    systems::hud::clearLootedEquipmentSlots(state.equipmentSlotsExtra);
    systems::hud::restoreSavedEquipmentSlots(state, state.bagItems, &record.items[0]);
    systems::hud::restoreSavedEquipmentSlots(state, state.equipmentSlots, &record.items[kSavedLeftColumnFirstItem]);
    systems::hud::restoreSavedEquipmentSlots(state, state.equipmentSlotsExtra,
                                             &record.items[kSavedRightColumnFirstItem]);

    if (record.hasLocation != 0) {
        SavedLocation& saved = state.appliedSavedLocation;
        // The record is range-checked on arrival; a spot off the town's map is brought onto it.
        const core::Vec3 position =
            clampIntoTownRectangle(themeForTown(shared::TownId(record.town)), record.position);
        // Compared with the clamped position, since that is what gets stored. A repeated sync of
        // the same spot leaves savedLocationPending unset, so the player is not placed or sent
        // travelling again.
        const bool alreadyKnown = saved.known != 0 && uint8_t(saved.town) == record.town &&
                                  saved.position.x == position.x && saved.position.y == position.y &&
                                  saved.position.z == position.z && saved.yaw == record.yaw;
        if (!alreadyKnown) {
            saved.town = shared::TownId(record.town);
            saved.position = position;
            saved.yaw = record.yaw;
            state.savedLocationPending = 1;
        }
    }

    tracker.lastReported = record;
    tracker.reportingEnabled = true;
    state.saveStateSynced = 1;
    return true;
}

} // namespace vendrel::quoravel::network
