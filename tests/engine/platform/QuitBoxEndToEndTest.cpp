#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool, Status) break gtest's headers.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// The app with its standard output and error on a pipe, as under a service manager or `| tee`: its
// output is buffered in full, so only a clean end of the process writes out what it logged last.
struct PipedApp {
    pid_t child = -1;
    int output = -1;

    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        child = fork();
        if (child == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            execl(VENDREL_QUIT_BOX_APP, VENDREL_QUIT_BOX_APP, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        output = fds[0];
        return child > 0;
    }

    // Everything written, once the app has ended (the pipe's end closes with it).
    std::string readAll()
    {
        std::string out;
        char buffer[512];
        ssize_t n = 0;
        while ((n = read(output, buffer, sizeof buffer)) > 0) {
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }

    // The exit status as waitForExit gives it; a still-running app is killed and counts as -1.
    int waitForEnd(std::chrono::milliseconds limit)
    {
        const int status = waitForExit(child, limit);
        if (status == -1) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        child = -1;
        return status;
    }

    ~PipedApp()
    {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (output >= 0) {
            close(output);
        }
    }
};

// A termination signal closes the window as a confirmed close does, without the question: the app's
// shutdown runs, its last log line reaches the pipe and the status is 0.
TEST(QuitBoxEndToEndTest, TheFirstSigtermOrSigintClosesWithoutAskingAndWritesTheLastLines)
{
    ASSERT_NE(testDisplay(), nullptr);
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        SCOPED_TRACE(name);
        PipedApp app;
        ASSERT_TRUE(app.start());
        ASSERT_NE(findWindow("Quoravel"), 0u) << "the game window never appeared";
        kill(app.child, signal);
        // A question left open would keep the app running: the limit would pass and the status be -1.
        EXPECT_EQ(app.waitForEnd(10s), 0);
        const std::string out = app.readAll();
        EXPECT_NE(out.find("[INFO] Platform: " + name + " received; closing without the quit question"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("[INFO] QuitBoxApp: shutdown"), std::string::npos) << out;
        ASSERT_TRUE(waitUntilGone("Quoravel"));
    }
}

// The first child process of `parent` listed in /proc (the quit box, which SDL shows from a forked
// process), or 0.
pid_t childProcessOf(pid_t parent)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
            continue;
        }
        // pid (name) state ppid ...: the name may hold spaces, so read after its closing bracket.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) {
            return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
        }
    }
    return 0;
}

// The app with its quit question open, and the process showing the question.
struct AppAsking {
    PipedApp app;
    pid_t box = 0;

    bool start()
    {
        if (!app.start()) {
            return false;
        }
        const unsigned long game = findWindow("Quoravel");
        if (game == 0) {
            return false;
        }
        sendDeleteWindow(game);
        if (findWindow("Quit the game?") == 0) {
            return false;
        }
        box = childProcessOf(app.child);
        return box > 0;
    }

    // A test that stopped half-way leaves no box behind (only while it shows, so its number is still its).
    ~AppAsking()
    {
        if (box > 0 && findTopLevel("Quit the game?") != 0) {
            kill(box, SIGKILL);
        }
    }
};

// A logout or a system shutdown signals every process of the session, the question's too: the box goes
// and the app closes as on a confirmed close.
TEST(QuitBoxEndToEndTest, ASigtermToTheAppAndItsOpenQuestionClosesTheAppCleanly)
{
    ASSERT_NE(testDisplay(), nullptr);
    AppAsking asking;
    ASSERT_TRUE(asking.start()) << "no quit box of its own process";
    kill(asking.box, SIGTERM);
    kill(asking.app.child, SIGTERM);
    EXPECT_EQ(asking.app.waitForEnd(10s), 0);
    const std::string out = asking.app.readAll();
    EXPECT_NE(out.find("[INFO] Platform: SIGTERM received; closing without the quit question"), std::string::npos)
        << out;
    EXPECT_NE(out.find("[INFO] QuitBoxApp: shutdown"), std::string::npos) << out;
    EXPECT_TRUE(waitUntilGone("Quit the game?"));
}

// The frame loop waits on an open question; a second signal to the app ends it at once all the same.
TEST(QuitBoxEndToEndTest, ASecondSignalEndsTheAppAtOnceWhileTheQuestionIsOpen)
{
    ASSERT_NE(testDisplay(), nullptr);
    AppAsking asking;
    ASSERT_TRUE(asking.start()) << "no quit box of its own process";
    // Two different signals, so neither can merge into the other while pending; whichever the app takes
    // second ends it.
    kill(asking.app.child, SIGTERM);
    kill(asking.app.child, SIGINT);
    const int status = asking.app.waitForEnd(10s);
    EXPECT_TRUE(status == 128 + SIGINT || status == 128 + SIGTERM) << status;
    // The box, a process of its own, outlives the app until it is answered or signalled.
    kill(asking.box, SIGTERM);
    EXPECT_EQ(asking.app.readAll().find("QuitBoxApp: shutdown"), std::string::npos) << "ended at once";
    EXPECT_TRUE(waitUntilGone("Quit the game?"));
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
