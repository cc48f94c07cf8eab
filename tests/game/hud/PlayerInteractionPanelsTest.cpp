// The duel and trade panels as a player uses them: through whole HUD frames, clicking their buttons,
// and reading the latches the game connection sends and the states it moves.

#include "game/hud/PlayerInteractionPanels.h"

#include "game/hud/ModalFrames.h"
#include "game/i18n/I18n.h"
#include "tests/game/hud/HudFrameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::systems::hud;
using quoravel::shared::ResourceKind;
namespace i18n = quoravel::i18n;

constexpr uint32_t kOther = 77; // the other player's avatar entity

struct PlayerInteraction : test::HudFrameFixture {
    PlayerInteraction()
    {
        i18n::setLanguage(i18n::Language::English);
        state.remotePlayerNames[kOther] = "Mai";
        // Runs one frame with no panel up before any test changes the state, so the panels a test
        // brings up are drawn in a later frame that the test then clicks into.
        frame();
    }

    // Presses and releases the left button on the rectangle's centre, one HUD frame each.
    void click(const HudRect& r)
    {
        // The press and the release fall in separate frames so the HUD sees a press edge and then
        // a release. The panel has to be shown in an earlier frame, because a press in the frame a
        // panel first shows is spent, as the second test checks.
        input.mouseX = r.x + r.width / 2.0f;
        input.mouseY = r.y + r.height / 2.0f;
        input.mouseLeftDown = true;
        frame();
        input.mouseLeftDown = false;
        frame();
    }

    // Follows whichever panel the state shows now, so the rectangles move with it; after the
    // secondary click on the player menu, primary becomes TradeWaiting's "Cancel".
    PlayerInteractionLayout layout()
    {
        return playerInteractionLayout(activePlayerInteractionPanel(state), test::kW, test::kH);
    }

