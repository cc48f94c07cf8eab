#pragma once

// Rates the peer holds its clients and its own log to, on a clock the caller passes in (tests drive it
// by hand).

#include <algorithm>
#include <chrono>
#include <cstdint>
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

private:
    double tokens = 0.0;
    PeerTime last{};
    bool started = false;
};

// The first `perWindow` lines of each window are written; the rest are only counted, and the count is
// handed out once that window has passed.
class LogBudget {
public:
    LogBudget(uint32_t perWindow, std::chrono::steady_clock::duration window) : perWindow(perWindow), window(window) {}

    // Whether one more line may be written at `now`.
    bool admit(PeerTime now) {
        roll(now);
        if (used < perWindow) {
            ++used;
            return true;
        }
        ++heldBack;
        return false;
    }
    // The line just admitted was the window's last.
    bool spent() const { return used == perWindow; }
    // How many were held back in windows that have passed by `now` and not reported yet; 0 when none.
    uint64_t takeHeldBack(PeerTime now) {
        roll(now);
        return std::exchange(heldBackDue, 0);
    }
    // Everything held back, its window over or not: for a budget about to go.
    uint64_t takeAllHeldBack() { return std::exchange(heldBackDue, 0) + std::exchange(heldBack, 0); }
    // Whether its window has passed with nothing left to report: the budget may go.
    bool idle(PeerTime now) const { return !started || (now - windowStart >= window && heldBack == 0 && heldBackDue == 0); }

private:
    void roll(PeerTime now) {
        if (started && now - windowStart < window) {
            return;
        }
        started = true;
        windowStart = now;
        used = 0;
        heldBackDue += std::exchange(heldBack, 0);
    }

    uint32_t perWindow;
    std::chrono::steady_clock::duration window;
    PeerTime windowStart{};
    bool started = false;
    uint32_t used = 0;
    uint64_t heldBack = 0;
    uint64_t heldBackDue = 0;
};

} // namespace vendrel::quoravel::peer
