/*
 * Collects translated window events and publishes them as one InputState per frame. A frame calls
 * beginUpdate, then the event handlers, then publish. beginUpdate finishes releases of keys tapped
 * within the previous frame. The handlers write key states and the pointer position straight into
 * the snapshot while accumulating text, edit flags, buttons, motion, pan and wheel, which publish
 * moves over and resets. Focus and the lock request together decide whether the cursor lock is
 * applied.
 */
#include "engine/platform/InputGatherer.h"

#include <algorithm>
#include <iterator>

namespace vendrel::platform {

namespace {

// Codes outside 0..255 would index past keys and the bit arrays, so they are dropped.
bool validCode(int code) { return code >= 0 && code < 256; }

// While typing, only modifiers and arrows reach the key table, so letters typed into a field leave
// keys untouched.
bool recordedWhileTyping(int code)
{
    return code == kKeyShift || code == kKeyCtrl || (code >= kKeyUp && code <= kKeyRight);
}

} // namespace

void InputGatherer::beginUpdate()
{
    for (int code = 0; code < 256; ++code) {
        // A key that went down and up within the last frame was kept at 1 for that frame; it is
        // cleared now.
        if (testBit(keysReleasedSinceUpdate, code)) {
            state.keys[code] = 0;
        }
    }
    keysPressedSinceUpdate = {};
    keysReleasedSinceUpdate = {};
    // keys itself is not cleared: a held key stays 1 across frames until keyUp.
    std::fill(std::begin(state.keyPresses), std::end(state.keyPresses), uint8_t{0});
    state.keyPressEventCount = 0;
}

void InputGatherer::publish()
{
    // Swapping keeps both strings' capacity, so a warm frame allocates nothing.
    state.typedText.swap(pendingText);
    pendingText.clear();

    state.backspacePressed = pendingBackspace;
    state.enterPressed = pendingEnter;
    state.escapePressed = pendingEscape;
    state.tabPressed = pendingTab;
    state.shiftTabPressed = pendingShiftTab;
    pendingBackspace = pendingEnter = pendingEscape = pendingTab = pendingShiftTab = false;

    // A click pressed and released within one frame still reads as down for that frame.
    state.mouseLeftDown = buttonHeld[kButtonLeft] || buttonPressedSinceUpdate[kButtonLeft];
    state.mouseRightDown = buttonHeld[kButtonRight] || buttonPressedSinceUpdate[kButtonRight];
    state.mouseMiddleDown = buttonHeld[kButtonMiddle] || buttonPressedSinceUpdate[kButtonMiddle];
    buttonPressedSinceUpdate[0] = buttonPressedSinceUpdate[1] = buttonPressedSinceUpdate[2] = false;

    state.mouseDeltaX = pendingMouseDelta.x;
    state.mouseDeltaY = pendingMouseDelta.y;
    // The same vertical wheel total feeds both zoom fields.
    state.wheelZoom = pendingWheel.x;
    state.zoomDelta = pendingWheel.x;
    state.wheelScroll = pendingWheel.y;
    state.panX = pendingPan.x;
    state.panY = pendingPan.y;
    state.lookDeltaX = 0.0f;
    state.lookDeltaY = 0.0f;
    pendingMouseDelta = {};
    pendingPan = {};
    pendingWheel = {};
}

uint8_t InputGatherer::modifierBit(int code)
{
    return code == kKeyShift ? kModifierShift : code == kKeyCtrl ? kModifierCtrl : uint8_t{0};
}

void InputGatherer::recordKeyDown(const KeyEvent& key)
{
    const int code = key.code;
    state.keys[code] = 1;
    modifiersHeld |= modifierBit(code);
    if (!key.repeat) {
        // Saturates at 255 instead of wrapping to 0.
        if (state.keyPresses[code] < 255) {
            ++state.keyPresses[code];
        }
        if (state.keyPressEventCount < kMaxKeyPressesPerFrame) {
            // Joins the modifiers tracked from key events with this event's own flags, so either
            // source marks the press.
            uint8_t modifiers = modifiersHeld;
            modifiers |= key.shiftHeld ? kModifierShift : 0;
            modifiers |= key.ctrlHeld ? kModifierCtrl : 0;
            state.keyPressEvents[state.keyPressEventCount++] = KeyPress{static_cast<uint8_t>(code), modifiers};
        }
    }
    setBit(keysPressedSinceUpdate, code);
    // A press after a release in the same frame cancels the pending release, so the key stays
    // held.
    clearBit(keysReleasedSinceUpdate, code);
}

void InputGatherer::keyDown(const KeyEvent& key)
{
    if (!validCode(key.code)) {
        // With an invalid code, only the backspace flag is taken, and only while typing;
        // everything else is dropped.
        if (key.edit == EditKey::Backspace && textInputActive) {
            pendingBackspace = true;
        }
        return;
    }
    if (!textInputActive) {
        recordKeyDown(key);
        return;
    }
    if (recordedWhileTyping(key.code)) {
        recordKeyDown(key);
    }
    switch (key.edit) {
    case EditKey::Enter:
        pendingEnter = true;
        break;
    case EditKey::Escape:
        pendingEscape = true;
        break;
    case EditKey::Tab:
        // Tab and Shift+Tab exclude each other: with Shift held only shiftTabPressed is set.
        pendingShiftTab = key.shiftHeld;
        pendingTab = !key.shiftHeld;
        break;
    case EditKey::Backspace:
    case EditKey::None:
        break;
    }
}

void InputGatherer::keyUp(int code)
{
    if (!validCode(code)) {
        return;
    }
    // Releasing Shift or Ctrl clears its bit; any other code gives mask 0 and changes nothing.
    modifiersHeld &= static_cast<uint8_t>(~modifierBit(code));
    if (testBit(keysPressedSinceUpdate, code)) {
        // Went down this frame: keep it visible until the next update.
        setBit(keysReleasedSinceUpdate, code);
    } else {
        state.keys[code] = 0;
    }
}

void InputGatherer::typedText(std::string_view utf8)
{
    if (!textInputActive) {
        return;
    }
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Drops C0 controls and DEL; every byte of a multibyte UTF-8 sequence is 128 or more and
        // passes.
        if (byte < 32 || byte == 127) {
            continue; // edit keys arrive as flags
        }
        pendingText.push_back(c);
    }
}

