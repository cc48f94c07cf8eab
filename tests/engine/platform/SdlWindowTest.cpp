/*
 * Runs SdlWindow against a live X display. Each fixture test opens an 800x600 window titled
 * "Quoravel" and feeds it SDL events, either through handleEvent directly or through SDL's queue.
 * It then calls update() to finish a frame and reads the result from getInputState, the window
 * flags or the title. pumpUntil repeats frames until a condition holds or a time limit runs out,
 * for effects that arrive from the X server later. SdlWindowXTest adds real input from xdotool and
 * xclip, first waiting until the window has focus. A global environment holds the video subsystem
 * open across all tests.
 */
#include "engine/platform/linux/SdlWindow.h"

#include "engine/platform/Platform.h"
#include "engine/platform/linux/NativeWindowX11.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

namespace vendrel::platform::sdl {
namespace {

using namespace std::chrono_literals;

// Keeps SDL's X connection open between tests: Xvfb resets when its last client leaves, and a
// window opened during the reset would be refused.
class KeepDisplayOpen : public ::testing::Environment {
public:
    // Runs once before any test and TearDown runs once after the last one, so the video subsystem
    // is never fully shut down while the tests run.
    void SetUp() override { SDL_InitSubSystem(SDL_INIT_VIDEO); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};
// Registered during static initialisation so gtest runs it before any test; gtest takes ownership
// of the object.
const auto* const keepDisplayOpen = ::testing::AddGlobalTestEnvironment(new KeepDisplayOpen);

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called before every test, so each test starts with a fresh window, which is destroyed
        // when the fixture is.
        window = SdlWindow::create("Quoravel", 800, 600);
        ASSERT_NE(window, nullptr);
    }

    // Sets this window's ID so SDL and handleEvent treat the event as this window's own; a test
    // that targets another window overwrites the ID.
    SDL_Event windowEvent(SDL_WindowEventID id) const
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<uint8_t>(id);
        event.window.windowID = SDL_GetWindowID(window->sdlWindow());
        return event;
    }

    // Carries no window ID and a repeat count of 0, so it stands for a fresh press.
    static SDL_Event keyEvent(uint32_t type, SDL_Keycode sym, uint16_t mod = KMOD_NONE)
    {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        return event;
    }

    // Copies SDL's UTF-8 title into a std::string for comparison.
    std::string title() const { return SDL_GetWindowTitle(window->sdlWindow()); }

    // Runs frames until `done` holds or two seconds pass.
    template <typename Done>
    bool pumpUntil(Done done, std::chrono::milliseconds limit = 2s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            // Runs the frame before checking, so every check sees the state after a complete
            // update.
            window->update();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    std::unique_ptr<SdlWindow> window;
};

TEST_F(SdlWindowTest, GivesTheX11HandleAndSizes)
{
    const auto* native = static_cast<const NativeWindowX11*>(window->getNativeHandle());
    ASSERT_NE(native, nullptr);
    EXPECT_NE(native->display, nullptr);
    EXPECT_NE(native->window, 0u);
    EXPECT_GT(window->getRenderWidth(), 1u);
    EXPECT_GT(window->getRenderHeight(), 1u);
    // The logical width is the pixel width divided by the DPI scale and truncated; for example
    // 1600 pixels at scale 2 gives 800.
    EXPECT_EQ(window->getWidth(), static_cast<uint32_t>(window->getRenderWidth() / window->getDpiScale()));
    EXPECT_EQ(title(), "Quoravel");
}

TEST(WindowFactoryTest, CreatesAndDestroys)
{
    Window* window = createWindow("Quoravel", 640, 480);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->getNativeHandle(), nullptr);
    EXPECT_FALSE(window->shouldClose());
    destroyWindow(window);
    // Destroying a null window must do nothing.
    destroyWindow(nullptr);
}

TEST_F(SdlWindowTest, ARequestedRenderSizeBecomesTheClientSizeAlsoFromFullscreen)
{
    window->requestRenderSize(640, 360);
    EXPECT_TRUE(pumpUntil([&] { return window->getRenderWidth() == 640 && window->getRenderHeight() == 360; }))
        << window->getRenderWidth() << "x" << window->getRenderHeight();

    // F11 goes through the same key handling as a real press and switches to fullscreen.
    window->handleEvent(keyEvent(SDL_KEYDOWN, SDLK_F11));
    ASSERT_TRUE(window->isFullscreen());
    window->requestRenderSize(320, 180);
    // A requested render size first leaves fullscreen, then the window is resized so its client
    // area is that many pixels.
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_TRUE(pumpUntil([&] { return window->getRenderWidth() == 320 && window->getRenderHeight() == 180; }))
        << window->getRenderWidth() << "x" << window->getRenderHeight();
}

