/*
 * Draws one labelled tuning slider and moves a debug panel by its header strip, both driven from
 * the frame's InputState. Slider rows of a panel share one held id: a press over a track while it
 * is -1 takes it for that row, later frames move only that row's value, and the owner resets it to
 * -1 on release. The header drag keeps the owner's latch of last frame's button, so only a fresh
 * press grabs.
 */
#include "game/devtools/TuningSliderRow.h"

#include "engine/systems/UITextSystem.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/devtools/DebugWidgetState.h"
#include "game/state/GameplayState.h"

#include <algorithm>

namespace vendrel::systems::hud {

void drawTuningSliderRow(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                         const char* label, float x, float& y, uint32_t screenWidth, uint32_t screenHeight,
                         float& value, float min, float max, int id, int& heldId, const TuningSliderColours& colours)
{
    constexpr float kTrackOffset = 90.0f;
    constexpr float kTrackWidth = 150.0f;
    constexpr float kTrackHeight = 16.0f;
    // Drawing is skipped without a text batch or a screen size, but the pointer handling below
    // still runs.
    if (ui.batchEntity != 0 && screenWidth != 0 && screenHeight != 0) {
        ui.drawText(label, x, y, 16.0f, colours.label, screenWidth, screenHeight);
        ui.drawRect(x + kTrackOffset, y, kTrackWidth, kTrackHeight, colours.track, screenWidth, screenHeight, 1.0f,
                    false, 6.0f);
        ui.drawRect(x + kTrackOffset, y, kTrackWidth * detail::debugFillFraction(value, min, max), kTrackHeight,
                    colours.fill, screenWidth, screenHeight, 1.0f, false, 6.0f);
        char text[32];
        detail::debugFormatBounded(text, sizeof text, "%.3f", static_cast<double>(value));
        ui.drawText(text, x + 250.0f, y, 16.0f, colours.value, screenWidth, screenHeight);
    }
    const bool over = input.mouseX >= x + kTrackOffset && input.mouseX <= x + kTrackOffset + kTrackWidth &&
                      input.mouseY >= y && input.mouseY <= y + kTrackHeight;
    bool update = false;
    if (input.mouseLeftDown) {
        if (over && heldId == -1) {
            heldId = id; // the press only takes the row; the value follows from the next frame
        } else {
            update = heldId == id;
        }
    }
    if (update) {
        // Maps the pointer onto the track, e.g. min -2, max 3, pointer 120 px into the 150 px
        // track: 0.8, so -2 + 0.8 × 5 = 2.0; beyond either end the fraction is pinned to 0 or 1.
        value = min + std::clamp((input.mouseX - (x + kTrackOffset)) / kTrackWidth, 0.0f, 1.0f) * (max - min);
        detail::debugTakePointer(&state);
    }
    y += 30.0f;
}

void dragTuningPanelHeader(quoravel::GameplayState& state, const platform::InputState& input, core::Vec2& position,
                           uint8_t& dragging, core::Vec2& grabOffset, bool& previousDown, float width)
{
    const bool overHeader = input.mouseX >= position.x && input.mouseX <= position.x + width &&
                            input.mouseY >= position.y && input.mouseY <= position.y + 30.0f;
    if (input.mouseLeftDown && !previousDown && overHeader) {
        dragging = 1;
        // Keeping where on the header the press landed moves the panel with the pointer without a
        // jump: panel at (100, 50), press at (130, 60), offset (30, 10); pointer at (200, 80) puts
        // it at (170, 70).
        grabOffset = core::Vec2{input.mouseX - position.x, input.mouseY - position.y};
        detail::debugTakePointer(&state);
    }
    if (!input.mouseLeftDown) {
        dragging = 0;
    }
    if (dragging) {
        position = core::Vec2{input.mouseX - grabOffset.x, input.mouseY - grabOffset.y};
    }
    previousDown = input.mouseLeftDown;
}

} // namespace vendrel::systems::hud
