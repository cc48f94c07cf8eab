#pragma once

// Who gives way when a newcomer needs a place, and whose password is hashed next. Pure rules on a clock
// the caller passes in, so the tests drive them by hand.

#include "server/PeerRateLimit.h"

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace vendrel::quoravel::peer {

// A real client's first message follows its upgrade within moments: a connection takes its place with its
// first message, or once it has been silent this long. Until then it waits at the door, beyond the places;
// a newcomer that finds the door full closes the oldest there that has not been let in, or, when all have
// been (an upgrade to the run's address, the login still to come), is closed itself: no newcomer closes a
// client between its upgrade and its login.
inline constexpr std::chrono::seconds kSilentGrace{1};
// A real client asks for its server list within a frame of its login reply; one that has not after this
// long is no client on its way in.
inline constexpr std::chrono::seconds kListAskedWithin{5};
// Among first logins, a password that has waited this long is due: hashed before those that have not, so
// a stream of newer ones cannot hold it back for long; one overdue goes before every other first login.
inline constexpr std::chrono::milliseconds kHashWaitBound{500};
inline constexpr std::chrono::seconds kHashOverdue{10};

// Descriptors kept free beyond the connections: sockets, timers, the event queue, files and pipes of the
// runtime.
inline constexpr uint64_t kSpareDescriptors = 32;

struct ConnectionLimits {
    size_t places = 0; // connections in place at most
    size_t door = 0;   // connections waiting at the door at most
};
// What `descriptors` file descriptors allow of `asked`: the spare ones stay free (half of all when few). Of
// the rest the places may take what the asked door leaves, and at least half; the door keeps the rest, up
// to what was asked, even when fewer places are asked, so accepting never runs dry. Neither limit is ever
// raised.
ConnectionLimits fitToDescriptors(uint64_t descriptors, ConnectionLimits asked);

// What the peer knows of a connection that is not a player.
struct AdmissionState {
    PeerTime openedAt{};
    bool closing = false;   // the peer is closing it
    bool spoke = false;     // it has sent a message
    bool pending = false;   // a reply waiting or being written, or a password waiting for or being hashed
    bool loggedIn = false;  // a login succeeded on it
    bool replaced = false;  // a newer login of its account succeeded since
    bool listGone = false;  // its server list was written after its login
    std::optional<PeerTime> replyGoneAt;   // its first successful login's reply was written
    std::optional<PeerTime> registeredAt;  // it registered an account
};

// How much a connection's client stands to lose by its closing; the least gives way first. What a
// connection claims before it has proven a password (a name) plays no part in it.
enum class Need : uint8_t {
    Spent,  // being closed, silent past its grace, or serves nothing more: answered and idle, replaced,
            // its list gone or never asked for
    Needed, // a client on its way in: logging in, answered a moment ago, or just registered
};

struct AdmissionRank {
    Need need = Need::Spent;
    PeerTime openedAt{}; // within a need, the oldest gives way first
    auto operator<=>(const AdmissionRank&) const = default;
};

// The one order of displacement: a newcomer of an address with no room closes the connection of that
// address (players excepted) with the lowest rank.
AdmissionRank admissionRank(const AdmissionState& state, PeerTime now);

// A password waiting for a hashing thread.
struct HashClaim {
    PeerTime queuedAt{};
    bool firstLogin = true; // its connection has not logged in before
};

// Whether `a` is hashed before `b` at `now`: a connection's first login before a later one; then an
// overdue one, the oldest first; then a due one, then the rest, each the newest first, so a program that
// queued many at once has them wait behind a client that came after it.
bool hashedBefore(const HashClaim& a, const HashClaim& b, PeerTime now);

// Passwords waiting for the hashing threads; safe from any thread. A task of the pool takes them one
// after the other, the first by hashedBefore each time, until none is left, so no more tasks are posted
// than there are threads, however fast passwords come.
class HashLane {
public:
    struct Job {
        uint64_t conn = 0;
        HashClaim claim;
        std::function<void()> work;
        std::function<void()> done;
    };
    explicit HashLane(size_t threads) : threads(threads) {}
    // Queues `job` unless `limit` already wait; `startTask` tells whether a task is to be posted for it.
    bool push(Job job, size_t limit, bool& startTask);
    // For a running task: the next job, or nothing, and then the task ends.
    std::optional<Job> next(PeerTime now);
    // The connection has ended: its waiting password is never hashed.
    void forget(uint64_t conn);
    // Tasks end after the job they are running; nothing more is queued.
    void stop();
    size_t tasks() const;

private:
    mutable std::mutex mutex;
    size_t threads;
    size_t running = 0;
    bool stopped = false;
    std::deque<Job> waiting;
};

} // namespace vendrel::quoravel::peer
