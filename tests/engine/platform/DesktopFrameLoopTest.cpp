/*
 * Drives runApplication with a factory-built RecordingWindow and a virtual clock, so that start-up
 * order, shutdown, the 60 Hz frame cap, delta times and live-resize redraws can be checked without
 * real waiting. The loop reads the clock and sleeps only through FrameLoopHooks, which VirtualTime
 * supplies. The test application's update hook advances that same clock to fake work. Each test
 * then reads the shared journal and the recorded dts.
 */
#include "engine/platform/DesktopFrameLoop.h"

#include "tests/engine/platform/FakePlatform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vendrel::platform::desktop {
namespace {

using namespace std::chrono_literals;
using test::RecordingApplication;

// A virtual clock: the application's work and the loop's sleeps advance it.
struct VirtualTime {
    FrameClock::time_point now{};
    std::vector<std::chrono::nanoseconds> sleeps;

    // Both lambdas capture this, so the VirtualTime must outlive the loop. A sleep both records
    // its length and moves now forward by it, as a real sleep would.
    FrameLoopHooks hooks()
    {
        return {[this] { return now; },
                [this](std::chrono::nanoseconds d) {
                    sleeps.push_back(d);
                    now += d;
                }};
    }
};

class FrameLoopTest : public ::testing::Test {
protected:
    // Runs the application on a fake window that accepts a close during update number `closeOnUpdate`.
    int run(int closeOnUpdate, const PrepareWindow& prepare = {})
    {
        // Each window creation is journaled with the title and size the loop asked for.
        WindowFactory factory = [&](std::string_view title, unsigned width, unsigned height) {
            journal.push_back("window " + std::string(title) + " " + std::to_string(width) + "x" +
                              std::to_string(height));
            auto window = std::make_unique<RecordingWindow>(journal);
            // Runs on each pump of the window: the test's pumpAction first, then a close once the
            // window's update counter reaches closeOnUpdate.
            window->onUpdate = [this, closeOnUpdate](RecordingWindow& w) {
                if (pumpAction) {
                    pumpAction(w);
                }
                if (w.updates == closeOnUpdate) {
                    w.closed = true;
                }
            };
            // The raw pointer is only for comparisons; the loop owns the window and destroys it at
            // shutdown.
            fakeWindow = window.get();
            return window;
        };
        return runApplication(app, factory, prepare, time.hooks());
    }

    std::vector<std::string> journal;
    RecordingApplication app{journal};
    VirtualTime time;
    RecordingWindow* fakeWindow = nullptr;
    std::function<void(RecordingWindow&)> pumpAction;
};

TEST_F(FrameLoopTest, StartUpOrderAndShutdown)
{
    const int status = run(3, [this](Application& a, Window& w) {
        EXPECT_EQ(&a, &app);
        EXPECT_EQ(&w, fakeWindow);
        journal.push_back("prepareWindow");
    });
    EXPECT_EQ(status, 0);
    // The application is asked for height, width and title before the window exists. prepare runs
    // before onInit, and onShutdown comes before the window is destroyed. 1280x720 comes from
    // Application's default size.
    const std::vector<std::string> expected = {"windowHeight", "windowWidth",  "windowTitle",     "window Quoravel 1280x720",
                                               "prepareWindow", "onInit",      "onShutdown",      "window destroyed"};
    EXPECT_EQ(journal, expected);
    EXPECT_TRUE(app.initFinishedGiven);
    EXPECT_NE(app.initWindow, nullptr);
}

TEST_F(FrameLoopTest, CloseDuringThePumpEndsWithoutAnotherUpdate)
{
    // Closing on the third pump leaves two updates, and shutdown still runs exactly once.
    EXPECT_EQ(run(3), 0);
    EXPECT_EQ(app.dts.size(), 2u); // the third pump accepted the close
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "onShutdown"), 1);
}