TEST_F(SdlWindowTest, PauseTitleOnAndOff)
{
    // Two rounds with a repeated true show that the suffix does not stack and that the title goes
    // back each time.
    for (int round = 0; round < 2; ++round) {
        window->setPauseOverlayVisible(true);
        EXPECT_EQ(title(), "Quoravel - PAUSED - Press ESC to resume");
        window->setPauseOverlayVisible(true);
        EXPECT_EQ(title(), "Quoravel - PAUSED - Press ESC to resume");
        window->setPauseOverlayVisible(false);
        EXPECT_EQ(title(), "Quoravel");
    }
}

TEST_F(SdlWindowTest, F11AndAltEnterToggleFullscreenAndNeverReachTheKeys)
{
    int width = 0;
    int height = 0;
    // One frame first, so the windowed size read below is the settled one that each toggle must
    // restore.
    window->update();
    SDL_GetWindowSize(window->sdlWindow(), &width, &height);
    const struct {
        const char* name;
        SDL_Keycode sym;
        uint16_t mod;
    } toggles[] = {{"F11", SDLK_F11, KMOD_NONE}, {"Alt+Enter", SDLK_RETURN, KMOD_LALT},
                   {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT}};
    for (const auto& t : toggles) {
        window->handleEvent(keyEvent(SDL_KEYDOWN, t.sym, t.mod));
        EXPECT_TRUE(window->isFullscreen()) << t.name;
        EXPECT_NE(SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u) << t.name;
        window->handleEvent(keyEvent(SDL_KEYDOWN, t.sym, t.mod));
        EXPECT_FALSE(window->isFullscreen()) << t.name;
        EXPECT_EQ(SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u) << t.name;
        int w = 0;
        int h = 0;
        pumpUntil([&] {
            SDL_GetWindowSize(window->sdlWindow(), &w, &h);
            return w == width && h == height;
        });
        EXPECT_EQ(w, width) << t.name;
        EXPECT_EQ(h, height) << t.name;
        EXPECT_EQ(window->getRenderWidth(), static_cast<uint32_t>(width)) << t.name;
        // The Enter of Alt+Enter is taken by the toggle and never shows as key 13 in the input
        // state.
        EXPECT_EQ(window->getInputState().keys[13], 0) << t.name;
    }
    // Enter without Alt is an ordinary key.
    window->handleEvent(keyEvent(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_EQ(window->getInputState().keys[13], 1);
}

TEST_F(SdlWindowTest, AnAutoRepeatIsNoNewPress)
{
    // Clears what earlier frames left so that only this test's presses are counted.
    window->update();
    SDL_Event repeat = keyEvent(SDL_KEYDOWN, SDLK_i);
    // SDL sets `repeat` on key-down events produced by holding the key.
    repeat.key.repeat = 1;
    window->handleEvent(keyEvent(SDL_KEYDOWN, SDLK_i));
    window->handleEvent(repeat);
    // The repeat adds no press, but the key still counts as held.
    EXPECT_EQ(window->getInputState().keyPresses[int{'i'}], 1);
    EXPECT_EQ(window->getInputState().keys[int{'i'}], 1);
}

TEST_F(SdlWindowTest, CloseHandlerDecides)
{
    const struct {
        const char* name;
        std::function<bool()> handler;
        bool closes;
    } cases[] = {{"no handler", {}, true}, {"refuses", [] { return false; }, false}, {"accepts", [] { return true; }, true}};
    for (const auto& c : cases) {
        std::unique_ptr<SdlWindow> w = SdlWindow::create("Quoravel", 320, 200);
        ASSERT_NE(w, nullptr);
        w->closeRequestHandler = c.handler;
        SDL_Event event = windowEvent(SDL_WINDOWEVENT_CLOSE);
        // Aims the event at this case's window rather than the fixture's.
        event.window.windowID = SDL_GetWindowID(w->sdlWindow());
        w->handleEvent(event);
        EXPECT_EQ(w->shouldClose(), c.closes) << c.name;
    }
}

TEST_F(SdlWindowTest, OneCloseClickAsksOnce)
{
    int asked = 0;
    window->closeRequestHandler = [&asked] {
        ++asked;
        return false;
    };
    // A close click on the last window arrives as the window's close event, and SDL may add a quit.
    SDL_Event close = windowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    // A single frame drains both queued events, yet the handler runs only once.
    window->update();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(window->shouldClose());
    // A refused request is forgotten; the next click asks again.
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    window->update();
    EXPECT_EQ(asked, 2);
}

TEST_F(SdlWindowTest, LiveResizeRedrawOnlyWhileSizingAndNeverReentered)
{
    int calls = 0;
    int depth = 0;
    int maxDepth = 0;
    // The callback calls back into the window to check that it is not run again while it is still
    // running.
    window->setLiveResizeRedrawCallback([&] {
        ++calls;
        maxDepth = std::max(maxDepth, ++depth);
        // Rendering at the new size may deliver another size change from inside the callback.
        window->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
        window->redrawDuringMoveOrResize();
        --depth;
    });
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    EXPECT_EQ(calls, 0); // not moving or sizing
    window->beginSizeMove();
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    window->redrawDuringMoveOrResize();
    // One call from the size change and one from the explicit redraw; the nested calls inside the
    // callback added none, so depth never passed 1.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(maxDepth, 1);
    window->endSizeMove();
    // After endSizeMove, redraw requests no longer reach the callback.
    window->redrawDuringMoveOrResize();
    EXPECT_EQ(calls, 2);
}

TEST_F(SdlWindowTest, TextInputModeGatesTextEvents)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // A four-byte UTF-8 sequence, copied into SDL's fixed text buffer.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "\xF0\x9F\x98\x80");

    EXPECT_FALSE(SDL_IsTextInputActive());
    window->handleEvent(text);
    window->handleEvent(keyEvent(SDL_KEYDOWN, SDLK_a));
    window->update();
    // While text input is off, text events are dropped but keys still register.
    EXPECT_EQ(window->getInputState().typedText, "");
    EXPECT_EQ(window->getInputState().keys[int{'a'}], 1);

    window->setTextInputActive(true);
    EXPECT_TRUE(SDL_IsTextInputActive());
    window->handleEvent(text);
    window->handleEvent(keyEvent(SDL_KEYDOWN, SDLK_TAB, KMOD_LSHIFT));
    window->handleEvent(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE));
    window->update();
    EXPECT_EQ(window->getInputState().typedText, "\xF0\x9F\x98\x80");
    // Shift+Tab is reported on its own flag and does not also set tabPressed.
    EXPECT_TRUE(window->getInputState().shiftTabPressed);
    EXPECT_FALSE(window->getInputState().tabPressed);
    EXPECT_TRUE(window->getInputState().backspacePressed);
    window->setTextInputActive(false);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(SdlWindowTest, WheelEventsBecomeZoomScrollAndPan)
{
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.0f;
    wheel.wheel.preciseX = 1.0f;
    // The events are gathered into the state only by the update on the next line, so this one
    // starts from a cleared frame.
    window->update();
    window->handleEvent(wheel);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED; // natural scrolling reports the opposite sign
    wheel.wheel.preciseY = -2.0f;
    wheel.wheel.preciseX = 0.0f;
    window->handleEvent(wheel);
    window->update();
    const InputState& state = window->getInputState();
    // The flip turns the second event's -2 into +2, so Y totals 3 and X totals 1: 0.36 is 3×0.12,
    // 144 is 3×48 and -24 is 1×-24.
    EXPECT_FLOAT_EQ(state.wheelZoom, 0.36f);
    EXPECT_FLOAT_EQ(state.wheelScroll, 144.0f);
    EXPECT_FLOAT_EQ(state.panX, -24.0f);
}

TEST_F(SdlWindowTest, MouseButtonsMapLeftRightMiddle)
{
    const struct {
        uint8_t button;
        bool InputState::*field;
    } cases[] = {{SDL_BUTTON_LEFT, &InputState::mouseLeftDown},
                 {SDL_BUTTON_RIGHT, &InputState::mouseRightDown},
                 {SDL_BUTTON_MIDDLE, &InputState::mouseMiddleDown}};
    for (const auto& c : cases) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = c.button;
        window->handleEvent(event);
        event.type = SDL_MOUSEBUTTONUP;
        window->handleEvent(event);
        window->update();
        // A button pressed and released within one frame still shows as down for that frame, so a
        // quick click is not lost, and it clears on the next frame.
        EXPECT_TRUE(window->getInputState().*c.field) << int(c.button);
        window->update();
        EXPECT_FALSE(window->getInputState().*c.field) << int(c.button);
    }
}

