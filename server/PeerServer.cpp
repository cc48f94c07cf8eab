#include "server/PeerServer.h"

#include "engine/core/Logger.h"
#include "server/PeerAdmission.h"
#include "server/PeerEndLog.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>

namespace vendrel::quoravel::peer {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using udp = asio::ip::udp;
using core::Logger;
using core::LogLevel;

namespace {

constexpr size_t kMaxMessageSize = 64 * 1024;
constexpr std::chrono::seconds kUpgradeTimeout{10};
// A client reading slower than the peer writes: past this many waiting messages its snapshot batches
// and sky updates are skipped (the next tick supersedes them).
constexpr size_t kQueueSkipBatches = 64;
// A connection the peer is closing is dropped when its client has not answered the close this long after.
constexpr std::chrono::seconds kCloseAnswerWait{2};
// What a connection keeps of a message it has read: a larger buffer goes back once the message is handled.
constexpr size_t kKeptReadBuffer = 4096;
// The upgrade request's headers at most; it may carry no body.
constexpr uint32_t kUpgradeHeaderLimit = 8 * 1024;
// Freed memory goes back to the system at most this often, after connections have ended.
constexpr std::chrono::seconds kTrimInterval{2};
// Out of descriptors, the acceptor waits this long before it tries again instead of spinning.
constexpr std::chrono::milliseconds kAcceptBackOff{250};
// Password hashing runs on these threads, so a flood of logins never stalls the game.
constexpr size_t kHashThreads = 2;

// Every loopback address is this machine: one address for the rule on places.
asio::ip::address placeOf(const asio::ip::address& address) {
    if (address.is_loopback() ||
        (address.is_v6() && address.to_v6().is_v4_mapped() &&
         asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).is_loopback())) {
        return asio::ip::make_address_v4("127.0.0.1");
    }
    return address;
}

// Logs the 1st, 2nd, 4th, 8th ... occurrence of something that may repeat without end.
bool worthLogging(uint64_t count) {
    return (count & (count - 1)) == 0;
}

// What one queued message holds in memory: its entry in the queue and its buffer as the allocator
// rounds it (a header of 8 bytes, 16-byte steps, 32 at least).
template <typename Out> size_t allocatedSize(const Out& out) {
    const size_t capacity = out.bytes.capacity();
    const size_t block = capacity == 0 ? 0 : std::max<size_t>(32, (capacity + 8 + 15) & ~size_t(15));
    return sizeof(Out) + block;
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The options with the connection limits lowered to the file descriptors the process may open.
PeerOptions fitToProcess(PeerOptions options) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return options;
    }
    const ConnectionLimits fit = fitToDescriptors(limit.rlim_cur, {options.maxConnections, options.doorPlaces});
    if (fit.places < options.maxConnections) {
        Logger::log(LogLevel::Warn, "quoravel-peer: " + std::to_string(limit.rlim_cur) +
                                        " file descriptors allowed: at most " + std::to_string(fit.places) +
                                        " connections instead of " + std::to_string(options.maxConnections));
    }
    options.maxConnections = fit.places;
    options.doorPlaces = fit.door;
    return options;
}

} // namespace

class Session;

// Whether an upgrade request's target is the run's address: every byte is compared whatever differs, so
// the time taken tells nothing of how much of the token a guess got right.
bool sameTarget(std::string_view target, std::string_view expected) {
    unsigned char differ = target.size() == expected.size() ? 0 : 1;
    for (size_t i = 0; i < expected.size(); ++i) {
        differ |= static_cast<unsigned char>(expected[i] ^ (i < target.size() ? target[i] : 0));
    }
    return differ == 0;
}

struct PeerServer::Impl final : PeerSink {
    // The world gets the limits in force: its players leave places for logins out of those.
    explicit Impl(PeerOptions opts)
        : options(fitToProcess(std::move(opts))), acceptor(ioc), udpSocket(ioc), tickTimer(ioc), acceptRetry(ioc),
          world(options, *this) {}

    // PeerSink, on the peer's thread.
    void send(ConnId conn, std::span<const uint8_t> bytes) override;
    void close(ConnId conn, uint16_t code) override;
    bool offload(ConnId conn, std::function<void()> work, std::function<void()> done) override;
    void loggedIn(ConnId conn, const std::string& account) override;
    void registered(ConnId conn) override;
    void entered(ConnId conn) override;

    // A task of the hashing pool: hashes what waits in the lane until it is empty.
    void runHashes();

    void accept();
    void receiveDatagram();
    void scheduleTick();
    void record(ConnId conn, ReceivedMessage::Kind kind, const uint8_t* data, size_t size);
    // A line about a connection the peer ends, within the budget of its reason.
    void logDrop(EndReason reason, LogLevel level, const std::string& text) {
        endLog.log(reason, level, text, std::chrono::steady_clock::now());
    }
    std::shared_ptr<Session> session(ConnId conn);
    // Past the budget, the connections holding the most are dropped until `incoming` more fits.
    void shedQueues(size_t incoming);
    // From the tick: the stall and size rules and the end of finished logins, for every connection.
    void checkSessions(std::chrono::steady_clock::time_point now);
    // After a connection's first message, or once it has been silent for kSilentGrace: while its address
    // holds more than its share of places or more than every place is taken, closes the connection of
    // that address with the lowest admissionRank, the claimant included.
    void claimPlace(Session& claimant);
    // Opens the connection accepted from `place` at the door, closing the oldest waiting there that was not
    // let in when it is full (the newcomer itself when every one was); then accepts the next at once.
    void admit(tcp::socket socket, asio::ip::address place);
    // A line about a connection closed for a new one.
    void logDisplaced(const Session& closed, const std::string& why);
    void trimMemory(std::chrono::steady_clock::time_point now);

