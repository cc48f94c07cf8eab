// The playing frame on the real Vulkan device, town by town: the game object enters each town as the
// program does (the Connecting screen of a scripted server, so 20 remote players and 50 animals arrive
// through the game connection's snapshot code every frame), warms up, then renders a run of frames at
// 1280 x 720 twice: once plain for frames per second and CPU time, once with timestamps around every
// pass for each pass's median GPU time. An empty scene (clear, UI, bloom and composite only) is
// measured the same way as the floor, and so is the login screen (its backdrop picture and animation
// fully streamed in), whose goal is 60 frames a second. cpu_ms is the game thread's CPU time per frame,
// proc_ms the whole process's (the software rasteriser's threads too), both medians. After the table, each town's vegetation line:
// the batches and instances the last frame recorded out of those the town holds. Needs an X display
// (run under tests/support/with-xvfb.sh).
//
// Options: --frames N (default 300), --warmup N (default 60), --towns 0,3,7 (default all eight),
// --instance-culling 0 (vegetation batches drawn whole, to measure what culling their instances saves),
// --sunlit 0 (every lit surface shaded with the point-light loop, to measure what the sun-only pipelines
// save), --all-lights 0 (lit surfaces find their point lights through their cluster even in frames with
// few lights, to measure what looping over all of them saves), --back-face-culling 0 (closed vegetation
// drawn with its back faces, to measure what culling them saves), --pieces 0 (meshes in bounded pieces drawn whole) or --pieces ab (each town
// measured whole, in pieces, whole, in pieces, so both sides see the same machine load).

#include "bench/game/network/SnapshotBatchBytes.h"
#include "engine/ecs/Components.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/FrameProfile.h"
#include "engine/rhi/DeviceExtensions.h"
#include "engine/rhi/vulkan/VulkanDevice.h"
#include "game/QuoravelGame.h"
#include "game/sfx/CueQueue.h"
#include "engine/platform/RecordingWindow.h"
#include "tests/engine/rhi/support/XlibTestWindow.h"
#include "tests/game/network/ScriptedTransport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
constexpr uint32_t kRemotePlayers = 20;
constexpr uint32_t kAnimals = 50;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr uint32_t kOwnId = 7;
constexpr uint8_t kTownCount = 8;

struct Options {
    uint32_t frames = 300;
    uint32_t warmup = 60;
    std::vector<uint8_t> towns{0, 1, 2, 3, 4, 5, 6, 7};
    bool instanceCulling = true;
    bool sunlit = true;
    bool backFaceCulling = true;
    bool allLights = true;
    // Sub-mesh bounds switches to measure each town with, in turn.
    std::vector<bool> pieces{true};
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--frames") {
            options.frames = static_cast<uint32_t>(std::max(1, std::atoi(value)));
        } else if (name == "--warmup") {
            options.warmup = static_cast<uint32_t>(std::max(0, std::atoi(value)));
        } else if (name == "--towns") {
            options.towns.clear();
            for (const char* c = value; *c != '\0'; ++c) {
                if (*c >= '0' && *c < '0' + kTownCount) {
                    options.towns.push_back(static_cast<uint8_t>(*c - '0'));
                }
            }
        } else if (name == "--sunlit") {
            options.sunlit = std::atoi(value) != 0;
        } else if (name == "--pieces") {
            if (std::strcmp(value, "ab") == 0) {
                options.pieces = {false, true, false, true};
            } else {
                options.pieces = {std::atoi(value) != 0};
            }
        } else if (name == "--back-face-culling") {
            options.backFaceCulling = std::atoi(value) != 0;
        } else if (name == "--all-lights") {
            options.allLights = std::atoi(value) != 0;
        } else if (name == "--instance-culling") {
            options.instanceCulling = std::atoi(value) != 0;
        } else {
            std::fprintf(stderr, "frame_profile_bench: unknown option %s\n", name.c_str());
        }
    }
    return options;
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return -1.0;
    }
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6) / 1024;
        }
    }
    return -1;
}

