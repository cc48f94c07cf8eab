// The program from start to play: the real executable on the test's X display (lavapipe, validation on)
// against an in-process peer. The player logs in with the mouse and keyboard, picks the second server,
// enters a town, is seen by a second scripted player, and quits through the close question.
// Screenshots stay under build-tests/screenshots/<test name>/.

#include "tests/e2e/GameProcess.h"
#include "server/PeerWire.h"
#include "tests/server/PeerTestClients.h"
#include "tests/support/LogCapture.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace vendrel::quoravel {
namespace {

using namespace e2e;

constexpr const char* kMarkerPassword = "pw-7f3c91-marker";
constexpr uint8_t kCashShopCatalogRequest = 51;

class LoginToTownTest : public ::testing::Test, protected GameProcess {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ASSERT_TRUE(prepareFromEnvironment(std::string(info->test_suite_name()) + "." + info->name()));
    }

    void TearDown() override { finish(); }

    // Starts the game, logs in with the mouse and keyboard, picks the second server and waits for the
    // first own position the peer accepts. Returns the login screenshot; check it has width 1280.
    Image logInAndEnterTown(test::LogCapture& peerLog, std::string& window)
    {
        startGame();
        window = gameWindow(60s);
        EXPECT_FALSE(window.empty()) << logText();
        if (window.empty()) {
            return {};
        }
        const Image login = awaitLoginScreen();
        // The gold title above the panel, and a panel that stands out from the background around it.
        EXPECT_GT(goldTitleShare(login), 0.05);
        constexpr int kPanelInside[4] = {500, 300, 780, 600};
        constexpr int kBesideThePanel[4] = {100, 300, 380, 600};
        EXPECT_GT(meanColourDistance(login, kPanelInside, kBesideThePanel), 40.0);

        click(kVietnameseButton); // a settings change: the settings file is written
        click(kUsernameField);
        typeText("Explorer7");
        run("xdotool key Tab");
        std::this_thread::sleep_for(500ms);
        typeText(kMarkerPassword);
        std::this_thread::sleep_for(1s);
        screenshot("login_typed");
        run("xdotool key Return");
        // The name as the peer saw it: on the test's X server shifted letters may arrive unshifted, and a
        // loaded machine has dropped a key of the synthetic typing, so any name of the typed stem counts.
        // The waits are long: a loaded machine slows the software renderer and with it every frame.
        const bool loggedIn = peer::PeerServer::waitFor(
            [&] { return peerLog.has("\"Explorer") || peerLog.has("\"explorer"); }, 60s);
        EXPECT_TRUE(loggedIn) << logText();
        if (!loggedIn) {
            return {};
        }
        std::this_thread::sleep_for(2s);
        const Image servers = screenshot("server_list");
        EXPECT_GT(differingShare(servers, login), 0.001) << "the server list replaces the login form";

        click(kSecondServerRow);
        click(kEnterServerButton);
        // About 10 s on an idle machine; a loaded CI machine draws the 1.5 s Connecting screen at a few frames
        // a second (each early frame advances at most 1/15 s), so the limit leaves room and the time is printed.
        const auto enterStart = std::chrono::steady_clock::now();
        const bool connected = peer::PeerServer::waitFor([&] { return countReceived(kConnectRequest) > 0; }, 60s);
        EXPECT_TRUE(connected) << logText();
        std::printf("ConnectRequest %.1f s after Enter Server\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - enterStart).count());
        const bool playing = connected && peer::PeerServer::waitFor([&] { return acceptedTransforms() > 0; }, 60s);
        EXPECT_TRUE(playing) << logText();
        return playing ? login : Image{};
    }

    // Every own position the peer decoded, in arrival order.
    std::vector<peer::PlayerTransform> receivedTransforms() const
    {
        std::vector<peer::PlayerTransform> transforms;
        for (const peer::ReceivedMessage& m : server->received()) {
            peer::ClientMessage message;
            if (m.bytes.empty() || m.bytes[0] != kPlayerTransform ||
                peer::decodeClientMessage(m.bytes, message) != peer::DropReason::None) {
                continue;
            }
            if (const auto* transform = std::get_if<peer::PlayerTransform>(&message.payload)) {
                transforms.push_back(*transform);
            }
        }
        return transforms;
    }

    peer::PlayerTransform latestTransform() const
    {
        const std::vector<peer::PlayerTransform> all = receivedTransforms();
        return all.empty() ? peer::PlayerTransform{} : all.back();
    }

    // The own position once three frames in a row have sent the same one (frames may be a second or more
    // apart on a loaded machine).
    peer::PlayerTransform settledTransform()
    {
        const auto until = std::chrono::steady_clock::now() + 90s;
        while (std::chrono::steady_clock::now() < until) {
            const std::vector<peer::PlayerTransform> all = receivedTransforms();
            if (all.size() >= 3) {
                const auto& a = all[all.size() - 3];
                const auto& b = all.back();
                if (std::hypot(a.position.x - b.position.x, a.position.z - b.position.z) < 0.01f &&
                    b.clock > a.clock) {
                    return b;
                }
            }
            std::this_thread::sleep_for(250ms);
        }
        return latestTransform();
    }
};

TEST_F(LoginToTownTest, LogsInPicksTheSecondServerEntersATownAndQuitsThroughTheQuestion)
{
    test::LogCapture peerLog;
    std::string window;
    const Image login = logInAndEnterTown(peerLog, window);
    ASSERT_EQ(login.width, 1280);

    // Own position at 30 a second once playing.
    std::this_thread::sleep_for(3s);
    const size_t before = acceptedTransforms();
    const auto measureStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(4s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - measureStart).count();
    const double rate = static_cast<double>(acceptedTransforms() - before) / seconds;
    // Paced at 30 a second, at most one per frame: a slow software renderer lowers the rate with the
    // frame rate, never raises it above the pacing.
    std::printf("PlayerTransform rate: %.1f per second\n", rate);
    EXPECT_GT(rate, 0.0);
    EXPECT_LE(rate, 35.0);

    const Image town = screenshot("town");
    EXPECT_GT(differingShare(town, login), 0.5) << "the town replaces the login screen";

    // The 'c' key opens the cash shop, whose first opening asks the server for the catalogue; 'g' opens
    // the sect elder's guild panel. A loaded machine presents frames late: each panel is awaited.
    const auto awaitChange = [&](const Image& from, const std::string& name) {
        Image shot;
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(2s);
            shot = screenshot(name);
            if (differingShare(shot, from) > 0.1) {
                break;
            }
        }
        return shot;
    };
    run("xdotool key c");
    const Image shop = awaitChange(town, "cash_shop");
    EXPECT_GT(differingShare(shop, town), 0.1) << "the cash shop covers the town";
    EXPECT_EQ(countReceived(kCashShopCatalogRequest), 1u);
    run("xdotool key c");
    run("xdotool key g");
    const Image guild = awaitChange(shop, "guild_panel");
    EXPECT_GT(differingShare(guild, shop), 0.1) << "the guild panel replaces the cash shop";
    run("xdotool key g");
    EXPECT_LT(mostFrequentColourShare(town), 0.5) << "more than a cleared frame";

