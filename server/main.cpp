// quoravel-peer [--port N] [--auto-register] [--animals N] [--bots N] [--servers "1:Harbor:1;2:Ridge:0"]
//               [--udp-port N] [--max-connections N] [--day-minutes N] [--login-seconds N]
//               [--connections-per-address N]
// Prints one ready line with its address, ws://127.0.0.1:PORT/TOKEN/, then serves until SIGTERM, SIGINT or
// the end of its parent. The token comes from QUORAVEL_PEER_TOKEN when set, else from the system's random
// source; never from the command line, which every user of the machine can read.

#include "engine/core/Logger.h"
#include "server/PeerServer.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace vendrel::quoravel::peer;
using vendrel::core::Logger;
using vendrel::core::LogLevel;

int main(int argc, char** argv) {
    // Its output usually goes to a file or a pipe (scripts/run.sh keeps it), where stdio would hold the
    // INFO lines until the peer stops: every line goes out as it is written.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::setvbuf(stderr, nullptr, _IOLBF, 0);
    Logger::init();
    const pid_t parent = getppid();
    // The parent's end stops the peer like a SIGTERM does; a parent gone before this call is caught below.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    // Blocked before any thread starts, so every thread inherits the mask and sigwait receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    if (getppid() != parent) {
        return 0;
    }

    std::vector<std::string> args(argv + 1, argv + argc);
    PeerOptions options;
    std::string error;
    if (!parsePeerOptions(args, options, error)) {
        Logger::log(LogLevel::Error, "quoravel-peer: " + error);
        return 2;
    }
    if (const char* token = std::getenv("QUORAVEL_PEER_TOKEN"); token != nullptr && *token != '\0') {
        if (!validPeerToken(token)) {
            Logger::log(LogLevel::Error, "quoravel-peer: QUORAVEL_PEER_TOKEN must be 16 to 128 letters, digits "
                                         "or characters of \"._~-\"");
            return 2;
        }
        options.token = token;
    }
    PeerServer server(options);
    if (!server.start()) {
        return 1;
    }
    std::printf("quoravel-peer: listening on %s\n", server.url().c_str());
    std::fflush(stdout);
    Logger::log(LogLevel::Info, "quoravel-peer: at most " + std::to_string(server.maxConnections()) +
                                    " connections in place and " + std::to_string(server.doorPlaces()) +
                                    " more at the door; a day lasts " +
                                    std::to_string(int(options.daySeconds / 60.0)) + " minutes");

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    Logger::log(LogLevel::Info, "quoravel-peer: stopped");
    return 0;
}
