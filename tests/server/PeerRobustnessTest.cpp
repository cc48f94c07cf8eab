// The peer in this process against clients that misbehave: one that stops reading while others chat
// and shoot, a flood of chat and volleys, a flood of asks, fuel, harvests and pick-ups, junk without
// end, more connections than allowed, holders beyond the places, connections that never log in, and a
// flood of wrong passwords.

#include "server/PeerAdmission.h"
#include "server/PeerEndLog.h"
#include "server/PeerServer.h"
#include "tests/server/PeerRawClient.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <deque>
#include <memory>
#include <cstdio>
#include <thread>

namespace vendrel::quoravel::peer::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

PeerOptions quickOptions() {
    PeerOptions options;
    options.pbkdf2Iterations = 1000;
    options.udpPort = 0; // any free port: these tests do not send positions
    // Junk and server-list requests come on connections that never log in, for longer on a loaded machine.
    options.loginTimeout = std::chrono::minutes(10);
    return options;
}

// A thread that opens connections until the test is done with it; `opened` counts those it kept.
struct Holder {
    std::atomic<bool> holding{true};
    std::atomic<uint64_t> opened{0};
    std::thread thread;
    ~Holder() {
        holding = false;
        if (thread.joinable()) thread.join();
    }
};

// Registers an account on a connection of its own, closed again once the answer is in. The wait is wide
// for a test that makes each hash take a second or more on an idle core: on a loaded machine it has taken
// half a minute.
bool registerAccount(PeerServer& server, const std::string& name, const std::string& password) {
    RawClient owner;
    return owner.open(server.url()) && owner.send(rawRegister(name, password)) &&
           owner.take(msg::RegisterResponse, milliseconds(120000)).has_value();
}

// `count` players "p0", "p1", ... entered on connections of their own, kept open by the caller; the
// list is short when an entry failed.
std::vector<std::unique_ptr<RawClient>> enterPlayers(PeerServer& server, size_t count) {
    std::vector<std::unique_ptr<RawClient>> entered;
    for (size_t i = 0; i < count; ++i) {
        auto client = std::make_unique<RawClient>();
        if (rawEnter(*client, server.url(), "p" + std::to_string(i)) == 0) break;
        entered.push_back(std::move(client));
    }
    return entered;
}

size_t players(PeerServer& server) {
    size_t count = 0;
    server.withWorld([&](PeerWorld& world) { count = world.playerCount(); });
    return count;
}

Bytes chat(uint32_t id, const std::string& text) {
    return cat({head(14, id), {0}, field("", 64), field(text, 256)});
}
Bytes volley(uint32_t id) {
    return cat({head(12, id), lef(1.0f), lef(2.0f), lef(3.0f), lef(0.0f), lef(0.0f), lef(20.0f), {0}, le32(0)});
}

// Reads whatever reaches a socket, 1 MiB at a time, on a thread of its own, as a client that takes in
// everything at once does.
class SocketReader {
public:
    explicit SocketReader(int fd) : thread([this, fd] { run(fd); }) {}
    ~SocketReader() {
        stop = true;
        thread.join();
    }
    std::atomic<uint64_t> bytes{0};
    std::atomic<bool> ended{false};

private:
    void run(int fd) {
        std::vector<char> buffer(1 << 20);
        while (!stop) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 20) <= 0) continue;
            const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                ended = true;
                return;
            }
            bytes += uint64_t(n);
        }
    }
    std::atomic<bool> stop{false};
    std::thread thread; // last: it starts once the fields it uses exist
};

struct FloodRun {
    uint64_t chatsSent = 0, volleysSent = 0;
    uint64_t chatsToReader = 0, volleysToReader = 0; // as the world sent them
    uint64_t bytesRead = 0;
    uint64_t violations = 0;
    double seconds = 0; // from the flood's start to the last figure
    bool readerConnected = false;
    bool readsOn = false; // the reader still gets the ticks' batches after the flood
    size_t players = 0;
    size_t peakQueued = 0; // the most replies held at once, in bytes
};

// Two players send chat and volleys as fast as their sockets take them for 3 s while a third reads its
// socket 1 MiB at a time.
void runFlood(const PeerOptions& options, FloodRun& out) {
    std::atomic<ConnId> readerConn{0}; // before the server: its filter runs until the server is gone
    std::atomic<uint64_t> chatsToReader{0}, volleysToReader{0};
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    RawClient reader;
    ASSERT_NE(rawEnter(reader, server.url(), "rex"), 0u);
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == 1; }, milliseconds(10000)));
    readerConn = server.openConnections().front();
    server.setAnswerFilter([&](ConnId conn, std::vector<uint8_t>& bytes) {
        if (conn == readerConn && !bytes.empty()) {
            chatsToReader += bytes[0] == msg::ChatMessage ? 1 : 0;
            volleysToReader += bytes[0] == msg::ArrowVolleyEvent ? 1 : 0;
        }
        return AnswerAction{};
    });
    RawClient a, b;
    const uint32_t aId = rawEnter(a, server.url(), "ann");
    const uint32_t bId = rawEnter(b, server.url(), "bea");
    ASSERT_TRUE(aId != 0 && bId != 0);
    SocketReader reading(reader.socketHandle());

    // Each flooder throws away what it gets, so only the reader's pace is in question.
    const auto start = Clock::now();
    std::atomic<uint64_t> chatsSent{0}, volleysSent{0};
    auto flood = [&](RawClient& c, uint32_t id) {
        std::vector<char> sink(1 << 16);
        while (Clock::now() - start < milliseconds(3000)) {
            if (!c.send(chat(id, "flood " + std::to_string(chatsSent++))) || !c.send(volley(id))) return;
            ++volleysSent;
            while (recv(c.socketHandle(), sink.data(), sink.size(), MSG_DONTWAIT) > 0) {
            }
        }
    };
    std::thread floodA(flood, std::ref(a), aId), floodB(flood, std::ref(b), bId);
    floodA.join();
    floodB.join();
    const uint64_t bytesAfterFlood = reading.bytes;
    out.readsOn = PeerServer::waitFor([&] { return reading.bytes > bytesAfterFlood + 1000; }, milliseconds(10000));
    const auto open = server.openConnections();
    out.readerConnected = std::find(open.begin(), open.end(), readerConn.load()) != open.end() && !reading.ended;
    out.players = players(server);
    out.chatsSent = chatsSent;
    out.volleysSent = volleysSent;
    out.chatsToReader = chatsToReader;
    out.volleysToReader = volleysToReader;
    out.bytesRead = reading.bytes;
    out.violations = server.violationCount();
    out.peakQueued = server.queueStats().peakBytes;
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(PeerRobustness, AFastReaderStaysThroughAFloodAndTheFloodIsLimitedAtItsSenders) {
    const RateLimit unlimited{1e9, 1e9};
    const PeerOptions defaults;
    struct Case {
        const char* label;
        RateLimit chat, volleys;
    };
    // Unlimited, how much reaches the reader depends on how fast the peer relays against how fast the
    // reader's socket takes it: what the budget promises is the memory, and that the reader, if it goes,
    // goes for its share and not as a stalled one. Limited, the flood never reaches it and it stays.
    const Case cases[] = {
        {"unlimited senders", unlimited, unlimited},
        {"limited senders", defaults.chatLimit, defaults.volleyLimit},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        ::vendrel::test::LogCapture log;
        PeerOptions options = quickOptions();
        options.slowReaderLimit = 64; // a queue-length rule drops the reader within the flood
        options.chatLimit = k.chat;
        options.volleyLimit = k.volleys;
        FloodRun run;
        ASSERT_NO_FATAL_FAILURE(runFlood(options, run));
        std::printf("%s, %.1f s: sent %llu chats and %llu volleys; to the reader %llu chats and %llu volleys, "
                    "%llu bytes read; reader %s; %llu violations\n",
                    k.label, run.seconds, (unsigned long long)run.chatsSent, (unsigned long long)run.volleysSent,
                    (unsigned long long)run.chatsToReader, (unsigned long long)run.volleysToReader,
                    (unsigned long long)run.bytesRead, run.readerConnected ? "connected" : "dropped",
                    (unsigned long long)run.violations);
        std::fflush(stdout);

        EXPECT_LE(run.peakQueued, options.queueBudget);
        if (k.chat.burst == unlimited.burst) {
            EXPECT_EQ(run.violations, 0u);
            if (!run.readerConnected) {
                EXPECT_TRUE(log.hasWarn("past its share of " + std::to_string(options.playerQueueShare)));
                EXPECT_EQ(run.players, 2u);
            } else {
                EXPECT_TRUE(run.readsOn);
                EXPECT_EQ(run.players, 3u);
            }
            EXPECT_FALSE(log.hasWarn("reads too slowly") && !log.hasWarn("past its share"));
            continue;
        }
        EXPECT_TRUE(run.readerConnected);
        EXPECT_TRUE(run.readsOn);
        EXPECT_EQ(run.players, 3u);
        EXPECT_FALSE(log.hasWarn("reads too slowly"));
        // Each flooder gets its burst and its rate over the whole run, no more.
        EXPECT_LE(double(run.chatsToReader), 2 * (k.chat.burst + k.chat.perSecond * run.seconds));
        EXPECT_LE(double(run.volleysToReader), 2 * (k.volleys.burst + k.volleys.perSecond * run.seconds));
        EXPECT_GE(run.chatsToReader, uint64_t(k.chat.burst));
        EXPECT_TRUE(log.hasWarn("chat faster than a player types, dropped"));
        EXPECT_GT(run.violations, 0u);
    }
}

