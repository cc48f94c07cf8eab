// Soak of the local server with the real program: the quoravel-peer program, 200 scripted players who
// walk about the spawn point of town 5 (positions at 30 Hz, a chat line each now and then), and the
// program logged in and standing in that town, for QUORAVEL_SOAK_MINUTES (10 unless set). The resident
// memory of the peer and of the program is sampled every 10 s; the samples and the drift of each (last
// minus first, per minute) are printed. Run it under tests/support/with-xvfb.sh with xdotool on PATH and
// UDP 127.0.0.1:9002 free (the program sends its positions there; bench/server/peer-soak.sh does both).
// QUORAVEL_SOAK_PEER_PROGRAM=path soaks another build of the peer program with this build's program.

#include "bench/server/CirclingPlayers.h"
#include "engine/platform/NetworkTransport.h"
#include "game/network/GameMessages.h"
#include "server/PeerWire.h"
#include "tests/e2e/GameProcess.h"
#include "tests/support/ProcessMemory.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel::e2e;
using vendrel::quoravel::peer::Bytes;
using Clock = std::chrono::steady_clock;
namespace msg = vendrel::quoravel::peer::msg;

constexpr int kPlayers = 200;

struct ScriptedPlayer {
    platform::NetworkTransport* transport = nullptr;
    uint64_t session = 0;
    uint32_t id = 0;
    uint64_t connectionValue = 0;
    uint32_t sequence = 0;
    bool sawProgram = false; // the peer named the program's player to this one
    ~ScriptedPlayer() {
        if (transport) platform::destroyNetworkTransport(transport);
    }
};

using vendrel::test::residentKiB;

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

Bytes loginRequest(const std::string& name) {
    Bytes out(105, 0);
    out[0] = msg::LoginRequest;
    vendrel::quoravel::peer::writeText(&out[9], 32, name);
    vendrel::quoravel::peer::writeText(&out[41], 64, "pw-" + name);
    return out;
}

