#pragma once

#include <chrono>
#include <string>

namespace vendrel::core {

// Local wall-clock time as "HH:MM:SS.mmm".
std::string formatCurrentLogTimestamp();

// The same format for a given time point (the testable core of the above).
std::string formatLogTimestamp(std::chrono::system_clock::time_point when);

} // namespace vendrel::core
