/*
 * Checks InputGatherer, which gathers window events between beginUpdate and publish and hands the
 * result out through snapshot as an InputState. Each test drives frames in that order and reads
 * the published state. The cases cover key state, per-frame press counts, and the ordered press
 * list with its modifiers. They also cover text mode and its edit flags, focus loss, cursor lock
 * through the applyCursorLock callback, and pointer, button and wheel values converted into
 * logical pixels.
 */
#include "engine/platform/InputGatherer.h"

#include <gtest/gtest.h>

#include <vector>

namespace vendrel::platform {
namespace {

// Builds a KeyEvent from a code, an edit key and a Shift flag. repeat and ctrlHeld keep their
// defaults and are set by hand where a test needs them.
KeyEvent key(int code, EditKey edit = EditKey::None, bool shift = false) { return {code, edit, shift}; }

class InputGathererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Logs each lock or unlock the gatherer applies, so tests can check when it touches the
        // real cursor.
        input.applyCursorLock = [this](bool locked) { lockCalls.push_back(locked); };
    }

    // One frame: the events arrive between the start of update and the publish.
    template <typename Events>
    const InputState& frame(Events&& events)
    {
        // Events must fall between beginUpdate and publish; snapshot then reads the state
        // published for this frame.
        input.beginUpdate();
        events();
        input.publish();
        return input.snapshot();
    }
    const InputState& frame()
    {
        return frame([] {});
    }

    void focusUnlocked()
    {
        // Gaining focus applies the lock the gatherer requests from the start. Undoing it and
        // clearing the log leaves a focused, unlocked gatherer with an empty call log.
        input.focusChanged(true);
        input.setCursorLocked(false);
        lockCalls.clear();
    }

    InputGatherer input;
    std::vector<bool> lockCalls;
};

TEST_F(InputGathererTest, TapWithinOneFrameReadsOneForThatFrameOnly)
{
    // A press and release inside one frame still reads 1 for that frame, so short taps are not
    // lost; the next frame reads 0.
    EXPECT_EQ(frame([&] {
                  input.keyDown(key('w'));
                  input.keyUp('w');
              }).keys[int{'w'}],
              1);
    EXPECT_EQ(frame().keys[int{'w'}], 0);
}

TEST_F(InputGathererTest, HeldKeyStaysDownUntilReleased)
{
    // A key held across frames with no new events stays at 1.
    frame([&] { input.keyDown(key('w')); });
    EXPECT_EQ(frame().keys[int{'w'}], 1);
    EXPECT_EQ(frame([&] { input.keyDown(key('w')); }).keys[int{'w'}], 1); // auto-repeat
    // Released in a later frame than it went down: 0 at once.
    EXPECT_EQ(frame([&] { input.keyUp('w'); }).keys[int{'w'}], 0);
}

TEST_F(InputGathererTest, ReleaseThenPressAgainWithinOneFrameStaysDown)
{
    frame([&] {
        input.keyDown(key('a'));
        input.keyUp('a');
        input.keyDown(key('a'));
    });
    // The last event of the frame was a press, so the key is still held in the following frame.
    EXPECT_EQ(frame().keys[int{'a'}], 1);
}

TEST_F(InputGathererTest, PressesAreCountedPerFrameAutoRepeatsAndTypedLettersNot)
{
    KeyEvent repeat = key('i');
    repeat.repeat = true;
    const InputState& two = frame([&] {
        input.keyDown(key('i'));
        input.keyUp('i');
        input.keyDown(key('i'));
        input.keyDown(repeat);
    });
    // Two real presses count 2; the event flagged repeat adds nothing.
    EXPECT_EQ(two.keyPresses[int{'i'}], 2);
    EXPECT_EQ(frame([&] { input.keyDown(repeat); }).keyPresses[int{'i'}], 0) << "held: no new press";
    EXPECT_EQ(frame([&] { input.keyUp('i'); }).keyPresses[int{'i'}], 0);
    const InputState& many = frame([&] {
        for (int i = 0; i < 300; ++i) {
            input.keyDown(key('j'));
            input.keyUp('j');
        }
    });
    // 300 taps in one frame stop at 255 rather than wrapping.
    EXPECT_EQ(many.keyPresses[int{'j'}], 255);
    input.setTextInputActive(true);
    const InputState& typing = frame([&] {
        input.keyDown(key(kKeyCtrl));
        input.keyDown(key('i'));
    });
    // With text input active, a letter press counts as no press, while Ctrl still counts.
    EXPECT_EQ(typing.keyPresses[int{'i'}], 0);
    EXPECT_EQ(typing.keyPresses[kKeyCtrl], 1);
}

