// The peer's order of displacement and of hashing, on a clock the tests set by hand.

#include "server/PeerAdmission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace vendrel::quoravel::peer {
namespace {

using std::chrono::milliseconds;

const PeerTime kStart = PeerTime{} + std::chrono::hours(1);

TEST(PeerAdmission, EachStateOfAConnectionHasItsNeed) {
    const PeerTime now = kStart + std::chrono::seconds(30);
    const auto ago = [now](milliseconds age) { return now - age; };
    AdmissionState silent;
    silent.openedAt = ago(milliseconds(300));
    AdmissionState hashing = silent;
    hashing.spoke = true;
    hashing.pending = true;
    AdmissionState loggedIn = hashing;
    loggedIn.pending = false;
    loggedIn.loggedIn = true;
    loggedIn.replyGoneAt = ago(milliseconds(200));
    struct Case {
        const char* label;
        AdmissionState state;
        Need need;
    };
    std::vector<Case> cases = {
        {"logging in, its password waiting", hashing, Need::Needed},
        {"awaiting its list", loggedIn, Need::Needed},
    };
    const auto with = [&cases](const char* label, AdmissionState state, Need need) {
        cases.push_back({label, state, need});
    };
    {
        AdmissionState s = silent;
        s.openedAt = ago(milliseconds(1000));
        with("silent past its first second", s, Need::Spent);
        s = hashing;
        s.closing = true;
        with("being closed", s, Need::Spent);
        s = hashing;
        s.pending = false;
        with("answered and idle, not logged in, in its first second", s, Need::Spent);
        s.registeredAt = ago(milliseconds(500));
        with("registered a moment ago, its login to come", s, Need::Needed);
        s.registeredAt = ago(milliseconds(1000));
        with("registered a second ago", s, Need::Spent);
        s = loggedIn;
        s.replyGoneAt = ago(kListAskedWithin);
        with("logged in, its list never asked for", s, Need::Spent);
        s = loggedIn;
        s.replaced = true;
        s.pending = true; // a newer login of the account replaced it, whatever it does now
        with("replaced by a newer login of its account", s, Need::Spent);
        s = loggedIn;
        s.listGone = true;
        with("its list gone", s, Need::Spent);
        s = loggedIn;
        s.replyGoneAt.reset();
        s.pending = true;
        with("logged in, its reply being written", s, Need::Needed);
    }
    for (const Case& k : cases) {
        EXPECT_EQ(admissionRank(k.state, now).need, k.need) << k.label;
    }
}

TEST(PeerAdmission, TheLowestNeedGivesWayFirstAndWithinANeedTheOldest) {
    const PeerTime now = kStart;
    const std::vector<AdmissionRank> ascending = {
        {Need::Spent, now - milliseconds(900)}, {Need::Spent, now - milliseconds(10)},
        {Need::Needed, now - milliseconds(5000)}, {Need::Needed, now},
    };
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
}

// A lane of waiting passwords on a simulated clock, with one hashing task that takes one every 50 ms,
// while first logins arrive every 2 ms, 25 times faster; with `leaveAfter`, each one's connection closes
// that long after its login (its password forgotten). Returns when `watched` (queued at the start) is
// taken, or nothing.
std::optional<milliseconds> timeToHash(const HashClaim& watched, std::optional<milliseconds> leaveAfter,
                                       milliseconds limit) {
    constexpr milliseconds kHashEvery{50};
    constexpr milliseconds kStep{2};
    HashLane lane(1);
    bool startTask = false;
    lane.push({0, watched, {}, {}}, 100000, startTask);
    uint64_t arrivals = 0;
    PeerTime nextHash = kStart + kHashEvery;
    for (PeerTime now = kStart; now - kStart < limit; now += kStep) {
        lane.push({++arrivals, {now, true}, {}, {}}, 100000, startTask);
        if (leaveAfter && arrivals > uint64_t(*leaveAfter / kStep)) {
            lane.forget(arrivals - uint64_t(*leaveAfter / kStep));
        }
        if (now < nextHash) {
            continue;
        }
        nextHash += kHashEvery;
        const auto job = lane.next(now);
        if (job && job->conn == 0) {
            return std::chrono::duration_cast<milliseconds>(now - kStart);
        }
    }
    return std::nullopt;
}

TEST(PeerAdmission, AWaitingLoginIsHashedWithinItsBoundWhateverArrivesAfterIt) {
    const HashClaim client{kStart, true};
    struct Case {
        const char* label;
        std::optional<milliseconds> leaveAfter;
        milliseconds bound;
    };
    const Case cases[] = {
        {"newer logins that leave after 200 ms", milliseconds(200), kHashWaitBound},
        {"newer logins that stay", std::nullopt, kHashOverdue},
    };
    for (const Case& k : cases) {
        const auto taken = timeToHash(client, k.leaveAfter, milliseconds(60000));
        ASSERT_TRUE(taken.has_value()) << k.label << ": never hashed while the stream lasted";
        EXPECT_LE(*taken, k.bound + milliseconds(100)) << k.label;
    }

    // Later logins of connections that logged in wait behind it however long they have waited.
    const HashClaim laterOld{kStart - std::chrono::seconds(30), false};
    EXPECT_TRUE(hashedBefore(client, laterOld, kStart));
}

TEST(PeerAdmission, OverdueLoginsGoOldestFirstThenDueOnesAndTheRestNewestFirst) {
    // A burst queued before a client is due by the time the client is: the client goes first. Only
    // overdue ones keep their order.
    const PeerTime now = kStart + std::chrono::seconds(30);
    const HashClaim justNow{now, true};
    const HashClaim aMomentAgo{now - milliseconds(300), true};
    const HashClaim due{now - kHashWaitBound, true};
    const HashClaim dueLonger{now - 4 * kHashWaitBound, true};
    const HashClaim overdue{now - kHashOverdue, true};
    const HashClaim overdueLonger{now - 2 * kHashOverdue, true};
    std::vector<HashClaim> lane = {aMomentAgo, dueLonger, overdue, justNow, due, overdueLonger};
    std::sort(lane.begin(), lane.end(), [now](const HashClaim& a, const HashClaim& b) { return hashedBefore(a, b, now); });
    const std::vector<PeerTime> order = {overdueLonger.queuedAt, overdue.queuedAt, due.queuedAt,
                                         dueLonger.queuedAt,     justNow.queuedAt, aMomentAgo.queuedAt};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(lane[i].queuedAt, order[i]) << i;
    }
}

