#pragma once

// Free widgets of the developer panels, placed by hand: the float slider, the flat button and the
// round close button. Immediate mode: nothing is kept between frames except what the caller owns
// (the held-slider id). Pointer tests include the edges. A null layer draws nothing, a null input
// sees no pointer and a null state registers no hit and reports no click; the rest still runs.
// Game thread only.

#include "engine/platform/InputState.h"

#include <cstdint>
#include <cstddef>
#include <string>

namespace vendrel::platform {
class Window;
}
namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

// A horizontal slider whose track is (x, y, width, height), grabbed within 6 px above and below it.
// The button held over it takes `activeSlider` when no other slider holds it (no press edge needed);
// while held, the value follows the pointer even past the track's ends and is pinned to [min, max]:
// value = min + clamp((mouseX - x) / width, 0, 1) * (max - min). Button up releases it. Returns true
// when the value changed this frame (NaN before or after counts as a change). A drag over a
// non-finite range, a track without width or a non-finite pointer x leaves the value alone.
// The label reads "<label>: <value with 3 decimals>", cut to 63 bytes.
bool drawFloatSlider(UITextSystem* ui, quoravel::GameplayState* state, const platform::InputState* input,
                     int& activeSlider, int sliderId, const char* label, float min, float max, float x, float y,
                     float width, float height, uint32_t screenWidth, uint32_t screenHeight, float& value);

// A flat button with a gold strip along its top; true on a press edge over it. `window` is unused and
// kept for the panels' uniform call shape.
bool drawDebugPanelButton(UITextSystem* ui, quoravel::GameplayState* state, const platform::InputState* input,
                          platform::Window* window, const std::string& label, float x, float y, float width,
                          float height, uint32_t screenWidth, uint32_t screenHeight, float textSize);

// The HUD's round close button, 20 px, 8 px in from the panel's top-right corner; true on a press
// edge within 13 px of its centre. The caller clears its own open flag.
bool drawDebugPanelCloseButton(UITextSystem* ui, quoravel::GameplayState* state, const platform::InputState* input,
                               float panelX, float panelY, float panelWidth, uint32_t screenWidth,
                               uint32_t screenHeight);

namespace detail {

// clamp((value - min) / (max - min), 0, 1), with 0 where the ratio is NaN (NaN value, empty range).
float debugFillFraction(float value, float min, float max);

// printf into `out` (`outSize` bytes, the terminator included), cut at a UTF-8 character boundary when
// it overflows; returns the text's length (0 for outSize 0 or a format error). The widgets format into
// stack buffers so an idle frame allocates nothing.
size_t debugFormatBounded(char* out, size_t outSize, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Face, top strip and label shared by buttons and segments.
void drawDebugButtonFace(UITextSystem* ui, float x, float y, float width, float height, bool hovered,
                         const char* label, float labelX, float labelBaseline, float textSize,
                         uint32_t screenWidth, uint32_t screenHeight);

} // namespace detail

} // namespace vendrel::systems::hud
