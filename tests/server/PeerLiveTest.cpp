// Real clients over the real transport against the peer in this process: the login connection, two game
// sessions that see each other, chat, duel, trade and an animal kill, and the peer's test hooks.

#include "game/effects/EnvironmentSystem.h"
#include "game/auth/AuthFlowController.h"
#include "game/auth/LiveAuthNetworkClient.h"
#include "game/i18n/I18n.h"
#include "game/network/PacketType.h"
#include "game/network/RemoteSnapshotRecords.h"
#include "server/PeerServer.h"
#include "tests/game/network/NetworkTestSupport.h"
#include "tests/server/PeerTestClients.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace vendrel::test {
namespace {

namespace peer = quoravel::peer;
namespace net = quoravel::network;
namespace shared = quoravel::shared;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

peer::PeerOptions testOptions() {
    peer::PeerOptions options;
    options.recordReceived = true;
    options.pbkdf2Iterations = 1000;
    options.animals = 3;
    return options;
}

TEST(PeerLive, TwoClientsPlayTogetherWithoutAProtocolViolation) {
    LogCapture log;
    peer::PeerServer server(testOptions());
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.udpBound());

    LoginClient login(server.url());
    const LoginResult alba = login.registerAndLogin("alba");
    const LoginResult bruno = login.registerAndLogin("bruno");
    ASSERT_TRUE(alba.ok && bruno.ok);
    EXPECT_EQ(alba.location.town, 5);
    EXPECT_EQ(alba.location.hasPosition, 0);
    login.client.sendServerListRequest();
    ASSERT_TRUE(login.pollUntil([&] { return login.servers.has_value(); }));
    ASSERT_EQ(login.servers->size(), 1u);

    GameClient a("Alba", alba.session);
    GameClient b("Bruno", bruno.session);
    a.network.init(a.context, a.state, server.url(), a.environment);
    b.network.init(b.context, b.state, server.url(), b.environment);
    ASSERT_TRUE(runUntil({&a, &b}, [&] { return a.network.connection.connected && b.network.connection.connected; }));
    ASSERT_NE(a.id(), b.id());
    // Names travel both ways, whoever came in first.
    ASSERT_TRUE(runUntil({&a, &b}, [&] {
        return a.network.playerNames.count(b.id()) != 0 && b.network.playerNames.count(a.id()) != 0;
    }));
    EXPECT_EQ(a.network.playerNames[b.id()], "bruno"); // shown under the account, whatever the client asked
    EXPECT_EQ(b.network.playerNames[a.id()], "alba");

    // Each sees the other in an avatar batch within 300 ms of both being in.
    const auto in = Clock::now();
    ASSERT_TRUE(runUntil({&a, &b}, [&] { return a.sees(b.id()) && b.sees(a.id()); }));
    EXPECT_LE(Clock::now() - in, milliseconds(300));

    // Chat reaches the other, under the sender's name, once.
    a.state.pendingChatMessages.push_back({0, "meet at the well"});
    auto hasLine = [](const GameClient& c, const std::string& text) {
        return std::count_if(c.state.chatMessages.begin(), c.state.chatMessages.end(),
                             [&](const auto& m) { return m.text == text; });
    };
    ASSERT_TRUE(runUntil({&a, &b}, [&] { return hasLine(b, "meet at the well") == 1; }));
    EXPECT_EQ(b.state.chatMessages.back().sender, "alba");

    // A duel challenge from a, accepted by b: both learn the same duel.
    a.state.duelChallengeTarget = a.avatarOf(b.id());
    ASSERT_TRUE(runUntil({&a, &b}, [&] { return b.state.duelChallengerId == a.id(); }));
    b.state.duelAnswerChallengerId = a.id();
    b.state.duelAnswerAccept = 1;
    b.state.duelAnswerPending = true;
    ASSERT_TRUE(runUntil({&a, &b}, [&] { return a.state.duelId != 0 && b.state.duelId != 0; }));
    EXPECT_EQ(a.state.duelId, b.state.duelId);

