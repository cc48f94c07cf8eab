/*
 * Checks the live client that talks to the auth server over a WebSocket using fixed-size binary
 * messages. Fixture tests run against a WebSocketTestPeer on a local port: connectToAuthServer
 * starts an attempt, the peer accepts and upgrades, and poll drives the client until callbacks
 * fire or its state changes. Receive tests call handleBinaryMessage directly on an unconnected
 * client to feed it hand-built replies. Reconnect tests move lastConnectAttempt into the past
 * instead of sleeping, then call poll to see whether a new attempt starts.
 */
#include "game/auth/LiveAuthNetworkClient.h"
#include "tests/engine/platform/net/TransportTestSupport.h"
#include "tests/engine/platform/net/WebSocketTestPeer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <thread>

namespace vendrel::quoravel::auth {
namespace {

using namespace std::chrono_literals;
using shared::AuthErrorCode;
using shared::SavedLoginLocation;
using test::Bytes;
using test::LogCapture;
using test::PeerMessage;
using test::WebSocketTestPeer;
using Clock = std::chrono::steady_clock;

// Polls the client every 2 ms until `done` holds or five seconds pass.
bool pollClientUntil(LiveAuthNetworkClient& client, const std::function<bool()>& done) {
    auto deadline = Clock::now() + 5s;
    while (!done() && Clock::now() < deadline) {
        client.poll();
        std::this_thread::sleep_for(2ms);
    }
    // done is checked once more after the loop, so success in the last poll is still reported.
    return done();
}

void put(Bytes& bytes, size_t offset, const std::string& text) {
    // Copies the text bytes without a terminator; the zero-filled buffer supplies one when the
    // text is shorter than its field.
    std::memcpy(bytes.data() + offset, text.data(), text.size());
}

void putU32(Bytes& bytes, size_t offset, uint32_t value) {
    // Little-endian: byte i holds bits 8i to 8i + 7, so 0x11223344 is written as 44 33 22 11.
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

void putU64(Bytes& bytes, size_t offset, uint64_t value) {
    // The low 32 bits go first, matching putU32's byte order.
    putU32(bytes, offset, uint32_t(value));
    putU32(bytes, offset + 4, uint32_t(value >> 32));
}

void putF32(Bytes& bytes, size_t offset, float value) {
    uint32_t raw;
    // Copies the float's bits as they are, then writes them like a 32-bit integer.
    std::memcpy(&raw, &value, 4);
    putU32(bytes, offset, raw);
}

// A header for a server reply: type, then sender id and sequence, which the client does not read.
Bytes reply(uint8_t type, size_t size) {
    // Layout: byte 0 is the type, bytes 1–4 and 5–8 are the two unread fields, and the payload
    // starts at byte 9.
    Bytes bytes(size, 0);
    bytes[0] = type;
    putU32(bytes, 1, 0xDEADBEEF);
    putU32(bytes, 5, 77);
    return bytes;
}

Bytes registerResponse(bool ok, uint64_t value, uint8_t code) {
    // 19 bytes: the header, ok at 9, the 64-bit value at 10–17, and the error code at 18.
    Bytes bytes = reply(23, 19);
    bytes[9] = ok ? 1 : 0;
    putU64(bytes, 10, value);
    bytes[18] = code;
    return bytes;
}

Bytes loginResponse() {
    // 45 bytes: the header, the success byte at 9, two 64-bit values at 10 and 18, location bytes
    // 26–28, then four floats at 29, 33, 37 and 41.
    Bytes bytes = reply(25, 45);
    bytes[9] = 7;  // any non-zero byte is success
    putU64(bytes, 10, 0x1122334455667788ull);
    putU64(bytes, 18, 0x0102030405060708ull);
    bytes[26] = 0;
    bytes[27] = 3;  // GoldenSandTown
    bytes[28] = 1;
    putF32(bytes, 29, 12.5f);
    putF32(bytes, 33, 0.4f);
    putF32(bytes, 37, -48.25f);
    putF32(bytes, 41, 1.5f);
    return bytes;
}

struct ListedServer {
    uint32_t id;
    std::string name;
    uint8_t online;
};

Bytes serverListResponse(uint8_t count, const std::vector<ListedServer>& servers) {
    // 562 bytes: the header, the count at 9, then 8 entries of 69 bytes from byte 10 (10 + 8 × 69
    // = 562). Each entry holds a 4-byte id, a 64-byte name and an online byte at entry offset 68.
    Bytes bytes = reply(27, 562);
    // count is written independently of how many entries are filled, so a test can claim more
    // entries than it supplies.
    bytes[9] = count;
    for (size_t i = 0; i < servers.size() && i < 8; ++i) {
        // Entry i starts at 10 + 69 × i; for example, entry 1 starts at 79, its name at 83 and its
        // flag at 147.
        putU32(bytes, 10 + 69 * i, servers[i].id);
        put(bytes, 14 + 69 * i, servers[i].name);
        bytes[78 + 69 * i] = servers[i].online;
    }
    return bytes;
}

// Counts calls per callback and keeps the arguments of the latest call; ok, value and code are
// shared by register and login replies.
struct Recorded {
    int registers = 0;
    int logins = 0;
    int lists = 0;
    bool ok = false;
    uint64_t value = 0;
    uint64_t sessionValue = 0;
    SavedLoginLocation location;
    AuthErrorCode code{};
    std::vector<AuthServerListing> servers;
    int total() const { return registers + logins + lists; }
};

// The callbacks capture out by reference, so it must outlive every poll or handleBinaryMessage
// call on this client.
void record(IAuthNetworkClient& client, Recorded& out) {
    client.onRegisterResponse = [&out](bool ok, uint64_t value, AuthErrorCode code) {
        ++out.registers;
        out.ok = ok;
        out.value = value;
        out.code = code;
    };
    client.onLoginResponse = [&out](bool ok, uint64_t loginValue, uint64_t sessionValue,
                                    const SavedLoginLocation& location, AuthErrorCode code) {
        ++out.logins;
        out.ok = ok;
        out.value = loginValue;
        out.sessionValue = sessionValue;
        out.location = location;
        out.code = code;
    };
    client.onServerListResponse = [&out](const std::vector<AuthServerListing>& servers) {
        ++out.lists;
        out.servers = servers;
    };
}

class LiveAuthNetworkClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.listening());
        record(client, recorded);
    }

