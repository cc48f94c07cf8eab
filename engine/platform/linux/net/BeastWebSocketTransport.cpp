// The Linux network transport: the WebSocket runs on Boost.Beast in a detached connection thread with an
// event loop of its own; the UDP side channel is a plain POSIX datagram socket used from the game thread.
//
// Only the connection thread touches the WebSocket. The game thread hands it outgoing messages (and the
// request to stop) by posting to its event loop; the thread hands back what it received through
// ConnectionState, which poll() swaps out under one short lock.

#include "engine/core/Logger.h"
#include "engine/platform/NetworkTransport.h"
#include "engine/platform/linux/net/WebSocketUrl.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace vendrel::platform::desktop {

namespace {

using core::LogLevel;
using core::Logger;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Bytes = std::vector<uint8_t>;

// Resolving, connecting, the TLS handshake and every send are bounded; waiting for the upgrade answer
// and for incoming messages is not.
constexpr auto kOperationTimeout = std::chrono::seconds(10);
// How long a closing connection waits for the server to answer the close frame.
constexpr auto kCloseGrace = std::chrono::seconds(2);
constexpr size_t kMaxMessageBytes = size_t(16) << 20;
// Received messages the game has not polled yet; a server that outruns the game is dropped.
constexpr size_t kMaxInboundBytes = size_t(64) << 20;
// What a queued message holds besides its block: the vector in the queue and the allocator's
// bookkeeping. Without it millions of empty messages would count as nothing.
constexpr size_t kQueuedMessageOverheadBytes = sizeof(std::vector<uint8_t>) + 32;
// Even charged their overhead, tiny messages would fill the byte cap only after a million of them.
constexpr size_t kMaxInboundMessages = 65536;
constexpr size_t kReceiveChunkBytes = 16384;
constexpr uint16_t kUdpPort = 9002;

class Connection;

struct ConnectionState {
    std::mutex stateMutex;  // guards the next four
    std::vector<Bytes> inboundMessages;
    size_t inboundBytes = 0; // what the queued messages hold: blocks, vectors and bookkeeping
    bool openedSinceLastPoll = false;
    bool closedSinceLastPoll = false;

    std::mutex sendMutex;  // guards the next five
    std::vector<Bytes> pendingSends;   // not yet taken by the connection thread, in order
    Connection* connection = nullptr;  // set while the connection thread runs its event loop
    bool open = false;                 // upgraded: pendingSends are taken by posted flushes
    bool flushPosted = false;
    bool ended = false;                // the connection is over (or never starts): sends are dropped

    std::mutex udpMutex;  // guards the next two
    sockaddr_in udpAddress{};
    bool udpAddressReady = false;

    std::atomic<bool> stopRequested{false};
};

// Reports the end once, however many paths reach it.
void markEnded(ConnectionState& state) {
    {
        std::lock_guard lock(state.sendMutex);
        if (state.ended) {
            return;
        }
        state.open = false;
        state.ended = true;
        state.pendingSends.clear();
    }
    std::lock_guard lock(state.stateMutex);
    state.closedSinceLastPoll = true;
}

// The event loop of one connection and what the game thread may post to it.
class Connection {
public:
    explicit Connection(ConnectionState& state) : state(state) {}
    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual void start() = 0;
    // Takes the messages the game thread queued since the last flush.
    virtual void flush() = 0;
    // The transport is gone: close with status 1000 when open, otherwise abandon the attempt.
    virtual void stop() = 0;

    asio::io_context ioc{1};

protected:
    ConnectionState& state;
};

template <bool Secure>
class WebSocketConnection final : public Connection {
    using Layer = std::conditional_t<Secure, asio::ssl::stream<tcp::socket>, tcp::socket>;

public:
    template <typename... LayerArgs>
    WebSocketConnection(ConnectionState& state, WebSocketUrl url, LayerArgs&... layerArgs)
        : Connection(state), url(std::move(url)), ws(ioc, layerArgs...) {}

    void start() override {
        armDeadline(kOperationTimeout);
        resolver.async_resolve(hostWithoutBrackets(url.host), url.port,
                               [this](beast::error_code ec, tcp::resolver::results_type results) {
                                   onResolved(ec, std::move(results));
                               });
    }

    void flush() override {
        if (finished) {
            return;
        }
        {
            std::lock_guard lock(state.sendMutex);
            for (Bytes& message : state.pendingSends) {
                writeQueue.push_back(std::move(message));
            }
            state.pendingSends.clear();
            state.flushPosted = false;
        }
        writeNext();
    }