TEST(PeerAdmission, AStreamOfPasswordsStartsNoMoreTasksThanThreadsAndEachTaskDrainsTheLane) {
    HashLane lane(2);
    int started = 0;
    for (uint64_t conn = 1; conn <= 100; ++conn) {
        bool startTask = false;
        ASSERT_TRUE(lane.push({conn, {kStart, true}, {}, {}}, 256, startTask));
        started += startTask ? 1 : 0;
    }
    EXPECT_EQ(started, 2);
    EXPECT_EQ(lane.tasks(), 2u);
    lane.forget(7);
    int taken = 0;
    while (auto job = lane.next(kStart)) {
        EXPECT_NE(job->conn, 7u);
        ++taken;
    }
    EXPECT_EQ(taken, 99);
    EXPECT_EQ(lane.tasks(), 1u); // the task that found it empty has ended
    EXPECT_FALSE(lane.next(kStart));
    EXPECT_EQ(lane.tasks(), 0u);
    bool startTask = false;
    ASSERT_TRUE(lane.push({101, {kStart, true}, {}, {}}, 256, startTask));
    EXPECT_TRUE(startTask);

    // Past its bound a password is refused; once stopped, nothing more is taken.
    HashLane bounded(2);
    for (uint64_t conn = 1; conn <= 3; ++conn) {
        EXPECT_EQ(bounded.push({conn, {kStart, true}, {}, {}}, 2, startTask), conn <= 2) << conn;
    }
    bounded.stop();
    EXPECT_FALSE(bounded.next(kStart));
    EXPECT_FALSE(bounded.push({4, {kStart, true}, {}, {}}, 2, startTask));
}

} // namespace
} // namespace vendrel::quoravel::peer
