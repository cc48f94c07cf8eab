// Start-up of the real program under Xvfb on lavapipe, against an in-process peer, five runs (the
// median is reported): process start to the first presented login frame, and the Enter Server click
// that ends the login to the first presented town frame (this includes the Connecting screen's 1.5 s).
// Baseline of the same run: process start to the window being mapped, before any Vulkan work shows.
// Frames are observed by screenshots of the X11 test helper, so each time is late by up to one of them
// (about 0.6 s on the sanitized build under load).
// BM_ResidentMemory: the program's VmRSS and its peak (VmHWM) after a minute on the login screen and after
// a minute in the first town (QUORAVEL_BENCH_SETTLE_S changes the minute), as counters in MB. The first
// town is the peer's default one; QUORAVEL_BENCH_TOWN (0 to 7) starts the character at that town's spawn.
// QUORAVEL_BENCH_TRAVEL (town digits, such as "27") travels on from the world map to each of those towns in
// turn and measures each a minute after its HUD shows again, as the images of every town seen stay held.
// Run it under tests/support/with-xvfb.sh, with UDP port 9002 free (the peer binds it).

#include "game/network/CharacterSaveState.h"
#include "game/world/WorldMapLandmarks.h"
#include "server/PeerWorldInternal.h"
#include "tests/e2e/GameProcess.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace vendrel::quoravel::e2e;
using Clock = std::chrono::steady_clock;

// Seconds from `start` until `done` holds, or a negative value after the time-out.
double secondsUntil(Clock::time_point start, std::chrono::seconds timeout, const std::function<bool()>& done)
{
    while (!done()) {
        if (Clock::now() - start > timeout) {
            return -1.0;
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void clickAt(const int at[2])
{
    run("xdotool mousemove " + std::to_string(at[0]) + " " + std::to_string(at[1]) +
        " sleep 0.2 mousedown 1 sleep 0.2 mouseup 1");
}

void BM_StartUp(benchmark::State& bench)
{
    for (auto _ : bench) {
        GameProcess game;
        if (!game.prepare(QUORAVEL_BENCH_EXECUTABLE, QUORAVEL_BENCH_ASSETS_DIR, QUORAVEL_BENCH_X11_HELPER,
                          fs::temp_directory_path() / "quoravel-startup-bench")) {
            bench.SkipWithError("the peer did not start");
            return;
        }
        const Clock::time_point start = Clock::now();
        if (!game.startGame()) {
            bench.SkipWithError("the program did not start");
            return;
        }
        Image beforeFirstFrame;
        const double windowMapped = secondsUntil(start, 60s, [&] {
            if (run("xdotool search --name '^Quoravel$' 2>/dev/null").empty()) {
                return false;
            }
            beforeFirstFrame = game.screenshot("before_first_frame");
            return true;
        });
        // The window shows what the X server put there until the first present replaces all of it.
        const double firstLoginFrame = secondsUntil(start, 120s, [&] {
            return differingShare(game.screenshot("login"), beforeFirstFrame) > 0.5;
        });
        // The title may still fade in: the pointer and keys go in once it shows.
        secondsUntil(start, 120s, [&] { return goldTitleShare(game.screenshot("login")) > 0.05; });

        game.click(kUsernameField);
        game.typeText("Explorer7");
        run("xdotool key Tab");
        std::this_thread::sleep_for(500ms);
        game.typeText("pw-startup-bench");
        run("xdotool key Return");
        // The reply and the server list come within a second on this machine.
        std::this_thread::sleep_for(5s);
        const Image servers = game.screenshot("server_list");
        game.click(kSecondServerRow);

        clickAt(kEnterServerButton);
        const Clock::time_point entered = Clock::now();
        const double townFrame = secondsUntil(entered, 120s, [&] {
            if (game.countReceived(kConnectRequest) == 0) {
                return false;
            }
            const Image town = game.screenshot("town");
            return town.width > 0 && differingShare(town, servers) > 0.5;
        });
        game.finish();
        if (windowMapped < 0.0 || firstLoginFrame < 0.0 || townFrame < 0.0) {
            bench.SkipWithError("a step did not finish in time");
            return;
        }
        bench.SetIterationTime(firstLoginFrame);
        bench.counters["window_mapped_s"] = windowMapped;
        bench.counters["first_login_frame_s"] = firstLoginFrame;
        bench.counters["enter_server_to_town_frame_s"] = townFrame;
        bench.counters["login_frame_over_window"] = firstLoginFrame / windowMapped;
    }
}
// A size field of process `pid`'s status ("VmRSS:", "VmHWM:") in MB, or -1.
double statusMegabytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atof(line.c_str() + field.size()) / 1024.0;
        }
    }
    return -1.0;
}

