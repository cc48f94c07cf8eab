#pragma once

#include "engine/platform/Application.h"
#include "engine/platform/Window.h"

namespace vendrel::quoravel {

// The game's application object. This build starts the process-wide services and the window's
// input mode; the graphics device and the game systems join later.
class QuoravelGame : public platform::Application {
public:
    // Crash-report DSN from this environment variable; unset means no reporting.
    static constexpr const char* kCrashReportDsnVariable = "QUORAVEL_CRASH_REPORT_DSN";
    static constexpr const char* kRelease = "alpha-0.1.0-client";

    void onInit(platform::Window* window, std::function<void()> initFinished) override;
    void onUpdate(float seconds) override;
    void onShutdown() override;
    const char* windowTitle() const override { return "Quoravel"; }
    platform::QuitConfirmationTexts quitConfirmationTexts() const override;
    std::string quitMenuTitle(const std::string& name) const override;

    platform::Window* window() const { return gameWindow; }

private:
    platform::Window* gameWindow = nullptr;
};

} // namespace vendrel::quoravel
