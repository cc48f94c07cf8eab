/*
 * Implements the step-driven test server with Boost.Asio and Beast on one io_context that runs
 * only inside Impl::run, so no I/O progresses between the test's calls. acceptRequest accepts a
 * socket, performs the TLS handshake when the peer was built with certificate files, and reads the
 * HTTP request into Impl. completeUpgrade or refuseUpgrade then answers that stored request. The
 * send, receive and close steps act on whichever of the plain or secure stream exists, each
 * starting one async operation and waiting for it through run, whose timeout drops the connection.
 */
#include "tests/engine/platform/net/WebSocketTestPeer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <optional>

namespace vendrel::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// At most one of plain and secure is set at a time, and tls decides which. httpRequest is kept
// after acceptRequest because the WebSocket accept in completeUpgrade consumes it.
struct WebSocketTestPeer::Impl {
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    std::optional<asio::ssl::context> tls;
    std::unique_ptr<websocket::stream<tcp::socket>> plain;
    std::unique_ptr<websocket::stream<asio::ssl::stream<tcp::socket>>> secure;
    beast::flat_buffer httpBuffer;
    http::request<http::string_body> httpRequest;
    PeerRequest request;
    bool pong = false;
    bool ok = false;

    void listen() {
        beast::error_code ec;
        acceptor.open(tcp::v4(), ec);
        if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0), ec);
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        ok = !ec;
    }

    bool hasConnection() const { return plain || secure; }

    // Dispatches to the live stream so one generic lambda serves both plain and TLS. Callers check
    // hasConnection first, since without a secure stream this dereferences plain unconditionally.
    template <typename F>
    void withStream(F&& f) {
        if (secure) {
            f(*secure);
        } else {
            f(*plain);
        }
    }

    tcp::socket* rawSocket() {
        if (secure) return &beast::get_lowest_layer(*secure);
        if (plain) return &beast::get_lowest_layer(*plain);
        return nullptr;
    }

    // Closing the TCP socket makes any pending operation on it complete with an error, which run
    // relies on after a timeout.
    void dropConnection() {
        if (tcp::socket* socket = rawSocket()) {
            beast::error_code ignored;
            socket->close(ignored);
        }
    }

    // Starts an operation and runs the loop until it completes or the timeout passes; a timed-out
    // operation is ended by closing the connection.
    template <typename Start>
    beast::error_code run(Start&& start, std::chrono::milliseconds timeout = kStepTimeout) {
        bool done = false;
        beast::error_code result;
        start([&](beast::error_code ec, auto&&...) {
            result = ec;
            done = true;
        });
        Clock::time_point deadline = Clock::now() + timeout;
        ioc.restart();
        while (!done && Clock::now() < deadline) {
            ioc.run_one_until(deadline);
            // The context stops once it runs out of work, and an earlier run may also have left it
            // stopped. Restarting lets the loop continue until the handler fires or the deadline
            // passes.
            if (ioc.stopped()) ioc.restart();
        }
        // The handler holds done and result by reference, so it must run before this frame
        // returns. Closing the socket and cancelling the acceptor abort the operation, and the
        // loop below drives the context until the handler runs or nothing has run for 2 s.
        if (!done) {
            dropConnection();
            acceptor.cancel();
            ioc.restart();
            while (!done && ioc.run_one_for(std::chrono::seconds(2)) > 0) {
            }
            return asio::error::timed_out;
        }
        return result;
    }
};

WebSocketTestPeer::WebSocketTestPeer() : impl(std::make_unique<Impl>()) {
    impl->listen();
}

WebSocketTestPeer::WebSocketTestPeer(const PeerTlsFiles& tls) : impl(std::make_unique<Impl>()) {
    impl->tls.emplace(asio::ssl::context::tls_server);
    beast::error_code ec;
    impl->tls->use_certificate_chain_file(tls.certificateChainFile, ec);
    if (!ec) impl->tls->use_private_key_file(tls.privateKeyFile, asio::ssl::context::pem, ec);
    if (!ec) impl->listen();
}

WebSocketTestPeer::~WebSocketTestPeer() {
    impl->dropConnection();
}

bool WebSocketTestPeer::listening() const {
    return impl->ok;
}

