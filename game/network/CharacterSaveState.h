#pragma once

// The record of CharacterSaveStateSync (server to client) and CharacterSaveStateReport (client to
// server): resources, money, the 70 equipment slots and the last location, 564 bytes from byte 9 of
// the message, little-endian and packed. Kept decoded here; the byte layout lives only in the reader
// and the writer.

#include "engine/core/Math.h"
#include "game/network/GameMessages.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vendrel::quoravel::shared {

// One saved equipment slot, 7 bytes on the wire: used (0 or 1), kind (0 to 5), tier (0 to 4), u32 roll
// seed. An empty slot written by the client is all zero.
struct SavedEquipmentItem {
    uint8_t used = 0;
    uint8_t kind = 0;
    uint8_t tier = 0;
    uint32_t seed = 0;
};

} // namespace vendrel::quoravel::shared

namespace vendrel::quoravel::network {

inline constexpr size_t kCharacterSaveStateSize = 564;
inline constexpr size_t kCharacterSaveStateMessageSize = 573;
inline constexpr size_t kSavedItemSize = 7;
inline constexpr size_t kSavedBagSlotCount = 60;
inline constexpr size_t kSavedLeftColumnSlotCount = 6;
inline constexpr size_t kSavedRightColumnSlotCount = 4;
inline constexpr size_t kSavedItemCount = 70; // bag, then the left column, then the right column
inline constexpr size_t kSavedLeftColumnFirstItem = 60;
inline constexpr size_t kSavedRightColumnFirstItem = 66;
inline constexpr size_t kSavedResourceCount = 11; // ResourceKind 1 to 11

// Largest values a received record may hold, and to which a report clamps the local state.
inline constexpr uint32_t kMaxSavedCount = 999999;
inline constexpr uint64_t kMaxSavedMoney = 999999999999ull;
inline constexpr float kMaxSavedCoordinate = 100000.0f;
inline constexpr uint8_t kMaxSavedTown = 7;
inline constexpr uint8_t kMaxSavedEquipmentKind = 5;
inline constexpr uint8_t kMaxSavedEquipmentTier = 4;

struct CharacterSaveState {
    uint32_t reserved = 0; // 0 in every report; never applied
    std::array<int32_t, kSavedResourceCount> resourceCounts{};
    uint64_t money = 0;
    std::array<shared::SavedEquipmentItem, kSavedItemCount> items{};
    uint8_t hasLocation = 0;
    uint8_t town = 0; // TownId
    core::Vec3 position;
    float yaw = 0.0f; // rotation about the vertical axis, radians
};

// Decodes the 564 bytes of a record. False (and `out` untouched) when fewer bytes are given; the values
// are not checked here.
bool readCharacterSaveState(CharacterSaveState& out, std::span<const uint8_t> record);

// Encodes the record into the first 564 bytes of `out`. Returns 564, or 0 when `out` is shorter.
size_t writeCharacterSaveState(std::span<uint8_t> out, const CharacterSaveState& state);

// The checks a received record must pass before any of it is applied: reserved word and counts (read as
// unsigned) at most 999999, money at most 999999999999, every used flag 0 or 1 with kind and tier in range
// where it is 1, and with a location: town at most 7, finite coordinates within 100000, a finite yaw.
bool isAcceptableCharacterSaveState(const CharacterSaveState& state);

// Whether two records hold the same resources, money and items (bytes 0 to 545): an unused slot equals
// any other unused slot whatever its other bytes say.
bool sameSaveStateContent(const CharacterSaveState& a, const CharacterSaveState& b);

// Whether `current` has the location `last` reported: `last` had one, same town, and position and yaw
// equal as floats (a NaN never equals).
bool sameSaveStateLocation(const CharacterSaveState& last, const CharacterSaveState& current);

// CharacterSaveStateReport, 573 bytes, sequence 0.
MessageBytes<kCharacterSaveStateMessageSize> buildCharacterSaveStateReport(uint32_t senderId,
                                                                           const CharacterSaveState& state);

} // namespace vendrel::quoravel::network