// The save record that puts a new character at the spawn of `town`.
std::array<uint8_t, vendrel::quoravel::peer::kSaveRecordSize> townStartRecord(uint8_t town)
{
    vendrel::quoravel::network::CharacterSaveState start;
    start.hasLocation = 1;
    start.town = town;
    const auto [x, z] = vendrel::quoravel::peer::world::kTownSpawn[town];
    start.position = {x, vendrel::quoravel::peer::world::kGroundHeight, z};
    std::array<uint8_t, vendrel::quoravel::peer::kSaveRecordSize> record{};
    vendrel::quoravel::network::writeCharacterSaveState(record, start);
    return record;
}

// Opens the world map from the minimap and travels to `town`; true once the program asked the peer for
// the travel and the new town's HUD shows again (the chat row, dark, at the bottom left). A frame of the
// software renderer can take seconds, so the waits are long.
bool travelFromWorldMap(GameProcess& game, uint8_t town)
{
    constexpr uint8_t kTravelRequest = 20;
    constexpr int kWholeScreen[4] = {0, 0, 1280, 720};
    const int minimap[2] = {1280 - 60, 100};
    const auto dark = [](const uint8_t* p) { return p[0] < 70 && p[1] < 70 && p[2] < 70; };
    const auto chatRowShown = [&] { return share(game.screenshot("travel"), 180, 640, 250, 654, dark) >= 0.8; };
    const auto requested = [&] {
        for (const vendrel::quoravel::peer::ReceivedMessage& m : game.server->received()) {
            if (m.kind != vendrel::quoravel::peer::ReceivedMessage::Kind::Text && m.bytes.size() > 9 &&
                m.bytes[0] == kTravelRequest && m.bytes[9] == town) {
                return true;
            }
        }
        return false;
    };
    const vendrel::quoravel::worldmap::WorldMapLandmark* landmark = nullptr;
    for (const auto& candidate : vendrel::quoravel::worldmap::kWorldMapLandmarks) {
        if (static_cast<uint8_t>(candidate.townId) == town) {
            landmark = &candidate;
        }
    }
    if (landmark == nullptr) {
        return false;
    }
    const Image before = game.screenshot("before_world_map");
    Image map;
    const Clock::time_point mapUntil = Clock::now() + 300s;
    do {
        game.click(minimap);
        map = game.awaitChange(before, kWholeScreen, 0.3, "world_map", 60s);
    } while (differingShare(map, before) <= 0.3 && Clock::now() < mapUntil);
    if (differingShare(map, before) <= 0.3) {
        return false;
    }
    // The landmark on the 720 x 512 map panel centred on the screen.
    const float pictureX = (1280.0f - 720.0f) / 2.0f + 12.8f;
    const float pictureY = (720.0f - 512.0f) / 2.0f + 35.2f;
    const int at[2] = {static_cast<int>(pictureX + landmark->mapU * 694.4f),
                       static_cast<int>(pictureY + landmark->mapV * 464.0f)};
    game.click(at);
    // The travel overlay covers the chat row for its 3 s at least, then the new town shows it again.
    return pollUntil(requested, 60s) && pollUntil([&] { return !chatRowShown(); }, 120s, 200ms) &&
           pollUntil(chatRowShown, 900s, 1000ms);
}

