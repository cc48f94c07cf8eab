#include "engine/core/Logger.h"

#include "engine/core/LogTimestampFormatter.h"
#include "engine/core/SentryIntegration.h"

#include <iostream>
#include <string>

namespace vendrel::core {

void Logger::init() {}

void Logger::log(LogLevel level, std::string_view text)
{
    // The timestamp is taken first, also for levels that print nothing.
    const std::string timestamp = formatCurrentLogTimestamp();

    std::ostream* stream = nullptr;
    std::string_view tag;
    switch (static_cast<int32_t>(level)) {
    case 0: stream = &std::cout; tag = "] [AUDIT] "; break;
    case 1: stream = &std::cout; tag = "] [INFO] "; break;
    case 2: stream = &std::cerr; tag = "] [WARN] "; break;
    case 3:
    case 4: stream = &std::cerr; tag = "] [ERROR] "; break;
    default: return;
    }

    // One write per line: stdio writes whole buffers under its own lock, so lines logged from two
    // threads at once come out one after the other instead of interleaved piece by piece.
    std::string line;
    line.reserve(1 + timestamp.size() + tag.size() + text.size() + 1);
    line.append("[").append(timestamp).append(tag).append(text).append("\n");
    stream->write(line.data(), static_cast<std::streamsize>(line.size()));
    // Warnings and errors must survive a crash; progress lines wait for the stream's own buffering, so
    // a chatty frame costs no system call per line.
    if (stream == &std::cerr) {
        stream->flush();
    }

    switch (static_cast<int32_t>(level)) {
    case 0: SentryIntegration::addBreadcrumb("audit", text); break;
    case 2: SentryIntegration::addBreadcrumb("warn", text); break;
    case 3:
    case 4: SentryIntegration::captureError(text); break;
    default: break;
    }
}

} // namespace vendrel::core