// Polls every transport until `done` or the time-out.
bool pollAll(std::vector<std::unique_ptr<ScriptedPlayer>>& players, const std::function<bool()>& done,
             std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        for (auto& p : players) p->transport->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

int main() {
    const char* minutesText = std::getenv("QUORAVEL_SOAK_MINUTES");
    const double minutes = minutesText && std::atof(minutesText) > 0.0 ? std::atof(minutesText) : 10.0;
    const fs::path work = fs::temp_directory_path() / "quoravel-peer-soak";
    fs::remove_all(work);
    fs::create_directories(work);

    // The peer program, its output in a file.
    const fs::path peerLog = work / "peer.log";
    pid_t peer = -1;
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, peerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const char* program = std::getenv("QUORAVEL_SOAK_PEER_PROGRAM");
        std::vector<std::string> args = {program ? program : QUORAVEL_SOAK_PEER,
                                         "--port", "0", "--auto-register", "--animals", "12", "--bots", "2",
                                         "--servers", "1:Harbor:1;2:Ridge:1", "--max-connections", "1000"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&peer, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "soak: the peer did not start\n");
            return 1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    std::string url;
    waitFor([&] {
        const std::string text = fileText(peerLog);
        const std::string ready = "quoravel-peer: listening on ";
        const size_t at = text.find(ready);
        if (at == std::string::npos) return false;
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        url = text.substr(at + ready.size(), end - at - ready.size());
        return true;
    }, std::chrono::seconds(30));
    if (url.empty()) {
        std::fprintf(stderr, "soak: the peer printed no ready line\n");
        kill(peer, SIGKILL);
        return 1;
    }

    // The scripted players: log in, then enter the game.
    std::vector<std::unique_ptr<ScriptedPlayer>> players;
    for (int i = 0; i < kPlayers; ++i) {
        auto p = std::make_unique<ScriptedPlayer>();
        p->transport = platform::createNetworkTransport();
        ScriptedPlayer* raw = p.get();
        const Bytes request = loginRequest("soak" + std::to_string(i));
        p->transport->onConnected = [raw, request] { raw->transport->sendReliable(request.data(), request.size()); };
        p->transport->onMessage = [raw](const uint8_t* data, size_t size) {
            if (size >= 45 && data[0] == msg::LoginResponse) raw->session = vendrel::quoravel::peer::readU64(data + 18);
        };
        p->transport->connect(url);
        players.push_back(std::move(p));
    }
    const bool loggedIn = pollAll(players, [&] {
        for (auto& p : players) if (p->session == 0) return false;
        return true;
    }, std::chrono::seconds(120));
    for (int i = 0; loggedIn && i < kPlayers; ++i) {
        ScriptedPlayer* raw = players[size_t(i)].get();
        platform::destroyNetworkTransport(raw->transport);
        raw->transport = platform::createNetworkTransport();
        const auto connect = quoravel::network::buildConnectRequest("soak" + std::to_string(i), raw->session);
        const Bytes request(connect.begin(), connect.end());
        raw->transport->onConnected = [raw, request] { raw->transport->sendReliable(request.data(), request.size()); };
        raw->transport->onMessage = [raw](const uint8_t* data, size_t size) {
            if (size >= 21 && data[0] == msg::ConnectResponse) {
                raw->id = vendrel::quoravel::peer::readU32(data + 9);
                raw->connectionValue = vendrel::quoravel::peer::readU64(data + 13);
            } else if (size >= 77 && data[0] == msg::PlayerName) {
                raw->sawProgram |= vendrel::quoravel::peer::readText(data + 13, 64) == "soaker";
            }
        };
        raw->transport->connect(url);
    }
    if (!loggedIn || !pollAll(players, [&] {
            for (auto& p : players) if (p->id == 0) return false;
            return true;
        }, std::chrono::seconds(120))) {
        std::fprintf(stderr, "soak: the scripted players did not all enter\n");
        kill(peer, SIGKILL);
        return 1;
    }

    // The program, logged in as a player would.
    GameProcess game;
    if (!game.prepare(QUORAVEL_SOAK_EXECUTABLE, QUORAVEL_SOAK_ASSETS_DIR, QUORAVEL_SOAK_X11_HELPER, work / "screens",
                      false) ||
        !game.startGame({"QUORAVEL_SERVER_URL=" + url}) || game.gameWindow(60s).empty()) {
        std::fprintf(stderr, "soak: the program did not start\n");
        kill(peer, SIGKILL);
        return 1;
    }
    // A frame of the players every 1/30 s, played between the login steps and through the soak.
    int frame = 0;
    auto next = Clock::now();
    auto playFor = [&](std::chrono::milliseconds span) {
        const auto end = Clock::now() + span;
        while (Clock::now() < end) {
            for (size_t i = 0; i < players.size(); ++i) {
                ScriptedPlayer& p = *players[i];
                const auto m = quoravel::bench::circlingPlayerTransform(p.id, p.sequence, p.connectionValue, frame, i,
                                                                        {12.0f, 0.01f});
                p.transport->sendUnreliable(m.data(), m.size());
                if ((frame + int(i) * 45) % 9000 == 0) { // one line per player every five minutes
                    const auto line = quoravel::network::buildChatMessage(p.id, 0, "soak", "still walking");
                    p.transport->sendReliable(line.data(), line.size());
                }
                p.transport->poll();
            }
            ++frame;
            next += std::chrono::microseconds(33333);
            if (next < Clock::now()) next = Clock::now();
            std::this_thread::sleep_until(next);
        }
    };
    // The login is played on a thread of its own, so the scripted players keep reading and moving.
    std::atomic<bool> inTown{false};
    std::thread login([&] {
        game.awaitLoginScreen();
        game.click(kUsernameField);
        game.typeText("soaker");
        run("xdotool key Tab");
        std::this_thread::sleep_for(500ms);
        game.typeText("pw-soaker");
        run("xdotool key Return");
        std::this_thread::sleep_for(5s);
        // The server list may take a while on a loaded machine: pick the server again every 20 s until
        // the peer names the program's player to the others.
        const auto entering = Clock::now();
        while (!inTown && Clock::now() - entering < 300s) {
            game.click(kSecondServerRow);
            game.click(kEnterServerButton);
            for (int i = 0; i < 200 && !inTown; ++i) std::this_thread::sleep_for(100ms);
        }
    });
    const auto loginStart = Clock::now();
    while (!players.front()->sawProgram && Clock::now() - loginStart < 480s) {
        playFor(std::chrono::milliseconds(200));
    }
    inTown = players.front()->sawProgram;
    if (!inTown) {
        // Let the login thread give up on its own.
        while (Clock::now() - loginStart < 420s) playFor(std::chrono::milliseconds(200));
    }
    login.join();
    if (!inTown) {
        std::fprintf(stderr, "soak: the program did not enter a town\n");
        game.screenshot("not_in_town");
        game.finish();
        kill(peer, SIGKILL);
        return 1;
    }
    playFor(std::chrono::milliseconds(10000)); // the town is built and the first batches are in

    std::printf("soak: %d scripted players and the program in town for %.1f minutes\n", kPlayers, minutes);
    std::printf("%8s %14s %14s\n", "seconds", "peer KiB", "program KiB");
    std::vector<std::pair<long, long>> samples;
    const auto start = Clock::now();
    const int count = int(std::lround(minutes * 6.0)) + 1;
    for (int s = 0; s < count; ++s) {
        if (s > 0) playFor(std::chrono::duration_cast<std::chrono::milliseconds>(start + std::chrono::seconds(10 * s) - Clock::now()));
        const long peerKiB = residentKiB(peer), gameKiB = residentKiB(game.child);
        samples.emplace_back(peerKiB, gameKiB);
        std::printf("%8d %14ld %14ld\n", 10 * s, peerKiB, gameKiB);
        std::fflush(stdout);
        if (peerKiB < 0 || gameKiB < 0) {
            std::fprintf(stderr, "soak: %s ended during the soak\n", peerKiB < 0 ? "the peer" : "the program");
            break;
        }
    }
    const double span = double(samples.size() - 1) / 6.0;
    if (samples.size() > 1) {
        std::printf("drift per minute: peer %+.1f KiB, program %+.1f KiB (last minus first over %.1f minutes)\n",
                    double(samples.back().first - samples.front().first) / span,
                    double(samples.back().second - samples.front().second) / span, span);
    }
    game.finish();
    kill(peer, SIGTERM);
    waitpid(peer, nullptr, 0);
    return samples.size() == size_t(count) ? 0 : 1;
}