    PeerOptions options;
    asio::io_context ioc;
    tcp::acceptor acceptor;
    udp::socket udpSocket;
    udp::endpoint datagramSender;
    std::array<uint8_t, 2048> datagramBuffer{};
    asio::steady_timer tickTimer;
    asio::steady_timer acceptRetry;
    uint64_t refusedConnections = 0;
    uint64_t acceptFailures = 0;
    std::chrono::steady_clock::time_point startTime;
    std::chrono::steady_clock::time_point nextTick;
    PeerWorld world;
    std::unordered_map<ConnId, std::shared_ptr<Session>> sessions;
    size_t queuedTotal = 0; // allocated size of every queued message
    bool trimDue = false;
    std::chrono::steady_clock::time_point lastTrim;
    std::atomic<ConnId> nextConn{1};
    std::thread thread;
    bool running = false;
    uint16_t boundPort = 0;
    uint16_t udpPortBound = 0;
    bool udpOk = false;
    std::atomic<bool> refuseUpgrade{false};
    EndLog endLog;
    // The connection of each account's newest login: an older one of the same account is no real
    // client's last step to the server list.
    std::unordered_map<std::string, ConnId> newestLogin;
    std::string target; // "/<token>/": the only upgrade target let in
    asio::thread_pool hashPool{kHashThreads}; // joined by stop() before the I/O thread ends

    HashLane hashLane{kHashThreads}; // only passwords of open connections

    mutable std::mutex mutex; // guards the fields below
    AnswerFilter filter;
    std::vector<ReceivedMessage> receivedList;
    uint64_t receivedOrder = 0;
    TickStats stats;
    QueueStats queueStats;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(PeerServer::Impl& impl, ConnId id, tcp::socket socket, asio::ip::address place)
        : impl(impl), id(id), place(std::move(place)), ws(std::move(socket)), loginTimer(impl.ioc),
          openedAt(std::chrono::steady_clock::now()) {}

