// The quoravel-peer program itself: its ready line and how it ends.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A started program with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
};

bool spawn(Child& child, std::vector<std::string> args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    child.out = fds[0];
    return rc == 0;
}

// Reads standard output until a whole line arrives or the time-out passes.
std::string readLine(int fd, milliseconds timeout) {
    std::string line;
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (poll(&p, 1, int(std::max<long>(left, 0))) <= 0) break;
        char c;
        if (read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

// Waits for the child's end; -1 when it is still running at the time-out.
int waitExit(pid_t pid, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    return -1;
}

bool processGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string all;
    std::getline(stat, all);
    const size_t close = all.rfind(')');
    return close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'Z';
}

const std::regex kReadyLine(R"(quoravel-peer: listening on ws://127\.0\.0\.1:([0-9]+)/)");

TEST(PeerExecutable, PrintsItsReadyLineAndExitsCleanlyOnSigtermOrSigint) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Child child;
        ASSERT_TRUE(spawn(child, {QUORAVEL_PEER_EXE, "--port", "0", "--auto-register", "--animals", "12", "--bots",
                                  "2"}));
        const std::string line = readLine(child.out, milliseconds(10000));
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, kReadyLine)) << line;
        EXPECT_GT(std::stoi(match[1]), 0);
        ASSERT_EQ(kill(child.pid, signal), 0);
        const auto sent = Clock::now();
        EXPECT_EQ(waitExit(child.pid, milliseconds(3000)), 0);
        EXPECT_LT(Clock::now() - sent, milliseconds(1000));
        child.pid = -1;
    }
}

TEST(PeerExecutable, EndsWithItsParent) {
    // A shell starts the peer in the background, tells its pid and ends shortly after.
    Child shell;
    ASSERT_TRUE(spawn(shell, {"/bin/sh", "-c",
                              std::string("\"") + QUORAVEL_PEER_EXE + "\" --port 0 & echo $!; sleep 0.5"}));
    const pid_t peer = pid_t(std::stol(readLine(shell.out, milliseconds(5000))));
    const std::string ready = readLine(shell.out, milliseconds(10000));
    ASSERT_TRUE(std::regex_match(ready, kReadyLine)) << ready;
    EXPECT_EQ(waitExit(shell.pid, milliseconds(5000)), 0);
    shell.pid = -1;
    const auto deadline = Clock::now() + milliseconds(1500);
    while (!processGone(peer) && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_TRUE(processGone(peer));
    if (!processGone(peer)) kill(peer, SIGKILL);
}

TEST(PeerExecutable, RefusesABadOption) {
    Child child;
    ASSERT_TRUE(spawn(child, {QUORAVEL_PEER_EXE, "--port", "seventy"}));
    EXPECT_EQ(waitExit(child.pid, milliseconds(5000)), 2);
    child.pid = -1;
}

} // namespace
