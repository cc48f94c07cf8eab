// One HUD frame of the developer panel set with every panel open, against the same frame with every
// panel closed (only the key polling runs), in the same process: the ratio is what the open panels cost
// per frame over an idle HUD's share. Run with VENDREL_ASSETS_DIR pointing at the build's assets folder.

#include "engine/core/FontAtlas.h"
#include "engine/ecs/Components.h"
#include "engine/renderer/ForwardRenderer.h"
#include "game/effects/EnvironmentSystem.h"
#include "engine/systems/UITextSystem.h"
#include "game/combat/SkillRegistry.h"
#include "game/devtools/DeveloperPanels.h"
#include "game/state/GameplayState.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::systems::hud;

const core::FontAtlas& benchAtlas()
{
    static const core::FontAtlas atlas = [] {
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        const std::string path = std::string(assets != nullptr ? assets : "assets") + "/fonts/NotoSans-Regular.ttf";
        std::vector<uint32_t> cps;
        for (uint32_t c = 32; c <= 126; ++c) {
            cps.push_back(c);
        }
        core::FontAtlas baked;
        baked.bake(path, cps, 120.0f);
        return baked;
    }();
    return atlas;
}

struct PanelFrame {
    PanelFrame() : renderer(nullptr, std::string())
    {
        layer.atlas = benchAtlas();
        layer.batchEntity = 1; // draws append; nothing is uploaded here
        layer.vertices.reserve(65536);
        input.mouseX = 5.0f; // idle pointer outside every panel
        input.mouseY = 1075.0f;
    }
    void open(bool all)
    {
        state.debugInfoOpen = all ? 1 : 0;
        state.wingsPanelOpen = all ? 1 : 0;
        state.glowPanelOpen = all ? 1 : 0;
        state.characterDebugStudioOpen = all ? 1 : 0;
        panels.environment.panel.open = all;
        panels.shadow.open = all;
        panels.camera.open = all;
    }
    void run()
    {
        layer.vertices.clear();
        state.uiButtons.clear();
        const DeveloperPanelFrame f{layer,   registry, state, input, nullptr, renderer, environment, &skills,
                                    0,       0,        1920,  1080,  nullptr};
        panels.drawDebugInfo(f);
        panels.drawPanels(f);
        panels.drawLatePanels(f);
    }

    systems::UITextSystem layer;
    ecs::Registry registry;
    quoravel::GameplayState state;
    platform::InputState input;
    renderer::ForwardRenderer renderer;
    systems::EnvironmentSystem environment;
    quoravel::combat::SkillRegistry skills;
    DeveloperPanels panels;
};

void BM_DeveloperPanelsAllClosed(benchmark::State& s)
{
    PanelFrame frame;
    frame.open(false);
    for (auto _ : s) {
        frame.run();
        benchmark::DoNotOptimize(frame.layer.vertices.data());
    }
}
BENCHMARK(BM_DeveloperPanelsAllClosed);

void BM_DeveloperPanelsAllOpen(benchmark::State& s)
{
    PanelFrame frame;
    frame.open(true);
    for (auto _ : s) {
        frame.run();
        benchmark::DoNotOptimize(frame.layer.vertices.data());
    }
    s.counters["quads"] = static_cast<double>(frame.layer.vertices.size() / 4);
}
BENCHMARK(BM_DeveloperPanelsAllOpen);

} // namespace

