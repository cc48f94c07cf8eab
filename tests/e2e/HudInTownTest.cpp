// The HUD of the real program in town (Xvfb, lavapipe, validation on) against an in-process peer: the
// status panel and the chat row where they belong, the world map opened from the minimap with the mouse,
// a travel clicked on another town's landmark, and a chat line typed in the program that reaches a second
// scripted player. Screenshots stay under build-tests/screenshots/<test name>/.

#include "tests/e2e/GameProcess.h"
#include "tests/server/PeerTestClients.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace vendrel::quoravel {
namespace {

using namespace e2e;

constexpr const char* kPassword = "pw-4e81d2-hud";
constexpr uint8_t kTravelRequest = 20;

class HudInTownTest : public ::testing::Test, protected GameProcess {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ASSERT_TRUE(prepareFromEnvironment(std::string(info->test_suite_name()) + "." + info->name()));
    }

    void TearDown() override { finish(); }

    // Whether the program asked the peer to travel to `town`.
    bool travelRequested(uint8_t town) const
    {
        for (const peer::ReceivedMessage& m : server->received()) {
            if (m.kind != peer::ReceivedMessage::Kind::Text && m.bytes.size() > 9 && m.bytes[0] == kTravelRequest &&
                m.bytes[9] == town) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(HudInTownTest, ShowsItsPanelsTravelsFromTheWorldMapAndChats)
{
    test::LogCapture peerLog;
    const auto loggedIn = [&] { return typedWithKeysDropped(loggedInName(peerLog.all()), "hudtester"); };
    ASSERT_TRUE(enterTownAs("hudtester", kPassword, loggedIn)) << logText();
    std::this_thread::sleep_for(3s);

    const Image town = screenshot("town_hud");
    ASSERT_EQ(town.width, 1280);
    const int h = town.height;
    // The status panel at the top left: warm card colours where the sky shows beside it.
    const auto warm = [](const uint8_t* p) { return p[0] > p[2] + 30 && p[1] > p[2]; };
    EXPECT_GT(share(town, 15, 15, 341, 65, warm), 0.6) << "the status panel at the top left";
    EXPECT_LT(share(town, 400, 15, 700, 65, warm), 0.5) << "the sky beside it";
    // The chat input row: near black over the chat panel, above the bottom bar.
    const auto chatRow = [](const uint8_t* p) { return p[0] < 70 && p[1] < 70 && p[2] < 70; };
    EXPECT_GT(share(town, 180, h - 80, 250, h - 66, chatRow), 0.8) << "the chat row at the bottom left";

    // The minimap opens the world map; a frame on the software renderer can take seconds, and a second
    // click on the minimap leaves an open map open.
    const int minimap[2] = {1280 - 60, 100};
    Image map;
    const auto mapUntil = std::chrono::steady_clock::now() + 60s;
    do {
        click(minimap);
        std::this_thread::sleep_for(3s);
        map = screenshot("world_map");
    } while (differingShare(map, town) < 0.3 && std::chrono::steady_clock::now() < mapUntil);
    ASSERT_GT(differingShare(map, town), 0.3) << "the world map covers the middle of the screen";

    // Storm Town's landmark (u 0.215, v 0.285) on the 720 x 512 panel centred on the screen.
    const float pictureX = (1280.0f - 720.0f) / 2.0f + 12.8f;
    const float pictureY = (static_cast<float>(h) - 512.0f) / 2.0f + 35.2f;
    const int storm[2] = {static_cast<int>(pictureX + 0.215f * 694.4f), static_cast<int>(pictureY + 0.285f * 464.0f)};
    click(storm);
    ASSERT_TRUE(peer::PeerServer::waitFor([&] { return travelRequested(2); }, 60s)) << logText();
    // The new town is built and the overlay's 3 s have run once the chat row shows again: minutes of
    // software rendering on a loaded machine.
    const auto dark = [](const uint8_t* p) { return p[0] < 70 && p[1] < 70 && p[2] < 70; };
    Image arrived;
    const auto arriveUntil = std::chrono::steady_clock::now() + 300s;
    do {
        std::this_thread::sleep_for(3s);
        arrived = screenshot("after_travel");
    } while (share(arrived, 180, h - 80, 250, h - 66, dark) < 0.8 && std::chrono::steady_clock::now() < arriveUntil);
    ASSERT_GT(share(arrived, 180, h - 80, 250, h - 66, dark), 0.8) << "the chat row never showed in the new town";
    EXPECT_GT(differingShare(arrived, map), 0.3);

    // A second player listens; a line typed into the chat row reaches it.
    test::LoginClient listenerLogin(server->url());
    const test::LoginResult listenerSession = listenerLogin.registerAndLogin("listener3");
    ASSERT_TRUE(listenerSession.ok);
    test::GameClient listener("Listener3", listenerSession.session);
    listener.network.init(listener.context, listener.state, server->url());
    ASSERT_TRUE(test::runUntil({&listener}, [&] { return listener.id() != 0; }, std::chrono::milliseconds(10000)));
    const int chatField[2] = {60, h - 74};
    click(chatField);
    std::this_thread::sleep_for(3s); // text input is on from the next slow frame
    typeText("hello");
    run("xdotool key Return");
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
    EXPECT_TRUE(heard) << logText();
    screenshot("chat_sent");
    EXPECT_EQ(logText().find("Vulkan validation:"), std::string::npos);
}

} // namespace
} // namespace vendrel::quoravel