    void start() {
        beast::get_lowest_layer(ws).expires_after(kUpgradeTimeout);
        // Headers only: a body makes the read fail, and nothing of the request outlives the accept.
        upgrade.emplace();
        upgrade->header_limit(kUpgradeHeaderLimit);
        upgrade->body_limit(0);
        http::async_read(beast::get_lowest_layer(ws), buffer, *upgrade,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->onRequest(ec); });
        // Beast's idle time-out is minutes: connections that never log in would hold every place till then.
        armLoginTimer(openedAt + impl.options.loginTimeout);
    }

    // Its password waits for a hashing thread: that wait is the peer's, not the client's, and does not
    // count against the login time-out.
    void hashQueued() {
        hash = Hash::Waiting;
        hashQueuedAt = std::chrono::steady_clock::now();
    }
    void hashStarted() {
        if (hash != Hash::Waiting) {
            return;
        }
        hash = Hash::Running;
        hashWaited += std::chrono::steady_clock::now() - hashQueuedAt;
        armLoginTimer(openedAt + impl.options.loginTimeout +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(hashWaited));
    }
    // The login's answer follows in the same handler; a hash that ran past the deadline is the peer's
    // slowness too, so the time-out is judged only after that answer.
    void hashDone() {
        if (hash == Hash::None) {
            return;
        }
        hash = Hash::None;
        armLoginTimer(std::max(std::chrono::steady_clock::now(),
                               openedAt + impl.options.loginTimeout +
                                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(hashWaited)));
    }

    struct Out {
        enum class Kind : uint8_t { Binary, Text, Fragmented, Close } kind = Kind::Binary;
        std::vector<uint8_t> bytes;
        size_t piece = 0;
        size_t offset = 0;
        uint16_t code = 0;
    };

    void enqueue(Out out) {
        if (finished || closeQueued || !accepted) {
            return;
        }
        const uint8_t type = out.bytes.empty() ? 0 : out.bytes[0];
        const size_t cost = allocatedSize(out);
        if (out.kind == Out::Kind::Close) {
            closeQueued = true;
        } else if (readsTooSlowly(std::chrono::steady_clock::now(), cost)) {
            condemn();
            return;
        } else if (queue.size() >= kQueueSkipBatches && out.kind == Out::Kind::Binary &&
                   (type == msg::AvatarSnapshotBatch || type == msg::AnimalSnapshotBatch ||
                    type == msg::EnvironmentSync)) {
            return;
        }
        if (impl.queuedTotal + cost > impl.options.queueBudget) {
            impl.shedQueues(cost);
            if (finished || condemned) {
                return;
            }
        }
        account(cost, true);
        queue.push_back(std::move(out));
        if (!writing) {
            lastTaken = std::chrono::steady_clock::now();
            writeNext();
        }
    }

    // Ends the connection from inside a send: the world may be walking its players right now (a chat
    // relay, a town broadcast), so it learns of the drop from a handler of its own. What was queued is
    // freed at once, but for a write in flight.
    void condemn() {
        if (finished || condemned) {
            return;
        }
        condemned = true;
        closeQueued = true;
        release();
        asio::post(impl.ioc, [self = shared_from_this()] { self->drop(); });
    }

    // The tick's look at a connection nothing may be queued for again.
    void check(std::chrono::steady_clock::time_point now) {
        if (finished || condemned) {
            return;
        }
        if (!claimed && accepted && now - openedAt >= kSilentGrace) {
            claimed = true;
            impl.claimPlace(*this); // silent past its grace: it holds a place now
            if (finished) {
                return;
            }
        }
        if (!accepted) {
            return;
        }
        if (closeStartedAt) {
            // The peer is closing it: a client that does not answer the close is no slow reader, and
            // gets no line of its own.
            if (now - *closeStartedAt >= kCloseAnswerWait) {
                drop();
            }
            return;
        }
        if (readsTooSlowly(now, 0)) {
            condemn();
            return;
        }
        // A slow client may read its login reply seconds after it was sent, so the linger runs from its
        // server list; one that never asks for the list goes once the login rule's time has passed.
        const bool lingered = listGoneAt ? now - *listGoneAt >= impl.options.loginLinger
                                         : loggedInAt && now - *loggedInAt >= std::max<std::chrono::steady_clock::duration>(
                                                                 impl.options.loginLinger, impl.options.loginTimeout);
        if (loggedInAt && !player && !closeQueued && lingered) {
            Out out;
            out.kind = Out::Kind::Close;
            out.code = kCloseNormal;
            enqueue(std::move(out));
        }
    }

    void markLoggedIn(const std::string& name) {
        if (!loggedInAt) {
            loggedInAt = std::chrono::steady_clock::now();
        }
        loggedIn = true;
        listGone = false;
        loginAccount = name;
    }
    void markEntered() { player = true; }
    void markRegistered() { registeredAt = std::chrono::steady_clock::now(); }

    AdmissionState admissionState() const {
        AdmissionState state;
        state.openedAt = openedAt;
        state.closing = closeStartedAt.has_value();
        state.spoke = spoke;
        state.pending = writing || !queue.empty() || hash != Hash::None;
        state.loggedIn = loggedIn;
        if (loggedIn) {
            const auto newest = impl.newestLogin.find(loginAccount);
            state.replaced = newest == impl.newestLogin.end() || newest->second != id;
        }
        state.listGone = listGone;
        state.replyGoneAt = replyGoneAt;
        state.registeredAt = registeredAt;
        return state;
    }
    bool hasLoggedIn() const { return loggedIn; }
    // Whether it holds a place: a player, or one upgraded that has spoken or waited past kSilentGrace (one
    // being closed does not); the rest, strangers before their refusal among them, wait at the door.
    bool inPlace(std::chrono::steady_clock::time_point now) const {
        return !finished && !condemned && !closeStartedAt && accepted &&
               (player || spoke || now - openedAt >= kSilentGrace);
    }
    bool atDoor(std::chrono::steady_clock::time_point now) const {
        return !finished && !condemned && !closeStartedAt && !inPlace(now);
    }
    // Whether it may give way to a newcomer of `other`, its own address: players never do.
    bool mayGiveWayTo(const asio::ip::address& other) const {
        return !player && !finished && !condemned && place == other;
    }
    const asio::ip::address& address() const { return place; }
    std::chrono::steady_clock::time_point opened() const { return openedAt; }
    bool isLetIn() const { return letIn; }
    size_t queued() const { return queuedBytes; }
    bool mayShed() const { return !finished && !condemned && queuedBytes > 0; }

    void drop() {
        beast::error_code ec;
        beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws).socket().close(ec);
        finish();
    }

    ConnId connId() const { return id; }

