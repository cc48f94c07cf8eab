#pragma once

#include <fstream>
#include <string>

#include <sys/types.h>

namespace vendrel::test {

// Resident memory of process `pid` in KiB, from /proc/<pid>/status; -1 when unreadable.
inline long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

} // namespace vendrel::test
