/*
 * Turns the one-shot duel and trade flags that gameplay leaves in GameplayState into reliable
 * messages, and clears each flag after it is handled so a request goes out once per setting.
 * Challenge and trade-request targets are local entities, turned into network ids through the
 * remote world. Answers carry the id the server gave. Offer, ready, confirm and cancel carry
 * state.tradeId as read at send time.
 */
#include "game/network/PlayerInteractionOutboundSender.h"

#include "game/network/PlayerInteractionMessages.h"
#include "game/network/ReliableSend.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel::network {
namespace {

// The network id of the remote player shown by `entity`; 0 when there is none.
uint32_t targetId(const IRemoteWorld& world, uint32_t entity) {
    // Entity 0 means no target was chosen, so the lookup is skipped.
    return entity != 0 ? world.avatarNetworkIdOf(entity) : 0;
}

} // namespace

void sendPlayerInteractionRequests(platform::NetworkTransport& transport, uint32_t senderId, GameplayState& state,
                                   const IRemoteWorld& remoteWorld) {
    if (const uint32_t id = targetId(remoteWorld, state.duelChallengeTarget); id != 0) {
        sendReliable(transport, buildDuelChallenge(senderId, id));
    }
    // Cleared even when no id was found, so a target that shows no remote player is dropped
    // instead of being retried every frame.
    state.duelChallengeTarget = 0;
    if (state.duelAnswerPending) {
        sendReliable(transport, buildDuelAnswer(senderId, state.duelAnswerChallengerId, state.duelAnswerAccept));
        state.duelAnswerPending = false;
    }

    if (const uint32_t id = targetId(remoteWorld, state.tradeRequestTarget); id != 0) {
        sendReliable(transport, buildTradeRequest(senderId, id));
    }
    state.tradeRequestTarget = 0;
    if (state.tradeAnswerPending) {
        sendReliable(transport, buildTradeAnswer(senderId, state.tradeAnswerRequesterId, state.tradeAnswerAccept));
        state.tradeAnswerPending = false;
    }
    // The offer is read from state at send time, so several changes before this call go out as one
    // update with the latest kind and value.
    if (state.tradeSendOffer) {
        sendReliable(transport,
             buildTradeOfferUpdate(senderId, state.tradeId, state.tradeOwnOfferKind, state.tradeOwnOfferValue));
        state.tradeSendOffer = false;
    }
    if (state.tradeSendReady) {
        sendReliable(transport, buildTradeReady(senderId, state.tradeId));
        state.tradeSendReady = false;
    }
    if (state.tradeSendConfirm) {
        sendReliable(transport, buildTradeConfirm(senderId, state.tradeId));
        state.tradeSendConfirm = false;
    }
    if (state.tradeSendCancel) {
        sendReliable(transport, buildTradeCancel(senderId, state.tradeId));
        state.tradeSendCancel = false;
    }
}

} // namespace vendrel::quoravel::network