// The modifiers of each press are those held at its own event, whatever the keys read when the frame
// is published. Each case runs from a fresh gatherer: `before` is a frame of its own, `during` the frame
// read.
TEST(InputGathererPressList, EachPressKeepsTheModifiersOfItsOwnMoment)
{
    enum Step : int { CtrlDown, CtrlUp, ShiftDown, ShiftUp, HDown, HUp, HRepeat, FocusLost };
    struct Case {
        const char* name;
        std::vector<Step> before;
        std::vector<Step> during;
        std::vector<uint8_t> modifiersOfH; // one entry per press of H in the frame read
    };
    const Case cases[] = {
        {"Ctrl+H tapped inside the frame", {}, {CtrlDown, HDown, HUp, CtrlUp}, {kModifierCtrl}},
        {"Ctrl held from the frame before, let go before the frame reads", {CtrlDown}, {HDown, HUp, CtrlUp},
         {kModifierCtrl}},
        {"Ctrl let go before H went down", {}, {CtrlDown, CtrlUp, HDown, HUp}, {0}},
        {"Ctrl from the frame before, let go before H went down", {CtrlDown}, {CtrlUp, HDown}, {0}},
        {"two taps, only the second with Ctrl", {}, {HDown, HUp, CtrlDown, HDown, HUp}, {0, kModifierCtrl}},
        {"Shift and Ctrl", {ShiftDown, CtrlDown}, {HDown, ShiftUp, CtrlUp},
         {kModifierCtrl | kModifierShift}},
        {"an auto-repeat is no press", {CtrlDown, HDown}, {HRepeat, HUp, CtrlUp}, {}},
        {"a lost focus lets the modifiers go", {CtrlDown}, {FocusLost, HDown}, {0}},
    };
    for (const Case& c : cases) {
        InputGatherer input;
        input.focusChanged(true);
        // Runs one frame of the given steps on this case's own gatherer.
        const auto run = [&](const std::vector<Step>& steps) {
            input.beginUpdate();
            for (const Step step : steps) {
                switch (step) {
                case CtrlDown: input.keyDown(key(kKeyCtrl)); break;
                case CtrlUp: input.keyUp(kKeyCtrl); break;
                case ShiftDown: input.keyDown(key(kKeyShift)); break;
                case ShiftUp: input.keyUp(kKeyShift); break;
                case HDown: input.keyDown(key('h')); break;
                case HUp: input.keyUp('h'); break;
                case HRepeat: {
                    KeyEvent repeat = key('h');
                    repeat.repeat = true;
                    input.keyDown(repeat);
                    break;
                }
                case FocusLost: input.focusChanged(false); break;
                }
            }
            input.publish();
        };
        // before and during are separate frames, so a modifier pressed in before reaches during
        // only as held state.
        run(c.before);
        run(c.during);
        const InputState& state = input.snapshot();
        std::vector<uint8_t> modifiersOfH;
        // Collects the modifiers of each H press in the order it was published.
        for (uint8_t e = 0; e < state.keyPressEventCount; ++e) {
            if (state.keyPressEvents[e].code == 'h') {
                modifiersOfH.push_back(state.keyPressEvents[e].modifiers);
            }
        }
        EXPECT_EQ(modifiersOfH, c.modifiersOfH) << c.name;
    }
}

