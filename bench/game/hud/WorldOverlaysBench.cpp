// One HUD frame of world-space overlays in a busy town (60 animals, 12 NPCs, 150 wall capsules, 20
// floating texts) against a baseline that draws the same labels and bars at precomputed screen
// points, so the ratio is the cost of projecting, fading and the capsule occlusion tests.
// Run with VENDREL_ASSETS_DIR pointing at the build's assets folder.

#include "engine/ecs/Components.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/WorldHealthBar.h"
#include "game/hud/WorldSpaceOverlays.h"
#include "game/state/GameplayComponents.h"
#include "game/state/RegisterGameplayComponents.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using vendrel::core::Vec3;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;

constexpr uint32_t kW = 1920;
constexpr uint32_t kH = 1080;
constexpr int kAnimals = 60;
constexpr int kNpcs = 12;
constexpr int kColliders = 150;
constexpr int kFloatingTexts = 20;

// Builds one busy town shared by all three benchmarks through town(); the constructor runs once,
// on first use, outside any timed loop.
struct Town {
    Town()
    {
        vendrel::quoravel::registerGameplayComponents(registry);
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        // Falls back to assets/ under the working directory when VENDREL_ASSETS_DIR is unset.
        const std::string font = std::string(assets != nullptr ? assets : "assets") + "/fonts/NotoSans-Regular.ttf";
        std::vector<uint32_t> cps;
        for (uint32_t c = 32; c <= 126; ++c) {
            cps.push_back(c);
        }
        atlas.bake(font, cps, 120.0f);
        texture.reset(device.createTexture(4, 4, vendrel::rhi::Format::RGBA8, vendrel::rhi::TextureUsage::Sampled, 1));
        for (UITextSystem* layer : {&world, &hud}) {
            layer->initWithSharedAtlas(registry, &device, atlas, texture, texture, texture, nullptr, false, nullptr, 0);
            // Room for 2048 quads per layer before the timed frames.
            layer->vertices.reserve(2048 * 4);
        }
        // The camera stands 6 units up at the origin and the player at x = 6 on the ground.
        camera = spawn({0.0f, 6.0f, 0.0f});
        registry.getComponent<vendrel::ecs::Transform>(camera).rotation = {-0.3f, 0.0f, 0.0f};
        registry.addComponent(camera, vendrel::ecs::Camera{});
        state.playerEntity = spawn({6.0f, 0.4f, 0.0f});
        state.playerName = "Player";
        for (int i = 0; i < kAnimals; ++i) {
            // Animals form rows of ten, x from 8 to 17 and z from -3 to 2 (i / 10 runs 0 to 5),
            // split into five species lists of twelve each by i % 5.
            const uint32_t animal = spawn({8.0f + static_cast<float>(i % 10), 0.4f, static_cast<float>(i / 10) - 3.0f});
            registry.addComponent(animal, vendrel::ecs::Health{60.0f, 100.0f});
            state.animalsBySpecies[static_cast<size_t>(i % 5)].push_back(animal);
        }
        for (int i = 0; i < kNpcs; ++i) {
            // The NPCs stand in one line at x = 12, with z from -6 to 5.
            const uint32_t npc = spawn({12.0f, 0.4f, static_cast<float>(i) - 6.0f});
            registry.addComponent(npc, vendrel::quoravel::npc::NpcIdentity{static_cast<uint32_t>(i), 0, 58});
        }
        for (int i = 0; i < kColliders; ++i) {
            // Walls beside the view, none in the way: every tag pays the full test.
            const float side = (i % 2 == 0) ? 1.0f : -1.0f;
            // Columns at x 0 to 29 on alternating sides, at |z| from 20 to 24 (i / 30 runs 0 to
            // 4).
            state.colliders.push_back({{static_cast<float>(i % 30), 0.4f, side * (20.0f + static_cast<float>(i / 30))},
                                       0.5f, 0, {1.0f, 0.0f, 0.0f}});
        }
        for (int i = 0; i < kFloatingTexts; ++i) {
            vendrel::quoravel::FloatingText t;
            t.position = {10.0f, 1.0f, static_cast<float>(i % 5) - 2.0f};
            t.text = "-25";
            t.life = 2.0f;
            t.color = {1.0f, 0.3f, 0.3f};
            t.size = 22.0f;
            t.riseSpeed = 1.0f;
            t.maxRise = 3.0f;
            texts.push_back(t);
        }
        // Reserved once so that beginFrame's assign copies into existing storage each frame.
        state.floatingTexts.reserve(texts.size());
    }

    uint32_t spawn(const Vec3& at)
    {
        const uint32_t e = registry.createEntity();
        vendrel::ecs::Transform t;
        t.position = at;
        registry.addComponent(e, t);
        return e;
    }

