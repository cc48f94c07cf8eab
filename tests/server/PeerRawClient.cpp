/*
 * Implements a bare WebSocket test client on its own Beast I/O context. Connecting and sending
 * block until they finish. Receiving is asynchronous: `startReading` keeps exactly one read
 * pending, and its handler appends each message to `inbox` and then re-arms itself. Handlers only
 * run inside `pump`, which drives the context for a short slice. `take` pumps until a message
 * whose first byte matches arrives or the connection closes.
 */
#include "tests/server/PeerRawClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <cstdlib>
#include <string_view>
#include <utility>

namespace vendrel::quoravel::peer::test {

namespace asio = boost::asio;

struct RawClient::Impl {
    asio::io_context ioc;
    boost::beast::websocket::stream<asio::ip::tcp::socket> ws{ioc};
    boost::beast::flat_buffer buffer;
    // Guards against a second concurrent read; cleared in the handler before it re-arms.
    bool reading = false;
};

RawClient::RawClient() : impl(std::make_unique<Impl>()) {}
RawClient::~RawClient() = default;

namespace {

// ws://127.0.0.1:PORT/PATH: the port and the path; port 0 for anything else.
std::pair<uint16_t, std::string> splitUrl(const std::string& url) {
    constexpr std::string_view kPrefix = "ws://127.0.0.1:";
    if (url.rfind(kPrefix, 0) != 0) return {0, ""};
    const size_t slash = url.find('/', kPrefix.size());
    const std::string port = url.substr(kPrefix.size(), slash - kPrefix.size());
    return {uint16_t(std::atoi(port.c_str())), slash == std::string::npos ? "/" : url.substr(slash)};
}

} // namespace

bool RawClient::open(const std::string& url, int receiveBuffer) {
    return openFrom("", url, receiveBuffer);
}

bool RawClient::openFrom(const std::string& source, const std::string& url, int receiveBuffer) {
    const auto [port, target] = splitUrl(url);
    boost::beast::error_code ec;
    auto& socket = impl->ws.next_layer();
    socket.open(asio::ip::tcp::v4(), ec);
    // Set before connect so the small window holds from the handshake on.
    if (!ec && receiveBuffer > 0) socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer), ec);
    // Port 0 lets the system pick the source port.
    if (!ec && !source.empty()) socket.bind({asio::ip::make_address_v4(source), 0}, ec);
    if (!ec) socket.connect({asio::ip::make_address_v4("127.0.0.1"), port}, ec);
    if (!ec) impl->ws.handshake("127.0.0.1", target, ec);
    // Any earlier error skips the later steps, so one check covers all of them.
    if (ec) return false;
    impl->ws.binary(true);
    return true;
}

bool RawClient::send(const Bytes& bytes) {
    boost::beast::error_code ec;
    impl->ws.write(asio::buffer(bytes), ec);
    return !ec;
}

void RawClient::startReading() {
    // Once closed, no read is ever posted again.
    if (impl->reading || closed) return;
    impl->reading = true;
    impl->ws.async_read(impl->buffer, [this](boost::beast::error_code ec, size_t) {
        impl->reading = false;
        if (ec) {
            // Any read error, a close from the peer included, marks the client closed and stops
            // reading.
            closed = true;
            return;
        }
        const auto data = impl->buffer.data();
        const auto* p = static_cast<const uint8_t*>(data.data());
        inbox.emplace_back(p, p + data.size());
        // Empty the buffer so the next message does not append to this one.
        impl->buffer.consume(impl->buffer.size());
        startReading();
    });
}

void RawClient::pump(std::chrono::milliseconds slice) {
    // `run_for` leaves the context stopped when it runs out of work, so it must be restarted
    // first.
    impl->ioc.restart();
    impl->ioc.run_for(slice);
}

bool RawClient::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    startReading();
    while (!done()) {
        // `done` is checked before the deadline, so a condition that already holds returns true
        // even with a zero time-out.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pump();
    }
    return true;
}

std::optional<Bytes> RawClient::take(uint8_t type, std::chrono::milliseconds timeout) {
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
            // Ends the wait early once the connection is gone, leaving `found` empty.
            return closed;
        },
        timeout);
    return found;
}

int RawClient::socketHandle() {
    return impl->ws.next_layer().native_handle();
}

} // namespace vendrel::quoravel::peer::test
