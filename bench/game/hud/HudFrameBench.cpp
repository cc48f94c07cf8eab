// One full HUD frame in town (every layer: status, chat with a full log, bottom bar, minimap, banner,
// goal chip, 50 remote players' name tags, the world map open) against a baseline that appends the
// same quads from a prepared copy and uploads them, so the ratio is the cost of laying the HUD out.
// A second pair does the same for the minimap and the world map alone. The "allocs" counter is the
// number of heap allocations per frame once warm, the recording device's journal of uploads left out:
// "allocs" through the global operator new, "malloc_calls" every malloc, calloc and realloc (operator
// new's included; -1 under AddressSanitizer, which owns malloc).
// Run with VENDREL_ASSETS_DIR pointing at the build's assets folder.

#include "engine/ecs/Components.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/hud/HudSystem.h"
#include "game/hud/Minimap.h"
#include "game/hud/WorldMapPanel.h"
#include "game/combat/QuestInterfaces.h"
#include "game/state/RegisterGameplayComponents.h"

#include <benchmark/benchmark.h>

#include "tests/engine/systems/hud/UncountedUploadDevice.h"
#include "tests/support/CountingOperatorNew.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#if !defined(VENDREL_ADDRESS_SANITIZER)
namespace {
std::atomic<uint64_t> mallocCalls{0};
}
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);
extern "C" void* malloc(size_t size)
{
    if (vendrel::test::heap::counting.load(std::memory_order_relaxed)) {
        mallocCalls.fetch_add(1, std::memory_order_relaxed);
    }
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    if (vendrel::test::heap::counting.load(std::memory_order_relaxed)) {
        mallocCalls.fetch_add(1, std::memory_order_relaxed);
    }
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, size_t size)
{
    if (vendrel::test::heap::counting.load(std::memory_order_relaxed)) {
        mallocCalls.fetch_add(1, std::memory_order_relaxed);
    }
    return __libc_realloc(pointer, size);
}
#endif

