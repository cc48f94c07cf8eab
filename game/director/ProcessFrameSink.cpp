/*
 * Runs an encoder as a child process and returns an IFrameSink that writes frames into its
 * standard input through a pipe. startProcessFrameSink builds argv, makes a close-on-exec pipe and
 * spawns the program with the read end duplicated onto its stdin, then keeps only the write end.
 * ProcessFrameSink owns that descriptor and the child's pid until close() shuts the pipe and reaps
 * the child; the destructor does this if the caller has not.
 */
#include "game/director/ProcessFrameSink.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vendrel::quoravel::director {

namespace {

class ProcessFrameSink : public IFrameSink {
public:
    ProcessFrameSink(pid_t child, int input) : child(child), input(input) {}
    ~ProcessFrameSink() override
    {
        if (child > 0) {
            close();  // reaps the process; nobody asks how it ended
        }
    }
    ProcessFrameSink(const ProcessFrameSink&) = delete;
    ProcessFrameSink& operator=(const ProcessFrameSink&) = delete;

    // Loops because write may take only part of a buffer. Returns the count actually written,
    // which is short when the pipe fails and 0 once close() has run.
    uint64_t write(const uint8_t* data, uint64_t size) override
    {
        uint64_t written = 0;
        while (input >= 0 && written < size) {
            // Each call is capped at SSIZE_MAX so that the byte count write returns fits in
            // ssize_t.
            const size_t chunk = static_cast<size_t>(std::min<uint64_t>(size - written, SSIZE_MAX));
            const ssize_t n = ::write(input, data + written, chunk);
            if (n > 0) {
                written += static_cast<uint64_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;  // EPIPE: the process has stopped reading
            }
        }
        return written;
    }

    // The write end is closed first so the child sees end-of-file and can finish before waitpid. A
    // second call finds child at -1 and returns false.
    bool close() override
    {
        if (input >= 0) {
            ::close(input);
            input = -1;
        }
        if (child <= 0) {
            return false;
        }
        int status = 0;
        pid_t waited = -1;
        do {
            waited = waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        child = -1;
        // A child ended by a signal, or a failed wait, counts as a failure just like a non-zero
        // exit.
        return waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t child = -1;
    int input = -1;
};

void logNotStarted(const std::string& program, int error)
{
    core::Logger::log(core::LogLevel::Error,
                      "Director: could not start '" + program + "' (" + std::strerror(error) + ")");
}

} // namespace

std::unique_ptr<IFrameSink> startProcessFrameSink(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments[0].empty()) {
        core::Logger::log(core::LogLevel::Error, "Director: no program to start for the recording");
        return nullptr;
    }
    // A write to a process that has exited must come back short, not end this one.
    std::signal(SIGPIPE, SIG_IGN);

    int fds[2] = {-1, -1};
    // Close-on-exec: the child must not hold the write end, or it would never see the input end.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        logNotStarted(arguments[0], errno);
        return nullptr;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto stdin gives a descriptor without close-on-exec, so the child keeps its stdin while
    // both original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored disposition survives exec, so without this the child would inherit SIG_IGN for
    // SIGPIPE.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t child = -1;
    const int error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[0]);
    if (error != 0) {
        ::close(fds[1]);
        logNotStarted(arguments[0], error);
        return nullptr;
    }
    return std::make_unique<ProcessFrameSink>(child, fds[1]);
}

} // namespace vendrel::quoravel::director
