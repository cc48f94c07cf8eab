#pragma once

// The shadow debug panel: its own copy of the renderer's shadow settings, edited with three toggles
// and nine sliders, an estimate of what they do on flat ground, and a push of the whole copy into the
// renderer on every change. Game thread only, inside the HUD frame.

#include "engine/platform/InputState.h"
#include "engine/renderer/RendererSettings.h"
#include "game/hud/ModalFrames.h"

#include <cstdint>
#include <string>

namespace vendrel::platform {
class Window;
}
namespace vendrel::renderer {
class ForwardRenderer;
}
namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

// What the current settings and the live sun do on flat ground.
struct ShadowDiagnostics {
    float elevationDegrees = 0.0f;
    float shadowLengthPerMetre = 0.0f;
    float texelMetres = 0.0f;
    float ambientToDirect = 0.0f;
    float contrastPercent = 0.0f;
    float groundDepthDrop = 0.0f;
    float groundBias = 0.0f;
    bool sunBelowHorizon = false;
    bool acneRisk = false;
};

ShadowDiagnostics computeShadowDiagnostics(const renderer::ShadowSettings& settings);

// The settings as source-code assignment lines (the clipboard text of "Copy thong so").
std::string formatShadowSettingsCopyText(const renderer::ShadowSettings& settings);

class ShadowDebugPanel {
public:
    bool open = false;
    int activeSlider = -1;
    DraggablePanelFrame frame{-1.0f, -1.0f}; // x below 0 until first placed
    renderer::ShadowSettings settings;

    void update(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                platform::Window* window, renderer::ForwardRenderer& renderer, uint32_t screenWidth,
                uint32_t screenHeight);
    // Copy and Reset Default; true when Reset Default was clicked.
    bool drawFooterButtons(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                           platform::Window* window, float x, float y, uint32_t screenWidth, uint32_t screenHeight);
};

} // namespace vendrel::systems::hud
