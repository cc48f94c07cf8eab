/*
 * Builds the outgoing duel and trade messages. Each starts from a zeroed buffer with a header
 * whose sequence is 0 and carries a u32 id at byte 9. Answers add one byte at 13, and the offer
 * update adds a kind byte at 13 and a u32 value at bytes 14 to 17.
 */
#include "game/network/PlayerInteractionMessages.h"

#include "game/network/PacketBytes.h"
#include "game/network/PacketHeader.h"
#include "game/network/PacketType.h"

namespace vendrel::quoravel::network {
namespace {

using shared::PacketType;

// N must be at least 13 for the id write at bytes 9 to 12. Value-initialising the message and
// beginPacket both zero it, so bytes a builder does not set stay 0.
template <size_t N>
MessageBytes<N> withId(PacketType type, uint32_t senderId, uint32_t id) {
    MessageBytes<N> message{};
    beginPacket(message, PacketHeader{uint8_t(type), senderId, 0});
    writeU32Le(&message[9], id);
    return message;
}

// Any non-zero accept value is sent as 1: accept 7 goes out as 1, and 0 stays 0.
uint8_t answerByte(uint8_t accept) {
    return accept != 0 ? 1 : 0;
}

} // namespace

MessageBytes<kDuelChallengeSize> buildDuelChallenge(uint32_t senderId, uint32_t challengedId) {
    return withId<kDuelChallengeSize>(PacketType::DuelChallenge, senderId, challengedId);
}

MessageBytes<kDuelAnswerSize> buildDuelAnswer(uint32_t senderId, uint32_t challengerId, uint8_t accept) {
    auto message = withId<kDuelAnswerSize>(PacketType::DuelAnswer, senderId, challengerId);
    message[13] = answerByte(accept);
    return message;
}

MessageBytes<kTradeRequestSize> buildTradeRequest(uint32_t senderId, uint32_t askedId) {
    return withId<kTradeRequestSize>(PacketType::TradeRequest, senderId, askedId);
}

MessageBytes<kTradeAnswerSize> buildTradeAnswer(uint32_t senderId, uint32_t requesterId, uint8_t accept) {
    auto message = withId<kTradeAnswerSize>(PacketType::TradeAnswer, senderId, requesterId);
    message[13] = answerByte(accept);
    return message;
}

MessageBytes<kTradeOfferUpdateSize> buildTradeOfferUpdate(uint32_t senderId, uint32_t tradeId, uint8_t offerKind,
                                                          uint32_t offerValue) {
    auto message = withId<kTradeOfferUpdateSize>(PacketType::TradeOfferUpdate, senderId, tradeId);
    // The offer kind is written as given, with no check of its value.
    message[13] = offerKind;
    writeU32Le(&message[14], offerValue);
    return message;
}

MessageBytes<kTradeIdMessageSize> buildTradeReady(uint32_t senderId, uint32_t tradeId) {
    return withId<kTradeIdMessageSize>(PacketType::TradeReady, senderId, tradeId);
}

MessageBytes<kTradeIdMessageSize> buildTradeConfirm(uint32_t senderId, uint32_t tradeId) {
    return withId<kTradeIdMessageSize>(PacketType::TradeConfirm, senderId, tradeId);
}

MessageBytes<kTradeIdMessageSize> buildTradeCancel(uint32_t senderId, uint32_t tradeId) {
    return withId<kTradeIdMessageSize>(PacketType::TradeCancel, senderId, tradeId);
}

} // namespace vendrel::quoravel::network
