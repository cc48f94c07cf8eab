#pragma once

#include "engine/platform/Application.h"
#include "engine/platform/Window.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vendrel::platform::desktop {

using FrameClock = std::chrono::steady_clock;

// Time source and sleeper of the loop; empty members use the steady clock and
// std::this_thread::sleep_for. The steady clock keeps dt positive when the wall clock is set back.
struct FrameLoopHooks {
    std::function<FrameClock::time_point()> now;
    std::function<void(std::chrono::nanoseconds)> sleep;
};

// Makes the loop's window; null when it cannot (the factory has logged why and told the user).
using WindowFactory =
    std::function<std::unique_ptr<Window>(std::string_view title, unsigned width, unsigned height)>;
using PrepareWindow = std::function<void(Application&, Window&)>;

// The rest of a 1/60 s iteration that took `elapsed`; zero when it took that long or longer.
std::chrono::nanoseconds frameCapSleep(std::chrono::nanoseconds elapsed);

// Runs the whole life of `application`: asks for its window height, width and title (in that
// order), makes the window, calls `prepareWindow`, then onInit, installs the live-resize redraw
// (onUpdate(0)), runs the frame loop until the window should close, calls onShutdown and deletes the
// window. Returns the process exit status: 0 after a close, 1 when no window could be made (onInit
// is then never called). Never deletes the application.
int runApplication(Application& application, const WindowFactory& makeWindow, const PrepareWindow& prepareWindow,
                   const FrameLoopHooks& hooks = {});

// The program's life on the desktop: creates the application with vendrel_create_application(), runs
// it on a native window and ends the process with the status of runApplication (1 when no application
// was made).
[[noreturn]] void runApplicationUntilWindowCloses(const std::function<void(Application&, Window&)>& prepareWindow);

} // namespace vendrel::platform::desktop
