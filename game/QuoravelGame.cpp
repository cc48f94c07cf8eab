#include "game/QuoravelGame.h"

#include "engine/core/Logger.h"
#include "engine/core/SentryIntegration.h"
#include "game/i18n/I18n.h"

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
    // Looked up at each call: the box follows a language switch made after start-up.
    return {i18n::get(i18n::StringKey{317}), i18n::get(i18n::StringKey{318}), i18n::get(i18n::StringKey{319}),
            i18n::get(i18n::StringKey{320})};
}

std::string QuoravelGame::quitMenuTitle(const std::string& name) const
{
    return i18n::format(i18n::StringKey{321}, {name});
}

} // namespace vendrel::quoravel

vendrel::platform::Application* vendrel_create_application()
{
    return new vendrel::quoravel::QuoravelGame();
}
