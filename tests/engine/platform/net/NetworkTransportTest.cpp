/*
 * Exercises the network transport against a local WebSocket peer that the test drives step by
 * step. The peer accepts the request, then completes, refuses or withholds the upgrade, and sends
 * frames, pings and closes on demand. The transport's callbacks fill a TransportEvents record with
 * the event sequence and the message payloads. Events are only reported from inside poll, so most
 * tests make the peer act, let the connection thread settle, then poll and compare. Further cases
 * cover UDP for unreliable sends, unusable addresses, receive-size limits and destroying the
 * transport at awkward moments.
 */
#include "engine/platform/NetworkTransport.h"
#include "tests/engine/platform/net/TransportTestSupport.h"
#include "tests/engine/platform/net/WebSocketTestPeer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <optional>
#include <thread>

namespace vendrel::test {
namespace {

using Kind = PeerMessage::Kind;
using std::chrono::milliseconds;

// Members are built in declaration order, so events exists before makeRecordingTransport(events)
// runs. They are destroyed in reverse, so the transport goes first and never outlives the record
// it writes to.
class NetworkTransportTest : public ::testing::Test {
protected:
    // Connects to the peer, answers the upgrade and polls until onConnected.
    void open(const std::string& path = "/game") {
        // A failed ASSERT inside this helper only returns from open; the calling test carries on.
        ASSERT_TRUE(peer.listening());
        transport->connect(localUrl(false, peer.port(), path));
        ASSERT_TRUE(peer.acceptRequest());
        ASSERT_TRUE(peer.completeUpgrade());
        // Waits for exactly one connected event, so a duplicate report would also time out here.
        ASSERT_TRUE(pollUntil(*transport, [&] { return events.count("connected") == 1; }));
    }

    // Checks the kind as well, so a close or text frame carrying the same bytes does not pass.
    void expectBinary(const PeerMessage& message, const Bytes& expected) {
        EXPECT_EQ(message.kind, Kind::Binary);
        EXPECT_EQ(message.bytes, expected);
    }