// The game's window: the recording window's input, the X window's surface.
class BenchWindow final : public platform::RecordingWindow {
public:
    BenchWindow(std::vector<std::string>& journal, test::XlibTestWindow& x) : RecordingWindow(journal), x(x) {}
    void* getNativeHandle() const override { return x.nativeHandle(); }

    test::XlibTestWindow& x;
};

// What the town's last frame recorded of its vegetation batches, against what the town holds.
struct VegetationCounts {
    uint32_t batchesRecorded = 0;
    uint64_t instancesRecorded = 0;
    uint64_t drawCalls = 0;
    uint64_t triangles = 0;
    uint32_t batchesHeld = 0;
    uint64_t instancesHeld = 0;
};

VegetationCounts vegetationCounts(const renderer::ForwardRenderer& renderer, ecs::Registry& registry)
{
    VegetationCounts counts;
    counts.batchesRecorded = renderer.vegetationStats.batches;
    counts.instancesRecorded = renderer.vegetationStats.instances - renderer.vegetationCulledInstances;
    counts.drawCalls = renderer.vegetationStats.drawCalls;
    counts.triangles = renderer.vegetationStats.triangles;
    if (ecs::ComponentArray<ecs::InstancedVegetationBatch>* batches = registry.storeOf<ecs::InstancedVegetationBatch>()) {
        for (const ecs::InstancedVegetationBatch& batch : batches->components) {
            counts.batchesHeld += 1;
            counts.instancesHeld += batch.instanceCount;
        }
    }
    return counts;
}

struct RunStats {
    double framesPerSecond = 0.0;
    double cpuMs = 0.0;  // game thread CPU time per frame, median
    double procMs = 0.0; // process CPU time per frame (every thread), median
    double wallMs = 0.0; // wall time per frame, median
    double gpuSpanMs = 0.0; // first to last timestamp of the frame's recording, median
    renderer::FramePassTimes passes;
    long residentMb = 0;
    VegetationCounts vegetation; // of the last profiled frame
};