void InputGatherer::mouseButton(int index, bool down)
{
    if (index < 0 || index > 2) {
        return;
    }
    buttonHeld[index] = down;
    if (down) {
        buttonPressedSinceUpdate[index] = true;
    }
    if (index == kButtonMiddle) {
        middleButtonHeldForPan = down;
    }
}

void InputGatherer::addMotion(float dx, float dy)
{
    pendingMouseDelta.x += dx;
    // Window Y grows downwards, so the delta is negated to make Y positive upwards; pan keeps
    // window orientation.
    pendingMouseDelta.y -= dy;
    if (middleButtonHeldForPan) {
        pendingPan.x += dx;
        pendingPan.y += dy;
    }
}

void InputGatherer::pointerMoved(int x, int y)
{
    if (cursorLocked) {
        return; // relative motion supplies it
    }
    // No previous position yet: the first move sets the position without a delta.
    if (hasLastCursor) {
        // Client pixels become logical pixels: a 30 pixel move at scale 1.5 counts as 20.
        addMotion(static_cast<float>(x - lastCursorX) / dpiScale, static_cast<float>(y - lastCursorY) / dpiScale);
    }
    lastCursorX = x;
    lastCursorY = y;
    hasLastCursor = true;
    state.mouseX = static_cast<float>(x) / dpiScale;
    state.mouseY = static_cast<float>(y) / dpiScale;
}

void InputGatherer::rawMotion(float dx, float dy)
{
    if (!cursorLocked) {
        return;
    }
    addMotion(dx / dpiScale, dy / dpiScale);
}

void InputGatherer::wheel(float verticalNotches, float horizontalNotches)
{
    // One notch gives 0.12 zoom, 48 scroll and -24 pan on X.
    pendingWheel.x += 0.12f * verticalNotches;
    pendingWheel.y += 48.0f * verticalNotches;
    pendingPan.x -= 24.0f * horizontalNotches;
}

void InputGatherer::focusChanged(bool gained)
{
    focused = gained;
    if (gained) {
        applyLock(cursorLockRequested);
        return;
    }
    // The request stays, so the lock comes back with the focus.
    applyLock(false);
    // On losing focus everything counts as released, so no key or button stays at 1 until some
    // later up event.
    for (uint8_t& key : state.keys) {
        key = 0;
    }
    buttonHeld[0] = buttonHeld[1] = buttonHeld[2] = false;
    middleButtonHeldForPan = false;
    modifiersHeld = 0;
    keysPressedSinceUpdate = {};
    keysReleasedSinceUpdate = {};
}

void InputGatherer::setCursorLocked(bool locked)
{
    cursorLockRequested = locked;
    // Without focus only the request is stored; focusChanged applies it later.
    if (!focused || cursorLocked == locked) {
        return;
    }
    applyLock(locked);
}

void InputGatherer::applyLock(bool locked)
{
    // A request for the current state does not call applyCursorLock again.
    if (cursorLocked == locked) {
        return;
    }
    cursorLocked = locked;
    if (!locked) {
        hasLastCursor = false; // the first move after unlocking gives no jump
    }
    if (applyCursorLock) {
        applyCursorLock(locked);
    }
}

} // namespace vendrel::platform
