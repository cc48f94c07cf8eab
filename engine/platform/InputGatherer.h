#pragma once

#include "engine/platform/InputState.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vendrel::platform {

// Edit keys that text fields read as flags while text input is active.
enum class EditKey : uint8_t { None, Backspace, Enter, Escape, Tab };

// One key event after the window system's key has been translated.
struct KeyEvent {
    int code = -1;             // InputState key code, or -1 for a key that is not recorded
    EditKey edit = EditKey::None;
    bool shiftHeld = false;
    bool repeat = false;       // the window system's auto-repeat of a held key
    bool ctrlHeld = false;     // as the window system saw the modifiers at this event
};

// Turns the window system's events, already translated, into one InputState per frame, and keeps
// the cursor-lock state machine. Knows nothing of the window system: the window feeds it events
// between beginUpdate and publish, and applies the lock through `applyCursorLock`.
//
// Key states and the pointer position go into the snapshot at once; everything else is gathered and
// published together.
class InputGatherer {
public:
    static constexpr int kButtonLeft = 0;
    static constexpr int kButtonRight = 1;
    static constexpr int kButtonMiddle = 2;

    const InputState& snapshot() const { return state; }

    // Ends the taps of the previous frame; call before pumping events.
    void beginUpdate();
    // Publishes the gathered input into the snapshot; call after pumping events.
    void publish();

    void keyDown(const KeyEvent& key);
    void keyUp(int code);
    // UTF-8 text from the window system; control characters are dropped. Ignored unless text input
    // is active.
    void typedText(std::string_view utf8);
    void mouseButton(int index, bool down);
    // Pointer position in client pixels; ignored while the cursor is locked.
    void pointerMoved(int x, int y);
    // Relative motion in pixels; counted only while the cursor is locked.
    void rawMotion(float dx, float dy);
    // Wheel notches; vertical positive away from the user, horizontal positive to the right.
    void wheel(float verticalNotches, float horizontalNotches);
    void focusChanged(bool gained);

    void setCursorLocked(bool locked);
    void setTextInputActive(bool active) { textInputActive = active; }
    void setDpiScale(float scale) { dpiScale = scale; }

    bool isCursorLocked() const { return cursorLocked; }
    bool isCursorLockRequested() const { return cursorLockRequested; }
    bool isFocused() const { return focused; }
    bool isTextInputActive() const { return textInputActive; }
    bool anyButtonHeld() const { return buttonHeld[0] || buttonHeld[1] || buttonHeld[2]; }

    // Called with the new state whenever the lock is applied or released.
    std::function<void(bool locked)> applyCursorLock;

private:
    using KeyBits = std::array<uint32_t, 8>;
    static bool testBit(const KeyBits& bits, int code) { return (bits[code >> 5] >> (code & 31)) & 1u; }
    static void setBit(KeyBits& bits, int code) { bits[code >> 5] |= 1u << (code & 31); }
    static void clearBit(KeyBits& bits, int code) { bits[code >> 5] &= ~(1u << (code & 31)); }

    static uint8_t modifierBit(int code);
    void recordKeyDown(const KeyEvent& key);
    void applyLock(bool locked);
    void addMotion(float dx, float dy);

    InputState state;
    std::string pendingText;
    bool pendingBackspace = false;
    bool pendingEnter = false;
    bool pendingEscape = false;
    bool pendingTab = false;
    bool pendingShiftTab = false;
    bool buttonHeld[3] = {};
    bool buttonPressedSinceUpdate[3] = {};
    core::Vec2 pendingMouseDelta;
    core::Vec2 pendingPan;
    core::Vec2 pendingWheel; // x: zoom, y: scroll
    uint8_t modifiersHeld = 0; // kModifier* bits of the modifier keys down now
    KeyBits keysPressedSinceUpdate = {};
    KeyBits keysReleasedSinceUpdate = {};
    float dpiScale = 1.0f;
    int lastCursorX = 0;
    int lastCursorY = 0;
    bool hasLastCursor = false;
    bool middleButtonHeldForPan = false;
    bool focused = false;
    bool cursorLockRequested = true;
    bool cursorLocked = false;
    bool textInputActive = false;
};

} // namespace vendrel::platform