TEST_F(SdlWindowTest, CursorLockFollowsFocus)
{
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    window->setCursorLocked(true);
    EXPECT_TRUE(window->inputGatherer().isCursorLocked());
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    // Losing focus drops relative mouse mode but keeps the lock request, so focus coming back
    // brings the lock back.
    EXPECT_TRUE(window->inputGatherer().isCursorLockRequested());
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
    window->setCursorLocked(false);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
}

// Real X input: xdotool types into the focused window through the X server.
class SdlWindowXTest : public SdlWindowTest {
protected:
    void SetUp() override
    {
        SdlWindowTest::SetUp();
        // xdotool sends its input to the focused window, so nothing is typed until focus has
        // arrived.
        ASSERT_TRUE(pumpUntil([this] { return window->inputGatherer().isFocused(); })) << "the window never got the focus";
        // Starts every X test with relative mouse mode off.
        window->setCursorLocked(false);
    }
};

TEST_F(SdlWindowXTest, XdotoolTypeArrivesAsUtf8Text)
{
    window->setTextInputActive(true);
    // xdotool maps a spare key to each non-ASCII letter only while it types it, and restores the map
    // half a delay after the key goes up, so the window pumps while xdotool runs. A letter whose event
    // is translated after the restore is lost on the X side: the long delay leaves a loaded machine
    // time, and a few attempts keep what is left of that race out of the verdict.
    const std::string expected = "chào ệ";
    std::string typed;
    for (int attempt = 0; attempt < 3 && typed != expected; ++attempt) {
        window->update(); // drop what an earlier attempt left behind
        auto typing = std::async(std::launch::async, [] { return std::system("xdotool type --delay 300 'chào ệ'"); });
        typed.clear();
        pumpUntil(
            [&] {
                // Each frame's typedText holds only that frame's text, so it is gathered across
                // frames; the loop stops once xdotool has exited and enough bytes have arrived.
                typed += window->getInputState().typedText;
                return typing.wait_for(0s) == std::future_status::ready && typed.size() >= expected.size();
            },
            6s);
        EXPECT_EQ(typing.get(), 0);
    }
    EXPECT_EQ(typed, expected);
    // Typed letters leave no 'c' key held once typing has ended.
    EXPECT_EQ(window->getInputState().keys[int{'c'}], 0);
}