    // The first attempt, answered by the peer, polled until the client reports the connection.
    void open() {
        client.connectToAuthServer();
        ASSERT_TRUE(peer.acceptRequest());
        ASSERT_TRUE(peer.completeUpgrade());
        // The client counts as connected only after the peer completes the upgrade and poll has
        // processed it.
        ASSERT_TRUE(pollClientUntil(client, [&] { return client.isConnected(); }));
    }

    Bytes receiveBinary() {
        PeerMessage message = peer.receive();
        EXPECT_EQ(message.kind, PeerMessage::Kind::Binary);
        return message.bytes;
    }

    WebSocketTestPeer peer;
    // Declared after peer, so the peer and its port already exist when this URL is built.
    LiveAuthNetworkClient client{test::localUrl(false, peer.port(), "/")};
    Recorded recorded;
};

TEST_F(LiveAuthNetworkClientTest, BeforeTheFirstAttemptNothingIsSentAndPollDoesNothing) {
    LogCapture log;
    EXPECT_FALSE(client.isConnected());
    client.sendLoginRequest("mina", "hunter2-secret");
    client.sendRegisterRequest("mina", "hunter2-secret", "mina@example.org");
    client.sendServerListRequest();
    client.poll();
    // No transport exists until connectToAuthServer is called, so the sends and the poll had
    // nothing to act on.
    EXPECT_EQ(client.transport, nullptr);
    EXPECT_EQ(log.all(), "") << "skipped sends are not reported";
    // The peer sees no incoming connection within 200 ms.
    EXPECT_FALSE(peer.acceptRequest(200ms));  // no connection was made
}

