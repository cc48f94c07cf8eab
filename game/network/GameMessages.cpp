/*
 * Serializes each outgoing client message into a zero-filled fixed-size array. begin writes the
 * header with type, sender id and sequence, and each builder then writes its fields at fixed byte
 * offsets from 9 on. Multi-byte values go through writeU32Le: floats by their bit pattern, and
 * 64-bit values as two 32-bit halves.
 */
#include "game/network/GameMessages.h"

#include "game/network/PacketBytes.h"
#include "game/network/PacketHeader.h"
#include "game/network/PacketText.h"
#include "game/network/PacketType.h"

#include <bit>
#include <span>

namespace vendrel::quoravel::network {
namespace {

using shared::PacketType;

template <size_t N>
MessageBytes<N> begin(PacketType type, uint32_t senderId, uint32_t sequence = 0) {
    // Value-initialized, so every byte a builder does not write stays zero.
    MessageBytes<N> message{};
    beginPacket(message, PacketHeader{uint8_t(type), senderId, sequence});
    return message;
}

void writeF32(uint8_t* out, float value) {
    // bit_cast keeps the float's exact bits, sign and NaN included.
    writeU32Le(out, std::bit_cast<uint32_t>(value));
}

void writeU64(uint8_t* out, uint64_t value) {
    // Low 32 bits first, then the high 32 bits at out + 4.
    writeU32Le(out, uint32_t(value));
    writeU32Le(out + 4, uint32_t(value >> 32));
}

void writeVec3(uint8_t* out, core::Vec3 value) {
    writeF32(out, value.x);
    writeF32(out + 4, value.y);
    writeF32(out + 8, value.z);
}

template <size_t N>
MessageBytes<N> idAndAmount(PacketType type, uint32_t senderId, uint32_t id, float amount) {
    // PlayerHit and AnimalHit share this layout: id at bytes 9 to 12, amount at 13 to 16, 17 bytes
    // in all.
    auto message = begin<N>(type, senderId);
    writeU32Le(&message[9], id);
    writeF32(&message[13], amount);
    return message;
}

} // namespace

MessageBytes<kConnectRequestSize> buildConnectRequest(std::string_view playerName, uint64_t sessionValue) {
    // 81 bytes: 9 of header, the 64-byte name field from 9, and the 64-bit session value from 73.
    auto message = begin<kConnectRequestSize>(PacketType::ConnectRequest, 0);
    writePacketText(std::span<uint8_t>(&message[9], kPlayerNameFieldSize), playerName);
    writeU64(&message[73], sessionValue);
    return message;
}

MessageBytes<kPlayerTransformSize> buildPlayerTransform(uint32_t senderId, uint32_t sequence,
                                                        const PlayerTransformFields& fields) {
    // Offsets add up to 46: header 9, connection value 8, clock 4, position 12, yaw 4, animation
    // 1, health 4, max health 4.
    auto message = begin<kPlayerTransformSize>(PacketType::PlayerTransform, senderId, sequence);
    writeU64(&message[9], fields.connectionValue);
    writeF32(&message[17], fields.sessionClock);
    writeVec3(&message[21], fields.position);
    writeF32(&message[33], fields.yaw);
    message[37] = fields.animationState;
    writeF32(&message[38], fields.health);
    writeF32(&message[42], fields.maxHealth);
    return message;
}

MessageBytes<kPlayerHitSize> buildPlayerHit(uint32_t senderId, uint32_t targetPlayerId, float damage) {
    return idAndAmount<kPlayerHitSize>(PacketType::PlayerHit, senderId, targetPlayerId, damage);
}

MessageBytes<kAnimalHitSize> buildAnimalHit(uint32_t senderId, uint32_t animalId, float damage) {
    return idAndAmount<kAnimalHitSize>(PacketType::AnimalHit, senderId, animalId, damage);
}

MessageBytes<kArrowVolleyEventSize> buildArrowVolleyEvent(uint32_t senderId, core::Vec3 origin,
                                                          core::Vec3 velocity, uint8_t targetKind,
                                                          uint32_t targetId) {
    // 9 header + 12 origin + 12 velocity + 1 kind + 4 id = 38, matching ArrowVolleyEventRecord's
    // 38 bytes.
    auto message = begin<kArrowVolleyEventSize>(PacketType::ArrowVolleyEvent, senderId);
    writeVec3(&message[9], origin);
    writeVec3(&message[21], velocity);
    message[33] = targetKind;
    writeU32Le(&message[34], targetId);
    return message;
}

MessageBytes<kChatMessageSize> buildChatMessage(uint32_t senderId, uint8_t channel, std::string_view sender,
                                                std::string_view text) {
    // Channel at 9, then the 64-byte sender field from 10 and the 256-byte text field from 74: 9 +
    // 1 + 64 + 256 = 330.
    auto message = begin<kChatMessageSize>(PacketType::ChatMessage, senderId);
    message[9] = channel;
    writePacketText(std::span<uint8_t>(&message[10], kPlayerNameFieldSize), sender);
    writePacketText(std::span<uint8_t>(&message[74], kChatTextFieldSize), text);
    return message;
}

MessageBytes<kCampfireFuelAddedSize> buildCampfireFuelAdded(uint32_t senderId, float fuel) {
    auto message = begin<kCampfireFuelAddedSize>(PacketType::CampfireFuelAdded, senderId);
    writeF32(&message[9], fuel);
    return message;
}

MessageBytes<kResourceNodeHarvestedSize> buildResourceNodeHarvested(uint32_t senderId, uint8_t nodeKind,
                                                                    uint32_t nodeEntity) {
    // 9 + 1 + 4 = 14 bytes, the same length as ResourceNodeHarvestedRecord.
    auto message = begin<kResourceNodeHarvestedSize>(PacketType::ResourceNodeHarvested, senderId);
    message[9] = nodeKind;
    writeU32Le(&message[10], nodeEntity);
    return message;
}

MessageBytes<kDropPickUpSize> buildDropPickUp(uint32_t senderId, uint32_t dropId) {
    auto message = begin<kDropPickUpSize>(PacketType::DropPickUp, senderId);
    writeU32Le(&message[9], dropId);
    return message;
}

MessageBytes<kTravelRequestSize> buildTravelRequest(uint32_t senderId, shared::TownId town) {
    auto message = begin<kTravelRequestSize>(PacketType::TravelRequest, senderId);
    // The town id is cast to a single byte.
    message[9] = uint8_t(town);
    return message;
}

MessageBytes<kLevelReportSize> buildLevelReport(uint32_t senderId, uint32_t level, uint64_t experience) {
    // Level at 9 and the 64-bit experience at 13 to 20, 21 bytes in all.
    auto message = begin<kLevelReportSize>(PacketType::LevelReport, senderId);
    writeU32Le(&message[9], level);
    writeU64(&message[13], experience);
    return message;
}

} // namespace vendrel::quoravel::network
