// The build scripts/run.sh makes (scripts/test.sh builds it into the folder run.sh uses), started as
// run.sh starts it, through scripts/play.sh: the local server prints its ready line and the program
// shows its login screen; a SIGTERM to the script then ends them all. The sanitizer build's end-to-end
// tests play the rest.

#include "tests/e2e/GameProcess.h"
#include "tests/scripts/RunProcesses.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vendrel::quoravel::e2e::goldTitleShare;
using vendrel::quoravel::e2e::Image;
using vendrel::quoravel::e2e::loadImage;
using vendrel::quoravel::e2e::pollUntil;
using vendrel::quoravel::e2e::run;
using vendrel::quoravel::scripts::commandLines;
using vendrel::quoravel::scripts::processesWith;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// play.sh in a process group of its own, as a terminal's foreground job.
class PlayScriptProcess {
public:
    // Every process of the run has this entry in its environment.
    std::string runEntry;

    bool start(const fs::path& build, const fs::path& scratch)
    {
        log = scratch / "play.log";
        runEntry = "QUORAVEL_PROGRAM_BUILD_START_RUN=" + scratch.string();
        std::vector<std::string> env = {"TMPDIR=" + scratch.string(), "XDG_RUNTIME_DIR=" + (scratch / "runtime").string(),
                                        runEntry};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            if (entry.rfind("QUORAVEL_SERVER_URL=", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0 &&
                entry.rfind("XDG_RUNTIME_DIR=", 0) != 0) {
                env.push_back(entry);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, QUORAVEL_SOURCE_DIR);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        // The program's lines go to a file, which it would flush only every few kilobytes.
        std::string stdbuf = "stdbuf", lineBuffered = "-oL", bash = "bash", script = "scripts/play.sh";
        std::string folder = build.string();
        char* argv[] = {stdbuf.data(), lineBuffered.data(), bash.data(), script.data(), folder.data(), nullptr};
        const bool spawned = ::posix_spawnp(&pid, stdbuf.c_str(), &actions, &attributes, argv, envp.data()) == 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        return spawned;
    }

    std::string output() const { return readFile(log); }

    // SIGTERM to the script alone, as `kill` or a logout sends it; true when it ended within `timeout`,
    // with its wait status in `status`.
    bool terminate(std::chrono::milliseconds timeout, int& status)
    {
        ::kill(pid, SIGTERM);
        if (!pollUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeout, 100ms)) {
            return false;
        }
        pid = -1;
        return true;
    }

    // The script closes the program, then stops the server; a second SIGTERM has it end the program at
    // once. The two run in process groups of their own, which a SIGKILL to the script's would not reach.
    ~PlayScriptProcess()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            bool ended = pollUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, 60s, 100ms);
            if (!ended) {
                ::kill(pid, SIGTERM);
                ended = pollUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, 60s, 100ms);
            }
            if (!ended) {
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

private:
    pid_t pid = -1;
    fs::path log;
};

TEST(ProgramBuildStart, ThePlayersBuildReachesTheLoginScreenAgainstItsLocalServerAndEndsWithTheScript)
{
    const fs::path build = QUORAVEL_PROGRAM_BUILD_DIR;
    ASSERT_TRUE(fs::exists(build / "quoravel")) << "scripts/test.sh builds " << build << " with scripts/build.sh";
    ASSERT_TRUE(fs::exists(build / "quoravel-peer"));
    const char* helper = std::getenv("X11_TEST_HELPER");
    ASSERT_NE(helper, nullptr);

    const fs::path scratch = fs::path(testing::TempDir()) / ("quoravel-program-start-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(scratch, error);
    fs::create_directories(scratch / "runtime", error);
    fs::permissions(scratch / "runtime", fs::perms::owner_all, fs::perm_options::replace, error);
    const fs::path shots = fs::path(QUORAVEL_SCREENSHOT_DIR) / "program_build_start";
    fs::create_directories(shots, error);

    PlayScriptProcess play;
    ASSERT_TRUE(play.start(build, scratch));
    // play.sh says this only after the server's ready line.
    const std::string playing = "run.sh: playing against the local server at ws://127.0.0.1:";
    ASSERT_TRUE(pollUntil([&] { return play.output().find(playing) != std::string::npos; }, 120s, 100ms))
        << play.output();

    // A software-rendered start on a loaded machine: minutes are allowed, a player's run takes seconds.
    const std::string shot = (shots / "login.png").string();
    Image login;
    const bool shown = pollUntil(
        [&] {
            if (run(std::string(helper) + " screenshot " + shot + " >/dev/null 2>&1; echo $?") != "0") {
                return false;
            }
            login = loadImage(shot);
            return goldTitleShare(login) >= 0.05;
        },
        300s, 500ms);
    const std::string output = play.output();
    EXPECT_TRUE(shown) << "the login screen's gold title did not show (" << shot << ")\n" << output;
    EXPECT_EQ(output.find("Vulkan validation:"), std::string::npos) << output;

    // The program closes as on a confirmed quit, then the script stops the server and ends with the
    // program's status.
    int status = 0;
    const bool ended = play.terminate(120s, status);
    std::vector<pid_t> left;
    pollUntil([&] { return (left = processesWith(play.runEntry)).empty(); }, 30s, 100ms);
    EXPECT_TRUE(ended) << "the script did not end after a SIGTERM\n" << play.output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << play.output();
    EXPECT_EQ(commandLines(left), "") << "processes of the run left running\n" << play.output();
    for (const pid_t pid : left) {
        ::kill(pid, SIGKILL);
    }
    fs::remove_all(scratch, error);
}

} // namespace
