#pragma once

// A row cursor for the developer panels: built on the stack each frame, filled in field by field, then
// rows are called from top to bottom; each row draws at `x` across `width` and moves `cursorY` down.
// A row is visible only when it lies wholly within [clipTop, clipBottom]; an invisible row draws and
// registers nothing but still advances, and a slider still takes its id, so slider ids stay the same
// whatever the scroll position. Game thread only.

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <string_view>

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

struct DebugForm {
    UITextSystem* ui = nullptr;                  // null: nothing drawn
    quoravel::GameplayState* state = nullptr;    // hit list, press edge, pointer-taken flag
    const platform::InputState* input = nullptr; // this frame's pointer
    platform::Window* window = nullptr;          // for the owner's clipboard actions; rows ignore it
    int* activeSlider = nullptr;                 // the owner's held-slider id, -1 when none
    float x = 0.0f;
    float width = 0.0f;
    // Where the rows began: the owner's content height is cursorY - startY after the last row.
    float startY = 0.0f;
    // The default range shows every row.
    float clipTop = -FLT_MAX;
    float clipBottom = FLT_MAX;
    float cursorY = 0.0f;
    int nextSliderId = 0; // the owner resets it to 0 every frame
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;

    // 8 px gap, then a 26 px row with the text in the heading colour.
    void heading(std::string_view text);
    // An 18 px row of read-only text.
    void readout(std::string_view text);
    // A 30 px row holding a drawFloatSlider across the form; returns whether the value changed.
    bool slider(const char* label, float& value, float min, float max);
    // Three slider rows on v.x, v.y and v.z with the same range.
    void vec3Sliders(const char* const labels[3], core::Vec3& v, float min, float max);
    // A 30 px row of `count` equal 24 px segments 4 px apart; the one equal to `selected` is
    // underlined. Returns the clicked index or -1; the caller applies it.
    int segmented(const char* const* labels, int count, int selected);
    // A 24 px button at (buttonX, cursorY), text 13; no visibility test and cursorY stays put, so a
    // caller can place several on one row and advance itself.
    bool drawButtonAt(const std::string& label, float buttonX, float buttonWidth);

    bool rowVisible(float top, float height) const;
};

} // namespace vendrel::systems::hud
