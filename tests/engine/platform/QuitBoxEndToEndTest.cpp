#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool, Status) break gtest's headers.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buffer[256];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) {
        out.pop_back();
    }
    return out;
}

// Raw bytes of a window's title property (WM_NAME or _NET_WM_NAME, any encoding).
std::string windowTitle(Display* display, Window window, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &remaining, &data) == Success &&
        data && format == 8) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) {
        XFree(data);
    }
    return title;
}

// One connection for the whole test: Xvfb resets when its last client leaves, and a client that
// connects during the reset is refused.
// A window listed by XQueryTree may be gone before its title is read (the quit box closing): Xlib's
// default handler would end the test on that BadWindow, where the window simply has no title any more.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

Display* testDisplay()
{
    static Display* display = [] {
        XSetErrorHandler(ignoreXError);
        return XOpenDisplay(nullptr);
    }();
    return display;
}

unsigned long findTopLevel(const std::string& title)
{
    Display* display = testDisplay();
    if (!display) {
        return 0;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            if (windowTitle(display, children[i], "_NET_WM_NAME") == title ||
                windowTitle(display, children[i], "WM_NAME") == title) {
                found = children[i];
            }
        }
        if (children) {
            XFree(children);
        }
    }
    return found;
}

// The top-level window titled `title`, waiting up to ten seconds; 0 when none appears.
unsigned long findWindow(const std::string& title)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const unsigned long window = findTopLevel(title)) {
            return window;
        }
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

bool waitUntilGone(const std::string& title)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (findTopLevel(title) == 0) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// What the window manager sends for a click on the close box.
void sendDeleteWindow(unsigned long window)
{
    Display* display = testDisplay();
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

void answer(unsigned long box, const char* key)
{
    const std::string id = std::to_string(box);
    run("xdotool windowfocus --sync " + id + " 2>/dev/null; xdotool key --clearmodifiers " + key);
}

// Waits up to `limit` for the child; -1 while it still runs.
int waitForExit(pid_t child, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

TEST(QuitBoxEndToEndTest, CloseAsksAndOnlyYesExits)
{
    ASSERT_NE(testDisplay(), nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(VENDREL_QUIT_BOX_APP, VENDREL_QUIT_BOX_APP, static_cast<char*>(nullptr));
        _exit(127);
    }
    const unsigned long game = findWindow("Quoravel");
    ASSERT_NE(game, 0u) << "the game window never appeared";

    // No keeps the game running, and the next close asks again.
    sendDeleteWindow(game);
    unsigned long box = findWindow("Quit the game?");
    ASSERT_NE(box, 0u) << "no quit box";
    answer(box, "Escape");
    ASSERT_TRUE(waitUntilGone("Quit the game?"));
    EXPECT_EQ(waitForExit(child, 1s), -1) << "the game closed on No";

    sendDeleteWindow(game);
    box = findWindow("Quit the game?");
    ASSERT_NE(box, 0u) << "no quit box the second time";
    answer(box, "Return");
    const int status = waitForExit(child, 10s);
    if (status == -1) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(status, 0);
}

TEST(QuitBoxEndToEndTest, NoDisplayEndsWithTheFatalTextAndStatusOne)
{
    const std::string out = run(std::string("env -u DISPLAY '") + VENDREL_QUIT_BOX_APP + "' 2>&1; echo status=$?");
    EXPECT_NE(out.find("[ERROR] Platform: SDL video could not start"), std::string::npos) << out;
    EXPECT_NE(out.find("Quoravel: The game window could not be opened."), std::string::npos) << out;
    EXPECT_EQ(out.find("init"), std::string::npos) << out;
    EXPECT_NE(out.find("status=1"), std::string::npos) << out;
}

} // namespace
