#include "server/PeerAdmission.h"

#include <algorithm>

namespace vendrel::quoravel::peer {

AdmissionRank admissionRank(const AdmissionState& state, PeerTime now) {
    const auto ranked = [&state](Need need) { return AdmissionRank{need, state.openedAt}; };
    bool spent = state.closing;
    if (state.loggedIn) {
        // A waiting hash of a connection that logged in already is no client on its way in.
        spent = spent || state.replaced || state.listGone ||
                (state.replyGoneAt && now - *state.replyGoneAt >= kListAskedWithin);
    } else {
        // The login that follows a registration comes on the same connection, a moment later.
        const bool justRegistered = state.registeredAt && now - *state.registeredAt < kSilentGrace;
        spent = spent || (state.spoke && !state.pending && !justRegistered) ||
                (!state.spoke && now - state.openedAt >= kSilentGrace);
    }
    if (spent) {
        return ranked(Need::Spent);
    }
    if (state.suspect) {
        return ranked(Need::Suspect);
    }
    return ranked(state.spoke ? Need::Needed : Need::Silent);
}

bool hashedBefore(const HashClaim& a, const HashClaim& b, PeerTime now) {
    if (a.firstLogin != b.firstLogin) {
        return a.firstLogin;
    }
    if (a.suspect != b.suspect) {
        return !a.suspect;
    }
    const auto urgency = [now](const HashClaim& claim) {
        const auto waited = now - claim.queuedAt;
        return waited >= kHashOverdue ? 2 : waited >= kHashWaitBound ? 1 : 0;
    };
    const int aUrgency = urgency(a);
    const int bUrgency = urgency(b);
    if (aUrgency != bUrgency) {
        return aUrgency > bUrgency;
    }
    return aUrgency == 2 ? a.queuedAt < b.queuedAt : a.queuedAt > b.queuedAt;
}

bool HashLane::push(Job job, size_t limit, bool& startTask) {
    std::lock_guard lock(mutex);
    startTask = false;
    if (stopped || waiting.size() >= limit) {
        return false;
    }
    waiting.push_back(std::move(job));
    startTask = running < threads;
    running += startTask ? 1 : 0;
    return true;
}

std::optional<HashLane::Job> HashLane::next(PeerTime now) {
    std::lock_guard lock(mutex);
    if (waiting.empty() || stopped) {
        --running;
        return std::nullopt;
    }
    const auto first = std::min_element(waiting.begin(), waiting.end(), [now](const Job& a, const Job& b) {
        return hashedBefore(a.claim, b.claim, now);
    });
    Job job = std::move(*first);
    waiting.erase(first);
    return job;
}

void HashLane::forget(uint64_t conn) {
    std::lock_guard lock(mutex);
    std::erase_if(waiting, [conn](const Job& job) { return job.conn == conn; });
}

void HashLane::stop() {
    std::lock_guard lock(mutex);
    stopped = true;
    waiting.clear();
}

size_t HashLane::tasks() const {
    std::lock_guard lock(mutex);
    return running;
}

void SuspectAccounts::mark(const std::string& account, PeerTime now) {
    if (account.empty()) {
        return;
    }
    if (marked.size() >= limit && marked.count(account) == 0) {
        forgetExpired(now);
        if (marked.size() >= limit) {
            marked.erase(std::min_element(marked.begin(), marked.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            }));
        }
    }
    marked[account] = now;
}

bool SuspectAccounts::suspect(const std::string& account, PeerTime now) const {
    const auto it = marked.find(account);
    return it != marked.end() && now - it->second < kSuspectFor;
}

void SuspectAccounts::forgetExpired(PeerTime now) {
    std::erase_if(marked, [now](const auto& entry) { return now - entry.second >= kSuspectFor; });
}

} // namespace vendrel::quoravel::peer
