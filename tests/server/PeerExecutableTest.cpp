// The quoravel-peer program itself: its ready line, how it ends, and how it holds up under junk and
// without file descriptors.

#include "tests/server/PeerRawClient.h"
#include "tests/support/ProcessMemory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A started program with its standard output on a pipe.
// A started program with its standard output on a pipe, and its standard input on one when asked for.
struct Child {
    pid_t pid = -1;
    int out = -1;
    int in = -1;
    ~Child() {
        if (in >= 0) close(in);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
};

bool spawn(Child& child, std::vector<std::string> args, const std::vector<std::string>& extraEnv = {},
           bool withInput = false) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    int input[2] = {-1, -1};
    if (withInput && pipe2(input, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (withInput) posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The environment with `extraEnv` (NAME=value) replacing or adding its variables.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) {
            return entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    child.out = fds[0];
    if (withInput) {
        close(input[0]);
        child.in = input[1];
    }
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

// The whole address, its port and its token.
const std::regex kReadyLine(R"(quoravel-peer: listening on (ws://127\.0\.0\.1:([0-9]+)/([A-Za-z0-9._~-]+)/))");

TEST(PeerExecutable, PrintsItsReadyLineAndExitsCleanlyOnSigtermOrSigint) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Child child;
        ASSERT_TRUE(spawn(child, {QUORAVEL_PEER_EXE, "--port", "0", "--auto-register", "--animals", "12", "--bots",
                                  "2"}));
        const std::string line = readLine(child.out, milliseconds(60000));
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, kReadyLine)) << line;
        EXPECT_GT(std::stoi(match[2]), 0);
        ASSERT_EQ(kill(child.pid, signal), 0);
        const auto sent = Clock::now();
        // The peer stops at once; the margin is for the sanitizers' leak scan at exit, which took over 5 s
        // on a machine at load 60. A peer that ignored the signal would never end.
        EXPECT_EQ(waitExit(child.pid, milliseconds(30000)), 0);
        EXPECT_LT(Clock::now() - sent, milliseconds(20000));
        child.pid = -1;
    }
}

