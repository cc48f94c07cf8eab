#pragma once

// The processes of one run of scripts/play.sh, found by an environment entry the test gives the script:
// the program and the server run in process groups of their own, but every process of the run inherits
// its environment.

#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace vendrel::quoravel::scripts {

// Live processes whose environment holds `entry` ("NAME=value"); a process that has ended and not yet been
// reaped has no environment left and is not among them.
inline std::vector<pid_t> processesWith(const std::string& entry)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const std::filesystem::directory_entry& process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(process.path() / "environ", std::ios::binary);
        for (std::string item; std::getline(in, item, '\0');) {
            if (item == entry) {
                found.push_back(static_cast<pid_t>(std::stoi(name)));
                break;
            }
        }
    }
    return found;
}

// "pid: command line" per process, one a line, for a failure message.
inline std::string commandLines(const std::vector<pid_t>& processes)
{
    std::string all;
    for (const pid_t pid : processes) {
        std::ifstream in(std::filesystem::path("/proc") / std::to_string(pid) / "cmdline", std::ios::binary);
        std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::replace(line.begin(), line.end(), '\0', ' ');
        all += std::to_string(pid) + ": " + line + "\n";
    }
    return all;
}

} // namespace vendrel::quoravel::scripts