uint16_t WebSocketTestPeer::port() const {
    beast::error_code ec;
    return impl->acceptor.local_endpoint(ec).port();
}

bool WebSocketTestPeer::acceptRequest(std::chrono::milliseconds timeout) {
    // Discards any previous connection first, so request(), the pong flag and the buffers describe
    // only the new one.
    impl->dropConnection();
    impl->plain.reset();
    impl->secure.reset();
    impl->pong = false;
    impl->httpBuffer.clear();
    impl->httpRequest = {};
    impl->request = {};

    tcp::socket socket(impl->ioc);
    if (impl->run([&](auto handler) { impl->acceptor.async_accept(socket, handler); }, timeout)) {
        return false;
    }
    if (impl->tls) {
        impl->secure = std::make_unique<websocket::stream<asio::ssl::stream<tcp::socket>>>(std::move(socket), *impl->tls);
        if (impl->run([&](auto handler) {
                impl->secure->next_layer().async_handshake(asio::ssl::stream_base::server, handler);
            })) {
            return false;
        }
    } else {
        impl->plain = std::make_unique<websocket::stream<tcp::socket>>(std::move(socket));
    }
    beast::error_code ec;
    impl->withStream([&](auto& ws) {
        ec = impl->run([&](auto handler) {
            // Reads only the HTTP request, below the WebSocket layer. A test can then inspect
            // request() before choosing to complete or refuse the upgrade.
            http::async_read(ws.next_layer(), impl->httpBuffer, impl->httpRequest, handler);
        });
    });
    if (ec) {
        return false;
    }
    const auto& in = impl->httpRequest;
    impl->request.method = std::string(in.method_string());
    impl->request.target = std::string(in.target());
    impl->request.host = std::string(in[http::field::host]);
    impl->request.userAgent = std::string(in[http::field::user_agent]);
    impl->request.websocketUpgrade = websocket::is_upgrade(in);
    return true;
}

const PeerRequest& WebSocketTestPeer::request() const {
    return impl->request;
}

bool WebSocketTestPeer::completeUpgrade() {
    if (!impl->hasConnection()) return false;
    beast::error_code ec;
    impl->withStream([&](auto& ws) {
        // Beast's own timeouts are switched off, so run's deadline is the only bound on each step.
        ws.set_option(websocket::stream_base::timeout{websocket::stream_base::none(),
                                                      websocket::stream_base::none(), false});
        // 64 << 20 = 67,108,864 bytes is the largest message receive will accept.
        ws.read_message_max(64u << 20);
        // Beast reports control frames only while a read is in progress. A pong answering sendPing
        // therefore sets the flag only once a later receive or other read processes it.
        ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::pong) impl->pong = true;
        });
        ec = impl->run([&](auto handler) { ws.async_accept(impl->httpRequest, handler); });
    });
    return !ec;
}

bool WebSocketTestPeer::refuseUpgrade() {
    if (!impl->hasConnection()) return false;
    // Replies with the client's HTTP version and Connection: close; prepare_payload sets
    // Content-Length for the two-byte body.
    http::response<http::string_body> response{http::status::bad_request, impl->httpRequest.version()};
    response.set(http::field::connection, "close");
    response.body() = "no";
    response.prepare_payload();
    beast::error_code ec;
    impl->withStream([&](auto& ws) {
        ec = impl->run([&](auto handler) { http::async_write(ws.next_layer(), response, handler); });
    });
    return !ec;
}

bool WebSocketTestPeer::sendBinary(const std::vector<uint8_t>& bytes) {
    if (!impl->hasConnection()) return false;
    beast::error_code ec;
    impl->withStream([&](auto& ws) {
        ws.binary(true);
        ec = impl->run([&](auto handler) { ws.async_write(asio::buffer(bytes), handler); });
    });
    return !ec;
}

bool WebSocketTestPeer::sendText(std::string_view text) {
    if (!impl->hasConnection()) return false;
    beast::error_code ec;
    impl->withStream([&](auto& ws) {
        ws.text(true);
        ec = impl->run([&](auto handler) { ws.async_write(asio::buffer(text.data(), text.size()), handler); });
    });
    return !ec;
}