// One account sends everything else the peer relays or answers, as fast as its socket takes it, all at
// a player of its town who reads at once: challenges and trade requests (each costs the target a name and
// a message), campfire fuel, harvests and pick-ups. The reader stays and gets what the sender's rates
// allow, no more; the fire's level goes out at most once a tick.
TEST(PeerRobustness, AFloodOfAsksFuelHarvestsAndPickUpsIsLimitedAtItsSender) {
    const PeerOptions options = quickOptions();
    std::atomic<ConnId> readerConn{0}; // before the server: its filter runs until the server is gone
    std::array<std::atomic<uint64_t>, 256> toReader{};
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    RawClient reader;
    const uint32_t readerId = rawEnter(reader, server.url(), "rex");
    ASSERT_NE(readerId, 0u);
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == 1; }, milliseconds(10000)));
    readerConn = server.openConnections().front();
    server.setAnswerFilter([&](ConnId conn, std::vector<uint8_t>& bytes) {
        if (conn == readerConn && !bytes.empty()) ++toReader[bytes[0]];
        return AnswerAction{};
    });
    RawClient flooder;
    const uint32_t id = rawEnter(flooder, server.url(), "fay");
    ASSERT_NE(id, 0u);
    SocketReader reading(reader.socketHandle());

    const Bytes messages[] = {
        cat({head(28, id), le32(readerId)}),          // duel challenge
        cat({head(35, id), le32(readerId)}),          // trade request
        cat({head(16, id), lef(1.0f)}),               // campfire fuel
        cat({head(19, id), {1}, le32(77)}),           // harvest
        cat({head(21, id), le32(808)}),               // pick-up
    };
    const auto start = Clock::now();
    uint64_t sent = 0;
    std::vector<char> sink(1 << 16);
    while (Clock::now() - start < milliseconds(3000)) {
        for (const Bytes& m : messages) {
            ASSERT_TRUE(flooder.send(m));
            ++sent;
        }
        while (recv(flooder.socketHandle(), sink.data(), sink.size(), MSG_DONTWAIT) > 0) {
        }
    }
    const uint64_t bytesAfterFlood = reading.bytes;
    EXPECT_TRUE(PeerServer::waitFor([&] { return reading.bytes > bytesAfterFlood + 1000; }, milliseconds(10000)))
        << "the reader still gets the ticks' batches";
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto open = server.openConnections();
    EXPECT_NE(std::find(open.begin(), open.end(), readerConn.load()), open.end());
    EXPECT_FALSE(reading.ended);
    EXPECT_EQ(players(server), 2u);
    std::printf("%.1f s: sent %llu; to the reader %llu challenges, %llu trade requests, %llu names, %llu fire "
                "levels, %llu harvests, %llu pick-ups\n",
                seconds, (unsigned long long)sent, (unsigned long long)toReader[msg::DuelChallengeReceived].load(),
                (unsigned long long)toReader[msg::TradeRequestReceived].load(),
                (unsigned long long)toReader[msg::PlayerName].load(),
                (unsigned long long)toReader[msg::CampfireSync].load(),
                (unsigned long long)toReader[msg::ResourceNodeHarvested].load(),
                (unsigned long long)toReader[msg::DropPickUp].load());

    // Twice what the rates allow over the whole run: a margin for the run's own length, not for a leak.
    const auto allowed = [&](const RateLimit& limit) { return 2 * (limit.burst + limit.perSecond * seconds); };
    EXPECT_LE(double(toReader[msg::DuelChallengeReceived] + toReader[msg::TradeRequestReceived]),
              allowed(options.askLimit));
    EXPECT_LE(double(toReader[msg::ResourceNodeHarvested]), allowed(options.harvestLimit));
    EXPECT_LE(double(toReader[msg::DropPickUp]), allowed(options.pickUpLimit));
    EXPECT_GE(toReader[msg::DropPickUp].load(), uint64_t(options.pickUpLimit.burst));
    // The ticks run ten times a second; one more for the entry.
    EXPECT_LE(double(toReader[msg::CampfireSync]), 10.0 * seconds + 2.0);
    EXPECT_LE(double(toReader[msg::PlayerName]), 1.0 + seconds / kNameResendSeconds + 1.0);
    EXPECT_GT(server.violationCount(), 0u); // the excess, counted
}

TEST(PeerRobustness, AClientThatStopsReadingIsDroppedWhileOthersChatAndShoot) {
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.chatLimit = options.volleyLimit = RateLimit{1e9, 1e9}; // unlimited: every round reaches the reader
    options.slowReaderStall = milliseconds(500);
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    RawClient a, b, slow;
    const uint32_t aId = rawEnter(a, server.url(), "ann");
    const uint32_t bId = rawEnter(b, server.url(), "bea");
    const uint32_t slowId = rawEnter(slow, server.url(), "sid", 4096);
    ASSERT_TRUE(aId != 0 && bId != 0 && slowId != 0);
    ASSERT_EQ(players(server), 3u);

    // From now on `slow` reads nothing. Every chat of a and every volley of b is one more message for it,
    // queued inside the very loops that walk the players.
    // a and b read everything meant for them before the next round, so only `slow` falls behind.
    const auto deadline = Clock::now() + milliseconds(60000);
    uint32_t sent = 0;
    size_t chatsAtB = 0, volleysAtA = 0;
    auto drain = [](RawClient& c, uint8_t type, size_t& count) {
        for (const Bytes& m : c.inbox) count += m[0] == type ? 1 : 0;
        c.inbox.clear();
    };
    while (players(server) == 3 && Clock::now() < deadline) {
        for (int i = 0; i < 50; ++i, ++sent) {
            ASSERT_TRUE(a.send(chat(aId, "line " + std::to_string(sent))));
            ASSERT_TRUE(b.send(volley(bId)));
        }
        ASSERT_TRUE(a.pumpUntil(
            [&] {
                b.startReading();
                b.pump();
                drain(a, msg::ArrowVolleyEvent, volleysAtA);
                drain(b, msg::ChatMessage, chatsAtB);
                return chatsAtB == sent && volleysAtA == sent;
            },
            milliseconds(10000)));
    }
    ASSERT_EQ(players(server), 2u) << sent << " chats sent";
    EXPECT_TRUE(log.hasWarn("reads too slowly, dropped"));

    // The two others play on.
    b.inbox.clear();
    ASSERT_TRUE(a.send(chat(aId, "still here")));
    bool heard = false;
    ASSERT_TRUE(b.pumpUntil(
        [&] {
            a.pump();
            for (const Bytes& m : b.inbox) heard |= m[0] == msg::ChatMessage && readText(&m[74], 256) == "still here";
            return heard;
        },
        milliseconds(5000)));
    const uint64_t ticks = server.tickStats().ticks;
    EXPECT_TRUE(PeerServer::waitFor([&] { return server.tickStats().ticks > ticks + 2; }, milliseconds(3000)));
}

TEST(PeerRobustness, JunkWithoutEndIsCountedButOnlyTheNewestViolationsAreKept) {
    PeerServer server(quickOptions());
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.udpBound());
    RawClient login;
    ASSERT_TRUE(login.open(server.url()));
    ASSERT_TRUE(login.send(cat({head(26)}))); // a login connection from now on
    ASSERT_TRUE(login.take(msg::ServerListResponse));

    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(udp, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(server.datagramPort());

    // Junk on both paths: messages of a type no client sends, on the login connection and by datagram.
    const Bytes junk = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    uint64_t messages = 0, datagrams = 0;
    const auto end = Clock::now() + milliseconds(2000);
    while (Clock::now() < end) {
        for (int i = 0; i < 100; ++i, ++messages) ASSERT_TRUE(login.send(junk));
        for (int i = 0; i < 100; ++i) {
            datagrams += sendto(udp, junk.data(), junk.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
                         ssize_t(junk.size());
        }
        login.pump();
    }
    close(udp);
    ASSERT_TRUE(login.send(cat({head(26)})));
    ASSERT_TRUE(login.take(msg::ServerListResponse, milliseconds(10000))); // every message was read by now
    // Datagrams the kernel dropped on a full buffer never reach the peer.
    EXPECT_GE(server.violationCount(), messages);
    EXPECT_LE(server.violationCount(), messages + datagrams);
    const auto kept = server.violations();
    EXPECT_EQ(kept.size(), kViolationsKept);
    EXPECT_NE(kept.back().what.find("not a client message"), std::string::npos);
}

TEST(PeerRobustness, JunkDatagramsFromOneSocketDoNotHideTheViolationsOfAnother) {
    ::vendrel::test::LogCapture log;
    PeerServer server(quickOptions());
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.udpBound());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(server.datagramPort());
    auto sendFrom = [&](int udp, const Bytes& bytes) {
        return sendto(udp, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
               ssize_t(bytes.size());
    };
    // Both from 127.0.0.1, as every client of this peer is; each from a socket of its own.
    const int noisy = socket(AF_INET, SOCK_DGRAM, 0), quiet = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(noisy, 0);
    ASSERT_GE(quiet, 0);
    const Bytes junk = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    uint64_t sent = 0;
    while (server.violationCount() < 100 && sent < 100000) {
        sent += sendFrom(noisy, junk) ? 1 : 0;
        if (sent % 50 == 0) PeerServer::waitFor([&] { return server.violationCount() >= sent; }, milliseconds(100));
    }
    ASSERT_GE(server.violationCount(), 100u);
    EXPECT_EQ(log.count("message type 238"), int(kViolationLinesPerMinute));

    const uint64_t before = server.violationCount();
    const Bytes other = {0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(sendFrom(quiet, other));
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.violationCount() > before; }, milliseconds(10000)));
    EXPECT_TRUE(log.hasWarn("message type 239"));
    close(noisy);
    close(quiet);
}