TEST_F(LiveAuthNetworkClientTest, FirstConnectStartsAnAttemptAtOnceWhateverTheClockSays) {
    // A last attempt set in the future must not delay the very first attempt.
    client.lastConnectAttempt = Clock::now() + 1h;
    auto before = Clock::now();
    client.connectToAuthServer();
    ASSERT_NE(client.transport, nullptr);
    // The attempt is stamped with the clock at the time of the call.
    EXPECT_GE(client.lastConnectAttempt, before);
    EXPECT_LE(client.lastConnectAttempt, Clock::now());
    EXPECT_FALSE(client.disconnectReported);
    ASSERT_TRUE(peer.acceptRequest());
    EXPECT_TRUE(peer.request().websocketUpgrade);
    EXPECT_EQ(peer.request().target, "/");
    EXPECT_FALSE(client.isConnected());
}

TEST_F(LiveAuthNetworkClientTest, RequestsGoOutByteByByteWithTextsCutAtCharacterBoundaries) {
    LogCapture log;
    open();

    // Login: 31-byte username whole, 64-byte password cut to 63.
    const std::string user31(31, 'u');
    const std::string password64(64, 'p');
    client.sendLoginRequest(user31, password64);
    // Login request: 105 bytes with type 24, header bytes 1–8 left zero, the username in 32 bytes
    // from 9 and the password in 64 from 41.
    Bytes login(105, 0);
    login[0] = 24;
    put(login, 9, user31);
    // The 64-byte password field keeps at most 63 bytes, leaving its last byte zero.
    put(login, 41, password64.substr(0, 63));
    EXPECT_EQ(receiveBinary(), login);

    // Login: a 33-byte name whose bytes 31 to 33 form one character is sent as its first 30 bytes.
    const std::string straddling = std::string(30, 'v') + "\xE1\xBA\xA1";
    // The 31-byte username limit falls inside the three-byte character at bytes 30–32, so the
    // whole character is dropped rather than split.
    client.sendLoginRequest(straddling, "pw");
    Bytes cut(105, 0);
    cut[0] = 24;
    put(cut, 9, std::string(30, 'v'));
    put(cut, 41, "pw");
    EXPECT_EQ(receiveBinary(), cut);

    // Register: 32-byte username cut to 31, e-mail above 127 bytes cut below a split character.
    const std::string email = std::string(126, 'e') + "\xC3\xA2" + "@x";
    client.sendRegisterRequest(std::string(32, 'w'), "s3cret!", email);
    // Register request: 233 bytes with type 22, the username at 9, the password at 41 and the
    // e-mail in 128 bytes from 105.
    Bytes registration(233, 0);
    registration[0] = 22;
    put(registration, 9, std::string(31, 'w'));
    put(registration, 41, "s3cret!");
    // The e-mail is 130 bytes. At most 127 fit, and the two-byte character at 126–127 would run
    // past that, so only the 126 plain bytes are kept.
    put(registration, 105, std::string(126, 'e'));
    EXPECT_EQ(receiveBinary(), registration);

    // Register without an e-mail: the field stays all zero.
    client.sendRegisterRequest("lan", "pw", "");
    Bytes noEmail(233, 0);
    noEmail[0] = 22;
    put(noEmail, 9, "lan");
    put(noEmail, 41, "pw");
    EXPECT_EQ(receiveBinary(), noEmail);

    client.sendServerListRequest();
    // Server list request: the 9-byte header alone, with type 26.
    Bytes list(9, 0);
    list[0] = 26;
    EXPECT_EQ(receiveBinary(), list);

    // Neither the cut password nor the register password appears in any log line.
    EXPECT_FALSE(log.has(std::string(63, 'p')));
    EXPECT_FALSE(log.has("s3cret!"));
}