// Runs `frames` frames of `step` twice (plain, then profiled) and gathers the numbers.
template <typename Step>
RunStats measure(uint32_t frames, renderer::ForwardRenderer& renderer, rhi::Device& device, Step step)
{
    RunStats stats;
    std::vector<double> cpu;
    std::vector<double> proc;
    std::vector<double> wall;
    renderer.profiler.enabled = false;
    const auto start = Clock::now();
    for (uint32_t i = 0; i < frames; ++i) {
        const auto frameStart = Clock::now();
        const double cpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double procStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        step();
        cpu.push_back((cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart) * 1e3);
        proc.push_back((cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - procStart) * 1e3);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stats.framesPerSecond = seconds > 0.0 ? frames / seconds : 0.0;
    stats.cpuMs = median(cpu);
    stats.procMs = median(proc);
    stats.wallMs = median(wall);

    std::vector<std::vector<double>> perPass(renderer::kProfiledPassCount);
    std::vector<double> spans;
    renderer.profiler.enabled = true;
    for (uint32_t i = 0; i < frames + 2; ++i) {
        step();
        rhi::FrameTimestamps timestamps;
        renderer::FramePassTimes times;
        if (i >= 2 && rhi::finishedFrameTimestamps(device, timestamps) &&
            renderer::passTimesFromTimestamps(times, timestamps) > 0) {
            for (uint32_t p = 0; p < renderer::kProfiledPassCount; ++p) {
                if (times.milliseconds[p] >= 0.0) {
                    perPass[p].push_back(times.milliseconds[p]);
                }
            }
            uint64_t first = UINT64_MAX;
            uint64_t last = 0;
            for (uint32_t slot = 0; slot < rhi::kTimestampSlots; ++slot) {
                if ((timestamps.writtenMask >> slot & 1) != 0) {
                    first = std::min(first, timestamps.nanoseconds[slot]);
                    last = std::max(last, timestamps.nanoseconds[slot]);
                }
            }
            spans.push_back(last >= first ? double(last - first) * 1e-6 : 0.0);
        }
    }
    renderer.profiler.enabled = false;
    stats.gpuSpanMs = median(spans);
    for (uint32_t p = 0; p < renderer::kProfiledPassCount; ++p) {
        stats.passes.milliseconds[p] = median(perPass[p]);
    }
    stats.residentMb = residentMegabytes();
    return stats;
}

// A scratch working folder that sees the built assets (QUORAVEL_BENCH_ASSETS names another build's, to
// compare two builds' shaders), with a server address nothing listens on: a login fails at once. Removed
// with the run.
struct ScratchFolder {
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quoravel-frame-profile-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        folder = pattern;
        previous = std::filesystem::current_path();
        const char* assets = std::getenv("QUORAVEL_BENCH_ASSETS");
        std::filesystem::create_directory_symlink(assets != nullptr ? assets : QUORAVEL_BENCH_ASSETS_DIR,
                                                  folder / "assets");
        std::filesystem::current_path(folder);
        ::setenv("QUORAVEL_SERVER_URL", "ws://127.0.0.1:9", 1);
    }

    ~ScratchFolder()
    {
        if (!previous.empty()) {
            std::filesystem::current_path(previous);
            std::filesystem::remove_all(folder);
        }
        ::unsetenv("QUORAVEL_SERVER_URL");
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
};

// The game object in one town, connected over the scripted transport, in a scratch working folder.
struct TownRun {
    TownRun(uint8_t town, test::XlibTestWindow& x) : town(town), window(journal, x)
    {
        if (scratch.previous.empty()) {
            return;
        }

        game = std::make_unique<QuoravelGame>([] { return new rhi::VulkanDevice; });
        game->systems.network.setTransportFactory([this] {
            transport = new test::ScriptedTransport;
            transport->openOnNextPoll = true;
            std::vector<uint8_t> accepted{1, 0, 0, 0, 0, 0, 0, 0, 0};
            bench::put(accepted, kOwnId);
            bench::put(accepted, uint32_t(0x55));
            bench::put(accepted, uint32_t(0));
            transport->inbound.push_back(accepted);
            return transport;
        });
        game->onInit(&window, [] {});
        game->authGate.state.username = "Explorer7";
        game->authGate.state.savedLocation = {town, 0, 0.0f, 0.0f, 0.0f, 0.0f};
        game->authGate.state.screen = auth::AuthScreen::Connecting;
        game->authGate.state.connectingSeconds = 0.0f;
        const auto start = Clock::now();
        for (int frame = 0; frame < 2000 && game->preGame; ++frame) {
            game->onUpdate(kMaxFrameSeconds);
        }
        enterSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    }

    ~TownRun() { game.reset(); }

    void frame()
    {
        serverTime += kFrameSeconds;
        if (transport != nullptr) {
            transport->inbound.push_back(bench::crowdAvatarBatch(serverTime, kRemotePlayers));
            transport->inbound.push_back(
                bench::crowdAnimalBatch(serverTime, kRemotePlayers, kAnimals, shared::kAnimalSpeciesCount));
            transport->sent.clear();
        }
        game->onUpdate(kFrameSeconds);
        sfx::cueRequests().pending.clear();
    }

    bool populated() const
    {
        return game && !game->preGame && game->gameplayState.currentTown == shared::TownId(town) &&
               game->systems.network.remoteAvatars.avatars().size() == kRemotePlayers &&
               game->systems.network.remoteAnimals.animals().size() == kAnimals;
    }

    ScratchFolder scratch; // before the game, which reads and writes in it
    uint8_t town;
    std::vector<std::string> journal;
    BenchWindow window;
    std::unique_ptr<QuoravelGame> game;
    test::ScriptedTransport* transport = nullptr; // owned by the game's network system
    float serverTime = 1.0f;
    double enterSeconds = 0.0;
};

// The login screen as the program shows it first: the game object's auth gate on its Login screen,
// drawing the backdrop picture, the streamed animation, the panel and the title every frame.
struct LoginRun {
    explicit LoginRun(test::XlibTestWindow& x) : window(journal, x)
    {
        if (scratch.previous.empty()) {
            return;
        }
        game = std::make_unique<QuoravelGame>([] { return new rhi::VulkanDevice; });
        game->onInit(&window, [] {});
        // Every animation frame on the device before the timing starts.
        const auto& vfx = game->authGate.backgroundVfx;
        for (int frame = 0; frame < 1000 && (vfx.totalFrames == 0 || vfx.loadedFrames < vfx.totalFrames); ++frame) {
            this->frame();
        }
    }

    ~LoginRun() { game.reset(); }

    void frame()
    {
        game->onUpdate(kFrameSeconds);
        sfx::cueRequests().pending.clear();
    }

    bool showing() const
    {
        const auto& vfx = game->authGate.backgroundVfx;
        return game && game->preGame && game->authGate.state.screen == auth::AuthScreen::Login &&
               vfx.totalFrames > 0 && vfx.loadedFrames == vfx.totalFrames;
    }

    ScratchFolder scratch;
    std::vector<std::string> journal;
    BenchWindow window;
    std::unique_ptr<QuoravelGame> game;
};

// Clear, UI layers, bloom and composite: the town's HUD drawn by a renderer of its own over an
// otherwise empty registry.
RunStats measureEmptyScene(TownRun& run, uint32_t warmup, uint32_t frames)
{
    QuoravelGame& game = *run.game;
    renderer::ForwardRenderer empty(game.device.get(), QuoravelGame::kShaderOverrideFolder);
    empty.init();
    ecs::Registry registry;
    registry.registerComponent<ecs::Transform>();
    registry.registerComponent<ecs::MeshRenderer>();
    if (ecs::ComponentArray<ecs::MeshRenderer>* renderers = game.registry.storeOf<ecs::MeshRenderer>()) {
        for (const ecs::MeshRenderer& renderer : renderers->components) {
            if (renderer.isUi || renderer.isText || renderer.isCursor) {
                const ecs::Entity entity = registry.createEntity();
                registry.addComponent(entity, ecs::Transform{});
                registry.addComponent(entity, renderer);
            }
        }
    }
    const auto step = [&] {
        rhi::Texture* target = game.device->acquireNextSwapchainTexture();
        empty.render(registry, target, kWidth, kHeight, 0.0f, 12.0f, 0.0f, 0.0f);
    };
    for (uint32_t i = 0; i < warmup; ++i) {
        step();
    }
    return measure(frames, empty, *game.device, step);
}

void printHeader()
{
    std::printf("%-12s %7s %7s %7s %7s %8s %6s", "scene", "fps", "cpu_ms", "proc_ms", "wall_ms", "gpu_span",
                "rss_mb");
    for (const char* name : renderer::kProfiledPassNames) {
        std::printf(" %12s", name);
    }
    std::printf(" %10s\n", "x_floor");
}

void printRow(const std::string& name, const RunStats& stats, double floorWallMs)
{
    std::printf("%-12s %7.2f %7.2f %7.2f %7.2f %8.2f %6ld", name.c_str(), stats.framesPerSecond, stats.cpuMs,
                stats.procMs, stats.wallMs, stats.gpuSpanMs, stats.residentMb);
    for (double ms : stats.passes.milliseconds) {
        if (ms < 0.0) {
            std::printf(" %12s", "-");
        } else {
            std::printf(" %12.2f", ms);
        }
    }
    std::printf(" %10.2f\n", floorWallMs > 0.0 ? (1000.0 / stats.framesPerSecond) / floorWallMs : 0.0);
    std::fflush(stdout);
}

void printVegetation(const std::string& name, const VegetationCounts& counts)
{
    std::printf("vegetation %-8s batches %u/%u instances %llu/%llu draw_calls %llu triangles %llu\n", name.c_str(),
                counts.batchesRecorded, counts.batchesHeld, static_cast<unsigned long long>(counts.instancesRecorded),
                static_cast<unsigned long long>(counts.instancesHeld), static_cast<unsigned long long>(counts.drawCalls),
                static_cast<unsigned long long>(counts.triangles));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    // Frames are timed, not paced: the window system's vertical blank would cap the empty scene.
    ::setenv("MESA_VK_WSI_PRESENT_MODE", "immediate", 0);
    test::XlibTestWindow x(kWidth, kHeight);
    if (!x.isOpen()) {
        std::fprintf(stderr, "frame_profile_bench: no X display (run under tests/support/with-xvfb.sh)\n");
        return 1;
    }
    std::printf("frames=%u warmup=%u size=%ux%u remote_players=%u animals=%u instance_culling=%d\n", options.frames,
                options.warmup, kWidth, kHeight, kRemotePlayers, kAnimals, options.instanceCulling ? 1 : 0);

    std::vector<std::pair<std::string, RunStats>> rows;
    double floorFrameMs = 0.0;
    {
        LoginRun login(x);
        if (login.showing()) {
            for (uint32_t i = 0; i < options.warmup; ++i) {
                login.frame();
            }
            RunStats stats = measure(options.frames, *login.game->renderer, *login.game->device, [&] { login.frame(); });
            if (!login.showing()) {
                std::fprintf(stderr, "frame_profile_bench: the login screen was left during the run\n");
            }
            rows.emplace_back("login", stats);
            printHeader();
            printRow("login", stats, 0.0);
        } else {
            std::fprintf(stderr, "frame_profile_bench: the login screen did not show with its animation loaded\n");
        }
    }
    for (uint8_t town : options.towns) {
        TownRun run(town, x);
        if (!run.populated()) {
            // Remote histories fill over the first frames.
            for (int i = 0; i < 120 && !run.populated() && run.game && !run.game->preGame; ++i) {
                run.frame();
            }
        }
        if (!run.populated()) {
            std::fprintf(stderr, "frame_profile_bench: town %u was not entered with every remote player and animal\n",
                         unsigned(town));
            continue;
        }
        std::fprintf(stderr, "frame_profile_bench: town %u entered in %.2f s\n", unsigned(town), run.enterSeconds);
        if (floorFrameMs <= 0.0) {
            const RunStats floor = measureEmptyScene(run, options.warmup, options.frames);
            floorFrameMs = 1000.0 / floor.framesPerSecond;
            rows.emplace_back("empty", floor);
        }
        run.game->renderer->vegetationInstanceCullingEnabled = options.instanceCulling;
        run.game->renderer->sunlitPipelinesEnabled = options.sunlit;
        run.game->renderer->allLightsLoopEnabled = options.allLights;
        run.game->renderer->backFaceCullingEnabled = options.backFaceCulling;
        for (const bool pieces : options.pieces) {
            run.game->renderer->subMeshBoundsEnabled = pieces;
            for (uint32_t i = 0; i < options.warmup; ++i) {
                run.frame();
            }
            RunStats stats = measure(options.frames, *run.game->renderer, *run.game->device, [&] { run.frame(); });
            stats.vegetation = vegetationCounts(*run.game->renderer, run.game->registry);
            if (!run.populated()) {
                std::fprintf(stderr, "frame_profile_bench: the population of town %u changed during the run\n",
                             unsigned(town));
            }
            const std::string suffix = options.pieces.size() == 1 ? "" : (pieces ? "/pieces" : "/whole");
            rows.emplace_back("town" + std::to_string(town) + suffix, stats);
        }
        printHeader();
        for (const auto& [name, row] : rows) {
            printRow(name, row, floorFrameMs);
        }
        for (const auto& [name, row] : rows) {
            if (name != "empty") {
                printVegetation(name, row.vegetation);
            }
        }
    }
    return rows.empty() ? 1 : 0;
}