    // A second player in the same world sees this one in its avatar batches, under the name typed.
    test::LoginClient scout(server->url());
    const test::LoginResult scoutLogin = scout.registerAndLogin("scout9");
    ASSERT_TRUE(scoutLogin.ok);
    test::GameClient second("Scout9", scoutLogin.session);
    second.network.init(second.context, second.state, server->url());
    uint32_t explorer = 0;
    const bool seen = test::runUntil(
        {&second},
        [&] {
            for (const auto& [id, name] : second.network.playerNames) {
                explorer = name.rfind("Explorer", 0) == 0 || name.rfind("explorer", 0) == 0 ? id : explorer;
            }
            return explorer != 0 && second.sees(explorer);
        },
        std::chrono::milliseconds(10000));
    EXPECT_TRUE(seen) << "the scripted player never saw Explorer7 in its batches";


    // Closing the window asks first; Return confirms.
    ASSERT_EQ(std::system((helper + " close " + window).c_str()), 0);
    std::string question;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (question.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1s);
        question = run(helper + " focus-other " + window + " 2>/dev/null");
    }
    ASSERT_FALSE(question.empty()) << "no quit question appeared";
    screenshot("quit_question");
    run("xdotool key Return");
    EXPECT_EQ(waitForExit(30s), 0) << logText();

    EXPECT_TRUE(fs::exists(workDir / "quoravel_settings.txt"));
    const std::string log = logText();
    EXPECT_EQ(log.find(kMarkerPassword), std::string::npos) << "the password never reaches the log";
    EXPECT_EQ(log.find("Vulkan validation:"), std::string::npos) << log;
    EXPECT_NE(log.find("RHI: Initialized asynchronously!"), std::string::npos);
}

