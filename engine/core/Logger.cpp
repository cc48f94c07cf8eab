#include "engine/core/Logger.h"

#include "engine/core/LogTimestampFormatter.h"
#include "engine/core/SentryIntegration.h"

#include <iostream>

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

    *stream << "[" << timestamp << tag << text << "\n";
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
