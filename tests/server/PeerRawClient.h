#pragma once

// A bare WebSocket client of the peer, written with Beast on its own I/O context: it sends any bytes,
// keeps what arrives when asked to read, and can stay silent to play a client that stops reading.

#include "tests/server/PeerTestSupport.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace vendrel::quoravel::peer::test {

struct RawClient {
    // Opens the WebSocket; a receive buffer of `receiveBuffer` bytes when not 0 (set before connecting,
    // so the window the peer sees stays that small).
    bool open(uint16_t port, int receiveBuffer = 0) {
        namespace asio = boost::asio;
        boost::beast::error_code ec;
        auto& socket = ws.next_layer();
        socket.open(asio::ip::tcp::v4(), ec);
        if (!ec && receiveBuffer > 0) socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer), ec);
        if (!ec) socket.connect({asio::ip::make_address_v4("127.0.0.1"), port}, ec);
        if (!ec) ws.handshake("127.0.0.1", "/", ec);
        if (ec) return false;
        ws.binary(true);
        return true;
    }
    bool send(const Bytes& bytes) {
        boost::beast::error_code ec;
        ws.write(boost::asio::buffer(bytes), ec);
        return !ec;
    }
    // Keeps one read pending from now on; what arrives lands in `inbox` while `pump` runs.
    void startReading() {
        if (reading || closed) return;
        reading = true;
        ws.async_read(buffer, [this](boost::beast::error_code ec, size_t) {
            reading = false;
            if (ec) {
                closed = true;
                return;
            }
            const auto data = buffer.data();
            const auto* p = static_cast<const uint8_t*>(data.data());
            inbox.emplace_back(p, p + data.size());
            buffer.consume(buffer.size());
            startReading();
        });
    }
    void pump(std::chrono::milliseconds slice = std::chrono::milliseconds(1)) {
        ioc.restart();
        ioc.run_for(slice);
    }
    // Pumps until `done` holds or the time-out passes.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        startReading();
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            pump();
        }
        return true;
    }
    // The first message of that type in the inbox, taken out of it; waits up to the time-out.
    std::optional<Bytes> take(uint8_t type, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        std::optional<Bytes> found;
        pumpUntil(
            [&] {
                for (auto it = inbox.begin(); it != inbox.end(); ++it) {
                    if (!it->empty() && (*it)[0] == type) {
                        found = std::move(*it);
                        inbox.erase(it);
                        return true;
                    }
                }
                return closed;
            },
            timeout);
        return found;
    }

    boost::asio::io_context ioc;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws{ioc};
    boost::beast::flat_buffer buffer;
    std::deque<Bytes> inbox;
    bool reading = false;
    bool closed = false;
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
inline uint32_t rawEnter(RawClient& game, uint16_t port, const std::string& name, int receiveBuffer = 0) {
    RawClient login;
    if (!login.open(port) || !login.send(rawRegister(name, "pw-" + name)) || !login.take(23)) return 0;
    if (!login.send(rawLogin(name, "pw-" + name))) return 0;
    const auto reply = login.take(25);
    if (!reply || reply->size() < 45 || (*reply)[9] == 0) return 0;
    if (!game.open(port, receiveBuffer) || !game.send(rawConnect(name, readU64(&(*reply)[18])))) return 0;
    const auto response = game.take(1);
    return response && response->size() >= 21 ? readU32(&(*response)[9]) : 0;
}

} // namespace vendrel::quoravel::peer::test
