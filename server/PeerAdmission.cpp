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
    const bool aWaited = now - a.queuedAt >= kHashWaitBound;
    const bool bWaited = now - b.queuedAt >= kHashWaitBound;
    if (aWaited != bWaited) {
        return aWaited;
    }
    return aWaited ? a.queuedAt < b.queuedAt : a.queuedAt > b.queuedAt;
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
