#pragma once

// Pieces shared by the login, registration and server-selection screens: the panel-relative layout,
// the text fields bound to the flow state, and centred texts. Positions are design units from the
// panel's top-left corner, multiplied by the panel scale.

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"
#include "engine/systems/UITextSystem.h"
#include "game/auth/AuthSharedFrame.h"
#include "game/i18n/I18n.h"

#include <cstdint>
#include <span>
#include <string>

namespace vendrel::systems::hud::auth {

inline constexpr core::Vec3 kAuthPanelPrimaryButtonColor{0.55f, 0.4f, 0.12f};
inline constexpr core::Vec3 kAuthPanelPrimaryButtonHoverColor{0.7f, 0.52f, 0.18f};
inline constexpr core::Vec3 kAuthPanelErrorTextColor{0.95f, 0.35f, 0.3f};
inline constexpr core::Vec3 kAuthPanelInfoTextColor{0.4f, 0.85f, 0.5f};
inline constexpr core::Vec3 kAuthCheckboxCheckedColor{0.85f, 0.68f, 0.32f};
inline constexpr core::Vec3 kAuthCheckboxUncheckedBorderColor{0.4f, 0.38f, 0.32f};
inline constexpr core::Vec3 kAuthWhite{1.0f, 1.0f, 1.0f};

// Removes the last UTF-8 character: the bytes from the last one that is not a continuation byte
// (10xxxxxx) to the end. A text of continuation bytes only is emptied; an empty text stays empty.
void removeLastUtf8Character(std::string& text);

// One frame of one screen: where its panel is and what it draws with.
struct AuthScreenFrame {
    UITextSystem& layer;
    const platform::InputState& input;
    bool clicked = false;
    float time = 0.0f;
    uint32_t width = 0;
    uint32_t height = 0;
    AuthPanelFrame panel;

    float x(float designX) const { return panel.x + designX * panel.scale; }
    float y(float designY) const { return panel.y + designY * panel.scale; }
    float size(float design) const { return design * panel.scale; }
    // Field x and width: 24 in from both panel sides.
    float fieldX() const { return x(24.0f); }
    float fieldWidth() const { return panel.width - size(48.0f); }
    bool pointerIn(float px, float py, float w, float h) const
    {
        return input.mouseX >= px && input.mouseX <= px + w && input.mouseY >= py && input.mouseY <= py + h;
    }
};

// A text field bound to one string and one focus flag of the flow state.
struct AuthFieldBinding {
    std::string* text = nullptr;
    bool* focused = nullptr;
    const std::string* error = nullptr;
    quoravel::i18n::StringKey placeholder{0};
    float designY = 0.0f;
    bool masked = false;
};

// Tab / Shift+Tab: the first focused field (screen order) hands focus to the next one (Shift+Tab, which
// wins, to the previous one), wrapping. Nothing while no field is focused.
void cycleAuthFieldFocus(std::span<bool* const> focusFlags, const platform::InputState& input);

// Focus on a click (inside: focused, outside: not), typing and Backspace while focused, then the
// field and its error text. The text is never logged or kept anywhere else.
void handleAuthField(const AuthScreenFrame& frame, const AuthFieldBinding& field);

// Outlined text centred on the panel with its baseline at design y.
void drawAuthPanelTextCentred(const AuthScreenFrame& frame, const std::string& text, float designY, float designSize,
                              const core::Vec3& colour);

// A link text centred on the panel, hovered while the pointer is within its width and 24 design units
// above or below its baseline; drawn gold when hovered. Returns the hover.
bool drawAuthPanelLink(const AuthScreenFrame& frame, const std::string& text, float designY, float designSize);

} // namespace vendrel::systems::hud::auth
