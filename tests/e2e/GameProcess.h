#pragma once

// The real program under the test's X display, driven like a player (xdotool), against an in-process
// peer: shared by the end-to-end test and the start-up benchmark. Needs DISPLAY, xdotool on PATH, the
// program, the X11 test helper and the built assets folder.

#include "server/PeerServer.h"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vendrel::quoravel::e2e {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The local server's sky for every run: a still, clear dusk, under which the translucent developer
// panels and the opaque ones alike stand out from the town behind them.
inline constexpr float kEndToEndTimeOfDay = 0.75f;
inline constexpr uint8_t kConnectRequest = 0;
inline constexpr uint8_t kPlayerTransform = 2;
inline constexpr uint8_t kServerListRequest = 26;

// Xvfb reports 100 dpi, so the program lays out in logical pixels of 100 / 96 screen pixels each: its
// HUD is 1228 x 691 logical pixels on the 1280 x 720 test screen.
inline constexpr double kDpiScale = 100.0 / 96.0;
inline constexpr uint32_t kLogicalWidth = 1228;
inline constexpr uint32_t kLogicalHeight = 691;

// Screen positions of the login screens on the 1280 x 720 test display (logical pixels).
inline constexpr int kUsernameField[2] = {640, 330};
inline constexpr int kVietnameseButton[2] = {659, 561};
inline constexpr int kSecondServerRow[2] = {640, 395};
inline constexpr int kEnterServerButton[2] = {640, 525};

inline std::string run(const std::string& command)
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

// Every position of the program's own player the peer decoded, in arrival order.
inline std::vector<peer::PlayerTransform> receivedPlayerTransforms(const peer::PeerServer& server)
{
    std::vector<peer::PlayerTransform> transforms;
    for (const peer::ReceivedMessage& m : server.received()) {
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

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// A binary PPM of the image, which the X11 test helper reads as a reference; false when it cannot be written.
inline bool writePpm(const Image& image, const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return static_cast<bool>(out);
}

inline Image loadImage(const std::string& path)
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
inline double share(const Image& image, int x0, int y0, int x1, int y1, Test test)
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
inline double meanColourDistance(const Image& image, const int a[4], const int b[4])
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

inline double differingShare(const Image& a, const Image& b)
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

// Share of pixels inside (x0, y0, x1, y1) that differ between two images of the same size.
inline double differingShareIn(const Image& a, const Image& b, int x0, int y0, int x1, int y1)
{
    if (a.width != b.width || a.height != b.height || x1 > a.width || y1 > a.height) {
        return 0.0;
    }
    size_t differing = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            differing += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24 ? 1 : 0;
        }
    }
    return static_cast<double>(differing) / static_cast<double>((x1 - x0) * (y1 - y0));
}

// Gold pixels where the title stands above the login panel.
inline double goldTitleShare(const Image& image)
{
    if (image.width < 880 || image.height < 230) {
        return 0.0;
    }
    return share(image, 400, 100, 880, 230,
                 [](const uint8_t* p) { return p[0] > 180 && p[1] > 140 && p[2] < 120 && p[0] >= p[1]; });
}

// Share of the image in its single most frequent colour: near 1 for a cleared frame.
inline double mostFrequentColourShare(const Image& image)
{
    std::map<uint32_t, size_t> counts;
    size_t best = 0;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        const uint32_t key = (uint32_t(image.rgb[i]) << 16) | (uint32_t(image.rgb[i + 1]) << 8) | image.rgb[i + 2];
        best = std::max(best, ++counts[key]);
    }
    return image.rgb.empty() ? 1.0 : static_cast<double>(best) / static_cast<double>(image.rgb.size() / 3);
}

// The name in the last "\"<name>\" logged in" line of the peer's log, or empty before any login.
inline std::string loggedInName(const std::string& peerLog)
{
    const size_t end = peerLog.rfind("\" logged in");
    if (end == std::string::npos || end == 0) {
        return {};
    }
    const size_t start = peerLog.rfind('"', end - 1);
    return start == std::string::npos ? std::string{} : peerLog.substr(start + 1, end - start - 1);
}

