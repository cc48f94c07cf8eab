/*
 * Implements the shared form widgets: UTF-8 backspace, Tab focus cycling, bound text fields and
 * centred panel texts. Each call reads input and panel geometry from an AuthScreenFrame and draws
 * into its layer in the same call. Focus changes and typed text therefore take effect on the frame
 * they arrive. Fields write straight into the strings and flags their binding points at.
 */
#include "game/auth/AuthScreenWidgets.h"

#include "engine/systems/UiTextLayout.h"
#include "game/auth/AuthWidgets.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"

namespace vendrel::systems::hud::auth {

void removeLastUtf8Character(std::string& text)
{
    // Walks back from the end. For "aé" (bytes 61 C3 A9) the loop passes A9, stops at the lead
    // byte C3 and leaves "a".
    size_t cut = text.size();
    while (cut > 0) {
        --cut;
        if ((static_cast<unsigned char>(text[cut]) & 0xC0u) != 0x80u) {
            break;
        }
    }
    text.resize(cut);
}

void cycleAuthFieldFocus(std::span<bool* const> focusFlags, const platform::InputState& input)
{
    if (!input.tabPressed && !input.shiftTabPressed) {
        return;
    }
    const size_t count = focusFlags.size();
    for (size_t i = 0; i < count; ++i) {
        if (*focusFlags[i]) {
            // Adding count - 1 instead of subtracting 1 avoids unsigned wrap. With 3 fields and
            // focus on field 0, Shift+Tab gives (0 + 2) % 3 = 2.
            const size_t next = input.shiftTabPressed ? (i + count - 1) % count : (i + 1) % count;
            *focusFlags[i] = false;
            *focusFlags[next] = true;
            // Returning at once stops the loop from reaching the newly focused field and moving
            // focus a second time.
            return;
        }
    }
}

void handleAuthField(const AuthScreenFrame& frame, const AuthFieldBinding& field)
{
    const float x = frame.fieldX();
    const float y = frame.y(field.designY);
    const float w = frame.fieldWidth();
    const float h = frame.size(48.0f);
    // Each field handled on a click frame resets its own focus, so a click outside every field
    // leaves none focused.
    if (frame.clicked) {
        *field.focused = frame.pointerIn(x, y, w, h);
    }
    if (*field.focused) {
        // Typed text is appended before Backspace is applied, so a frame that has both removes the
        // last character just typed.
        field.text->append(frame.input.typedText);
        if (frame.input.backspacePressed) {
            removeLastUtf8Character(*field.text);
        }
    }
    drawAuthTextField(frame.layer, x, y, w, *field.text, *field.focused, field.masked,
                      quoravel::i18n::get(field.placeholder), frame.time, frame.width, frame.height, h,
                      frame.size(20.0f));
    if (field.error != nullptr && !field.error->empty()) {
        // The error sits 52 design units below the field's top, just under its 48-unit height.
        drawOutlinedText(frame.layer, *field.error, x, frame.y(field.designY + 52.0f), frame.size(17.0f),
                         kAuthPanelErrorTextColor, frame.width, frame.height, 1.0f);
    }
}

void drawAuthPanelTextCentred(const AuthScreenFrame& frame, const std::string& text, float designY, float designSize,
                              const core::Vec3& colour)
{
    const float size = frame.size(designSize);
    const float width = measureUiTextWidth(frame.layer.atlas, text, size);
    // Centring uses the width measured at the scaled size, so the text stays centred at any panel
    // scale.
    drawOutlinedText(frame.layer, text, frame.panel.x + (frame.panel.width - width) / 2.0f, frame.y(designY), size,
                     colour, frame.width, frame.height, 1.0f);
}

bool drawAuthPanelLink(const AuthScreenFrame& frame, const std::string& text, float designY, float designSize)
{
    const float size = frame.size(designSize);
    const float width = measureUiTextWidth(frame.layer.atlas, text, size);
    const float x = frame.panel.x + (frame.panel.width - width) / 2.0f;
    const float band = frame.size(24.0f);
    // The hit box spans `band` above and below the baseline, 48 design units in all. Hover is
    // tested before drawing, so the colour follows this frame's pointer.
    const bool hovered = frame.pointerIn(x, frame.y(designY) - band, width, 2.0f * band);
    drawOutlinedText(frame.layer, text, x, frame.y(designY), size, hovered ? kChartGoldLeaf : kAuthWhite,
                     frame.width, frame.height, 1.0f);
    return hovered;
}

} // namespace vendrel::systems::hud::auth
