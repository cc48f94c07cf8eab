/*
 * Checks that the gameplay queues in GameplayState become reliable outbound messages, byte for
 * byte, and are emptied once sent. The fixture maps local entities to network ids through its own
 * KnownRemoteIds table and calls the senders' pass directly. The later tests instead go through
 * the session's update, where ids come from avatars and animals the session itself shows. Expected
 * messages are assembled with header, u32, f32 and text, so each case states the whole payload.
 * The tests also pin the order of the queues within one frame, the zero sender id before a connect
 * response, and when level reports go out.
 */
#include "game/network/OutboundEventSenders.h"
#include "tests/game/network/NetworkTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace vendrel::test {
namespace {

using namespace quoravel;
using shared::TownId;

// Gives each test a connected session plus a hand-made id table, so the senders can be run without
// showing any remote entity.
class OutboundEvents : public NetworkSessionFixture {
protected:
    void SetUp() override {
        NetworkSessionFixture::SetUp();
        // For the senders on their own: entity 500 is a remote player with id 31, 600 an animal with
        // id 41, 700 both (id 32 and 42), 800 a remote player whose id is not known yet.
        world.avatarIds = {{500, 31}, {700, 32}, {800, 0}};
        world.animalIds = {{600, 41}, {700, 42}};
        // Connecting with 7 is what puts 7 in the sender field of every expected header below.
        connect(7);
    }

    // The senders' pass on its own, with the ids of `world`.
    void sendQueued() {
        quoravel::network::sendQueuedGameplayEvents(*transport, network.connection, state, world,
                                                    network.levelReports);
    }

    // Returns the payloads in send order and fails the test for any message sent unreliably, so
    // every comparison of bytes also checks the reliable flag.
    std::vector<Bytes> sentBytes() const {
        std::vector<Bytes> out;
        for (const auto& sent : transport->sent) {
            EXPECT_TRUE(sent.reliable);
            out.push_back(sent.bytes);
        }
        return out;
    }

