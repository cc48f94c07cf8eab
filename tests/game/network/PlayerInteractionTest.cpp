/*
 * Tests the duel and trade exchange. It covers the bytes of each client message, and the latches
 * in GameplayState that the session turns into those messages once per update. It also covers the
 * state machine that the server's messages drive through InboundPlayerInteractionPacketRouter.
 * Interaction mirrors every duel and trade field; read and write copy between it and
 * GameplayState, so each row states the whole state before and after. The transition rows are
 * replayed three ways: as sent, with trailing bytes, and cut to every shorter prefix. Further
 * tests cover names kept by InboundSystemPacketHandler, a full duel, a full trade, and the sound
 * cues queued along the way.
 */
#include "game/network/InboundPlayerInteractionPacketRouter.h"
#include "game/network/InboundSystemPacketHandler.h"
#include "game/network/PacketCatalogue.h"
#include "game/network/PlayerInteractionMessages.h"
#include "game/sfx/CueQueue.h"
#include "tests/game/network/NetworkTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>

namespace vendrel::test {
namespace {

using namespace quoravel;
using sfx::SfxCue;
using shared::PacketType;
using Cues = std::vector<SfxCue>;

// The id the fixture connects with: it is the sender in the client's headers, and a duel start
// naming it is taken as ours.
constexpr uint32_t kOwnId = 7;

// Every duel and trade field the received messages may touch, compared whole so that a row also
// proves what did not change.
struct Interaction {
    int32_t duelState = 0;
    uint32_t challengerEntity = 0;
    uint32_t opponent = 0;
    uint32_t duelId = 0;
    bool challengeIncoming = false;
    uint32_t challengerId = 0;
    bool duelWon = false;
    int32_t tradeState = 0;
    uint32_t requesterEntity = 0;
    uint32_t partnerEntity = 0;
    uint32_t tradeId = 0;
    bool requestIncoming = false;
    uint32_t requesterId = 0;
    uint8_t ownKind = 0;
    uint32_t ownValue = 0;
    uint8_t partnerKind = 0;
    uint32_t partnerValue = 0;
    bool ownReady = false;
    bool partnerReady = false;
    bool sendConfirm = false;
    bool cancelled = false;
    uint8_t cancelReason = 0;

