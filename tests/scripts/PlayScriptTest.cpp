// scripts/play.sh (the start of scripts/run.sh) with this build's programs, while this test holds UDP port
// 9002 and while nothing does. The program gets no display, so it ends at once with status 1 and the run's
// server is stopped behind it. Then which ready lines of the server it takes, with stand-ins for both
// programs, and what a run leaves behind when it ends, on its own or by a signal, with a stand-in for the
// program that keeps running until it is stopped; and the join command of its line, run from another
// folder, with a stand-in that opens a WebSocket on the address it is given.

#include "tests/scripts/RunProcesses.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vendrel::quoravel::scripts::commandLines;
using vendrel::quoravel::scripts::processesWith;

constexpr const char* kHeldPrefix = "run.sh: another program holds UDP 9002:";

// A UDP socket bound to `address`:9002, closed with the object; `fd` is -1 when the bind failed.
struct HeldPort {
    int fd = -1;
    explicit HeldPort(uint32_t address)
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(9002);
        where.sin_addr.s_addr = htonl(address);
        if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof(where)) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~HeldPort()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
};

struct ScriptRun {
    std::vector<std::string> lines; // standard output and error, in the order written
    int status = -1;
};

// The script in a scratch folder of its own (its temporary files land there too), without a display or a
// named server, with the programs in `build`.
ScriptRun runPlayScript(const fs::path& scratch, const fs::path& build)
{
    std::error_code error;
    fs::create_directories(scratch / "runtime", error);
    fs::permissions(scratch / "runtime", fs::perms::owner_all, fs::perm_options::replace, error);
    const std::string command = "cd '" + scratch.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u QUORAVEL_SERVER_URL"
                                " TMPDIR='" + scratch.string() + "' XDG_RUNTIME_DIR='" +
                                (scratch / "runtime").string() + "' timeout 180 bash '" QUORAVEL_PLAY_SCRIPT "' '" +
                                build.string() + "' 2>&1";
    ScriptRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        text.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        run.lines.push_back(line);
    }
    return run;
}

std::optional<size_t> firstLineWith(const ScriptRun& run, const std::string& text)
{
    for (size_t i = 0; i < run.lines.size(); ++i) {
        if (run.lines[i].find(text) != std::string::npos) {
            return i;
        }
    }
    return std::nullopt;
}

std::string joined(const ScriptRun& run)
{
    std::string all;
    for (const std::string& line : run.lines) {
        all += line + "\n";
    }
    return all;
}

