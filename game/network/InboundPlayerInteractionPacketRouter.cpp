/*
 * Turns received duel, trade and cash-shop messages into changes of the shared GameplayState.
 * route reads the type from byte 0 and hands cash-shop messages whole to the CashShopSystem
 * member. For duel and trade types it calls one private handler through a member-function pointer,
 * but only once the size covers that type's layout. The handlers read little-endian fields from
 * byte 9 on, find the local entity of a network id through the avatar system and the sender's name
 * through the optional playerNameOf callback, and request sound cues. Trade handlers other than
 * request, answer and cancel act only on the trade id an accepted answer stored.
 */
#include "game/network/InboundPlayerInteractionPacketRouter.h"

#include "game/network/PacketBytes.h"
#include "game/network/PacketCatalogue.h"
#include "game/network/PacketType.h"
#include "game/network/RemoteAvatarSnapshotSystem.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel::network {
namespace {

using shared::PacketType;
using sfx::SfxCue;

// Values of state.playerInteractionState; this file assigns only None, ChallengePending and
// Fighting, and reads Ended in onDuelEnded.
constexpr int32_t kDuelNone = 0;
constexpr int32_t kDuelChallengePending = 1;
constexpr int32_t kDuelFighting = 2;
constexpr int32_t kDuelEnded = 3;

// Values of state.tradeState; this file reads kTradeOwnReady but never assigns it.
constexpr int32_t kTradeNone = 0;
constexpr int32_t kTradeRequestPending = 1;
constexpr int32_t kTradeOpen = 2;
constexpr int32_t kTradeOwnReady = 3;
constexpr int32_t kTradeBothReady = 4;
constexpr int32_t kTradeCompleted = 5;
constexpr int32_t kTradeCompletedLate = 6; // never set by the client; ends like a completed trade

} // namespace

// Returns false only for a null or empty buffer or a type outside the switch, so the caller knows
// the message was not one of these.
bool InboundPlayerInteractionPacketRouter::route(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0) {
        return false;
    }
    const auto type = PacketType(data[0]);
    using Router = InboundPlayerInteractionPacketRouter;
    // Stays null only on paths that return inside the switch, so the call below always has a
    // handler.
    void (Router::*handler)(const uint8_t*) = nullptr;
    switch (type) {
    case PacketType::DuelChallengeReceived: handler = &Router::onDuelChallengeReceived; break;
    case PacketType::DuelAnswerResult: handler = &Router::onDuelAnswerResult; break;
    case PacketType::DuelStarted: handler = &Router::onDuelStarted; break;
    case PacketType::DuelEnded: handler = &Router::onDuelEnded; break;
    case PacketType::TradeRequestReceived: handler = &Router::onTradeRequestReceived; break;
    case PacketType::TradeAnswerResult: handler = &Router::onTradeAnswerResult; break;
    case PacketType::TradePartnerOffer: handler = &Router::onTradePartnerOffer; break;
    case PacketType::TradePartnerReady: handler = &Router::onTradePartnerReady; break;
    case PacketType::TradeCompleted: handler = &Router::onTradeCompleted; break;
    case PacketType::TradeCancelled: handler = &Router::onTradeCancelled; break;
    // Cash-shop replies get the full size and skip the layout check below, leaving their own
    // bounds to CashShopSystem.
    case PacketType::CashShopCatalog: cashShop.handleCatalogResult(data, size); return true;
    case PacketType::CashShopPurchaseResult: cashShop.handlePurchaseResult(data, size); return true;
    case PacketType::CashShopBalance: cashShop.handleBalance(data, size); return true;
    default: return false;
    }
    // The catalogue's minimum covers the header and every field read below.
    if (size >= minimumReceivedPacketSize(type)) {
        (this->*handler)(data);
    }
    // True even when a too-short message was ignored: the type still belongs to this router.
    return true;
}

// The local entity for a remote player's network id, as the avatar system finds it; callers store
// the result even when it names no entity.
uint32_t InboundPlayerInteractionPacketRouter::entityFor(uint32_t networkId) const {
    return avatars.findEntityForNetworkId(networkId);
}