    // The defaulted comparison checks every field, which is how a row proves what did not change.
    bool operator==(const Interaction&) const = default;
};

// Lets gtest print both Interactions field by field when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Interaction& i) {
    return out << "{duel " << i.duelState << " challenger " << i.challengerEntity << "/" << i.challengerId
               << " incoming " << i.challengeIncoming << " opponent " << i.opponent << " id " << i.duelId << " won "
               << i.duelWon << "; trade " << i.tradeState << " requester " << i.requesterEntity << "/"
               << i.requesterId << " incoming " << i.requestIncoming << " partner " << i.partnerEntity << " id "
               << i.tradeId << " own " << int(i.ownKind) << ":" << i.ownValue << " theirs " << int(i.partnerKind)
               << ":" << i.partnerValue << " ready " << i.ownReady << i.partnerReady << " confirm " << i.sendConfirm
               << " cancelled " << i.cancelled << ":" << int(i.cancelReason) << "}";
}

// The braces fill Interaction's fields in declaration order, so this list must follow that order
// exactly.
Interaction read(const GameplayState& s) {
    return {s.playerInteractionState, s.duelChallengerEntity, s.duelOpponent, s.duelId,
            s.duelChallengeIncoming, s.duelChallengerId, s.duelWon, s.tradeState,
            s.tradeRequesterEntity, s.tradePartnerEntity, s.tradeId, s.tradeRequestIncoming,
            s.tradeRequesterId, s.tradeOwnOfferKind, s.tradeOwnOfferValue, s.tradePartnerOfferKind,
            s.tradePartnerOfferValue, s.tradeOwnReady, s.tradePartnerReady, s.tradeSendConfirm,
            s.tradeCancelled, s.tradeCancelReason};
}

// Overwrites every mirrored field, so a row's before state also resets whatever an earlier row
// left behind.
void write(GameplayState& s, const Interaction& i) {
    s.playerInteractionState = i.duelState;
    s.duelChallengerEntity = i.challengerEntity;
    s.duelOpponent = i.opponent;
    s.duelId = i.duelId;
    s.duelChallengeIncoming = i.challengeIncoming;
    s.duelChallengerId = i.challengerId;
    s.duelWon = i.duelWon;
    s.tradeState = i.tradeState;
    s.tradeRequesterEntity = i.requesterEntity;
    s.tradePartnerEntity = i.partnerEntity;
    s.tradeId = i.tradeId;
    s.tradeRequestIncoming = i.requestIncoming;
    s.tradeRequesterId = i.requesterId;
    s.tradeOwnOfferKind = i.ownKind;
    s.tradeOwnOfferValue = i.ownValue;
    s.tradePartnerOfferKind = i.partnerKind;
    s.tradePartnerOfferValue = i.partnerValue;
    s.tradeOwnReady = i.ownReady;
    s.tradePartnerReady = i.partnerReady;
    s.tradeSendConfirm = i.sendConfirm;
    s.tradeCancelled = i.cancelled;
    s.tradeCancelReason = i.cancelReason;
}

// The server's messages, sender id 0 as the server sends them.
Bytes challengeReceived(uint32_t challenger) { return bytes({header(29), u32(challenger)}); }
// The server's result of a duel answer; the rows show that only a decline (0) changes state.
Bytes answerResult(uint8_t accepted) { return bytes({header(31), {accepted}}); }
Bytes duelStarted(uint32_t duel, uint32_t first, uint32_t second) {
    return bytes({header(32), u32(duel), u32(first), u32(second)});
}
// The rows expect the outcome from the duel id and the winner alone, whatever the 0xEE byte
// between them holds.
Bytes duelEnded(uint32_t duel, uint32_t winner) { return bytes({header(33), u32(duel), {0xEE}, u32(winner)}); }
Bytes requestReceived(uint32_t requester) { return bytes({header(36), u32(requester)}); }
// Names the trade, the partner by network id, and whether the partner accepted.
Bytes tradeAnswerResult(uint32_t trade, uint32_t partner, uint8_t accepted) {
    return bytes({header(38), u32(trade), u32(partner), {accepted}});
}
Bytes partnerOffer(uint32_t trade, uint8_t kind, uint32_t value) {
    return bytes({header(40), u32(trade), {kind}, u32(value)});
}
Bytes partnerReady(uint32_t trade) { return bytes({header(42), u32(trade)}); }
Bytes completed(uint32_t trade) { return bytes({header(44), u32(trade)}); }
// A trade id of 0 cancels whatever trade is current, as the cancellation rows show.
Bytes cancelled(uint32_t trade, uint8_t reason) { return bytes({header(46), u32(trade), {reason}}); }

// Remote players: network id 31 is entity 500, 32 is entity 600; 800 shows a player without an id yet.
class PlayerInteraction : public NetworkSessionFixture {
protected:
    // The avatars are shown first, and then the transport and the cue queue are emptied, so each
    // test starts with nothing sent and no cue pending.
    void SetUp() override {
        NetworkSessionFixture::SetUp();
        connect(kOwnId);
        showAvatar(31, 500);
        showAvatar(32, 600);
        // Entity 800 is shown with id 0: a player the client sees but cannot yet name to the
        // server.
        showAvatar(0, 800);
        transport->sent.clear();
        // The cue queue is reached through a free function and not through the fixture, so it is
        // cleared here and again in TearDown to keep cues from one test out of the next.
        sfx::cueRequests().pending.clear();
    }
    void TearDown() override { sfx::cueRequests().pending.clear(); }