TEST(PlayScript, SaysInOneLineAtStartWhenAnotherProgramHoldsUdp9002)
{
    ASSERT_EQ(fs::path(QUORAVEL_PEER_PATH).parent_path(), fs::path(QUORAVEL_EXECUTABLE_PATH).parent_path())
        << "the script starts both programs from one folder";
    struct Case {
        const char* name;
        bool hold;
        uint32_t address;
    };
    const Case cases[] = {
        {"held on 127.0.0.1", true, INADDR_LOOPBACK},
        {"held on every address", true, INADDR_ANY},
        {"free", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path scratch = fs::path(testing::TempDir()) / ("quoravel-play-script-" + std::to_string(getpid()));
        std::error_code error;
        fs::remove_all(scratch, error);
        std::optional<HeldPort> held;
        if (c.hold) {
            held.emplace(c.address);
            ASSERT_GE(held->fd, 0) << "this test could not take UDP 9002";
        } else if (HeldPort probe(INADDR_ANY); probe.fd < 0) {
            GTEST_SKIP() << "another program on this machine holds UDP 9002";
        }

        const ScriptRun run = runPlayScript(scratch, fs::path(QUORAVEL_EXECUTABLE_PATH).parent_path());
        const std::string output = joined(run);
        EXPECT_EQ(run.status, 1) << "the program's own status without a display\n" << output;
        const std::optional<size_t> playing = firstLineWith(run, "run.sh: playing against the local server at ws://");
        const std::optional<size_t> windowFailed = firstLineWith(run, "The game window could not be opened.");
        ASSERT_TRUE(playing.has_value()) << output;
        ASSERT_TRUE(windowFailed.has_value()) << output;

        size_t heldLines = 0;
        for (size_t i = 0; i < run.lines.size(); ++i) {
            const std::string& line = run.lines[i];
            if (line.find("UDP 9002") == std::string::npos || line.find("run.sh:") != 0) {
                continue;
            }
            ++heldLines;
            EXPECT_EQ(line.rfind(kHeldPrefix, 0), 0u) << line;
            // What follows for the run, on the same line: where the game's positions go and what this
            // run's server gets of them.
            EXPECT_NE(line.find("the game still sends its position there"), std::string::npos) << line;
            EXPECT_NE(line.find("this run's server"), std::string::npos) << line;
            EXPECT_NE(line.find("gets none"), std::string::npos) << line;
            EXPECT_LT(i, *windowFailed) << "said before the program starts\n" << output;
        }
        EXPECT_EQ(heldLines, c.hold ? 1u : 0u) << output;

        held.reset();
        // The run's server has ended with the program, so the port is free again whoever held it.
        EXPECT_GE(HeldPort(INADDR_ANY).fd, 0) << "a server of the run still holds UDP 9002";
        fs::remove_all(scratch, error);
    }
}

std::string fileText(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeExecutable(const fs::path& file, const std::string& text)
{
    std::ofstream(file) << text;
    fs::permissions(file, fs::perms::owner_all);
}

// The server's ready line names the address to play at, access token included; the program gets all of it
// and the script's line tells another player how to join. A stand-in server prints the line, then serves
// until stopped or, when the script must not take the line, ends.
TEST(PlayScript, PassesTheServersWholeAddressOnAndTakesNoReadyLineWithoutAToken)
{
    struct Case {
        const char* name;
        const char* address;
        bool taken;
    };
    const Case cases[] = {
        {"a token of every allowed kind of character", "ws://127.0.0.1:4242/Ab9._~-0123456789abcdef/", true},
        {"no token", "ws://127.0.0.1:4242/", false},
        {"a token with a slash inside", "ws://127.0.0.1:4242/01234567/89abcdef/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path scratch = fs::path(testing::TempDir()) / ("quoravel-play-script-ready-" + std::to_string(getpid()));
        std::error_code error;
        fs::remove_all(scratch, error);
        const fs::path build = scratch / "build";
        const fs::path seen = scratch / "program-saw";
        fs::create_directories(build);
        writeExecutable(build / "quoravel-peer", std::string("#!/bin/sh\necho 'quoravel-peer: listening on ") +
                                                     c.address + "'\n" + (c.taken ? "exec sleep 600\n" : ""));
        writeExecutable(build / "quoravel", "#!/bin/sh\nprintf '%s' \"$QUORAVEL_SERVER_URL\" >'" + seen.string() + "'\n");

        const ScriptRun run = runPlayScript(scratch, build);
        const std::string output = joined(run);
        if (c.taken) {
            EXPECT_EQ(run.status, 0) << output;
            EXPECT_EQ(fileText(seen), c.address);
            const std::optional<size_t> playing =
                firstLineWith(run, std::string("run.sh: playing against the local server at ") + c.address + " (");
            ASSERT_TRUE(playing.has_value()) << output;
            const std::string join = std::string("; another player on this machine joins with: QUORAVEL_SERVER_URL=") +
                                     c.address + " bash " QUORAVEL_PLAY_SCRIPT " " + build.string();
            EXPECT_NE(run.lines[*playing].find(join), std::string::npos) << output;
        } else {
            EXPECT_EQ(run.status, 1) << output;
            EXPECT_TRUE(firstLineWith(run, "run.sh: the local server did not start").has_value()) << output;
            EXPECT_FALSE(fs::exists(seen)) << "the program was started against " << fileText(seen);
        }
        fs::remove_all(scratch, error);
    }
}

bool pollUntil(const std::function<bool()>& done, std::chrono::seconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// How a script's run ended: whether the script exited (else it was killed here), its status, and the
// command lines of any process of the run still alive, which are then killed.
struct RunEnd {
    bool ended = false;
    int status = 0;
    std::string leftLines;
};

RunEnd awaitRunEnd(pid_t script, const std::string& runEntry)
{
    RunEnd end;
    end.ended =
        pollUntil([&] { return waitpid(script, &end.status, WNOHANG) == script; }, std::chrono::seconds(120));
    // The script has waited for what it started; a process it signalled may take a moment to go.
    std::vector<pid_t> left;
    pollUntil([&] { return (left = processesWith(runEntry)).empty(); }, std::chrono::seconds(30));
    end.leftLines = commandLines(left);
    for (const pid_t pid : left) {
        kill(pid, SIGKILL);
    }
    if (!end.ended) {
        killpg(script, SIGKILL);
        waitpid(script, &end.status, 0);
    }
    return end;
}

// A stand-in for the program: leaves a file in its runtime folder, as the audio and window libraries may,
// then plays until stopped unless told to end at once. Like the program, the first SIGTERM or SIGINT closes
// it, the second ends it at once; when slow, it is still closing after the first. On its way out it notes
// whether the runtime folder is still there and the run's server still takes connections.
constexpr const char* kProgramStandIn = R"(#!/bin/bash
touch "$XDG_RUNTIME_DIR/program-file"
port=${QUORAVEL_SERVER_URL#ws://127.0.0.1:}
port=${port%%/*}
note_end() {
  runtime=gone server=gone
  [ -d "$XDG_RUNTIME_DIR" ] && runtime=kept
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && server=listening
  printf 'runtime %s, server %s' "$runtime" "$server" >"$STUB_SEEN.end"
}
trap note_end EXIT
close() {
  if [ "$STUB_END" = slow ]; then
    : >"$STUB_SEEN.closing"
    trap - TERM INT
    return
  fi
  exit 0
}
trap close TERM INT
mkfifo "$STUB_SEEN.fifo" && exec 3<>"$STUB_SEEN.fifo" && rm "$STUB_SEEN.fifo"
printf '%s' "$XDG_RUNTIME_DIR" >"$STUB_SEEN.part" && mv "$STUB_SEEN.part" "$STUB_SEEN"
[ "$STUB_END" = now ] && exit 1
# Waits without a process of its own, which a signal coming while it started would miss; a signal's trap
# runs during the read.
while :; do
  read -r -t 600 -u 3 || true
done
)";

TEST(PlayScript, EndsTheProgramThenTheServerAndRemovesOnlyWhatTheRunMade)
{
    enum class End { OnItsOwn, CtrlC, Signal, SecondSignal, CtrlCTwice };
    struct Case {
        const char* name;
        bool userRuntime; // XDG_RUNTIME_DIR set by the user
        End end;
        int signal = 0; // to the script alone
    };
    const Case cases[] = {
        {"own folder, the program ends", false, End::OnItsOwn},
        {"own folder, Ctrl+C", false, End::CtrlC},
        {"own folder, SIGINT to the script", false, End::Signal, SIGINT},
        {"own folder, SIGTERM to the script", false, End::Signal, SIGTERM},
        {"own folder, SIGHUP to the script (its terminal closed)", false, End::Signal, SIGHUP},
        {"own folder, SIGTERM twice, the program slow to close", false, End::SecondSignal, SIGTERM},
        {"own folder, Ctrl+C twice, the program slow to close", false, End::CtrlCTwice},
        {"the user's folder, the program ends", true, End::OnItsOwn},
        {"the user's folder, SIGTERM to the script", true, End::Signal, SIGTERM},
    };
    const bool portFree = HeldPort(INADDR_ANY).fd >= 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path scratch =
            fs::path(testing::TempDir()) / ("quoravel-play-script-end-" + std::to_string(getpid()));
        std::error_code error;
        fs::remove_all(scratch, error);
        const fs::path build = scratch / "build";
        const fs::path userRuntime = scratch / "runtime";
        const fs::path seen = scratch / "program-saw";
        const fs::path output = scratch / "output.txt";
        const std::string runEntry = "QUORAVEL_PLAY_SCRIPT_TEST_RUN=" + scratch.string();
        const bool slow = c.end == End::SecondSignal || c.end == End::CtrlCTwice;
        fs::create_directories(build);
        fs::create_symlink(QUORAVEL_PEER_PATH, build / "quoravel-peer");
        writeExecutable(build / "quoravel", kProgramStandIn);
        if (c.userRuntime) {
            fs::create_directories(userRuntime);
            fs::permissions(userRuntime, fs::perms::owner_all, fs::perm_options::replace);
            std::ofstream(userRuntime / "user-file") << "kept";
        }

        const pid_t script = fork();
        ASSERT_GE(script, 0);
        if (script == 0) {
            setpgid(0, 0); // a group of its own, as a terminal's foreground job, for Ctrl+C
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "QUORAVEL_SERVER_URL"}) {
                unsetenv(name);
            }
            setenv("QUORAVEL_PLAY_SCRIPT_TEST_RUN", scratch.c_str(), 1);
            setenv("TMPDIR", scratch.c_str(), 1);
            setenv("STUB_SEEN", seen.c_str(), 1);
            setenv("STUB_END", c.end == End::OnItsOwn ? "now" : slow ? "slow" : "later", 1);
            if (c.userRuntime) {
                setenv("XDG_RUNTIME_DIR", userRuntime.c_str(), 1);
            } else {
                unsetenv("XDG_RUNTIME_DIR");
            }
            for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
                ::signal(signal, SIG_DFL);
            }
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            execl("/bin/bash", "bash", QUORAVEL_PLAY_SCRIPT, build.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(script, script);
        const bool started = pollUntil([&] { return fs::exists(seen); }, std::chrono::seconds(180));
        bool closing = true;
        if (c.end == End::CtrlC || c.end == End::CtrlCTwice) {
            killpg(script, SIGINT);
        } else if (c.end != End::OnItsOwn) {
            kill(script, c.signal);
        }
        if (slow) {
            closing = pollUntil([&] { return fs::exists(seen.string() + ".closing"); }, std::chrono::seconds(60));
            if (c.end == End::CtrlCTwice) {
                killpg(script, SIGINT);
            } else {
                kill(script, c.signal);
            }
        }
        const auto [ended, status, leftLines] = awaitRunEnd(script, runEntry);
        const std::string said = fileText(output);
        ASSERT_TRUE(started) << "the program was not started\n" << said;
        EXPECT_TRUE(closing) << "the program was not asked to close\n" << said;
        ASSERT_TRUE(ended) << "the script did not end\n" << said;
        EXPECT_EQ(leftLines, "") << "processes of the run left running\n" << said;
        const int programStatus = c.end == End::OnItsOwn ? 1 : slow ? 128 + SIGKILL : 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == programStatus)
            << "the script ends with the program's status, not " << status << "\n"
            << said;
        if (slow) {
            EXPECT_FALSE(fs::exists(seen.string() + ".end")) << "the program was ended at once";
        } else {
            EXPECT_EQ(fileText(seen.string() + ".end"), "runtime kept, server listening")
                << "what was left of the run when the program ended\n"
                << said;
        }

        const fs::path runtime = fileText(seen);
        if (c.userRuntime) {
            EXPECT_EQ(runtime, userRuntime);
            EXPECT_EQ(fileText(userRuntime / "user-file"), "kept");
            EXPECT_TRUE(fs::exists(userRuntime / "program-file"));
        } else {
            EXPECT_EQ(runtime.parent_path(), scratch) << "made in TMPDIR";
            EXPECT_FALSE(fs::exists(runtime)) << runtime;
        }
        std::string folders;
        for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
            if (entry.is_directory() && entry.path() != build && entry.path() != userRuntime) {
                folders += entry.path().filename().string() + " ";
            }
        }
        EXPECT_EQ(folders, "") << "folders the run left in TMPDIR";

        const std::string logTag = "(a new name registers at its first login; log: ";
        const size_t at = said.find(logTag);
        ASSERT_NE(at, std::string::npos) << said;
        const fs::path log = said.substr(at + logTag.size(), said.find(')', at + logTag.size()) - at - logTag.size());
        EXPECT_EQ(log.parent_path(), scratch) << log;
        EXPECT_NE(fileText(log).find("quoravel-peer: listening on ws://"), std::string::npos) << "the log stays";
        EXPECT_EQ(fs::status(log).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
            << "the log holds the server's address with its access token";
        if (portFree) {
            EXPECT_GE(HeldPort(INADDR_ANY).fd, 0) << "the run's server still holds UDP 9002";
        }
        fs::remove_all(scratch, error);
    }
}

// A stand-in for the program that joins the server as the program does: it asks $QUORAVEL_SERVER_URL for a
// WebSocket and notes the status line of the answer in $STUB_SEEN. Then it ends at once, or with
// STUB_END=later plays until the first SIGTERM or SIGINT.
constexpr const char* kJoiningStandIn = R"(#!/bin/bash
trap 'exit 0' TERM INT
rest=${QUORAVEL_SERVER_URL#ws://}
address=${rest%%/*}
exec 3<>"/dev/tcp/${address%:*}/${address##*:}"
printf 'GET /%s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n' "${rest#*/}" "$address" >&3
answer=""
read -r -t 60 -u 3 answer || true
printf '%s' "${answer%$'\r'}" >"$STUB_SEEN.part" && mv "$STUB_SEEN.part" "$STUB_SEEN"
[ "$STUB_END" = later ] || exit 0
mkfifo "$STUB_SEEN.fifo" && exec 4<>"$STUB_SEEN.fifo" && rm "$STUB_SEEN.fifo"
while :; do
  read -r -t 600 -u 4 || true
done
)";

// scripts/run.sh starts the script as `bash scripts/play.sh build` from the source folder. The join
// command of its line names the script and the build folder whole, so from another folder it starts a
// second client against the run's server; a SIGTERM to the first script then leaves no process of
// either run.
TEST(PlayScript, ItsJoinCommandStartsASecondClientFromAnotherFolder)
{
    const fs::path scratch = fs::path(testing::TempDir()) / ("quoravel-play-script-join-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(scratch, error);
    const fs::path home = scratch / "home";
    const fs::path elsewhere = scratch / "elsewhere";
    const fs::path output = scratch / "output.txt";
    const fs::path firstSeen = scratch / "first-client-saw";
    const fs::path secondSeen = scratch / "second-client-saw";
    const std::string runEntry = "QUORAVEL_PLAY_SCRIPT_TEST_RUN=" + scratch.string();
    fs::create_directories(home / "scripts");
    fs::create_directories(home / "build");
    fs::create_directories(elsewhere);
    fs::copy_file(QUORAVEL_PLAY_SCRIPT, home / "scripts" / "play.sh");
    fs::create_symlink(QUORAVEL_PEER_PATH, home / "build" / "quoravel-peer");
    writeExecutable(home / "build" / "quoravel", kJoiningStandIn);

    const pid_t script = fork();
    ASSERT_GE(script, 0);
    if (script == 0) {
        setpgid(0, 0);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "QUORAVEL_SERVER_URL"}) {
            unsetenv(name);
        }
        setenv("QUORAVEL_PLAY_SCRIPT_TEST_RUN", scratch.c_str(), 1);
        setenv("TMPDIR", scratch.c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
        setenv("STUB_SEEN", firstSeen.c_str(), 1);
        setenv("STUB_END", "later", 1);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            ::signal(signal, SIG_DFL);
        }
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        if (chdir(home.c_str()) == 0) {
            execl("/bin/bash", "bash", "scripts/play.sh", "build", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    setpgid(script, script);
    const bool firstJoined = pollUntil([&] { return fs::exists(firstSeen); }, std::chrono::seconds(180));

    // The join command as printed, run by a player in another folder.
    const std::string said = fileText(output);
    const std::string joinTag = "; another player on this machine joins with: ";
    const size_t at = said.find(joinTag);
    std::string join;
    if (at != std::string::npos) {
        join = said.substr(at + joinTag.size(), said.find('\n', at) - at - joinTag.size());
    }
    std::ofstream(scratch / "join.sh") << join << "\n";
    const std::string second = "cd '" + elsewhere.string() + "' && " + runEntry + " STUB_SEEN='" +
                               secondSeen.string() + "' STUB_END=now timeout 120 bash ../join.sh 2>&1";
    std::string secondSaid;
    int secondStatus = -1;
    if (FILE* pipe = popen(second.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
            secondSaid.append(buffer, n);
        }
        secondStatus = pclose(pipe);
    }

    kill(script, SIGTERM);
    const auto [ended, status, leftLines] = awaitRunEnd(script, runEntry);

    ASSERT_TRUE(firstJoined) << fileText(output);
    EXPECT_EQ(fileText(firstSeen), "HTTP/1.1 101 Switching Protocols");
    EXPECT_EQ(join.rfind("QUORAVEL_SERVER_URL=ws://127.0.0.1:", 0), 0u) << said;
    EXPECT_NE(join.find(" bash " + (home / "scripts" / "play.sh").string() + " " + (home / "build").string()),
              std::string::npos)
        << said;
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0)
        << "the join command ended with " << secondStatus << "\n" << secondSaid;
    EXPECT_EQ(fileText(secondSeen), "HTTP/1.1 101 Switching Protocols") << secondSaid;
    ASSERT_TRUE(ended) << "the script did not end after a SIGTERM\n" << fileText(output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << fileText(output);
    EXPECT_EQ(leftLines, "") << "processes of the runs left running\n" << fileText(output);
    fs::remove_all(scratch, error);
}

} // namespace
