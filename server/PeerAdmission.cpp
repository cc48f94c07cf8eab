/*
 * Implements the peer's admission rules. It ranks non-player connections for displacement, fits
 * connection limits to the descriptor budget, and orders waiting password hashes. HashLane queues
 * hashing jobs under one mutex. The ranking and ordering functions read only their arguments and
 * the clock value passed in. HashLane counts its running tasks, so push and next together never
 * post more tasks than there are threads.
 */
#include "server/PeerAdmission.h"

#include <algorithm>

namespace vendrel::quoravel::peer {

AdmissionRank admissionRank(const AdmissionState& state, PeerTime now) {
    bool spent = state.closing;
    if (state.loggedIn) {
        // A waiting hash of a connection that logged in already is no client on its way in.
        spent = spent || state.replaced || state.listGone ||
                (state.replyGoneAt && now - *state.replyGoneAt >= kListAskedWithin);
    } else {
        // The login that follows a registration comes on the same connection, a moment later.
        const bool justRegistered = state.registeredAt && now - *state.registeredAt < kSilentGrace;
        // Example: a connection that spoke, has nothing pending and registered 2 s ago is Spent.
        // If it registered 0.5 s ago, it stays Needed until its login arrives.
        spent = spent || (state.spoke && !state.pending && !justRegistered) ||
                (!state.spoke && now - state.openedAt >= kSilentGrace);
    }
    // Only connections in place are ranked: one silent within its grace still waits at the door.
    return AdmissionRank{spent ? Need::Spent : Need::Needed, state.openedAt};
}

ConnectionLimits fitToDescriptors(uint64_t descriptors, ConnectionLimits asked) {
    // Example: 1024 descriptors with 1000 places and 100 door seats asked gives usable 992, room
    // 892, so 892 places and 100 door seats. With 40 descriptors, usable is 20 and room is 10, so
    // at most 10 of each.
    const uint64_t usable = descriptors > kSpareDescriptors * 2 ? descriptors - kSpareDescriptors
                                                               : std::max<uint64_t>(descriptors / 2, 1);
    const uint64_t room = usable > 2 * asked.door ? usable - asked.door : std::max<uint64_t>(usable / 2, 1);
    return ConnectionLimits{size_t(std::min<uint64_t>(asked.places, room)),
                            size_t(std::min<uint64_t>(asked.door, usable - room))};
}

bool hashedBefore(const HashClaim& a, const HashClaim& b, PeerTime now) {
    if (a.firstLogin != b.firstLogin) {
        return a.firstLogin;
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
    // Overdue claims go oldest first, so none starves; lower urgencies go newest first.
    return aUrgency == 2 ? a.queuedAt < b.queuedAt : a.queuedAt > b.queuedAt;
}

bool HashLane::push(Job job, size_t limit, bool& startTask) {
    std::lock_guard lock(mutex);
    startTask = false;
    if (stopped || waiting.size() >= limit) {
        return false;
    }
    waiting.push_back(std::move(job));
    // A new task is requested only while fewer than `threads` run. Otherwise a running task picks
    // the job up through next.
    startTask = running < threads;
    running += startTask ? 1 : 0;
    return true;
}

std::optional<HashLane::Job> HashLane::next(PeerTime now) {
    std::lock_guard lock(mutex);
    if (waiting.empty() || stopped) {
        // Returning nothing ends the task, so the count drops here. The caller must stop calling
        // next after that.
        --running;
        return std::nullopt;
    }
    // The order is rescanned on each call because urgency shifts as `now` advances; the job that
    // hashedBefore puts first is taken.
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

} // namespace vendrel::quoravel::peer