    WebSocketTestPeer peer;
    TransportEvents events;
    TransportPtr transport = makeRecordingTransport(events);
};

// A UDP socket on 127.0.0.1:9002, where the side channel of a "localhost" server sends.
class UdpReceiver {
public:
    // If port 9002 is already taken, bind fails and bound stays false; the test asserts bound
    // before relying on the socket.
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
        // Splits the timeout into seconds and microseconds: 2000 ms gives {2, 0}, 50 ms gives {0,
        // 50000}.
        timeval tv{long(timeout.count() / 1000), long(timeout.count() % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        // 65536 bytes is more than any UDP payload, so a datagram is never cut short; the buffer
        // is then shrunk to the received length.
        Bytes buffer(65536);
        ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        // A timeout or any other recv error comes back as nullopt.
        if (got < 0) return std::nullopt;
        buffer.resize(size_t(got));
        return buffer;
    }
    int fd = -1;
    bool bound = false;
};

// Checks the upgrade request as the peer saw it. It then shows the connection is reported only by
// poll: after the upgrade completes and the thread settles, no event is recorded and isConnected
// stays false until poll runs.
TEST_F(NetworkTransportTest, UpgradeRequestNamesPathHostAndAgentAndOpensOnlyInsidePoll) {
    ASSERT_TRUE(peer.listening());
    transport->connect(localUrl(false, peer.port(), "/game?room=2"));
    ASSERT_TRUE(peer.acceptRequest());
    const PeerRequest& request = peer.request();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/game?room=2");
    EXPECT_EQ(request.host, "localhost:" + std::to_string(peer.port()));
    // The agent string is fixed and does not come from the URL.
    EXPECT_EQ(request.userAgent, "Quoravel");
    EXPECT_TRUE(request.websocketUpgrade);

    ASSERT_TRUE(peer.completeUpgrade());
    letConnectionThreadSettle();
    EXPECT_TRUE(events.sequence.empty());
    EXPECT_FALSE(transport->isConnected());
    transport->poll();
    EXPECT_EQ(events.sequence, std::vector<std::string>{"connected"});
    EXPECT_TRUE(transport->isConnected());
}

TEST_F(NetworkTransportTest, SendsQueuedBeforeTheUpgradeGoFirstInOrderAndByteIdentical) {
    ASSERT_TRUE(peer.listening());
    transport->connect(localUrl(false, peer.port(), "/game"));
    // The three sends below therefore happen while the transport is still waiting for the upgrade.
    ASSERT_TRUE(peer.acceptRequest());  // the 101 is held back
    // A tiny, an empty and a 70000-byte message. 70000 is above 65535, so its frame needs the
    // 64-bit length form.
    const std::vector<Bytes> early = {patternBytes(3, 1), Bytes{}, patternBytes(70000, 3)};
    for (const Bytes& message : early) {
        sendReliable(*transport, message);
    }
    ASSERT_TRUE(peer.completeUpgrade());
    ASSERT_TRUE(pollUntil(*transport, [&] { return transport->isConnected(); }));
    const Bytes late = patternBytes(5, 4);
    sendReliable(*transport, late);

    // The peer must see the three queued messages first, in order, and only then the one sent
    // after connecting.
    for (const Bytes& expected : early) {
        expectBinary(peer.receive(), expected);
    }
    expectBinary(peer.receive(), late);
}

// Each case builds a fresh peer and transport. Every server shape, whether oversized, fragmented,
// empty, or preceded by a text frame or a ping, must surface as exactly one binary message.
TEST(NetworkTransportReceive, EachServerMessageShapeArrivesAsOneWholeBinaryMessage) {
    const Bytes large = patternBytes(40000, 5);
    const Bytes small = patternBytes(7, 6);
    struct Case {
        const char* name;
        std::function<bool(WebSocketTestPeer&)> send;
        Bytes expected;
    };
    const Case cases[] = {
        {"one frame above the receive buffer", [&](WebSocketTestPeer& p) { return p.sendBinary(large); }, large},
        {"five fragments", [&](WebSocketTestPeer& p) { return p.sendFragmented(large, 5); }, large},
        {"empty binary", [](WebSocketTestPeer& p) { return p.sendBinary({}); }, Bytes{}},
        {"text first, then binary",
         [&](WebSocketTestPeer& p) { return p.sendText("not for the game") && p.sendBinary(small); }, small},
        {"ping first, then binary", [&](WebSocketTestPeer& p) { return p.sendPing() && p.sendBinary(small); }, small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebSocketTestPeer peer;
        TransportEvents events;
        TransportPtr transport = makeRecordingTransport(events);
        ASSERT_TRUE(peer.listening());
        transport->connect(localUrl(false, peer.port(), "/"));
        ASSERT_TRUE(peer.acceptRequest());
        ASSERT_TRUE(peer.completeUpgrade());
        ASSERT_TRUE(c.send(peer));
        ASSERT_TRUE(pollUntil(*transport, [&] { return !events.messages.empty(); }));
        // After the first message arrives, a settle and one more poll show that no second message
        // follows. A fragment, a text frame or a ping must not show up as its own message.
        letConnectionThreadSettle();
        transport->poll();
        ASSERT_EQ(events.messages.size(), 1u);
        EXPECT_EQ(events.messages[0], c.expected);
    }
}

// The ping is followed by a binary message and a binary round trip, which gives the client a point
// by which its pong should have reached the peer.
TEST_F(NetworkTransportTest, PingsAreAnswered) {
    open();
    ASSERT_TRUE(peer.sendPing());
    ASSERT_TRUE(peer.sendBinary(patternBytes(2, 1)));
    ASSERT_TRUE(pollUntil(*transport, [&] { return events.messages.size() == 1; }));
    sendReliable(*transport, patternBytes(4, 2));
    expectBinary(peer.receive(), patternBytes(4, 2));
    EXPECT_TRUE(peer.pongReceived());
}

// The upgrade, two messages and a close all happen before the first poll. That single poll must
// report them all, in arrival order, ending with disconnected.
TEST_F(NetworkTransportTest, OpenMessagesAndServerCloseBetweenTwoPollsArriveInOnePoll) {
    ASSERT_TRUE(peer.listening());
    transport->connect(localUrl(false, peer.port(), "/game"));
    ASSERT_TRUE(peer.acceptRequest());
    ASSERT_TRUE(peer.completeUpgrade());
    const Bytes first = patternBytes(10, 1);
    const Bytes second = patternBytes(20, 2);
    ASSERT_TRUE(peer.sendBinary(first));
    ASSERT_TRUE(peer.sendBinary(second));
    ASSERT_TRUE(peer.close(1000));
    letConnectionThreadSettle();

    transport->poll();
    EXPECT_EQ(events.sequence, (std::vector<std::string>{"connected", "message", "message", "disconnected"}));
    EXPECT_EQ(events.messages, (std::vector<Bytes>{first, second}));
    EXPECT_FALSE(transport->isConnected());

    // A second poll adds nothing: the disconnect is reported once.
    transport->poll();
    EXPECT_EQ(events.sequence.size(), 4u);
}

TEST_F(NetworkTransportTest, ServerCloseFrameEndsTheConnectionEvenWhenTheServerKeepsTheSocketOpen) {
    open();
    // 0x88 is FIN plus the close opcode, 0x02 an unmasked two-byte payload, and 0x03e8 is 1000.
    // Sent raw, so the peer keeps its socket open afterwards.
    const Bytes closeFrame = {0x88, 0x02, 0x03, 0xe8};  // close, status 1000, no reason
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(peer.sendRaw(closeFrame));
    EXPECT_TRUE(pollUntil(*transport, [&] { return events.count("disconnected") == 1; }));
    // The bound checks that the disconnect does not wait for the peer to drop the socket.
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(4000));
    EXPECT_FALSE(transport->isConnected());
}

// Three messages and a close are queued before the single poll. The first call clears onMessage,
// so delivered must stay 1. Replacing onMessage also replaced the recording callback, so the
// sequence holds no "message" entries at all. Tag.size()/64 adds 1 per call.
TEST_F(NetworkTransportTest, ClearingOnMessageInsideItDropsTheRestOfThatPoll) {
    int delivered = 0;
    // The string keeps the callable out of std::function's small buffer, so running a destroyed
    // callback would show under AddressSanitizer.
    transport->onMessage = [this, &delivered, tag = std::string(64, 'x')](const uint8_t*, size_t) {
        transport->onMessage = nullptr;
        delivered += int(tag.size() / 64);
    };
    ASSERT_TRUE(peer.listening());
    transport->connect(localUrl(false, peer.port(), "/game"));
    ASSERT_TRUE(peer.acceptRequest());
    ASSERT_TRUE(peer.completeUpgrade());
    for (uint8_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(peer.sendBinary(patternBytes(8, i)));
    }
    ASSERT_TRUE(peer.close(1000));
    letConnectionThreadSettle();

    transport->poll();
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(events.sequence, (std::vector<std::string>{"connected", "disconnected"}));
}

TEST_F(NetworkTransportTest, UnreliableSendsTravelOverUdpOnceTheAddressIsResolved) {
    UdpReceiver udp;
    ASSERT_TRUE(udp.bound);
    const Bytes early = patternBytes(9, 7);
    // The payload is nine bytes, sent before any address exists.
    transport->sendUnreliable(early.data(), early.size());  // nothing resolved yet: the WebSocket queue
    open();
    // That early unreliable send arrives over the WebSocket once the upgrade completes.
    expectBinary(peer.receive(), early);

    const Bytes datagram = patternBytes(300, 9);
    // Once open, the same call reaches the UDP socket on port 9002, with up to 2 s to arrive.
    transport->sendUnreliable(datagram.data(), datagram.size());
    std::optional<Bytes> received = udp.receive(milliseconds(2000));
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(*received, datagram);

    const Bytes marker = patternBytes(3, 11);
    sendReliable(*transport, marker);
    expectBinary(peer.receive(), marker);  // the datagram did not also go over the WebSocket
    // A short 50 ms wait confirms that no second datagram arrived.
    EXPECT_FALSE(udp.receive(milliseconds(50)).has_value());
}

TEST(NetworkTransportFailure, UnusableAddressesLogAndEndWithOneDisconnect) {
    // Rejected addresses: a non-WebSocket scheme, a port above 65535, a port with letters, and an
    // empty host.
    const char* urls[] = {"http://x", "ws://localhost:99999/game", "ws://localhost:8o8o/game", "ws://:80/x"};
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        LogCapture log;
        TransportEvents events;
        TransportPtr transport = makeRecordingTransport(events);
        transport->connect(url);
        // A send and two polls after the failed connect must still leave a single disconnected
        // event and no connected event. The logged error quotes the URL unchanged.
        sendReliable(*transport, patternBytes(4, 1));
        transport->poll();
        transport->poll();
        EXPECT_TRUE(log.hasError(std::string("Network: not a WebSocket address: ") + url));
        EXPECT_EQ(events.sequence, std::vector<std::string>{"disconnected"});
        EXPECT_FALSE(transport->isConnected());
    }
}

TEST(NetworkTransportFailure, ClosedPortEndsWithOneDisconnect) {
    // Bound but not listening: connections to it are refused.
    int reserved = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname reads which one. Since listen is
    // never called, connecting to it is refused.
    ASSERT_EQ(::bind(reserved, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::getsockname(reserved, reinterpret_cast<sockaddr*>(&address), &length), 0);

    TransportEvents events;
    TransportPtr transport = makeRecordingTransport(events);
    transport->connect(localUrl(false, ntohs(address.sin_port), "/game"));
    EXPECT_TRUE(pollUntil(*transport, [&] { return events.count("disconnected") > 0; }));
    // Settling and polling once more after the disconnect checks that no second disconnect
    // follows.
    letConnectionThreadSettle();
    transport->poll();
    EXPECT_EQ(events.sequence, std::vector<std::string>{"disconnected"});
    ::close(reserved);
}

TEST_F(NetworkTransportTest, RefusedUpgradeEndsWithoutSendingTheQueue) {
    ASSERT_TRUE(peer.listening());
    transport->connect(localUrl(false, peer.port(), "/game"));
    ASSERT_TRUE(peer.acceptRequest());
    // Both sends are queued while the upgrade is still pending.
    sendReliable(*transport, patternBytes(16, 1));
    sendReliable(*transport, patternBytes(16, 2));
    ASSERT_TRUE(peer.refuseUpgrade());
    EXPECT_EQ(peer.waitForDisconnect(), 0);  // nothing followed the upgrade request
    EXPECT_TRUE(pollUntil(*transport, [&] { return events.count("disconnected") == 1; }));
    EXPECT_EQ(events.count("connected"), 0);
    EXPECT_FALSE(transport->isConnected());
}

TEST_F(NetworkTransportTest, MessagesUpTo16MiBArriveAndALargerOneEndsTheConnection) {
    LogCapture log;
    open();
    // size_t(16) << 20 is 16,777,216 bytes, exactly 16 MiB, which must still arrive whole. One
    // byte more ends the connection with a warning and is never delivered.
    const Bytes limit(size_t(16) << 20, 0x5a);
    ASSERT_TRUE(peer.sendBinary(limit));
    ASSERT_TRUE(pollUntil(*transport, [&] { return events.messages.size() == 1; }));
    EXPECT_EQ(events.messages[0].size(), limit.size());

    peer.sendBinary(Bytes(limit.size() + 1, 0x5b));  // the client may hang up before it is all written
    ASSERT_TRUE(pollUntil(*transport, [&] { return events.count("disconnected") == 1; }));
    EXPECT_EQ(events.messages.size(), 1u);
    EXPECT_TRUE(log.hasWarn("Network: received message exceeds 16 MiB"));
}

TEST_F(NetworkTransportTest, UnpolledMessagesPast64MiBEndTheConnectionAndAreDropped) {
    LogCapture log;
    open();
    // Six 15 MiB messages the game never polls: the fifth takes the queue past 64 MiB.
    const Bytes message(size_t(15) << 20, 0x3c);
    // Sending stops once the peer's send fails.
    for (int i = 0; i < 6; ++i) {
        if (!peer.sendBinary(message)) break;  // the client hung up
    }
    // Waits up to 120 s on the log instead of polling, since polling would drain the queue and the
    // limit would never be reached.
    auto deadline = std::chrono::steady_clock::now() + milliseconds(120000);
    while (!log.hasWarn("Network: received messages waiting") && std::chrono::steady_clock::now() < deadline) {
        letConnectionThreadSettle();
    }
    EXPECT_TRUE(log.hasWarn("Network: received messages waiting for the game exceed 64 MiB; closing the connection"));
    EXPECT_GE(peer.waitForDisconnect(), 0);
    // The queue was emptied before the WARN: polling now delivers only the end.
    EXPECT_TRUE(pollUntil(*transport, [&] { return events.count("disconnected") == 1; }));
    EXPECT_TRUE(events.messages.empty());  // what was waiting is freed with the connection
}

// Empty messages carry no payload but each one queued still holds memory: 70,000 of them (140 KB on
// the wire) end the connection like 64 MiB of payload would.
TEST_F(NetworkTransportTest, UnpolledEmptyMessagesPast65536EndTheConnection)
{
    LogCapture log;
    open();
    Bytes frames;
    // Each 0x82 0x00 pair is a final, unmasked, empty binary frame; 70,000 of them pass the
    // 65,536-message limit by 4,464.
    for (int i = 0; i < 70000; ++i) {
        frames.insert(frames.end(), {0x82, 0x00});
    }
    peer.sendRaw(frames); // the client may hang up before it is all written
    auto deadline = std::chrono::steady_clock::now() + milliseconds(120000);
    while (!log.hasWarn("Network: received messages waiting") && std::chrono::steady_clock::now() < deadline) {
        letConnectionThreadSettle();
    }
    EXPECT_TRUE(log.hasWarn(
        "Network: received messages waiting for the game exceed 65536 messages; closing the connection"));
    EXPECT_TRUE(pollUntil(*transport, [&] { return events.count("disconnected") == 1; }));
    EXPECT_TRUE(events.messages.empty());
}

// Small messages are kept at their own size on the way and arrive whole and in order.
TEST_F(NetworkTransportTest, ThousandsOfSmallMessagesArriveWholeAndInOrder)
{
    LogCapture log;
    open();
    Bytes frames;
    for (int i = 0; i < 5000; ++i) {
        // 0x82 is a final binary frame and 0x03 a three-byte payload: the index's low byte, its
        // high byte, then 0x7e. Indices up to 4999 fit in two bytes.
        frames.insert(frames.end(), {0x82, 0x03, uint8_t(i), uint8_t(i >> 8), 0x7e});
    }
    ASSERT_TRUE(peer.sendRaw(frames));
    ASSERT_TRUE(pollUntil(*transport, [&] { return events.messages.size() == 5000; }));
    // 4999 is 0x1387, so the last message is {0x87, 0x13, 0x7e}.
    EXPECT_EQ(events.messages[4999], (Bytes{uint8_t(4999 & 0xff), uint8_t(4999 >> 8), 0x7e}));
    EXPECT_EQ(events.count("disconnected"), 0);
    // 5000 three-byte messages stay well under both limits, so no warning appears.
    EXPECT_FALSE(log.hasWarn("Network: received messages waiting"));
}

TEST_F(NetworkTransportTest, MessagesPolledAsTheyArriveMayExceed64MiBInTotal) {
    LogCapture log;
    open();
    const Bytes message(size_t(15) << 20, 0x3d);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(peer.sendBinary(message)) << i;
        // Polling after each 15 MiB message keeps at most one waiting, so the 90 MiB total never
        // counts against the 64 MiB limit.
        ASSERT_TRUE(pollUntil(*transport, [&] { return events.messages.size() == size_t(i + 1); })) << i;
    }
    EXPECT_EQ(events.count("disconnected"), 0);
    EXPECT_FALSE(log.hasWarn("Network: received messages waiting"));
}

// Each callback holds a copy of the sentinel, so a use count of 1 after reset shows the destructor
// released all three. The 100 ms bound shows destruction does not wait for the withheld upgrade.
TEST_F(NetworkTransportTest, DestroyWhileTheUpgradeIsWithheldReturnsAtOnceAndDropsTheCallbacks) {
    auto sentinel = std::make_shared<int>(0);
    transport->onConnected = [sentinel] {};
    transport->onMessage = [sentinel](const uint8_t*, size_t) {};
    transport->onDisconnected = [sentinel] {};
    ASSERT_TRUE(peer.listening());
    transport->connect(localUrl(false, peer.port(), "/game"));
    ASSERT_TRUE(peer.acceptRequest());

    auto start = std::chrono::steady_clock::now();
    transport.reset();
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, milliseconds(100));
    EXPECT_EQ(sentinel.use_count(), 1);
    EXPECT_GE(peer.waitForDisconnect(), 0);  // the connection thread gave the attempt up
}

// Destroying an open transport returns within 100 ms, and the peer still receives a close frame
// with code 1000.
TEST_F(NetworkTransportTest, DestroyWhileOpenSendsNormalClosure) {
    open();
    auto start = std::chrono::steady_clock::now();
    transport.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(100));
    PeerMessage message = peer.receive();
    EXPECT_EQ(message.kind, Kind::Closed);
    EXPECT_EQ(message.closeCode, 1000);
}