private:
    static constexpr uint16_t kCloseNormal = 1000;

    size_t share() const { return player ? impl.options.playerQueueShare : impl.options.loginQueueShare; }

    // Beast sends one message per write, each finished in a handler of its own, so while the peer is busy
    // a fast reader's queue grows too. What marks a slow reader is its socket: a write it has not taken
    // for slowReaderStall, with many messages waiting, or any at all before it is a player (a login
    // connection has one reply in flight). The share bounds its memory whatever the cause.
    bool readsTooSlowly(std::chrono::steady_clock::time_point now, size_t incoming) const {
        const bool overShare = queuedBytes + incoming > share();
        if (!overShare) {
            if (!writing || (player && queue.size() < impl.options.slowReaderLimit) ||
                now - lastTaken < impl.options.slowReaderStall) {
                return false;
            }
        }
        const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTaken).count();
        impl.logDrop(EndReason::SlowReader, LogLevel::Warn,
                     "quoravel-peer: connection " + std::to_string(id) + " reads too slowly, dropped (" +
                         std::to_string(queue.size()) + " messages, " + std::to_string(queuedBytes) +
                         " bytes waiting" + (overShare ? ", past its share of " + std::to_string(share()) : "") +
                         "; its last message was taken " + std::to_string(idle) + " ms ago)");
        return true;
    }

    void account(size_t cost, bool adding) {
        if (adding) {
            queuedBytes += cost;
            impl.queuedTotal += cost;
            std::lock_guard lock(impl.mutex);
            impl.queueStats.queuedBytes = impl.queuedTotal;
            impl.queueStats.peakBytes = std::max(impl.queueStats.peakBytes, impl.queuedTotal);
        } else {
            queuedBytes -= cost;
            impl.queuedTotal -= cost;
            std::lock_guard lock(impl.mutex);
            impl.queueStats.queuedBytes = impl.queuedTotal;
        }
    }

    // Frees the queue but for a write in flight, which still reads the message at the front.
    void release() {
        const auto keep = writing && !queue.empty() ? queue.begin() + 1 : queue.begin();
        size_t freed = 0;
        for (auto it = keep; it != queue.end(); ++it) {
            freed += allocatedSize(*it);
        }
        queue.erase(keep, queue.end());
        std::deque<Out>(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end())).swap(queue);
        account(freed, false);
    }

    void onRequest(beast::error_code ec) {
        if (ec) {
            finish();
            return;
        }
        const auto& request = upgrade->get();
        // Only the run's address gets in, and no web page (a browser names its origin; our clients don't).
        const auto target = request.target();
        const bool stranger = !sameTarget(std::string_view(target.data(), target.size()), impl.target) ||
                              request.find(http::field::origin) != request.end();
        // A client waits for the 101 before it sends a frame: bytes read behind the request would be taken
        // for the front of its first message.
        const bool early = !stranger && buffer.size() != 0;
        if (stranger || early) {
            impl.logDrop(EndReason::Refused, LogLevel::Info,
                         "quoravel-peer: connection " + std::to_string(id) + " refused: " +
                             (stranger ? "its upgrade request has no place here (a wrong address or a web page)"
                                       : "it sent bytes behind its upgrade request, before the answer"));
        }
        if (stranger || early || impl.refuseUpgrade || !websocket::is_upgrade(request)) {
            auto response = std::make_shared<http::response<http::string_body>>(
                early ? http::status::bad_request : http::status::forbidden, request.version());
            response->set(http::field::connection, "close");
            response->body() = "refused\n";
            response->prepare_payload();
            upgrade.reset();
            http::async_write(beast::get_lowest_layer(ws), *response,
                              [self = shared_from_this(), response](beast::error_code, size_t) { self->drop(); });
            return;
        }
        letIn = true;
        beast::get_lowest_layer(ws).expires_never();
        ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws.read_message_max(kMaxMessageSize);
        ws.async_accept(request, [self = shared_from_this()](beast::error_code ec) { self->onAccept(ec); });
    }

    void onAccept(beast::error_code ec) {
        upgrade.reset();
        shrinkBuffer();
        if (ec) {
            finish();
            return;
        }
        accepted = true;
        impl.world.opened(id);
        read();
    }

    void read() {
        ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (ec) {
            finish();
            return;
        }
        const bool first = !spoke;
        spoke = true;
        const auto data = buffer.data();
        const auto* bytes = static_cast<const uint8_t*>(data.data());
        if (ws.got_text()) {
            impl.record(id, ReceivedMessage::Kind::Text, bytes, data.size());
            impl.world.receivedText(id);
        } else {
            impl.record(id, ReceivedMessage::Kind::Binary, bytes, data.size());
            impl.world.received(id, std::span<const uint8_t>(bytes, data.size()));
        }
        buffer.consume(buffer.size());
        shrinkBuffer();
        // Its first message says what it is: only now does it take a place, from the one that needs it least.
        if (first && !finished && !claimed) {
            claimed = true;
            impl.claimPlace(*this);
        }
        if (!finished) {
            read();
        }
    }

    // A message of up to kMaxMessageSize is read whole; its buffer is not kept for the next one.
    void shrinkBuffer() {
        if (buffer.capacity() > kKeptReadBuffer) {
            buffer.shrink_to_fit();
        }
    }

    void writeNext() {
        if (queue.empty() || finished) {
            // A connection ended while a message was in flight (the rest of a fragmented one): what
            // the write kept goes back to the budget now.
            writing = false;
            release();
            return;
        }
        writing = true;
        Out& out = queue.front();
        auto done = [self = shared_from_this()](beast::error_code ec, size_t) { self->onWrite(ec); };
        switch (out.kind) {
        case Out::Kind::Binary:
        case Out::Kind::Text:
            ws.text(out.kind == Out::Kind::Text);
            ws.async_write(asio::buffer(out.bytes), done);
            return;
        case Out::Kind::Fragmented: {
            ws.binary(true);
            const size_t piece = std::min(out.piece, out.bytes.size() - out.offset);
            const bool last = out.offset + piece == out.bytes.size();
            ws.async_write_some(last, asio::buffer(out.bytes.data() + out.offset, piece),
                                [self = shared_from_this(), piece, last](beast::error_code ec, size_t) {
                                    if (!ec && !last) {
                                        self->lastTaken = std::chrono::steady_clock::now();
                                        self->queue.front().offset += piece;
                                        self->writeNext();
                                        return;
                                    }
                                    self->onWrite(ec);
                                });
            return;
        }
        case Out::Kind::Close:
            closeStartedAt = std::chrono::steady_clock::now();
            ws.async_close(websocket::close_reason(out.code), [self = shared_from_this()](beast::error_code) {
                self->takeFront();
                self->writing = false;
                self->drop();
            });
            return;
        }
    }

    // The message in flight is done with, sent or not; a drop before this kept it for the write.
    void onWrite(beast::error_code ec) {
        if (!ec && loggedIn && !replyGoneAt && !queue.empty() && !queue.front().bytes.empty() &&
            queue.front().bytes[0] == msg::LoginResponse) {
            replyGoneAt = std::chrono::steady_clock::now();
        }
        if (!ec && loggedIn && !queue.empty() && !queue.front().bytes.empty() &&
            queue.front().bytes[0] == msg::ServerListResponse) {
            listGone = true;
            if (!listGoneAt) {
                listGoneAt = std::chrono::steady_clock::now();
            }
        }
        takeFront();
        if (ec) {
            writing = false;
            finish();
            return;
        }
        lastTaken = std::chrono::steady_clock::now();
        writeNext();
    }

    void takeFront() {
        if (!queue.empty()) {
            account(allocatedSize(queue.front()), false);
            queue.pop_front();
        }
    }

    void finish() {
        if (finished) {
            return;
        }
        finished = true;
        loginTimer.cancel();
        // Writes still pending end at once with the socket, and free what they hold.
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws).socket().close(ignored);
        release();
        upgrade.reset();
        if (hash == Hash::Waiting) {
            impl.hashLane.forget(id);
        }
        if (loggedIn) {
            if (auto newest = impl.newestLogin.find(loginAccount); newest != impl.newestLogin.end() && newest->second == id) {
                impl.newestLogin.erase(newest);
            }
        }
        impl.trimDue = true;
        if (accepted) {
            impl.world.closed(id);
        }
        impl.sessions.erase(id); // may release this object once the pending handlers are done
    }

    void armLoginTimer(std::chrono::steady_clock::time_point deadline) {
        loginTimer.expires_at(deadline);
        loginTimer.async_wait([self = shared_from_this()](beast::error_code ec) {
            // A password waiting for its hash or being hashed: the timer is armed again once the hash
            // starts and once it is done.
            if (ec || self->finished || self->hash != Hash::None || self->impl.world.signedIn(self->id)) {
                return;
            }
            // A client left on its login screen is one of them: it connects again by itself.
            self->impl.logDrop(EndReason::NoLogin, LogLevel::Info,
                               "quoravel-peer: connection " + std::to_string(self->id) + " did not log in within " +
                                   std::to_string(self->impl.options.loginTimeout.count()) + " ms, closed");
            self->drop();
        });
    }

    enum class Hash : uint8_t { None, Waiting, Running };

    PeerServer::Impl& impl;
    ConnId id;
    asio::ip::address place; // its address, every loopback one as one
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::empty_body>> upgrade; // until the accept
    asio::steady_timer loginTimer;
    Hash hash = Hash::None;
    std::chrono::steady_clock::time_point hashQueuedAt;
    std::chrono::steady_clock::duration hashWaited{};
    std::optional<std::chrono::steady_clock::time_point> closeStartedAt; // its close is being written
    std::string loginAccount; // of its login
    bool loggedIn = false;
    bool listGone = false; // the server list was written since its login
    std::deque<Out> queue;
    size_t queuedBytes = 0; // allocated size of the queue
    std::chrono::steady_clock::time_point lastTaken; // when the socket last took any of a message
    std::chrono::steady_clock::time_point openedAt;
    std::optional<std::chrono::steady_clock::time_point> loggedInAt;
    std::optional<std::chrono::steady_clock::time_point> listGoneAt; // first server list after its login
    std::optional<std::chrono::steady_clock::time_point> replyGoneAt; // its first successful login's reply
    bool writing = false;
    bool accepted = false;
    bool closeQueued = false;
    bool condemned = false;
    bool finished = false;
    bool player = false;
    bool spoke = false; // sent at least one message
    bool claimed = false; // has taken its place (claimPlace)
    bool letIn = false;   // its upgrade request named the run's address and is being or was answered
    std::optional<std::chrono::steady_clock::time_point> registeredAt; // registered a new account on it
};

