/*
 * Runs an application from window creation to shutdown, with each iteration capped at 1/60 s.
 * runApplication makes the window through the factory and hands it to the application. Each
 * iteration then pumps window events, calls onUpdate with the time since the previous frame start,
 * and sleeps away whatever frameCapSleep says is left of the budget. Clock and sleep come from the
 * hooks when set, so the loop can run on a fake clock.
 */
#include "engine/platform/DesktopFrameLoop.h"

#include <thread>

namespace vendrel::platform::desktop {

namespace {

constexpr double kFrameNanoseconds = 16'666'666.666666666;

} // namespace

std::chrono::nanoseconds frameCapSleep(std::chrono::nanoseconds elapsed)
{
    const double elapsedNs = static_cast<double>(elapsed.count());
    if (elapsedNs >= kFrameNanoseconds) {
        return std::chrono::nanoseconds(0);
    }
    // Truncated to whole nanoseconds: an iteration of 10'000'000 ns leaves 6'666'666 ns to sleep.
    return std::chrono::nanoseconds(static_cast<int64_t>(kFrameNanoseconds - elapsedNs));
}

int runApplication(Application& application, const WindowFactory& makeWindow, const PrepareWindow& prepareWindow,
                   const FrameLoopHooks& hooks)
{
    const auto now = [&hooks] { return hooks.now ? hooks.now() : FrameClock::now(); };
    const auto sleep = [&hooks](std::chrono::nanoseconds duration) {
        if (hooks.sleep) {
            hooks.sleep(duration);
        } else {
            std::this_thread::sleep_for(duration);
        }
    };

    const unsigned height = application.windowHeight();
    const unsigned width = application.windowWidth();
    const char* title = application.windowTitle();
    // A null title becomes an empty string, and a missing factory counts like a failed one: exit
    // status 1.
    std::unique_ptr<Window> window = makeWindow ? makeWindow(title ? title : "", width, height) : nullptr;
    if (!window) {
        return 1;
    }
    if (prepareWindow) {
        prepareWindow(application, *window);
    }
    // The loop neither waits for nor looks at the completion callback.
    application.onInit(window.get(), [] {});
    // Redraws during a live resize go through onUpdate with a zero time step, so they advance no
    // time.
    window->setLiveResizeRedrawCallback([&application] { application.onUpdate(0.0f); });

    FrameClock::time_point previousFrameStart = now();
    while (!window->shouldClose()) {
        const FrameClock::time_point frameStart = now();
        window->update();
        if (window->shouldClose()) {
            break; // a close accepted while pumping: no more updates
        }
        const auto dtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(frameStart - previousFrameStart);
        // On the first iteration dt is the short time since just before the loop, not zero.
        application.onUpdate(static_cast<float>(dtNs.count()) / 1e9f);

        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now() - frameStart);
        const std::chrono::nanoseconds rest = frameCapSleep(elapsed);
        if (rest.count() > 0) {
            sleep(rest);
        }
        // The frame start, not the time after the sleep: dt spans a whole iteration.
        previousFrameStart = frameStart;
    }

    application.onShutdown();
    // The window goes only after onShutdown has returned, keeping the lifetime promised to onInit.
    window.reset();
    return 0;
}

} // namespace vendrel::platform::desktop