TEST_F(NetworkTransportTest, DestroyInsideOnDisconnectedIsClean) {
    open();
    bool destroyed = false;
    // The callback resets the fixture's own transport. destroyed becomes true only if the callback
    // runs on to its end after that reset.
    transport->onDisconnected = [this, &destroyed, tag = std::string(64, 'y')] {
        transport.reset();
        destroyed = !tag.empty();
    };
    ASSERT_TRUE(peer.close(1000));
    auto deadline = std::chrono::steady_clock::now() + milliseconds(5000);
    // transport turns null inside a poll, so it is checked before each one; the loop also stops
    // after 5 s.
    while (transport && std::chrono::steady_clock::now() < deadline) {
        transport->poll();
        std::this_thread::sleep_for(milliseconds(2));
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(transport, nullptr);
}

// A server thread sends 300 messages of 100+i bytes while the main thread sends 300 of 50+i bytes,
// polling after each. The seeds i and i+1 keep the two streams distinct.
TEST_F(NetworkTransportTest, SendsWhileReceivingKeepBothDirectionsWholeAndInOrder) {
    open();
    constexpr int kCount = 300;
    std::thread server([&] {
        for (int i = 0; i < kCount; ++i) {
            if (!peer.sendBinary(patternBytes(100 + i, uint8_t(i)))) return;
        }
    });
    for (int i = 0; i < kCount; ++i) {
        sendReliable(*transport, patternBytes(50 + i, uint8_t(i + 1)));
        transport->poll();
    }
    server.join();
    // The peer is read only after the server thread has joined, so receive never runs alongside
    // that thread's sends.
    for (int i = 0; i < kCount; ++i) {
        PeerMessage message = peer.receive();
        ASSERT_EQ(message.kind, Kind::Binary) << i;
        ASSERT_EQ(message.bytes, patternBytes(50 + i, uint8_t(i + 1))) << i;
    }
    ASSERT_TRUE(pollUntil(*transport, [&] { return events.messages.size() == size_t(kCount); }));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(events.messages[i], patternBytes(100 + i, uint8_t(i))) << i;
    }
}

} // namespace
} // namespace vendrel::test