TEST(PeerRobustness, ANewcomerBeyondTheCapClosesTheOldestLoginAndTheOthersAreServed) {
    PeerOptions options = quickOptions();
    options.maxConnections = 4;
    options.loginLinger = std::chrono::minutes(10);
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    // Four logins of four accounts, none of which has had its server list yet: every place is taken by
    // connections that rank last, and newcomers still get in, each closing the oldest of them.
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawClient>());
        const std::string name = "h" + std::to_string(i);
        ASSERT_TRUE(held.back()->open(server.url())) << i;
        ASSERT_TRUE(held.back()->send(rawRegister(name, "pw")));
        ASSERT_TRUE(held.back()->take(msg::RegisterResponse));
        ASSERT_TRUE(held.back()->send(rawLogin(name, "pw")));
        const auto reply = held.back()->take(msg::LoginResponse);
        ASSERT_TRUE(reply && reply->size() >= 10 && (*reply)[9] == 1) << i;
    }
    // The first newcomer closes the oldest login; each after it the newcomer before, answered and not
    // logged in, which ranks below any login.
    std::vector<std::unique_ptr<RawClient>> extras;
    for (int i = 0; i < 3; ++i) {
        extras.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(extras.back()->open(server.url())) << i;
        ASSERT_TRUE(extras.back()->send(cat({head(26)})));
        EXPECT_TRUE(extras.back()->take(msg::ServerListResponse)) << i;
    }
    EXPECT_TRUE(held[0]->pumpUntil([&] { return held[0]->closed; }, milliseconds(5000)));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(extras[size_t(i)]->pumpUntil([&] { return extras[size_t(i)]->closed; }, milliseconds(5000))) << i;
    }
    EXPECT_EQ(server.openConnections().size(), 4u);
    // A place that frees up is taken by the next client without closing anyone.
    extras.back().reset();
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == 3; }, milliseconds(3000)));
    RawClient next;
    ASSERT_TRUE(next.open(server.url()));
    ASSERT_TRUE(next.send(cat({head(26)})));
    EXPECT_TRUE(next.take(msg::ServerListResponse));
    for (size_t i = 1; i < held.size(); ++i) {
        ASSERT_TRUE(held[i]->send(cat({head(26)})));
        EXPECT_TRUE(held[i]->take(msg::ServerListResponse)) << i;
    }
}

TEST(PeerRobustness, WithFewerPlacesThanAnAddressMayHoldTheAddressRuleStillMakesRoom) {
    // Every place held by connections that asked for the server list and were answered: a newcomer
    // takes the place of the oldest of them.
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.maxConnections = 4; // below connectionsPerAddress
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(held.back()->open(server.url())) << i;
        ASSERT_TRUE(held.back()->send(cat({head(26)})));
        ASSERT_TRUE(held.back()->take(msg::ServerListResponse));
    }
    const auto firstOpen = server.openConnections();
    ASSERT_EQ(firstOpen.size(), 4u);
    // No connection gives way in its first second, whatever it did.
    std::this_thread::sleep_for(milliseconds(1100));
    RawClient fresh;
    ASSERT_TRUE(fresh.open(server.url()));
    ASSERT_TRUE(fresh.send(cat({head(26)})));
    EXPECT_TRUE(fresh.take(msg::ServerListResponse));
    const auto open = server.openConnections();
    EXPECT_EQ(open.size(), 4u);
    EXPECT_TRUE(std::find(open.begin(), open.end(), firstOpen.front()) == open.end()); // the oldest went
    EXPECT_EQ(log.count("closed for a new one"), 1);
}

TEST(PeerRobustness, ConnectionsThatNeverLogInAreClosedAndFreeTheirPlaces) {
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.maxConnections = 4;
    options.loginTimeout = milliseconds(3000);
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    RawClient player;
    ASSERT_NE(rawEnter(player, server.url(), "pia"), 0u);
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == 1; }, milliseconds(10000)));

    // Three upgraded connections that send nothing fill the other places; a bare TCP one that never asks
    // for its upgrade waits at the door.
    RawClient idleA, idleB, idleC;
    ASSERT_TRUE(idleA.open(server.url()));
    ASSERT_TRUE(idleB.open(server.url()));
    ASSERT_TRUE(idleC.open(server.url()));
    const int bare = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(bare, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(server.port());
    ASSERT_EQ(connect(bare, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == 5; }, milliseconds(10000)));
    // Every place taken: a newcomer waits at the door, then takes the place of the oldest silent
    // connection once its own first second has passed, and times out too.
    RawClient newcomer;
    EXPECT_TRUE(newcomer.open(server.url()));
    EXPECT_TRUE(PeerServer::waitFor([&] { return log.count("closed for a new one") == 1; }, milliseconds(10000)));
    EXPECT_EQ(server.openConnections().size(), 5u);

    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == 1; }, milliseconds(30000)));
    close(bare);
    EXPECT_EQ(log.count("closed for a new one"), 1);
    EXPECT_EQ(log.count("did not log in within 3000 ms, closed"), 4);
    EXPECT_EQ(players(server), 1u); // the player stays past the time-out
    RawClient next;
    ASSERT_TRUE(next.open(server.url()));
    ASSERT_TRUE(next.send(cat({head(26)})));
    EXPECT_TRUE(next.take(msg::ServerListResponse));
}

TEST(PeerRobustness, AWrongPasswordFloodDoesNotDelayAnotherClient) {
    PeerOptions options = quickOptions();
    options.pbkdf2Iterations = 100000; // the executable's strength: tens of milliseconds per attempt
    // The other client asks as fast as it is answered, far beyond a login screen's pace: what is measured
    // here is the hashing's hold on the peer, not the rate of login requests.
    options.loginLimit = RateLimit{1e9, 1e9};
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    {
        RawClient owner;
        ASSERT_TRUE(owner.open(server.url()));
        ASSERT_TRUE(owner.send(rawRegister("vic", "right")));
        ASSERT_TRUE(owner.take(msg::RegisterResponse, milliseconds(10000)));
    }

    std::atomic<bool> flooding{true};
    std::atomic<int> refusals{0}, closedAfterFailures{0};
    std::vector<std::thread> flooders;
    for (int t = 0; t < 8; ++t) {
        flooders.emplace_back([&, t] {
            while (flooding) {
                RawClient c;
                if (!c.open(server.url())) continue;
                for (int attempt = 0; flooding; ++attempt) {
                    if (!c.send(rawLogin("vic", "wrong" + std::to_string(t) + "-" + std::to_string(attempt)))) break;
                    if (!c.take(msg::LoginResponse, milliseconds(10000))) break;
                    ++refusals;
                }
                if (flooding && c.closed) ++closedAfterFailures;
            }
        });
    }
    ASSERT_TRUE(PeerServer::waitFor([&] { return refusals > 8; }, milliseconds(20000)));

    // Meanwhile another client asks for the server list again and again.
    RawClient other;
    ASSERT_TRUE(other.open(server.url()));
    std::vector<double> waits;
    const auto deadline = Clock::now() + milliseconds(60000);
    while ((waits.size() < 20 || closedAfterFailures == 0) && Clock::now() < deadline) {
        const auto asked = Clock::now();
        ASSERT_TRUE(other.send(cat({head(26)})));
        ASSERT_TRUE(other.take(msg::ServerListResponse));
        waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
    }
    const int refusedMeanwhile = refusals;
    flooding = false;
    for (auto& t : flooders) t.join();
    std::sort(waits.begin(), waits.end());
    EXPECT_LT(waits[waits.size() / 2], 100.0);
    EXPECT_LT(waits.back(), 250.0);
    EXPECT_GT(refusedMeanwhile, 8);
    EXPECT_GT(closedAfterFailures.load(), 0); // each flooding connection is closed after three failures
}

