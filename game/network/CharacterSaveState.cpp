/*
 * Encodes and decodes the 564-byte save-state record, decides which received records are accepted,
 * and tells when two records count as the same. The reader and the writer share one set of
 * offsets, so a layout change must touch both. The checks work on the decoded struct, not on the
 * bytes. The comparison helpers let the report sender tell content changes apart from location
 * changes, and the report builder puts a written record behind a header.
 */
#include "game/network/CharacterSaveState.h"

#include "game/network/PacketBytes.h"
#include "game/network/PacketHeader.h"
#include "game/network/PacketType.h"

#include <bit>
#include <cmath>

namespace vendrel::quoravel::network {
namespace {

// Layout: reserved u32 at 0, 11 counts from 4 to 47, money at 48, 70 seven-byte items from 56 to
// 545, then the location flag, the town, three position floats from 548 and the yaw at 560, ending
// at 564.
constexpr size_t kResourcesOffset = 4;
constexpr size_t kMoneyOffset = 48;
constexpr size_t kItemsOffset = 56;
constexpr size_t kHasLocationOffset = 546;
constexpr size_t kTownOffset = 547;
constexpr size_t kPositionOffset = 548;
constexpr size_t kYawOffset = 560;

void writeU64Le(uint8_t* out, uint64_t value) {
    // Little-endian: the low 32 bits at out, the high 32 bits at out + 4.
    writeU32Le(out, uint32_t(value));
    writeU32Le(out + 4, uint32_t(value >> 32));
}

void writeF32Le(uint8_t* out, float value) {
    // The float's bits go out unchanged, so NaN and infinities survive the round trip; the
    // acceptance checks reject them.
    writeU32Le(out, std::bit_cast<uint32_t>(value));
}

bool isSavedCoordinate(float value) {
    // Inclusive bound: 100000.0 passes, while 100000.01, infinities and NaN do not.
    return std::isfinite(value) && std::fabs(value) <= kMaxSavedCoordinate;
}

} // namespace

bool readCharacterSaveState(CharacterSaveState& out, std::span<const uint8_t> record) {
    if (record.size() < kCharacterSaveStateSize) {
        return false;
    }
    const uint8_t* in = record.data();
    out.reserved = readU32Le(in);
    for (size_t i = 0; i < kSavedResourceCount; ++i) {
        // Read as u32 and cast, so a stored 0xFFFFFFFF becomes -1; isAcceptableCharacterSaveState
        // catches that.
        out.resourceCounts[i] = int32_t(readU32Le(in + kResourcesOffset + 4 * i));
    }
    out.money = readU64Le(in + kMoneyOffset);
    for (size_t i = 0; i < kSavedItemCount; ++i) {
        const uint8_t* item = in + kItemsOffset + kSavedItemSize * i;
        // Kind, tier and seed are read whatever the used byte says; only the checks and
        // comparisons below decide when they matter.
        out.items[i] = shared::SavedEquipmentItem{item[0], item[1], item[2], readU32Le(item + 3)};
    }
    out.hasLocation = in[kHasLocationOffset];
    out.town = in[kTownOffset];
    out.position = core::Vec3{readF32Le(in + kPositionOffset), readF32Le(in + kPositionOffset + 4),
                              readF32Le(in + kPositionOffset + 8)};
    out.yaw = readF32Le(in + kYawOffset);
    return true;
}

size_t writeCharacterSaveState(std::span<uint8_t> out, const CharacterSaveState& state) {
    if (out.size() < kCharacterSaveStateSize) {
        // A short buffer is left untouched.
        return 0;
    }
    uint8_t* o = out.data();
    writeU32Le(o, state.reserved);
    for (size_t i = 0; i < kSavedResourceCount; ++i) {
        writeU32Le(o + kResourcesOffset + 4 * i, uint32_t(state.resourceCounts[i]));
    }
    writeU64Le(o + kMoneyOffset, state.money);
    for (size_t i = 0; i < kSavedItemCount; ++i) {
        uint8_t* item = o + kItemsOffset + kSavedItemSize * i;
        const shared::SavedEquipmentItem& saved = state.items[i];
        item[0] = saved.used;
        item[1] = saved.kind;
        item[2] = saved.tier;
        writeU32Le(item + 3, saved.seed);
    }
    o[kHasLocationOffset] = state.hasLocation;
    o[kTownOffset] = state.town;
    writeF32Le(o + kPositionOffset, state.position.x);
    writeF32Le(o + kPositionOffset + 4, state.position.y);
    writeF32Le(o + kPositionOffset + 8, state.position.z);
    writeF32Le(o + kYawOffset, state.yaw);
    return kCharacterSaveStateSize;
}

bool isAcceptableCharacterSaveState(const CharacterSaveState& state) {
    if (state.reserved > kMaxSavedCount) {
        return false;
    }
    for (const int32_t count : state.resourceCounts) {
        // Negative counts become huge unsigned values here, so -1 (4294967295) is rejected like
        // any count over 999999.
        if (uint32_t(count) > kMaxSavedCount) {
            return false;
        }
    }
    if (state.money > kMaxSavedMoney) {
        return false;
    }
    for (const shared::SavedEquipmentItem& item : state.items) {
        // A used byte of 2 or more is rejected outright; an unused slot may carry any kind and
        // tier.
        if (item.used > 1) {
            return false;
        }
        if (item.used == 1 && (item.kind > kMaxSavedEquipmentKind || item.tier > kMaxSavedEquipmentTier)) {
            return false;
        }
    }
    // Without the location flag, town, position and yaw are not checked at all.
    if (state.hasLocation != 0) {
        if (state.town > kMaxSavedTown || !isSavedCoordinate(state.position.x) ||
            !isSavedCoordinate(state.position.y) || !isSavedCoordinate(state.position.z) ||
            !std::isfinite(state.yaw)) {
            return false;
        }
    }
    return true;
}

bool sameSaveStateContent(const CharacterSaveState& a, const CharacterSaveState& b) {
    if (a.reserved != b.reserved || a.resourceCounts != b.resourceCounts || a.money != b.money) {
        return false;
    }
    for (size_t i = 0; i < kSavedItemCount; ++i) {
        const shared::SavedEquipmentItem& x = a.items[i];
        const shared::SavedEquipmentItem& y = b.items[i];
        if (x.used != y.used) {
            return false;
        }
        // Unused slots compare equal whatever their other bytes hold, so a received record with
        // leftovers in empty slots matches a client-built all-zero one.
        if (x.used == 1 && (x.kind != y.kind || x.tier != y.tier || x.seed != y.seed)) {
            return false;
        }
    }
    return true;
}

bool sameSaveStateLocation(const CharacterSaveState& last, const CharacterSaveState& current) {
    // A fresh tracker's lastReported has hasLocation 0, so the first comparison always counts the
    // location as changed.
    return last.hasLocation == 1 && last.town == current.town && last.position.x == current.position.x &&
           last.position.y == current.position.y && last.position.z == current.position.z &&
           last.yaw == current.yaw;
}

MessageBytes<kCharacterSaveStateMessageSize> buildCharacterSaveStateReport(uint32_t senderId,
                                                                           const CharacterSaveState& state) {
    MessageBytes<kCharacterSaveStateMessageSize> message{};
    beginPacket(message, PacketHeader{uint8_t(shared::PacketType::CharacterSaveStateReport), senderId, 0});
    // The record follows the header, 9 + 564 = 573 bytes. The subspan is exactly 564 bytes long,
    // so the write cannot return 0.
    writeCharacterSaveState(std::span<uint8_t>(message).subspan(kPacketHeaderSize), state);
    return message;
}

} // namespace vendrel::quoravel::network