TEST_F(FrameLoopTest, ShortIterationSleepsToOneSixtiethAndTheNextDtSpansIt)
{
    app.updateHook = [this](float) { time.now += 5ms; };
    run(4);
    ASSERT_GE(time.sleeps.size(), 2u);
    // Each update costs 5 ms of virtual time, so the first sleep fills the rest of 1/60 s: 16.667
    // - 5 = 11.667 ms.
    const double sleptMs = std::chrono::duration<double, std::milli>(time.sleeps[0]).count();
    EXPECT_NEAR(sleptMs, 11.667, 0.001);
    ASSERT_EQ(app.dts.size(), 3u);
    // The first frame has no previous start and reads 0. Later frames span 5 ms of work plus the
    // sleep, which is 1/60 s.
    EXPECT_FLOAT_EQ(app.dts[0], 0.0f);
    EXPECT_NEAR(app.dts[1], 1.0f / 60.0f, 1e-6f);
    EXPECT_NEAR(app.dts[2], 1.0f / 60.0f, 1e-6f);
}

TEST_F(FrameLoopTest, LongIterationDoesNotSleep)
{
    app.updateHook = [this](float) { time.now += 30ms; };
    run(4);
    // 30 ms already exceeds 16.667 ms, so the cap never sleeps and dt reports the full 30 ms.
    EXPECT_TRUE(time.sleeps.empty());
    ASSERT_EQ(app.dts.size(), 3u);
    EXPECT_NEAR(app.dts[2], 0.030f, 1e-6f);
}

TEST(FrameCapSleepTest, RestOfTheFrame)
{
    struct Case {
        std::chrono::nanoseconds elapsed, expected;
    };
    // 1/60 s truncates to 16'666'666 ns. An elapsed time at or past it, including one nanosecond
    // over, gives no sleep, and 5 ms leaves 11'666'666 ns.
    const Case cases[] = {{0ns, 16'666'666ns}, {5ms, 11'666'666ns}, {16'666'666ns, 0ns},
                          {16'666'667ns, 0ns}, {1s, 0ns}};
    for (const Case& c : cases) {
        EXPECT_EQ(frameCapSleep(c.elapsed), c.expected) << c.elapsed.count();
    }
}

TEST_F(FrameLoopTest, LiveResizeRedrawRunsAZeroUpdate)
{
    // A drag during the second pump redraws twice before the regular update of that frame.
    pumpAction = [](RecordingWindow& w) {
        if (w.updates == 2) {
            // The loop must have set liveResize by the second pump; each call runs onUpdate with
            // dt 0, as dts[1] and dts[2] show.
            ASSERT_TRUE(w.liveResize);
            w.liveResize();
            w.liveResize();
        }
    };
    // The hook also runs for the two redraws, so the second frame costs 15 ms of virtual time in
    // all.
    app.updateHook = [this](float) { time.now += 5ms; };
    run(3);
    // Four updates: the first frame's, the two redraws, and the regular update of the second
    // frame; the third pump closes.
    ASSERT_EQ(app.dts.size(), 4u);
    EXPECT_FLOAT_EQ(app.dts[1], 0.0f);
    EXPECT_FLOAT_EQ(app.dts[2], 0.0f);
    // The frame start was taken before the pump, so the regular dt stays ordinary.
    EXPECT_NEAR(app.dts[3], 1.0f / 60.0f, 1e-6f);
}

TEST(FrameLoopFailureTest, NoWindowMeansExitOneAndNoInit)
{
    std::vector<std::string> journal;
    RecordingApplication app(journal);
    // A factory that returns null makes the run end with status 1 before prepare, onInit or any
    // update.
    const int status = runApplication(
        app, [](std::string_view, unsigned, unsigned) { return std::unique_ptr<Window>(); },
        [&](Application&, Window&) { journal.push_back("prepareWindow"); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "onInit"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "prepareWindow"), 0);
    EXPECT_TRUE(app.dts.empty());
}

} // namespace
} // namespace vendrel::platform::desktop