TEST_F(LiveAuthNetworkClientTest, TheThreeRepliesReachTheirCallbacksInsidePoll) {
    open();
    // A register reply with ok false, a value and code 2.
    ASSERT_TRUE(peer.sendBinary(registerResponse(false, 0xCAFEBABE12345678ull, 2)));
    ASSERT_TRUE(pollClientUntil(client, [&] { return recorded.registers == 1; }));
    EXPECT_FALSE(recorded.ok);
    EXPECT_EQ(recorded.value, 0xCAFEBABE12345678ull);
    // Code 2 arrives as UsernameTaken.
    EXPECT_EQ(recorded.code, AuthErrorCode::UsernameTaken);

    ASSERT_TRUE(peer.sendBinary(loginResponse()));
    ASSERT_TRUE(pollClientUntil(client, [&] { return recorded.logins == 1; }));
    EXPECT_TRUE(recorded.ok);
    EXPECT_EQ(recorded.value, 0x1122334455667788ull);
    EXPECT_EQ(recorded.sessionValue, 0x0102030405060708ull);
    EXPECT_EQ(uint8_t(recorded.code), 0);
    EXPECT_EQ(recorded.location.town, 3);
    EXPECT_EQ(recorded.location.hasPosition, 1);
    EXPECT_EQ(recorded.location.x, 12.5f);
    EXPECT_EQ(recorded.location.y, 0.4f);
    EXPECT_EQ(recorded.location.z, -48.25f);
    EXPECT_EQ(recorded.location.yaw, 1.5f);

    // Count 2 with two filled entries; the UTF-8 name passes through unchanged.
    ASSERT_TRUE(peer.sendBinary(serverListResponse(2, {{7, "Hải Ưng", 1}, {9, "Mist", 0}})));
    ASSERT_TRUE(pollClientUntil(client, [&] { return recorded.lists == 1; }));
    ASSERT_EQ(recorded.servers.size(), 2u);
    EXPECT_EQ(recorded.servers[0].id, 7u);
    EXPECT_EQ(recorded.servers[0].name, "Hải Ưng");
    EXPECT_TRUE(recorded.servers[0].online);
    EXPECT_EQ(recorded.servers[1].id, 9u);
    EXPECT_EQ(recorded.servers[1].name, "Mist");
    EXPECT_FALSE(recorded.servers[1].online);
}

TEST(LiveAuthNetworkClientReceive, ServerListsAreReadForAtMostEightEntries) {
    std::vector<ListedServer> eight;
    for (uint32_t i = 0; i < 8; ++i) eight.push_back({100 + i, "server " + std::to_string(i), uint8_t(i % 2)});
    struct Case {
        uint8_t count;
        size_t expected;
    };
    // A count above 8 is capped at the 8 entries the message has room for. A count of 0 gives an
    // empty list, yet the callback still runs once.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{8, 8}, Case{12, 8}, Case{255, 8}}) {
        SCOPED_TRACE(int(c.count));
        // Port 1 is never contacted; only handleBinaryMessage is used.
        LiveAuthNetworkClient client("ws://localhost:1/");
        Recorded recorded;
        record(client, recorded);
        Bytes message = serverListResponse(c.count, eight);
        client.handleBinaryMessage(message.data(), message.size());
        ASSERT_EQ(recorded.lists, 1);
        ASSERT_EQ(recorded.servers.size(), c.expected);
        for (size_t i = 0; i < c.expected; ++i) {
            EXPECT_EQ(recorded.servers[i].id, 100 + i);
            EXPECT_EQ(recorded.servers[i].name, "server " + std::to_string(i));
            EXPECT_EQ(recorded.servers[i].online, i % 2 == 1);
        }
    }
}

TEST(LiveAuthNetworkClientReceive, AServerNameFillingItsFieldIsReadWhole) {
    LiveAuthNetworkClient client("ws://localhost:1/");
    Recorded recorded;
    record(client, recorded);
    // A 64-byte name has no zero byte inside its field, and the flag at 78 follows it directly.
    Bytes message = serverListResponse(1, {{1, std::string(64, 'n'), 1}});
    message[78] = 1;  // the online flag right after the full name
    client.handleBinaryMessage(message.data(), message.size());
    ASSERT_EQ(recorded.servers.size(), 1u);
    EXPECT_EQ(recorded.servers[0].name, std::string(64, 'n'));
}

