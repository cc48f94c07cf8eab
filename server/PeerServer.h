#pragma once

// The peer on the network: a WebSocket endpoint on 127.0.0.1 serving both the login and the game role,
// a UDP socket for positions, and the 100 ms batch tick, all on one thread of its own. Tests drive it
// in-process through the hooks below; the executable only starts and stops it.

#include "server/PeerWorld.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::quoravel::peer {

class Session;

inline constexpr std::chrono::milliseconds kTickInterval{100};

// What becomes of one message the peer is about to send.
struct AnswerAction {
    enum class Kind : uint8_t { Send, Drop, Delay };
    Kind kind = Kind::Send;
    std::chrono::milliseconds delay{0};
};

struct ReceivedMessage {
    enum class Kind : uint8_t { Binary, Text, Datagram };
    ConnId conn = 0; // for a datagram, the connection its connection value names (0 for none)
    uint64_t order = 0; // one count over everything received
    Kind kind = Kind::Binary;
    std::vector<uint8_t> bytes;
};

struct TickStats {
    uint64_t ticks = 0;
    uint64_t onTime = 0;       // started less than kTickLateness after its planned moment
    double cpuSeconds = 0.0;   // thread CPU time spent inside the ticks
};
inline constexpr std::chrono::milliseconds kTickLateness{10};

// Memory held by replies waiting to be sent, over all connections.
struct QueueStats {
    size_t queuedBytes = 0;
    size_t peakBytes = 0; // the most at any moment since the start
};

class PeerServer {
public:
    explicit PeerServer(PeerOptions options);
    ~PeerServer();
    PeerServer(const PeerServer&) = delete;
    PeerServer& operator=(const PeerServer&) = delete;

    // Binds 127.0.0.1:<port> (and UDP 127.0.0.1:<udpPort>; a failed UDP bind is a WARN and the peer runs
    // on) and starts the thread. False with an ERROR line when the WebSocket endpoint cannot listen.
    bool start();
    // Closes everything and joins the thread; also done by the destructor.
    void stop();

    uint16_t port() const;
    std::string url() const; // "ws://127.0.0.1:<port>/<token>/", the only address let in
    bool udpBound() const;
    uint16_t datagramPort() const; // the UDP port bound (useful with udpPort 0); 0 when none
    // The limits in force: those asked for, lowered to the file descriptors the process may open.
    size_t maxConnections() const;
    size_t doorPlaces() const;

    // --- test hooks; all safe from any thread ---

    // Sees (and may change) every message the world sends before it goes out. Unset: everything is sent.
    // Runs on the peer's thread under its lock: it must not call back into this object.
    using AnswerFilter = std::function<AnswerAction(ConnId conn, std::vector<uint8_t>& bytes)>;
    void setAnswerFilter(AnswerFilter filter);
    // Answer the next upgrade requests with HTTP 403 instead of accepting them.
    void setRefuseUpgrade(bool refuse);
    // A binary message of any bytes (empty included), a text message, or a binary message in frames of
    // at most `pieceSize` bytes.
    void sendBinary(ConnId conn, std::vector<uint8_t> bytes);
    void sendText(ConnId conn, std::string text);
    void sendFragmented(ConnId conn, std::vector<uint8_t> bytes, size_t pieceSize);
    // The close handshake with that code, or the socket shut without one.
    void closeConnection(ConnId conn, uint16_t code);
    void dropConnection(ConnId conn);

    std::vector<ReceivedMessage> received() const;
    std::vector<Violation> violations() const;
    uint64_t violationCount() const;
    std::vector<ConnId> openConnections() const;
    TickStats tickStats() const;
    QueueStats queueStats() const;
    // Runs `work` on the peer's thread with the world and waits for it; false on time-out.
    bool withWorld(const std::function<void(PeerWorld&)>& work,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    // Polls `done` until it holds or the time-out passes.
    static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    friend class Session;
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace vendrel::quoravel::peer
