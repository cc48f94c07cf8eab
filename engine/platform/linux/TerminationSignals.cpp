#include "engine/platform/linux/TerminationSignals.h"

#include "engine/core/Logger.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace vendrel::platform {

namespace {

// Written by the handler, read by the frame loop: lock-free atomics are the one shared state a handler
// may touch.
std::atomic<int> g_firstSignal{0};
std::atomic<int> g_ownerProcess{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Only async-signal-safe calls here: the first signal is recorded; a later one restores the default
// action and raises it again, which ends the process once this handler returns. A process forked from
// ours inherits the handler (SDL shows its message boxes from one): there the signal keeps its default
// action, so a logout that signals every process of the session still ends such a box at once.
extern "C" void onTerminationSignal(int signal)
{
    int none = 0;
    if (getpid() == g_ownerProcess.load() && g_firstSignal.compare_exchange_strong(none, signal)) {
        return;
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

} // namespace

bool installTerminationSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    // Blocking both while either is handled keeps the first-or-second decision to one handler at a time.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    action.sa_flags = SA_RESTART;
    g_ownerProcess.store(static_cast<int>(getpid()));
    bool installed = true;
    for (const int signal : {SIGTERM, SIGINT}) {
        if (sigaction(signal, &action, nullptr) != 0) {
            core::Logger::log(core::LogLevel::Error, std::string("Platform: cannot handle ") +
                                                         terminationSignalName(signal) + ": " +
                                                         std::strerror(errno));
            installed = false;
        }
    }
    return installed;
}

int receivedTerminationSignal()
{
    return g_firstSignal.load();
}

const char* terminationSignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    default:
        return "a signal";
    }
}

} // namespace vendrel::platform