TEST_F(InputGathererTest, PressListKeepsTheOrderAndTheWindowSystemsModifiersAndIsBounded)
{
    KeyEvent ctrlI = key('i');
    ctrlI.ctrlHeld = true; // Ctrl went down before the window had the focus
    const InputState& state = frame([&] {
        input.keyDown(key('a'));
        input.keyDown(ctrlI);
        input.keyDown(key(kKeyTab, EditKey::Tab, true));
    });
    // Presses keep their arrival order. ctrlHeld from the window system sets the Ctrl modifier
    // without any Ctrl key event, and the Shift flag of the Tab press sets the Shift modifier.
    ASSERT_EQ(state.keyPressEventCount, 3);
    EXPECT_EQ(state.keyPressEvents[0].code, 'a');
    EXPECT_EQ(state.keyPressEvents[0].modifiers, 0);
    EXPECT_EQ(state.keyPressEvents[1].code, 'i');
    EXPECT_EQ(state.keyPressEvents[1].modifiers, kModifierCtrl);
    EXPECT_EQ(state.keyPressEvents[2].code, kKeyTab);
    EXPECT_EQ(state.keyPressEvents[2].modifiers, kModifierShift);
    EXPECT_EQ(frame().keyPressEventCount, 0) << "the next frame starts empty";

    const InputState& flood = frame([&] {
        for (int i = 0; i < 100; ++i) {
            input.keyDown(key('j'));
            input.keyUp('j');
        }
    });
    // 100 taps overflow the list, which stops at kMaxKeyPressesPerFrame entries while keyPresses
    // still counts all 100.
    EXPECT_EQ(flood.keyPressEventCount, kMaxKeyPressesPerFrame);
    EXPECT_EQ(flood.keyPresses[int{'j'}], 100) << "the count goes on past the list";
}

TEST_F(InputGathererTest, UnmappedKeysAreIgnored)
{
    const InputState& state = frame([&] {
        input.keyDown(key(-1));
        input.keyDown(key(300));
        input.keyUp(-1);
    });
    // Codes outside 0 to 255, such as -1 and 300, set none of the 256 key slots checked here.
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(state.keys[code], 0) << code;
    }
}

TEST_F(InputGathererTest, FocusLossClearsKeysButtonsAndLockButKeepsTextAndRequest)
{
    input.setTextInputActive(true);
    input.focusChanged(true); // the lock requested from the start applies
    ASSERT_TRUE(input.isCursorLocked());
    frame([&] {
        input.keyDown(key(kKeyShift));
        // Shift and the right button stay held going into the next frame.
        input.mouseButton(InputGatherer::kButtonRight, true);
    });
    const InputState& state = frame([&] {
        // Text typed before the focus is lost in the same frame still reaches the snapshot.
        input.typedText("hi");
        input.focusChanged(false);
    });
    EXPECT_EQ(state.keys[kKeyShift], 0);
    EXPECT_EQ(state.typedText, "hi");
    // Focus loss releases keys, buttons and the applied lock, but the lock request survives.
    EXPECT_FALSE(input.isCursorLocked());
    EXPECT_TRUE(input.isCursorLockRequested());
    EXPECT_FALSE(input.anyButtonHeld());
    EXPECT_FALSE(frame().mouseRightDown);
    // The lock comes back with the focus.
    input.focusChanged(true);
    EXPECT_TRUE(input.isCursorLocked());
    // The callback saw the lock applied on the first focus gain, released on the loss, and applied
    // again when focus returned.
    EXPECT_EQ(lockCalls, (std::vector<bool>{true, false, true}));
}

TEST_F(InputGathererTest, FocusLossDuringATapStillEndsTheTap)
{
    frame([&] {
        input.keyDown(key('d'));
        // Focus loss between the press and the release clears the key, so unlike an ordinary tap
        // it reads 0 even in this frame.
        input.focusChanged(false);
        input.keyUp('d');
    });
    EXPECT_EQ(input.snapshot().keys[int{'d'}], 0);
    EXPECT_EQ(frame().keys[int{'d'}], 0);
}