    // Filled in SetUp; an entry with id 0 is a known entity whose network id has not arrived, and
    // the cases show the senders drop a hit on it just like a hit on an unlisted entity.
    KnownRemoteIds world;
};

// The cases run one after another on the same state, each with a cleared transport; the checks
// after the loop then prove that every queue a case filled was emptied by the pass.
TEST_F(OutboundEvents, EachQueueBecomesItsMessagesByteByByteAndIsEmptied) {
    struct Case {
        const char* name;
        std::function<void(GameplayState&)> queue;
        std::vector<Bytes> expected;
    };
    // Chat fields are 64 bytes for the sender name and 256 for the text, and the text keeps at
    // most 255 bytes, so the 300-byte text arrives cut to 255. A player hit is header 9 + u32 +
    // f32 = 17 bytes, the size the catalogue lists for type 8.
    const Case cases[] = {
        {"player hits: unresolved, id 0 and target 0 are dropped",
         [](GameplayState& s) { s.pendingPlayerHits = {{500, 1.0f}, {999, 2.0f}, {800, 2.0f}, {0, 2.0f}, {700, 2.0f}}; },
         {bytes({header(8, 7), u32(31), f32(1.0f)}), bytes({header(8, 7), u32(32), f32(2.0f)})}},
        {"animal hits",
         [](GameplayState& s) { s.pendingAnimalHits = {{600, 0.5f}, {500, 1.0f}, {700, 100.0f}}; },
         {bytes({header(11, 7), u32(41), f32(0.5f)}), bytes({header(11, 7), u32(42), f32(100.0f)})}},
        {"arrow volleys: animal before player, unknown and none as kind 0",
         [](GameplayState& s) {
             // Entity 700 is both a player and an animal, and its volley goes as kind 2 with
             // animal id 42, so the animal lookup wins; 500 goes as kind 1 with player id 31; 800
             // (id 0) and target 0 still go out, as kind 0 with id 0, so a volley is never
             // dropped.
             s.pendingArrowVolleys = {{{1.0f, 2.0f, 0.5f}, {0.0f, 0.0f, -0.5f}, 700},
                                      {{1.0f, 2.0f, 0.5f}, {0.0f, 0.0f, -0.5f}, 500},
                                      {{1.0f, 2.0f, 0.5f}, {0.0f, 0.0f, -0.5f}, 800},
                                      {{1.0f, 2.0f, 0.5f}, {0.0f, 0.0f, -0.5f}, 0}};
         },
         {bytes({header(12, 7), f32(1.0f), f32(2.0f), f32(0.5f), f32(0.0f), f32(0.0f), f32(-0.5f), {2}, u32(42)}),
          bytes({header(12, 7), f32(1.0f), f32(2.0f), f32(0.5f), f32(0.0f), f32(0.0f), f32(-0.5f), {1}, u32(31)}),
          bytes({header(12, 7), f32(1.0f), f32(2.0f), f32(0.5f), f32(0.0f), f32(0.0f), f32(-0.5f), {0}, u32(0)}),
          bytes({header(12, 7), f32(1.0f), f32(2.0f), f32(0.5f), f32(0.0f), f32(0.0f), f32(-0.5f), {0}, u32(0)})}},
        {"chat: the sender is the connection's name, a 300-byte text goes as its first 255",
         [](GameplayState& s) { s.pendingChatMessages = {{1, "xin chao"}, {2, std::string(300, 'q')}}; },
         {bytes({header(14, 7), {1}, text("Tester", 64), text("xin chao", 256)}),
          bytes({header(14, 7), {2}, text("Tester", 64), text(std::string(255, 'q'), 256)})}},
        {"campfire fuel of two logs goes as one message",
         [](GameplayState& s) { s.pendingCampfireFuel = 60.0f; },
         {bytes({header(16, 7), f32(60.0f)})}},
        {"no fuel, no message", [](GameplayState& s) { s.pendingCampfireFuel = 0.0f; }, {}},
        {"harvests name the node by its local entity",
         [](GameplayState& s) { s.pendingHarvestReports = {{0, 0x00040005}, {2, 9}}; },
         {bytes({header(19, 7), {0}, u32(0x00040005)}), bytes({header(19, 7), {2}, u32(9)})}},
        {"drop pick-ups", [](GameplayState& s) { s.pendingPickups = {77, 0}; },
         {bytes({header(21, 7), u32(77)}), bytes({header(21, 7), u32(0)})}},
        {"travel requests",
         [](GameplayState& s) { s.pendingTravelRequests = {TownId::MistTown, TownId::CoconutGroveTown}; },
         {bytes({header(20, 7), {4}}), bytes({header(20, 7), {0}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing per case limits each expectation to the messages that case's queue produced.
        transport->sent.clear();
        c.queue(state);
        sendQueued();
        EXPECT_EQ(sentBytes(), c.expected);
    }
    // The no-fuel case runs last among the fuel cases, so the fuel check here also proves that the
    // 60 set earlier was consumed by its pass.
    EXPECT_TRUE(state.pendingPlayerHits.empty());
    EXPECT_TRUE(state.pendingAnimalHits.empty());
    EXPECT_TRUE(state.pendingArrowVolleys.empty());
    EXPECT_TRUE(state.pendingChatMessages.empty());
    EXPECT_EQ(state.pendingCampfireFuel, 0.0f);
    EXPECT_TRUE(state.pendingHarvestReports.empty());
    EXPECT_TRUE(state.pendingPickups.empty());
    EXPECT_TRUE(state.pendingTravelRequests.empty());
}

TEST_F(OutboundEvents, AnimalHitsAreLoggedSentOrNot) {
    // The capture must exist before the pass so that the lines logged during it are recorded.
    LogCapture log;
    // Both outcomes are logged: a resolved hit with the animal id and the damage printed with six
    // decimals, and an unresolved target, entity 0 included, with a line saying nothing was sent.
    state.pendingAnimalHits = {{600, 12.5f}, {500, 1.0f}, {0, 1.0f}};
    sendQueued();
    EXPECT_TRUE(log.hasInfo("CombatEventOutboundSender: sent AnimalHit animalId=41 damage=12.500000"));
    EXPECT_TRUE(log.hasInfo(
        "CombatEventOutboundSender: could not resolve networkAnimalId for local targetEntity=500, AnimalHit NOT sent"));
    EXPECT_TRUE(log.hasInfo(
        "CombatEventOutboundSender: could not resolve networkAnimalId for local targetEntity=0, AnimalHit NOT sent"));
}

// Through the session's update, with the targets shown by its own remote systems.
TEST_F(OutboundEvents, OneFrameSendsEveryQueueInTheFixedOrder) {
    // These return the local entities the session's own remote systems created for ids 31 and 41;
    // 0 would mean nothing was shown, and the asserts stop the test before a hit aimed at entity
    // 0.
    const uint32_t remotePlayer = showAvatar(31);
    const uint32_t remoteAnimal = showAnimal(41);
    ASSERT_NE(remotePlayer, 0u);
    ASSERT_NE(remoteAnimal, 0u);
    // Whatever was sent while the targets were shown is dropped, so only this frame's messages are
    // counted.
    transport->sent.clear();
    // Level reporting is switched on by hand so that the level of 2 set below adds a type 58
    // message at the end of the frame.
    network.levelReports.levelReportEnabled = true;
    state.pendingTravelRequests = {TownId::StormTown};
    state.pendingPickups = {1};
    state.pendingHarvestReports = {{1, 2}};
    state.pendingCampfireFuel = 30.0f;
    state.pendingChatMessages = {{0, "a"}};
    // A default volley has target 0, which the per-queue test shows still goes out as kind 0.
    state.pendingArrowVolleys = {{}};
    state.pendingAnimalHits = {{remoteAnimal, 1.0f}};
    state.pendingPlayerHits = {{remotePlayer, 1.0f}};
    state.playerLevel = 2;
    update(1.0f / 30.0f);
    std::vector<uint8_t> types;
    for (const auto& sent : transport->sent) types.push_back(sent.bytes[0]);
    // Type 2, the player transform, leads the frame; then hits, volleys, chat, fuel, harvests,
    // pick-ups (21) before travel requests (20), and the level report last, so the order follows
    // the senders' sequence and not the type numbers.
    EXPECT_EQ(types, (std::vector<uint8_t>{2, 8, 11, 12, 14, 16, 19, 21, 20, 58}));
    // Messages 1 and 2 prove that the ids came from the shown avatar and animal, 31 and 41.
    EXPECT_EQ(transport->sent[1].bytes, bytes({header(8, 7), u32(31), f32(1.0f)}));
    EXPECT_EQ(transport->sent[2].bytes, bytes({header(11, 7), u32(41), f32(1.0f)}));
}

TEST_F(OutboundEvents, BeforeConnectResponseTheSenderIdIsZero) {
    // A separate NetworkSystem with its own transport has had no connect response, so its assigned
    // id is still 0.
    systems::NetworkSystem fresh;
    ScriptedTransport* scripted = nullptr;
    // The factory keeps the transport it creates, so the test can read what the system sends
    // through it.
    fresh.setTransportFactory([&] { return scripted = new ScriptedTransport(); });
    fresh.init(context, state, "ws://game.test/play", environment);
    state.pendingPickups = {5};
    fresh.update(registry, 0.1f, state, player, fire, context);
    ASSERT_EQ(scripted->sent.size(), 1u);
    // The pick-up goes out with 0 as sender in the header, where the connected fixture would put
    // 7.
    EXPECT_EQ(scripted->sent[0].bytes, bytes({header(21, 0), u32(5)}));
}

TEST_F(OutboundEvents, LevelReportsStartAfterTheFirstSyncAndOnlyOnChange) {
    struct Step {
        const char* name;
        int32_t level;
        float experience;
        std::vector<Bytes> expected;
    };
    // The steps share one reporter and run in order, so each compares against what the step before
    // it reported.
    const Step steps[] = {
        {"a level of 0 is reported as 1, 12.5 rounds to 13", 0, 12.5f, {bytes({header(58, 7), u32(1), u64(13)})}},
        {"unchanged: nothing", 1, 12.6f, {}},
        {"negative experience counts as 0", 3, -4.0f, {bytes({header(58, 7), u32(3), u64(0)})}},
        {"experience alone changes", 3, 2.0f, {bytes({header(58, 7), u32(3), u64(2)})}},
        {"huge values are clamped, not overflowed", 3, 1.0e30f,
         {bytes({header(58, 7), u32(3), u64(uint64_t(std::llroundf(9.0e18f)))})}},
    };
    // Level 5 with no LevelSync yet must send nothing, whatever the level.
    state.playerLevel = 5;
    update(0.0f);
    EXPECT_TRUE(transport->sent.empty()) << "nothing before the server's first LevelSync";

    // Set by hand in place of receiving a LevelSync, so the steps start from a known last report
    // of level 3.
    network.levelReports = {3, 0, true}; // as a LevelSync of level 3 leaves it
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        transport->sent.clear();
        // Step one sends level 0 as 1 and 12.5 rounded to 13; step two's level 1 and 12.6 round to
        // the same pair (1, 13), so nothing goes.
        state.playerLevel = step.level;
        state.playerExperience = step.experience;
        update(0.0f);
        EXPECT_EQ(sentBytes(), step.expected);
    }
}

} // namespace
} // namespace vendrel::test
