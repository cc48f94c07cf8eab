/*
 * Draws the two auth-screen widgets into a UITextSystem layer: a button that hit-tests the raw
 * pointer and reports hover, and a text field that does its own masking, caret and placeholder.
 * Neither keeps state between frames; focus, text and clicks stay with the caller.
 */
#include "game/auth/AuthWidgets.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudHoverId.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"

#include <cmath>

namespace vendrel::systems::hud {

bool drawAuthButton(UITextSystem& layer, float x, float y, float w, float h, const std::string& label,
                    float textSize, const platform::InputState& input, uint32_t screenWidth, uint32_t screenHeight,
                    const core::Vec3& idleColour, const core::Vec3& hoverColour)
{
    // Inclusive on all four edges: with x = 100 and w = 50, a pointer at 150 still counts as over
    // the button.
    const bool hovered = x <= input.mouseX && input.mouseX <= x + w && y <= input.mouseY && input.mouseY <= y + h;
    if (hovered) {
        publishHoveredControlId(hudControlHoverId(x, y, w, h));
    }
    layer.drawRect(x, y, w, h, hovered ? hoverColour : idleColour, screenWidth, screenHeight, 1.0f, false, 6.0f, 0.0f);
    const float labelWidth = measureUiTextWidth(layer.atlas, label, textSize);
    // Centred by half the measured label width, with the text placed 0.35 × textSize below the
    // button's middle.
    drawOutlinedText(layer, label, x + w / 2.0f - labelWidth / 2.0f, y + h / 2.0f + 0.35f * textSize, textSize,
                     core::Vec3{1.0f, 1.0f, 1.0f}, screenWidth, screenHeight, 1.0f, 1.0f);
    return hovered;
}

void drawAuthTextField(UITextSystem& layer, float x, float y, float w, const std::string& text, bool focused,
                       bool masked, const std::string& placeholder, float timeSeconds, uint32_t screenWidth,
                       uint32_t screenHeight, float height, float textSize)
{
    // The frame is 1 px larger on every side and drawn first, so the body drawn over it leaves a 1
    // px rim in the focus colour.
    layer.drawRect(x - 1.0f, y - 1.0f, w + 2.0f, height + 2.0f,
                   focused ? kAuthTextFieldFocusedBorderColor : kAuthTextFieldUnfocusedBorderColor, screenWidth,
                   screenHeight, 1.0f, true, 6.0f, 0.0f);
    layer.drawRect(x, y, w, height, kChartPanelFill, screenWidth, screenHeight, 1.0f, false, 6.0f, 0.0f);

    // One '*' per byte, so a two-byte UTF-8 character shows as two stars.
    std::string shown = masked ? std::string(text.size(), '*') : text;
    if (focused) {
        // The caret shows in the first half of each second: at 3.2 s it is drawn, at 3.7 s it is
        // not.
        if (std::fmod(timeSeconds, 1.0f) < 0.5f) {
            shown += "|";
        }
    } else if (shown.empty()) {
        // A focused empty field shows only the caret, never the placeholder.
        shown = placeholder;
    }
    drawOutlinedText(layer, shown, x + 0.3f * height, y + 0.65f * height, textSize, core::Vec3{1.0f, 1.0f, 1.0f},
                     screenWidth, screenHeight, 1.0f, 1.0f);
}

} // namespace vendrel::systems::hud