TEST_F(InputGathererTest, TextModeSendsCharactersToTypedTextNotKeys)
{
    input.setTextInputActive(true);
    const InputState& state = frame([&] {
        // In text mode a letter goes to typedText only; arrows and modifiers still set their keys.
        input.keyDown(key('a'));
        input.typedText("a");
        input.keyDown(key(kKeyUp));
        input.keyDown(key(kKeyShift));
        input.keyDown(key(kKeyCtrl));
        input.keyDown(key(kKeyRight));
    });
    EXPECT_EQ(state.typedText, "a");
    EXPECT_EQ(state.keys[int{'a'}], 0);
    for (int code : {kKeyUp, kKeyShift, kKeyCtrl, kKeyRight}) {
        EXPECT_EQ(state.keys[code], 1) << code;
    }
    // typedText is cleared each frame.
    EXPECT_EQ(frame().typedText, "");
}

TEST_F(InputGathererTest, TextModeEditKeyFlags)
{
    struct Case {
        const char* name;
        KeyEvent event;
        bool backspace, enter, escape, tab, shiftTab;
    };
    // Backspace has code -1, so it can only show as a flag; shift+tab sets shiftTabPressed and not
    // tabPressed.
    const Case cases[] = {
        {"backspace", key(-1, EditKey::Backspace), true, false, false, false, false},
        {"enter", key(kKeyEnter, EditKey::Enter), false, true, false, false, false},
        {"escape", key(kKeyEscape, EditKey::Escape), false, false, true, false, false},
        {"tab", key(kKeyTab, EditKey::Tab), false, false, false, true, false},
        {"shift+tab", key(kKeyTab, EditKey::Tab, true), false, false, false, false, true},
    };
    input.setTextInputActive(true);
    for (const Case& c : cases) {
        const InputState& state = frame([&] {
            input.keyDown(c.event);
            input.keyDown(c.event); // repeats within a frame give one flag
        });
        EXPECT_EQ(state.backspacePressed, c.backspace) << c.name;
        EXPECT_EQ(state.enterPressed, c.enter) << c.name;
        EXPECT_EQ(state.escapePressed, c.escape) << c.name;
        EXPECT_EQ(state.tabPressed, c.tab) << c.name;
        EXPECT_EQ(state.shiftTabPressed, c.shiftTab) << c.name;
        // In text mode these edit keys leave the key array untouched and type no text.
        EXPECT_EQ(state.keys[kKeyEnter] + state.keys[kKeyTab] + state.keys[kKeyEscape], 0) << c.name;
        EXPECT_EQ(state.typedText, "") << c.name;
        const InputState& next = frame();
        // The flags last for one frame only.
        EXPECT_FALSE(next.backspacePressed || next.enterPressed || next.escapePressed || next.tabPressed ||
                     next.shiftTabPressed)
            << c.name;
    }
}

TEST_F(InputGathererTest, TypedTextKeepsMultiByteCharactersAndDropsControls)
{
    input.setTextInputActive(true);
    const InputState& state = frame([&] {
        input.typedText("\xF0\x9F\x98\x80"); // U+1F600, four bytes
        // Multi-byte UTF-8 sequences pass through whole, while the control characters of this call
        // are dropped.
        input.typedText("\x08\t\r\x7F");
        input.typedText("\xE1\xBB\x87"); // U+1EC7
    });
    EXPECT_EQ(state.typedText, "\xF0\x9F\x98\x80\xE1\xBB\x87");
}

TEST_F(InputGathererTest, TextModeOffIgnoresTextAndRecordsEditKeysAsKeys)
{
    const InputState& state = frame([&] {
        input.typedText("a");
        input.keyDown(key(kKeyEnter, EditKey::Enter));
        input.keyDown(key(-1, EditKey::Backspace));
    });
    // Outside text mode, typed text is ignored and Enter is an ordinary key with no edit flag.
    // Backspace, with code -1, raises no flag either.
    EXPECT_EQ(state.typedText, "");
    EXPECT_EQ(state.keys[kKeyEnter], 1);
    EXPECT_FALSE(state.enterPressed);
    EXPECT_FALSE(state.backspacePressed);
}

