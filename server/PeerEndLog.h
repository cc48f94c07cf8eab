#pragma once

// The lines about connections the peer ends: each reason has a budget of lines a minute of its own, so
// one cannot hide another, and what the budgets held back is told in one line after the minute.

#include "engine/core/Logger.h"
#include "server/PeerRateLimit.h"

#include <array>
#include <cstdint>
#include <string>

namespace vendrel::quoravel::peer {

enum class EndReason : uint8_t { NoLogin, Displaced, SlowReader, MostOfAny, Refused, Count };

// Lines a minute about connections dropped or closed by the peer, for each reason.
inline constexpr uint32_t kEndLinesPerMinute = 10;

class EndLog {
public:
    EndLog();
    // A line about a connection the peer ends, within the budget of its reason.
    void log(EndReason reason, core::LogLevel level, const std::string& text, PeerTime now);
    // Logs in one line how many lines the budgets held back, once a minute at most.
    void reportHeldBack(PeerTime now);

private:
    std::array<LogBudget, size_t(EndReason::Count)> budgets;
    std::array<uint64_t, size_t(EndReason::Count)> notLogged{}; // by reason, for the held-back line
    HeldBackLines heldBack;
};

} // namespace vendrel::quoravel::peer