    // A trade from b, accepted by a, and an offer back.
    b.state.tradeRequestTarget = b.avatarOf(a.id());
    ASSERT_TRUE(runUntil({&a, &b}, [&] { return a.state.tradeRequesterId == b.id(); }));
    a.state.tradeAnswerRequesterId = b.id();
    a.state.tradeAnswerAccept = 1;
    a.state.tradeAnswerPending = true;
    ASSERT_TRUE(runUntil({&a, &b}, [&] { return a.state.tradeId != 0 && b.state.tradeId != 0; }));
    EXPECT_EQ(a.state.tradeId, b.state.tradeId);
    a.state.tradeOwnOfferKind = 1;
    a.state.tradeOwnOfferValue = 77;
    a.state.tradeSendOffer = true;
    ASSERT_TRUE(runUntil({&a, &b}, [&] { return b.state.tradePartnerOfferValue == 77; }));

    // An animal hit to zero health: one AnimalDied at both; the killer drops nothing more, the other
    // queues the kill's loot.
    ASSERT_TRUE(runUntil({&a, &b}, [&] { return a.firstAnimal() != 0; }));
    const uint32_t animal = a.firstAnimal();
    ASSERT_TRUE(runUntil({&a, &b}, [&] { return b.network.remoteAnimals.findEntityForNetworkId(animal) != 0; }));
    const uint32_t target = a.network.remoteAnimals.findEntityForNetworkId(animal);
    ASSERT_NE(target, 0u);
    a.state.pendingAnimalHits.push_back({target, 10000.0f});
    a.state.pendingAnimalHits.push_back({target, 10000.0f});
    const std::string echoed =
        "RemoteAnimalDeathApplier: animalId=" + std::to_string(animal) + " AnimalDied echoed back to killer";
    const std::string remoteKill = "RemoteAnimalDeathApplier: queuing networked loot drop for animalId=" +
                                   std::to_string(animal) + " (killed by remote entity " + std::to_string(a.id()) + ")";
    ASSERT_TRUE(runUntil({&a, &b}, [&] { return log.count(echoed) == 1 && log.count(remoteKill) == 1; }));
    runUntil({&a, &b}, [] { return false; }, milliseconds(250));
    EXPECT_EQ(log.count(echoed), 1);
    EXPECT_EQ(log.count(remoteKill), 1);
    EXPECT_EQ(a.network.remoteAnimals.findEntityForNetworkId(animal), 0u);
    EXPECT_EQ(b.network.remoteAnimals.findEntityForNetworkId(animal), 0u);

    // The whole session, as the peer received it: every message of its exact size, no violation.
    EXPECT_TRUE(server.violations().empty());
    size_t transforms = 0;
    for (const auto& r : server.received()) {
        ASSERT_FALSE(r.bytes.empty());
        EXPECT_EQ(r.bytes.size(), peer::clientMessageSize(r.bytes[0])) << int(r.bytes[0]);
        transforms += r.bytes[0] == 2 ? 1 : 0;
    }
    EXPECT_GT(transforms, 0u);

    // The login requests as the peer read them, and positions that came by datagram named their player.
    std::map<uint8_t, size_t> loginSizes;
    size_t namedDatagrams = 0;
    for (const auto& r : server.received()) {
        if (r.bytes[0] == 22 || r.bytes[0] == 24 || r.bytes[0] == 26) loginSizes[r.bytes[0]] = r.bytes.size();
        if (r.bytes[0] == 24 && peer::readText(&r.bytes[9], 32) == "alba") {
            EXPECT_EQ(peer::readText(&r.bytes[41], 64), kMarkerPassword);
        }
        if (r.kind == peer::ReceivedMessage::Kind::Datagram && r.conn != 0) ++namedDatagrams;
    }
    EXPECT_EQ(loginSizes, (std::map<uint8_t, size_t>{{22, 233}, {24, 105}, {26, 9}}));
    EXPECT_GT(namedDatagrams, 0u);
    EXPECT_FALSE(log.has(kMarkerPassword));
}