    void stop() override {
        stopping = true;
        if (finished) {
            return;
        }
        if (!opened) {
            end();
        } else if (!writing && !closing) {
            beginClose();
        }
        // A write in flight finishes first; onWritten then closes.
    }

private:
    tcp::socket& socket() { return beast::get_lowest_layer(ws); }

    void armDeadline(std::chrono::steady_clock::duration timeout) {
        uint64_t generation = ++deadlineGeneration;
        deadline.expires_after(timeout);
        deadline.async_wait([this, generation](beast::error_code ec) {
            // A re-armed or cancelled deadline may still deliver an earlier expiry: match the generation.
            if (!ec && generation == deadlineGeneration) {
                end();
            }
        });
    }

    void disarmDeadline() {
        ++deadlineGeneration;
        deadline.cancel();
    }

    void onResolved(beast::error_code ec, tcp::resolver::results_type results) {
        if (finished) {
            return;
        }
        if (ec || stopping) {
            end();
            return;
        }
        armDeadline(kOperationTimeout);
        // Tries every address in turn and keeps the first that accepts.
        asio::async_connect(socket(), results, [this](beast::error_code connectError, const tcp::endpoint&) {
            onTcpConnected(connectError);
        });
    }

    void onTcpConnected(beast::error_code ec) {
        if (finished) {
            return;
        }
        if (ec || stopping) {
            end();
            return;
        }
        if constexpr (Secure) {
            if (!prepareTls()) {
                end();
                return;
            }
            armDeadline(kOperationTimeout);
            ws.next_layer().async_handshake(asio::ssl::stream_base::client, [this](beast::error_code tlsError) {
                if (finished) {
                    return;
                }
                if (tlsError || stopping) {
                    end();
                    return;
                }
                beginUpgrade();
            });
        } else {
            beginUpgrade();
        }
    }

    // Server name indication and host verification against the address's host; an IP literal is
    // checked against the certificate's IP addresses instead and sends no server name.
    bool prepareTls() {
        SSL* ssl = ws.next_layer().native_handle();
        std::string name = hostWithoutBrackets(url.host);
        beast::error_code notAnAddress;
        asio::ip::make_address(name, notAnAddress);
        if (notAnAddress) {
            return SSL_set_tlsext_host_name(ssl, name.c_str()) == 1 && SSL_set1_host(ssl, name.c_str()) == 1;
        }
        return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name.c_str()) == 1;
    }