namespace {

// Calls of malloc, calloc and realloc so far; -1 where they cannot be counted.
double mallocCallCount()
{
#if !defined(VENDREL_ADDRESS_SANITIZER)
    return static_cast<double>(mallocCalls.load());
#else
    return -1.0;
#endif
}

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;

constexpr uint32_t kW = 1920;
constexpr uint32_t kH = 1080;
constexpr int kRemotePlayers = 50;

std::vector<UITextSystem*> layersOf(HudTextBatchSet& set)
{
    return {&set.worldTextLayer, &set.hudLayer,      &set.minimapLayer, &set.hotbarBadgeLayer, &set.modalLayer,
            &set.bagTierLayer,   &set.shopTierLayer, &set.topLayer,     &set.worldMapLayer,    &set.characterTierLayer};
}

struct HudScene {
    HudScene() : renderer(&recording, std::string())
    {
        // The batch set reads its fonts and images relative to the assets folder's parent.
        if (const char* assets = std::getenv("VENDREL_ASSETS_DIR")) {
            std::filesystem::current_path(std::filesystem::path(assets).parent_path());
        }
        quoravel::registerGameplayComponents(registry);
        fallback.reset(recording.createTexture(4, 4, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
        initHudTextBatchSet(hud.batchSet, registry, &device, "assets/fonts/NotoSans-Regular.ttf", fallback, fallback);

        camera = spawn({0.0f, 8.0f, -12.0f}, 0.0f);
        registry.getComponent<ecs::Transform>(camera).rotation = {-0.35f, 1.5708f, 0.0f};
        registry.addComponent(camera, ecs::Camera{});
        state.playerEntity = spawn({0.0f, 0.4f, 0.0f}, 0.3f);
        state.playerName = "Player";
        for (int i = 0; i < kRemotePlayers; ++i) {
            const uint32_t e = spawn({static_cast<float>(i % 10) * 2.0f - 9.0f, 0.4f, 6.0f + static_cast<float>(i / 10) * 2.0f}, 0.0f);
            registry.addComponent(e, ecs::Health{70.0f, 100.0f});
            state.remotePlayerNames[e] = "Wanderer " + std::to_string(i);
        }
        for (int i = 0; i < 200; ++i) {
            state.chatMessages.push_back(quoravel::ChatMessage{static_cast<uint8_t>(i % 5), "Lan",
                                                               "a short line of chat number " + std::to_string(i)});
        }
        state.bannerShowing = 1;
        state.bannerSeconds = 1.0f;
        state.currentBanner = quoravel::GuidanceBanner{2, "LEVEL UP", "REALM 7", "Your inner force deepens."};
        state.challengeAnnounced = 1;
        state.worldMapOpen = 1;
        input.mouseX = 300.0f;
        input.mouseY = 300.0f;
    }

    uint32_t spawn(core::Vec3 position, float yaw)
    {
        const uint32_t e = registry.createEntity();
        ecs::Transform t;
        t.position = position;
        t.rotation.y = yaw;
        registry.addComponent(e, t);
        return e;
    }

    void frame()
    {
        hud.update(registry, &device, kW, kH, environment.state, environment, state, state.playerEntity, camera, input,
                   nullptr, renderer, quests, 10.0f);
        // The banner stays on screen (the overlay draws it while the gameplay update would age it).
        state.previousMouseLeftDown = 0;
    }

    rhi::RecordingDevice recording;
    test::UncountedUploadDevice device{recording};
    ecs::Registry registry;
    std::shared_ptr<rhi::Texture> fallback;
    renderer::ForwardRenderer renderer;
    EnvironmentSystem environment;
    quoravel::quests::QuestPresentationSystem quests;
    quoravel::GameplayState state;
    platform::InputState input;
    HudSystem hud;
    uint32_t camera = 0;
};

// The baseline: every layer emptied, refilled from a prepared copy of the frame's quads, uploaded.
void appendPrepared(HudScene& scene, const std::vector<UITextSystem*>& layers,
                    const std::vector<std::vector<core::Vertex>>& prepared)
{
    for (size_t i = 0; i < layers.size(); ++i) {
        layers[i]->vertices.clear();
        layers[i]->vertices.insert(layers[i]->vertices.end(), prepared[i].begin(), prepared[i].end());
        layers[i]->endFrame(scene.registry, &scene.device);
    }
}

std::vector<std::vector<core::Vertex>> snapshot(HudScene& scene)
{
    std::vector<std::vector<core::Vertex>> prepared;
    for (UITextSystem* layer : layersOf(scene.hud.batchSet)) {
        prepared.push_back(layer->vertices);
    }
    return prepared;
}

HudScene& scene()
{
    static HudScene s;
    return s;
}

void BM_HudFrame(benchmark::State& st)
{
    HudScene& s = scene();
    for (int i = 0; i < 3; ++i) {
        s.frame(); // warm: every list has its capacity
    }
    const uint64_t before = test::heap::allocations.load();
    const double mallocsBefore = mallocCallCount();
    test::heap::counting = true;
    for (auto _ : st) {
        s.frame();
        s.recording.journal->calls.clear();
        s.recording.journal->uploads.clear();
    }
    test::heap::counting = false;
    st.counters["malloc_calls"] =
        mallocsBefore < 0.0 ? -1.0 : (mallocCallCount() - mallocsBefore) / static_cast<double>(st.iterations());
    size_t quads = 0;
    for (UITextSystem* layer : layersOf(s.hud.batchSet)) {
        quads += layer->vertices.size() / 4;
    }
    st.counters["quads"] = static_cast<double>(quads);
    st.counters["allocs"] =
        static_cast<double>(test::heap::allocations.load() - before) / static_cast<double>(st.iterations());
}
BENCHMARK(BM_HudFrame);

void BM_HudFramePreparedQuads(benchmark::State& st)
{
    HudScene& s = scene();
    s.frame();
    const std::vector<std::vector<core::Vertex>> prepared = snapshot(s);
    const std::vector<UITextSystem*> layers = layersOf(s.hud.batchSet);
    const uint64_t before = test::heap::allocations.load();
    test::heap::counting = true;
    for (auto _ : st) {
        appendPrepared(s, layers, prepared);
        s.recording.journal->calls.clear();
        s.recording.journal->uploads.clear();
    }
    test::heap::counting = false;
    st.counters["allocs"] =
        static_cast<double>(test::heap::allocations.load() - before) / static_cast<double>(st.iterations());
}
BENCHMARK(BM_HudFramePreparedQuads);

// The two maps alone: the minimap over its capture and the world map with every landmark.
void drawMaps(HudScene& s)
{
    HudTextBatchSet& set = s.hud.batchSet;
    for (UITextSystem* layer : {&set.hudLayer, &set.minimapLayer, &set.worldMapLayer}) {
        layer->vertices.clear();
    }
    s.state.uiButtons.clear();
    drawMinimap(set.hudLayer, set.minimapLayer, true, s.registry, s.state, s.state.playerEntity, s.camera, s.input, kW,
                kH);
    drawWorldMapPanel(set.worldMapLayer, set.worldMapLayer, s.state, s.input, 10.0f, kW, kH);
    s.state.worldMapOpen = 1;
}

void BM_MinimapAndWorldMap(benchmark::State& st)
{
    HudScene& s = scene();
    drawMaps(s);
    for (auto _ : st) {
        drawMaps(s);
        benchmark::DoNotOptimize(s.hud.batchSet.worldMapLayer.vertices.data());
    }
}
BENCHMARK(BM_MinimapAndWorldMap);

void BM_MinimapAndWorldMapPreparedQuads(benchmark::State& st)
{
    HudScene& s = scene();
    drawMaps(s);
    HudTextBatchSet& set = s.hud.batchSet;
    const std::vector<core::Vertex> hud = set.hudLayer.vertices;
    const std::vector<core::Vertex> minimap = set.minimapLayer.vertices;
    const std::vector<core::Vertex> world = set.worldMapLayer.vertices;
    for (auto _ : st) {
        set.hudLayer.vertices.assign(hud.begin(), hud.end());
        set.minimapLayer.vertices.assign(minimap.begin(), minimap.end());
        set.worldMapLayer.vertices.assign(world.begin(), world.end());
        benchmark::DoNotOptimize(set.worldMapLayer.vertices.data());
    }
}
BENCHMARK(BM_MinimapAndWorldMapPreparedQuads);

} // namespace