// The player walks with W at the walk speed (in the game's seconds) while the key is held, and the peer
// sees the walk in the own positions and the run in their animation byte.
TEST_F(LoginToTownTest, HoldingWWalksTheWalkSpeedAsThePeerSees)
{
    constexpr float kWalkSpeed = 15.0f;
    test::LogCapture peerLog;
    std::string window;
    ASSERT_EQ(logInAndEnterTown(peerLog, window).width, 1280);
    std::this_thread::sleep_for(3s);
    screenshot("town_before_walking");

    const peer::PlayerTransform start = settledTransform();
    const size_t before = receivedTransforms().size();
    // Held for 2 s, and longer while the peer has seen fewer than 8 frames of running: a loaded machine
    // may draw a frame a second, and the first frame of a run starts at zero speed.
    const auto runningSeen = [&] {
        const std::vector<peer::PlayerTransform> all = receivedTransforms();
        return std::count_if(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end(),
                             [](const peer::PlayerTransform& t) { return t.animationState == 1; });
    };
    run("xdotool keydown w");
    std::this_thread::sleep_for(2s);
    peer::PeerServer::waitFor([&] { return runningSeen() >= 8; }, 60s);
    run("xdotool keyup w");
    const peer::PlayerTransform walked = settledTransform();
    screenshot("after_w");
    const float distance = std::hypot(walked.position.x - start.position.x, walked.position.z - start.position.z);

    // The game's own seconds of the walk, from the session clock the positions carry: on a slow software
    // renderer a frame is limited to 1/15 s of game time, so fewer than 2 game seconds may pass.
    const std::vector<peer::PlayerTransform> during = receivedTransforms();
    const auto awayFrom = [](const peer::PlayerTransform& a, const peer::PlayerTransform& b) {
        return std::hypot(a.position.x - b.position.x, a.position.z - b.position.z) > 0.01f;
    };
    float walkStart = -1.0f;
    float walkEnd = -1.0f;
    int running = 0;
    for (size_t i = std::max<size_t>(before, 1); i < during.size(); ++i) {
        running += during[i].animationState == 1 ? 1 : 0;
        if (walkStart < 0.0f && awayFrom(during[i], start)) {
            walkStart = during[i - 1].clock;
        }
        if (walkStart >= 0.0f && walkEnd < 0.0f && !awayFrom(during[i], walked)) {
            walkEnd = during[i].clock;
        }
    }
    const float gameSeconds = walkEnd - walkStart;
    std::printf("W held: %.2f m in %.2f game seconds (%.2f m/s), %d positions running\n", distance,
                gameSeconds, gameSeconds > 0.0f ? distance / gameSeconds : 0.0f, running);
    ASSERT_GT(gameSeconds, 0.0f) << "the peer saw no walk";
    // The first frame of a run starts the cross-fade into the run clip at zero speed; allow it and 10 %.
    EXPECT_NEAR(distance, kWalkSpeed * gameSeconds, kWalkSpeed * gameSeconds * 0.1f + kWalkSpeed / 15.0f)
        << logText();
    EXPECT_GT(running, 0) << "the peer sees the run in the animation byte";

    EXPECT_EQ(logText().find("Vulkan validation:"), std::string::npos);
}

} // namespace
} // namespace vendrel::quoravel