bool WebSocketTestPeer::sendFragmented(const std::vector<uint8_t>& bytes, size_t fragments) {
    if (!impl->hasConnection() || fragments == 0) return false;
    beast::error_code ec;
    impl->withStream([&](auto& ws) {
        ws.binary(true);
        // With auto-fragmentation off, each write_some below becomes exactly one frame. The
        // setting stays off for later writes on this stream.
        ws.auto_fragment(false);
        // Ceiling division: 10 bytes in 3 fragments gives step 4 and frames of 4, 4 and 2 bytes.
        // When fragments exceed the byte count, the trailing frames are empty: 2 bytes in 4 gives
        // 1, 1, 0 and 0. Only the last frame carries the final flag.
        size_t step = (bytes.size() + fragments - 1) / fragments;
        for (size_t i = 0; i < fragments && !ec; ++i) {
            size_t begin = std::min(bytes.size(), i * step);
            size_t end = std::min(bytes.size(), begin + step);
            bool last = i + 1 == fragments;
            ec = impl->run([&](auto handler) {
                ws.async_write_some(last, asio::buffer(bytes.data() + begin, end - begin), handler);
            });
        }
    });
    return !ec;
}

bool WebSocketTestPeer::sendPing() {
    if (!impl->hasConnection()) return false;
    beast::error_code ec;
    impl->withStream([&](auto& ws) { ec = impl->run([&](auto handler) { ws.async_ping({}, handler); }); });
    return !ec;
}

bool WebSocketTestPeer::close(uint16_t code) {
    if (!impl->hasConnection()) return false;
    beast::error_code ec;
    impl->withStream([&](auto& ws) {
        ec = impl->run([&](auto handler) { ws.async_close(websocket::close_reason(code), handler); });
    });
    return !ec;
}

bool WebSocketTestPeer::sendRaw(const std::vector<uint8_t>& bytes) {
    if (!impl->plain) return false;
    // Writes to the TCP socket under the WebSocket stream, so the client receives the bytes with
    // no framing added and they may form any frame or garbage.
    tcp::socket& socket = beast::get_lowest_layer(*impl->plain);
    return !impl->run([&](auto handler) { asio::async_write(socket, asio::buffer(bytes), handler); });
}

PeerMessage WebSocketTestPeer::receive(std::chrono::milliseconds timeout) {
    PeerMessage message;
    // Kind stays Failed when there is no connection or when the read fails for any reason other
    // than a close frame.
    if (!impl->hasConnection()) return message;
    impl->withStream([&](auto& ws) {
        beast::flat_buffer buffer;
        beast::error_code ec = impl->run([&](auto handler) { ws.async_read(buffer, handler); }, timeout);
        if (!ec) {
            auto data = buffer.data();
            const auto* begin = static_cast<const uint8_t*>(data.data());
            message.bytes.assign(begin, begin + data.size());
            message.kind = ws.got_text() ? PeerMessage::Kind::Text : PeerMessage::Kind::Binary;
        } else if (ec == websocket::error::closed) {
            message.kind = PeerMessage::Kind::Closed;
            message.closeCode = ws.reason().code;
        }
    });
    return message;
}

bool WebSocketTestPeer::pongReceived() const {
    return impl->pong;
}

long WebSocketTestPeer::waitForDisconnect(std::chrono::milliseconds timeout) {
    // Reads below the WebSocket layer, so frames or TLS records the client still sends are counted
    // as raw bytes, not parsed.
    tcp::socket* socket = impl->rawSocket();
    if (socket == nullptr) return -1;
    long received = 0;
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The remaining time shrinks with every chunk, so timeout bounds the whole wait rather
        // than each read.
        if (left.count() <= 0) return -1;
        char chunk[4096];
        size_t got = 0;
        beast::error_code ec = impl->run(
            [&](auto handler) {
                socket->async_read_some(asio::buffer(chunk), [&got, handler](beast::error_code e, size_t n) mutable {
                    got = n;
                    handler(e);
                });
            },
            left);
        received += long(got);
        if (ec == asio::error::timed_out) return -1;
        // Any error other than a timeout, typically end of stream when the client closes, ends the
        // wait with the running total. A timeout has already closed the socket in run and yields
        // -1.
        if (ec) return received;
    }
}

} // namespace vendrel::test
