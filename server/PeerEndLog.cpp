/*
 * Logs lines about connections the peer ends, each reason within its own per-minute budget. Lines
 * over a budget are counted by reason. reportHeldBack, called regularly, writes one summary once
 * the first held line is a minute old and then clears the counts.
 */
#include "server/PeerEndLog.h"

namespace vendrel::quoravel::peer {

using core::Logger;
using core::LogLevel;

namespace {

// Listed in the order of EndReason, which the names are indexed by.
constexpr std::array<const char*, size_t(EndReason::Count)> kEndReasonNames = {
    "did not log in", "closed for a new one", "read too slowly", "held the most", "refused at the upgrade"};

} // namespace

EndLog::EndLog()
    : budgets{LogBudget(kEndLinesPerMinute, std::chrono::minutes(1)),
              LogBudget(kEndLinesPerMinute, std::chrono::minutes(1)),
              LogBudget(kEndLinesPerMinute, std::chrono::minutes(1)),
              LogBudget(kEndLinesPerMinute, std::chrono::minutes(1)),
              LogBudget(kEndLinesPerMinute, std::chrono::minutes(1))} {}

void EndLog::log(EndReason reason, LogLevel level, const std::string& text, PeerTime now) {
    LogBudget& budget = budgets[size_t(reason)];
    if (budget.admit(now)) {
        // The last line a window admits says that more will only be counted.
        Logger::log(level, text + (budget.spent() ? " (more this minute are counted, not logged)" : ""));
        return;
    }
    heldBack.add(now);
    ++notLogged[size_t(reason)];
}

void EndLog::reportHeldBack(PeerTime now) {
    const uint64_t held = heldBack.take(now);
    if (held == 0) {
        return;
    }
    std::string line = "quoravel-peer: " + std::to_string(held) + " more ended connections were not logged (";
    for (size_t i = 0; i < notLogged.size(); ++i) {
        // The summary lists only non-zero reasons, separated by commas, for example "3 did not log
        // in, 1 read too slowly".
        if (notLogged[i] != 0) {
            line += (line.back() == '(' ? "" : ", ") + std::to_string(notLogged[i]) + " " + kEndReasonNames[i];
        }
    }
    Logger::log(LogLevel::Warn, line + ")");
    notLogged.fill(0);
}

} // namespace vendrel::quoravel::peer