// Before ConnectResponse the own id is 0, which names nobody.
bool InboundPlayerInteractionPacketRouter::isOwnId(uint32_t networkId) const {
    return connection.assignedEntityId != 0 && networkId == connection.assignedEntityId;
}

bool InboundPlayerInteractionPacketRouter::isOpenTrade(uint32_t tradeId) const {
    // A stored id of 0 means no trade is open, so no message, not even one carrying id 0, matches
    // then.
    return state.tradeId != 0 && tradeId == state.tradeId;
}

void InboundPlayerInteractionPacketRouter::onDuelChallengeReceived(const uint8_t* data) {
    const uint32_t challenger = readU32Le(data + 9);
    // Only an idle player becomes pending; in any other state the value stays, yet the challenge
    // details below are still recorded.
    if (state.playerInteractionState == kDuelNone) {
        state.playerInteractionState = kDuelChallengePending;
    }
    sfx::requestCue(SfxCue::DuelRequest);
    state.duelChallengeIncoming = true;
    state.duelChallengerId = challenger;
    state.duelChallengerEntity = entityFor(challenger);
    // The name is taken now because the challenger's avatar may not be shown yet; without a
    // callback it is empty.
    state.duelChallengerName = playerNameOf ? playerNameOf(challenger) : std::string{};
}

void InboundPlayerInteractionPacketRouter::onDuelAnswerResult(const uint8_t* data) {
    // A nonzero byte 9 means accepted, and nothing changes here because the start message does the
    // work.
    if (data[9] != 0) {
        return; // DuelStarted follows
    }
    state.duelOpponent = 0;
    if (state.playerInteractionState == kDuelChallengePending) {
        state.playerInteractionState = kDuelNone;
    }
}

void InboundPlayerInteractionPacketRouter::onDuelStarted(const uint8_t* data) {
    const uint32_t duelId = readU32Le(data + 9);
    const uint32_t first = readU32Le(data + 13);
    const uint32_t second = readU32Le(data + 17);
    uint32_t opponent = 0;
    // The own id picks the opponent: with own id 7, first 7 and second 12 give opponent 12. Before
    // ConnectResponse no id matches, so every start is ignored.
    if (isOwnId(first)) {
        opponent = second;
    } else if (isOwnId(second)) {
        opponent = first;
    } else {
        return; // someone else's duel
    }
    // Set whatever the previous state, so a start also overrides a pending challenge or any other
    // value.
    state.playerInteractionState = kDuelFighting;
    sfx::requestCue(SfxCue::DuelStart);
    state.duelId = duelId;
    state.duelOpponent = entityFor(opponent);
}

void InboundPlayerInteractionPacketRouter::onDuelEnded(const uint8_t* data) {
    const uint32_t duelId = readU32Le(data + 9);
    // Only the duel stored by onDuelStarted ends here; an end for another duel, or any end while
    // none is stored, changes nothing.
    if (state.duelId == 0 || duelId != state.duelId) {
        return;
    }
    // Byte 13 is not read.
    state.duelWon = isOwnId(readU32Le(data + 14));
    sfx::requestCue(state.duelWon ? SfxCue::DuelWin : SfxCue::DuelLose);
    // Clears challenge and duel fields so a later challenge starts from nothing.
    state.duelChallengerEntity = 0;
    state.duelOpponent = 0;
    state.duelChallengeIncoming = false;
    state.duelId = 0;
    if (state.playerInteractionState == kDuelFighting || state.playerInteractionState == kDuelEnded) {
        state.playerInteractionState = kDuelNone;
    }
}

void InboundPlayerInteractionPacketRouter::onTradeRequestReceived(const uint8_t* data) {
    const uint32_t requester = readU32Le(data + 9);
    // Like a challenge, a request only moves an idle tradeState, while its sender's details are
    // always kept.
    if (state.tradeState == kTradeNone) {
        state.tradeState = kTradeRequestPending;
    }
    sfx::requestCue(SfxCue::Notify);
    state.tradeRequestIncoming = true;
    state.tradeRequesterId = requester;
    state.tradeRequesterEntity = entityFor(requester);
    state.tradeRequesterName = playerNameOf ? playerNameOf(requester) : std::string{};
}

