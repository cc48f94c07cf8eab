#pragma once

#include "engine/platform/Application.h"
#include "engine/platform/Window.h"

#include <functional>
#include <string>
#include <vector>

namespace vendrel::platform::test {

// A window without a window system: each update may run a scripted action, e.g. accept a close.
class FakeWindow : public Window {
public:
    explicit FakeWindow(std::vector<std::string>& journal) : journal(journal) {}
    ~FakeWindow() override { journal.push_back("window destroyed"); }

    void update() override
    {
        ++updates;
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    bool shouldClose() const override { return closed; }
    void* getNativeHandle() const override { return nullptr; }
    uint32_t getWidth() const override { return 1280; }
    uint32_t getHeight() const override { return 720; }
    const InputState& getInputState() const override { return input; }
    void setLiveResizeRedrawCallback(std::function<void()> callback) override { liveResize = std::move(callback); }

    std::vector<std::string>& journal;
    std::function<void(FakeWindow&)> onUpdate;
    std::function<void()> liveResize;
    InputState input;
    int updates = 0;
    bool closed = false;
};

// Records every call the loop makes into it.
class RecordingApplication : public Application {
public:
    explicit RecordingApplication(std::vector<std::string>& journal) : journal(journal) {}

    void onInit(Window* window, std::function<void()> initFinished) override
    {
        journal.push_back("onInit");
        initWindow = window;
        initFinishedGiven = static_cast<bool>(initFinished);
    }
    void onUpdate(float seconds) override
    {
        dts.push_back(seconds);
        if (updateHook) {
            updateHook(seconds);
        }
    }
    void onShutdown() override { journal.push_back("onShutdown"); }
    const char* windowTitle() const override
    {
        journal.push_back("windowTitle");
        return "Quoravel";
    }
    uint32_t windowWidth() const override
    {
        journal.push_back("windowWidth");
        return Application::windowWidth();
    }
    uint32_t windowHeight() const override
    {
        journal.push_back("windowHeight");
        return Application::windowHeight();
    }
    QuitConfirmationTexts quitConfirmationTexts() const override { return quitTexts; }
    std::string quitMenuTitle(const std::string& name) const override { return "Quit " + name; }

    std::vector<std::string>& journal;
    std::vector<float> dts;
    std::function<void(float)> updateHook;
    QuitConfirmationTexts quitTexts;
    Window* initWindow = nullptr;
    bool initFinishedGiven = false;
};

} // namespace vendrel::platform::test