void BM_ResidentMemory(benchmark::State& bench)
{
    const char* settleText = std::getenv("QUORAVEL_BENCH_SETTLE_S");
    const auto settle = std::chrono::seconds(settleText != nullptr ? std::atoi(settleText) : 60);
    const char* townText = std::getenv("QUORAVEL_BENCH_TOWN");
    const int town = townText != nullptr && townText[0] >= '0' && townText[0] <= '7' ? townText[0] - '0' : -1;
    for (auto _ : bench) {
        GameProcess game;
        if (!game.prepare(QUORAVEL_BENCH_EXECUTABLE, QUORAVEL_BENCH_ASSETS_DIR, QUORAVEL_BENCH_X11_HELPER,
                          fs::temp_directory_path() / "quoravel-memory-bench")) {
            bench.SkipWithError("the peer did not start");
            return;
        }
        bool preset = true;
        if (town >= 0) { // the peer keeps account names in lower case
            preset = game.server->withWorld([&](vendrel::quoravel::peer::PeerWorld& world) {
                preset = world.presetAccount("explorer8", townStartRecord(static_cast<uint8_t>(town)));
            }) && preset;
        }
        if (!preset) {
            bench.SkipWithError("the peer refused the town's start");
            return;
        }
        if (!game.startGame() || game.gameWindow(60s).empty()) {
            bench.SkipWithError("the program did not start");
            return;
        }
        game.awaitLoginScreen();
        std::this_thread::sleep_for(settle);
        const double loginMb = statusMegabytes(game.child, "VmRSS:");
        const double loginPeakMb = statusMegabytes(game.child, "VmHWM:");
        std::fprintf(stderr, "startup_bench: VmRSS on the login screen after %d s: %.0f MB (peak %.0f MB)\n",
                     int(settle.count()), loginMb, loginPeakMb);
        // The rest of the login as a player plays it (GameProcess::enterTownAs without the start).
        game.click(kUsernameField);
        game.typeText("Explorer8");
        run("xdotool key Tab");
        std::this_thread::sleep_for(500ms);
        game.typeText("pw-memory-bench");
        run("xdotool key Return");
        std::this_thread::sleep_for(15s); // the server list, on a loaded machine
        game.click(kSecondServerRow);
        game.click(kEnterServerButton);
        if (!vendrel::quoravel::peer::PeerServer::waitFor([&] { return game.acceptedTransforms() > 0; }, 120s)) {
            game.finish();
            bench.SkipWithError("the program did not reach the town");
            return;
        }
        std::this_thread::sleep_for(settle);
        const double townMb = statusMegabytes(game.child, "VmRSS:");
        const double townPeakMb = statusMegabytes(game.child, "VmHWM:");
        std::fprintf(stderr, "startup_bench: VmRSS in town %d after %d s: %.0f MB (peak %.0f MB)\n",
                     town >= 0 ? town : int(vendrel::quoravel::peer::world::kDefaultTown), int(settle.count()),
                     townMb, townPeakMb);
        const char* travelText = std::getenv("QUORAVEL_BENCH_TRAVEL");
        const std::string travel = travelText != nullptr ? travelText : "";
        for (size_t i = 0; i < travel.size(); ++i) {
            if (travel[i] < '0' || travel[i] > '7' ||
                !travelFromWorldMap(game, static_cast<uint8_t>(travel[i] - '0'))) {
                game.finish();
                bench.SkipWithError("a travel from the world map did not finish");
                return;
            }
            std::this_thread::sleep_for(settle);
            const double rssMb = statusMegabytes(game.child, "VmRSS:");
            const double peakMb = statusMegabytes(game.child, "VmHWM:");
            std::fprintf(stderr,
                         "startup_bench: VmRSS in town %c, the %zu. town seen, after %d s: %.0f MB (peak %.0f MB)\n",
                         travel[i], i + 2, int(settle.count()), rssMb, peakMb);
            bench.counters["travel" + std::to_string(i + 1) + "_rss_mb"] = rssMb;
            bench.counters["travel" + std::to_string(i + 1) + "_hwm_mb"] = peakMb;
        }
        game.finish();
        bench.counters["login_rss_mb"] = loginMb;
        bench.counters["login_hwm_mb"] = loginPeakMb;
        bench.counters["town_rss_mb"] = townMb;
        bench.counters["town_hwm_mb"] = townPeakMb;
    }
}
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(BM_StartUp)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace
