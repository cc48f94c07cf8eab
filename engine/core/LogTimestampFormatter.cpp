/*
 * Turns a system-clock time point into local "HH:MM:SS.mmm" text: whole seconds go through
 * localtime_r and strftime, and the millisecond part comes from the same nanosecond count; the
 * current-time variant passes now() in.
 */
#include "engine/core/LogTimestampFormatter.h"

#include <cstdio>
#include <ctime>

namespace vendrel::core {

std::string formatLogTimestamp(std::chrono::system_clock::time_point when)
{
    const long long nanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    const long long seconds = nanos / 1000000000LL;
    const std::time_t asTimeT = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&asTimeT, &local);

    char timeOfDay[32];
    std::strftime(timeOfDay, sizeof(timeOfDay), "%H:%M:%S", &local);
    // Milliseconds within the second: at 12,345,678,900 ns, nanos / 1e6 is 12345 and seconds *
    // 1000 is 12000, giving "345".
    const long long millis = nanos / 1000000LL - seconds * 1000LL;

    char out[48]; // room for any millisecond value the compiler cannot rule out
    std::snprintf(out, sizeof(out), "%s.%03lld", timeOfDay, millis);
    return out;
}

std::string formatCurrentLogTimestamp()
{
    return formatLogTimestamp(std::chrono::system_clock::now());
}

} // namespace vendrel::core