TEST(PeerRobustness, WhatALoginNamesBeforeItsPasswordIsProvenDoesNotDecideWhoGivesWay) {
    // Wrong-password logins to one name are closed for newcomers while their hashes wait: that name's
    // owner then logs in after a login of another account, and the older of the two gives way first,
    // whatever either names.
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.pbkdf2Iterations = 4000000; // a second or more a hash: every login here still waits for its own
    options.connectionsPerAddress = 2;
    options.loginLimit = RateLimit{1e9, 1e9};
    options.recordReceived = true;
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(registerAccount(server, "own", "pw-own"));
    ASSERT_TRUE(registerAccount(server, "other", "pw-other"));
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().empty(); }, milliseconds(30000)));
    const size_t before = server.received().size();
    std::deque<RawClient> clients;
    // Opens a connection that logs in at once, and waits until the peer has read it and given it a place.
    const auto login = [&](const std::string& name, const std::string& password) -> RawClient& {
        RawClient& c = clients.emplace_back();
        EXPECT_TRUE(c.open(server.url()) && c.send(rawLogin(name, password))) << name;
        const size_t read = clients.size();
        EXPECT_TRUE(PeerServer::waitFor([&] { return server.received().size() == before + read; }, milliseconds(10000)));
        return c;
    };
    login("own", "wrong");
    login("own", "wrong");
    login("own", "wrong"); // closes the first, its hash still running
    RawClient& other = login("other", "pw-other");
    RawClient& owner = login("own", "pw-own");
    login("own", "wrong");
    EXPECT_EQ(log.count("closed for a new one"), 4);
    EXPECT_FALSE(other.take(msg::LoginResponse, milliseconds(30000)));
    const auto reply = owner.take(msg::LoginResponse, milliseconds(120000)); // two hashes' time at most
    ASSERT_TRUE(reply.has_value());
    EXPECT_NE((*reply)[9], 0);
}

TEST(PeerRobustness, TheQueueBudgetHoldsEveryWaitingReplyAndDropsTheConnectionHoldingTheMost) {
    // Three players that read nothing; replies pushed to them through the peer's own queue. The stall
    // rule is held off, so only the budget can drop anyone.
    struct Push {
        int to;
        size_t size, count;
    };
    struct Case {
        const char* label;
        size_t budget;
        std::vector<Push> pushes;
        int dropped;
    };
    // Each large reply is more than a socket's buffer can ever take, so it stays queued.
    const size_t KiB = 1024, MiB = 1024 * KiB;
    const Case cases[] = {
        {"large replies: the largest queue goes", 24 * MiB, {{0, 5 * MiB, 1}, {1, 5 * MiB, 1}, {2, 5 * MiB, 6}}, 2},
        // 96 KiB of payload beside the large reply fit the budget; the memory 6,000 messages hold does not.
        {"small replies count as the memory they hold", 5 * MiB + 256 * KiB, {{0, 5 * MiB, 1}, {0, 16, 6000}}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        ::vendrel::test::LogCapture log;
        PeerOptions options = quickOptions();
        options.queueBudget = k.budget;
        options.playerQueueShare = 64 * MiB;
        options.slowReaderStall = std::chrono::minutes(10);
        options.slowReaderLimit = 1000000;
        PeerServer server(options);
        ASSERT_TRUE(server.start());
        RawClient clients[3];
        ConnId conns[3] = {};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(rawEnter(clients[i], server.url(), "q" + std::to_string(i), 4096), 0u);
            ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == size_t(i + 1); },
                                            milliseconds(10000)));
            conns[i] = server.openConnections().back();
        }
        for (const Push& p : k.pushes) {
            for (size_t n = 0; n < p.count; ++n) {
                server.sendBinary(conns[p.to], Bytes(p.size, 0xEE));
            }
        }
        ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == 2; }, milliseconds(30000)));
        const auto open = server.openConnections();
        EXPECT_EQ(std::count(open.begin(), open.end(), conns[k.dropped]), 0);
        EXPECT_TRUE(log.hasWarn("the most of any: dropped to keep within " + std::to_string(k.budget)));
        EXPECT_LE(server.queueStats().peakBytes, k.budget);
        // Nothing the budget did not ask for: the others are still players.
        EXPECT_EQ(players(server), 2u);
    }
}

TEST(PeerRobustness, TheTickDropsAStalledConnectionWithoutAPlayerThatNothingMoreIsQueuedFor) {
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.loginQueueShare = 8 * 1024 * 1024; // the one reply fits its share: only the stall can end it
    options.slowReaderStall = milliseconds(500);
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    RawClient silent, reader;
    ASSERT_TRUE(silent.open(server.url(), 4096));
    ASSERT_TRUE(silent.send(cat({head(26)})));
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == 1; }, milliseconds(10000)));
    const ConnId stalled = server.openConnections().back();
    ASSERT_TRUE(reader.open(server.url()));
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == 2; }, milliseconds(10000)));

    // More than the socket can take: the last reply it is ever sent stays in flight.
    server.sendBinary(stalled, Bytes(6 * 1024 * 1024, 0xEE));
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == 1; }, milliseconds(30000)));
    EXPECT_NE(server.openConnections().back(), stalled);
    EXPECT_TRUE(log.hasWarn("connection " + std::to_string(stalled) + " reads too slowly, dropped"));
    // Its memory is given back, the reply in flight included.
    EXPECT_TRUE(PeerServer::waitFor([&] { return server.queueStats().queuedBytes == 0; }, milliseconds(10000)));
    // The one that reads stays.
    ASSERT_TRUE(reader.send(cat({head(26)})));
    EXPECT_TRUE(reader.take(msg::ServerListResponse));
}

TEST(PeerRobustness, ALoginConnectionClosesSoonAfterItsServerListWhileOthersStay) {
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.loginLinger = milliseconds(1000);
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    RawClient asking, player;
    ASSERT_TRUE(asking.open(server.url()));
    ASSERT_TRUE(asking.send(cat({head(26)})));
    ASSERT_TRUE(asking.take(msg::ServerListResponse));
    ASSERT_NE(rawEnter(player, server.url(), "pia"), 0u);

    RawClient login;
    ASSERT_TRUE(login.open(server.url()));
    ASSERT_TRUE(login.send(rawRegister("lou", "pw")));
    ASSERT_TRUE(login.take(msg::RegisterResponse));
    ASSERT_TRUE(login.send(rawLogin("lou", "pw")));
    const auto reply = login.take(msg::LoginResponse);
    ASSERT_TRUE(reply && reply->size() >= 10 && (*reply)[9] == 1);
    // A client that reads its login reply late (a slow frame) still gets its server list: the linger
    // has not started while the list is not asked for.
    EXPECT_FALSE(login.pumpUntil([&] { return login.closed; }, milliseconds(2500)));
    ASSERT_TRUE(login.send(cat({head(26)})));
    EXPECT_TRUE(login.take(msg::ServerListResponse));
    ASSERT_TRUE(login.pumpUntil([&] { return login.closed; }, milliseconds(30000)));

    // Not logged in yet (its own time-out is minutes here) and a player: both still served.
    ASSERT_TRUE(asking.send(cat({head(26)})));
    EXPECT_TRUE(asking.take(msg::ServerListResponse));
    EXPECT_FALSE(asking.closed);
    EXPECT_EQ(players(server), 1u);
    EXPECT_EQ(server.openConnections().size(), 2u);
}