TEST(PeerExecutable, EndsWithItsParent) {
    // A shell starts the peer in the background, tells its pid and ends once told to: after the peer's
    // ready line, so the peer is its child when it ends however slowly the peer starts.
    Child shell;
    const std::string script = std::string("\"") + QUORAVEL_PEER_EXE + "\" --port 0 </dev/null & echo $!; read go";
    ASSERT_TRUE(spawn(shell, {"/bin/sh", "-c", script}, {}, true));
    const pid_t peer = pid_t(std::stol(readLine(shell.out, milliseconds(5000))));
    const std::string ready = readLine(shell.out, milliseconds(60000));
    ASSERT_TRUE(std::regex_match(ready, kReadyLine)) << ready;
    ASSERT_EQ(write(shell.in, "go\n", 3), 3);
    EXPECT_EQ(waitExit(shell.pid, milliseconds(30000)), 0);
    shell.pid = -1;
    // As above, the margin is for the sanitizers' exit scan on a loaded machine.
    const auto deadline = Clock::now() + milliseconds(30000);
    while (!processGone(peer) && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_TRUE(processGone(peer));
    if (!processGone(peer)) kill(peer, SIGKILL);
}

using vendrel::test::residentKiB;

// User and system CPU seconds the process used so far.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    std::getline(stat, all);
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// ASan keeps freed memory in quarantine (256 MB by default), which a memory bound cannot tell from growth.
const std::vector<std::string> kSmallQuarantine = {
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:quarantine_size_mb=4:thread_local_quarantine_size_kb=64"};

// A UDP port free a moment ago, so junk never reaches another peer on this machine.
uint16_t freeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    const bool ok = bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
                    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0;
    close(fd);
    return ok ? ntohs(at.sin_port) : 0;
}

TEST(PeerExecutable, TenSecondsOfJunkMessagesAndDatagramsKeepItsMemoryBounded) {
    const uint16_t udpPort = freeUdpPort();
    ASSERT_NE(udpPort, 0);
    Child child;
    // The junk goes on a login connection that never logs in, for longer than a loaded machine lets it stay.
    ASSERT_TRUE(spawn(child,
                      {QUORAVEL_PEER_EXE, "--port", "0", "--udp-port", std::to_string(udpPort), "--login-seconds",
                       "600"},
                      kSmallQuarantine));
    std::smatch match;
    const std::string line = readLine(child.out, milliseconds(60000));
    ASSERT_TRUE(std::regex_match(line, match, kReadyLine)) << line;
    vendrel::quoravel::peer::test::RawClient login;
    ASSERT_TRUE(login.open(match[1]));
    ASSERT_TRUE(login.send({26, 0, 0, 0, 0, 0, 0, 0, 0})); // a login connection from now on
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(udp, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(udpPort);

    const std::vector<uint8_t> junk = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const auto start = Clock::now();
    long before = -1;
    uint64_t sent = 0;
    // Ten seconds and at least 100,000 of each: a loaded machine sends fewer a second, so it sends longer.
    constexpr uint64_t kJunkCount = 100000;
    while ((Clock::now() - start < milliseconds(10000) || sent < kJunkCount) &&
           Clock::now() - start < milliseconds(120000)) {
        if (before < 0 && Clock::now() - start > milliseconds(2000)) before = residentKiB(child.pid);
        for (int i = 0; i < 200; ++i, ++sent) {
            ASSERT_TRUE(login.send(junk));
            sendto(udp, junk.data(), junk.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        login.pump();
    }
    close(udp);
    login.inbox.clear();
    ASSERT_TRUE(login.send({26, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(login.take(27, milliseconds(20000))); // the peer read everything and still answers
    const long after = residentKiB(child.pid);
    ASSERT_GT(before, 0);
    EXPECT_LT(after - before, 24 * 1024) << sent << " junk messages and as many datagrams";
    EXPECT_GE(sent, kJunkCount);
}

TEST(PeerExecutable, MoreConnectionsThanDescriptorsAreRefusedWithoutSpinningAndServedAgainLater) {
    Child child;
    ASSERT_TRUE(spawn(child, {"/bin/sh", "-c",
                              std::string("ulimit -n 64 && exec \"") + QUORAVEL_PEER_EXE +
                                  "\" --port 0 --max-connections 1000"}));
    std::smatch match;
    const std::string line = readLine(child.out, milliseconds(60000));
    ASSERT_TRUE(std::regex_match(line, match, kReadyLine)) << line;
    const uint16_t port = uint16_t(std::stoi(match[2]));

    // More held connections than the peer has descriptors: it keeps what fits and closes the rest.
    const std::string upgrade = "GET /" + match[3].str() + "/ HTTP/1.1\r\n"
                                "Host: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    auto connectAndUpgrade = [&]() {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 ||
            write(fd, upgrade.data(), upgrade.size()) != ssize_t(upgrade.size())) {
            if (fd >= 0) close(fd);
            return -1;
        }
        return fd;
    };
    auto upgradedWithin = [](int fd, milliseconds timeout) {
        const std::string reply = readLine(fd, timeout);
        return reply.rfind("HTTP/1.1 101", 0) == 0;
    };
    std::vector<int> held;
    for (int i = 0; i < 80; ++i) {
        const int fd = connectAndUpgrade();
        ASSERT_GE(fd, 0) << i;
        held.push_back(fd);
    }
    int upgraded = 0, refused = 0;
    for (int fd : held) {
        if (upgradedWithin(fd, milliseconds(5000))) {
            ++upgraded;
        } else {
            ++refused;
        }
    }
    EXPECT_GT(upgraded, 10);
    EXPECT_EQ(upgraded + refused, 80);
    const double cpuBefore = cpuSeconds(child.pid);
    const auto measured = Clock::now();
    std::this_thread::sleep_for(milliseconds(2000));
    const double cpu = cpuSeconds(child.pid) - cpuBefore;
    const double wall = std::chrono::duration<double>(Clock::now() - measured).count();
    EXPECT_LT(cpu, 0.25 * wall) << cpu << " s of CPU in " << wall << " s";
    // It holds no more than fits: a newcomer past the places took the place of an older silent one.
    const auto stillOpen = std::count_if(held.begin(), held.end(), [](int fd) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    });
    EXPECT_GT(stillOpen, 10);
    EXPECT_LT(stillOpen, 64);

    // Once the held connections end, a new client is served at once.
    for (int fd : held) close(fd);
    const int fresh = connectAndUpgrade();
    ASSERT_GE(fresh, 0);
    EXPECT_TRUE(upgradedWithin(fresh, milliseconds(20000)));
    close(fresh);
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    EXPECT_EQ(waitExit(child.pid, milliseconds(30000)), 0);
    child.pid = -1;
}

TEST(PeerExecutable, EveryLogLineReachesAPipeAsItIsWritten) {
    // Its output on a pipe, as scripts/run.sh keeps it in a file: the INFO line of a login is there while
    // the peer runs, not only once it stops.
    Child child;
    ASSERT_TRUE(spawn(child, {QUORAVEL_PEER_EXE, "--port", "0", "--auto-register", "--udp-port",
                              std::to_string(freeUdpPort())}));
    std::smatch match;
    const std::string ready = readLine(child.out, milliseconds(60000));
    ASSERT_TRUE(std::regex_match(ready, match, kReadyLine)) << ready;
    vendrel::quoravel::peer::test::RawClient client;
    ASSERT_TRUE(client.open(match[1]));
    ASSERT_TRUE(client.send(vendrel::quoravel::peer::test::rawLogin("nia", "pw-nia")));
    const auto deadline = Clock::now() + milliseconds(30000);
    bool seen = false;
    while (!seen && Clock::now() < deadline) {
        seen = readLine(child.out, milliseconds(1000)).find("\"nia\" logged in") != std::string::npos;
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(waitExit(child.pid, milliseconds(0)) == -1); // still running
}

// Everything the program writes, standard error included, until it ends.
std::string readAll(int fd, milliseconds timeout) {
    std::string all;
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[1024];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        all.append(buffer, size_t(n));
    }
    return all;
}

TEST(PeerExecutable, TakesItsTokenFromTheEnvironmentOrMakesOne) {
    const auto readyLine = [](const std::vector<std::string>& env) {
        Child child;
        EXPECT_TRUE(spawn(child, {QUORAVEL_PEER_EXE, "--port", "0", "--udp-port", std::to_string(freeUdpPort())}, env));
        return readLine(child.out, milliseconds(60000));
    };
    std::smatch match;
    const std::string given = readyLine({"QUORAVEL_PEER_TOKEN=Run-token_0123.456~abc"});
    ASSERT_TRUE(std::regex_match(given, match, kReadyLine)) << given;
    EXPECT_EQ(match[3], "Run-token_0123.456~abc");
    // Unset or empty: 128 random bits, another each run.
    std::vector<std::string> made;
    for (const std::string env : {"QUORAVEL_PEER_TOKEN=", "QUORAVEL_PEER_TOKEN_UNRELATED=1"}) {
        const std::string line = readyLine({env});
        ASSERT_TRUE(std::regex_match(line, match, kReadyLine)) << line;
        EXPECT_TRUE(std::regex_match(match[3].str(), std::regex("[0-9a-f]{32}"))) << line;
        made.push_back(match[3]);
    }
    EXPECT_NE(made[0], made[1]);
}

TEST(PeerExecutable, RefusesATokenThatIsNoPartOfAPathWithoutTellingIt) {
    for (const std::string& token : std::vector<std::string>{"short-token", std::string(129, 'a'), "a token with spaces",
                                                             "slash/in/the/token", "percent%2Fencoded0"}) {
        SCOPED_TRACE(token);
        Child child;
        ASSERT_TRUE(spawn(child, {"/bin/sh", "-c", std::string("exec \"") + QUORAVEL_PEER_EXE + "\" --port 0 2>&1"},
                          {"QUORAVEL_PEER_TOKEN=" + token}));
        const std::string output = readAll(child.out, milliseconds(30000));
        EXPECT_EQ(waitExit(child.pid, milliseconds(30000)), 2);
        child.pid = -1;
        EXPECT_NE(output.find("[ERROR] quoravel-peer: QUORAVEL_PEER_TOKEN must be"), std::string::npos) << output;
        EXPECT_EQ(output.find(token), std::string::npos) << output;
        EXPECT_EQ(output.find("listening on"), std::string::npos) << output;
    }
}

TEST(PeerExecutable, ItsStartLineTellsTheLimitsInForce) {
    // Few file descriptors lower the places and the door: the start line tells what the peer holds, and
    // the WARN line says why.
    struct Case {
        const char* label;
        rlim_t descriptors;
        std::string args;
        int places;
        int door;
        bool warned;
    };
    const Case cases[] = {
        {"1,024 descriptors", 1024, "", 496, 496, true},
        {"1,024 descriptors and 100 places asked", 1024, " --max-connections 100", 100, 496, false},
        {"2,048 descriptors", 2048, "", 512, 512, false},
    };
    rlimit own{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        if (own.rlim_max != RLIM_INFINITY && own.rlim_max < k.descriptors) {
            std::printf("at most %llu file descriptors here; case not shown\n", (unsigned long long)own.rlim_max);
            continue;
        }
        Child child;
        ASSERT_TRUE(spawn(child, {"/bin/sh", "-c",
                                  "ulimit -n " + std::to_string(k.descriptors) + " && exec \"" + QUORAVEL_PEER_EXE +
                                      "\" --port 0 --udp-port 0" + k.args + " 2>&1"}));
        std::string output;
        const auto deadline = Clock::now() + milliseconds(60000);
        while (output.find("more at the door") == std::string::npos && Clock::now() < deadline) {
            output += readLine(child.out, milliseconds(1000)) + "\n";
        }
        EXPECT_NE(output.find("at most " + std::to_string(k.places) + " connections in place and " +
                              std::to_string(k.door) + " more at the door"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find(std::to_string(k.descriptors) + " file descriptors allowed: at most " +
                              std::to_string(k.places) + " connections instead of 512") != std::string::npos,
                  k.warned)
            << output;
    }
}

TEST(PeerExecutable, RefusesABadOption) {
    Child child;
    ASSERT_TRUE(spawn(child, {QUORAVEL_PEER_EXE, "--port", "seventy"}));
    EXPECT_EQ(waitExit(child.pid, milliseconds(30000)), 2);
    child.pid = -1;
}

} // namespace