TEST(PeerLive, ReportedStateComesBackAtTheNextLoginAndConnection) {
    LogCapture log;
    peer::PeerServer server(testOptions());
    ASSERT_TRUE(server.start());
    LoginClient login(server.url());
    const LoginResult first = login.registerAndLogin("cora");
    ASSERT_TRUE(first.ok);
    {
        GameClient c("Cora", first.session);
        c.network.init(c.context, c.state, server.url(), c.environment);
        ASSERT_TRUE(runUntil({&c}, [&] { return c.network.saveStateReports.reportingEnabled; }));
        c.state.gold = 4321;
        c.registry.getComponent<ecs::Transform>(c.player).position = core::Vec3{3.5f, 1.4f, -2.0f};
        ASSERT_TRUE(runUntil({&c}, [&] {
            for (const auto& r : server.received()) {
                if (r.bytes[0] == 61 && peer::readU64(&r.bytes[9 + 48]) == 4321) return true;
            }
            return false;
        }));
    }
    login.result.reset();
    login.client.sendLoginRequest("cora", kMarkerPassword);
    ASSERT_TRUE(login.pollUntil([&] { return login.result.has_value(); }));
    EXPECT_EQ(login.result->location.hasPosition, 1);
    EXPECT_EQ(login.result->location.x, 3.5f);
    EXPECT_EQ(login.result->location.z, -2.0f);

    GameClient again("Cora", login.result->session);
    again.network.init(again.context, again.state, server.url(), again.environment);
    ASSERT_TRUE(runUntil({&again}, [&] { return again.network.saveStateReports.reportingEnabled; }));
    EXPECT_EQ(again.network.saveStateReports.lastReported.money, 4321u);
    EXPECT_TRUE(server.violations().empty());
    EXPECT_FALSE(log.has(kMarkerPassword));
}

TEST(PeerLive, TheSkyAFailedPurchaseAndTheKickReachTheRealClient) {
    quoravel::i18n::setLanguage(quoravel::i18n::Language::English);
    peer::PeerOptions options = testOptions();
    options.startTimeOfDay = 0.4f; // by day: the night market is closed
    peer::PeerServer server(options);
    ASSERT_TRUE(server.start());
    LoginClient login(server.url());
    const LoginResult first = login.registerAndLogin("kim");
    ASSERT_TRUE(first.ok);

    GameClient a("kim", first.session);
    const systems::EnvironmentSystem& sky = a.environment;
    a.network.init(a.context, a.state, server.url(), a.environment);
    ASSERT_TRUE(runUntil({&a}, [&] { return a.network.connection.connected && sky.serverDriven != 0; }));
    EXPECT_NEAR(sky.timeOfDay, 0.4f, 0.001f);
    const float synced = sky.timeOfDay;
    ASSERT_TRUE(runUntil({&a}, [&] { return sky.timeOfDay > synced; })); // the peer moves it on
    EXPECT_LT(sky.timeOfDay - synced, 0.001f);

    a.state.cashShopPurchaseInFlight = 1;
    a.state.cashShopPurchaseListingId = 132; // the Night Market Lantern
    ASSERT_TRUE(runUntil({&a}, [&] { return a.state.cashShopPurchaseInFlight == 0; }));
    EXPECT_EQ(a.state.collectionNotice.text, "That item is not available right now.");
    EXPECT_EQ(a.state.collectionNotice.negative, 1);

    // The same account signs in again: the first session is told and ends, the second plays on.
    login.result.reset();
    login.client.sendLoginRequest("kim", kMarkerPassword);
    ASSERT_TRUE(login.pollUntil([&] { return login.result.has_value(); }));
    GameClient b("kim", login.result->session);
    b.network.init(b.context, b.state, server.url(), b.environment);
    ASSERT_TRUE(runUntil({&a, &b}, [&] { return b.network.connection.connected && !a.network.online(); }));
    EXPECT_TRUE(a.network.connection.kicked);
    const std::string kickText =
        "Your account was signed in from another device. This session has been disconnected.";
    EXPECT_EQ(a.state.collectionNotice.text, kickText);
    ASSERT_FALSE(a.state.chatMessages.empty());
    EXPECT_EQ(a.state.chatMessages.back().sender, "System");
    EXPECT_EQ(a.state.chatMessages.back().text, kickText);
    EXPECT_FALSE(b.network.connection.kicked);
    EXPECT_TRUE(b.network.online());
    // Positions the kicked session sent just before its kick arrive after its player is gone.
    for (const auto& v : server.violations()) {
        EXPECT_EQ(v.what, "a datagram matching no connection");
    }
}