TEST(LiveAuthNetworkClientReceive, TruncatedRepliesAreDroppedSilentlyAndTrailingBytesIgnored) {
    const Bytes replies[] = {registerResponse(true, 5, 0), loginResponse(), serverListResponse(1, {{1, "a", 1}})};
    for (const Bytes& full : replies) {
        SCOPED_TRACE(int(full[0]));
        LiveAuthNetworkClient client("ws://localhost:1/");
        Recorded recorded;
        record(client, recorded);
        LogCapture log;
        // Every prefix shorter than the full reply, from 0 bytes up, is rejected.
        for (size_t size = 0; size < full.size(); ++size) {
            client.handleBinaryMessage(full.data(), size);
        }
        EXPECT_EQ(recorded.total(), 0);
        EXPECT_EQ(log.all(), "");

        Bytes longer = full;
        // 40 extra bytes after a complete reply are ignored, and the reply is still delivered.
        longer.resize(full.size() + 40, 0xAB);
        client.handleBinaryMessage(longer.data(), longer.size());
        client.handleBinaryMessage(full.data(), full.size());
        // One call for the longer message and one for the exact one.
        EXPECT_EQ(recorded.total(), 2);
    }
}

TEST(LiveAuthNetworkClientReceive, ShortRepliesAndOtherTypesAreIgnoredWithoutALine) {
    LiveAuthNetworkClient client("ws://localhost:1/");
    Recorded recorded;
    record(client, recorded);
    LogCapture log;
    Bytes login = loginResponse();
    // Each reply is one byte short of its full size: 44 of 45, 18 of 19 and 561 of 562.
    client.handleBinaryMessage(login.data(), 44);
    Bytes registration = registerResponse(true, 1, 0);
    client.handleBinaryMessage(registration.data(), 18);
    Bytes list = serverListResponse(0, {});
    client.handleBinaryMessage(list.data(), 561);

    // Request types 22, 24 and 26, and types that no reply uses, are ignored even at 600 bytes.
    for (uint8_t type : {uint8_t(14), uint8_t(22), uint8_t(24), uint8_t(26), uint8_t(59), uint8_t(200)}) {
        Bytes other = reply(type, 600);
        client.handleBinaryMessage(other.data(), other.size());
    }
    EXPECT_EQ(recorded.total(), 0);
    EXPECT_EQ(log.all(), "");
}

TEST(LiveAuthNetworkClientReceive, RepliesWithoutACallbackAreDropped) {
    LiveAuthNetworkClient client("ws://localhost:1/");
    // No callbacks are set yet, so these three replies have nowhere to go.
    for (const Bytes& message : {registerResponse(true, 1, 0), loginResponse(), serverListResponse(3, {})}) {
        client.handleBinaryMessage(message.data(), message.size());
    }
    Recorded recorded;
    client.onLoginResponse = [&](bool, uint64_t, uint64_t, const SavedLoginLocation&, AuthErrorCode) {
        ++recorded.logins;
    };
    Bytes list = serverListResponse(3, {});
    // A server list reply must not reach the login callback.
    client.handleBinaryMessage(list.data(), list.size());
    EXPECT_EQ(recorded.logins, 0);
}

// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Binding port 0 on loopback lets the system pick a free port, and getsockname reads the
        // chosen port back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        // The socket never listens, so connections to this port are refused.
        port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd); }
    int fd = -1;
    uint16_t port = 0;
};

TEST(LiveAuthNetworkClientReconnect, ARefusedAttemptIsRetriedTwoSecondsAfterItBegan) {
    RefusingPort refusing;
    ASSERT_NE(refusing.port, 0);
    LiveAuthNetworkClient client(test::localUrl(false, refusing.port, "/"));
    client.connectToAuthServer();
    // A refused attempt is reported as a disconnect through poll.
    ASSERT_TRUE(pollClientUntil(client, [&] { return client.disconnectReported; }));
    EXPECT_FALSE(client.isConnected());

    // 1.5 s have passed since the attempt began, short of the two-second retry.
    client.lastConnectAttempt = Clock::now() - 1500ms;
    auto notYet = client.lastConnectAttempt;
    client.poll();
    client.connectToAuthServer();
    // Neither poll nor connectToAuthServer starts a new attempt yet.
    EXPECT_EQ(client.lastConnectAttempt, notYet);
    EXPECT_TRUE(client.disconnectReported);

    // Exactly the retry delay since the attempt began is enough for poll to try again.
    client.lastConnectAttempt = Clock::now() - kAuthRetryAfterDisconnect;
    auto before = Clock::now();
    client.poll();
    EXPECT_GE(client.lastConnectAttempt, before);
    // Starting a new attempt clears the reported disconnect.
    EXPECT_FALSE(client.disconnectReported);
    ASSERT_NE(client.transport, nullptr);
}

