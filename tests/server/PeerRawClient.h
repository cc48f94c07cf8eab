#pragma once

// A bare WebSocket client of the peer, written with Beast on its own I/O context: it sends any bytes,
// keeps what arrives when asked to read, and can stay silent to play a client that stops reading.

#include "tests/server/PeerTestSupport.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vendrel::quoravel::peer::test {

struct RawClient {
    RawClient();
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Opens the WebSocket at `url` (ws://127.0.0.1:PORT/PATH, as PeerServer::url gives it); a receive
    // buffer of `receiveBuffer` bytes when not 0 (set before connecting, so the window the peer sees stays
    // that small).
    bool open(const std::string& url, int receiveBuffer = 0);
    // From a source address of its own (127.0.0.2, ...), as another local program may.
    bool openFrom(const std::string& source, const std::string& url, int receiveBuffer = 0);
    bool send(const Bytes& bytes);
    // Keeps one read pending from now on; what arrives lands in `inbox` while `pump` runs.
    void startReading();
    void pump(std::chrono::milliseconds slice = std::chrono::milliseconds(1));
    // Pumps until `done` holds or the time-out passes.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // The first message of that type in the inbox, taken out of it; waits up to the time-out (wide, for a
    // sanitizer build on a loaded machine: a message that comes ends the wait at once).
    std::optional<Bytes> take(uint8_t type, std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));
    // The socket under the WebSocket, for a test that reads or drains the raw bytes itself from then on.
    int socketHandle();

    std::deque<Bytes> inbox;
    bool closed = false;

private:
    // Beast lives in PeerRawClient.cpp only, so the tests that use this client do not compile it.
    struct Impl;
    std::unique_ptr<Impl> impl;
};

inline Bytes rawRegister(const std::string& name, const std::string& password) {
    return cat({head(22), field(name, 32), field(password, 64), field("", 128)});
}
inline Bytes rawLogin(const std::string& name, const std::string& password) {
    return cat({head(24), field(name, 32), field(password, 64)});
}
inline Bytes rawConnect(const std::string& name, uint64_t session) {
    return cat({head(0), field(name, 64), le64(session)});
}

// Registers and logs in `name` on a login connection of its own, then opens `game` and enters; returns
// the assigned id (0 on failure). The game connection reads nothing until asked.
inline uint32_t rawEnter(RawClient& game, const std::string& url, const std::string& name, int receiveBuffer = 0) {
    RawClient login;
    if (!login.open(url) || !login.send(rawRegister(name, "pw-" + name)) || !login.take(23)) return 0;
    if (!login.send(rawLogin(name, "pw-" + name))) return 0;
    const auto reply = login.take(25);
    if (!reply || reply->size() < 45 || (*reply)[9] == 0) return 0;
    if (!game.open(url, receiveBuffer) || !game.send(rawConnect(name, readU64(&(*reply)[18])))) return 0;
    const auto response = game.take(1);
    return response && response->size() >= 21 ? readU32(&(*response)[9]) : 0;
}

} // namespace vendrel::quoravel::peer::test
