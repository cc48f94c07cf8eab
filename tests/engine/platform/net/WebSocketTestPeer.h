#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::test {

// What the peer read of the client's opening HTTP request.
struct PeerRequest {
    std::string method;
    std::string target;
    std::string host;
    std::string userAgent;
    bool websocketUpgrade = false;
};

struct PeerMessage {
    enum class Kind { Binary, Text, Closed, Failed };
    Kind kind = Kind::Failed;
    std::vector<uint8_t> bytes;
    uint16_t closeCode = 0;  // for Closed
};

struct PeerTlsFiles {
    std::string certificateChainFile;
    std::string privateKeyFile;
};

// A WebSocket server for one client at a time on 127.0.0.1, driven step by step from the test thread so
// a test decides every frame: when (and whether) the upgrade is answered, fragmentation, text, empty,
// ping and close frames. Every step is bounded by a timeout and returns false (or Kind::Failed) when it
// does not complete; a timed-out step drops the connection.
class WebSocketTestPeer {
public:
    // A step that passes ends as soon as it completes; the bound only ends a failing one. Writing 15 MiB
    // to a sanitizer-built client on a loaded machine has taken over 20 s.
    static constexpr std::chrono::milliseconds kStepTimeout{60000};

    WebSocketTestPeer();
    explicit WebSocketTestPeer(const PeerTlsFiles& tls);
    ~WebSocketTestPeer();
    WebSocketTestPeer(const WebSocketTestPeer&) = delete;
    WebSocketTestPeer& operator=(const WebSocketTestPeer&) = delete;

    bool listening() const;
    uint16_t port() const;

    // Accepts the next connection (with the TLS handshake for a TLS peer) and reads its HTTP request.
    bool acceptRequest(std::chrono::milliseconds timeout = kStepTimeout);
    const PeerRequest& request() const;
    bool completeUpgrade();
    bool refuseUpgrade();  // HTTP 400, then the connection is closed

    bool sendBinary(const std::vector<uint8_t>& bytes);
    bool sendText(std::string_view text);
    bool sendFragmented(const std::vector<uint8_t>& bytes, size_t fragments);
    bool sendPing();
    bool close(uint16_t code = 1000);  // the whole close handshake
    // Bytes written straight to the connection, bypassing the WebSocket framing (plain peers only).
    bool sendRaw(const std::vector<uint8_t>& bytes);

    PeerMessage receive(std::chrono::milliseconds timeout = kStepTimeout);
    bool pongReceived() const;

    // Reads the raw connection until the client closes it; returns the bytes that arrived meanwhile,
    // or -1 when the connection stayed open for the whole timeout.
    long waitForDisconnect(std::chrono::milliseconds timeout = kStepTimeout);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace vendrel::test
