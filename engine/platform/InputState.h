#pragma once

#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vendrel::platform {

// Key codes in InputState::keys. Printable keys use their unshifted character in lower case
// (letters, digits, space, punctuation); the rest of the table is below. 246 is never produced.
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyShift = 244;
inline constexpr int kKeyCtrl = 245;
inline constexpr int kKeyUp = 247;
inline constexpr int kKeyDown = 248;
inline constexpr int kKeyLeft = 249;
inline constexpr int kKeyRight = 250;

// Modifier bits of a KeyPress.
inline constexpr uint8_t kModifierShift = 1;
inline constexpr uint8_t kModifierCtrl = 2;

// One key going down, with the modifiers that were held at that moment.
struct KeyPress {
    uint8_t code = 0;
    uint8_t modifiers = 0;
};
inline constexpr size_t kMaxKeyPressesPerFrame = 32;

// The per-frame input snapshot. Rebuilt by Window::update and unchanged between two calls.
// Positions and motion are in logical pixels.
struct InputState {
    // 1 while held; a key pressed and released within one frame reads 1 for that frame.
    uint8_t keys[256] = {};
    // Times the key went down during the frame, auto-repeats not counted (at most 255): on a slow frame
    // two presses land in one snapshot, where `keys` shows only one.
    uint8_t keyPresses[256] = {};
    // The frame's key presses in order, auto-repeats not counted. A shortcut reads its modifiers here:
    // on a slow frame the modifier is often up again before the frame reads `keys`. Presses past
    // kMaxKeyPressesPerFrame in one frame are left out of this list only.
    KeyPress keyPressEvents[kMaxKeyPressesPerFrame] = {};
    uint8_t keyPressEventCount = 0;
    // Held at the end of the frame, or pressed at least once during it.
    bool mouseLeftDown = false;
    bool mouseRightDown = false;
    bool mouseMiddleDown = false;
    // From the top-left corner of the client area, Y downwards; frozen while the cursor is locked.
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    // Motion during the frame; X rightwards, Y positive upwards.
    float mouseDeltaX = 0.0f;
    float mouseDeltaY = 0.0f;
    // 0.12 per vertical wheel notch, positive away from the user.
    float wheelZoom = 0.0f;
    // Zoom of the frame; on the desktop always equal to wheelZoom.
    float zoomDelta = 0.0f;
    // Middle-button drag (Y downwards) plus -24 per horizontal wheel notch on panX.
    float panX = 0.0f;
    float panY = 0.0f;
    // 48 logical pixels per vertical wheel notch.
    float wheelScroll = 0.0f;
    // Analogue movement; the desktop never sets it.
    core::Vec2 moveAxis;
    // UTF-8 text typed during the frame; only while text input is active.
    std::string typedText;
    // Edit keys pressed during the frame; only while text input is active.
    bool backspacePressed = false;
    bool enterPressed = false;
    bool escapePressed = false;
    bool tabPressed = false;
    bool shiftTabPressed = false;
    // Camera look motion of touch platforms; zero on the desktop, cleared on every publish.
    float lookDeltaX = 0.0f;
    float lookDeltaY = 0.0f;
};

} // namespace vendrel::platform