TEST(PeerRobustness, AFreshClientEntersWhileItsAddressKeepsReconnectingToHoldEveryPlace) {
    // The holder opens connections without end from the fresh client's own address, as fast as the peer
    // takes them, and keeps more of them open than the peer has places: silent ones, or each with a login.
    struct Case {
        const char* label;
        bool logIn;
    };
    const Case cases[] = {{"reconnects at once", false}, {"logs in once per connection", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        PeerOptions options = quickOptions();
        options.maxConnections = 96;
        options.connectionsPerAddress = 32;
        PeerServer server(options);
        ASSERT_TRUE(server.start());
        if (k.logIn) {
            ASSERT_TRUE(registerAccount(server, "hol", "pw-hol"));
        }
        Holder holder;
        holder.thread = std::thread([&] {
            std::deque<std::unique_ptr<RawClient>> held;
            while (holder.holding) {
                auto c = std::make_unique<RawClient>();
                if (!c->open(server.url())) continue;
                const bool loggedIn = !k.logIn || (c->send(rawLogin("hol", "pw-hol")) &&
                                                   c->take(msg::LoginResponse, milliseconds(5000)));
                if (!loggedIn) continue;
                ++holder.opened;
                held.push_back(std::move(c));
                if (held.size() > 128) held.pop_front();
            }
        });
        ASSERT_TRUE(PeerServer::waitFor([&] { return holder.opened > 100; }, milliseconds(60000)));

        RawClient fresh;
        EXPECT_NE(rawEnter(fresh, server.url(), "fay"), 0u);
        const uint64_t openedBefore = holder.opened;
        // The holder's churn goes on around the player without moving it.
        ASSERT_TRUE(PeerServer::waitFor([&] { return holder.opened > openedBefore + 100; }, milliseconds(60000)));
        EXPECT_EQ(players(server), 1u);
        EXPECT_LE(server.openConnections().size(), options.connectionsPerAddress + 1 + options.doorPlaces);
    }
}

// The time one login takes on an idle peer with `options`, for bounds that scale with the machine.
Clock::duration oneLogin(const std::string& url, const std::string& name) {
    RawClient c;
    const auto start = Clock::now();
    if (!c.open(url) || !c.send(rawLogin(name, "pw-" + name)) || !c.take(msg::LoginResponse)) return Clock::duration::max();
    return Clock::now() - start;
}

TEST(PeerRobustness, PasswordsOfConnectionsThatLeftAreNeverHashedAndARealLoginIsAnsweredAtOnce) {
    // Hundreds of connections each send a login and close at once, faster than two threads hash: their
    // hashes are dropped with them, so a real login waits for a hash or two, not for all of theirs.
    struct Case {
        const char* label;
        bool newNames; // each a first login of a new name under --auto-register
    };
    for (const Case& k : {Case{"new names", true}, Case{"an existing account", false}}) {
        SCOPED_TRACE(k.label);
        PeerOptions options = quickOptions();
        options.pbkdf2Iterations = 100000; // the executable's strength: tens of milliseconds per attempt
        options.autoRegister = true;
        options.accountLimit = RateLimit{1e9, 1e9}; // the hashing alone is in question here
        PeerServer server(options);
        ASSERT_TRUE(server.start());
        ASSERT_NE(oneLogin(server.url(), "real"), Clock::duration::max());
        const auto single = oneLogin(server.url(), "real");
        constexpr int kLeaving = 300;
        for (int i = 0; i < kLeaving; ++i) {
            RawClient c;
            ASSERT_TRUE(c.open(server.url()));
            ASSERT_TRUE(c.send(rawLogin(k.newNames ? "gone" + std::to_string(i) : "real", "pw-real")));
        }
        // Hashing all of theirs takes a hundred and fifty logins' time; a few are allowed.
        const auto flooded = oneLogin(server.url(), "real");
        EXPECT_LT(flooded, 20 * single + milliseconds(500))
            << std::chrono::duration<double>(flooded).count() << " s against "
            << std::chrono::duration<double>(single).count() << " s for one";
    }
}

TEST(PeerRobustness, PasswordsWaitingForAHashAreBoundedAndTheirWaitIsNotTheClients) {
    // Logins on connections that stay open, all at once: the first wait for their hash, past the bound
    // the rest are refused at once; none that waits is closed by the login time-out while it waits.
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.pbkdf2Iterations = 200000;
    options.loginTimeout = milliseconds(1500);
    // The bound is set from one hash's time on this machine, so that the last of those that wait wait
    // twice the time-out.
    Clock::duration single{};
    {
        RecordingSink sink;
        PeerWorld probe(options, sink);
        probe.opened(1);
        const auto start = Clock::now();
        probe.received(1, rawRegister("probe", "pw"));
        single = Clock::now() - start;
    }
    // A loaded machine may hash far slower than the probe did: the time-out stays well above one hash.
    options.loginTimeout = std::max(options.loginTimeout, std::chrono::duration_cast<milliseconds>(6 * single));
    const auto hashes = size_t(4 * options.loginTimeout / std::max<Clock::duration>(single, milliseconds(1))) + 1;
    options.hashQueueLimit = std::clamp<size_t>(hashes, 8, 48);
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(registerAccount(server, "ola", "pw-ola"));
    const int clients = int(options.hashQueueLimit) + 24;
    std::vector<std::unique_ptr<RawClient>> open;
    for (int i = 0; i < clients; ++i) {
        open.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(open.back()->open(server.url()));
        ASSERT_TRUE(open.back()->send(rawLogin("ola", "pw-ola")));
    }
    int loggedIn = 0, refused = 0, unanswered = 0;
    for (auto& c : open) {
        const auto reply = c->take(msg::LoginResponse, milliseconds(120000));
        if (!reply || reply->size() < 10) {
            ++unanswered;
        } else if ((*reply)[9] != 0) {
            ++loggedIn;
        } else {
            ++refused;
        }
    }
    std::printf("one hash %.3f s, bound %zu; %d logged in, %d refused, %d unanswered\n",
                std::chrono::duration<double>(single).count(), options.hashQueueLimit, loggedIn, refused,
                unanswered);
    // A connection closed while its password waited would have no answer.
    EXPECT_EQ(unanswered, 0);
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(log.hasWarn("too many passwords waiting to be hashed"));
    EXPECT_GE(loggedIn, int(options.hashQueueLimit));
}

// The head of an upgrade request for `target`, its blank line still to come.
std::string upgradeHead(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
}

// The path of the server's address, "/<token>/".
std::string targetOf(const PeerServer& server) {
    const std::string url = server.url();
    return url.substr(url.find('/', std::string("ws://").size()));
}

// Sends `request` on a connection of its own; the answer's head, or what came before the peer closed.
std::string upgradeReply(uint16_t port, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return "";
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 ||
        write(fd, request.data(), request.size()) != ssize_t(request.size())) {
        close(fd);
        return "";
    }
    std::string reply;
    const auto deadline = Clock::now() + milliseconds(20000);
    while (Clock::now() < deadline && reply.find("\r\n\r\n") == std::string::npos) {
        pollfd ready{fd, POLLIN, 100};
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[1024];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, size_t(n));
    }
    close(fd);
    return reply;
}

TEST(PeerRobustness, OnlyAnUpgradeToTheRunsAddressWithoutAnOriginGetsIn) {
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.token = "Tok3n-of-the-run.0123";
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    EXPECT_EQ(server.url(), "ws://127.0.0.1:" + std::to_string(server.port()) + "/Tok3n-of-the-run.0123/");
    struct Case {
        const char* label;
        std::string target;
        std::string extra; // header lines
        bool upgraded;
    };
    const Case cases[] = {
        {"no token", "/", "", false},
        {"a wrong token", "/Tok3n-of-the-run.0124/", "", false},
        {"a prefix of it", "/Tok3n-of-the-run.012", "", false},
        {"a prefix of it with its slash", "/Tok3n-of-the-run.012/", "", false},
        {"the token without the last slash", "/Tok3n-of-the-run.0123", "", false},
        {"the token with more after it", "/Tok3n-of-the-run.0123/x", "", false},
        {"the token with a query", "/Tok3n-of-the-run.0123/?a=1", "", false},
        {"the token in another case", "/tok3n-of-the-run.0123/", "", false},
        {"the right token from a web page", "/Tok3n-of-the-run.0123/", "Origin: http://127.0.0.1:8000\r\n", false},
        {"the right token", "/Tok3n-of-the-run.0123/", "", true},
    };
    int refused = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const std::string reply = upgradeReply(server.port(), upgradeHead(k.target) + k.extra + "\r\n");
        EXPECT_EQ(reply.rfind(k.upgraded ? "HTTP/1.1 101" : "HTTP/1.1 403", 0), 0u) << reply;
        refused += k.upgraded ? 0 : 1;
    }
    // A refused one never reached the world: no connection there, no violation, one counted line each.
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().empty(); }, milliseconds(10000)));
    EXPECT_EQ(server.violationCount(), 0u);
    EXPECT_EQ(log.count("refused: its upgrade request has no place here"), refused);
    EXPECT_EQ(log.count("Tok3n-of-the-run"), 0);
}

TEST(PeerRobustness, StrangersAtFullSpeedLeaveARealLoginServedAndTheLogShort) {
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.maxConnections = 64;
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(registerAccount(server, "ria", "pw-ria"));
    // Strangers that ask for the bare address again and again, and as many that never finish asking.
    constexpr int kSilent = 200;
    std::vector<int> silent;
    for (int i = 0; i < kSilent; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(server.port());
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
        silent.push_back(fd);
    }
    std::atomic<bool> flooding{true};
    std::atomic<uint64_t> knocks{0};
    std::vector<std::thread> strangers;
    for (int t = 0; t < 4; ++t) {
        strangers.emplace_back([&] {
            const std::string request = upgradeHead("/") + "\r\n";
            while (flooding) {
                if (upgradeReply(server.port(), request).rfind("HTTP/1.1 403", 0) == 0) ++knocks;
            }
        });
    }
    ASSERT_TRUE(PeerServer::waitFor([&] { return knocks > 200; }, milliseconds(60000)));
    for (int i = 0; i < 5; ++i) {
        RawClient real;
        ASSERT_TRUE(real.open(server.url())) << i;
        ASSERT_TRUE(real.send(rawLogin("ria", "pw-ria"))) << i;
        const auto reply = real.take(msg::LoginResponse);
        ASSERT_TRUE(reply.has_value()) << i;
        EXPECT_NE((*reply)[9], 0) << i;
    }
    flooding = false;
    for (auto& t : strangers) t.join();
    for (int fd : silent) close(fd);
    EXPECT_EQ(server.violationCount(), 0u);
    // One minute's budget of refusal lines at most; the rest are counted.
    EXPECT_LE(log.count("refused: its upgrade request"), 10);
}

