#pragma once

#include <cstdint>

namespace vendrel::quoravel::network {

// The level and experience last told to (or by) the server. Reports start only after the server's
// first LevelSync, so its own values are never echoed back.
struct LevelReportTracker {
    uint32_t lastReportedLevel = 0;
    uint64_t lastReportedExperience = 0;
    bool levelReportEnabled = false;
};

} // namespace vendrel::quoravel::network
