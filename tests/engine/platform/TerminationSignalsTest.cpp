#include "engine/platform/linux/TerminationSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vendrel::platform {
namespace {

// Each case runs in a child process of its own: the handlers are the whole process's, and the second
// signal ends it.
TEST(TerminationSignalsTest, TheFirstSignalIsRecordedAndTheProcessGoesOnASecondEndsItByThatSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int first;
        int second;
    };
    const Case cases[] = {{SIGTERM, SIGTERM}, {SIGINT, SIGINT}, {SIGTERM, SIGINT}, {SIGINT, SIGTERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(terminationSignalName(c.first)) + " then " + terminationSignalName(c.second));
        EXPECT_EXIT(
            {
                if (!installTerminationSignalHandlers() || receivedTerminationSignal() != 0) {
                    std::_Exit(2);
                }
                raise(c.first);
                std::fprintf(stderr, "recorded %s\n", terminationSignalName(receivedTerminationSignal()));
                std::fflush(stderr);
                raise(c.second);
                std::_Exit(3); // the second signal never returns here
            },
            ::testing::KilledBySignal(c.second), std::string("recorded ") + terminationSignalName(c.first));
    }
}

// SDL shows its message boxes from a forked process, which inherits the handlers: the box must still
// end on the first signal, and the program's own record stays untouched.
TEST(TerminationSignalsTest, AForkedProcessEndsOnTheFirstSignalAndLeavesTheProgramsRecordAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            installTerminationSignalHandlers();
            const pid_t box = fork();
            if (box == 0) {
                raise(SIGTERM);
                _exit(0);
            }
            int status = 0;
            waitpid(box, &status, 0);
            std::fprintf(stderr, "box %s, program %d\n",
                         WIFSIGNALED(status) ? terminationSignalName(WTERMSIG(status)) : "went on",
                         receivedTerminationSignal());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "box SIGTERM, program 0");
}

} // namespace
} // namespace vendrel::platform
