#pragma once

// The two widgets of the login, registration and server-selection screens. They read the raw input
// snapshot and hit-test inclusively (all four edges inside). Texts arrive localised from the caller.

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"

#include <cstdint>
#include <string>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

// A rounded button with a white outlined label centred on it. Returns whether the pointer is over it
// (and then publishes its hover id); the caller decides what a click does.
bool drawAuthButton(UITextSystem& layer, float x, float y, float w, float h, const std::string& label,
                    float textSize, const platform::InputState& input, uint32_t screenWidth, uint32_t screenHeight,
                    const core::Vec3& idleColour, const core::Vec3& hoverColour);

// A text field: frame, body and the text (one "*" per byte when masked). Focused: a caret "|" blinking
// once a second; unfocused and empty: the placeholder. No clipping or scrolling.
void drawAuthTextField(UITextSystem& layer, float x, float y, float w, const std::string& text, bool focused,
                       bool masked, const std::string& placeholder, float timeSeconds, uint32_t screenWidth,
                       uint32_t screenHeight, float height, float textSize);

} // namespace vendrel::systems::hud