void InboundPlayerInteractionPacketRouter::onTradeAnswerResult(const uint8_t* data) {
    // Byte 17 is the accept flag; 0 drops the partner and returns a pending request to idle.
    if (data[17] == 0) {
        state.tradePartnerEntity = 0;
        if (state.tradeState == kTradeRequestPending) {
            state.tradeState = kTradeNone;
        }
        return;
    }
    // Trade id at byte 9 and partner at byte 13 are stored even when tradeState was not pending,
    // so later messages for this trade are accepted.
    state.tradeId = readU32Le(data + 9);
    if (state.tradeState == kTradeRequestPending) {
        state.tradeState = kTradeOpen;
    }
    state.tradePartnerEntity = entityFor(readU32Le(data + 13));
    // A new trade starts with both offers empty and nobody ready.
    state.tradeOwnOfferKind = 0;
    state.tradeOwnOfferValue = 0;
    state.tradePartnerOfferKind = 0;
    state.tradePartnerOfferValue = 0;
    state.tradeOwnReady = false;
    state.tradePartnerReady = false;
}

void InboundPlayerInteractionPacketRouter::onTradePartnerOffer(const uint8_t* data) {
    if (!isOpenTrade(readU32Le(data + 9))) {
        return;
    }
    // A changed offer withdraws readiness, including a confirmation not yet sent: nobody confirms an
    // offer they have not seen.
    state.tradeOwnReady = false;
    state.tradePartnerReady = false;
    state.tradeSendConfirm = false;
    // The offer is a kind byte at 13 and a 32-bit value at bytes 14 to 17.
    state.tradePartnerOfferKind = data[13];
    state.tradePartnerOfferValue = readU32Le(data + 14);
    // Readiness was withdrawn above, so a ready state falls back to open.
    if (state.tradeState == kTradeOwnReady || state.tradeState == kTradeBothReady) {
        state.tradeState = kTradeOpen;
    }
}

void InboundPlayerInteractionPacketRouter::onTradePartnerReady(const uint8_t* data) {
    if (!isOpenTrade(readU32Le(data + 9))) {
        return;
    }
    state.tradePartnerReady = true;
    // A confirmation is flagged only when both sides are ready; the flag is cleared again by a new
    // partner offer.
    if (state.tradeOwnReady) {
        state.tradeSendConfirm = true;
        if (state.tradeState == kTradeOwnReady) {
            state.tradeState = kTradeBothReady;
        }
    }
}

void InboundPlayerInteractionPacketRouter::onTradeCompleted(const uint8_t* data) {
    if (!isOpenTrade(readU32Le(data + 9))) {
        return;
    }
    // Both-ready becomes Completed, which the check below then returns to None in the same call.
    if (state.tradeState == kTradeBothReady) {
        state.tradeState = kTradeCompleted;
    }
    sfx::requestCue(SfxCue::Purchase);
    state.tradeCancelled = false;
    state.tradeRequesterEntity = 0;
    state.tradePartnerEntity = 0;
    state.tradeRequestIncoming = false;
    state.tradeId = 0;
    state.tradeOwnReady = false;
    state.tradePartnerReady = false;
    // A completed trade ends here; any other state keeps its value (the server decided, not us).
    if (state.tradeState == kTradeCompleted || state.tradeState == kTradeCompletedLate) {
        state.tradeState = kTradeNone;
    }
}

void InboundPlayerInteractionPacketRouter::onTradeCancelled(const uint8_t* data) {
    const uint32_t tradeId = readU32Le(data + 9);
    // Id 0 cancels whatever is stored, including nothing; otherwise it must match, so a cancel for
    // trade 5 while trade 8 is open is ignored.
    if (tradeId != 0 && tradeId != state.tradeId) {
        return;
    }
    state.tradeCancelled = true;
    state.tradeCancelReason = data[13];
    // Unlike a completion, a cancel forces tradeState to None from any value.
    state.tradeState = kTradeNone;
    state.tradeRequesterEntity = 0;
    state.tradePartnerEntity = 0;
    state.tradeId = 0;
    state.tradeRequestIncoming = false;
    state.tradeOwnReady = false;
    state.tradePartnerReady = false;
}

} // namespace vendrel::quoravel::network