TEST(PeerRobustness, AnUpgradeRequestWithABodyIsRefused) {
    PeerOptions options = quickOptions();
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    const std::string head = upgradeHead(targetOf(server));
    struct Case {
        const char* label;
        std::string request;
        bool upgraded;
    };
    const Case cases[] = {
        {"no body", head + "\r\n", true},
        {"a body of 16 bytes", head + "Content-Length: 16\r\n\r\n0123456789abcdef", false},
        {"a chunked body", head + "Transfer-Encoding: chunked\r\n\r\n10\r\n0123456789abcdef\r\n0\r\n\r\n", false},
        {"a body of 1000 KiB announced", head + "Content-Length: 1024000\r\n\r\n", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const std::string reply = upgradeReply(server.port(), k.request);
        EXPECT_EQ(reply.rfind("HTTP/1.1 101", 0) == 0, k.upgraded) << reply;
    }
}

// A masked binary frame of `payload`, as a client sends it.
std::string clientFrame(const Bytes& payload) {
    static constexpr uint8_t kMask[4] = {0x5b, 0x17, 0xc2, 0x6e};
    std::string frame = {char(0x82), char(0x80 | payload.size())};
    frame.append(reinterpret_cast<const char*>(kMask), 4);
    for (size_t i = 0; i < payload.size(); ++i) frame += char(payload[i] ^ kMask[i % 4]);
    return frame;
}

// Sends `request` on a connection of its own and reads until the peer closes it: what came, and whether
// it closed within the time-out.
std::pair<std::string, bool> replyAndClose(uint16_t port, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 ||
        write(fd, request.data(), request.size()) != ssize_t(request.size())) {
        if (fd >= 0) close(fd);
        return {"", false};
    }
    std::string reply;
    bool closed = false;
    const auto deadline = Clock::now() + milliseconds(20000);
    while (!closed && Clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[1024];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        closed = n <= 0;
        reply.append(buffer, size_t(std::max<ssize_t>(n, 0)));
    }
    close(fd);
    return {reply, closed};
}

TEST(PeerRobustness, AnUpgradeRequestWithBytesBehindItIsRefusedAndClosed) {
    // A client waits for the 101 before it sends a frame; bytes that come with the request are refused with
    // one counted line, and reach nothing.
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(registerAccount(server, "ria", "pw-ria"));
    const std::string request = upgradeHead(targetOf(server)) + "\r\n";
    struct Case {
        const char* label;
        std::string behind;
    };
    const Case cases[] = {
        {"its login frame", clientFrame(rawLogin("ria", "pw-ria"))},
        {"one byte", "x"},
        {"a second upgrade request", request},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const auto [reply, closed] = replyAndClose(server.port(), request + k.behind);
        EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply;
        EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos) << reply;
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(upgradeReply(server.port(), request).rfind("HTTP/1.1 101", 0), 0u);
    EXPECT_EQ(log.count("refused: it sent bytes behind its upgrade request"), int(std::size(cases)));
    EXPECT_FALSE(log.has("\"ria\" logged in"));
    EXPECT_EQ(server.violationCount(), 0u);
}

// A connection whose upgrade request never ends; -1 when it cannot be opened.
int openUnfinished(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    const std::string partial = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 ||
        send(fd, partial.data(), partial.size(), MSG_NOSIGNAL) != ssize_t(partial.size())) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

TEST(PeerRobustness, StrangersAtAFullDoorCloseNoClientBetweenItsUpgradeAndItsLogin) {
    // A program without the run's address keeps the door full with upgrade requests that never end, one
    // more every millisecond, each closing a connection waiting there. Real clients send their login 50 ms
    // after their 101, and not before the door has turned over twice since: each is answered.
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.doorPlaces = 32; // turned over well within a client's 50 ms
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(registerAccount(server, "ria", "pw-ria"));
    std::atomic<uint64_t> closedAtDoor{0}; // the flood's connections the peer closed
    Holder flood;
    flood.thread = std::thread([&] {
        std::deque<int> open;
        auto tick = Clock::now();
        while (flood.holding) {
            if (const int fd = openUnfinished(server.port()); fd >= 0) open.push_back(fd);
            closedAtDoor += std::erase_if(open, [](int fd) {
                char c = 0;
                const ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT);
                const bool closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                if (closed) close(fd);
                return closed;
            });
            tick = std::max(tick + milliseconds(1), Clock::now() - milliseconds(5)); // no burst after a stall
            std::this_thread::sleep_until(tick);
        }
        for (int fd : open) close(fd);
    });
    ASSERT_TRUE(PeerServer::waitFor([&] { return closedAtDoor > options.doorPlaces; }, milliseconds(60000)));

    constexpr int kClients = 20;
    int served = 0;
    for (int i = 0; i < kClients; ++i) {
        RawClient real;
        ASSERT_TRUE(real.open(server.url())) << i;
        const auto upgraded = Clock::now();
        const uint64_t closedBefore = closedAtDoor;
        const auto turnedOver = [&] {
            return Clock::now() - upgraded >= milliseconds(50) && closedAtDoor >= closedBefore + 2 * options.doorPlaces;
        };
        ASSERT_TRUE(PeerServer::waitFor(turnedOver, milliseconds(60000))) << i;
        const auto sent = Clock::now();
        ASSERT_TRUE(real.send(rawLogin("ria", "pw-ria"))) << i;
        const auto reply = real.take(msg::LoginResponse);
        const auto waited = Clock::now() - sent;
        const bool answered = reply && reply->size() >= 10 && (*reply)[9] != 0;
        EXPECT_TRUE(answered) << i;
        EXPECT_LT(waited, milliseconds(2000)) << i << ": " << std::chrono::duration<double>(waited).count() << " s";
        served += answered && waited < milliseconds(2000) ? 1 : 0;
    }
    EXPECT_EQ(served, kClients);
    EXPECT_TRUE(log.has("connections waiting for their first message; connection"));
}

TEST(PeerRobustness, ADoorFullOfClientsWithTheAddressClosesTheNewcomerNotThem) {
    // Clients with the run's address fill the door between their 101 and their login; a newcomer that has
    // shown nothing yet is the one closed, and each of them logs in.
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.doorPlaces = 4;
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    const std::array<std::string, 4> names = {"ria", "bo", "cam", "dao"};
    for (const std::string& name : names) {
        ASSERT_TRUE(registerAccount(server, name, "pw-" + name));
    }
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().empty(); }, milliseconds(10000)));
    std::vector<std::unique_ptr<RawClient>> clients;
    for (size_t i = 0; i < options.doorPlaces; ++i) {
        clients.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(clients.back()->open(server.url())) << i;
    }
    const int newcomer = openUnfinished(server.port());
    ASSERT_GE(newcomer, 0);
    // A client silent for a second takes its place and leaves the door: on a machine that slow the
    // newcomer finds room, and only the logins below are checked.
    const bool doorFull = PeerServer::waitFor(
        [&] { return log.has("connections to the run's address wait at the door; a new one closed"); },
        milliseconds(2000));
    if (doorFull) {
        char c = 0;
        const ssize_t n = recv(newcomer, &c, 1, 0);
        EXPECT_TRUE(n == 0 || (n < 0 && errno == ECONNRESET)) << "the newcomer is closed";
    }
    close(newcomer);
    for (size_t i = 0; i < clients.size(); ++i) {
        ASSERT_TRUE(clients[i]->send(rawLogin(names[i], "pw-" + names[i]))) << i;
        const auto reply = clients[i]->take(msg::LoginResponse);
        EXPECT_TRUE(reply && reply->size() >= 10 && (*reply)[9] != 0) << i;
    }
    EXPECT_FALSE(log.has("closed for a new one")) << log.all();
}

TEST(PeerRobustness, HoldersThatFillTheAddressAtOnceGiveWayToARealLoginInTheirFirstSecond) {
    // A program fills the address's places at once, each connection asking for the server list and
    // answered. Within the holders' first second a real client logs in (or registered just before and
    // logs in) and asks for its list, and holders keep arriving: the oldest answered holder gives way each
    // time, never the real client's connection.
    struct Case {
        const char* label;
        bool registerFirst;
    };
    for (const Case& k : {Case{"logs in", false}, Case{"registers, then logs in", true}}) {
        SCOPED_TRACE(k.label);
        PeerOptions options = quickOptions();
        options.connectionsPerAddress = 4; // few, so the holders fill them within their first second
        PeerServer server(options);
        ASSERT_TRUE(server.start());
        if (!k.registerFirst) {
            ASSERT_TRUE(registerAccount(server, "ria", "pw-ria"));
        }
        ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().empty(); }, milliseconds(10000)));
        std::vector<std::unique_ptr<RawClient>> holders;
        auto hold = [&] {
            auto c = std::make_unique<RawClient>();
            const bool answered =
                c->open(server.url()) && c->send(cat({head(26)})) && c->take(msg::ServerListResponse);
            holders.push_back(std::move(c));
            return answered;
        };
        RawClient real;
        Clock::time_point realOpened;
        if (k.registerFirst) {
            // Registered before the holders came, the real connection is the oldest answered one.
            realOpened = Clock::now();
            ASSERT_TRUE(real.open(server.url()));
            ASSERT_TRUE(real.send(rawRegister("ria", "pw-ria")));
            const auto registered = real.take(msg::RegisterResponse);
            ASSERT_TRUE(registered && registered->size() >= 10 && (*registered)[9] != 0);
        }
        for (size_t i = k.registerFirst ? 1 : 0; i < options.connectionsPerAddress; ++i) {
            ASSERT_TRUE(hold()) << i;
        }
        if (k.registerFirst) {
            EXPECT_TRUE(hold());
            if (Clock::now() - realOpened > milliseconds(800)) {
                // Too slow a machine: past its first second the registered connection gives way by design.
                std::printf("registered connection past its first second before the holders came; case not shown\n");
                continue;
            }
        } else {
            ASSERT_TRUE(real.open(server.url()));
        }
        ASSERT_TRUE(real.send(rawLogin("ria", "pw-ria")));
        const auto reply = real.take(msg::LoginResponse);
        ASSERT_TRUE(reply && reply->size() >= 10 && (*reply)[9] != 0);
        EXPECT_TRUE(hold());
        ASSERT_TRUE(real.send(cat({head(26)})));
        EXPECT_TRUE(real.take(msg::ServerListResponse));

        for (size_t i = 0; i < holders.size(); ++i) {
            holders[i]->pumpUntil([&] { return holders[i]->closed; }, milliseconds(i < 2 ? 5000 : 100));
            EXPECT_EQ(holders[i]->closed, i < 2) << "holder " << i;
        }
    }
}