TEST(PeerLive, AnUnknownSessionValueIsClosedWithPolicyViolation) {
    peer::PeerServer server(testOptions());
    ASSERT_TRUE(server.start());
    GameClient c("Nobody", 0x1234);
    bool ended = false;
    c.network.init(c.context, c.state, server.url(), c.environment);
    c.network.transport->onDisconnected = [&] { ended = true; };
    ASSERT_TRUE(runUntil({&c}, [&] { return ended; }));
    EXPECT_FALSE(c.network.connection.connected);
}

class NoRememberedLogin final : public quoravel::auth::IRememberedLoginStore {
public:
    std::string loadRememberedUsername() override { return {}; }
    void saveRememberedUsername(const std::string&) override {}
    void clearRememberedUsername() override {}
};

// The program given the server's address with a wrong token, logging in: the server refuses every attempt
// with HTTP 403, logging each, and the client tries again 2 s after each began. The login screen shows
// nothing until the queued login has waited 10 s of frames, then the text of an unreachable server.
TEST(PeerLive, AClientWithAWrongTokenIsRefusedEachTimeAndShowsTheUnreachableText) {
    quoravel::i18n::setLanguage(quoravel::i18n::Language::English);
    LogCapture log;
    peer::PeerServer server(testOptions());
    ASSERT_TRUE(server.start());
    const std::string url = server.url();
    const std::string origin = url.substr(0, url.find('/', std::string("ws://").size()));
    quoravel::auth::LiveAuthNetworkClient client(origin + "/wrong-token-0123456789abcdef/");
    quoravel::auth::AuthFlowState state;
    NoRememberedLogin store;
    quoravel::auth::AuthFlowController flow(state, client, store);
    flow.initialize();
    state.username = "alba";
    state.password = kMarkerPassword;
    flow.submitLogin();

    // Until the third attempt has been refused. The client retries on the wall clock; the flow's wait
    // counts frame time, here 1 ms a frame, which keeps it far below its 10 s however slow the run.
    std::vector<Clock::time_point> attempts;
    constexpr float kFrameSeconds = 0.001f;
    float waited = 0.0f;
    const auto deadline = Clock::now() + kWaitBound;
    const std::string refusal = "refused: its upgrade request has no place here";
    while (!(attempts.size() >= 3 && client.disconnectReported && log.count(refusal) >= 3) &&
           Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(4));
        flow.update(kFrameSeconds);
        waited += kFrameSeconds;
        if (attempts.empty() || attempts.back() != client.lastConnectAttempt) {
            attempts.push_back(client.lastConnectAttempt);
        }
    }
    ASSERT_GE(attempts.size(), 3u) << log.all();
    ASSERT_TRUE(client.disconnectReported) << log.all();
    for (size_t i = 1; i < attempts.size(); ++i) {
        EXPECT_GE(attempts[i] - attempts[i - 1], quoravel::auth::kAuthRetryAfterDisconnect);
    }
    EXPECT_GE(log.count(refusal), 3) << log.all();
    EXPECT_FALSE(client.isConnected());
    EXPECT_TRUE(state.requestPending);
    EXPECT_EQ(state.statusMessage, "");

    flow.update(quoravel::auth::kQueuedSubmissionTimeoutSeconds - waited + kFrameSeconds);  // past 10 s
    EXPECT_FALSE(state.requestPending);
    EXPECT_EQ(state.statusMessage, "Cannot reach the server. Reconnecting, please try again.");
    EXPECT_TRUE(server.received().empty()) << "nothing of the client got past the door";
}