TEST_F(InputGathererTest, PointerMotionAndPositionInLogicalPixels)
{
    focusUnlocked();
    input.setDpiScale(1.5f);
    // At scale 1.5, pixel 30,60 reads as 20,40 logical.
    const InputState& first = frame([&] { input.pointerMoved(30, 60); });
    EXPECT_FLOAT_EQ(first.mouseX, 20.0f);
    EXPECT_FLOAT_EQ(first.mouseY, 40.0f);
    EXPECT_FLOAT_EQ(first.mouseDeltaX, 0.0f); // nothing to compare the first position with
    // Motion adds up over the frame: 6 pixels / 1.5 = 4 logical, and the Y delta is negated, so
    // moving down reads -4. The position becomes 36 / 1.5 = 24 and 66 / 1.5 = 44.
    const InputState& state = frame([&] {
        input.pointerMoved(33, 63);
        input.pointerMoved(36, 66);
    });
    EXPECT_FLOAT_EQ(state.mouseDeltaX, 4.0f);
    EXPECT_FLOAT_EQ(state.mouseDeltaY, -4.0f); // Y up
    EXPECT_FLOAT_EQ(state.mouseX, 24.0f);
    EXPECT_FLOAT_EQ(state.mouseY, 44.0f);
    // The delta resets to 0 in a frame with no motion.
    EXPECT_FLOAT_EQ(frame().mouseDeltaX, 0.0f);
}

TEST_F(InputGathererTest, ClickWithinOneFrameReadsDownForThatFrameOnly)
{
    struct Case {
        int button;
        // A member pointer lets one loop check all three button fields.
        bool InputState::*field;
    };
    const Case cases[] = {{InputGatherer::kButtonLeft, &InputState::mouseLeftDown},
                          {InputGatherer::kButtonRight, &InputState::mouseRightDown},
                          {InputGatherer::kButtonMiddle, &InputState::mouseMiddleDown}};
    for (const Case& c : cases) {
        // A click inside one frame reads down for that frame only. A held button stays down across
        // frames, and a release reads up in the frame it happens.
        EXPECT_TRUE(frame([&] {
                        input.mouseButton(c.button, true);
                        input.mouseButton(c.button, false);
                    }).*c.field)
            << c.button;
        EXPECT_FALSE(frame().*c.field) << c.button;
        frame([&] { input.mouseButton(c.button, true); });
        EXPECT_TRUE(frame().*c.field) << c.button;
        EXPECT_TRUE(input.anyButtonHeld());
        frame([&] { input.mouseButton(c.button, false); });
        EXPECT_FALSE(input.snapshot().*c.field) << c.button;
    }
}

TEST_F(InputGathererTest, WheelNotchesZoomScrollAndPan)
{
    // For a wheel call of 1.0 and 0.5, the test expects zoom 0.12, scroll 48 and panX -12, all
    // reset to 0 the next frame.
    const InputState& state = frame([&] { input.wheel(1.0f, 0.5f); });
    EXPECT_FLOAT_EQ(state.wheelZoom, 0.12f);
    EXPECT_FLOAT_EQ(state.zoomDelta, 0.12f);
    EXPECT_FLOAT_EQ(state.wheelScroll, 48.0f);
    EXPECT_FLOAT_EQ(state.panX, -12.0f);
    const InputState& next = frame();
    EXPECT_FLOAT_EQ(next.wheelZoom, 0.0f);
    EXPECT_FLOAT_EQ(next.wheelScroll, 0.0f);
    EXPECT_FLOAT_EQ(next.panX, 0.0f);
}

TEST_F(InputGathererTest, MiddleDragPansInLogicalPixelsYDown)
{
    focusUnlocked();
    input.setDpiScale(1.5f);
    // This frame sets the reference position 0,0.
    frame([&] { input.pointerMoved(0, 0); });
    const InputState& state = frame([&] {
        input.mouseButton(InputGatherer::kButtonMiddle, true);
        input.pointerMoved(15, 7);
        input.pointerMoved(15, 7);
    });
    // With the middle button down, motion pans in logical pixels with Y down: 15 / 1.5 = 10 and 7
    // / 1.5. The repeated move to the same spot adds nothing.
    EXPECT_FLOAT_EQ(state.panX, 10.0f);
    EXPECT_FLOAT_EQ(state.panY, 7.0f / 1.5f);
    const InputState& released = frame([&] {
        input.mouseButton(InputGatherer::kButtonMiddle, false);
        input.pointerMoved(30, 30);
    });
    // After the release, the same kind of motion only moves the pointer: (30 - 15) / 1.5 = 10.
    EXPECT_FLOAT_EQ(released.panX, 0.0f);
    EXPECT_FLOAT_EQ(released.mouseDeltaX, 10.0f);
}

