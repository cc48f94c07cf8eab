// One playing frame of the game in its largest town with 20 remote players and 50 animals, on the
// recording device: the game object is started, logged in to the Connecting screen and enters the town
// as the program does, its game connection is a scripted transport that delivers one avatar batch
// and one animal batch every frame. BM_PlayingFrame runs the whole frame through QuoravelGame::onUpdate;
// BM_PlayingFrameSteps runs the frame's four heavy steps one after another and reports the time of
// each: the network update, the gameplay update and the HUD against the baseline, the renderer's
// recording of the same frame ("outside_over_renderer" is their sum divided by the renderer's time).

#include "bench/game/network/SnapshotBatchBytes.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/QuoravelGame.h"
#include "game/render/GameContext.h"
#include "game/sfx/CueQueue.h"
#include "game/systems/GameplayUpdateCoordinator.h"
#include "tests/engine/platform/FakePlatform.h"
#include "tests/game/network/ScriptedTransport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kRemotePlayers = 20;
constexpr uint32_t kAnimals = 50;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr uint32_t kOwnId = 7;
// The town with the most entities once spawned; QUORAVEL_BENCH_TOWN (0 to 7) measures another one.
constexpr uint8_t kLargestTown = 0;

uint8_t benchTown()
{
    const char* chosen = std::getenv("QUORAVEL_BENCH_TOWN");
    return chosen != nullptr && chosen[0] >= '0' && chosen[0] <= '7' ? uint8_t(chosen[0] - '0') : kLargestTown;
}

// The game object in its town, connected over the scripted transport, in a scratch working folder that
// sees the built assets.
struct RunningGame {
    RunningGame()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quoravel-frame-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        folder = pattern;
        previous = std::filesystem::current_path();
        std::filesystem::create_directory_symlink(QUORAVEL_BENCH_ASSETS_DIR, folder / "assets");
        std::filesystem::current_path(folder);
        // A port nothing listens on: the login connection fails at once; the game connection is scripted.
        ::setenv("QUORAVEL_SERVER_URL", "ws://127.0.0.1:9", 1);

        game = std::make_unique<QuoravelGame>([] { return new rhi::RecordingDevice(1280, 720); });
        game->systems.network.setTransportFactory([this] {
            transport = new test::ScriptedTransport;
            transport->openOnNextPoll = true;
            std::vector<uint8_t> accepted{1, 0, 0, 0, 0, 0, 0, 0, 0};
            bench::put(accepted, kOwnId);
            bench::put(accepted, uint32_t(0x55)); // the session value, low and high words
            bench::put(accepted, uint32_t(0));
            transport->inbound.push_back(accepted);
            return transport;
        });
        game->onInit(&window, [] {});
        game->authGate.state.username = "Explorer7";
        game->authGate.state.savedLocation = {town, 0, 0.0f, 0.0f, 0.0f, 0.0f};
        game->authGate.state.screen = auth::AuthScreen::Connecting;
        game->authGate.state.connectingSeconds = 0.0f;
        for (int frame = 0; frame < 200 && game->preGame; ++frame) {
            game->onUpdate(kMaxFrameSeconds);
        }
        // A second of play fills the remote histories and settles the music and the effects.
        for (int frame = 0; frame < 60; ++frame) {
            frame_();
        }
    }

    ~RunningGame()
    {
        game.reset();
        if (!previous.empty()) {
            std::filesystem::current_path(previous);
            std::filesystem::remove_all(folder);
        }
        ::unsetenv("QUORAVEL_SERVER_URL");
    }

    // What the server sends during one frame.
    void deliverBatches()
    {
        serverTime += kFrameSeconds;
        if (transport != nullptr) {
            transport->inbound.push_back(bench::crowdAvatarBatch(serverTime, kRemotePlayers));
            transport->inbound.push_back(
                bench::crowdAnimalBatch(serverTime, kRemotePlayers, kAnimals, shared::kAnimalSpeciesCount));
            transport->sent.clear();
        }
    }

    void frame_()
    {
        deliverBatches();
        game->onUpdate(kFrameSeconds);
        sfx::cueRequests().pending.clear();
    }

    bool populated() const
    {
        return game && !game->preGame && game->gameplayState.currentTown == shared::TownId(town) &&
               game->systems.network.remoteAvatars.avatars().size() == kRemotePlayers &&
               game->systems.network.remoteAnimals.animals().size() == kAnimals;
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
    std::vector<std::string> journal;
    platform::RecordingWindow window{journal};
    std::unique_ptr<QuoravelGame> game;
    test::ScriptedTransport* transport = nullptr; // owned by the game's network system
    uint8_t town = benchTown();
    float serverTime = 1.0f;
};

