/*
 * Runs the network session against real sockets instead of a scripted transport: a WebSocket test
 * peer plays the server, and a UDP socket catches the position datagrams that the session sends on
 * its side channel. The test first drives the WebSocket handshake and then the ConnectRequest and
 * ConnectResponse exchange. It then checks one position datagram and ends with a kick that closes
 * the WebSocket.
 */
#include "tests/engine/platform/net/TransportTestSupport.h"
#include "tests/engine/platform/net/WebSocketTestPeer.h"
#include "game/sfx/CueQueue.h"
#include "tests/game/network/NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace vendrel::test {
namespace {

using std::chrono::milliseconds;

// Where the transport's side channel sends for a "localhost" server: 127.0.0.1:9002.
class UdpReceiver {
public:
    UdpReceiver() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(9002);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~UdpReceiver() {
        if (fd >= 0) ::close(fd);
    }
    std::optional<Bytes> receive(milliseconds timeout) {
        // The timeout is split into whole seconds and leftover microseconds, so 2000 ms gives {2,
        // 0} and 1500 ms gives {1, 500000}.
        timeval tv{long(timeout.count() / 1000), long(timeout.count() % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        Bytes buffer(2048);
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        // When the timeout passes with nothing received, recv returns -1 and the caller gets no
        // value.
        if (got < 0) return std::nullopt;
        // The buffer is cut down to the datagram's real length so that callers can compare sizes.
        buffer.resize(size_t(got));
        return buffer;
    }
    int fd = -1;
    bool bound = false;
};

class NetworkSessionLive : public NetworkSessionFixture {
protected:
    void SetUp() override {
        NetworkSessionFixture::SetUp();
        network.setTransportFactory(nullptr); // the platform's transport
    }

    // Runs updates of `dt` until `done` holds or about five seconds pass.
    bool updateUntil(float dt, const std::function<bool()>& done) {
        // The 2 ms sleep lets the socket and the peer make progress between polls, so the limit is
        // about wall time rather than a frame count.
        for (int i = 0; i < 2500 && !done(); ++i) {
            update(dt);
            std::this_thread::sleep_for(milliseconds(2));
        }
        return done();
    }
};

TEST_F(NetworkSessionLive, ConnectsOverTheWebSocketAndSendsPositionsOverUdp) {
    UdpReceiver udp;
    ASSERT_TRUE(udp.bound);
    WebSocketTestPeer peer;
    ASSERT_TRUE(peer.listening());
    network.init(context, state, localUrl(false, peer.port(), "/game"), environment);
    // The peer answers the HTTP upgrade before any update runs, so the session's polls can find
    // the transport open.
    ASSERT_TRUE(peer.acceptRequest());
    ASSERT_TRUE(peer.completeUpgrade());

    // With dt 0 the session clock stays at zero until the connection is up.
    ASSERT_TRUE(updateUntil(0.0f, [&] { return network.transport->isConnected(); }));
    const PeerMessage request = peer.receive();
    EXPECT_EQ(request.kind, PeerMessage::Kind::Binary);
    EXPECT_EQ(request.bytes, bytes({header(0), text("Tester", 64), u64(0x1122334455667788ull)}));

    // This ConnectResponse assigns entity id 21 and connection value 5, and the datagram below
    // checks both of them.
    ASSERT_TRUE(peer.sendBinary(bytes({header(1), u32(21), u64(5)})));
    ASSERT_TRUE(updateUntil(0.0f, [&] { return network.connection.connected; }));
    // One 1/30 s frame fills the 30 Hz interval, so exactly one position goes out.
    update(1.0f / 30.0f);
    const std::optional<Bytes> datagram = udp.receive(milliseconds(2000));
    ASSERT_TRUE(datagram.has_value());
    ASSERT_EQ(datagram->size(), 46u);
    // The first 17 bytes are the 9-byte header with type 2, sender 21 and sequence 1, followed by
    // the 8-byte connection value 5.
    EXPECT_EQ(prefix(*datagram, 17), bytes({header(2, 21, 1), u64(5)}));

    ASSERT_TRUE(peer.sendBinary(header(59)));
    ASSERT_TRUE(updateUntil(0.0f, [&] { return !network.online(); }));
    EXPECT_GE(peer.waitForDisconnect(), 0) << "the kick closes the WebSocket";
    // The kick queues a sound cue in a process-wide queue, and clearing it keeps that cue out of
    // later tests.
    quoravel::sfx::cueRequests().pending.clear();
}

} // namespace
} // namespace vendrel::test
