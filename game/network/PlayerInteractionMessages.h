#pragma once

// The duel and trade messages the client sends on the game connection, built whole: every byte not
// written by a field is zero, the sequence is 0. Players are named by network id, trades by the
// server's trade id.

#include "game/network/GameMessages.h"

#include <cstddef>
#include <cstdint>

namespace vendrel::quoravel::network {

inline constexpr size_t kDuelChallengeSize = 13;
inline constexpr size_t kDuelAnswerSize = 14;
inline constexpr size_t kTradeRequestSize = 13;
inline constexpr size_t kTradeAnswerSize = 14;
inline constexpr size_t kTradeOfferUpdateSize = 18;
inline constexpr size_t kTradeIdMessageSize = 13; // TradeReady, TradeConfirm, TradeCancel

MessageBytes<kDuelChallengeSize> buildDuelChallenge(uint32_t senderId, uint32_t challengedId);
// Any non-zero `accept` goes out as 1.
MessageBytes<kDuelAnswerSize> buildDuelAnswer(uint32_t senderId, uint32_t challengerId, uint8_t accept);

MessageBytes<kTradeRequestSize> buildTradeRequest(uint32_t senderId, uint32_t askedId);
// Any non-zero `accept` goes out as 1.
MessageBytes<kTradeAnswerSize> buildTradeAnswer(uint32_t senderId, uint32_t requesterId, uint8_t accept);
MessageBytes<kTradeOfferUpdateSize> buildTradeOfferUpdate(uint32_t senderId, uint32_t tradeId, uint8_t offerKind,
                                                          uint32_t offerValue);
MessageBytes<kTradeIdMessageSize> buildTradeReady(uint32_t senderId, uint32_t tradeId);
MessageBytes<kTradeIdMessageSize> buildTradeConfirm(uint32_t senderId, uint32_t tradeId);
MessageBytes<kTradeIdMessageSize> buildTradeCancel(uint32_t senderId, uint32_t tradeId);

} // namespace vendrel::quoravel::network
