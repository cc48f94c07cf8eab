#include "game/QuoravelGame.h"

#include "engine/core/Logger.h"
#include "engine/core/SentryIntegration.h"

#include <cstdlib>

namespace vendrel::quoravel {

void QuoravelGame::onInit(platform::Window* window, std::function<void()> initFinished)
{
    gameWindow = window;
    const char* dsn = std::getenv(kCrashReportDsnVariable);
    core::SentryIntegration::init(dsn ? dsn : "", kRelease);
    core::Logger::log(core::LogLevel::Info, "Initializing Quoravel Game...");
    core::Logger::init();
    std::srand(1337);
    if (gameWindow) {
        gameWindow->setCursorLocked(false);
    } else {
        core::Logger::log(core::LogLevel::Error, "QuoravelGame: started without a window");
    }
    if (initFinished) {
        initFinished();
    }
}

void QuoravelGame::onUpdate(float /*seconds*/) {}

void QuoravelGame::onShutdown() {}

platform::QuitConfirmationTexts QuoravelGame::quitConfirmationTexts() const
{
    return {"Quit the game?", "Are you sure you want to quit the game?", "Quit", "Cancel"};
}

std::string QuoravelGame::quitMenuTitle(const std::string& name) const
{
    return "Quit " + name;
}

} // namespace vendrel::quoravel

vendrel::platform::Application* vendrel_create_application()
{
    return new vendrel::quoravel::QuoravelGame();
}