    Cues cues() const {
        Cues out;
        for (const auto& request : sfx::cueRequests().pending) out.push_back(request.cue);
        return out;
    }
    std::vector<Bytes> sent() const {
        std::vector<Bytes> out;
        for (const auto& message : transport->sent) {
            EXPECT_TRUE(message.reliable);
            out.push_back(message.bytes);
        }
        return out;
    }
    // The receive side alone, framing included: what a message does before the latches go out.
    void dispatch(const Bytes& message) { network.handlers->dispatch(message.data(), message.size()); }
    // One update: what arrived is applied, then the latches go out.
    std::vector<Bytes> step(std::initializer_list<Bytes> arriving = {}) {
        // Clearing first makes the result only what this one update sent.
        transport->sent.clear();
        for (const Bytes& message : arriving) receive(message);
        update(0.0f);
        return sent();
    }
};

// Each builder returns an array of the catalogue's sent size. Answers send any nonzero accept as
// 1: 0xFF for a duel and 2 for a trade both go out as 1.
TEST(PlayerInteractionMessages, EachClientMessageByteByByteAtItsCatalogueSize) {
    struct Case {
        PacketType type;
        std::vector<uint8_t> built;
        Bytes expected;
    };
    // Turns a builder's fixed array into a vector, so it compares directly with bytes().
    const auto vec = [](const auto& array) { return std::vector<uint8_t>(array.begin(), array.end()); };
    const Case cases[] = {
        {PacketType::DuelChallenge, vec(network::buildDuelChallenge(7, 0x01020304)),
         bytes({header(28, 7), u32(0x01020304)})},
        {PacketType::DuelAnswer, vec(network::buildDuelAnswer(7, 31, 1)), bytes({header(30, 7), u32(31), {1}})},
        {PacketType::DuelAnswer, vec(network::buildDuelAnswer(7, 31, 0)), bytes({header(30, 7), u32(31), {0}})},
        {PacketType::DuelAnswer, vec(network::buildDuelAnswer(7, 31, 0xFF)), bytes({header(30, 7), u32(31), {1}})},
        {PacketType::TradeRequest, vec(network::buildTradeRequest(9, 0xA0B0C0D0)),
         bytes({header(35, 9), u32(0xA0B0C0D0)})},
        {PacketType::TradeAnswer, vec(network::buildTradeAnswer(7, 32, 1)), bytes({header(37, 7), u32(32), {1}})},
        {PacketType::TradeAnswer, vec(network::buildTradeAnswer(7, 32, 2)), bytes({header(37, 7), u32(32), {1}})},
        {PacketType::TradeOfferUpdate, vec(network::buildTradeOfferUpdate(7, 12, 3, 0xDEADBEEF)),
         bytes({header(39, 7), u32(12), {3}, u32(0xDEADBEEF)})},
        {PacketType::TradeReady, vec(network::buildTradeReady(7, 12)), bytes({header(41, 7), u32(12)})},
        {PacketType::TradeConfirm, vec(network::buildTradeConfirm(7, 12)), bytes({header(43, 7), u32(12)})},
        {PacketType::TradeCancel, vec(network::buildTradeCancel(7, 0)), bytes({header(45, 7), u32(0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(network::packetTypeName(uint8_t(c.type))));
        EXPECT_EQ(c.built, c.expected);
        EXPECT_EQ(c.built.size(), network::sentPacketSize(c.type));
    }
}

// Each latch must become its message in the next update, clear itself, and send nothing in the
// update after. A target that is not a remote player, or whose network id is still 0, is cleared
// without any message.
TEST_F(PlayerInteraction, EachLatchIsSentOnceByteByByteAndCleared) {
    struct Case {
        const char* name;
        std::function<void(GameplayState&)> raise;
        std::vector<Bytes> expected;
    };
    const Case cases[] = {
        {"challenge a remote player", [](GameplayState& s) { s.duelChallengeTarget = 500; },
         {bytes({header(28, kOwnId), u32(31)})}},
        {"challenge a player whose id is not known yet", [](GameplayState& s) { s.duelChallengeTarget = 800; }, {}},
        {"challenge an entity that is no remote player", [](GameplayState& s) { s.duelChallengeTarget = 999; }, {}},
        {"answer a challenge",
         [](GameplayState& s) {
             s.duelAnswerPending = true;
             s.duelAnswerChallengerId = 31;
             s.duelAnswerAccept = 1;
         },
         {bytes({header(30, kOwnId), u32(31), {1}})}},
        {"ask a remote player to trade", [](GameplayState& s) { s.tradeRequestTarget = 600; },
         {bytes({header(35, kOwnId), u32(32)})}},
        {"ask a player whose id is not known yet", [](GameplayState& s) { s.tradeRequestTarget = 800; }, {}},
        {"decline a trade request",
         [](GameplayState& s) {
             s.tradeAnswerPending = true;
             s.tradeAnswerRequesterId = 32;
             s.tradeAnswerAccept = 0;
         },
         {bytes({header(37, kOwnId), u32(32), {0}})}},
        {"offer",
         [](GameplayState& s) {
             s.tradeId = 12;
             s.tradeOwnOfferKind = 4;
             s.tradeOwnOfferValue = 250;
             s.tradeSendOffer = true;
         },
         {bytes({header(39, kOwnId), u32(12), {4}, u32(250)})}},
        {"ready", [](GameplayState& s) { s.tradeId = 12; s.tradeSendReady = true; },
         {bytes({header(41, kOwnId), u32(12)})}},
        {"confirm", [](GameplayState& s) { s.tradeId = 12; s.tradeSendConfirm = true; },
         {bytes({header(43, kOwnId), u32(12)})}},
        {"cancel", [](GameplayState& s) { s.tradeId = 12; s.tradeSendCancel = true; },
         {bytes({header(45, kOwnId), u32(12)})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.raise(state);
        EXPECT_EQ(step(), c.expected);
        // Every latch is checked after every case, so no case may leave another latch raised.
        EXPECT_EQ(state.duelChallengeTarget, 0u);
        EXPECT_EQ(state.tradeRequestTarget, 0u);
        EXPECT_FALSE(state.duelAnswerPending || state.tradeAnswerPending || state.tradeSendOffer ||
                     state.tradeSendReady || state.tradeSendConfirm || state.tradeSendCancel);
        // A second update right away must send nothing, or the latch was not cleared after its
        // first send.
        EXPECT_TRUE(step().empty()) << "a latch went out twice";
    }
}

// Whatever order the latches were raised in, the messages go out as travel request, then
// challenge, duel answer, trade request, trade answer, offer, ready, confirm and cancel, with the
// targets 600 and 500 resolved to 32 and 31.
TEST_F(PlayerInteraction, AllLatchesGoOutAfterTravelRequestsInTheirFixedOrder) {
    state.pendingTravelRequests = {shared::TownId::StormTown};
    state.tradeId = 12;
    state.tradeSendCancel = state.tradeSendConfirm = state.tradeSendReady = state.tradeSendOffer = true;
    state.tradeAnswerPending = true;
    state.tradeAnswerRequesterId = 31;
    state.tradeAnswerAccept = 1;
    state.tradeRequestTarget = 500;
    state.duelAnswerPending = true;
    state.duelAnswerChallengerId = 32;
    state.duelChallengeTarget = 600;
    const std::vector<Bytes> out = step();
    std::vector<uint8_t> types;
    for (const Bytes& message : out) types.push_back(message[0]);
    EXPECT_EQ(types, (std::vector<uint8_t>{20, 28, 30, 35, 37, 39, 41, 43, 45}));
}

// One row: the before state, one server message, the whole after state, and exactly the cues that
// message queues.
struct TransitionCase {
    const char* name;
    Interaction before;
    Bytes message;
    Interaction after;
    Cues cues;
};

// Fixtures of the rows: a challenge from 32 waiting, a running duel 5 against 32, and trade 9 with 32
// in each of its states.
constexpr Interaction kChallengePending{.duelState = 1, .challengerEntity = 600, .challengeIncoming = true,
                                        .challengerId = 32};
// A duel with id 5 against entity 600 that started from that player's challenge.
constexpr Interaction kFighting{.duelState = 2, .challengerEntity = 600, .opponent = 600, .duelId = 5,
                                .challengeIncoming = true, .challengerId = 32};
constexpr Interaction kTradeAsked{.tradeState = 1, .requesterEntity = 600, .requestIncoming = true,
                                  .requesterId = 32, .ownKind = 1, .ownValue = 2, .partnerKind = 3,
                                  .partnerValue = 4, .ownReady = true, .partnerReady = true};
// Trade 9 with entity 600 is open, our offer is set, and neither side is ready.
constexpr Interaction kTradeOpen{.tradeState = 2, .requesterEntity = 600, .partnerEntity = 600, .tradeId = 9,
                                 .requestIncoming = true, .requesterId = 32, .ownKind = 1, .ownValue = 100};
// Changes a copy of base, so each row derives from the shared constants without altering them.
Interaction with(Interaction base, const std::function<void(Interaction&)>& change) {
    change(base);
    return base;
}

// State 3 is our own readiness; kBothReady adds the partner's readiness, state 4 and the latched
// confirmation.
const Interaction kOwnReady = with(kTradeOpen, [](Interaction& i) { i.tradeState = 3; i.ownReady = true; });
const Interaction kBothReady = with(kOwnReady, [](Interaction& i) {
    i.tradeState = 4;
    i.partnerReady = true;
    i.sendConfirm = true;
});

// A challenge always sets the incoming challenge, even from an unknown id (entity 0). A start
// naming kOwnId takes the other id as opponent. The end of our duel resets every duel field except
// challengerId, setting duelWon only when the winner is kOwnId. A mismatched id, or id 0 with no
// duel running, changes nothing and queues no cue.
const TransitionCase kDuelCases[] = {
    {"challenge received: 0 -> 1", {}, challengeReceived(31),
     {.duelState = 1, .challengerEntity = 500, .challengeIncoming = true, .challengerId = 31}, {SfxCue::DuelRequest}},
    {"challenge from an unknown player: entity 0, state still moves", {}, challengeReceived(99),
     {.duelState = 1, .challengeIncoming = true, .challengerId = 99}, {SfxCue::DuelRequest}},
    {"second challenge during a duel: stays 2, challenger replaced", kFighting, challengeReceived(31),
     with(kFighting, [](Interaction& i) { i.challengerEntity = 500; i.challengerId = 31; }), {SfxCue::DuelRequest}},
    {"answer declined: 1 -> 0", with(kChallengePending, [](Interaction& i) { i.opponent = 600; }), answerResult(0),
     with(kChallengePending, [](Interaction& i) { i.duelState = 0; }), {}},
    {"answer declined during a duel: only the opponent is dropped", kFighting, answerResult(0),
     with(kFighting, [](Interaction& i) { i.opponent = 0; }), {}},
    {"answer accepted: nothing until the duel starts", kChallengePending, answerResult(1), kChallengePending, {}},
    {"started naming us first: 1 -> 2 against the second", kChallengePending, duelStarted(5, kOwnId, 32),
     with(kChallengePending, [](Interaction& i) { i.duelState = 2; i.duelId = 5; i.opponent = 600; }),
     {SfxCue::DuelStart}},
    {"started naming us second: 0 -> 2 against the first", {}, duelStarted(6, 31, kOwnId),
     {.duelState = 2, .opponent = 500, .duelId = 6}, {SfxCue::DuelStart}},
    {"started against an unknown player: entity 0", {}, duelStarted(6, 99, kOwnId),
     {.duelState = 2, .duelId = 6}, {SfxCue::DuelStart}},
    {"started between two other players: ignored", kChallengePending, duelStarted(6, 31, 32), kChallengePending, {}},
    {"ended, we won: 2 -> 0", kFighting, duelEnded(5, kOwnId), {.challengerId = 32, .duelWon = true},
     {SfxCue::DuelWin}},
    {"ended, we lost: 2 -> 0", with(kFighting, [](Interaction& i) { i.duelWon = true; }), duelEnded(5, 32),
     {.challengerId = 32}, {SfxCue::DuelLose}},
    {"ended while marked ended (3): -> 0", with(kFighting, [](Interaction& i) { i.duelState = 3; }),
     duelEnded(5, 32), {.challengerId = 32}, {SfxCue::DuelLose}},
    {"ended for another duel: nothing, no cue", kFighting, duelEnded(4, kOwnId), kFighting, {}},
    {"ended with id 0 while no duel runs: nothing, no cue", kChallengePending, duelEnded(0, kOwnId),
     kChallengePending, {}},
};

// An accepted answer opens the named trade and clears both offers and readiness. A partner offer
// for the open trade is stored and drops the state back to 2, withdrawing readiness and the
// confirmation. Partner ready moves 3 to 4 only when we are ready. Completion clears the cancelled
// flag but keeps the offers. Cancel with id 0 matches whatever trade is current.
const TransitionCase kTradeCases[] = {
    {"request received: 0 -> 1", {}, requestReceived(31),
     {.tradeState = 1, .requesterEntity = 500, .requestIncoming = true, .requesterId = 31}, {SfxCue::Notify}},
    {"request received while a trade is open: stays 2, requester replaced", kTradeOpen, requestReceived(31),
     with(kTradeOpen, [](Interaction& i) { i.requesterEntity = 500; i.requesterId = 31; }), {SfxCue::Notify}},
    {"answer accepted: 1 -> 2, offers and readiness cleared", kTradeAsked, tradeAnswerResult(9, 32, 1),
     with(kTradeAsked, [](Interaction& i) {
         i.tradeState = 2;
         i.tradeId = 9;
         i.partnerEntity = 600;
         i.ownKind = i.partnerKind = 0;
         i.ownValue = i.partnerValue = 0;
         i.ownReady = i.partnerReady = false;
     }),
     {}},
    {"answer accepted by an unknown player: partner 0, state still moves", kTradeAsked,
     tradeAnswerResult(9, 99, 1),
     with(kTradeAsked, [](Interaction& i) {
         i.tradeState = 2;
         i.tradeId = 9;
         i.ownKind = i.partnerKind = 0;
         i.ownValue = i.partnerValue = 0;
         i.ownReady = i.partnerReady = false;
     }),
     {}},
    {"answer declined: 1 -> 0", with(kTradeAsked, [](Interaction& i) { i.partnerEntity = 600; }),
     tradeAnswerResult(9, 32, 0), with(kTradeAsked, [](Interaction& i) { i.tradeState = 0; }), {}},
    {"partner offer while open: stored", kTradeOpen, partnerOffer(9, 2, 70),
     with(kTradeOpen, [](Interaction& i) { i.partnerKind = 2; i.partnerValue = 70; }), {}},
    {"partner offer while both ready: back to 2, readiness and the unsent confirmation withdrawn", kBothReady,
     partnerOffer(9, 2, 70), with(kTradeOpen, [](Interaction& i) { i.partnerKind = 2; i.partnerValue = 70; }), {}},
    {"partner offer while own ready: 3 -> 2", kOwnReady, partnerOffer(9, 5, 1),
     with(kTradeOpen, [](Interaction& i) { i.partnerKind = 5; i.partnerValue = 1; }), {}},
    {"partner offer for another trade: nothing", kBothReady, partnerOffer(8, 2, 70), kBothReady, {}},
    {"partner offer with id 0 while no trade is open: nothing", kTradeAsked, partnerOffer(0, 2, 70), kTradeAsked,
     {}},
    {"partner ready while own ready: 3 -> 4, confirmation latched", kOwnReady, partnerReady(9), kBothReady, {}},
    {"partner ready while own not ready: only the flag", kTradeOpen, partnerReady(9),
     with(kTradeOpen, [](Interaction& i) { i.partnerReady = true; }), {}},
    {"partner ready for another trade: nothing", kOwnReady, partnerReady(8), kOwnReady, {}},
    {"completed: 4 -> 0, the trade forgotten", with(kBothReady, [](Interaction& i) { i.cancelled = true; }),
     completed(9),
     with(kBothReady, [](Interaction& i) {
         i.tradeState = 0;
         i.requesterEntity = i.partnerEntity = i.tradeId = 0;
         i.requestIncoming = i.ownReady = i.partnerReady = false;
     }),
     {SfxCue::Purchase}},
    {"completed while only open: id and flags cleared, state stays 2", kTradeOpen,
     completed(9),
     with(kTradeOpen, [](Interaction& i) {
         i.requesterEntity = i.partnerEntity = i.tradeId = 0;
         i.requestIncoming = false;
     }),
     {SfxCue::Purchase}},
    {"completed for another trade: nothing, no cue", kBothReady, completed(8), kBothReady, {}},
    {"completed with id 0 while no trade is open: nothing", kTradeAsked, completed(0), kTradeAsked, {}},
    {"cancelled for the open trade: any -> 0", kBothReady, cancelled(9, 3),
     with(kBothReady, [](Interaction& i) {
         i.tradeState = 0;
         i.requesterEntity = i.partnerEntity = i.tradeId = 0;
         i.requestIncoming = i.ownReady = i.partnerReady = false;
         i.cancelled = true;
         i.cancelReason = 3;
     }),
     {}},
    {"cancelled with id 0: whatever trade is open", kOwnReady, cancelled(0, 1),
     with(kOwnReady, [](Interaction& i) {
         i.tradeState = 0;
         i.requesterEntity = i.partnerEntity = i.tradeId = 0;
         i.requestIncoming = i.ownReady = false;
         i.cancelled = true;
         i.cancelReason = 1;
     }),
     {}},
    {"cancelled with id 0 while a request waits: 1 -> 0", kTradeAsked, cancelled(0, 2),
     with(kTradeAsked, [](Interaction& i) {
         i.tradeState = 0;
         i.requesterEntity = 0;
         i.requestIncoming = i.ownReady = i.partnerReady = false;
         i.cancelled = true;
         i.cancelReason = 2;
     }),
     {}},
    {"cancelled for another trade: nothing", kBothReady, cancelled(8, 1), kBothReady, {}},
};

// Each row becomes one instance on the full session fixture.
class PlayerInteractionTransitions : public PlayerInteraction, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(PlayerInteractionTransitions, MessageMovesTheStateMachine) {
    const TransitionCase& c = GetParam();
    write(state, c.before);
    // Dispatch skips the update, so a latch the message raises, such as the confirmation in
    // kBothReady, is still visible here.
    dispatch(c.message);
    EXPECT_EQ(read(state), c.after);
    EXPECT_EQ(cues(), c.cues);
}

TEST_P(PlayerInteractionTransitions, TrailingBytesAreNotRead) {
    const TransitionCase& c = GetParam();
    write(state, c.before);
    Bytes longer = c.message;
    // Four 0xFF bytes after a full message must not change the outcome.
    longer.insert(longer.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    dispatch(longer);
    EXPECT_EQ(read(state), c.after);
}

TEST_P(PlayerInteractionTransitions, EveryTruncatedPrefixChangesNothing) {
    const TransitionCase& c = GetParam();
    for (size_t length = 0; length < c.message.size(); ++length) {
        SCOPED_TRACE(length);
        write(state, c.before);
        // Straight to the router as well as through the framing: neither may read past the end.
        network::InboundPlayerInteractionPacketRouter router(state, network.connection, network.remoteAvatars);
        const Bytes cut = prefix(c.message, length);
        // Every row's type belongs to the router, so it claims any prefix that still holds the
        // type byte and refuses only the empty one, while the state stays unchanged.
        EXPECT_EQ(router.route(cut.data(), cut.size()), length > 0);
        dispatch(cut);
        EXPECT_EQ(read(state), c.before);
        EXPECT_TRUE(cues().empty());
    }
}

// Keeps letters and digits, turns each run of other characters into one underscore, and appends
// the row index, e.g. "answer declined: 1 -> 0" at index 3 becomes answer_declined_1_0_3.
std::string caseName(const ::testing::TestParamInfo<TransitionCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Duel, PlayerInteractionTransitions, ::testing::ValuesIn(kDuelCases), caseName);
INSTANTIATE_TEST_SUITE_P(Trade, PlayerInteractionTransitions, ::testing::ValuesIn(kTradeCases), caseName);

TEST_F(PlayerInteraction, RouterTakesOnlyTheDuelTradeAndCashShopMessagesItReads) {
    // Across all 256 types the router claims 29, 31, 32, 33, 36, the even numbers 38 to 46, and
    // 52, 54 and 56; the client's own numbers, such as 30, are refused.
    network::InboundPlayerInteractionPacketRouter router(state, network.connection, network.remoteAvatars);
    for (int type = 0; type < 256; ++type) {
        // Every type gets the same header and 20 zero bytes, so only the type byte differs between
        // messages.
        const Bytes message = bytes({header(uint8_t(type)), zeros(20)});
        const bool expected = (type >= 29 && type <= 33 && type != 30) || type == 36 ||
                              (type >= 38 && type <= 46 && type % 2 == 0) || type == 52 || type == 54 ||
                              type == 56;
        EXPECT_EQ(router.route(message.data(), message.size()), expected) << type;
    }
    EXPECT_FALSE(router.route(nullptr, 0));

    // The cash shop's replies are applied by the router itself.
    const Bytes balance = bytes({header(56), u64(1234)});
    EXPECT_TRUE(router.route(balance.data(), balance.size()));
    EXPECT_EQ(state.diamondBalance, 1234);
}

// Duel and trade messages are handled without a line; a number the client sends (20, 28) is dropped
// by the framing, silently, and changes nothing.
TEST_F(PlayerInteraction, DuelAndTradeMessagesAndClientNumbersLogNothing) {
    LogCapture log;
    // Header 20 and, in the next step, header 28 carrying our own id are client numbers; the state
    // stays at 1 from the first step's challenge, so neither was read as a server message.
    step({challengeReceived(31), requestReceived(32), cancelled(0, 0), bytes({header(20), {1}})});
    step({bytes({header(28), u32(kOwnId)})});
    EXPECT_EQ(state.playerInteractionState, 1);
    EXPECT_EQ(log.all(), "");
}

TEST(PlayerInteractionUnbound, BeforeTheServerAssignsAnIdNoDuelNamesUs) {
    // No session here: a fresh connection has assigned id 0, so a duel start naming 0 on either
    // side must not be taken as ours, even though the router claims the message.
    GameplayState state;
    network::NetworkConnectionState connection; // assignedEntityId 0
    network::RemoteAvatarSnapshotSystem avatars;
    network::InboundPlayerInteractionPacketRouter router(state, connection, avatars);
    for (const Bytes& message : {duelStarted(5, 0, 31), duelStarted(5, 31, 0)}) {
        EXPECT_TRUE(router.route(message.data(), message.size()));
        EXPECT_EQ(state.playerInteractionState, 0);
        EXPECT_EQ(state.duelId, 0u);
    }
    // Cleared because this test has no fixture TearDown to empty the shared cue queue.
    sfx::cueRequests().pending.clear();
}

// A challenge or request that arrives before the sender's avatar is shown still names the sender: the
// server sent the name when the sender came into the world.
TEST_F(PlayerInteraction, AChallengeOrRequestKeepsTheSendersNameWhetherOrNotItsAvatarIsShown) {
    // Type 7 carries a network id and a 64-byte name: here 32, shown as entity 600, and 33, never
    // shown.
    receive(bytes({header(7), u32(32), text("Mai", 64)}));
    receive(bytes({header(7), u32(33), text("Cuong", 64)}));
    // An update lets the session take in both names before the cases run.
    update(0.0f);
    struct Case {
        const char* label;
        Bytes message;
        // Member pointers let one loop check the duel fields and the trade fields alike.
        std::string GameplayState::* name;
        uint32_t GameplayState::* entity;
        uint32_t expectedEntity;
        const char* expectedName;
    };
    const Case cases[] = {
        {"challenge from a shown player", challengeReceived(32), &GameplayState::duelChallengerName,
         &GameplayState::duelChallengerEntity, 600, "Mai"},
        {"challenge from a player not shown yet", challengeReceived(33), &GameplayState::duelChallengerName,
         &GameplayState::duelChallengerEntity, 0, "Cuong"},
        {"challenge from a player never named", challengeReceived(34), &GameplayState::duelChallengerName,
         &GameplayState::duelChallengerEntity, 0, ""},
        {"request from a player not shown yet", requestReceived(33), &GameplayState::tradeRequesterName,
         &GameplayState::tradeRequesterEntity, 0, "Cuong"},
        {"request from a shown player", requestReceived(32), &GameplayState::tradeRequesterName,
         &GameplayState::tradeRequesterEntity, 600, "Mai"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A stale name first, so each case proves the name was overwritten: with the stored name,
        // or with "" for 34, which was never named.
        state.*c.name = "stale";
        step({c.message});
        EXPECT_EQ(state.*c.entity, c.expectedEntity);
        EXPECT_EQ(state.*c.name, c.expectedName);
    }
}

// A busy town: thousands of players pass through, and the client keeps room for new names by letting
// the oldest names of players not shown go, a few at a time. A player met long ago who challenges now is
// still named.
TEST_F(PlayerInteraction, AChallengeFromAPlayerMetLongAgoStillShowsTheName) {
    // The fill below totals exactly kCap names: 100 passers-by, then Cuong, then kCap − 101 more.
    constexpr size_t kCap = network::InboundSystemPacketHandler::kMaxPlayerNames;
    const auto name = [](uint32_t id, const std::string& shown) { return bytes({header(7), u32(id), text(shown, 64)}); };
    for (uint32_t id = 1000; id < 1100; ++id) receive(name(id, "Passer-by"));
    receive(name(33, "Cuong")); // not shown: he walked away long ago
    for (uint32_t id = 2000; id < 2000 + kCap - 101; ++id) receive(name(id, "Passer-by"));
    update(0.0f);
    ASSERT_EQ(network.playerNames.size(), kCap);
    // Naming 1000 again makes it the newest, so 1001 becomes the oldest and goes first when 900000
    // needs room.
    receive(name(1000, "Passer-by again")); // named again by the server: the newest now
    receive(name(900000, "Newcomer"));
    update(0.0f);
    EXPECT_EQ(network.playerNames.at(900000), "Newcomer");
    EXPECT_LT(network.playerNames.size(), kCap) << "room was made";
    EXPECT_GT(network.playerNames.size(), kCap - 2 * network::InboundSystemPacketHandler::kPlayerNameHeadroom)
        << "a few names went, not all";
    EXPECT_FALSE(network.playerNames.contains(1001)) << "the oldest went first";
    EXPECT_EQ(network.playerNames.at(1000), "Passer-by again");
    // Only a few of the oldest names went and Cuong's was kept, so his challenge from 33 is still
    // named.
    step({challengeReceived(33)});
    EXPECT_EQ(state.duelChallengerName, "Cuong");
}

TEST_F(PlayerInteraction, AWholeDuelFromChallengeToDefeat) {
    step({challengeReceived(32)});
    ASSERT_EQ(state.playerInteractionState, 1);
    // Accept it the way an interface would.
    state.duelAnswerPending = true;
    state.duelAnswerAccept = 1;
    // The answer names the challenger by the network id copied from the received challenge, 32.
    state.duelAnswerChallengerId = state.duelChallengerId;
    // The answer goes out in the same update that applies the accepted result, and the state stays
    // 1 until the duel starts.
    EXPECT_EQ(step({answerResult(1)}), std::vector<Bytes>{bytes({header(30, kOwnId), u32(32), {1}})});
    EXPECT_EQ(state.playerInteractionState, 1);
    step({duelStarted(77, 32, kOwnId)});
    EXPECT_EQ(state.playerInteractionState, 2);
    EXPECT_EQ(state.duelOpponent, 600u);
    step({duelEnded(77, 32)});
    // After the loss every duel field is back to zero except the challenger id.
    EXPECT_EQ(read(state), (Interaction{.challengerId = 32}));
    EXPECT_EQ(cues(), (Cues{SfxCue::DuelRequest, SfxCue::DuelStart, SfxCue::DuelLose}));
}

TEST_F(PlayerInteraction, AWholeTradeFromOurRequestToCompletion) {
    // The asking side marks its own request pending and raises the latch.
    state.tradeState = 1;
    state.tradeRequestTarget = 500;
    EXPECT_EQ(step(), std::vector<Bytes>{bytes({header(35, kOwnId), u32(31)})});

    // The accepting side's id 31 is resolved to its shown entity, 500.
    step({tradeAnswerResult(40, 31, 1)});
    EXPECT_EQ(state.tradeState, 2);
    EXPECT_EQ(state.tradePartnerEntity, 500u);

    state.tradeOwnOfferKind = 2;
    state.tradeOwnOfferValue = 30;
    state.tradeSendOffer = true;
    // Our offer goes out in the same step that stores the partner's offer, which is sent only as
    // the one message for ours.
    EXPECT_EQ(step({partnerOffer(40, 1, 5)}), std::vector<Bytes>{bytes({header(39, kOwnId), u32(40), {2}, u32(30)})});

    // The partner readies first: no confirmation until we are ready too, and our ready alone sends none.
    EXPECT_TRUE(step({partnerReady(40)}).empty());
    // Readiness is set the way an interface would: the own flag, state 3 and the ready latch
    // together; the partner flag set by the earlier message stays, yet no confirmation is latched.
    state.tradeOwnReady = true;
    state.tradeState = 3;
    state.tradeSendReady = true;
    EXPECT_EQ(step(), std::vector<Bytes>{bytes({header(41, kOwnId), u32(40)})});
    EXPECT_EQ(state.tradeState, 3);

    // The server asks again once both are ready; the confirmation leaves in the same update.
    EXPECT_EQ(step({partnerReady(40)}), std::vector<Bytes>{bytes({header(43, kOwnId), u32(40)})});
    // Partner ready while we are ready moves 3 to 4 and latches the confirmation that the same
    // update sent.
    EXPECT_EQ(state.tradeState, 4);

    step({completed(40)});
    EXPECT_EQ(state.tradeState, 0);
    EXPECT_EQ(state.tradeId, 0u);
    // Completion queues the single Purchase cue, and the trade id is forgotten.
    EXPECT_EQ(cues(), (Cues{SfxCue::Purchase}));
}

// Both messages come in one update: partner ready first moves 3 to 4 and latches the confirmation,
// then the offer drops the state back to 2 and withdraws it, so nothing is sent.
TEST_F(PlayerInteraction, AnOfferChangedInTheSameUpdateWithdrawsTheConfirmation) {
    write(state, kOwnReady);
    EXPECT_TRUE(step({partnerReady(9), partnerOffer(9, 6, 1)}).empty());
    EXPECT_EQ(state.tradeState, 2);
    EXPECT_FALSE(state.tradeOwnReady || state.tradePartnerReady || state.tradeSendConfirm);
}

} // namespace
} // namespace vendrel::test