    void beginUpgrade() {
        disarmDeadline();
        ws.set_option(websocket::stream_base::timeout{websocket::stream_base::none(),
                                                      websocket::stream_base::none(), false});
        ws.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set(beast::http::field::user_agent, "Quoravel"); }));
        // The message cap is enforced here, chunk by chunk: Beast's own limit would wait for the server to
        // finish its close handshake before reporting the failure.
        ws.read_message_max(0);
        ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::close && !closing) {
                // Beast answers and then waits for the server to drop the connection: bound that wait.
                closing = true;
                armDeadline(kCloseGrace);
            }
        });
        ws.auto_fragment(false);
        ws.binary(true);
        bool defaultPort = url.port == (Secure ? "443" : "80");
        std::string hostHeader = defaultPort ? url.host : url.host + ":" + url.port;
        ws.async_handshake(hostHeader, url.path, [this](beast::error_code ec) { onUpgraded(ec); });
    }

    void onUpgraded(beast::error_code ec) {
        if (finished) {
            return;
        }
        if (ec || stopping) {
            end();
            return;
        }
        opened = true;
        {
            std::lock_guard lock(state.sendMutex);
            state.open = true;
            state.flushPosted = false;
            for (Bytes& message : state.pendingSends) {
                writeQueue.push_back(std::move(message));
            }
            state.pendingSends.clear();
        }
        {
            std::lock_guard lock(state.stateMutex);
            state.openedSinceLastPoll = true;
        }
        readNext();
        writeNext();
    }

    void readNext() {
        if (!readBuffer) {
            readMessage = Bytes();
            readBuffer.emplace(readMessage);
        }
        ws.async_read_some(*readBuffer, kReceiveChunkBytes, [this](beast::error_code ec, size_t) { onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (finished) {
            return;
        }
        if (ec) {
            end();
            return;
        }
        if (readMessage.size() > kMaxMessageBytes) {
            Logger::log(LogLevel::Warn, "Network: received message exceeds 16 MiB; closing the connection");
            end();
            return;
        }
        if (ws.is_message_done()) {
            // Text messages are never delivered.
            if (ws.got_binary()) {
                if (const char* overflow = queueReceived()) {
                    Logger::log(LogLevel::Warn, std::string("Network: received messages waiting for the game exceed ") +
                                                    overflow + "; closing the connection");
                    end();
                    return;
                }
            }
            readBuffer.reset();
        }
        readNext();
    }

    // Null, or the cap ("64 MiB", "65536 messages") the message would take the unpolled queue past; the
    // queue is then dropped, as the connection ends. Each message is charged what it holds: the read grows its block a chunk at a
    // time, so a small message is first copied into a block of its exact size (an empty one into none),
    // and a large one is charged its whole block.
    const char* queueReceived() {
        if (readMessage.size() <= kReceiveChunkBytes && readMessage.capacity() > readMessage.size()) {
            readMessage = Bytes(readMessage.begin(), readMessage.end());
        }
        const size_t held = readMessage.capacity() + kQueuedMessageOverheadBytes;
        std::lock_guard lock(state.stateMutex);
        const bool tooMany = state.inboundMessages.size() >= kMaxInboundMessages;
        if (tooMany || held > kMaxInboundBytes - state.inboundBytes) {
            state.inboundMessages = {};
            state.inboundBytes = 0;
            return tooMany ? "65536 messages" : "64 MiB";
        }
        state.inboundBytes += held;
        state.inboundMessages.push_back(std::move(readMessage));
        return nullptr;
    }

    void writeNext() {
        if (writing || closing || finished || writeQueue.empty()) {
            return;
        }
        writing = true;
        armDeadline(kOperationTimeout);
        ws.async_write(asio::buffer(writeQueue.front()), [this](beast::error_code ec, size_t) { onWritten(ec); });
    }

    void onWritten(beast::error_code ec) {
        writing = false;
        if (finished) {
            return;
        }
        if (!closing) {
            disarmDeadline();
        }
        writeQueue.pop_front();
        if (ec) {
            end();
        } else if (stopping && !closing) {
            beginClose();
        } else {
            writeNext();
        }
    }

    void beginClose() {
        closing = true;
        armDeadline(kCloseGrace);
        ws.async_close(websocket::close_code::normal, [this](beast::error_code) { end(); });
    }

    // Idempotent. Closing the socket completes every pending operation with an error; their handlers
    // see `finished` and return, and the event loop runs dry.
    void end() {
        if (finished) {
            return;
        }
        finished = true;
        disarmDeadline();
        resolver.cancel();
        beast::error_code ignored;
        socket().close(ignored);
        writeQueue.clear();
        markEnded(state);
    }

    WebSocketUrl url;
    tcp::resolver resolver{ioc};
    asio::steady_timer deadline{ioc};
    uint64_t deadlineGeneration = 0;
    websocket::stream<Layer> ws;
    std::deque<Bytes> writeQueue;
    Bytes readMessage;
    std::optional<asio::dynamic_vector_buffer<uint8_t, std::allocator<uint8_t>>> readBuffer;
    bool opened = false;
    bool writing = false;
    bool closing = false;
    bool stopping = false;
    bool finished = false;
};

void resolveUdpTarget(ConnectionState& state, const std::string& host) {
    std::string name = host == "localhost" ? std::string("127.0.0.1") : host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &results) != 0 || results == nullptr) {
        return;  // no IPv4 address: unreliable messages keep travelling over the WebSocket
    }
    sockaddr_in address{};
    std::memcpy(&address, results->ai_addr, sizeof(address));
    address.sin_port = htons(kUdpPort);
    freeaddrinfo(results);
    std::lock_guard lock(state.udpMutex);
    state.udpAddress = address;
    state.udpAddressReady = true;
}

// Clears the shared pointer to the connection on every way out of its event loop, exceptions from
// Beast or Asio included: the connection dies with this stack frame, and the transport's destructor
// must not post to it afterwards.
class ConnectionPublication {
public:
    ConnectionPublication(ConnectionState& state, Connection& connection) : state(state) {
        std::lock_guard lock(state.sendMutex);
        if (!state.stopRequested.load()) {
            state.connection = &connection;
            published = true;
        }
    }
    ~ConnectionPublication() {
        std::lock_guard lock(state.sendMutex);
        state.connection = nullptr;
    }
    ConnectionPublication(const ConnectionPublication&) = delete;
    ConnectionPublication& operator=(const ConnectionPublication&) = delete;

    bool published = false;

private:
    ConnectionState& state;
};

void runEventLoop(ConnectionState& state, Connection& connection) {
    ConnectionPublication publication(state, connection);
    if (!publication.published) {
        return;
    }
    connection.start();
    connection.ioc.run();
}

