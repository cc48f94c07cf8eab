/*
 * Tests NetworkSystem by pushing hand-built messages into a ScriptedTransport with receive and
 * running update. Each test then inspects what the transport sent, the session's fields, the
 * gameplay state and the registry. The tests cover the offline and no-transport paths, the connect
 * handshake, the 30 Hz position messages and their layout, and inbound parsing, including
 * truncated and overlong messages. They also cover the kick, snapshot batches applied at the
 * server clock, and town travel clearing what belongs to the town being left. Tests that queue
 * sound cues clear the global cue queue at the end, because it outlives each test.
 */
#include "game/i18n/I18n.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayComponents.h"
#include "tests/game/network/NetworkTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace vendrel::test {
namespace {

using namespace quoravel;

using NetworkSession = NetworkSessionFixture;

TEST_F(NetworkSession, OfflineMakesNoTransportAndUpdateDoesNothingButTheNameIsGenerated) {
    state.playerName.clear();
    network.init(context, state, "", environment);
    EXPECT_EQ(transportsMade, 0);
    EXPECT_FALSE(network.online());
    // rfind at position 0 checks only that the generated name starts with "Explorer ".
    EXPECT_EQ(state.playerName.rfind("Explorer ", 0), 0u) << state.playerName;
    EXPECT_EQ(network.connection.playerName, state.playerName);

    state.pendingChatMessages.push_back({0, "queued while offline"});
    update(1.0f);
    // While offline the session clock stays at 0 after a 1 s update, whereas a connected session
    // advances it even without a player transform.
    EXPECT_EQ(network.sessionClock, 0.0f);
    EXPECT_EQ(state.pendingChatMessages.size(), 1u) << "offline never drains the queues";
}

// The connection's lines are all at INFO, this one too: without a transport the game goes on locally.
TEST_F(NetworkSession, NoTransportFromTheFactoryLeavesTheSessionOfflineWithAnInfoLine) {
    // A factory that returns null makes init find no transport even though it was given a URL.
    network.setTransportFactory([] { return nullptr; });
    LogCapture log;
    initOnline();
    EXPECT_FALSE(network.online());
    EXPECT_TRUE(log.hasInfo("NetworkSystem: no transport, the session stays offline"));
    EXPECT_FALSE(log.hasError("NetworkSystem: "));
    update(1.0f);
    EXPECT_EQ(network.sessionClock, 0.0f);
}

TEST_F(NetworkSession, OpeningSendsConnectRequestWithTheNameAndLoginSessionValue) {
    LogCapture log;
    initOnline();
    EXPECT_EQ(transport->url, "ws://game.test/play");
    EXPECT_EQ(transport->connectCalls, 1);
    // The session value comes from state.loginReplyId at init, before anything has been sent.
    EXPECT_EQ(network.connection.sessionValue, 0x1122334455667788ull);
    update(0.0f);
    EXPECT_TRUE(transport->sent.empty()) << "nothing before the transport opens";

    // The transport reports itself open on the next poll, and the ConnectRequest goes out in that
    // same update.
    transport->openOnNextPoll = true;
    update(0.0f);
    ASSERT_EQ(transport->sent.size(), 1u);
    EXPECT_TRUE(transport->sent[0].reliable);
    // The 81 bytes are a 9-byte header of type 0, a 64-byte zero-padded name field and the 8-byte
    // session value.
    EXPECT_EQ(transport->sent[0].bytes, bytes({header(0), text("Tester", 64), u64(0x1122334455667788ull)}));
    EXPECT_TRUE(log.hasInfo("NetworkSystem: transport opened, sending ConnectRequest"));
}

TEST_F(NetworkSession, ConnectResponseAssignsTheIdAndAShortOneIsDropped) {
    LogCapture log;
    initOnline();
    // A full ConnectResponse is 21 bytes (9 header, 4 id, 8 value), so the 20-byte prefix is one
    // byte short and gets dropped.
    receive(prefix(bytes({header(1), u32(7), u64(99)}), 20));
    update(0.1f);
    EXPECT_FALSE(network.connection.connected);
    EXPECT_FALSE(log.has("NetworkSystem: ")) << "dropped silently";
    // Together the two updates add up to 0.2 s, well past the 1/30 s interval, yet no position is
    // sent because the session is not connected.
    update(0.1f);
    EXPECT_TRUE(transport->sent.empty()) << "no position before ConnectResponse";

    // Two extra bytes follow the 21 bytes that are read, and they do not stop the message from
    // being applied.
    receive(bytes({header(1, 555, 9), u32(7), u64(99), {0xEE, 0xEE}})); // sender and sequence are not read
    update(0.0f);
    EXPECT_TRUE(network.connection.connected);
    EXPECT_EQ(network.connection.assignedEntityId, 7u);
    EXPECT_EQ(network.connection.connectionValue, 99u);
    EXPECT_TRUE(log.hasInfo("NetworkConnectionState: ConnectResponse received, assignedEntityId=7"));
}

TEST_F(NetworkSession, PositionsGoOutAtThirtyHertzWithSequenceFromOneAndTheClockOfTheFrameBefore) {
    struct Case {
        const char* name;
        float dt;
        std::vector<bool> sendsPerFrame;
    };
    const Case cases[] = {
        {"60 fps: every second frame", 1.0f / 60.0f, {false, true, false, true, false, true}},
        {"15 fps: every frame, at most one", 1.0f / 15.0f, {true, true, true, true}},
        {"30 fps: every frame", 1.0f / 30.0f, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh session, so that the accumulator, the sequence and the clock all
        // start at zero.
        systems::NetworkSystem session;
        ScriptedTransport* scripted = nullptr;
        session.setTransportFactory([&] { return scripted = new ScriptedTransport(); });
        session.init(context, state, "ws://game.test/play", environment);
        scripted->openOnNextPoll = true;
        scripted->inbound.push_back(bytes({header(1), u32(7), u64(0xABCDEF)}));
        // This dt-0 update opens the transport and applies the ConnectResponse, and clearing sent
        // then removes the ConnectRequest.
        session.update(registry, 0.0f, state, player, fire, context);
        scripted->sent.clear();

        uint32_t expectedSequence = 0;
        float clockBefore = 0.0f;
        for (size_t frame = 0; frame < c.sendsPerFrame.size(); ++frame) {
            session.update(registry, c.dt, state, player, fire, context);
            if (!c.sendsPerFrame[frame]) {
                EXPECT_TRUE(scripted->sent.empty()) << "frame " << frame;
            } else {
                ASSERT_EQ(scripted->sent.size(), 1u) << "frame " << frame;
                EXPECT_FALSE(scripted->sent[0].reliable);
                const Bytes& m = scripted->sent[0].bytes;
                ASSERT_EQ(m.size(), 46u);
                // Sequences start at 1 and increase by one with each position actually sent, not
                // with each frame.
                EXPECT_EQ(prefix(m, 9), header(2, 7, ++expectedSequence));
                EXPECT_EQ(Bytes(m.begin() + 9, m.begin() + 17), u64(0xABCDEF));
                // The clock field holds the session clock before this frame's dt is added. At 60
                // fps the first send carries 1/60, not 2/60.
                EXPECT_EQ(Bytes(m.begin() + 17, m.begin() + 21), f32(clockBefore));
            }
            scripted->sent.clear();
            clockBefore += c.dt;
        }
        EXPECT_EQ(session.transformSequence, expectedSequence);
    }
}

TEST_F(NetworkSession, LongFramesCarryTheirRemainderAndTheMessageHoldsThePlayer) {
    connect();
    state.playerAnimationState = 5;
    state.hp = 60.0f;
    state.hpMax = 100.0f;
    // Each 1/15 s frame adds 2/30 but sends only one message, which uses up 1/30. The remainder
    // therefore grows by 1/30 per frame: 1/30, then 2/30, then 3/30.
    for (int frame = 1; frame <= 3; ++frame) {
        update(1.0f / 15.0f);
        EXPECT_NEAR(network.positionAccumulator, frame / 30.0f, 1e-6f);
    }
    ASSERT_EQ(transport->sent.size(), 3u);
    const Bytes& m = transport->sent[0].bytes;
    // After the clock come the fixture's position (1, 2, -0.5), its rotation y of 0.5, an
    // animation byte of 5, hp 60 and hpMax 100, for 25 bytes and 46 in total.
    EXPECT_EQ(Bytes(m.begin() + 21, m.end()),
              bytes({f32(1.0f), f32(2.0f), f32(-0.5f), f32(0.5f), {5}, f32(60.0f), f32(100.0f)}));
}

TEST_F(NetworkSession, NoPositionWithoutAPlayerTransform) {
    connect();
    const ecs::Entity bare = registry.createEntity();
    // Two cases are tried: an entity without a Transform, and entity 0.
    network.update(registry, 0.1f, state, bare, fire, context);
    network.update(registry, 0.1f, state, 0, fire, context);
    EXPECT_TRUE(transport->sent.empty());
    EXPECT_EQ(network.transformSequence, 0u);
    EXPECT_NEAR(network.sessionClock, 0.2f, 1e-6f) << "the clocks run regardless";
}

TEST_F(NetworkSession, PlayerNamesAreStoredReplacedAndReadToTheirFirstZeroOrWhole) {
    connect();
    receive(bytes({header(7), u32(40), text("Ana", 64)}));
    // The 64 'z' bytes fill the whole name field without a zero, so the whole field becomes the
    // name and the three bytes after it are not read.
    receive(bytes({header(7), u32(41), Bytes(64, 'z'), {0, 0, 0}}));
    update(0.0f);
    EXPECT_EQ(network.playerNames.at(40), "Ana");
    EXPECT_EQ(network.playerNames.at(41), std::string(64, 'z'));
    // A second name for id 40 overwrites the first.
    receive(bytes({header(7), u32(40), text("Bao", 64)}));
    update(0.0f);
    EXPECT_EQ(network.playerNames.at(40), "Bao");
}

TEST_F(NetworkSession, SessionKickedEndsTheSessionInTheSameUpdateWithNoticeCueAndChatLine) {
    connect();
    i18n::setLanguage(i18n::Language::English);
    sfx::cueRequests().pending.clear();
    const size_t chatBefore = state.chatMessages.size();
    // This queued chat line shows whether the kick frame still sends its queues.
    state.pendingChatMessages.push_back({0, "not sent"});
    LogCapture log;
    receive(header(59));
    update(0.1f);

    EXPECT_TRUE(log.hasInfo("InboundAccountSessionPacketHandler: the account signed in elsewhere; this session ends"));

    EXPECT_TRUE(transportDestroyed);
    EXPECT_FALSE(network.online());
    EXPECT_TRUE(network.connection.kicked);
    const std::string kickText =
        "Your account was signed in from another device. This session has been disconnected.";
    EXPECT_EQ(state.collectionNotice.text, kickText);
    EXPECT_EQ(state.collectionNotice.secondsLeft, 3.0f);
    EXPECT_EQ(state.collectionNotice.kind, shared::ResourceKind::None);
    // The notice lasts 3 s, has no resource kind and is marked negative.
    EXPECT_EQ(state.collectionNotice.negative, 1);
    ASSERT_EQ(sfx::cueRequests().pending.size(), 1u);
    EXPECT_EQ(sfx::cueRequests().pending[0].cue, sfx::SfxCue::UiError);
    ASSERT_EQ(state.chatMessages.size(), chatBefore + 1);
    // The kick text is also added to chat on channel 2 from "System".
    EXPECT_EQ(state.chatMessages.back().channel, 2);
    EXPECT_EQ(state.chatMessages.back().sender, "System");
    EXPECT_EQ(state.chatMessages.back().text, kickText);
    EXPECT_EQ(state.pendingChatMessages.size(), 1u) << "that frame's queues are not sent";
    // The clock stays at 0 although dt was 0.1, because the kick ends the update before the clock
    // advances.
    EXPECT_EQ(network.sessionClock, 0.0f);

    update(0.1f); // returns at once: no transport to poll
    // No second transport is made after the kick: the session does not reconnect by itself.
    EXPECT_EQ(transportsMade, 1);
    sfx::cueRequests().pending.clear();
}

TEST_F(NetworkSession, AKickLongerThanTheHeaderIsTheSame) {
    connect();
    // Three bytes past the header do not change how the kick is handled.
    receive(bytes({header(59), {1, 2, 3}}));
    update(0.0f);
    EXPECT_TRUE(transportDestroyed);
    sfx::cueRequests().pending.clear();
}

// Every type with a payload: each truncated prefix is dropped without a line, a longer message is read
// like an exact one.
TEST_F(NetworkSession, TruncatedMessagesAreDroppedSilentlyAndLongerOnesQueuedLikeExactOnes) {
    connect(7, 99);
    // A rabbit killed by player 99 at (1, 0, 2): each applied death bursts into the pool update was
    // given and drops the rabbit's meat under id 8 x the animal id.
    const Bytes death = bytes({header(13), u32(0x5A5A5A), {1}, f32(1.0f), f32(0.0f), f32(2.0f), u32(99), {0}, u32(5)});
    ASSERT_EQ(death.size(), 35u);
    ASSERT_NE(showAnimal(0x5A5A5A), 0u); // the animal of the death is on screen
    LogCapture log;
    // Every prefix from 0 to 34 bytes is fed in turn, one per update, and none may burst or log.
    for (size_t size = 0; size < death.size(); ++size) {
        receive(prefix(death, size));
        update(0.0f);
        EXPECT_TRUE(fire.particles.empty()) << size;
    }
    EXPECT_EQ(log.all(), "") << "short messages are dropped silently";
    EXPECT_NE(network.remoteAnimals.findEntityForNetworkId(0x5A5A5A), 0u);
    // Both messages, 37 bytes and 35 bytes, are queued for the same update so that their effects
    // can be counted together.
    receive(bytes({death, {0xFF, 0xFF}}));
    receive(death);
    update(0.0f);
    EXPECT_EQ(network.remoteAnimals.findEntityForNetworkId(0x5A5A5A), 0u);
    // Both deaths burst even though the first one already removed the animal from the remote list.
    EXPECT_EQ(fire.particles.size(), 100u) << "ten bursts of five flames for each of the two deaths";
    size_t meats = 0;
    // The meat drop id is the animal id times 8, so each applied death adds one drop with id
    // 0x5A5A5A * 8.
    for (const auto& drop : state.pendingLootDrops) meats += drop.dropId == 0x5A5A5Au * 8u ? 1 : 0;
    EXPECT_EQ(meats, 2u) << "the longer message is read like the exact one";
    sfx::cueRequests().pending.clear();

    const Bytes name = bytes({header(7), u32(3), text("Kim", 64)});
    // The prefixes run from 9 bytes, the header alone, up to one byte short of the full 77-byte
    // name message, so none of them stores a name.
    for (size_t size = 9; size < name.size(); ++size) {
        receive(prefix(name, size));
    }
    update(0.0f);
    EXPECT_TRUE(network.playerNames.empty());
}

// The session's own remote systems show what the batches of one update name, in arrival order, at the
// delayed clock; the queues are emptied.
TEST_F(NetworkSession, SnapshotBatchesAreAppliedInArrivalOrderAtTheDelayedClock) {
    connect();
    receive(avatarSnapshotBatch(10.0f, {31}));
    receive(animalSnapshotBatch(10.0f, {41}));
    // The header alone lacks the time and the record count, so the batch is ignored.
    receive(header(3)); // no time, no records: ignored
    receive(bytes({avatarSnapshotBatch(20.0f, {32}), {1, 2, 3}})); // 10 s ahead: the clock snaps to it
    update(0.5f);
    // The server clock lands on the later batch's 20 s rather than on 10 s plus the 0.5 s update.
    EXPECT_EQ(network.serverClock, 20.0f);
    const uint32_t first = network.remoteAvatars.findEntityForNetworkId(31);
    const uint32_t second = network.remoteAvatars.findEntityForNetworkId(32);
    const uint32_t animal = network.remoteAnimals.findEntityForNetworkId(41);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    ASSERT_NE(animal, 0u);
    EXPECT_EQ(network.ingestor->avatarNetworkIdOf(second), 32u);
    EXPECT_EQ(network.ingestor->animalNetworkIdOf(animal), 41u);
    // The snapshot's x of 1 is written into the created entity's Transform.
    EXPECT_EQ(registry.getComponent<ecs::Transform>(first).position.x, 1.0f);
    // Each shown avatar gets an entry in the state's remote player names, keyed by its entity.
    EXPECT_EQ(state.remotePlayerNames.count(first), 1u);
    EXPECT_TRUE(network.handlers->avatarSnapshots.empty());
    EXPECT_TRUE(network.handlers->animalSnapshots.empty());
    update(2.0f);
    // 2.0 s plus 1.1 s without either id appearing in a batch.
    update(1.1f);
    EXPECT_EQ(network.remoteAvatars.findEntityForNetworkId(31), 0u) << "not named again for 3.1 s: gone";
    EXPECT_EQ(network.remoteAnimals.findEntityForNetworkId(41), 0u);
}

TEST_F(NetworkSession, MessagesTheClientDoesNotReadOnThisConnectionAreIgnoredSilently) {
    connect();
    // These types, each padded with 600 zero bytes, are read neither as the connect reply nor as
    // anything else on this connection.
    for (uint8_t type : {0, 2, 11, 25, 58, 61, 62, 200}) {
        LogCapture log;
        receive(bytes({header(type), zeros(600)}));
        update(0.0f);
        EXPECT_EQ(log.all(), "") << int(type);
    }
    EXPECT_TRUE(network.online());
    EXPECT_EQ(network.connection.assignedEntityId, 7u);
}

TEST_F(NetworkSession, ASecondInitReplacesTheHandlersAndShutdownDropsTheTransport) {
    connect();
    // An empty URL makes init offline, but the transport from the first init is kept.
    network.init(context, state, "", environment);
    EXPECT_TRUE(network.online()) << "an offline init leaves the running transport alone";
    // Names are still read after the second init, so the replaced handlers feed the same session.
    receive(bytes({header(7), u32(1), text("Ly", 64)}));
    update(0.0f);
    EXPECT_EQ(network.playerNames.at(1), "Ly");
    network.shutdown();
    EXPECT_TRUE(transportDestroyed);
    EXPECT_FALSE(network.online());
}

// Town travel: what was shown or received in the town being left is gone, and an update afterwards
// applies nothing of it. The animals' entities belong to the town's own lists, which travel clears.
TEST_F(NetworkSession, TownTravelDropsTheRemotesAndEveryQueueOfTheTownLeft) {
    connect();
    const uint32_t animal = showAnimal(41);
    ASSERT_NE(animal, 0u);
    // This count includes the animal but not the avatar or its gear, and the checks after travel
    // compare against it.
    const uint32_t aliveWithoutAvatars = registry.aliveCount;
    receive(bytes({header(7), u32(31), text("Mai", 64)}));
    const uint32_t avatar = showAvatar(31);
    ASSERT_NE(avatar, 0u);
    // The name message for id 31 was received before the avatar appeared, so the avatar is named
    // at once.
    ASSERT_EQ(state.remotePlayerNames.count(avatar), 1u);
    const uint32_t tree = registry.createEntity();
    state.treeEntities.push_back(tree);
    const uint32_t aliveBeforeTravel = registry.aliveCount;

    // Received in this frame's poll but not yet applied.
    for (const Bytes& message :
         {bytes({header(12), f32(0.0f), f32(2.0f), f32(0.0f), f32(0.0f), f32(0.0f), f32(30.0f), {0}, u32(0)}),
          bytes({header(13), u32(41), {1}, f32(1.0f), f32(0.0f), f32(2.0f), u32(99), {0}, u32(5)}),
          bytes({header(19), {0}, u32(tree)}), bytes({header(21), u32(0)}), avatarSnapshotBatch(2.0f, {32}),
          animalSnapshotBatch(2.0f, {42})}) {
        // These messages are dispatched straight to the handlers, which fills the queues without
        // applying them, as a poll in the middle of a frame would.
        network.handlers->dispatch(message.data(), message.size());
    }
    // The capacities are recorded so that travel can be checked to empty the queues while keeping
    // their memory.
    const size_t queueCapacities[] = {network.arrowEventQueue.capacity(), network.deathQueue.capacity(),
                                      network.harvestQueue.capacity(), network.pickUpQueue.capacity(),
                                      network.handlers->avatarSnapshots.capacity(),
                                      network.handlers->animalSnapshots.capacity()};

    network.dropTownRecords(registry, state);

    EXPECT_FALSE(registry.isAlive(avatar));
    // The avatar and its gear make more than two entities.
    EXPECT_LT(aliveWithoutAvatars + 2, aliveBeforeTravel) << "an avatar holds gear entities";
    // After travel only the tree is added to the count without avatars, since the animal was
    // already in it.
    EXPECT_EQ(registry.aliveCount, aliveWithoutAvatars + 1)
        << "the avatar goes with its gear; the animal and the tree stay for the town's own lists";
    EXPECT_TRUE(state.remotePlayerNames.empty());
    EXPECT_EQ(network.remoteAvatars.findEntityForNetworkId(31), 0u);
    EXPECT_EQ(network.remoteAnimals.findEntityForNetworkId(41), 0u);
    // The animal's entity stays alive, but its mapping to network id 41 is gone in both
    // directions.
    EXPECT_EQ(network.remoteAnimals.findNetworkIdForEntity(animal), 0u);
    EXPECT_EQ(network.playerNames.at(31), "Mai") << "the server's names outlive the town";
    const size_t keptCapacities[] = {network.arrowEventQueue.capacity(), network.deathQueue.capacity(),
                                     network.harvestQueue.capacity(), network.pickUpQueue.capacity(),
                                     network.handlers->avatarSnapshots.capacity(),
                                     network.handlers->animalSnapshots.capacity()};
    EXPECT_TRUE(network.arrowEventQueue.empty());
    EXPECT_TRUE(network.deathQueue.empty());
    EXPECT_TRUE(network.harvestQueue.empty());
    EXPECT_TRUE(network.pickUpQueue.empty());
    EXPECT_TRUE(network.handlers->avatarSnapshots.empty());
    EXPECT_TRUE(network.handlers->animalSnapshots.empty());
    for (size_t i = 0; i < std::size(queueCapacities); ++i) {
        EXPECT_GT(queueCapacities[i], 0u) << i;
        // Each queue's capacity after travel equals its capacity before, so clearing does not
        // release memory.
        EXPECT_EQ(keptCapacities[i], queueCapacities[i]) << i;
    }

    // This update finds nothing to apply from the town that was left.
    update(0.0f);
    const auto* arrows = registry.storeOf<quoravel::VisualProjectile>();
    EXPECT_TRUE(arrows == nullptr || arrows->entities.empty()) << "no arrow of the town left";
    EXPECT_TRUE(fire.particles.empty()) << "no death of the town left";
    // Travel leaves the tree in the state's tree list and keeps its entity alive.
    EXPECT_EQ(state.treeEntities, std::vector<uint32_t>{tree});
    EXPECT_TRUE(registry.isAlive(tree));
    EXPECT_EQ(network.remoteAvatars.findEntityForNetworkId(32), 0u);
    EXPECT_EQ(network.remoteAnimals.findEntityForNetworkId(42), 0u);
    // No sound cue is raised for anything from the town left, whether dropped remotes or cleared
    // queues.
    EXPECT_TRUE(sfx::cueRequests().pending.empty());
}

} // namespace
} // namespace vendrel::test
