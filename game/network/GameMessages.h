#pragma once

// The messages the client sends on the game connection, built whole into fixed-size arrays: every byte
// not written by a field is zero, texts are cut at a character boundary and end in a zero byte.

#include "engine/core/Math.h"
#include "game/world/TownId.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vendrel::quoravel::network {

inline constexpr size_t kConnectRequestSize = 81;
inline constexpr size_t kPlayerTransformSize = 46;
inline constexpr size_t kPlayerHitSize = 17;
inline constexpr size_t kAnimalHitSize = 17;
inline constexpr size_t kArrowVolleyEventSize = 38;
inline constexpr size_t kChatMessageSize = 330;
inline constexpr size_t kCampfireFuelAddedSize = 13;
inline constexpr size_t kResourceNodeHarvestedSize = 14;
inline constexpr size_t kDropPickUpSize = 13;
inline constexpr size_t kTravelRequestSize = 10;
inline constexpr size_t kLevelReportSize = 21;

inline constexpr size_t kPlayerNameFieldSize = 64;
inline constexpr size_t kChatTextFieldSize = 256;
// The chat channel of the game's own notices.
inline constexpr uint8_t kSystemChatChannel = 2;

template <size_t N>
using MessageBytes = std::array<uint8_t, N>;

// Sender id 0: nothing has been assigned yet.
MessageBytes<kConnectRequestSize> buildConnectRequest(std::string_view playerName, uint64_t sessionValue);

struct PlayerTransformFields {
    uint64_t connectionValue = 0;
    float sessionClock = 0.0f; // seconds of the session before this frame
    core::Vec3 position;
    float yaw = 0.0f;
    uint8_t animationState = 0; // 0 idle, 1 run, 2 collect, 3 draw_arrow, 4 jump, 5 swimming, 6 hit_reaction
    float health = 0.0f;
    float maxHealth = 0.0f;
};

// The only message with a sequence number.
MessageBytes<kPlayerTransformSize> buildPlayerTransform(uint32_t senderId, uint32_t sequence,
                                                        const PlayerTransformFields& fields);

MessageBytes<kPlayerHitSize> buildPlayerHit(uint32_t senderId, uint32_t targetPlayerId, float damage);
MessageBytes<kAnimalHitSize> buildAnimalHit(uint32_t senderId, uint32_t animalId, float damage);

// Target kinds of ArrowVolleyEvent.
inline constexpr uint8_t kArrowTargetNone = 0;
inline constexpr uint8_t kArrowTargetPlayer = 1;
inline constexpr uint8_t kArrowTargetAnimal = 2;

MessageBytes<kArrowVolleyEventSize> buildArrowVolleyEvent(uint32_t senderId, core::Vec3 origin,
                                                          core::Vec3 velocity, uint8_t targetKind,
                                                          uint32_t targetId);

// Sender name cut to at most 63 bytes, text to at most 255.
MessageBytes<kChatMessageSize> buildChatMessage(uint32_t senderId, uint8_t channel, std::string_view sender,
                                                std::string_view text);

MessageBytes<kCampfireFuelAddedSize> buildCampfireFuelAdded(uint32_t senderId, float fuel);

// Node kind 0 tree, 1 shell, 2 coconut; the node is named by its local entity id.
MessageBytes<kResourceNodeHarvestedSize> buildResourceNodeHarvested(uint32_t senderId, uint8_t nodeKind,
                                                                    uint32_t nodeEntity);

MessageBytes<kDropPickUpSize> buildDropPickUp(uint32_t senderId, uint32_t dropId);
MessageBytes<kTravelRequestSize> buildTravelRequest(uint32_t senderId, shared::TownId town);
MessageBytes<kLevelReportSize> buildLevelReport(uint32_t senderId, uint32_t level, uint64_t experience);

} // namespace vendrel::quoravel::network
