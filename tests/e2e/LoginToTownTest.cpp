// The program from start to play: the real executable on the test's X display (lavapipe, validation on)
// against an in-process peer. The player logs in with the mouse and keyboard, picks the second server,
// enters a town, and quits through the close question. Screenshots stay under
// build-tests/screenshots/<test name>/.

#include "server/PeerServer.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vendrel::quoravel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kMarkerPassword = "pw-7f3c91-marker";
constexpr uint8_t kConnectRequest = 0;
constexpr uint8_t kPlayerTransform = 2;
constexpr uint8_t kCashShopCatalogRequest = 51;

// Screen positions of the login screens on the 1280 x 720 test display (logical pixels).
constexpr int kUsernameField[2] = {640, 330};
constexpr int kVietnameseButton[2] = {659, 561};
constexpr int kSecondServerRow[2] = {640, 395};
constexpr int kEnterServerButton[2] = {640, 525};

std::string run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        ::pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
        output.pop_back();
    }
    return output;
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

Image loadPng(const std::string& path)
{
    Image image;
    int channels = 0;
    if (stbi_uc* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3)) {
        image.rgb.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height * 3);
        stbi_image_free(pixels);
    }
    return image;
}

// Share of pixels in the rectangle for which `test` holds.
template <typename Test>
double share(const Image& image, int x0, int y0, int x1, int y1, Test test)
{
    size_t hits = 0;
    size_t all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            hits += test(image.at(x, y)) ? 1 : 0;
            ++all;
        }
    }
    return all ? static_cast<double>(hits) / static_cast<double>(all) : 0.0;
}

// Distance between the mean colours of two rectangles (x0, y0, x1, y1).
double meanColourDistance(const Image& image, const int a[4], const int b[4])
{
    auto mean = [&image](const int r[4]) {
        double sum[3] = {0.0, 0.0, 0.0};
        for (int y = r[1]; y < r[3]; ++y) {
            for (int x = r[0]; x < r[2]; ++x) {
                for (int c = 0; c < 3; ++c) {
                    sum[c] += image.at(x, y)[c];
                }
            }
        }
        const double n = static_cast<double>((r[2] - r[0]) * (r[3] - r[1]));
        return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
    };
    const auto ma = mean(a);
    const auto mb = mean(b);
    return std::sqrt((ma[0] - mb[0]) * (ma[0] - mb[0]) + (ma[1] - mb[1]) * (ma[1] - mb[1]) +
                     (ma[2] - mb[2]) * (ma[2] - mb[2]));
}

double differingShare(const Image& a, const Image& b)
{
    if (a.width != b.width || a.height != b.height) {
        return 1.0;
    }
    size_t differing = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        const int d = std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                      std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
        differing += d > 24 ? 1 : 0;
    }
    return static_cast<double>(differing) / static_cast<double>(a.rgb.size() / 3);
}

// Gold pixels where the title stands above the login panel.
double goldTitleShare(const Image& image)
{
    if (image.width < 880 || image.height < 230) {
        return 0.0;
    }
    return share(image, 400, 100, 880, 230,
                 [](const uint8_t* p) { return p[0] > 180 && p[1] > 140 && p[2] < 120 && p[0] >= p[1]; });
}

// Share of the image in its single most frequent colour: near 1 for a cleared frame.
double mostFrequentColourShare(const Image& image)
{
    std::map<uint32_t, size_t> counts;
    size_t best = 0;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        const uint32_t key = (uint32_t(image.rgb[i]) << 16) | (uint32_t(image.rgb[i + 1]) << 8) | image.rgb[i + 2];
        best = std::max(best, ++counts[key]);
    }
    return image.rgb.empty() ? 1.0 : static_cast<double>(best) / static_cast<double>(image.rgb.size() / 3);
}

class LoginToTownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* binary = std::getenv("QUORAVEL_EXECUTABLE");
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        const char* helperPath = std::getenv("X11_TEST_HELPER");
        const char* shots = std::getenv("QUORAVEL_SCREENSHOT_DIR");
        ASSERT_TRUE(binary && assets && helperPath && shots && std::getenv("DISPLAY"));
        executable = binary;
        helper = helperPath;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        screenshots = fs::path(shots) / (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(screenshots);
        fs::create_directories(screenshots);

        std::string pattern = (fs::temp_directory_path() / "quoravel-e2e-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        workDir = pattern;
        fs::create_directory_symlink(assets, workDir / "assets");

        peer::PeerOptions options;
        options.autoRegister = true;
        options.udpPort = 9002; // the game sends its datagrams to this port of the server's host
        options.pbkdf2Iterations = 1000;
        options.animals = 4;
        options.servers = {{1, "Harbor", true}, {2, "Ridge", true}};
        options.recordReceived = true;
        server = std::make_unique<peer::PeerServer>(options);
        ASSERT_TRUE(server->start());
    }

    void TearDown() override
    {
        std::error_code copyError;
        fs::copy_file(logPath, screenshots / "quoravel.log", fs::copy_options::overwrite_existing, copyError);
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        server.reset();
        std::error_code ignored;
        fs::remove_all(workDir, ignored);
    }

    void startGame()
    {
        const std::string url = "QUORAVEL_SERVER_URL=" + server->url();
        std::vector<std::string> env{url};
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("QUORAVEL_SERVER_URL=", 0) != 0) {
                env.emplace_back(*e);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        logPath = workDir / "quoravel.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
        char* argv[] = {executable.data(), nullptr};
        ASSERT_EQ(::posix_spawn(&child, executable.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    std::string gameWindow(std::chrono::seconds timeout)
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            const std::string id = run("xdotool search --name '^Quoravel$' 2>/dev/null | head -1");
            if (!id.empty()) {
                return id;
            }
            std::this_thread::sleep_for(200ms);
        }
        return {};
    }

    // One key at a time by key name, so a slow frame cannot lose a shifted letter.
    void typeText(const std::string& text)
    {
        std::string keys;
        for (const char c : text) {
            if (c >= 'A' && c <= 'Z') {
                keys += std::string(" ") + c;
            } else if (c == '-') {
                keys += " minus";
            } else {
                keys += std::string(" ") + c;
            }
        }
        run("xdotool key --delay 500" + keys);
    }

    void click(const int at[2])
    {
        run("xdotool mousemove " + std::to_string(at[0]) + " " + std::to_string(at[1]) +
            " sleep 0.2 mousedown 1 sleep 0.2 mouseup 1");
        std::this_thread::sleep_for(1500ms); // the press is seen and text input follows the focus
    }

    Image screenshot(const std::string& name)
    {
        const std::string path = (screenshots / (name + ".png")).string();
        EXPECT_EQ(std::system((helper + " screenshot " + path).c_str()), 0);
        return loadPng(path);
    }

    size_t countReceived(uint8_t type) const
    {
        size_t n = 0;
        for (const peer::ReceivedMessage& m : server->received()) {
            n += m.kind != peer::ReceivedMessage::Kind::Text && !m.bytes.empty() && m.bytes[0] == type ? 1 : 0;
        }
        return n;
    }

    // PlayerTransform messages the peer took as this player's: other programs on this machine may send
    // datagrams to the same port, and the peer refuses those as matching no connection.
    size_t acceptedTransforms() const
    {
        size_t refused = 0;
        for (const peer::Violation& v : server->violations()) {
            refused += v.type == kPlayerTransform ? 1 : 0;
        }
        const size_t received = countReceived(kPlayerTransform);
        return received > refused ? received - refused : 0;
    }

    // Exit status of the game, or -1 when it did not end within the time-out.
    int waitForExit(std::chrono::seconds timeout)
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(100ms);
        }
        return -1;
    }

    std::string logText() const
    {
        std::ifstream in(logPath);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string executable;
    std::string helper;
    fs::path screenshots;
    fs::path workDir;
    fs::path logPath;
    std::unique_ptr<peer::PeerServer> server;
    pid_t child = -1;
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
    ASSERT_TRUE(peer::PeerServer::waitFor([&] { return countReceived(kConnectRequest) > 0; }, 10s)) << logText();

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

    // The 'c' key opens the cash shop, whose first opening asks the server for the catalogue; 'g' opens
    // the sect elder's guild panel. Each key closes its panel again.
    run("xdotool key c");
    std::this_thread::sleep_for(3s);
    const Image shop = screenshot("cash_shop");
    EXPECT_EQ(countReceived(kCashShopCatalogRequest), 1u);
    EXPECT_GT(differingShare(shop, town), 0.1) << "the cash shop covers the town";
    run("xdotool key c");
    run("xdotool key g");
    std::this_thread::sleep_for(3s);
    const Image guild = screenshot("guild_panel");
    EXPECT_GT(differingShare(guild, town), 0.1) << "the guild panel covers the town";
    run("xdotool key g");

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
