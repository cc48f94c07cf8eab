#include "engine/platform/linux/SdlWindow.h"

#include "engine/core/Logger.h"
#include "engine/platform/linux/X11Native.h"

#include <SDL2/SDL.h>

#include <vector>

namespace vendrel::platform::sdl {

namespace {

constexpr const char* kPauseSuffix = " - PAUSED - Press ESC to resume";

void logError(const std::string& text) { core::Logger::log(core::LogLevel::Error, "Platform: " + text); }

} // namespace

std::unique_ptr<SdlWindow> SdlWindow::create(std::string_view title, unsigned width, unsigned height,
                                             std::string* error)
{
    std::unique_ptr<SdlWindow> window(new SdlWindow(title));
    std::string reason;
    if (!window->open(width, height, reason)) {
        logError(reason);
        if (error) {
            *error = reason;
        }
        return nullptr;
    }
    return window;
}

SdlWindow::SdlWindow(std::string_view title) : baseTitle(title)
{
    input.applyCursorLock = [this](bool locked) { applyCursorLock(locked); };
}

bool SdlWindow::open(unsigned width, unsigned height, std::string& error)
{
    // One close click must reach the close handler once, as a window event, not also as SDL_QUIT.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SIGTERM and SIGINT are ours (TerminationSignals.h): SDL's handlers would turn them into an SDL_QUIT
    // that the window ignores.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The graphics device makes an Xlib surface; other video drivers have no such handle.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video could not start: ") + SDL_GetError();
        return false;
    }
    videoStarted = true;

    window = SDL_CreateWindow(baseTitle.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              static_cast<int>(width), static_cast<int>(height),
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window) {
        error = std::string("the window could not be created: ") + SDL_GetError();
        return false;
    }
    windowId = SDL_GetWindowID(window);
    std::string nativeError;
    if (!queryNativeWindowX11(window, native, nativeError)) {
        error = "no X11 handle for the window: " + nativeError;
        return false;
    }
    // SDL starts with text input on; the game switches it on only while a text field takes typing.
    SDL_StopTextInput();

    SDL_MaximizeWindow(window);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    refreshClientSize();
    // Take the focus (and with it the requested cursor lock) now rather than at the first frame.
    // A close request that arrives this early waits for the first update: the quit confirmation is
    // installed only after the window exists, and must still be asked.
    SDL_PumpEvents();
    SDL_Event event;
    std::vector<SDL_Event> closeRequests;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            closeRequests.push_back(event);
            continue;
        }
        handleEvent(event);
    }
    for (SDL_Event& request : closeRequests) {
        SDL_PushEvent(&request);
    }
    return true;
}

SdlWindow::~SdlWindow()
{
    if (window) {
        if (input.isCursorLocked()) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
        }
        SDL_ShowCursor(SDL_ENABLE);
        SDL_CaptureMouse(SDL_FALSE);
        SDL_DestroyWindow(window);
    }
    if (videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void SdlWindow::refreshClientSize()
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    if (size.refresh(width, height, readDisplayDpi(native))) {
        input.setDpiScale(size.dpiScale);
    }
}

void SdlWindow::requestRenderSize(uint32_t width, uint32_t height)
{
    if (fullscreen) {
        toggleFullscreen();
    }
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0) {
        SDL_RestoreWindow(window);
    }
    // SDL sizes X11 windows in pixels: no scale to take out.
    SDL_SetWindowSize(window, static_cast<int>(width), static_cast<int>(height));
    refreshClientSize();
}

void SdlWindow::toggleFullscreen()
{
    const bool entering = !fullscreen;
    if (entering) {
        Placement& saved = restorePlacement;
        SDL_GetWindowPosition(window, &saved.x, &saved.y);
        SDL_GetWindowSize(window, &saved.width, &saved.height);
        saved.maximized = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
    }
    if (SDL_SetWindowFullscreen(window, entering ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        core::Logger::log(core::LogLevel::Warn, std::string("Platform: fullscreen toggle failed: ") + SDL_GetError());
        return;
    }
    fullscreen = entering;
    if (!entering) {
        // Not every window manager puts the window back; restore the exact placement ourselves.
        // Size first: without a window manager "maximised" is only a flag and the size is the truth.
        const Placement& saved = restorePlacement;
        SDL_SetWindowSize(window, saved.width, saved.height);
        SDL_SetWindowPosition(window, saved.x, saved.y);
        if (saved.maximized) {
            SDL_MaximizeWindow(window);
        }
    }
    refreshClientSize();
}

void SdlWindow::requestClose()
{
    if (closeRequested) {
        return; // already accepted; never ask twice
    }
    if (!closeRequestHandler || closeRequestHandler()) {
        closeRequested = true;
    }
}

void SdlWindow::setLiveResizeRedrawCallback(std::function<void()> callback)
{
    liveResizeRedrawCallback = std::move(callback);
}

void SdlWindow::redrawDuringMoveOrResize()
{
    if (!inSizeMove || redrawingDuringSizeMove || !liveResizeRedrawCallback) {
        return;
    }
    redrawingDuringSizeMove = true;
    liveResizeRedrawCallback();
    redrawingDuringSizeMove = false;
}

void SdlWindow::setPauseOverlayVisible(bool visible)
{
    const std::string title = visible ? baseTitle + kPauseSuffix : baseTitle;
    SDL_SetWindowTitle(window, title.c_str());
}

void SdlWindow::setClipboardText(const std::string& text)
{
    // Failures are silent: the clipboard keeps what it had.
    SDL_SetClipboardText(text.c_str());
}

void SdlWindow::setTextInputActive(bool active)
{
    textInputActive = active;
    input.setTextInputActive(active);
    if (active) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

} // namespace vendrel::platform::sdl
