/*
 * Starts the Linux game: it sets up signal handling and the working directory, makes the
 * application, and runs it with an SDL window factory and a window preparation step that installs
 * the quit question. A window that cannot open shows a fatal error box, and the factory then
 * returns null.
 */
#include "engine/platform/linux/LinuxPlatform.h"

#include "engine/core/Logger.h"
#include "engine/platform/DesktopFrameLoop.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QuitConfirmation.h"
#include "engine/platform/linux/NativeDialogs.h"
#include "engine/platform/linux/SdlWindow.h"
#include "engine/platform/linux/TerminationSignals.h"
#include "engine/platform/linux/WorkingDirectory.h"

#include <cstdlib>

namespace vendrel::platform {

void askBeforeClosingWhenTheGameWantsConfirmation(Application& application, Window& window)
{
    // Only the SDL window has a close-request handler to set; any other window is left as it is,
    // after one ERROR line.
    auto* native = dynamic_cast<sdl::SdlWindow*>(&window);
    if (!native) {
        core::Logger::log(core::LogLevel::Error, "Platform: quit confirmation needs the native game window");
        return;
    }
    native->closeRequestHandler =
        makeQuitConfirmation(application, [native](const std::string& title, const std::string& message) {
            return sdl::showQuestionBox(native->sdlWindow(), title, message);
        });
}

namespace desktop {

void runApplicationUntilWindowCloses(const std::function<void(Application&, Window&)>& prepareWindow)
{
    Application* application = vendrel_create_application();
    if (!application) {
        core::Logger::log(core::LogLevel::Error, "Platform: no application to run");
        std::exit(1);
    }
    const WindowFactory makeWindow = [](std::string_view title, unsigned width, unsigned height) {
        std::string reason;
        std::unique_ptr<Window> window = sdl::SdlWindow::create(title, width, height, &reason);
        if (!window) {
            showFatalErrorDialog("The game window could not be opened.\n\n" + reason);
        }
        return window;
    };
    // The application is never deleted: it lives until the process exits.
    std::exit(runApplication(*application, makeWindow, prepareWindow));
}

} // namespace desktop

void runDesktopProgram()
{
    // The handlers go in before the window starts SDL's video, so a signal that arrives during
    // startup is already recorded.
    installTerminationSignalHandlers();
    chooseWorkingDirectory();
    desktop::runApplicationUntilWindowCloses(askBeforeClosingWhenTheGameWantsConfirmation);
}

} // namespace vendrel::platform
