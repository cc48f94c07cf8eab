/*
 * Implements the hand-placed developer widgets on top of a few shared helpers. Each widget runs
 * its pointer test, draws through the text layer when one is given, registers its rectangle
 * through debugRegisterHit, and reports a click only on a press edge, after which it calls
 * debugTakePointer. Only the slider carries state across frames, through the caller's activeSlider
 * id, which it claims, follows and releases based on whether the button is held.
 * debugFormatBounded and debugFillFraction turn values into label text and fill widths without
 * allocating.
 */
#include "game/devtools/DebugPanelWidgets.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/HudCloseButton.h"
#include "engine/systems/hud/HudPalette.h"
#include "game/devtools/DebugWidgetPalette.h"
#include "game/devtools/DebugWidgetState.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace vendrel::systems::hud {

namespace detail {

// Example: 5 in [0, 10] gives 0.5 and 15 gives 1; an empty range gives 0 for a value at its bound
// (0/0 is NaN) and 1 for a value above it, since +inf clamps to 1.
float debugFillFraction(float value, float min, float max)
{
    const float ratio = (value - min) / (max - min);
    if (std::isnan(ratio)) {
        return 0.0f;
    }
    return std::clamp(ratio, 0.0f, 1.0f);
}

size_t debugFormatBounded(char* out, size_t outSize, const char* format, ...)
{
    if (out == nullptr || outSize == 0) {
        return 0;
    }
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text would have had, so a result of outSize or more
    // means the output was cut to outSize - 1 bytes.
    const int written = std::vsnprintf(out, outSize, format, args);
    va_end(args);
    if (written < 0) {
        out[0] = '\0';
        return 0;
    }
    size_t length = static_cast<size_t>(written);
    if (length < outSize) {
        return length;
    }
    // The cut may have split a multi-byte character: drop its leading bytes so the layer never sees a
    // broken sequence.
    length = outSize - 1;
    size_t start = length;
    // Steps back over trailing continuation bytes (10xxxxxx) to the byte that may start the last
    // character. Example: an 8-byte buffer given "abcdef" plus a two-byte character keeps only
    // that character's lead byte at index 6; the lead needs 2 bytes but only 1 fits, so the text
    // is cut to length 6.
    while (start > 0 && (static_cast<unsigned char>(out[start - 1]) & 0xC0u) == 0x80u) {
        --start;
    }
    if (start > 0) {
        const unsigned char lead = static_cast<unsigned char>(out[start - 1]);
        const size_t need = lead >= 0xF0u ? 4 : lead >= 0xE0u ? 3 : lead >= 0xC0u ? 2 : 1;
        // A byte below 0xC0 or a complete final sequence leaves the text exactly as vsnprintf cut
        // it.
        if (lead >= 0xC0u && length - (start - 1) < need) {
            length = start - 1;
            out[length] = '\0';
        }
    }
    return length;
}

void drawDebugButtonFace(UITextSystem* ui, float x, float y, float width, float height, bool hovered,
                         const char* label, float labelX, float labelBaseline, float textSize,
                         uint32_t screenWidth, uint32_t screenHeight)
{
    if (ui == nullptr) {
        return;
    }
    ui->drawRect(x, y, width, height, hovered ? kDebugButtonFaceHovered : kDebugButtonFace, screenWidth,
                 screenHeight, 1.0f, true, kDebugCornerRadius, 0.0f);
    ui->drawRect(x, y, width, 2.0f, kChartGoldLeaf, screenWidth, screenHeight, 1.0f, true, kDebugCornerRadius, 0.0f);
    ui->drawText(label != nullptr ? label : "", labelX, labelBaseline, textSize, kDebugButtonLabel, screenWidth,
                 screenHeight, 1.0f);
}

} // namespace detail

