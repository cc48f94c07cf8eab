#pragma once

#include "engine/platform/InputState.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vendrel::platform {

// The native window as the rest of the program sees it. Logical sizes are the pixel sizes divided by
// the display scale (truncated); the graphics device renders at the pixel size.
class Window {
public:
    virtual ~Window() = default;

    // Pumps pending window-system events and publishes the next InputState.
    virtual void update() = 0;
    virtual bool shouldClose() const = 0;
    // What the graphics device needs to make its surface (on Linux a NativeWindowX11*).
    virtual void* getNativeHandle() const = 0;
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
    virtual uint32_t getRenderWidth() const { return getWidth(); }
    virtual uint32_t getRenderHeight() const { return getHeight(); }
    virtual const InputState& getInputState() const = 0;
    virtual float getSafeAreaInsetTop() const { return 0.0f; }
    virtual float getSafeAreaInsetBottom() const { return 0.0f; }
    virtual float getSafeAreaInsetLeft() const { return 0.0f; }
    virtual float getSafeAreaInsetRight() const { return 0.0f; }
    virtual float getSoftKeyboardInsetBottom() const { return 0.0f; }
    // Takes effect at once while the window has the focus, otherwise at the next focus gain.
    virtual void setCursorLocked(bool /*locked*/) {}
    // Called while the user moves or sizes the window, so the picture can follow the new size.
    virtual void setLiveResizeRedrawCallback(std::function<void()> callback) = 0;
    virtual void setPauseOverlayVisible(bool /*visible*/) {}
    virtual void setLoadingOverlayVisible(bool /*visible*/) {}
    virtual void finishLoadingOverlayWhenAudioUnlocked(const std::string& /*text*/)
    {
        setLoadingOverlayVisible(false);
    }
    virtual void setClipboardText(const std::string& /*text*/) {}
    virtual void setTextInputActive(bool /*active*/) {}
};

} // namespace vendrel::platform
