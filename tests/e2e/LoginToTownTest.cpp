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

    // Each developer panel opens with its Ctrl+letter key and closes with it again; `area` lies inside
    // the panel where it first opens.
    struct PanelKey {
        const char* key;
        const char* name;
        int area[4];
    };
    const PanelKey panels[] = {
        {"ctrl+i", "panel_system_debug_info", {100, 150, 400, 450}},
        {"ctrl+e", "panel_environment_tuning", {900, 150, 1200, 450}},
        {"ctrl+h", "panel_shadow_debug", {100, 150, 400, 450}},
        {"ctrl+k", "panel_wings_tuning", {100, 150, 400, 450}},
        {"ctrl+j", "panel_particle_glow_tuning", {100, 150, 400, 450}},
        {"ctrl+b", "panel_character_debug_studio", {900, 150, 1200, 450}},
        {"ctrl+o", "panel_camera_tuning", {100, 150, 400, 450}},
    };
    for (const PanelKey& panel : panels) {
        const int* a = panel.area;
        run(std::string("xdotool key ") + panel.key);
        std::this_thread::sleep_for(1500ms);
        const Image shown = screenshot(panel.name);
        EXPECT_GT(differingShareIn(shown, town, a[0], a[1], a[2], a[3]), 0.5) << panel.name << " opens";
        run(std::string("xdotool key ") + panel.key);
        std::this_thread::sleep_for(1500ms);
        const Image closed = screenshot(std::string(panel.name) + "_closed");
        EXPECT_LT(differingShareIn(closed, town, a[0], a[1], a[2], a[3]), 0.5) << panel.name << " closes";
    }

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