TEST_F(LiveAuthNetworkClientTest, ASilentAttemptIsAbandonedEightSecondsAfterItBegan) {
    client.connectToAuthServer();
    ASSERT_TRUE(peer.acceptRequest());  // the upgrade is never answered

    // Seven seconds without an upgrade is not yet long enough to give up.
    client.lastConnectAttempt = Clock::now() - 7s;
    auto notYet = client.lastConnectAttempt;
    client.poll();
    EXPECT_EQ(client.lastConnectAttempt, notYet);

    // Once kAuthAbandonSilentAttempt has passed, poll closes the silent attempt and starts
    // another.
    client.lastConnectAttempt = Clock::now() - kAuthAbandonSilentAttempt;
    auto before = Clock::now();
    client.poll();
    EXPECT_GE(client.lastConnectAttempt, before);
    EXPECT_GE(peer.waitForDisconnect(), 0);  // the old attempt was closed
    ASSERT_TRUE(peer.acceptRequest());       // and a new one came in
    ASSERT_TRUE(peer.completeUpgrade());
    EXPECT_TRUE(pollClientUntil(client, [&] { return client.isConnected(); }));
}

TEST_F(LiveAuthNetworkClientTest, WhileConnectedNothingStartsANewAttempt) {
    open();
    client.lastConnectAttempt = Clock::now() - 1h;
    auto attempt = client.lastConnectAttempt;
    // Even an hour after the last attempt, nothing starts while the connection is up.
    EXPECT_FALSE(client.shouldStartNewConnectAttempt());
    client.connectToAuthServer();
    client.poll();
    EXPECT_EQ(client.lastConnectAttempt, attempt);
    EXPECT_TRUE(client.isConnected());
}

TEST_F(LiveAuthNetworkClientTest, AConnectionDroppedAfterTwoSecondsIsReplacedInTheSamePoll) {
    open();
    // The attempt began 3 s ago, past the retry delay, so a drop can be replaced at once.
    client.lastConnectAttempt -= 3s;
    auto attempt = client.lastConnectAttempt;
    ASSERT_TRUE(peer.close(1000));
    // A changed attempt time means poll started a new attempt.
    ASSERT_TRUE(pollClientUntil(client, [&] { return client.lastConnectAttempt != attempt; }));
    // The replacement started in the same poll, so no disconnect remains reported.
    EXPECT_FALSE(client.disconnectReported);
    EXPECT_FALSE(client.isConnected());
    ASSERT_TRUE(peer.acceptRequest());
    ASSERT_TRUE(peer.completeUpgrade());
    EXPECT_TRUE(pollClientUntil(client, [&] { return client.isConnected(); }));
}

TEST_F(LiveAuthNetworkClientTest, AConnectionDroppedEarlyWaitsForTheTwoSeconds) {
    open();
    // The attempt is stamped now, so the drop comes before the retry delay has passed.
    client.lastConnectAttempt = Clock::now();
    ASSERT_TRUE(peer.close(1000));
    ASSERT_TRUE(pollClientUntil(client, [&] { return client.disconnectReported; }));
    EXPECT_FALSE(client.isConnected());
    // The drop is reported, but no new attempt starts until two seconds after the stamp.
    EXPECT_FALSE(client.shouldStartNewConnectAttempt());
}

TEST_F(LiveAuthNetworkClientTest, DeletingTheClientClosesTheLoginConnection) {
    auto owned = std::make_unique<LiveAuthNetworkClient>(test::localUrl(false, peer.port(), "/"));
    owned->connectToAuthServer();
    ASSERT_TRUE(peer.acceptRequest());
    ASSERT_TRUE(peer.completeUpgrade());
    ASSERT_TRUE(pollClientUntil(*owned, [&] { return owned->isConnected(); }));
    // Destroying the client must close its connection.
    owned.reset();
    PeerMessage message = peer.receive();
    EXPECT_EQ(message.kind, PeerMessage::Kind::Closed);
    // 1000 is the WebSocket code for a normal closure.
    EXPECT_EQ(message.closeCode, 1000);
}

} // namespace
} // namespace vendrel::quoravel::auth