// Whether two names differ at most in the case of their letters.
inline bool sameLetters(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

// Whether `name` is `typed` with some keys left out, letters in either case: on a loaded machine the
// test's X server has dropped keys of the synthetic typing and delivered shifted letters unshifted.
inline bool typedWithKeysDropped(const std::string& name, const std::string& typed)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    size_t next = 0;
    for (const char c : name) {
        while (next < typed.size() && lower(typed[next]) != lower(c)) {
            ++next;
        }
        if (next == typed.size()) {
            return false;
        }
        ++next;
    }
    return !name.empty();
}

// Looks at `done` every `interval` until it holds; false once `timeout` has passed. Each look at the
// peer's records copies them under its lock, and a screenshot costs a tenth of a second: a tighter
// poll would take processor time from the program under test.
inline bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                      std::chrono::milliseconds interval = 50ms)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
    return true;
}

// One run of the program in a fresh working folder that sees the assets, against its own peer
// (auto-registering, two servers, four animals, UDP 9002).
class GameProcess {
public:
    // The paths the test's CMake entry sets in the environment; screenshots go to a folder named `runName`.
    // Without `withPeer` no server is started (a run that never goes online).
    bool prepareFromEnvironment(const std::string& runName, bool withPeer = true)
    {
        const char* binary = std::getenv("QUORAVEL_EXECUTABLE");
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        const char* helperPath = std::getenv("X11_TEST_HELPER");
        const char* shots = std::getenv("QUORAVEL_SCREENSHOT_DIR");
        if (!binary || !assets || !helperPath || !shots || !std::getenv("DISPLAY")) {
            std::fprintf(stderr, "end-to-end run: QUORAVEL_EXECUTABLE, VENDREL_ASSETS_DIR, X11_TEST_HELPER, "
                                 "QUORAVEL_SCREENSHOT_DIR and DISPLAY must be set\n");
            return false;
        }
        return prepare(binary, assets, helperPath, fs::path(shots) / runName, withPeer);
    }

    // False when a path is missing or the peer cannot start.
    bool prepare(const std::string& binary, const std::string& assets, const std::string& helperPath,
                 const fs::path& shots, bool withPeer = true)
    {
        executable = binary;
        helper = helperPath;
        screenshots = shots;
        std::error_code error;
        fs::remove_all(screenshots, error);
        fs::create_directories(screenshots, error);
        if (error) {
            std::fprintf(stderr, "end-to-end run: cannot make the screenshot folder %s: %s\n",
                         screenshots.c_str(), error.message().c_str());
            return false;
        }

        std::string pattern = (fs::temp_directory_path() / "quoravel-e2e-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return false;
        }
        workDir = pattern;
        fs::create_directory_symlink(assets, workDir / "assets", error);
        if (error) {
            std::fprintf(stderr, "end-to-end run: cannot link the assets into %s: %s\n", workDir.c_str(),
                         error.message().c_str());
            return false;
        }
        if (!withPeer) {
            return true;
        }

        peer::PeerOptions options;
        options.autoRegister = true;
        options.udpPort = 9002; // the game sends its datagrams to this port of the server's host
        options.pbkdf2Iterations = 1000;
        options.animals = 4;
        options.servers = {{1, "Harbor", true}, {2, "Ridge", true}};
        options.recordReceived = true;
        // Screenshots minutes apart are compared: the sky stays clear at one time of day.
        options.stillSky = true;
        options.startTimeOfDay = kEndToEndTimeOfDay;
        // The login screen of a run on a software renderer can stand longer than a player's time to log in.
        options.loginTimeout = std::chrono::minutes(10);
        server = std::make_unique<peer::PeerServer>(options);
        return server->start();
    }

