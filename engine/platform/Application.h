#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vendrel::platform {

class Window;

// UTF-8 texts of the quit confirmation. An empty title means: close without asking. The desktop box
// shows only title and message.
struct QuitConfirmationTexts {
    std::string title;
    std::string message;
    std::string confirmLabel;
    std::string cancelLabel;
};

// What the frame loop drives. The window given to onInit stays valid until onShutdown has returned.
class Application {
public:
    virtual ~Application() = default;

    virtual void onInit(Window* window, std::function<void()> initFinished) = 0;
    virtual void onUpdate(float seconds) = 0;
    virtual void onShutdown() = 0;
    // UTF-8, valid for the process lifetime.
    virtual const char* windowTitle() const = 0;
    virtual uint32_t windowWidth() const { return 1280; }
    virtual uint32_t windowHeight() const { return 720; }
    virtual QuitConfirmationTexts quitConfirmationTexts() const { return {}; }
    virtual std::string quitMenuTitle(const std::string& name) const = 0;
};

} // namespace vendrel::platform

// Supplied by the one application of the program; returns a new object the caller never deletes. Only
// the desktop entry (LinuxPlatform.cpp, kept out of the unity batches) calls it, so programs that do not
// start through that entry link without an application.
vendrel::platform::Application* vendrel_create_application();