    void beginFrame()
    {
        world.vertices.clear();
        hud.vertices.clear();
        // Restores the same twenty floating texts every frame, so each iteration draws identical
        // input whatever the previous draw did to the list.
        state.floatingTexts.assign(texts.begin(), texts.end());
    }

    vendrel::rhi::RecordingDevice device;
    vendrel::ecs::Registry registry;
    vendrel::core::FontAtlas atlas;
    std::shared_ptr<vendrel::rhi::Texture> texture;
    UITextSystem world;
    UITextSystem hud;
    vendrel::quoravel::GameplayState state;
    vendrel::platform::InputState input;
    std::vector<vendrel::quoravel::FloatingText> texts;
    uint32_t camera = 0;
};

Town& town()
{
    static Town t;
    return t;
}

void BM_WorldOverlaysFrame(benchmark::State& s)
{
    Town& t = town();
    for (auto _ : s) {
        t.beginFrame();
        drawHudWorldSpaceOverlays(t.registry, t.world, t.hud, t.state, t.state.playerEntity, t.camera, t.input,
                                  nullptr, false, kW, kH);
        benchmark::DoNotOptimize(t.world.vertices.data());
    }
    // Quad count of the world layer after the last frame.
    s.counters["quads"] = static_cast<double>(t.world.vertices.size() / 4);
}
BENCHMARK(BM_WorldOverlaysFrame);

// Short pillars scattered over the whole scene, so most capsules pass the box reject of some tags and
// a few tags are hidden.
void BM_WorldOverlaysFrameScatteredPillars(benchmark::State& s)
{
    Town& t = town();
    // The wall layout is saved and restored at the end, because the Town is shared and later
    // benchmarks expect the original colliders.
    const std::vector<vendrel::quoravel::Collider> walls = t.state.colliders;
    t.state.colliders.clear();
    // A 15 by 10 grid, x from 1 to 1 + 14 × 1.3 = 19.2 and z from -4.5 to 9 × 0.9 - 4.5 = 3.6,
    // spread through the area where the animals and NPCs stand.
    for (int i = 0; i < kColliders; ++i) {
        t.state.colliders.push_back({{1.0f + static_cast<float>(i % 15) * 1.3f, 0.4f,
                                      static_cast<float>(i / 15) * 0.9f - 4.5f},
                                     0.05f, 0, {0.1f, 0.0f, 0.0f}});
    }
    for (auto _ : s) {
        t.beginFrame();
        drawHudWorldSpaceOverlays(t.registry, t.world, t.hud, t.state, t.state.playerEntity, t.camera, t.input,
                                  nullptr, false, kW, kH);
        benchmark::DoNotOptimize(t.world.vertices.data());
    }
    s.counters["quads"] = static_cast<double>(t.world.vertices.size() / 4);
    t.state.colliders = walls;
}
BENCHMARK(BM_WorldOverlaysFrameScatteredPillars);

// The same labels and bars drawn at fixed screen points: no projection, fading or occlusion.
void BM_BaselineSameTagsAtFixedPoints(benchmark::State& s)
{
    Town& t = town();
    // The single label colour for every name in the baseline.
    const Vec3 ivory{0.95f, 0.9f, 0.75f};
    for (auto _ : s) {
        t.beginFrame();
        // One outlined text per floating text, all at the same point, sized and coloured like the
        // text itself.
        for (const vendrel::quoravel::FloatingText& text : t.state.floatingTexts) {
            drawOutlinedText(t.world, text.text, 900.0f, 400.0f, text.size, text.color, kW, kH, 1.0f, 1.0f);
        }
        drawOutlinedText(t.world, t.state.playerName, 900.0f, 500.0f, 15.0f, ivory, kW, kH, 1.0f, 1.0f);
        drawWorldHealthBar(t.world, 900.0f, 500.0f, 1.0f, 1.0f, kW, kH);
        for (int i = 0; i < kAnimals; ++i) {
            // Sixty labels 25 apart, from x = 100 to 100 + 59 × 25 = 1575.
            const float x = 100.0f + static_cast<float>(i) * 25.0f;
            drawOutlinedText(t.world, "Wild Boar", x, 600.0f, 14.0f, ivory, kW, kH, 1.0f, 1.0f);
            // The 0.6 equals the animals' health ratio, 60 of 100.
            drawWorldHealthBar(t.world, x, 600.0f, 1.0f, 0.6f, kW, kH);
        }
        // Twelve NPC labels 100 apart, from x = 100 to 1200.
        for (int i = 0; i < kNpcs; ++i) {
            drawOutlinedText(t.world, "Wild Rooster", 100.0f + static_cast<float>(i) * 100.0f, 700.0f, 14.0f, ivory,
                             kW, kH, 1.0f, 1.0f);
        }
        benchmark::DoNotOptimize(t.world.vertices.data());
    }
    s.counters["quads"] = static_cast<double>(t.world.vertices.size() / 4);
}
BENCHMARK(BM_BaselineSameTagsAtFixedPoints);

} // namespace