RunningGame& runningGame()
{
    static RunningGame running;
    return running;
}

void BM_PlayingFrame(benchmark::State& bench)
{
    RunningGame& run = runningGame();
    if (!run.populated()) {
        bench.SkipWithError("the game did not enter the town with every remote player and animal");
        return;
    }
    for (auto _ : bench) {
        run.frame_();
    }
    bench.counters["town"] = run.town;
    bench.counters["entities"] = run.game->registry.aliveCount;
    if (!run.populated()) {
        bench.SkipWithError("the population changed during the run");
    }
}
BENCHMARK(BM_PlayingFrame)->Unit(benchmark::kMillisecond);

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_PlayingFrameSteps(benchmark::State& bench)
{
    RunningGame& run = runningGame();
    if (!run.populated()) {
        bench.SkipWithError("the game did not enter the town with every remote player and animal");
        return;
    }
    QuoravelGame& g = *run.game;
    double network = 0.0;
    double gameplay = 0.0;
    double hud = 0.0;
    double renderer = 0.0;
    for (auto _ : bench) {
        run.deliverBatches();
        GameContext context = g.renderResources.makeGameContext(g.registry, g.device.get(), g.assets.get());

        auto start = Clock::now();
        g.systems.network.update(g.registry, kFrameSeconds, g.gameplayState, g.gameplayState.playerEntity,
                                 g.systems.skillFireParticles, context);
        network += secondsSince(start);

        start = Clock::now();
        GameplayUpdateCoordinator::update(g.registry, kFrameSeconds, run.window.input, context, g.gameplayState,
                                          g.systems, g.questManager, g.cameraEntity, 1280, 720, &run.window);
        gameplay += secondsSince(start);

        const EnvironmentState& weather = g.systems.environment.state;
        start = Clock::now();
        g.systems.hud.update(g.registry, g.device.get(), 1280, 720, weather, g.systems.environment, g.gameplayState,
                             g.gameplayState.playerEntity, g.cameraEntity, run.window.input, &run.window, *g.renderer,
                             g.questPresentation, g.elapsedSeconds);
        hud += secondsSince(start);

        start = Clock::now();
        rhi::Texture* target = g.device->acquireNextSwapchainTexture();
        g.renderer->render(g.registry, target, 1280, 720, g.elapsedSeconds, weather.timeOfDay,
                           weather.weatherIntensity, weather.lightningFlash);
        renderer += secondsSince(start);
        g.elapsedSeconds += kFrameSeconds;
        sfx::cueRequests().pending.clear();
    }
    const double frames = static_cast<double>(bench.iterations());
    bench.counters["network_ms"] = network / frames * 1e3;
    bench.counters["gameplay_ms"] = gameplay / frames * 1e3;
    bench.counters["hud_ms"] = hud / frames * 1e3;
    bench.counters["renderer_ms"] = renderer / frames * 1e3;
    bench.counters["outside_over_renderer"] = renderer > 0.0 ? (network + gameplay + hud) / renderer : 0.0;
    if (!run.populated()) {
        bench.SkipWithError("the population changed during the run");
    }
}
BENCHMARK(BM_PlayingFrameSteps)->Unit(benchmark::kMillisecond);

} // namespace
