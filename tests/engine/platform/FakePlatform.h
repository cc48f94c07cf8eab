/*
 * RecordingApplication is a test Application that appends its lifecycle calls and window queries
 * to a journal the test owns. It also records each update's dt and can run a per-update hook.
 * Width and height still come from Application's defaults, so tests see the real default size
 * while those queries are journaled.
 */
#pragma once

#include "engine/platform/Application.h"
#include "engine/platform/RecordingWindow.h"
#include "engine/platform/Window.h"

#include <functional>
#include <string>
#include <vector>

namespace vendrel::platform::test {

// Records every call the loop makes into it.
class RecordingApplication : public Application {
public:
    // The journal is held by reference and must outlive the application.
    explicit RecordingApplication(std::vector<std::string>& journal) : journal(journal) {}

    void onInit(Window* window, std::function<void()> initFinished) override
    {
        journal.push_back("onInit");
        initWindow = window;
        // Records only whether a non-empty initFinished was passed; this class never calls it.
        initFinishedGiven = static_cast<bool>(initFinished);
    }
    void onUpdate(float seconds) override
    {
        dts.push_back(seconds);
        // updateHook is optional; FrameLoopTest sets it to advance its virtual clock during each
        // update.
        if (updateHook) {
            updateHook(seconds);
        }
    }
    void onShutdown() override { journal.push_back("onShutdown"); }
    const char* windowTitle() const override
    {
        // windowTitle is const yet appends to the journal, which works because journal is a
        // reference member.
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
    // Default-constructed unless a test fills it; quitConfirmationTexts returns it by value.
    QuitConfirmationTexts quitTexts;
    Window* initWindow = nullptr;
    bool initFinishedGiven = false;
};

} // namespace vendrel::platform::test
