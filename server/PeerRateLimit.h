#pragma once

// Rates the peer holds its clients and its own log to, on a clock the caller passes in (tests drive it
// by hand).

#include "engine/core/Logger.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace vendrel::quoravel::peer {

using PeerTime = std::chrono::steady_clock::time_point;

// `perSecond` on average, and up to `burst` at once after a quiet spell.
struct RateLimit {
    double perSecond = 0.0;
    double burst = 0.0;
};

// One sender's allowance under a RateLimit; starts full.
class TokenBucket {
public:
    // True, and one taken, when one is left at `now`.
    bool take(const RateLimit& limit, PeerTime now) {
        if (!started) {
            started = true;
            tokens = limit.burst;
        } else if (now > last) {
            const double seconds = std::chrono::duration<double>(now - last).count();
            tokens = std::min(limit.burst, tokens + limit.perSecond * seconds);
        }
        last = std::max(last, now);
        if (tokens < 1.0) {
            return false;
        }
        tokens -= 1.0;
        return true;
    }
    // One taken earlier goes back: what it was taken for did not happen.
    void giveBack(const RateLimit& limit) {
        if (started) {
            tokens = std::min(limit.burst, tokens + 1.0);
        }
    }

private:
    double tokens = 0.0;
    PeerTime last{};
    bool started = false;
};

// The first `perWindow` lines of each window are written; the caller counts the rest (HeldBackLines).
class LogBudget {
public:
    LogBudget(uint32_t perWindow, std::chrono::steady_clock::duration window) : perWindow(perWindow), window(window) {}

    // Whether one more line may be written at `now`.
    bool admit(PeerTime now) {
        if (!started || now - windowStart >= window) {
            started = true;
            windowStart = now;
            used = 0;
        }
        if (used < perWindow) {
            ++used;
            return true;
        }
        return false;
    }
    // The line just admitted was the window's last / its first.
    bool spent() const { return used == perWindow; }
    bool first() const { return used == 1; }
    // Whether its window has passed: the budget may go, a new one would admit the same.
    bool idle(PeerTime now) const { return !started || now - windowStart >= window; }

private:
    uint32_t perWindow;
    std::chrono::steady_clock::duration window;
    PeerTime windowStart{};
    bool started = false;
    uint32_t used = 0;
};

// Lines the budgets held back, told in one line once the first of them is a minute old.
class HeldBackLines {
public:
    void add(PeerTime now) {
        if (count++ == 0) {
            since = now;
        }
    }
    // The count to tell at `now`, and from then on none; 0 while the first is less than a minute old.
    uint64_t take(PeerTime now) {
        if (count == 0 || now - since < std::chrono::minutes(1)) {
            return 0;
        }
        return std::exchange(count, 0);
    }

private:
    uint64_t count = 0;
    PeerTime since{};
};

// One kind of line within a budget a minute of its own; what it held back is told in one line once the
// first of them is a minute old. `kind` names the lines in both notes, "login and registration lines" say.
class CountedLines {
public:
    CountedLines(uint32_t perMinute, std::string kind)
        : budget(perMinute, std::chrono::minutes(1)), kind(std::move(kind)) {}

    void log(core::LogLevel level, const std::string& line, PeerTime now) {
        if (!budget.admit(now)) {
            held.add(now);
            return;
        }
        core::Logger::log(level,
                          budget.spent() ? line + " (more " + kind + " this minute are counted, not logged)" : line);
    }
    void reportHeldBack(core::LogLevel level, PeerTime now) {
        if (const uint64_t count = held.take(now); count != 0) {
            core::Logger::log(level, "quoravel-peer: " + std::to_string(count) + " more " + kind + " were not logged");
        }
    }

private:
    LogBudget budget;
    HeldBackLines held;
    std::string kind;
};

} // namespace vendrel::quoravel::peer
