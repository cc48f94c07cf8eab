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

// The top-level window titled `title`, waiting up to ten seconds; 0 when none appears. Read from
// xwininfo, which decodes UTF-8 titles that xdotool's name search misses.
unsigned long findWindow(const std::string& title)
{
    const std::string needle = "\"" + title + "\":";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string tree = run("xwininfo -root -children 2>/dev/null");
        const size_t at = tree.find(needle);
        if (at != std::string::npos) {
            const size_t lineStart = tree.rfind('\n', at) + 1;
            return std::stoul(tree.substr(lineStart, at - lineStart), nullptr, 16);
        }
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

bool waitUntilGone(const std::string& title)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (run("xwininfo -root -children 2>/dev/null").find("\"" + title + "\":") == std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// What the window manager sends for a click on the close box.
void sendDeleteWindow(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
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
    XCloseDisplay(display);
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

} // namespace
