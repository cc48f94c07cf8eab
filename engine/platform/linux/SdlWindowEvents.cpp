/*
 * Drives the SDL window each frame: update drains SDL's event queue through handleEvent, which
 * passes keys, text, motion, buttons and the wheel to the InputGatherer and window events to the
 * size, focus and close handling. The gatherer's frame is opened before the drain and published
 * after it, so one snapshot covers every event of the pump. A termination signal recorded by the
 * handler becomes an accepted close after the events, without asking the close-request handler.
 */
#include "engine/platform/linux/SdlWindow.h"

#include "engine/core/Logger.h"
#include "engine/platform/linux/SdlKeyMap.h"
#include "engine/platform/linux/TerminationSignals.h"

#include <SDL2/SDL.h>

#include <string>

namespace vendrel::platform::sdl {

void SdlWindow::update()
{
    input.beginUpdate();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(event);
    }
    input.publish();
    // Once a close is accepted the signal check is skipped, so the INFO line is logged at most
    // once per window.
    if (!closeRequested) {
        if (const int signal = receivedTerminationSignal()) {
            core::Logger::log(core::LogLevel::Info, std::string("Platform: ") + terminationSignalName(signal) +
                                                        " received; closing without the quit question");
            closeRequested = true;
        }
    }
}

void SdlWindow::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        // Window events that carry another window's id are skipped.
        if (event.window.windowID == windowId) {
            handleWindowEvent(event);
        }
        break;
    case SDL_KEYDOWN:
        handleKeyDown(event);
        break;
    case SDL_KEYUP:
        input.keyUp(keyCodeFromSdl(event.key.keysym.sym));
        break;
    case SDL_TEXTINPUT:
        // Typed text is dropped while no text field takes typing.
        if (textInputActive) {
            input.typedText(event.text.text);
        }
        break;
    case SDL_MOUSEMOTION:
        // While locked, the cursor is in relative mode and only the relative motion carries
        // meaning.
        if (input.isCursorLocked()) {
            input.rawMotion(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel));
        } else {
            input.pointerMoved(event.motion.x, event.motion.y);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        handleMouseButton(event);
        break;
    case SDL_MOUSEWHEEL: {
        // Flipped wheels report inverted values, and negating them gives the same direction either
        // way.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        input.wheel(flip * event.wheel.preciseY, flip * event.wheel.preciseX);
        break;
    }
    default:
        // SDL_QUIT is ignored: a close click arrives as the window's close event.
        break;
    }
}

void SdlWindow::handleWindowEvent(const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        requestClose();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        refreshClientSize();
        // The size is refreshed first, so the live-resize redraw sees the new size.
        redrawDuringMoveOrResize();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        input.focusChanged(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        input.focusChanged(false);
        // Lets go of the mouse that a held button captured, since the window no longer has the
        // focus.
        SDL_CaptureMouse(SDL_FALSE);
        break;
    default:
        break;
    }
}

void SdlWindow::handleKeyDown(const SDL_Event& event)
{
    const SDL_Keysym& keysym = event.key.keysym;
    // Every F11 key-down toggles, auto-repeats included; neither toggle reaches the key states.
    if (keysym.sym == SDLK_F11) {
        toggleFullscreen();
        return;
    }
    if ((keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT)) {
        toggleFullscreen();
        return;
    }
    KeyEvent key = translateKey(keysym);
    key.repeat = event.key.repeat != 0;
    input.keyDown(key);
}

void SdlWindow::handleMouseButton(const SDL_Event& event)
{
    // Side buttons and any other buttons return before they touch the input state.
    int index = -1;
    switch (event.button.button) {
    case SDL_BUTTON_LEFT:
        index = InputGatherer::kButtonLeft;
        break;
    case SDL_BUTTON_RIGHT:
        index = InputGatherer::kButtonRight;
        break;
    case SDL_BUTTON_MIDDLE:
        index = InputGatherer::kButtonMiddle;
        break;
    default:
        return;
    }
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    input.mouseButton(index, down);
    // Moves and the release keep arriving while a button is held outside the window.
    if (down) {
        SDL_CaptureMouse(SDL_TRUE);
    } else if (!input.anyButtonHeld()) {
        SDL_CaptureMouse(SDL_FALSE);
    }
}

void SdlWindow::applyCursorLock(bool locked)
{
    // Relative mode hides the cursor, keeps it in the window and reports raw motion as xrel/yrel.
    if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0) {
        core::Logger::log(core::LogLevel::Warn, std::string("Platform: cursor lock failed: ") + SDL_GetError());
    }
    // Unlocking shows the cursor again even if relative mode failed to switch off.
    if (!locked) {
        SDL_ShowCursor(SDL_ENABLE);
    }
}

} // namespace vendrel::platform::sdl
