#pragma once

#include <cstdint>
#include <string_view>

namespace vendrel::core {

// Levels print as AUDIT (0), INFO (1), WARN (2) and ERROR (3 and 4); any other value prints nothing.
enum class LogLevel : int32_t {
    Audit = 0,
    Info = 1,
    Warn = 2,
    Error = 3,
    Critical = 4,
};

// The program's only logging channel. One line per call:
//   "[" HH:MM:SS.mmm "] [TAG] " text "\n"
// AUDIT and INFO go to standard output unflushed; WARN and ERROR go to standard error and are flushed.
// Never fails towards the caller. No lock of its own: each line goes out in one write.
class Logger {
public:
    static void init();
    static void log(LogLevel level, std::string_view text);
};

} // namespace vendrel::core
