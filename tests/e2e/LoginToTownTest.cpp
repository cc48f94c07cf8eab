// The program from start to play: the real executable on the test's X display (lavapipe, validation on)
// against an in-process peer. The player logs in with the mouse and keyboard, picks the second server,
// enters a town, is seen by a second scripted player, and quits through the close question.
// Screenshots stay under build-tests/screenshots/<test name>/.

#include "tests/e2e/GameProcess.h"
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
        const char* binary = std::getenv("QUORAVEL_EXECUTABLE");
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        const char* helperPath = std::getenv("X11_TEST_HELPER");
        const char* shots = std::getenv("QUORAVEL_SCREENSHOT_DIR");
        ASSERT_TRUE(binary && assets && helperPath && shots && std::getenv("DISPLAY"));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ASSERT_TRUE(prepare(binary, assets, helperPath,
                            fs::path(shots) / (std::string(info->test_suite_name()) + "." + info->name())));
    }

    void TearDown() override { finish(); }
};

TEST_F(LoginToTownTest, LogsInPicksTheSecondServerEntersATownAndQuitsThroughTheQuestion)
{
    test::LogCapture peerLog;
    startGame();
    const std::string window = gameWindow(60s);
    ASSERT_FALSE(window.empty()) << logText();
    // Fonts baked and the first frames presented: the gold title shows.
    Image login;
    const auto loginUntil = std::chrono::steady_clock::now() + 90s;
    do {
        std::this_thread::sleep_for(1s);
        login = screenshot("login");
    } while (goldTitleShare(login) < 0.05 && std::chrono::steady_clock::now() < loginUntil);
    ASSERT_EQ(login.width, 1280);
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
    // The name as the peer saw it; on the test's X server shifted letters may arrive unshifted.
    ASSERT_TRUE(peer::PeerServer::waitFor(
        [&] { return peerLog.has("\"Explorer7\" logged in") || peerLog.has("\"explorer7\" logged in"); }, 20s))
        << logText();
    std::this_thread::sleep_for(2s);
    const Image servers = screenshot("server_list");
    EXPECT_GT(differingShare(servers, login), 0.001) << "the server list replaces the login form";

    click(kSecondServerRow);
    click(kEnterServerButton);
    // About 10 s on an idle machine; a loaded CI machine draws the 1.5 s Connecting screen at a few frames a
    // second (each early frame advances at most 1/15 s), so the limit leaves room and the time is printed.
    const auto enterStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(peer::PeerServer::waitFor([&] { return countReceived(kConnectRequest) > 0; }, 60s)) << logText();
    std::printf("ConnectRequest %.1f s after Enter Server\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - enterStart).count());

    // Own position at 30 a second once playing.
    ASSERT_TRUE(peer::PeerServer::waitFor([&] { return acceptedTransforms() > 0; }, 20s)) << logText();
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
    // the sect elder's guild panel. Each key closes its panel again.
    // A sanitizer build on the software renderer of a busy machine may take seconds per frame, so each
    // panel gets up to half a minute to show.
    const auto shotCovering = [&](const char* name) {
        Image shot;
        const auto until = std::chrono::steady_clock::now() + 30s;
        do {
            std::this_thread::sleep_for(1s);
            shot = screenshot(name);
        } while (differingShare(shot, town) <= 0.1 && std::chrono::steady_clock::now() < until);
        return shot;
    };
    run("xdotool key c");
    const Image shop = shotCovering("cash_shop");
    EXPECT_EQ(countReceived(kCashShopCatalogRequest), 1u);
    EXPECT_GT(differingShare(shop, town), 0.1) << "the cash shop covers the town";
    run("xdotool key c");
    std::this_thread::sleep_for(1s);
    run("xdotool key g");
    const Image guild = shotCovering("guild_panel");
    EXPECT_GT(differingShare(guild, town), 0.1) << "the guild panel covers the town";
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
                explorer = name == "Explorer7" || name == "explorer7" ? id : explorer;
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

} // namespace
} // namespace vendrel::quoravel
