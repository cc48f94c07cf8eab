// Duels and trades in town: the real program (Xvfb, lavapipe, validation on) against an in-process peer
// and a second, scripted player. The scripted player challenges and asks to trade; the program's panels
// are answered with the mouse; the duel runs until the scripted player falls, one trade is completed
// with "Ready" and "Trade", a second one is cancelled by the other side; then a SIGTERM ends the run.
// Goes on in the run of PanelsInTownTest.cpp (TownRun.h). Screenshots of each panel stay under
// build-tests/screenshots/<test name>/.

#include "game/hud/PlayerInteractionPanels.h"
#include "tests/e2e/TownRun.h"
#include "tests/server/PeerTestClients.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

namespace vendrel::quoravel {
namespace {

using namespace e2e;
using systems::hud::HudRect;
using systems::hud::PlayerInteractionLayout;
using systems::hud::PlayerInteractionPanel;

constexpr uint8_t kDuelAnswer = 30;
constexpr uint8_t kTradeAnswer = 37;
constexpr uint8_t kTradeReady = 41;
constexpr uint8_t kTradeConfirm = 43;
// The scripted player's stand-in entity for the program's player.

class TradeInTownTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (game) {
            game->keepLog();
        }
    }

    // The panel's area in screen pixels, 12 pixels inside its edges.
    static std::array<int, 4> panelArea(PlayerInteractionPanel panel)
    {
        const auto g = systems::hud::playerInteractionLayout(panel, kLogicalWidth, kLogicalHeight).frame;
        return {static_cast<int>(g.x * kDpiScale) + 12, static_cast<int>(g.y * kDpiScale) + 12,
                static_cast<int>((g.x + g.width) * kDpiScale) - 12,
                static_cast<int>((g.y + g.height) * kDpiScale) - 12};
    }

    // A click on a button's centre that the program sees whatever its frame rate: the pointer arrives,
    // the button goes down and comes up, each a frame apart.
    void clickButton(PlayerInteractionPanel panel, HudRect PlayerInteractionLayout::* button)
    {
        const HudRect r = systems::hud::playerInteractionLayout(panel, kLogicalWidth, kLogicalHeight).*button;
        const int at[2] = {static_cast<int>((r.x + r.width / 2.0f) * kDpiScale),
                           static_cast<int>((r.y + r.height / 2.0f) * kDpiScale)};
        game->click(at);
    }

    // Screenshots until the panel's area differs from `from` by more than half (a panel opened over
    // it, or the open panel in `from` closed); the last one taken, kept as `name`.
    Image awaitChange(const std::string& name, PlayerInteractionPanel panel, const Image& from)
    {
        const std::array<int, 4> a = panelArea(panel);
        return game->awaitChange(from, a.data(), 0.5, name, 300s);
    }

    double changedIn(PlayerInteractionPanel panel, const Image& a, const Image& b)
    {
        const std::array<int, 4> r = panelArea(panel);
        return differingShareIn(a, b, r[0], r[1], r[2], r[3]);
    }

    // The scripted partner asks the program's player to trade; the program answers with "Accept".
    void openTrade(test::GameClient& partner, const std::function<bool(const std::function<bool()>&)>& step,
                   const std::string& name)
    {
        const Image before = game->screenshot(name + "_before");
        partner.state.tradeState = 1;
        partner.state.tradeRequestTarget = partner.avatarOf(programId);
        step([&] { return partner.state.tradeRequestTarget == 0; });
        const Image request = awaitChange(name + "_request", PlayerInteractionPanel::TradeRequest, before);
        EXPECT_GT(changedIn(PlayerInteractionPanel::TradeRequest, request, before), 0.5) << "no request panel";
        const size_t answersBefore = received(kTradeAnswer);
        clickButton(PlayerInteractionPanel::TradeRequest, &PlayerInteractionLayout::primary); // "Accept"
        ASSERT_TRUE(step([&] { return partner.state.tradeState == 2; })) << "the trade never opened";
        EXPECT_EQ(received(kTradeAnswer), answersBefore + 1);
    }

    size_t received(uint8_t type) { return game->countReceived(type); }

    uint32_t programId = 0; // the program's player's network id, as the partner knows it

    TownRun* game = nullptr;
};

