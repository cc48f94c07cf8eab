#pragma once

#include <string_view>

namespace vendrel::core {

// Crash-report hook. This build carries a stub: init and close print one line each, the rest does
// nothing. The DSN comes from the caller; none is built into the program.
class SentryIntegration {
public:
    static void init(std::string_view dsn, std::string_view release);
    static void close();
    static void addBreadcrumb(std::string_view category, std::string_view message);
    static void captureError(std::string_view message);
};

} // namespace vendrel::core
