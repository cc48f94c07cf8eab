#pragma once

#include "engine/platform/ClientSize.h"
#include "engine/platform/InputGatherer.h"
#include "engine/platform/Window.h"
#include "engine/platform/linux/NativeWindowX11.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct SDL_Window;
union SDL_Event;

namespace vendrel::platform::sdl {

// The game window on Linux: one SDL window on X11. Input events are translated here and gathered by
// InputGatherer; F11 and Alt+Enter toggle borderless fullscreen and never reach the key states.
class SdlWindow final : public Window {
public:
    // Opens and shows the window (maximised, focused). Null when SDL's video or the window cannot
    // start, after one ERROR line with SDL's reason, which is also stored in `error` when given.
    static std::unique_ptr<SdlWindow> create(std::string_view title, unsigned width, unsigned height,
                                             std::string* error = nullptr);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void update() override;
    bool shouldClose() const override { return closeRequested; }
    // A NativeWindowX11*, valid while the window lives.
    void* getNativeHandle() const override { return const_cast<NativeWindowX11*>(&native); }
    uint32_t getWidth() const override { return size.logicalWidth(); }
    uint32_t getHeight() const override { return size.logicalHeight(); }
    uint32_t getRenderWidth() const override { return size.pixelWidth; }
    uint32_t getRenderHeight() const override { return size.pixelHeight; }
    const InputState& getInputState() const override { return input.snapshot(); }
    void setCursorLocked(bool locked) override { input.setCursorLocked(locked); }
    void setLiveResizeRedrawCallback(std::function<void()> callback) override;
    void setPauseOverlayVisible(bool visible) override;
    void setClipboardText(const std::string& text) override;
    void setTextInputActive(bool active) override;

    // Asks for a client area of exactly this many pixels, for a render size that the game fixes (a
    // recording); the window system may take a few frames. Leaves fullscreen and maximised state first:
    // either would keep the size the screen gives.
    void requestRenderSize(uint32_t width, uint32_t height);

    // Handles one event as the pump would; tests feed synthetic events through it.
    void handleEvent(const SDL_Event& event);

    // X11 has no modal move/size loop; a window manager that reports one brackets it with these, and
    // size changes in between redraw through the live-resize callback.
    void beginSizeMove() { inSizeMove = true; }
    void endSizeMove() { inSizeMove = false; }
    // Calls the live-resize callback while moving or sizing, never from inside itself.
    void redrawDuringMoveOrResize();

    bool isFullscreen() const { return fullscreen; }
    float getDpiScale() const { return size.dpiScale; }
    SDL_Window* sdlWindow() const { return window; }
    const InputGatherer& inputGatherer() const { return input; }

    // Asked on every close request; empty or true closes. Installed by the platform entry.
    std::function<bool()> closeRequestHandler;

private:
    explicit SdlWindow(std::string_view title);

    bool open(unsigned width, unsigned height, std::string& error);
    void refreshClientSize();
    void toggleFullscreen();
    void requestClose();
    void applyCursorLock(bool locked);
    void handleWindowEvent(const SDL_Event& event);
    void handleKeyDown(const SDL_Event& event);
    void handleMouseButton(const SDL_Event& event);

    // The windowed placement saved when entering fullscreen.
    struct Placement {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool maximized = false;
    };

    SDL_Window* window = nullptr;
    uint32_t windowId = 0;
    Placement restorePlacement;
    NativeWindowX11 native;
    InputGatherer input;
    std::string baseTitle;
    std::function<void()> liveResizeRedrawCallback;
    ClientSize size;
    bool videoStarted = false;
    bool closeRequested = false;
    bool textInputActive = false;
    bool fullscreen = false;
    bool inSizeMove = false;
    bool redrawingDuringSizeMove = false;
};

} // namespace vendrel::platform::sdl