TEST(PeerRobustness, HoldersThatSpeakOnceNeverTakeARealClientsLoginAndLoopbackIsOneAddress) {
    // A program opens a connection every 10 ms, asks each for the server list and keeps it, more than the
    // address's places: from 127.0.0.1, or each from another loopback address. A real client logs in,
    // waits past its first second, and asks for the server list: it gets it every time.
    struct Case {
        const char* label;
        bool manySources;
    };
    for (const Case& k : {Case{"one address", false}, Case{"many loopback addresses", true}}) {
        SCOPED_TRACE(k.label);
        PeerOptions options = quickOptions();
        // More places than the holder opens in a second: a connection is spared in its first second.
        options.connectionsPerAddress = 150;
        PeerServer server(options);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(registerAccount(server, "ria", "pw-ria"));
        Holder holder;
        holder.thread = std::thread([&] {
            std::deque<std::unique_ptr<RawClient>> held;
            uint32_t source = 2;
            while (holder.holding) {
                const auto next = Clock::now() + milliseconds(10);
                auto c = std::make_unique<RawClient>();
                const std::string from = "127.0." + std::to_string(source / 250) + "." + std::to_string(2 + source % 250);
                ++source;
                const bool open = k.manySources ? c->openFrom(from, server.url()) : c->open(server.url());
                if (open && c->send(cat({head(26)})) && c->take(msg::ServerListResponse, milliseconds(5000))) {
                    ++holder.opened;
                    held.push_back(std::move(c));
                    if (held.size() > 400) held.pop_front();
                }
                std::this_thread::sleep_until(next);
            }
        });
        ASSERT_TRUE(PeerServer::waitFor([&] { return holder.opened > options.connectionsPerAddress + 50; },
                                        milliseconds(60000)));

        constexpr int kLogins = 5;
        int served = 0;
        for (int i = 0; i < kLogins; ++i) {
            RawClient real;
            const auto opened = Clock::now();
            if (!real.open(server.url()) || !real.send(rawLogin("ria", "pw-ria"))) continue;
            const auto reply = real.take(msg::LoginResponse);
            if (!reply || reply->size() < 10 || (*reply)[9] == 0) continue;
            // A player reads the login reply and picks a server: past the first second.
            real.pumpUntil([&] { return real.closed || Clock::now() - opened > milliseconds(1200); }, milliseconds(5000));
            if (!real.closed && real.send(cat({head(26)})) && real.take(msg::ServerListResponse)) ++served;
        }
        EXPECT_EQ(served, kLogins);
        // The holder's connections count as one address's, whatever their source.
        EXPECT_LE(server.openConnections().size(), options.connectionsPerAddress + 2);
        RawClient fresh;
        EXPECT_NE(rawEnter(fresh, server.url(), "fin"), 0u);
    }
}

TEST(PeerRobustness, HoldersThatLogInAndReopenWhenClosedGiveWayToARealLoginAndAFreshClient) {
    // A program holds every place with connections that each log in to an account of their own and
    // never ask for the server list, opening again at once whatever the peer closes; or holds the few
    // places players leave. A program that logs in again as soon as each answer comes, keeping a hash
    // waiting, would crowd out the clients beside it with the run's address: without it, it stays at the
    // door. A real client logs in and asks for its list; a fresh one registers, logs in and enters.
    struct Case {
        const char* label;
        size_t players;       // entered before the holders come
        bool loginAgain;      // each holder logs in again as soon as it is answered
        bool freshEnters;     // a player place is left for the fresh client
        bool withAddress;     // the holders have the run's address
    };
    const Case cases[] = {
        {"free accounts, never asking for the list", 0, false, true, true},
        {"a login always waiting for its hash, without the address", 0, true, true, false},
        {"players in every place but the kept ones", 16, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        PeerOptions options = quickOptions();
        options.maxConnections = 16 + kPlacesKeptForLogins;
        options.pbkdf2Iterations = k.loginAgain ? 20000 : 1000;
        PeerServer server(options);
        ASSERT_TRUE(server.start());
        const std::vector<std::unique_ptr<RawClient>> entered = enterPlayers(server, k.players);
        ASSERT_EQ(entered.size(), k.players);
        ASSERT_TRUE(registerAccount(server, "ria", "pw-ria"));
        const size_t holders = options.maxConnections - k.players;
        for (size_t i = 0; i < holders; ++i) ASSERT_TRUE(registerAccount(server, "h" + std::to_string(i), "pw"));
        // Every login connection of the players and registrations has gone.
        ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == k.players; },
                                        milliseconds(30000)));

        std::atomic<uint64_t> answered{0}; // before the holder, whose thread counts it until joined
        std::atomic<uint64_t> tried{0};
        const std::string url = k.withAddress ? server.url() : "ws://127.0.0.1:" + std::to_string(server.port()) + "/";
        Holder holder;
        holder.thread = std::thread([&] {
            std::vector<std::unique_ptr<RawClient>> slots(holders);
            while (holder.holding) {
                for (size_t i = 0; i < holders && holder.holding; ++i) {
                    auto& c = slots[i];
                    const Bytes request = rawLogin("h" + std::to_string(i), "pw");
                    if (!c || c->closed) {
                        c = std::make_unique<RawClient>();
                        ++tried;
                        if (!c->open(url) || !c->send(request)) {
                            c->closed = true;
                            continue;
                        }
                        ++holder.opened;
                        c->startReading();
                    }
                    c->pump();
                    while (!c->inbox.empty()) {
                        answered += c->inbox.front()[0] == msg::LoginResponse ? 1 : 0;
                        c->inbox.pop_front();
                        if (k.loginAgain && !c->send(request)) c->closed = true;
                    }
                }
            }
        });
        if (k.withAddress) {
            ASSERT_TRUE(PeerServer::waitFor([&] { return answered >= (k.loginAgain ? 2 : 1) * holders; },
                                            milliseconds(60000)));
            EXPECT_EQ(server.openConnections().size(), options.maxConnections);
        } else {
            ASSERT_TRUE(PeerServer::waitFor([&] { return tried >= 4 * holders; }, milliseconds(60000)));
            EXPECT_EQ(answered, 0u);
        }

        RawClient real;
        ASSERT_TRUE(real.open(server.url()));
        ASSERT_TRUE(real.send(rawLogin("ria", "pw-ria")));
        const auto reply = real.take(msg::LoginResponse);
        ASSERT_TRUE(reply && reply->size() >= 10 && (*reply)[9] != 0);
        ASSERT_TRUE(real.send(cat({head(26)})));
        EXPECT_TRUE(real.take(msg::ServerListResponse));
        RawClient fresh;
        if (k.freshEnters) {
            EXPECT_NE(rawEnter(fresh, server.url(), "fay"), 0u);
        }
        EXPECT_EQ(players(server), k.players + (k.freshEnters ? 1 : 0));
    }
}