std::shared_ptr<Session> PeerServer::Impl::session(ConnId conn) {
    auto it = sessions.find(conn);
    return it == sessions.end() ? nullptr : it->second;
}

void PeerServer::Impl::send(ConnId conn, std::span<const uint8_t> bytes) {
    Session::Out out;
    out.bytes.assign(bytes.begin(), bytes.end());
    AnswerAction action;
    {
        std::lock_guard lock(mutex);
        if (filter) {
            action = filter(conn, out.bytes);
        }
    }
    if (action.kind == AnswerAction::Kind::Drop) {
        return;
    }
    if (action.kind == AnswerAction::Kind::Delay && action.delay.count() > 0) {
        auto timer = std::make_shared<asio::steady_timer>(ioc, action.delay);
        timer->async_wait([this, timer, conn, out = std::move(out)](beast::error_code ec) mutable {
            if (!ec) {
                if (auto s = session(conn)) {
                    s->enqueue(std::move(out));
                }
            }
        });
        return;
    }
    if (auto s = session(conn)) {
        s->enqueue(std::move(out));
    }
}

void PeerServer::Impl::close(ConnId conn, uint16_t code) {
    if (auto s = session(conn)) {
        Session::Out out;
        out.kind = Session::Out::Kind::Close;
        out.code = code;
        s->enqueue(std::move(out));
    }
}

void PeerServer::Impl::loggedIn(ConnId conn, const std::string& account) {
    if (auto s = session(conn)) {
        newestLogin[account] = conn;
        s->markLoggedIn(account);
    }
}