    // Looks for a UI button with exactly the place and size of the active panel's frame. That
    // rectangle keeps presses on the panel from reaching the world, and it is absent when no panel
    // is drawn.
    bool hasPanelHitRect()
    {
        const ModalGeometry g = layout().frame;
        for (const quoravel::UIButton& b : state.uiButtons) {
            if (b.x == g.x && b.y == g.y && b.w == g.width && b.h == g.height) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(PlayerInteraction, AClickedPlayerOffersADuelOrATradeAndKeepsThePressFromTheWorld)
{
    state.playerInteractionTarget = kOther;
    frame();
    ASSERT_EQ(activePlayerInteractionPanel(state), PlayerInteractionPanel::PlayerMenu);
    EXPECT_TRUE(hasPanelHitRect());
    // The menu's primary button challenges to a duel: it sets the challenge target and clears the
    // interaction target, which closes the menu.
    click(layout().primary);
    EXPECT_EQ(state.duelChallengeTarget, kOther);
    EXPECT_EQ(state.playerInteractionTarget, 0u);
    EXPECT_EQ(activePlayerInteractionPanel(state), PlayerInteractionPanel::None);

    // Re-targets the player and shows the menu for one frame before its second button is clicked.
    state.playerInteractionTarget = kOther;
    frame();
    click(layout().secondary);
    EXPECT_EQ(state.tradeRequestTarget, kOther);
    EXPECT_EQ(state.tradeState, 1) << "our request is pending";
    EXPECT_EQ(activePlayerInteractionPanel(state), PlayerInteractionPanel::TradeWaiting);
    click(layout().primary); // "Cancel" while waiting
    EXPECT_EQ(state.tradeState, 0);
    EXPECT_EQ(activePlayerInteractionPanel(state), PlayerInteractionPanel::None);
}

// The press that brings a panel up lands where its buttons are about to be drawn: the click on a player
// (the world click sets the target earlier in the same frame) or a request that arrives under a click.
// That press is spent; the next press on the same place acts.
TEST_F(PlayerInteraction, APanelTakesNoPressInTheFrameItFirstShows)
{
    using Layout = PlayerInteractionLayout;
    // bringUp turns a state into one that shows the panel, place picks the pressed rectangle from
    // that panel's layout, and acted tells whether the press took effect.
    struct Case {
        const char* label;
        std::function<void(quoravel::GameplayState&)> bringUp;
        std::function<HudRect(const Layout&)> place;
        std::function<bool(const quoravel::GameplayState&)> acted;
    };
    // A 2 by 2 px rectangle around the close disc's centre, so the click lands on the centre
    // itself.
    const auto closeButton = [](const Layout& l) {
        const core::Vec2 centre = modalCloseButtonCentre(l.frame);
        return HudRect{centre.x - 1.0f, centre.y - 1.0f, 2.0f, 2.0f};
    };
    const auto clickedPlayer = [](quoravel::GameplayState& s) { s.playerInteractionTarget = kOther; };
    // Interaction state 1 with an incoming challenge from kOther shows the DuelChallenge panel.
    const auto challenge = [](quoravel::GameplayState& s) {
        s.playerInteractionState = 1;
        s.duelChallengeIncoming = true;
        s.duelChallengerId = 9;
        s.duelChallengerEntity = kOther;
    };
    const Case cases[] = {
        {"a clicked player under \"Challenge to Duel\"", clickedPlayer, [](const Layout& l) { return l.primary; },
         [](const quoravel::GameplayState& s) { return s.duelChallengeTarget != 0; }},
        {"a clicked player under \"Trade Request\"", clickedPlayer, [](const Layout& l) { return l.secondary; },
         [](const quoravel::GameplayState& s) { return s.tradeRequestTarget != 0; }},
        {"a clicked player under the close button", clickedPlayer, closeButton,
         [](const quoravel::GameplayState& s) { return s.playerInteractionTarget == 0; }},
        {"a duel challenge arriving under \"Accept\"", challenge, [](const Layout& l) { return l.primary; },
         [](const quoravel::GameplayState& s) { return s.duelAnswerPending; }},
        {"a trade opening under \"Ready\"",
         [](quoravel::GameplayState& s) {
             // Trade state 2 with a trade id shows the Trade panel, whose primary button is
             // "Ready".
             s.tradeState = 2;
             s.tradeId = 5;
         },
         [](const Layout& l) { return l.primary; },
         [](const quoravel::GameplayState& s) { return s.tradeSendReady; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts clean; the reset drops the fixture's name for kOther, so it is set
        // again.
        state = quoravel::GameplayState{};
        state.remotePlayerNames[kOther] = "Mai";
        frame(); // no panel
        // The panel and the pressed place are worked out on a copy, so the real state gets the
        // change only in the same frame as the press.
        quoravel::GameplayState shown = state;
        c.bringUp(shown);
        const PlayerInteractionPanel panel = activePlayerInteractionPanel(shown);
        const HudRect place = c.place(playerInteractionLayout(panel, test::kW, test::kH));
        input.mouseX = place.x + place.width / 2.0f;
        input.mouseY = place.y + place.height / 2.0f;
        input.mouseLeftDown = true;
        // Cleared so that the check below proves this frame's HUD marked the press as over the UI.
        state.pointerOverUi = 0;
        // Changing the state just before the pressed frame stands for a world click or an arriving
        // message earlier in that frame.
        c.bringUp(state);
        frame();
        EXPECT_FALSE(c.acted(state)) << "the opening press acted on an unseen button";
        EXPECT_EQ(activePlayerInteractionPanel(state), panel);
        EXPECT_NE(state.pointerOverUi, 0) << "the press is still the panel's, not the world's";
        // A frame with the button up, so click() starts with a fresh press edge.
        input.mouseLeftDown = false;
        frame();
        click(place);
        EXPECT_TRUE(c.acted(state)) << "a press on the shown panel acts";
    }
}

TEST_F(PlayerInteraction, APlayerWhoLeftTheWorldTakesHisMenuAlong)
{
    state.playerInteractionTarget = 55; // no such avatar
    frame();
    // Entity 55 has no entry in remotePlayerNames, unlike kOther, and the HUD drops the target
    // within one frame and draws no panel rectangle.
    EXPECT_EQ(state.playerInteractionTarget, 0u);
    EXPECT_FALSE(hasPanelHitRect());
}

TEST_F(PlayerInteraction, IncomingRequestsAreAcceptedOrDeclined)
{
    struct Case {
        bool duel;
        bool accept;
    };
    // All four pairings of duel or trade with accept or decline.
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::string(c.duel ? "duel " : "trade ") + (c.accept ? "accepted" : "declined"));
        state = quoravel::GameplayState{};
        state.remotePlayerNames[kOther] = "Mai";
        if (c.duel) {
            state.playerInteractionState = 1;
            state.duelChallengeIncoming = true;
            state.duelChallengerId = 9;
            state.duelChallengerEntity = kOther;
        } else {
            // A trade request uses trade state 1 with the incoming latch and the requester's id
            // and entity.
            state.tradeState = 1;
            state.tradeRequestIncoming = true;
            state.tradeRequesterId = 9;
            state.tradeRequesterEntity = kOther;
        }
        frame();
        ASSERT_EQ(activePlayerInteractionPanel(state),
                  c.duel ? PlayerInteractionPanel::DuelChallenge : PlayerInteractionPanel::TradeRequest);
        // On both answer panels the primary button accepts and the secondary declines.
        click(c.accept ? layout().primary : layout().secondary);
        if (c.duel) {
            EXPECT_TRUE(state.duelAnswerPending);
            EXPECT_EQ(state.duelAnswerAccept, c.accept ? 1 : 0);
            EXPECT_EQ(state.duelAnswerChallengerId, 9u);
            EXPECT_FALSE(state.duelChallengeIncoming);
            EXPECT_EQ(state.playerInteractionState, c.accept ? 1 : 0) << "the server starts an accepted duel";
        } else {
            EXPECT_TRUE(state.tradeAnswerPending);
            EXPECT_EQ(state.tradeAnswerAccept, c.accept ? 1 : 0);
            EXPECT_EQ(state.tradeAnswerRequesterId, 9u);
            EXPECT_FALSE(state.tradeRequestIncoming);
            EXPECT_EQ(state.tradeState, c.accept ? 1 : 0) << "the server opens an accepted trade";
        }
        // Only an accepted trade keeps tradeState at 1, which shows TradeWaiting; every other case
        // leaves no panel.
        const bool waitsForTheTrade = !c.duel && c.accept;
        EXPECT_EQ(activePlayerInteractionPanel(state),
                  waitsForTheTrade ? PlayerInteractionPanel::TradeWaiting : PlayerInteractionPanel::None);
    }
}

// The answer panel names who asks: by the name the challenge came with (its avatar may not be shown
// yet), else by the shown avatar's name. The line stays empty only when neither is known.
TEST_F(PlayerInteraction, TheChallengePanelShowsTheChallengersName)
{
    // Glyph-sized quads of the modal layer on the panel's name line.
    const auto nameLineGlyphs = [&] {
        // The name line lies 78 units below the frame's top, scaled by the modal scale; at scale 1
        // with the frame at y 200 it is y 278. A quad counts when it is under 30 px tall, its
        // centre is within 14 px of that line and it lies wholly inside the frame across.
        const ModalGeometry g = layout().frame;
        const float line = g.y + 78.0f * g.scale;
        const std::vector<core::Vertex>& v = hud.batchSet.modalLayer.vertices;
        size_t count = 0;
        for (size_t i = 0; i < v.size() / 4; ++i) {
            const test::QuadBox q = test::quadBox(v, i);
            if (q.h < 30.0f && std::abs(q.y + q.h / 2.0f - line) < 14.0f && q.x > g.x && q.x + q.w < g.x + g.width) {
                ++count;
            }
        }
        return count;
    };
    struct Case {
        const char* label;
        const char* name;
        uint32_t entity;
        bool named;
    };
    // The first case has a name and no avatar, the second has an empty name and kOther, who is
    // named "Mai" in remotePlayerNames, and the third has neither.
    for (const Case c : {Case{"by the message", "Cuong", 0, true}, Case{"by the shown avatar", "", kOther, true},
                         Case{"by neither", "", 0, false}}) {
        SCOPED_TRACE(c.label);
        state.playerInteractionState = 1;
        state.duelChallengeIncoming = true;
        state.duelChallengerId = 9;
        state.duelChallengerEntity = c.entity;
        state.duelChallengerName = c.name;
        frame();
        ASSERT_EQ(activePlayerInteractionPanel(state), PlayerInteractionPanel::DuelChallenge);
        if (c.named) {
            // Three glyphs is the length of "Mai", the shorter of the two expected names.
            EXPECT_GE(nameLineGlyphs(), 3u);
        } else {
            EXPECT_EQ(nameLineGlyphs(), 0u);
        }
    }
}

TEST_F(PlayerInteraction, AChallengeDuringADuelWaitsUntilItEnds)
{
    // Interaction state 2 stands for a running duel; the incoming challenge stays hidden until it
    // ends.
    state.playerInteractionState = 2;
    state.duelChallengeIncoming = true;
    frame();
    EXPECT_EQ(activePlayerInteractionPanel(state), PlayerInteractionPanel::None);
}

TEST_F(PlayerInteraction, AnOfferIsAStackOfTheBagAndReadyingSetsTheThreeFieldsTogether)
{
    // Two wood in the bag bound how much wood can be offered.
    quoravel::resourceCountRef(state, ResourceKind::Wood) = 2;
    state.tradeState = 2;
    state.tradeId = 5;
    state.tradePartnerEntity = kOther;
    frame();
    ASSERT_EQ(activePlayerInteractionPanel(state), PlayerInteractionPanel::Trade);

    // Kind 1 (coconut) is where the choice starts; one step up is wood, offered once.
    struct Step {
        HudRect PlayerInteractionLayout::* button;
        uint8_t kind;
        uint32_t value;
        bool sent;
    };
    // Traced from kind 1: up gives wood at 1, sent; more gives 2, sent; more again stays at 2,
    // since the bag holds only 2, and nothing is sent; less gives 1, sent; down returns to kind 1
    // at 0, sent.
    const Step steps[] = {
        {&PlayerInteractionLayout::offerKindUp, 2, 1, true},  {&PlayerInteractionLayout::offerMore, 2, 2, true},
        {&PlayerInteractionLayout::offerMore, 2, 2, false},   {&PlayerInteractionLayout::offerLess, 2, 1, true},
        {&PlayerInteractionLayout::offerKindDown, 1, 0, true}, // no coconuts in the bag
    };
    for (const Step& step : steps) {
        // Cleared before each click so each step's expected latch is its own.
        state.tradeSendOffer = false;
        click(layout().*step.button);
        EXPECT_EQ(state.tradeOwnOfferKind, step.kind);
        EXPECT_EQ(state.tradeOwnOfferValue, step.value);
        EXPECT_EQ(state.tradeSendOffer, step.sent);
    }

    click(layout().primary); // "Ready"
    EXPECT_TRUE(state.tradeOwnReady);
    EXPECT_EQ(state.tradeState, 3);
    EXPECT_TRUE(state.tradeSendReady);
    // Cleared so the second "Ready" click shows whether it sends again.
    state.tradeSendReady = false;
    click(layout().primary);
    EXPECT_FALSE(state.tradeSendReady) << "ready once";

    // Our offer changes: readiness is withdrawn on both sides.
    state.tradePartnerReady = true;
    // Changing the offered kind after readying withdraws both sides' readiness and returns the
    // trade to state 2.
    click(layout().offerKindUp);
    EXPECT_FALSE(state.tradeOwnReady);
    EXPECT_FALSE(state.tradePartnerReady);
    EXPECT_EQ(state.tradeState, 2);
}

TEST_F(PlayerInteraction, ReadyingAfterThePartnerConfirmsWithTheTradeButton)
{
    state.tradeState = 2;
    state.tradeId = 5;
    state.tradePartnerReady = true;
    frame();
    click(layout().primary); // "Ready": the partner's ready came first, so no confirmation went out
    EXPECT_EQ(state.tradeState, 3);
    EXPECT_FALSE(state.tradeSendConfirm);
    click(layout().primary); // now "Trade"
    EXPECT_TRUE(state.tradeSendConfirm);
    EXPECT_EQ(state.tradeState, 4);
}

TEST_F(PlayerInteraction, AnEndedTradeShowsItsOutcome)
{
    struct Case {
        bool ownCancel;
        bool cancelledByServer;
        const char* text;
        int32_t negative;
    };
    const Case cases[] = {{true, false, "Trade cancelled", 1},
                          {false, true, "Trade cancelled", 1},
                          {false, false, "Trade completed", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        state.collectionNotice = {};
        // Each case restarts at trade state 4, the state after our confirmation went out, with the
        // notice and both latches cleared.
        state.tradeState = 4;
        state.tradeId = 5;
        state.tradeCancelled = false;
        state.tradeSendCancel = false;
        frame();
        if (c.ownCancel) {
            click(layout().secondary); // "Cancel"
            EXPECT_TRUE(state.tradeSendCancel);
            EXPECT_EQ(state.tradeId, 5u) << "kept for the cancel message";
        } else {
            // What the game connection does on TradeCancelled / TradeCompleted.
            state.tradeState = 0;
            state.tradeCancelled = c.cancelledByServer;
            // One frame sees trade state 0 and posts the notice, with tradeCancelled choosing
            // cancelled over completed.
            frame();
        }
        EXPECT_EQ(state.tradeState, 0);
        EXPECT_EQ(state.collectionNotice.text, c.text);
        // Both kinds of cancel post a negative notice, and a completed trade posts a positive one.
        EXPECT_EQ(state.collectionNotice.negative, c.negative);
        // A notice counts as shown only while it has time left.
        EXPECT_GT(state.collectionNotice.secondsLeft, 0.0f);
    }
}

} // namespace
