#pragma once

// The developer panel that edits the renderer's colour grade live: sixteen sliders over the four
// vectors, a button that copies them as source text and one that restores the defaults. Ctrl+L opens it
// (DeveloperPanelKeys.h); only its close button clears its open flag.

#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "engine/renderer/ColorGrade.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/systems/UITextSystem.h"
#include "game/hud/ModalFrames.h"
#include "game/state/GameplayState.h"

#include <cstddef>
#include <cstdint>

namespace vendrel::systems::hud {

// What the panel keeps between frames; HudSystem owns one.
struct ColorGradePanelState {
    uint8_t& open;
    int32_t& activeSlider;
    DraggablePanelFrame& frame;
    renderer::ColorGradeParams& params;
};

// The four vectors as four lines of "vendrel::core::Vec4(%.3ff, ...)", the first three ending in ",",
// written into `out` (cut to outSize - 1 bytes); returns the length written.
size_t formatColorGradeClipboardText(char* out, size_t outSize, const renderer::ColorGradeParams& params);

// Draws the panel; HudSystem calls it only while `panel.open` is set, and the close button clears that
// flag (the panel still finishes the frame). Sends the parameters to the renderer only in a frame in which
// a slider changed or Reset was pressed (Reset wins).
void drawColorGradePanel(UITextSystem& layer, ColorGradePanelState panel, quoravel::GameplayState& state,
                         const platform::InputState& input, platform::Window* window, renderer::ForwardRenderer& renderer,
                         uint32_t w, uint32_t h);

} // namespace vendrel::systems::hud