void PeerServer::Impl::registered(ConnId conn) {
    if (auto s = session(conn)) {
        s->markRegistered();
    }
}

void PeerServer::Impl::entered(ConnId conn) {
    if (auto s = session(conn)) {
        s->markEntered();
    }
}

void PeerServer::Impl::shedQueues(size_t incoming) {
    while (queuedTotal + incoming > options.queueBudget) {
        Session* largest = nullptr;
        for (const auto& [id, s] : sessions) {
            if (s->mayShed() && (!largest || s->queued() > largest->queued())) {
                largest = s.get();
            }
        }
        if (!largest) {
            return;
        }
        logDrop(EndReason::MostOfAny, LogLevel::Warn,
                "quoravel-peer: connection " + std::to_string(largest->connId()) + " holds " +
                    std::to_string(largest->queued()) + " bytes of the " + std::to_string(queuedTotal) +
                    " waiting in all, the most of any: dropped to keep within " +
                    std::to_string(options.queueBudget));
        const size_t before = queuedTotal;
        largest->condemn();
        if (queuedTotal == before) {
            return; // only a write in flight is left: it goes when the socket takes it or the drop runs
        }
    }
}

void PeerServer::Impl::checkSessions(std::chrono::steady_clock::time_point now) {
    std::vector<std::shared_ptr<Session>> all;
    all.reserve(sessions.size());
    for (const auto& [id, s] : sessions) {
        all.push_back(s);
    }
    for (const auto& s : all) {
        s->check(now);
    }
}

void PeerServer::Impl::logDisplaced(const Session& closed, const std::string& why) {
    logDrop(EndReason::Displaced, LogLevel::Info,
            "quoravel-peer: " + closed.address().to_string() + " " + why + "; connection " +
                std::to_string(closed.connId()) + " closed for a new one");
}

void PeerServer::Impl::claimPlace(Session& claimant) {
    const auto now = std::chrono::steady_clock::now();
    for (;;) {
        size_t held = 0;
        size_t taken = 0;
        Session* weakest = nullptr;
        AdmissionRank weakestRank;
        for (const auto& [id, s] : sessions) {
            if (!s->inPlace(now)) {
                continue;
            }
            ++taken;
            if (!s->mayGiveWayTo(claimant.address())) {
                continue;
            }
            ++held;
            const AdmissionRank rank = admissionRank(s->admissionState(), now);
            if (!weakest || rank < weakestRank) {
                weakest = s.get();
                weakestRank = rank;
            }
        }
        const bool full = taken > options.maxConnections;
        if ((held <= options.connectionsPerAddress && !full) || !weakest) {
            return;
        }
        logDisplaced(*weakest, "holds " + std::to_string(held) + " connections that are not players" +
                                   (full ? " and every place is taken" : ", the most allowed"));
        weakest->drop();
        if (weakest == &claimant) {
            return;
        }
    }
}

void PeerServer::Impl::admit(tcp::socket socket, asio::ip::address place) {
    const auto now = std::chrono::steady_clock::now();
    size_t waiting = 0;
    Session* oldest = nullptr;
    // A client let in has the run's address and its login is on its way: strangers give way to strangers.
    const auto rank = [](const Session& w) { return std::pair(w.isLetIn(), w.opened()); };
    for (const auto& [id, s] : sessions) {
        if (s->atDoor(now)) {
            ++waiting;
            oldest = !oldest || rank(*s) < rank(*oldest) ? s.get() : oldest;
        }
    }
    const auto closeNewcomer = [&](const std::string& why) {
        if (worthLogging(++refusedConnections)) {
            Logger::log(LogLevel::Warn, "quoravel-peer: " + why + "; a new one closed (" +
                                            std::to_string(refusedConnections) + " so far)");
        }
        beast::error_code ignored;
        socket.close(ignored);
        accept();
    };
    if (waiting >= options.doorPlaces && oldest) {
        // Every one waiting has shown the run's address, which the newcomer has not yet: it gives way.
        if (oldest->isLetIn()) {
            closeNewcomer(std::to_string(waiting) + " connections to the run's address wait at the door");
            return;
        }
        logDisplaced(*oldest, "has " + std::to_string(waiting) + " connections waiting for their first message");
        oldest->drop();
    }
    if (sessions.size() >= options.maxConnections + options.doorPlaces) {
        closeNewcomer(std::to_string(sessions.size()) + " connections open, the most allowed");
        return;
    }
    const ConnId id = nextConn++;
    auto s = std::make_shared<Session>(*this, id, std::move(socket), place);
    sessions.emplace(id, s);
    s->start();
    accept();
}

void PeerServer::Impl::trimMemory(std::chrono::steady_clock::time_point now) {
    if (!trimDue || now - lastTrim < kTrimInterval) {
        return;
    }
    trimDue = false;
    lastTrim = now;
    // The allocator keeps what ended connections freed; a peer beside the game gives it back.
    malloc_trim(0);
}

bool PeerServer::Impl::offload(ConnId conn, std::function<void()> work, std::function<void()> done) {
    auto s = session(conn);
    if (!s) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    bool startTask = false;
    if (!hashLane.push({conn, {now, !s->hasLoggedIn()}, std::move(work), std::move(done)},
                       options.hashQueueLimit, startTask)) {
        return false;
    }
    s->hashQueued();
    if (startTask) {
        asio::post(hashPool, [this] { runHashes(); });
    }
    return true;
}