    // Keeps the log beside the screenshots, ends the program when it still runs and removes the folder.
    void finish()
    {
        std::error_code copyError;
        if (!screenshots.empty()) {
            fs::copy_file(logPath, screenshots / "quoravel.log", fs::copy_options::overwrite_existing, copyError);
        }
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            child = -1;
        }
        server.reset();
        std::error_code ignored;
        if (!workDir.empty()) {
            fs::remove_all(workDir, ignored);
        }
    }

    // `extraEnvironment` ("NAME=value") comes on top of this process's environment.
    bool startGame(const std::vector<std::string>& extraEnvironment = {})
    {
        std::vector<std::string> env = extraEnvironment;
        if (server) {
            env.push_back("QUORAVEL_SERVER_URL=" + server->url());
        }
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('=') + 1);
            const bool replaced = std::any_of(env.begin(), env.end(), [&name](const std::string& set) {
                return set.rfind(name, 0) == 0;
            });
            if (!replaced) {
                env.push_back(entry);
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
        // The program leaves its progress lines in the standard output buffer, which for a file is flushed
        // only every few kilobytes: the tests wait on such lines while it runs (and keep the log of a run
        // they kill), so the stream is made line-buffered from outside. stdbuf execs the program in its own
        // place, so `child` is the program itself.
        char stdbuf[] = "stdbuf";
        char lineBuffered[] = "-oL";
        char* argv[] = {stdbuf, lineBuffered, executable.data(), nullptr};
        const bool spawned = ::posix_spawnp(&child, stdbuf, &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        return spawned;
    }

    std::string gameWindow(std::chrono::seconds timeout)
    {
        std::string id;
        pollUntil(
            [&] {
                id = run("xdotool search --name '^Quoravel$' 2>/dev/null | head -1");
                return !id.empty();
            },
            timeout);
        return id;
    }

    // The whole text in one xdotool call, a key every 30 ms, then two frames: the keys reach the program
    // by the first at the latest and are handled, in order, by the second (it takes every key of a
    // frame). `text` is the test's own letters, digits and dashes. False when the program stopped
    // presenting frames.
    bool typeText(const std::string& text)
    {
        run("xdotool type --delay 30 -- '" + text + "'");
        return awaitFrames(2);
    }

    // A key by xdotool's name, handled by the program before this returns (as typed text above).
    bool pressKey(const std::string& key)
    {
        run("xdotool key " + key);
        return awaitFrames(2);
    }

    // A left click the program sees in three steps whatever its frame rate: the pointer arrives, the
    // button goes down, the button comes up, each two presented frames after the last (an event that
    // came during a frame's drawing is taken by the next one), so text input follows the focus.
    bool click(const int at[2])
    {
        run("xdotool mousemove " + std::to_string(at[0]) + " " + std::to_string(at[1]));
        bool presented = awaitFrames(2);
        run("xdotool mousedown 1");
        presented = awaitFrames(2) && presented;
        run("xdotool mouseup 1");
        return awaitFrames(2) && presented;
    }

    // Waits until the screen has changed `frames` times: the login screens and the town animate, so
    // each change is a frame the program presented (two presented between two looks count as one,
    // which only makes the wait longer). False after `timeout` (a still screen).
    bool awaitPresentedFrames(int frames, std::chrono::seconds timeout = 20s)
    {
        return std::system((helper + " await-frames " + std::to_string(frames) + " " +
                            std::to_string(timeout.count()))
                               .c_str()) == 0;
    }

    // Waits until the program has run `frames` more frames: in town counted exactly by the own
    // positions the peer accepts, before it by the screen's changes. A frame of the software renderer
    // takes tens of seconds on a machine loaded with compilers: the time-out leaves room for that.
    bool awaitFrames(int frames, std::chrono::seconds timeout = 300s)
    {
        if (server && acceptedTransforms() > 0) {
            return waitFrames(static_cast<size_t>(frames), timeout) >= 0.0;
        }
        return awaitPresentedFrames(frames, timeout);
    }

    // Waits until more than `wanted` of the pixels in the box (x0, y0, x1, y1) differ from `reference`
    // (a screenshot of the whole screen), and returns the screen then, kept as `name` + ".png"; after
    // `timeout` the screen as it is then (the caller's check of it fails).
    Image awaitChange(const Image& reference, const int box[4], double wanted, const std::string& name,
                      std::chrono::seconds timeout = 90s)
    {
        const fs::path referencePath = workDir / "change_reference.ppm";
        const fs::path path = screenshots / (name + ".png");
        if (!writePpm(reference, referencePath)) {
            return {};
        }
        char share[32];
        std::snprintf(share, sizeof share, "%.4f", wanted);
        std::system((helper + " await-changes " + referencePath.string() + " " + std::to_string(box[0]) + " " +
                     std::to_string(box[1]) + " " + std::to_string(box[2]) + " " + std::to_string(box[3]) + " " +
                     share + " " + std::to_string(timeout.count()) + " " + path.string())
                        .c_str());
        return loadImage(path.string());
    }

    // The screen as it is now, kept as `name` + ".png"; an empty image when it cannot be taken.
    Image screenshot(const std::string& name)
    {
        const std::string path = (screenshots / (name + ".png")).string();
        if (std::system((helper + " screenshot " + path).c_str()) != 0) {
            return {};
        }
        return loadImage(path);
    }

    // The login screen once its fonts are baked and its first frames presented (the gold title shows),
    // kept as "login"; after 90 s the screen as it is then.
    Image awaitLoginScreen()
    {
        Image login;
        pollUntil(
            [&] {
                login = screenshot("login");
                return goldTitleShare(login) >= 0.05;
            },
            90s, 250ms);
        return login;
    }

    // Waits until the peer has been asked for the server list and the program has presented the frames
    // that draw the answer. False after `timeout`.
    bool awaitServerList(std::chrono::seconds timeout = 60s)
    {
        return pollUntil([&] { return countReceived(kServerListRequest) > 0; }, timeout) &&
               awaitFrames(3);
    }

    // Starts the game and plays the login as a player would: waits for the login screen, types `name`
    // and `password`, waits until `loggedIn` (the peer has seen the login), picks the second server
    // and waits for the first own position the peer accepts. False when a step timed out.
    bool enterTownAs(const std::string& name, const std::string& password, const std::function<bool()>& loggedIn)
    {
        if (!startGame() || gameWindow(60s).empty()) {
            return false;
        }
        awaitLoginScreen();
        click(kUsernameField);
        typeText(name);
        pressKey("Tab");
        typeText(password);
        pressKey("Return");
        if (!peer::PeerServer::waitFor(loggedIn, 60s) || !awaitServerList()) {
            return false;
        }
        click(kSecondServerRow);
        click(kEnterServerButton);
        // Building the town takes minutes of software rendering on a loaded machine.
        return pollUntil([&] { return acceptedTransforms() > 0; }, 180s);
    }

    // Waits until the program has run `frames` more frames, counted by its own positions: it sends at
    // most one a frame, and one every frame once a frame takes longer than the 1/30 s pacing. Returns
    // the seconds waited, or -1 after `timeout`.
    double waitFrames(size_t frames, std::chrono::seconds timeout = 300s)
    {
        const auto start = std::chrono::steady_clock::now();
        const size_t target = acceptedTransforms() + frames;
        if (!pollUntil([&] { return acceptedTransforms() >= target; }, timeout)) {
            return -1.0;
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
        int exitStatus = -1;
        pollUntil(
            [&] {
                int status = 0;
                if (::waitpid(child, &status, WNOHANG) != child) {
                    return false;
                }
                child = -1;
                exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            },
            timeout);
        return exitStatus;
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

} // namespace vendrel::quoravel::e2e
