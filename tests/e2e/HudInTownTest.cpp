// The HUD of the real program in town (Xvfb, lavapipe, validation on) against an in-process peer: the
// status panel and the chat row where they belong, the world map opened from the minimap with the mouse,
// a travel clicked on another town's landmark, and a chat line typed in the program that reaches a second
// scripted player. Goes on in the run of LoginToTownTest.cpp (TownRun.h).
// Screenshots stay under build-tests/screenshots/<test name>/.

#include "tests/e2e/TownRun.h"
#include "tests/server/PeerTestClients.h"

#include <gtest/gtest.h>

#include <string>

namespace vendrel::quoravel {
namespace {

using namespace e2e;

constexpr uint8_t kTravelRequest = 20;

class HudInTownTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (game) {
            game->keepLog();
        }
    }

    // Whether the program asked the peer to travel to `town`.
    bool travelRequested(uint8_t town) const
    {
        for (const peer::ReceivedMessage& m : game->server->received()) {
            if (m.kind != peer::ReceivedMessage::Kind::Text && m.bytes.size() > 9 && m.bytes[0] == kTravelRequest &&
                m.bytes[9] == town) {
                return true;
            }
        }
        return false;
    }

    TownRun* game = nullptr;
};

TEST_F(HudInTownTest, ShowsItsPanelsTravelsFromTheWorldMapAndChats)
{
    game = &TownRun::shared(kExplorerLogin);
    TownRun& game = *this->game;
    ASSERT_TRUE(game.inTown);

    // The status panel at the top left: warm card colours where the sky shows beside it; the chat input
    // row near black over the chat panel, above the bottom bar. Awaited: the first frames in town may
    // still be building the HUD.
    const auto warm = [](const uint8_t* p) { return p[0] > p[2] + 30 && p[1] > p[2]; };
    const auto dark = [](const uint8_t* p) { return p[0] < 70 && p[1] < 70 && p[2] < 70; };
    const int h = 720;
    Image town;
    pollUntil(
        [&] {
            town = game.screenshot("town_hud");
            return town.width == 1280 && share(town, 15, 15, 341, 65, warm) > 0.6 &&
                   share(town, 180, h - 80, 250, h - 66, dark) > 0.8;
        },
        60s, 500ms);
    ASSERT_EQ(town.width, 1280);
    ASSERT_EQ(town.height, h);
    EXPECT_GT(share(town, 15, 15, 341, 65, warm), 0.6) << "the status panel at the top left";
    EXPECT_LT(share(town, 400, 15, 700, 65, warm), 0.5) << "the sky beside it";
    EXPECT_GT(share(town, 180, h - 80, 250, h - 66, dark), 0.8) << "the chat row at the bottom left";
    game.phase("HUD shown");

    // The minimap opens the world map; a frame on the software renderer can take seconds, and a second
    // click on the minimap leaves an open map open.
    constexpr int kWholeScreen[4] = {0, 0, 1280, 720};
    const int minimap[2] = {1280 - 60, 100};
    Image map;
    const auto mapUntil = std::chrono::steady_clock::now() + 300s;
    do {
        game.click(minimap);
        map = game.awaitChange(town, kWholeScreen, 0.3, "world_map", 60s);
    } while (differingShare(map, town) <= 0.3 && std::chrono::steady_clock::now() < mapUntil);
    ASSERT_GT(differingShare(map, town), 0.3) << "the world map covers the middle of the screen";
    game.phase("world map open");

    // Storm Town's landmark (u 0.215, v 0.285) on the 720 x 512 panel centred on the screen.
    const float pictureX = (1280.0f - 720.0f) / 2.0f + 12.8f;
    const float pictureY = (static_cast<float>(h) - 512.0f) / 2.0f + 35.2f;
    const int storm[2] = {static_cast<int>(pictureX + 0.215f * 694.4f), static_cast<int>(pictureY + 0.285f * 464.0f)};
    game.click(storm);
    ASSERT_TRUE(pollUntil([&] { return travelRequested(2); }, 60s)) << game.logText();
    game.travelled = true;
    // The new town is built and the overlay's 3 s have run once the chat row shows again: minutes of
    // software rendering on a loaded machine, past five when compilers share it.
    Image arrived;
    pollUntil(
        [&] {
            arrived = game.screenshot("after_travel");
            return share(arrived, 180, h - 80, 250, h - 66, dark) >= 0.8;
        },
        900s, 1000ms);
    ASSERT_GT(share(arrived, 180, h - 80, 250, h - 66, dark), 0.8) << "the chat row never showed in the new town";
    EXPECT_GT(differingShare(arrived, map), 0.3);
    game.phase("travelled to Storm Town");

    // A second player listens; a line typed into the chat row reaches it.
    test::LoginClient listenerLogin(game.server->url());
    const test::LoginResult listenerSession = listenerLogin.registerAndLogin("listener3");
    ASSERT_TRUE(listenerSession.ok);
    test::GameClient listener("Listener3", listenerSession.session);
    listener.network.init(listener.context, listener.state, game.server->url(), listener.environment);
    ASSERT_TRUE(test::runUntil({&listener}, [&] { return listener.id() != 0; }, std::chrono::milliseconds(10000)));
    const int chatField[2] = {60, h - 74};
    game.click(chatField);
    // Text input is on from the frame after the click's.
    ASSERT_TRUE(game.awaitFrames(2));
    game.typeText("hello");
    game.pressKey("Return");
    const bool heard = test::runUntil(
        {&listener},
        [&] {
            for (const ChatMessage& m : listener.state.chatMessages) {
                if (m.text.size() >= 3 && m.text.compare(m.text.size() - 3, 3, "llo") == 0) {
                    return true;
                }
            }
            return false;
        },
        std::chrono::milliseconds(60000));
    EXPECT_TRUE(heard) << game.logText();
    game.screenshot("chat_sent");
    game.phase("chat line heard");
    EXPECT_EQ(game.logText().find("Vulkan validation:"), std::string::npos);
}

} // namespace
} // namespace vendrel::quoravel
