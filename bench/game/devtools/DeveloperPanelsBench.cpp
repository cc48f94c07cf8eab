// The developer panels' share of one HUD frame with every panel open, drawn in the HUD's order,
// against the same draws with every panel closed (only the open checks run), in the same process: the
// ratio is what the open panels cost per frame over an idle HUD's share. Run with VENDREL_ASSETS_DIR
// pointing at the build's assets folder.

#include "engine/core/FontAtlas.h"
#include "engine/ecs/Components.h"
#include "engine/renderer/ForwardRenderer.h"
#include "game/effects/EnvironmentSystem.h"
#include "engine/systems/UITextSystem.h"
#include "game/combat/SkillRegistry.h"
#include "game/devtools/CameraTuningPanel.h"
#include "game/devtools/CharacterDebugStudio.h"
#include "game/devtools/DebugInfoPanel.h"
#include "game/devtools/EnvTuningPanel.h"
#include "game/devtools/ParticleGlowTuningPanel.h"
#include "game/devtools/ShadowDebugPanel.h"
#include "game/devtools/WingsTuningPanel.h"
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
    // Bakes the font once per process through a function-local static, so baking never lands
    // inside a timed loop. The path comes from VENDREL_ASSETS_DIR, or from "assets" under the
    // working directory.
    static const core::FontAtlas atlas = [] {
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        const std::string path = std::string(assets != nullptr ? assets : "assets") + "/fonts/NotoSans-Regular.ttf";
        std::vector<uint32_t> cps;
        // Bakes only the 95 printable ASCII code points.
        for (uint32_t c = 32; c <= 126; ++c) {
            cps.push_back(c);
        }
        core::FontAtlas baked;
        baked.bake(path, cps, 120.0f);
        return baked;
    }();
    return atlas;
}

constexpr uint32_t kW = 1920;
constexpr uint32_t kH = 1080;

struct PanelFrame {
    // The renderer is constructed with a null pointer and an empty string; only its reference
    // reaches the environment and shadow panels.
    PanelFrame() : renderer(nullptr, std::string())
    {
        layer.atlas = benchAtlas();
        layer.batchEntity = 1; // draws append; nothing is uploaded here
        // The reserve is sized for every panel open, so vector growth stays out of the timed loop.
        layer.vertices.reserve(65536);
        input.mouseX = 5.0f; // idle pointer outside every panel
        input.mouseY = 1075.0f;
    }
    void open(bool all)
    {
        // Four panels keep their open flag in the gameplay state as 1 or 0, and three keep it on
        // the panel object as a bool. Closing all seven leaves every call in run doing only its
        // open check.
        state.debugInfoOpen = all ? 1 : 0;
        state.wingsPanelOpen = all ? 1 : 0;
        state.glowPanelOpen = all ? 1 : 0;
        state.characterDebugStudioOpen = all ? 1 : 0;
        environment.panel.open = all;
        shadow.open = all;
        camera.open = all;
    }
    void run()
    {
        // Clearing first makes each frame start from empty vertices and an empty button list, so
        // frames stay alike across iterations.
        layer.vertices.clear();
        state.uiButtons.clear();
        // Every panel is called on every frame whether open or not, in the HUD's order. The
        // registry holds no entities, and the entity arguments are 0.
        drawDebugInfoPanel(layer, registry, 0, 0, state, input, nullptr, kW, kH);
        wings.update(layer, state, input, nullptr, kW, kH);
        glow.update(layer, state, input, nullptr, kW, kH);
        environment.update(layer, state, input, nullptr, renderer, environmentSystem, registry, kW, kH);
        shadow.update(layer, state, input, nullptr, renderer, kW, kH);
        studio.update(layer, registry, state, input, nullptr, &skills, kW, kH);
        // The camera panel's scene references are the empty registry and two zero values.
        camera.update(layer, state, input, nullptr, CameraTuningSceneRefs{&registry, 0, 0}, kW, kH);
    }

    // Members are constructed in declaration order. The renderer is built in the initializer list
    // before the constructor body touches the layer and input.
    systems::UITextSystem layer;
    ecs::Registry registry;
    quoravel::GameplayState state;
    platform::InputState input;
    renderer::ForwardRenderer renderer;
    systems::EnvironmentSystem environmentSystem;
    quoravel::combat::SkillRegistry skills;
    EnvTuningPanel environment;
    ShadowDebugPanel shadow;
    WingsTuningPanel wings;
    ParticleGlowTuningPanel glow;
    CameraTuningPanel camera;
    CharacterDebugStudioModal studio;
};

// The closed run records no quad counter; its cost is only the seven open checks and the two
// clears.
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
    // Reports the last frame's quad count with every panel drawn, four vertices per quad.
    s.counters["quads"] = static_cast<double>(frame.layer.vertices.size() / 4);
}
BENCHMARK(BM_DeveloperPanelsAllOpen);

} // namespace