TEST(PeerRobustness, StrangersBeyondThePlacesNeverKeepARealLoginWaiting) {
    // A program without the run's address keeps far more connections than the address has places, each
    // asking to log in, opened again whenever closed: those the peer has not taken yet wait in its kernel
    // queue, ahead of any real client's, and each is refused at the door. Holders of one account, or of accounts of their own
    // beside players in every place but those kept for logins.
    struct Case {
        const char* label;
        size_t players;
        size_t places;  // connections in all
        int holders;
        bool ownAccounts;
    };
    const Case cases[] = {
        {"one account", 0, 24, 150, false},
        {"accounts of their own beside players", 16, 16 + kPlacesKeptForLogins, 128, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        PeerOptions options = quickOptions();
        options.maxConnections = k.places;
        options.connectionsPerAddress = 16;
        PeerServer server(options);
        ASSERT_TRUE(server.start());
        const std::vector<std::unique_ptr<RawClient>> entered = enterPlayers(server, k.players);
        ASSERT_EQ(entered.size(), k.players);
        ASSERT_TRUE(registerAccount(server, "ria", "pw-ria"));
        for (int i = 0; i < (k.ownAccounts ? k.holders : 1); ++i) {
            ASSERT_TRUE(registerAccount(server, "h" + std::to_string(i), "pw"));
        }
        std::atomic<uint64_t> opened{0};
        struct Holders {
            std::atomic<bool> holding{true};
            std::vector<std::thread> threads;
            ~Holders() {
                holding = false;
                for (auto& t : threads) t.join();
            }
        } holders;
        for (int i = 0; i < k.holders; ++i) {
            holders.threads.emplace_back([&, i] {
                const Bytes login = rawLogin("h" + std::to_string(k.ownAccounts ? i : 0), "pw");
                const std::string bare = "ws://127.0.0.1:" + std::to_string(server.port()) + "/";
                while (holders.holding) {
                    RawClient c;
                    ++opened;
                    if (!c.open(bare) || !c.send(login)) continue;
                    c.startReading();
                    c.pumpUntil([&] { return c.closed || !holders.holding; }, milliseconds(60000));
                }
            });
        }
        ASSERT_TRUE(PeerServer::waitFor([&] { return opened > uint64_t(2 * k.holders); }, milliseconds(60000)));

        // A real client's whole login, three times, from the back of the queue.
        for (int attempt = 0; attempt < 3; ++attempt) {
            RawClient real;
            const auto start = Clock::now();
            ASSERT_TRUE(real.open(server.url())) << attempt;
            ASSERT_TRUE(real.send(rawLogin("ria", "pw-ria")));
            const auto reply = real.take(msg::LoginResponse, milliseconds(30000));
            const auto waited = Clock::now() - start;
            ASSERT_TRUE(reply && reply->size() >= 10 && (*reply)[9] != 0) << attempt;
            EXPECT_LT(waited, milliseconds(5000)) << attempt << ": "
                                                  << std::chrono::duration<double>(waited).count() << " s";
            ASSERT_TRUE(real.send(cat({head(26)})));
            EXPECT_TRUE(real.take(msg::ServerListResponse)) << attempt;
        }
        EXPECT_EQ(players(server), k.players);
    }
}

TEST(PeerRobustness, APlayersViolationIsLoggedWhileFortyPlayersOfOneProgramSpendTheirCeiling) {
    // Forty players of one program send junk until the players' ceiling of the minute is spent; the first
    // refused hit of another player is still logged, its second of the minute not.
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.clock = [] { return PeerTime{}; }; // the whole test within one minute of the violation log
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    const std::vector<std::unique_ptr<RawClient>> crowd = enterPlayers(server, 40);
    ASSERT_EQ(crowd.size(), 40u);
    RawClient hitter, target;
    const uint32_t hitterId = rawEnter(hitter, server.url(), "hal");
    const uint32_t targetId = rawEnter(target, server.url(), "tia");
    ASSERT_TRUE(hitterId != 0 && targetId != 0);
    const Bytes junk = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (const auto& player : crowd) {
        for (int n = 0; n < 12; ++n) ASSERT_TRUE(player->send(junk));
    }
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.violationCount() == 40u * 12; }, milliseconds(30000)));
    const int crowdLines = log.count("protocol violation on connection");
    EXPECT_GE(crowdLines, int(kAccountViolationLinesPerMinuteInAll));
    EXPECT_LE(crowdLines, int(kAccountViolationLinesPerMinuteInAll) + 40); // one a player beyond the ceiling

    const Bytes hit = cat({head(msg::PlayerHit, hitterId), le32(targetId), lef(1.0e9f)});
    for (uint64_t sent = 1; sent <= 2; ++sent) {
        ASSERT_TRUE(hitter.send(hit));
        ASSERT_TRUE(
            PeerServer::waitFor([&] { return server.violationCount() == 40u * 12 + sent; }, milliseconds(30000)));
    }
    EXPECT_EQ(log.count("PlayerHit damage outside"), 1);
}

TEST(PeerRobustness, AProgramCyclingAccountsThroughThePlacesKeepsTheLogWithinItsCeilings) {
    // One program with the run's address cycles 300 accounts through 24 places, four at a time: log in,
    // enter, ten messages of the wrong size, leave. Within the world's minute each kind of line keeps to
    // its ceiling; what else is logged are the connection ends, within their own budgets.
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.maxConnections = 24;
    options.accountLimit = RateLimit{1e9, 1e9};
    options.clock = [] { return PeerTime{}; }; // the whole test within one minute of the world's log
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    log.clear();
    const auto start = Clock::now();
    for (int first = 0; first < 300; first += 4) {
        std::array<RawClient, 4> group;
        for (int i = 0; i < 4; ++i) {
            const uint32_t id = rawEnter(group[size_t(i)], server.url(), "own" + std::to_string(first + i));
            ASSERT_NE(id, 0u) << first + i;
            for (uint32_t n = 1; n <= 10; ++n) {
                ASSERT_TRUE(group[size_t(i)].send(cat({head(msg::PlayerTransform, id, n), Bytes(5)})));
            }
        }
        ASSERT_TRUE(PeerServer::waitFor([&] { return server.violationCount() == uint64_t(first + 4) * 10; },
                                        milliseconds(30000)));
    } // each group leaves as its clients close
    ASSERT_TRUE(PeerServer::waitFor([&] { return players(server) == 0; }, milliseconds(30000)));
    const int minutes = 1 + int(std::chrono::duration_cast<std::chrono::minutes>(Clock::now() - start).count());

    const int playerLines = log.count("entered town") + log.count(" left") + log.count("asked to be shown as");
    const int accountLines = log.count("registered \"") + log.count("logged in");
    const int violationLines = log.count("protocol violation on connection");
    EXPECT_EQ(playerLines, int(kPlayerLinesPerMinute));
    EXPECT_EQ(accountLines, int(kAccountLinesPerMinute));
    EXPECT_EQ(violationLines, int(kAccountViolationLinesPerMinuteInAll + options.maxConnections));
    // The rest: each reason of a connection's end within its lines a minute, and one count of each
    // minute's held-back ends.
    const int others = log.count("\n") - playerLines - accountLines - violationLines;
    EXPECT_LE(others, minutes * (int(EndReason::Count) * int(kEndLinesPerMinute) + 1)) << log.all();
}

TEST(PeerRobustness, EachKindOfConnectionEndHasItsOwnLogBudget) {
    // A dozen silent connections, each displaced by the next once their first second has passed, fill the
    // budget of that kind; the last one's time-out is still logged.
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.connectionsPerAddress = 1;
    options.loginTimeout = milliseconds(1500);
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 12; ++i) {
        clients.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(clients.back()->open(server.url())) << i;
    }
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().empty(); }, milliseconds(30000)));
    EXPECT_EQ(log.count("closed for a new one"), int(kViolationLinesPerMinute));
    EXPECT_EQ(log.count("did not log in within 1500 ms, closed"), 1);
}

TEST(PeerRobustness, ALoginConnectionWhoseClientDoesNotAnswerTheCloseIsNoSlowReader) {
    ::vendrel::test::LogCapture log;
    PeerOptions options = quickOptions();
    options.loginLinger = milliseconds(300);
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    RawClient login;
    ASSERT_TRUE(login.open(server.url()));
    ASSERT_TRUE(login.send(rawRegister("cia", "pw")));
    ASSERT_TRUE(login.take(msg::RegisterResponse));
    ASSERT_TRUE(login.send(rawLogin("cia", "pw")));
    ASSERT_TRUE(login.take(msg::LoginResponse));
    ASSERT_TRUE(login.send(cat({head(26)})));
    ASSERT_TRUE(login.take(msg::ServerListResponse));
    // From here the client reads nothing, so it never answers the peer's close.
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().empty(); }, milliseconds(20000)));
    EXPECT_FALSE(log.has("reads too slowly"));
}

TEST(PeerRobustness, AFragmentedMessageInFlightWhenItsConnectionEndsIsCountedBack) {
    PeerOptions options = quickOptions();
    options.loginQueueShare = 8 * 1024 * 1024; // the message alone is in question here
    PeerServer server(options);
    ASSERT_TRUE(server.start());
    RawClient client;
    ASSERT_TRUE(client.open(server.url(), 4096));
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.openConnections().size() == 1; }, milliseconds(10000)));
    const ConnId conn = server.openConnections().front();
    server.sendFragmented(conn, std::vector<uint8_t>(1 << 20, 7), 512);
    ASSERT_TRUE(PeerServer::waitFor([&] { return server.queueStats().queuedBytes > (1u << 20); }, milliseconds(10000)));
    // The client stops sending without a close (its socket's writing half shut) and reads nothing more.
    ASSERT_EQ(shutdown(client.socketHandle(), SHUT_WR), 0);
    EXPECT_TRUE(PeerServer::waitFor([&] { return server.openConnections().empty(); }, milliseconds(20000)));
    EXPECT_TRUE(PeerServer::waitFor([&] { return server.queueStats().queuedBytes == 0; }, milliseconds(20000)))
        << server.queueStats().queuedBytes << " bytes still counted";
}

} // namespace
} // namespace vendrel::quoravel::peer::test
