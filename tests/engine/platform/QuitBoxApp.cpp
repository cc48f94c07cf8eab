// A small application on the real platform entry: a window titled "Quoravel" whose close asks the
// quit question. Prints "init" once its window is up and logs one INFO line at shutdown.
#include "engine/core/Logger.h"
#include "engine/platform/linux/LinuxPlatform.h"

#include <cstdio>

namespace {

class QuitBoxApplication : public vendrel::platform::Application {
public:
    void onInit(vendrel::platform::Window* window, std::function<void()> initFinished) override
    {
        window->setCursorLocked(false);
        std::printf("init\n");
        std::fflush(stdout);
        initFinished();
    }
    void onUpdate(float) override {}
    // Left in the standard output buffer, as the game's own log lines are: the end of the process has
    // to write it out.
    void onShutdown() override { vendrel::core::Logger::log(vendrel::core::LogLevel::Info, "QuitBoxApp: shutdown"); }
    const char* windowTitle() const override { return "Quoravel"; }
    vendrel::platform::QuitConfirmationTexts quitConfirmationTexts() const override
    {
        return {"Quit the game?", "Are you sure you want to quit the game?", "Quit", "Cancel"};
    }
    std::string quitMenuTitle(const std::string& name) const override { return "Quit " + name; }
};

} // namespace

vendrel::platform::Application* vendrel_create_application()
{
    return new QuitBoxApplication();
}

int main()
{
    vendrel::platform::runDesktopProgram();
}
