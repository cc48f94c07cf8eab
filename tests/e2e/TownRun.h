#pragma once

// One run of the real program in town, shared by the tests of one executable: a login costs minutes of
// software rendering, so the first test that needs the town starts the program and logs in, and each
// next test goes on in the town as the last one left it. gtest runs the tests of a file in the order
// they are written and the files in the order of the executable's sources; the tests rely on that
// order, and each says what it needs of the run: one that needs what the order did not leave (the
// start town, the program still running) gets a new run. Every test keeps its screenshots in a folder
// named after it; the one that started the run also holds the login's.

#include "tests/e2e/GameProcess.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace vendrel::quoravel::e2e {

struct TownLogin {
    std::string name;
    std::string password;
    // A settings change on the login screen (the Vietnamese button): the program writes its settings file.
    bool changeLanguage = false;
};

// The login of the tests from the login screen to quitting: its password is a marker that must never
// reach the program's log.
inline const TownLogin kExplorerLogin{"Explorer7", "pw-7f3c91-marker", true};
// The login of the panel and trade tests.
inline const TownLogin kPanelTesterLogin{"paneltester", "pw-2b94e7-panels", false};

class TownRun : public GameProcess {
public:
    // The run in town, logged in as `login` by the first caller; a new one when the last run has ended
    // or (`startTown`) has left the town it entered. After a failed start every later caller gets the
    // failed run at once (inTown false) instead of minutes of another failing login.
    static TownRun& shared(const TownLogin& login, bool startTown = false)
    {
        std::unique_ptr<TownRun>& run = slot();
        if (run && !run->failed && (!run->running() || (startTown && run->travelled))) {
            end();
        }
        if (!run) {
            run = std::make_unique<TownRun>();
            run->start(login);
        }
        run->useTestFolder();
        return *run;
    }

    // Ends the run (the program is killed if it still runs); the next caller of shared() starts a new one.
    static void end()
    {
        if (slot()) {
            slot()->finish();
            slot().reset();
        }
    }

    // Prints the seconds since the last phase and since the run started, so a slow step shows in the log.
    void phase(const std::string& name)
    {
        const auto now = std::chrono::steady_clock::now();
        std::printf("[town run] %-48s %6.1f s (%6.1f s into the run)\n", name.c_str(),
                    std::chrono::duration<double>(now - lastPhase).count(),
                    std::chrono::duration<double>(now - started).count());
        std::fflush(stdout);
        lastPhase = now;
    }

    // Keeps the program's log so far beside the current test's screenshots.
    void keepLog() const
    {
        std::error_code ignored;
        fs::copy_file(logPath, screenshots / "quoravel.log", fs::copy_options::overwrite_existing, ignored);
    }

    // Whether the program still runs (one that has ended is reaped here).
    bool running()
    {
        if (child > 0 && ::waitpid(child, nullptr, WNOHANG) == child) {
            child = -1;
        }
        return child > 0;
    }

    // What the login saw, for the tests that check it: the login screen once drawn, the server list, the
    // name the peer logged the program in with (the login lowers its case; the player keeps the typed one),
    // the program's window and the seconds from "Enter Server" to the peer's ConnectRequest.
    Image loginScreen;
    Image serverList;
    std::string playerName;
    std::string window;
    double connectSeconds = -1.0;
    bool inTown = false;
    bool failed = false;
    // Set by a test that takes the player to another town.
    bool travelled = false;

private:
    static std::unique_ptr<TownRun>& slot()
    {
        static std::unique_ptr<TownRun> run;
        return run;
    }

    static std::string currentTestName()
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("no_test");
    }

    void useTestFolder()
    {
        const char* root = std::getenv("QUORAVEL_SCREENSHOT_DIR");
        const fs::path folder = fs::path(root ? root : ".") / currentTestName();
        if (folder != screenshots) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            fs::create_directories(folder, ignored);
            screenshots = folder;
        }
    }

    // Plays the login as a player would and waits for the first own position the peer accepts. The
    // waits are long: a loaded machine slows the software renderer and with it every frame.
    void start(const TownLogin& login)
    {
        started = lastPhase = std::chrono::steady_clock::now();
        failed = true;
        if (!prepareFromEnvironment(currentTestName()) || !startGame()) {
            ADD_FAILURE() << "the program or its peer did not start";
            return;
        }
        window = gameWindow(60s);
        if (window.empty()) {
            ADD_FAILURE() << "no program window: " << logText();
            return;
        }
        phase("window shown");
        loginScreen = awaitLoginScreen();
        phase("login screen drawn");
        test::LogCapture peerLog;
        if (login.changeLanguage) {
            click(kVietnameseButton);
        }
        click(kUsernameField);
        typeText(login.name);
        pressKey("Tab");
        typeText(login.password);
        screenshot("login_typed");
        pressKey("Return");
        phase("login typed");
        if (!peer::PeerServer::waitFor([&] { return !loggedInName(peerLog.all()).empty(); }, 60s)) {
            ADD_FAILURE() << "the peer saw no login: " << logText();
            return;
        }
        playerName = loggedInName(peerLog.all());
        if (!awaitServerList()) {
            ADD_FAILURE() << "the program asked for no server list or stopped drawing: " << logText();
            return;
        }
        serverList = screenshot("server_list");
        phase("server list shown");
        click(kSecondServerRow);
        const auto enterStart = std::chrono::steady_clock::now();
        click(kEnterServerButton);
        if (!pollUntil([&] { return countReceived(kConnectRequest) > 0; }, 180s)) {
            ADD_FAILURE() << "no ConnectRequest after Enter Server: " << logText();
            return;
        }
        connectSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - enterStart).count();
        phase("connected");
        if (!pollUntil([&] { return acceptedTransforms() > 0; }, 180s)) {
            ADD_FAILURE() << "the program sent no position from town: " << logText();
            return;
        }
        phase("in town");
        failed = false;
        inTown = true;
    }

    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point lastPhase;
};

// Ends the shared run once every test has run, while the sanitizers' exit checks are still to come.
class TownRunEnvironment : public ::testing::Environment {
public:
    void TearDown() override { TownRun::end(); }
};
inline ::testing::Environment* const kTownRunEnvironment =
    ::testing::AddGlobalTestEnvironment(new TownRunEnvironment);

} // namespace vendrel::quoravel::e2e