TEST_F(SdlWindowXTest, XdotoolKeyIsATapOfOneFrame)
{
    window->update();
    ASSERT_EQ(std::system("xdotool key w"), 0);
    int framesDown = 0;
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < deadline) {
        window->update();
        // `keys` is 1 in each frame the key is held, so summing it counts the frames; one tap must
        // count exactly once.
        framesDown += window->getInputState().keys[int{'w'}];
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(framesDown, 1);
}

// A slow frame (a loaded machine draws one every few seconds) gathers both presses of a double tap.
TEST_F(SdlWindowXTest, TwoXdotoolPressesBeforeOneFrameCountTwice)
{
    window->update();
    ASSERT_EQ(std::system("xdotool key ctrl+i ctrl+i"), 0);
    // Gives the X server time to deliver both presses before the frame reads them.
    std::this_thread::sleep_for(300ms);
    window->update();
    EXPECT_EQ(window->getInputState().keyPresses[int{'i'}], 2);
    // Ctrl counts as held in this frame even though it was released before the update.
    EXPECT_EQ(window->getInputState().keys[kKeyCtrl], 1);
    // Ctrl is up again before the frame reads the keys; each press keeps it.
    int ctrlPresses = 0;
    for (uint8_t e = 0; e < window->getInputState().keyPressEventCount; ++e) {
        const KeyPress& press = window->getInputState().keyPressEvents[e];
        // Each press event keeps the modifiers that were held when it happened, so both presses
        // report Ctrl.
        ctrlPresses += press.code == 'i' && (press.modifiers & kModifierCtrl) != 0 ? 1 : 0;
    }
    EXPECT_EQ(ctrlPresses, 2);
}

TEST_F(SdlWindowXTest, ClipboardTextIsReadableByOtherPrograms)
{
    const std::string text = "Xin chào Việt Nam — đường sông";
    window->setClipboardText(text);
    // The window serves the selection from its event pump, so pump while xclip reads it.
    auto reader = std::async(std::launch::async, [] {
        std::string out;
        // `timeout 10` keeps a stuck xclip from blocking the test; the 15-second pump limit below
        // is longer, so the reader always finishes first.
        FILE* pipe = popen("timeout 10 xclip -o -selection clipboard", "r");
        if (!pipe) {
            return out;
        }
        char buffer[256];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        pclose(pipe);
        return out;
    });
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    // The window answers xclip's selection request only while it pumps events, so the loop keeps
    // running frames until xclip returns.
    while (reader.wait_for(5ms) != std::future_status::ready && std::chrono::steady_clock::now() < deadline) {
        window->update();
    }
    ASSERT_EQ(reader.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(reader.get(), text);
}

} // namespace
} // namespace vendrel::platform::sdl