void PeerServer::Impl::runHashes() {
    while (auto job = hashLane.next(std::chrono::steady_clock::now())) {
        asio::post(ioc, [this, conn = job->conn] {
            if (auto s = session(conn)) {
                s->hashStarted();
            }
        });
        job->work();
        asio::post(ioc, [this, conn = job->conn, done = std::move(job->done)] {
            if (auto s = session(conn)) {
                s->hashDone();
            }
            done();
        });
    }
}

void PeerServer::Impl::record(ConnId conn, ReceivedMessage::Kind kind, const uint8_t* data, size_t size) {
    if (!options.recordReceived) {
        return;
    }
    std::lock_guard lock(mutex);
    receivedList.push_back(ReceivedMessage{conn, receivedOrder++, kind, std::vector<uint8_t>(data, data + size)});
}

void PeerServer::Impl::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) {
            return;
        }
        if (ec) {
            // Out of descriptors (or kernel memory) the pending connection stays in the backlog and would
            // fail again at once: wait instead of spinning, and try again when some may have been freed.
            // Compared and named by errno alone: nothing here may need a descriptor of its own.
            const int code = ec.value();
            const bool exhausted = code == EMFILE || code == ENFILE || code == ENOBUFS || code == ENOMEM;
            if (worthLogging(++acceptFailures)) {
                Logger::log(LogLevel::Warn, "quoravel-peer: cannot accept a connection (" +
                                                std::string(std::strerror(code)) + ", " +
                                                std::to_string(acceptFailures) + " so far)");
            }
            if (exhausted) {
                acceptRetry.expires_after(kAcceptBackOff);
                acceptRetry.async_wait([this](beast::error_code wait) {
                    if (!wait) {
                        accept();
                    }
                });
                return;
            }
            accept();
            return;
        }
        beast::error_code peerError;
        const auto remote = socket.remote_endpoint(peerError);
        if (peerError) {
            beast::error_code ignored;
            socket.close(ignored);
            accept();
            return;
        }
        admit(std::move(socket), placeOf(remote.address()));
    });
}

void PeerServer::Impl::receiveDatagram() {
    udpSocket.async_receive_from(asio::buffer(datagramBuffer), datagramSender,
                                 [this](beast::error_code ec, size_t size) {
                                     if (ec == asio::error::operation_aborted || !udpSocket.is_open()) {
                                         return;
                                     }
                                     if (!ec) {
                                         const std::span<const uint8_t> bytes(datagramBuffer.data(), size);
                                         if (options.recordReceived) {
                                             record(world.datagramConnection(bytes), ReceivedMessage::Kind::Datagram,
                                                    bytes.data(), size);
                                         }
                                         // Its address and port key the log budget of what it gets
                                         // wrong: every client of this loopback peer sends from
                                         // 127.0.0.1, each from a socket of its own.
                                         const auto from = datagramSender.address();
                                         const uint64_t address = from.is_v4()
                                                                      ? from.to_v4().to_uint()
                                                                      : std::hash<std::string>{}(from.to_string());
                                         world.datagram(bytes, (address << 16) ^ datagramSender.port());
                                     }
                                     receiveDatagram();
                                 });
}

void PeerServer::Impl::scheduleTick() {
    tickTimer.expires_at(nextTick);
    tickTimer.async_wait([this](beast::error_code ec) {
        if (ec) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        const bool onTime = now - nextTick < kTickLateness;
        const double cpuBefore = threadCpuSeconds();
        world.tick(std::chrono::duration<double>(now - startTime).count());
        checkSessions(std::chrono::steady_clock::now());
        trimMemory(now);
        endLog.reportHeldBack(now); // a burst's count is told once its minute is over, not at the next drop
        const double cpu = threadCpuSeconds() - cpuBefore;
        {
            std::lock_guard lock(mutex);
            ++stats.ticks;
            stats.onTime += onTime ? 1 : 0;
            stats.cpuSeconds += cpu;
        }
        nextTick += kTickInterval;
        scheduleTick();
    });
}

PeerServer::PeerServer(PeerOptions options) : impl(std::make_unique<Impl>(std::move(options))) {}

PeerServer::~PeerServer() {
    stop();
}

bool PeerServer::start() {
    if (impl->running) {
        return true;
    }
    if (impl->options.token.empty()) {
        impl->options.token = randomPeerToken();
        if (impl->options.token.empty()) {
            Logger::log(LogLevel::Error, "quoravel-peer: no random bytes for the token of its address");
            return false;
        }
    }
    impl->target = "/" + impl->options.token + "/";
    beast::error_code ec;
    const auto loopback = asio::ip::make_address_v4("127.0.0.1");
    impl->acceptor.open(tcp::v4(), ec);
    if (!ec) {
        impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        impl->acceptor.bind(tcp::endpoint(loopback, impl->options.port), ec);
    }
    if (!ec) {
        impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        Logger::log(LogLevel::Error, "quoravel-peer: cannot listen on 127.0.0.1:" +
                                         std::to_string(impl->options.port) + " (" + ec.message() + ")");
        return false;
    }
    impl->boundPort = impl->acceptor.local_endpoint().port();

    impl->udpSocket.open(udp::v4(), ec);
    if (!ec) {
        impl->udpSocket.bind(udp::endpoint(loopback, impl->options.udpPort), ec);
    }
    if (ec) {
        Logger::log(LogLevel::Warn, "quoravel-peer: UDP 127.0.0.1:" + std::to_string(impl->options.udpPort) +
                                        " unavailable (" + ec.message() +
                                        "); positions arrive over the WebSocket only");
        beast::error_code ignored;
        impl->udpSocket.close(ignored);
    } else {
        impl->udpOk = true;
        impl->udpPortBound = impl->udpSocket.local_endpoint(ec).port();
        impl->receiveDatagram();
    }

    impl->accept();
    impl->startTime = std::chrono::steady_clock::now();
    impl->nextTick = impl->startTime + kTickInterval;
    impl->scheduleTick();
    impl->running = true;
    impl->thread = std::thread([this] { impl->ioc.run(); });
    return true;
}

