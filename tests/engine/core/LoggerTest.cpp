/*
 * Tests Logger::log routing and format, formatLogTimestamp, and the output of the
 * SentryIntegration stub. Levels below 2 go to stdout and higher ones to stderr, each line being a
 * bracketed millisecond timestamp, a bracketed tag and the text. Only warnings and errors are
 * flushed before log returns. LogCapture collects both streams, so every check reads whole printed
 * output.
 */
#include "engine/core/LogTimestampFormatter.h"
#include "engine/core/Logger.h"
#include "engine/core/SentryIntegration.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <regex>
#include <sstream>

using namespace vendrel::core;
using vendrel::test::LogCapture;

TEST(Logger, LevelChoosesStreamAndTag)
{
    struct Case {
        int level;
        bool toStdout;
        const char* tag; // nullptr: prints nothing
    };
    // Level 4 shares the ERROR tag with level 3, and the out-of-range levels 7 and -1 print
    // nothing at all.
    const Case cases[] = {
        {0, true, "AUDIT"}, {1, true, "INFO"},   {2, false, "WARN"},  {3, false, "ERROR"},
        {4, false, "ERROR"}, {7, true, nullptr}, {-1, true, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Logger::log(static_cast<LogLevel>(c.level), "Test: hello");
        const std::string line = c.toStdout ? log.out() : log.err();
        const std::string other = c.toStdout ? log.err() : log.out();
        SCOPED_TRACE(c.level);
        // Nothing may leak onto the other stream.
        EXPECT_EQ(other, "");
        if (!c.tag) {
            EXPECT_EQ(line, "");
            continue;
        }
        // The anchors and the single trailing newline require exactly one line with nothing else
        // around it.
        const std::regex pattern(std::string(R"(^\[\d\d:\d\d:\d\d\.\d{3}\] \[)") + c.tag + R"(\] Test: hello\n$)");
        EXPECT_TRUE(std::regex_match(line, pattern)) << line;
    }
}

// Warnings and errors are passed on before log returns, so a crash right after keeps them; progress
// lines stay in the stream's buffer until it flushes by its own policy.
TEST(Logger, OnlyWarningsAndErrorsAreFlushed)
{
    // Counts sync calls, which is what flushing a stream does to its buffer.
    struct CountingBuf : std::stringbuf {
        int syncs = 0;
        int sync() override
        {
            ++syncs;
            return std::stringbuf::sync();
        }
    };
    struct Case {
        LogLevel level;
        bool flushed;
    };
    const Case cases[] = {
        {LogLevel::Audit, false}, {LogLevel::Info, false},     {LogLevel::Warn, true},
        {LogLevel::Error, true},  {LogLevel::Critical, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        std::ostream& stream = static_cast<int>(c.level) < 2 ? std::cout : std::cerr;
        CountingBuf counting;
        // The buffer is swapped in only around the call and restored before any assertion, so test
        // output still goes to the real stream.
        std::streambuf* const real = stream.rdbuf(&counting);
        Logger::log(c.level, "Test: written");
        stream.rdbuf(real);
        EXPECT_NE(counting.str().find("Test: written\n"), std::string::npos);
        EXPECT_EQ(counting.syncs >= 1, c.flushed) << counting.syncs << " flushes";
    }
}

TEST(Logger, EmptyTextStillPrintsTimestampAndTag)
{
    LogCapture log;
    Logger::log(LogLevel::Info, "");
    // An empty message still gets a space after the tag before the newline.
    EXPECT_TRUE(std::regex_match(log.out(), std::regex(R"(^\[\d\d:\d\d:\d\d\.\d{3}\] \[INFO\] \n$)")));
}

TEST(LogTimestamp, FormatsUtcTimeWithMilliseconds)
{
    // Pins the process time zone so the expected time of day holds on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    // 1,700,000,000 s is 80,000 s past midnight, which is 22:13:20. The extra 7 ms and 999 µs show
    // as .007, so sub-millisecond parts are cut off, not rounded.
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)) +
                      std::chrono::milliseconds(7) + std::chrono::microseconds(999);
    EXPECT_EQ(formatLogTimestamp(when), "22:13:20.007");
}

TEST(SentryIntegration, StubPrintsOnlyInitWithDsnAndClose)
{
    LogCapture log;
    // An empty DSN skips initialisation output. The breadcrumb and error below must print nothing
    // either.
    SentryIntegration::init("", "alpha-0.1.0-client");
    EXPECT_EQ(log.out(), "");
    SentryIntegration::init("https://key@crash.example.invalid/1", "alpha-0.1.0-client");
    SentryIntegration::addBreadcrumb("warn", "x");
    SentryIntegration::captureError("y");
    SentryIntegration::close();
    EXPECT_EQ(log.out(),
              "[Sentry Stub] Would initialize with DSN: https://key@crash.example.invalid/1\n"
              "[Sentry Stub] Closed\n");
    EXPECT_EQ(log.err(), "");
}