void runConnection(std::shared_ptr<ConnectionState> state, WebSocketUrl url) {
    try {
        resolveUdpTarget(*state, url.host);
        if (url.secure) {
            asio::ssl::context tls(asio::ssl::context::tls_client);
            beast::error_code ec;
            // The system store; honours SSL_CERT_FILE and SSL_CERT_DIR.
            tls.set_default_verify_paths(ec);
            tls.set_verify_mode(asio::ssl::verify_peer, ec);
            SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
            WebSocketConnection<true> connection(*state, std::move(url), tls);
            runEventLoop(*state, connection);
        } else {
            WebSocketConnection<false> connection(*state, std::move(url));
            runEventLoop(*state, connection);
        }
    } catch (const std::exception& error) {
        Logger::log(LogLevel::Error, std::string("Network: connection failed: ") + error.what());
    }
    markEnded(*state);
}

class BeastWebSocketTransport final : public NetworkTransport {
public:
    BeastWebSocketTransport() = default;
    BeastWebSocketTransport(const BeastWebSocketTransport&) = delete;
    BeastWebSocketTransport& operator=(const BeastWebSocketTransport&) = delete;

    ~BeastWebSocketTransport() override {
        state->stopRequested.store(true);
        {
            std::lock_guard lock(state->sendMutex);
            state->ended = true;
            state->pendingSends.clear();
            if (Connection* connection = state->connection) {
                asio::post(connection->ioc, [connection] { connection->stop(); });
            }
        }
        if (udpSocket >= 0) {
            ::close(udpSocket);
        }
    }

    void connect(std::string_view url) override {
        std::string text(url);
        if (connectCalled) {
            Logger::log(LogLevel::Error, "Network: connect called twice; ignored: " + text);
            return;
        }
        connectCalled = true;
        WebSocketUrl parsed;
        if (!parseWebSocketUrl(text, parsed)) {
            Logger::log(LogLevel::Error, "Network: not a WebSocket address: " + text);
            markEnded(*state);
            return;
        }
        udpSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        try {
            std::thread(runConnection, state, std::move(parsed)).detach();
        } catch (const std::exception& error) {
            Logger::log(LogLevel::Error, std::string("Network: cannot start the connection thread: ") + error.what());
            markEnded(*state);
        }
    }

    void sendReliable(const uint8_t* data, size_t size) override {
        Bytes copy(data, data + size);
        std::lock_guard lock(state->sendMutex);
        if (state->ended) {
            return;
        }
        state->pendingSends.push_back(std::move(copy));
        if (state->open && !state->flushPosted && state->connection != nullptr) {
            state->flushPosted = true;
            Connection* connection = state->connection;
            asio::post(connection->ioc, [connection] { connection->flush(); });
        }
    }

    void sendUnreliable(const uint8_t* data, size_t size) override {
        {
            std::lock_guard lock(state->udpMutex);
            if (udpSocket >= 0 && state->udpAddressReady) {
                ::sendto(udpSocket, data, size, MSG_DONTWAIT | MSG_NOSIGNAL,
                         reinterpret_cast<const sockaddr*>(&state->udpAddress), sizeof(state->udpAddress));
                return;
            }
        }
        sendReliable(data, size);
    }

    void poll() override {
        bool opened = false;
        bool closed = false;
        std::vector<Bytes> messages;
        {
            std::lock_guard lock(state->stateMutex);
            opened = std::exchange(state->openedSinceLastPoll, false);
            closed = std::exchange(state->closedSinceLastPoll, false);
            messages.swap(state->inboundMessages);
            state->inboundBytes = 0;
        }
        // Each callback runs from a local copy: a callback may replace or clear itself while it runs.
        if (opened) {
            connected = true;
            if (auto callback = onConnected) {
                callback();
            }
        }
        for (const Bytes& message : messages) {
            auto callback = onMessage;
            if (!callback) {
                break;
            }
            callback(message.data(), message.size());
        }
        if (closed) {
            connected = false;
            if (auto callback = onDisconnected) {
                // May destroy this transport: nothing of it is touched afterwards.
                callback();
            }
        }
    }

    bool isConnected() const override { return connected; }

private:
    std::shared_ptr<ConnectionState> state = std::make_shared<ConnectionState>();
    int udpSocket = -1;
    bool connected = false;
    bool connectCalled = false;
};

} // namespace

} // namespace vendrel::platform::desktop

namespace vendrel::platform {

NetworkTransport* createNetworkTransport() {
    return new desktop::BeastWebSocketTransport();
}

void destroyNetworkTransport(NetworkTransport* transport) {
    delete transport;
}

} // namespace vendrel::platform