TEST_F(TradeInTownTest, ATradeIsAnsweredReadiedAndCompletedAndAnotherCancelledByThePartner)
{
    game = &TownRun::shared(kPanelTesterLogin);
    TownRun& game = *this->game;
    ASSERT_TRUE(game.inTown);
    run("xdotool mousemove 640 120"); // the pointer waits in the sky, away from every panel
    game.waitFrames(4);
    ASSERT_EQ(game.screenshot("town").width, 1280);

    // The scripted player in the same world, who knows the program's player by the name the peer logged
    // it in with (a loaded machine may have lost a typed letter of it).
    test::LoginClient login(game.server->url());
    const test::LoginResult session = login.registerAndLogin("partner3");
    ASSERT_TRUE(session.ok);
    test::GameClient partner("Partner3", session.session);
    partner.network.init(partner.context, partner.state, game.server->url(), partner.environment);
    ASSERT_TRUE(test::runUntil(
        {&partner},
        [&] {
            for (const auto& [id, name] : partner.network.playerNames) {
                programId = sameLetters(name, game.playerName) ? id : programId;
            }
            return programId != 0;
        },
        std::chrono::milliseconds(90000)))
        << "the scripted player never learnt the program's player";
    const auto step = [&](const std::function<bool()>& done) {
        return test::runUntil({&partner}, done, std::chrono::milliseconds(90000));
    };
    ASSERT_TRUE(step([&] { return partner.sees(programId); })) << "the partner never saw the program's player";

    // 0. A duel: the partner challenges, the program accepts with the mouse, and the duel runs until
    // the partner falls (its own positions report no health), which the peer ends for both.
    {
        const Image before = game.screenshot("duel_before");
        partner.state.duelChallengeTarget = partner.avatarOf(programId);
        step([&] { return partner.state.duelChallengeTarget == 0; });
        const Image challenge = awaitChange("duel_challenge", PlayerInteractionPanel::DuelChallenge, before);
        EXPECT_GT(changedIn(PlayerInteractionPanel::DuelChallenge, challenge, before), 0.5) << "no challenge panel";
        const size_t answersBefore = received(kDuelAnswer);
        clickButton(PlayerInteractionPanel::DuelChallenge, &PlayerInteractionLayout::primary); // "Accept"
        ASSERT_TRUE(step([&] { return partner.state.playerInteractionState == 2; })) << "the duel never started";
        EXPECT_EQ(received(kDuelAnswer), answersBefore + 1);
        partner.state.hp = 0.0f;
        ASSERT_TRUE(step([&] { return partner.state.playerInteractionState == 0 && partner.state.duelId == 0; }))
            << "the duel never ended";
        EXPECT_FALSE(partner.state.duelWon) << "the program's player won";
        partner.state.hp = partner.state.hpMax;
        // Judged against the open panel, not the frame before it: a guidance banner that was still up
        // then may have gone since.
        const Image after = awaitChange("duel_ended", PlayerInteractionPanel::DuelChallenge, challenge);
        EXPECT_GT(changedIn(PlayerInteractionPanel::DuelChallenge, after, challenge), 0.5) << "the panel closed";
        game.phase("duel fought");
    }

    // 1. The partner asks; the program shows the request and accepts it with the mouse.
    openTrade(partner, step, "first");

    // 2. The partner offers and readies first; the program readies ("Ready") and confirms ("Trade").
    partner.state.tradeOwnOfferKind = 2;
    partner.state.tradeOwnOfferValue = 1;
    partner.state.tradeSendOffer = true;
    step([&] { return !partner.state.tradeSendOffer; });
    partner.state.tradeOwnReady = true;
    partner.state.tradeState = 3;
    partner.state.tradeSendReady = true;
    step([&] { return !partner.state.tradeSendReady; });
    game.waitFrames(4);
    const Image open = game.screenshot("trade_partner_ready");
    const size_t readiesBefore = received(kTradeReady);
    clickButton(PlayerInteractionPanel::Trade, &PlayerInteractionLayout::primary); // "Ready"
    ASSERT_TRUE(pollUntil([&] { return received(kTradeReady) > readiesBefore; }, 90s));
    // The partner confirms on its own once the program is ready; the program's confirmation is "Trade".
    ASSERT_TRUE(step([&] { return partner.state.tradePartnerReady && !partner.state.tradeSendConfirm; }));
    game.waitFrames(4);
    game.screenshot("trade_both_ready");
    const size_t confirmsBefore = received(kTradeConfirm);
    clickButton(PlayerInteractionPanel::Trade, &PlayerInteractionLayout::primary); // "Trade"
    ASSERT_TRUE(step([&] { return partner.state.tradeId == 0 && partner.state.tradeState == 0; }))
        << "the trade never completed";
    EXPECT_GE(received(kTradeConfirm), confirmsBefore + 1);
    EXPECT_FALSE(partner.state.tradeCancelled);
    const Image completed = awaitChange("trade_completed", PlayerInteractionPanel::Trade, open);
    EXPECT_GT(changedIn(PlayerInteractionPanel::Trade, completed, open), 0.5)
        << "the trade panel closes once the trade is done";
    game.phase("first trade completed");

    // 3. A second trade, opened the same way and cancelled by the partner: the program's panel closes.
    partner.state.tradeCancelled = false;
    openTrade(partner, step, "second");
    game.waitFrames(4);
    const Image second = game.screenshot("second_trade");
    partner.state.tradeSendCancel = true;
    step([&] { return !partner.state.tradeSendCancel; });
    const Image cancelled = awaitChange("trade_cancelled_by_partner", PlayerInteractionPanel::Trade, second);
    EXPECT_GT(changedIn(PlayerInteractionPanel::Trade, cancelled, second), 0.5)
        << "the partner's cancel closes the program's trade panel";
    game.phase("second trade cancelled");

    EXPECT_EQ(game.logText().find("Vulkan validation:"), std::string::npos);
}

// Last of the run: SIGTERM (a logout, a system shutdown, `kill`) ends the program as a confirmed close
// does, without the question: status 0 and its last lines in the log.
TEST(SigtermInTownTest, SigtermEndsTheProgramWithStatusZeroAndItsLastLinesLogged)
{
    TownRun& game = TownRun::shared(kPanelTesterLogin);
    ASSERT_TRUE(game.inTown);
    ASSERT_GT(game.child, 0);
    ASSERT_EQ(::kill(game.child, SIGTERM), 0);
    const int status = game.waitForExit(120s);
    game.phase("program ended on SIGTERM");
    const std::string log = game.logText();
    EXPECT_EQ(status, 0) << log;
    EXPECT_NE(log.find("[INFO] Platform: SIGTERM received; closing without the quit question"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Vulkan validation:"), std::string::npos) << log;
    TownRun::end();
}

} // namespace
} // namespace vendrel::quoravel