void PeerServer::stop() {
    if (!impl->running) {
        return;
    }
    impl->running = false;
    asio::post(impl->ioc, [this] {
        beast::error_code ec;
        impl->acceptor.close(ec);
        impl->udpSocket.close(ec);
        impl->tickTimer.cancel();
        impl->acceptRetry.cancel();
        auto sessions = impl->sessions;
        for (auto& [id, s] : sessions) {
            s->drop();
        }
        impl->ioc.stop();
    });
    impl->thread.join();
    // A hash still running posts its answer to the stopped context, where it is never run.
    impl->hashLane.stop();
    impl->hashPool.stop();
    impl->hashPool.join();
}

uint16_t PeerServer::port() const {
    return impl->boundPort;
}

std::string PeerServer::url() const {
    return "ws://127.0.0.1:" + std::to_string(impl->boundPort) + impl->target;
}

bool PeerServer::udpBound() const {
    return impl->udpOk;
}

uint16_t PeerServer::datagramPort() const {
    return impl->udpOk ? impl->udpPortBound : 0;
}

size_t PeerServer::maxConnections() const {
    return impl->options.maxConnections;
}

size_t PeerServer::doorPlaces() const {
    return impl->options.doorPlaces;
}

void PeerServer::setAnswerFilter(AnswerFilter filter) {
    std::lock_guard lock(impl->mutex);
    impl->filter = std::move(filter);
}

void PeerServer::setRefuseUpgrade(bool refuse) {
    impl->refuseUpgrade = refuse;
}

void PeerServer::sendBinary(ConnId conn, std::vector<uint8_t> bytes) {
    asio::post(impl->ioc, [this, conn, bytes = std::move(bytes)]() mutable {
        if (auto s = impl->session(conn)) {
            s->enqueue(Session::Out{Session::Out::Kind::Binary, std::move(bytes)});
        }
    });
}

void PeerServer::sendText(ConnId conn, std::string text) {
    asio::post(impl->ioc, [this, conn, text = std::move(text)] {
        if (auto s = impl->session(conn)) {
            s->enqueue(Session::Out{Session::Out::Kind::Text, std::vector<uint8_t>(text.begin(), text.end())});
        }
    });
}

void PeerServer::sendFragmented(ConnId conn, std::vector<uint8_t> bytes, size_t pieceSize) {
    asio::post(impl->ioc, [this, conn, bytes = std::move(bytes), pieceSize]() mutable {
        if (auto s = impl->session(conn)) {
            s->enqueue(Session::Out{Session::Out::Kind::Fragmented, std::move(bytes), std::max<size_t>(pieceSize, 1)});
        }
    });
}

void PeerServer::closeConnection(ConnId conn, uint16_t code) {
    asio::post(impl->ioc, [this, conn, code] { impl->close(conn, code); });
}

void PeerServer::dropConnection(ConnId conn) {
    asio::post(impl->ioc, [this, conn] {
        if (auto s = impl->session(conn)) {
            s->drop();
        }
    });
}

std::vector<ReceivedMessage> PeerServer::received() const {
    std::lock_guard lock(impl->mutex);
    return impl->receivedList;
}

std::vector<Violation> PeerServer::violations() const {
    return impl->world.violations();
}

uint64_t PeerServer::violationCount() const {
    return impl->world.violationCount();
}

std::vector<ConnId> PeerServer::openConnections() const {
    std::vector<ConnId> out;
    const_cast<PeerServer*>(this)->withWorld([&](PeerWorld&) {
        for (const auto& [id, s] : impl->sessions) {
            out.push_back(id);
        }
    });
    std::sort(out.begin(), out.end());
    return out;
}

QueueStats PeerServer::queueStats() const {
    std::lock_guard lock(impl->mutex);
    return impl->queueStats;
}

TickStats PeerServer::tickStats() const {
    std::lock_guard lock(impl->mutex);
    return impl->stats;
}

bool PeerServer::withWorld(const std::function<void(PeerWorld&)>& work, std::chrono::milliseconds timeout) {
    if (!impl->running) {
        work(impl->world);
        return true;
    }
    auto task = std::make_shared<std::packaged_task<void()>>([this, work] { work(impl->world); });
    auto done = task->get_future();
    asio::post(impl->ioc, [task] { (*task)(); });
    return done.wait_for(timeout) == std::future_status::ready;
}

bool PeerServer::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace vendrel::quoravel::peer