bool drawFloatSlider(UITextSystem* ui, quoravel::GameplayState* state, const platform::InputState* input,
                     int& activeSlider, int sliderId, const char* label, float min, float max, float x, float y,
                     float width, float height, uint32_t screenWidth, uint32_t screenHeight, float& value)
{
    const bool down = detail::debugButtonDown(input);
    // The grab zone reaches 6 px above and below the track, so a 10 px track can be grabbed over
    // 22 px.
    const bool inGrabZone = detail::debugPointerOver(input, x, y - 6.0f, width, height + 12.0f);

    bool follow = false;
    if (down) {
        if (inGrabZone) {
            // No press edge needed: a button already held that slides onto a free slider takes it.
            if (activeSlider == -1 || activeSlider == sliderId) {
                activeSlider = sliderId;
                follow = true;
            }
        } else if (activeSlider == sliderId) {
            follow = true;
        }
    } else if (activeSlider == sliderId) {
        activeSlider = -1;
    }

    bool changed = false;
    if (follow) {
        detail::debugTakePointer(state);
        // t is not clamped before the check, so a pointer past either end still gives a finite t
        // that the clamp below pins; the t from a zero width is screened out by the width test.
        const float t = (input->mouseX - x) / width;
        const bool usable = width > 0.0f && std::isfinite(width) && !std::isnan(t) && std::isfinite(min) &&
                            std::isfinite(max);
        if (usable) {
            const float next = min + std::clamp(t, 0.0f, 1.0f) * (max - min);
            // NaN never equals itself, so a NaN on either side counts as a change instead of being
            // hidden by the comparison.
            changed = next != value || std::isnan(next) || std::isnan(value);
            value = next;
        }
    }

    if (ui != nullptr) {
        ui->drawRect(x, y, width, height, kDebugSliderTrack, screenWidth, screenHeight, 1.0f, false,
                     kDebugCornerRadius, 0.0f);
        // Drawn after the update, so the fill and the label show this frame's value.
        ui->drawRect(x, y, width * detail::debugFillFraction(value, min, max), height, kDebugAccent, screenWidth,
                     screenHeight, 1.0f, false, kDebugCornerRadius, 0.0f);
        char text[64];
        const size_t length = detail::debugFormatBounded(text, sizeof text, "%s: %.3f", label != nullptr ? label : "",
                                                         static_cast<double>(value));
        ui->drawText(std::string_view(text, length), x, y - 3.0f, 14.0f, kDebugSliderLabel, screenWidth, screenHeight, 1.0f);
    }
    // The track rectangle is registered every frame, whether or not the pointer is over it.
    detail::debugRegisterHit(state, x, y, width, height);
    return changed;
}

bool drawDebugPanelButton(UITextSystem* ui, quoravel::GameplayState* state, const platform::InputState* input,
                          platform::Window* /*window*/, const std::string& label, float x, float y, float width,
                          float height, uint32_t screenWidth, uint32_t screenHeight, float textSize)
{
    const bool hovered = detail::debugPointerOver(input, x, y, width, height);
    detail::drawDebugButtonFace(ui, x, y, width, height, hovered, label.c_str(), x + 8.0f,
                                y + height / 2.0f - 0.35f * textSize, textSize, screenWidth, screenHeight);
    detail::debugRegisterHit(state, x, y, width, height);
    const bool clicked = hovered && detail::debugPressEdge(state, input);
    if (clicked) {
        detail::debugTakePointer(state);
    }
    return clicked;
}

bool drawDebugPanelCloseButton(UITextSystem* ui, quoravel::GameplayState* state, const platform::InputState* input,
                               float panelX, float panelY, float panelWidth, uint32_t screenWidth,
                               uint32_t screenHeight)
{
    constexpr float kSize = 20.0f;
    constexpr float kMargin = 8.0f;
    constexpr float kHoverRadiusSquared = 13.0f * 13.0f;
    // Example: a 500 px panel at x = 100 puts the button's left edge at 572 and its centre at
    // (582, panelY + 18).
    const float left = panelX + panelWidth - kSize - kMargin;
    const float top = panelY + kMargin;
    const float cx = left + kSize / 2.0f;
    const float cy = top + kSize / 2.0f;

    bool hovered = false;
    if (input != nullptr && std::isfinite(input->mouseX) && std::isfinite(input->mouseY)) {
        const float dx = input->mouseX - cx;
        const float dy = input->mouseY - cy;
        // The hover test is a 13 px circle around the centre, wider than the 20 px square
        // registered as the hit area.
        hovered = dx * dx + dy * dy <= kHoverRadiusSquared;
    }
    if (ui != nullptr) {
        drawHudCloseButton(*ui, HudCloseButtonDisc{cx, cy, kSize}, hovered, screenWidth, screenHeight);
    }
    detail::debugRegisterHit(state, left, top, kSize, kSize);
    const bool clicked = hovered && detail::debugPressEdge(state, input);
    if (clicked) {
        detail::debugTakePointer(state);
    }
    return clicked;
}

} // namespace vendrel::systems::hud
