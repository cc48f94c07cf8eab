#pragma once

// The window seam's recording implementation, beside the recording device and audio backend: no
// window system, a size and input the test sets, and a record of every request made of it. Each
// update runs the scripted action, if any.

#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vendrel::platform {

class RecordingWindow : public Window {
public:
    RecordingWindow() = default;
    // Writes "window destroyed" into `journal` when destroyed, for tests of the order of shutdown.
    explicit RecordingWindow(std::vector<std::string>& journal) : journal(&journal) {}
    ~RecordingWindow() override
    {
        if (journal != nullptr) {
            journal->push_back("window destroyed");
        }
    }

    void update() override
    {
        ++updates;
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    bool shouldClose() const override { return closed; }
    void* getNativeHandle() const override { return nullptr; }
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
    uint32_t getRenderWidth() const override { return renderWidth; }
    uint32_t getRenderHeight() const override { return renderHeight; }
    const InputState& getInputState() const override { return input; }
    void setCursorLocked(bool locked) override { cursorLockCalls.push_back(locked); }
    void setLiveResizeRedrawCallback(std::function<void()> callback) override { liveResize = std::move(callback); }
    void setPauseOverlayVisible(bool visible) override { pauseOverlayCalls.push_back(visible); }
    void setLoadingOverlayVisible(bool visible) override { loadingOverlayCalls.push_back(visible); }
    void setClipboardText(const std::string& text) override { clipboard.push_back(text); }
    void setTextInputActive(bool active) override { textInputCalls.push_back(active); }

    uint32_t width = 1280;
    uint32_t height = 720;
    uint32_t renderWidth = 1280;
    uint32_t renderHeight = 720;
    InputState input;
    bool closed = false;
    std::function<void(RecordingWindow&)> onUpdate;

    int updates = 0;
    std::function<void()> liveResize;
    std::vector<bool> cursorLockCalls;
    std::vector<bool> pauseOverlayCalls;
    std::vector<bool> loadingOverlayCalls;
    std::vector<std::string> clipboard;
    std::vector<bool> textInputCalls;

private:
    std::vector<std::string>* journal = nullptr;
};

} // namespace vendrel::platform