TEST_F(InputGathererTest, LockedMotionCountsWhileThePositionStaysFrozen)
{
    input.focusChanged(true);
    // Gaining focus applies the lock requested from the start.
    ASSERT_TRUE(input.isCursorLocked());
    input.setDpiScale(1.5f);
    frame([&] { input.rawMotion(3.0f, 3.0f); });
    const InputState& state = frame([&] {
        input.pointerMoved(500, 500); // absolute moves are ignored while locked
        input.rawMotion(3.0f, 3.0f);
    });
    // Only this frame's raw motion counts: 3 / 1.5 = 2, with Y negated to -2. The position never
    // leaves 0,0 because absolute moves are ignored while locked.
    EXPECT_FLOAT_EQ(state.mouseDeltaX, 2.0f);
    EXPECT_FLOAT_EQ(state.mouseDeltaY, -2.0f);
    EXPECT_FLOAT_EQ(state.mouseX, 0.0f);
    EXPECT_FLOAT_EQ(state.mouseY, 0.0f);
    // Relative motion does not count once unlocked.
    input.setCursorLocked(false);
    // Once unlocked, raw motion is ignored and gives no delta.
    EXPECT_FLOAT_EQ(frame([&] { input.rawMotion(9.0f, 9.0f); }).mouseDeltaX, 0.0f);
}

TEST_F(InputGathererTest, FirstMoveAfterUnlockGivesNoJump)
{
    focusUnlocked();
    frame([&] { input.pointerMoved(10, 10); });
    input.setCursorLocked(true);
    input.setCursorLocked(false);
    // A lock followed by an unlock drops the reference position, so the first move after them only
    // sets the position: no delta, and mouseX is 200 at the default scale. The next move measures
    // 5 from there.
    const InputState& state = frame([&] { input.pointerMoved(200, 150); });
    EXPECT_FLOAT_EQ(state.mouseDeltaX, 0.0f);
    EXPECT_FLOAT_EQ(state.mouseDeltaY, 0.0f);
    EXPECT_FLOAT_EQ(state.mouseX, 200.0f);
    EXPECT_FLOAT_EQ(frame([&] { input.pointerMoved(205, 150); }).mouseDeltaX, 5.0f);
}

TEST_F(InputGathererTest, LockRequestedWithoutFocusAppliesOnFocusGain)
{
    // Without focus, lock requests are only stored. The callback stays silent until focus arrives,
    // and a lock request while already locked makes no second call.
    input.setCursorLocked(false);
    input.setCursorLocked(true);
    EXPECT_TRUE(lockCalls.empty());
    EXPECT_FALSE(input.isCursorLocked());
    input.focusChanged(true);
    EXPECT_TRUE(input.isCursorLocked());
    EXPECT_EQ(lockCalls, std::vector<bool>{true});
    input.setCursorLocked(true); // already locked: nothing more
    EXPECT_EQ(lockCalls.size(), 1u);
}

TEST_F(InputGathererTest, LookDeltaStaysZero)
{
    focusUnlocked();
    // Pointer motion alone leaves lookDelta and moveAxis at zero.
    const InputState& state = frame([&] {
        input.pointerMoved(1, 1);
        input.pointerMoved(9, 9);
    });
    EXPECT_FLOAT_EQ(state.lookDeltaX, 0.0f);
    EXPECT_FLOAT_EQ(state.lookDeltaY, 0.0f);
    EXPECT_FLOAT_EQ(state.moveAxis.x, 0.0f);
}

} // namespace
} // namespace vendrel::platform