TEST(PeerLive, StoppingWithClientsConnectedEndsTheirConnections) {
    auto server = std::make_unique<peer::PeerServer>(testOptions());
    ASSERT_TRUE(server->start());
    LoginClient login(server->url());
    const LoginResult entered = login.registerAndLogin("ezra");
    GameClient c("Ezra", entered.session);
    c.network.init(c.context, c.state, server->url(), c.environment);
    ASSERT_TRUE(runUntil({&c}, [&] { return c.network.connection.connected; }));
    bool ended = false;
    c.network.transport->onDisconnected = [&] { ended = true; };
    const auto stopping = Clock::now();
    server.reset();
    EXPECT_LT(Clock::now() - stopping, milliseconds(1000));
    EXPECT_TRUE(runUntil({&c}, [&] { return ended; }));
    EXPECT_TRUE(login.pollUntil([&] { return !login.client.isConnected(); }));
}

TEST(PeerLive, HooksReplaceAnswersAndSendWhatTestsAskFor) {
    peer::PeerServer server(testOptions());
    ASSERT_TRUE(server.start());

    // Refused upgrade: the login connection never opens.
    server.setRefuseUpgrade(true);
    {
        LoginClient refused(server.url());
        EXPECT_FALSE(refused.pollUntil([&] { return refused.client.isConnected(); }, milliseconds(500)));
    }
    server.setRefuseUpgrade(false);

    // Answers dropped, then changed, then delayed.
    LoginClient login(server.url());
    ASSERT_TRUE(login.pollUntil([&] { return login.client.isConnected(); }));
    server.setAnswerFilter([](peer::ConnId, std::vector<uint8_t>&) {
        return peer::AnswerAction{peer::AnswerAction::Kind::Drop};
    });
    login.client.sendServerListRequest();
    EXPECT_FALSE(login.pollUntil([&] { return login.servers.has_value(); }, milliseconds(300)));
    server.setAnswerFilter([](peer::ConnId, std::vector<uint8_t>& bytes) {
        if (bytes[0] == 27) bytes[9] = 0; // an empty list instead
        return peer::AnswerAction{};
    });
    login.client.sendServerListRequest();
    ASSERT_TRUE(login.pollUntil([&] { return login.servers.has_value(); }));
    EXPECT_TRUE(login.servers->empty());
    login.servers.reset();
    server.setAnswerFilter([](peer::ConnId, std::vector<uint8_t>&) {
        return peer::AnswerAction{peer::AnswerAction::Kind::Delay, milliseconds(300)};
    });
    const auto asked = Clock::now();
    login.client.sendServerListRequest();
    ASSERT_TRUE(login.pollUntil([&] { return login.servers.has_value(); }));
    EXPECT_GE(Clock::now() - asked, milliseconds(290));
    server.setAnswerFilter(nullptr);

    // Raw, fragmented, text and empty messages to a live game session.
    const LoginResult entered = login.registerAndLogin("dina");
    GameClient c("Dina", entered.session);
    c.network.init(c.context, c.state, server.url(), c.environment);
    ASSERT_TRUE(runUntil({&c}, [&] { return c.network.connection.connected; }));
    peer::ConnId game = 0;
    for (const auto& r : server.received()) {
        if (r.bytes[0] == 0) game = r.conn;
    }
    ASSERT_NE(game, 0u);
    LogCapture log;
    server.sendText(game, "not binary");
    server.sendBinary(game, {});
    server.sendBinary(game, peer::encodeChat(0, "Raw", "as is"));
    server.sendFragmented(game, peer::encodeChat(0, "Frag", "in pieces"), 7);
    ASSERT_TRUE(runUntil({&c}, [&] {
        return !c.state.chatMessages.empty() && c.state.chatMessages.back().text == "in pieces";
    }));
    EXPECT_EQ(c.state.chatMessages[c.state.chatMessages.size() - 2].text, "as is");

    // The close handshake ends the client's connection.
    bool ended = false;
    c.network.transport->onDisconnected = [&] { ended = true; };
    server.closeConnection(game, 1000);
    ASSERT_TRUE(runUntil({&c}, [&] { return ended; }));
    ASSERT_TRUE(peer::PeerServer::waitFor([&] { return server.openConnections().size() == 1; }, milliseconds(2000)));

    // Dropping the login connection ends it too.
    const peer::ConnId loginConn = server.openConnections().at(0);
    server.dropConnection(loginConn);
    ASSERT_TRUE(login.pollUntil([&] { return !login.client.isConnected(); }));
}

} // namespace
} // namespace vendrel::test
