/*
 * Drives a connected NetworkSystem fixture with raw server messages and checks what each kind does
 * to game state, the registry, sound cues, chat and outgoing traffic. receive only queues a
 * message; update applies the queue and then runs the outgoing pass, so one update can apply a hit
 * and send the chat line it causes. Besides these effects, the tests hold the handlers to their
 * bounds: short or unsound messages change nothing and log nothing, and arrows, stored names,
 * deaths per frame and chat lines stay capped under floods.
 */
#include "game/i18n/I18n.h"
#include "game/network/LocalCombatDamageApplier.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayComponents.h"
#include "tests/game/network/NetworkTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vendrel::test {
namespace {

using namespace quoravel;

class InboundGameplay : public ConnectedSessionFixture {
protected:
    // A 17-byte PlayerHit, type 8, from sender 99 with the target id and the damage. The fixture's
    // own id is 7, so only target 7 hits us.
    static Bytes hit(uint32_t target, float damage) { return bytes({header(8, 99), u32(target), f32(damage)}); }
};

TEST_F(InboundGameplay, AHitOnUsLowersAllThreePoolsWithThreeNumbersAboveThePlayer) {
    state.hp = state.mp = state.stamina = 100.0f;
    receive(hit(7, 12.7f));
    update(0.0f);
    EXPECT_FLOAT_EQ(state.hp, 100.0f - 12.7f);
    EXPECT_FLOAT_EQ(state.mp, 100.0f - 12.7f);
    EXPECT_FLOAT_EQ(state.stamina, 100.0f - 12.7f);
    EXPECT_EQ(state.hitReactionSeconds, 0.5f);
    ASSERT_EQ(state.floatingTexts.size(), 3u);
    const core::Vec3 colours[] = {network::kHpDamageTextColor, network::kNoiCongDamageTextColor,
                                  network::kNgoaiCongDamageTextColor};
    for (int line = 0; line < 3; ++line) {
        const FloatingText& text = state.floatingTexts[size_t(line)];
        // Damage of 12.7 is shown as -12: the fraction is cut, not rounded.
        EXPECT_EQ(text.text, "-12");
        EXPECT_FLOAT_EQ(text.position.x, 1.0f);
        // The three numbers stack 0.4 apart, at heights 4.0, 4.4 and 4.8.
        EXPECT_FLOAT_EQ(text.position.y, 2.0f + 2.0f + 0.4f * float(line));
        EXPECT_FLOAT_EQ(text.position.z, -0.5f);
        EXPECT_EQ(text.color.x, colours[line].x);
        EXPECT_EQ(text.life, 2.0f);
    }
    EXPECT_EQ(cues(), std::vector<sfx::SfxCue>{sfx::SfxCue::PlayerHurt});
    EXPECT_FALSE(state.playerDead);
}

TEST_F(InboundGameplay, HitsOnOthersShortHitsAndUnsoundDamageChangeNothing) {
    state.hp = 50.0f;
    LogCapture log;
    receive(hit(8, 10.0f));
    // Only 16 of the 17 bytes arrive, one short.
    receive(prefix(hit(7, 10.0f), 16));
    // Negative, NaN and infinite damage are rejected, as is the hit on player 8 above.
    receive(hit(7, -10.0f));
    receive(hit(7, std::nanf("")));
    receive(hit(7, INFINITY));
    update(0.0f);
    EXPECT_EQ(state.hp, 50.0f);
    EXPECT_TRUE(state.floatingTexts.empty());
    EXPECT_TRUE(cues().empty());
    EXPECT_EQ(log.all(), "") << "dropped silently";
}

TEST_F(InboundGameplay, AFatalHitStartsTheRespawnAndTellsEveryoneOnce) {
    state.hp = 5.0f;
    state.playerName = "Tester";
    const size_t chatBefore = state.chatMessages.size();
    receive(hit(7, 5.0f));
    update(0.0f);
    // Damage equal to the remaining 5 hp is fatal: hp lands on 0 and the respawn timer starts at 5
    // seconds.
    EXPECT_EQ(state.hp, 0.0f);
    EXPECT_TRUE(state.playerDead);
    EXPECT_EQ(state.respawnSeconds, 5.0f);
    EXPECT_EQ(cues(), (std::vector<sfx::SfxCue>{sfx::SfxCue::PlayerHurt, sfx::SfxCue::PlayerDie}));
    // The System channel shows no sender: the name is in the text.
    const std::string line = "Tester has fallen and will respawn in a few seconds...";
    ASSERT_EQ(state.chatMessages.size(), chatBefore + 1);
    EXPECT_EQ(state.chatMessages.back().channel, 2);
    EXPECT_EQ(state.chatMessages.back().sender, "Tester");
    EXPECT_EQ(state.chatMessages.back().text, line);
    // Queued by the receive callback, sent by the same update's outgoing pass.
    ASSERT_EQ(transport->sent.size(), 1u);
    // The broadcast is a ChatMessage, type 14 from our id 7, on channel 2 with the same name and
    // line.
    EXPECT_EQ(transport->sent[0].bytes, bytes({header(14, 7), {2}, text("Tester", 64), text(line, 256)}));

    // Clears cues and sent messages so the second hit is judged on its own.
    sfx::cueRequests().pending.clear();
    transport->sent.clear();
    state.mp = 30.0f;
    // A second hit while dead still lowers the pools and adds three more numbers. It gives no
    // second death cue, chat line or outgoing message.
    receive(hit(7, 4.0f));
    update(0.0f);
    EXPECT_EQ(state.mp, 26.0f);
    EXPECT_EQ(state.floatingTexts.size(), 6u);
    EXPECT_EQ(cues(), std::vector<sfx::SfxCue>{sfx::SfxCue::PlayerHurt});
    EXPECT_EQ(state.chatMessages.size(), chatBefore + 1);
    EXPECT_TRUE(transport->sent.empty());
}

TEST_F(InboundGameplay, ChatLinesOfAnyChannelAreAddedAndShortOnesDropped) {
    const size_t chatBefore = state.chatMessages.size();
    const Bytes chat = bytes({header(14, 3), {5}, text("Ana", 64), text("chao ban", 256)});
    // A chat message is 330 bytes: header, channel byte, 64-byte sender and 256-byte text, so an
    // extra trailing byte is ignored.
    receive(bytes({chat, {0x41}}));  // 331 bytes: read like 330
    // One byte short of 330, so it is dropped and only one line is added.
    receive(prefix(chat, 329));
    update(0.0f);
    ASSERT_EQ(state.chatMessages.size(), chatBefore + 1);
    EXPECT_EQ(state.chatMessages.back().channel, 5);
    EXPECT_EQ(state.chatMessages.back().sender, "Ana");
    EXPECT_EQ(state.chatMessages.back().text, "chao ban");
    EXPECT_EQ(cues(), std::vector<sfx::SfxCue>{sfx::SfxCue::ChatReceive});
}

TEST_F(InboundGameplay, TheChatLogKeepsTheNewest200Lines) {
    state.chatMessages.clear();
    for (int i = 0; i < 201; ++i) {
        receive(bytes({header(14, 3), {1}, text("Ana", 64), text("line " + std::to_string(i), 256)}));
    }
    update(0.0f);
    ASSERT_EQ(state.chatMessages.size(), 200u);
    EXPECT_EQ(state.chatMessages.front().text, "line 1");
    EXPECT_EQ(state.chatMessages.back().text, "line 200");
}

TEST_F(InboundGameplay, CampfireAndEnvironmentValuesArePassedOn) {
    LogCapture log;
    // Type 15 carries the fuel. The NaN one after it is dropped, so 42.5 stays.
    receive(bytes({header(15), f32(42.5f)}));
    receive(bytes({header(15), f32(std::nanf(""))}));
    // Type 9 carries time of day, weather intensity and lightning flash, and it marks the
    // environment as server driven.
    receive(bytes({header(9), f32(0.25f), f32(0.9f), f32(1.0f)}));
    update(0.0f);
    EXPECT_EQ(state.campfireFuel, 42.5f);
    EXPECT_EQ((std::vector<float>{environment.timeOfDay, environment.weatherIntensity, environment.lightningFlash}),
              (std::vector<float>{0.25f, 0.9f, 1.0f}));
    EXPECT_EQ(environment.serverDriven, 1);
    EXPECT_EQ(log.all(), "") << "fuel that is not a number is dropped silently";
}

TEST_F(InboundGameplay, LevelSyncIsRangeCheckedAndStartsReportsFromTheServersValues) {
    struct Case {
        uint32_t level;
        uint64_t experience;
        bool accepted;
    };
    // A level is accepted between 1 and 200 when experience is below the next-level need, 5 *
    // (level - 1) + 10. Level 3 needs 20, so 19 passes and 20 fails; level 200 needs 1005, so 1004
    // passes.
    const Case cases[] = {
        {3, 19, true}, {3, 20, false}, {0, 0, false}, {201, 0, false}, {200, 1004, true}, {1, 9, true},
        {4, 0xFFFFFFFFFFFFFFFFull, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.experience));
        // A fresh session per case keeps an earlier acceptance from leaking into the next. The
        // factory records the transport it creates so the case can script it.
        systems::NetworkSystem session;
        ScriptedTransport* scripted = nullptr;
        session.setTransportFactory([&] { return scripted = new ScriptedTransport(); });
        // No case sends these values, so a rejection visibly leaves them alone.
        state.playerLevel = 77;
        state.playerExperience = 1.5f;
        state.levelSynced = 0;
        session.init(context, state, "ws://game.test/play", environment);
        // Type 57 carries a 32-bit level and a 64-bit experience.
        scripted->inbound.push_back(bytes({header(57), u32(c.level), u64(c.experience)}));
        session.update(registry, 0.0f, state, player, fire, context);
        EXPECT_EQ(session.levelReports.levelReportEnabled, c.accepted);
        EXPECT_EQ(state.levelSynced, c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(state.playerLevel, int32_t(c.level));
            EXPECT_EQ(state.playerExperience, float(c.experience));
            EXPECT_EQ(state.experienceToNextLevel, float(5 * (c.level - 1) + 10));
            EXPECT_TRUE(scripted->sent.empty()) << "the server's own values are not echoed";
        } else {
            EXPECT_EQ(state.playerLevel, 77);
        }
    }
}

TEST_F(InboundGameplay, ReceivedVolleysFlyAtTheTargetTheirKindAndIdName) {
    const uint32_t remotePlayer = showAvatar(31);
    showAnimal(41);
    const uint32_t remoteAnimal = showAnimal(31);
    ASSERT_NE(remotePlayer, remoteAnimal);
    const auto volley = [](uint8_t kind, uint32_t id) {
        // A 38-byte volley: origin, velocity, target kind byte and target id.
        return bytes({header(12, 31), f32(1.0f), f32(2.0f), f32(0.5f), f32(0.0f), f32(-0.5f), f32(1.0f), {kind},
                      u32(id)});
    };
    receive(volley(2, 31));  // animal 31, whatever avatar has the same id
    // Kind 1 looks the id up among remote players.
    receive(volley(1, 31));
    receive(volley(1, 7));   // our own id: the local player
    receive(volley(1, 99));  // unknown
    // Kinds 0 and 3 fly with no target, entity 0. The 37-byte prefix below is dropped, leaving six
    // arrows.
    receive(volley(0, 31));
    receive(volley(3, 31));
    receive(prefix(volley(2, 31), 37));
    update(0.0f);
    // The arrows are the game's own visual projectiles, in this frame's registry.
    const auto* arrows = registry.storeOf<VisualProjectile>();
    ASSERT_NE(arrows, nullptr);
    std::vector<uint32_t> targets;
    for (const VisualProjectile& arrow : arrows->components) targets.push_back(arrow.targetEntity);
    EXPECT_EQ(targets, (std::vector<uint32_t>{remoteAnimal, remotePlayer, player, 0, 0, 0}));
    EXPECT_EQ(arrows->components[0].origin, (core::Vec3{1.0f, 2.0f, 0.5f}));
    EXPECT_EQ(arrows->components[0].velocity, (core::Vec3{0.0f, -0.5f, 1.0f}));
    // Each arrow's entity starts with a Transform at the volley's origin.
    EXPECT_EQ(registry.getComponent<ecs::Transform>(arrows->entities[0]).position, (core::Vec3{1.0f, 2.0f, 0.5f}));
    update(0.0f);
    EXPECT_EQ(registry.storeOf<VisualProjectile>()->components.size(), 6u) << "the queue is emptied";
}

// A server sending volley after volley: at most 256 arrows fly at once, the rest are dropped with one
// rate-limited WARN; origins are clamped to the world's bound.
TEST_F(InboundGameplay, VolleysPastTheArrowCapAreDroppedSilentlyAndOriginsClamped) {
    const auto flying = [&] {
        const auto* arrows = registry.storeOf<VisualProjectile>();
        return arrows ? arrows->components.size() : size_t(0);
    };
    const auto volley = [](float x) {
        return bytes({header(12, 31), f32(x), f32(2.0f), f32(0.5f), f32(0.0f), f32(0.0f), f32(0.0f), {0}, u32(0)});
    };
    LogCapture log;
    for (int i = 0; i < 300; ++i) {
        // The first origin's x lies far outside the world and is clamped to -250 on that axis.
        receive(volley(i == 0 ? -3.0e38f : 1.0f));
    }
    update(0.0f);
    ASSERT_EQ(flying(), 256u);
    EXPECT_EQ(registry.storeOf<VisualProjectile>()->components[0].origin, (core::Vec3{-250.0f, 2.0f, 0.5f}));
    receive(volley(1.0f));
    update(0.0f);
    EXPECT_EQ(flying(), 256u) << "none may start while 256 fly";
    EXPECT_EQ(log.all(), "");
}

// Names are kept for the players on screen: a flood of names for players nobody sees stays bounded,
// and when every named player is on screen further new names are dropped, silently.
TEST_F(InboundGameplay, PlayerNamesAreCappedKeepingThoseOfPlayersOnScreen) {
    ASSERT_NE(showAvatar(31), 0u);
    const auto name = [](uint32_t id, const std::string& shown) { return bytes({header(7), u32(id), text(shown, 64)}); };
    // Kim is stored first, for avatar 31, which is on screen.
    receive(name(31, "Kim"));
    update(0.0f);
    LogCapture log;
    for (uint32_t batch = 0; batch < 20; ++batch) {
        // Twenty batches of 5,000 names for ids nobody sees. After each update the map stays
        // within the cap, and Kim is kept.
        for (uint32_t id = 1000 + batch * 5000; id < 1000 + (batch + 1) * 5000; ++id) {
            receive(name(id, "Ghost"));
        }
        update(0.0f);
        ASSERT_LE(network.playerNames.size(), network::InboundSystemPacketHandler::kMaxPlayerNames);
    }
    EXPECT_EQ(network.playerNames.at(31), "Kim");

    // With Kim, 2,048 players on screen (more than the remote players shown at once, so the handler is
    // told so directly).
    network.handlers->system.playerShown = [](uint32_t id) { return id == 31 || id > 200000; };
    // Adds the cap minus one new names, which together with Kim fill the map exactly.
    for (uint32_t id = 1; id < network::InboundSystemPacketHandler::kMaxPlayerNames; ++id) {
        receive(name(id + 200000, "Here"));
    }
    update(0.0f);
    // Every stored player is on screen, so no entry can make room for this one.
    receive(name(999999, "Late"));
    update(0.0f);
    EXPECT_EQ(network.playerNames.size(), network::InboundSystemPacketHandler::kMaxPlayerNames);
    EXPECT_FALSE(network.playerNames.contains(999999));
    EXPECT_EQ(network.playerNames.at(31), "Kim");
    EXPECT_EQ(log.all(), "");
}

// Deaths are queued whether the animal is shown or not, each with its INFO line, up to 512 a frame; the
// rest of the frame's deaths are dropped silently.
TEST_F(InboundGameplay, DeathsOfAnyAnimalAreQueuedUpToTheFrameCap) {
    ASSERT_NE(showAnimal(41), 0u);
    const auto death = [](uint32_t id) {
        // An AnimalDied, type 13, for the given animal id. Its drop ids are the animal id times 8,
        // as the checks below show.
        return bytes({header(13), u32(id), {1}, f32(1.0f), f32(0.0f), f32(1.0f), u32(99), {0}, u32(5)});
    };
    LogCapture log;
    receive(death(41));
    // Adds 20,000 more deaths after 41, well past 512 a frame.
    for (uint32_t id = 1000; id < 21000; ++id) {
        receive(death(id));
    }
    update(0.0f);
    const auto played = cues();
    EXPECT_EQ(std::count(played.begin(), played.end(), quoravel::sfx::SfxCue::MonsterDie),
              int(quoravel::network::InboundGameplayEventPacketHandler::kMaxQueuedDeaths))
        << "one death cue for each death applied";
    EXPECT_EQ(network.remoteAnimals.findEntityForNetworkId(41), 0u) << "the first death, of the animal shown";
    ASSERT_GE(state.pendingLootDrops.size(), 2u);
    EXPECT_EQ(state.pendingLootDrops[0].dropId, 41u * 8u) << "its meat comes first";
    EXPECT_TRUE(std::any_of(state.pendingLootDrops.begin(), state.pendingLootDrops.end(),
                            [](const auto& d) { return d.dropId == 1000u * 8u; }))
        << "an animal not shown dies too";
    EXPECT_EQ(log.count("received AnimalDied"), 512) << "no line for the deaths past the cap";
    // Animal 20999 is the last one queued, far past the cap, so it gets no line.
    EXPECT_EQ(log.count("received AnimalDied animalId=20999"), 0);
}

// Every truncated prefix of each message with a payload changes nothing and logs nothing.
TEST_F(InboundGameplay, EveryTruncatedPrefixIsDroppedSilently) {
    const ecs::Entity tree = registry.createEntity();
    const ecs::Entity drop = registry.createEntity();
    state.treeEntities = {tree};
    state.droppedItems = {{drop, DroppedResourceItem{}}};
    const auto arrows = [&] {
        const auto* store = registry.storeOf<VisualProjectile>();
        return store ? store->components.size() : size_t(0);
    };
    // Joins every value the listed messages could change into one string, so any effect of a
    // prefix shows up as a difference.
    const auto fingerprint = [&] {
        return std::to_string(state.hp) + "/" + std::to_string(state.chatMessages.size()) + "/" +
               std::to_string(state.campfireFuel) + "/" + std::to_string(network.levelReports.levelReportEnabled) +
               "/" + std::to_string(state.treeEntities.size()) + "/" + std::to_string(state.droppedItems.size()) +
               "/" + std::to_string(arrows()) + "/" + std::to_string(environment.timeOfDay) + "/" +
               std::to_string(network.connection.connectionValue) + "/" + std::to_string(network.playerNames.size());
    };
    // One message for each payload-carrying type handled here: 1, 7, 8, 9, 12, 14, 15, 19, 21 and
    // 57.
    const Bytes messages[] = {
        bytes({header(1), u32(7), u64(1234)}),
        bytes({header(7), u32(2), text("Ana", 64)}),
        bytes({header(8), u32(7), f32(1.0f)}),
        bytes({header(9), f32(0.5f), f32(0.5f), f32(0.5f)}),
        bytes({header(12), zeros(24), {0}, u32(0)}),
        bytes({header(14), {0}, text("Ana", 64), text("hi", 256)}),
        bytes({header(15), f32(3.0f)}),
        bytes({header(19), {0}, u32(tree)}),
        bytes({header(21), u32(0)}),
        bytes({header(57), u32(2), u64(1)}),
    };
    const std::string before = fingerprint();
    for (const Bytes& message : messages) {
        // Sizes run from 0, the empty message, up to one byte short of whole.
        for (size_t size = 0; size < message.size(); ++size) {
            LogCapture log;
            receive(prefix(message, size));
            update(0.0f);
            EXPECT_EQ(log.all(), "") << int(message[0]) << " of " << size;
            ASSERT_EQ(fingerprint(), before) << int(message[0]) << " of " << size;
        }
    }
    EXPECT_TRUE(cues().empty());
    // Truncated input does not end the session.
    EXPECT_TRUE(network.online());
}

TEST_F(InboundGameplay, HarvestsRemoveListedNodesOnce) {
    const ecs::Entity tree = registry.createEntity();
    const ecs::Entity shell = registry.createEntity();
    const ecs::Entity coconut = registry.createEntity();
    state.treeEntities = {tree, 4242};
    state.shellEntities = {shell};
    state.coconutEntities = {coconut};
    // Type 19 carries a kind byte and the entity. As the cases below show, kind 0 names a tree,
    // kind 1 a shell and kind 2 a coconut.
    receive(bytes({header(19), {0}, u32(tree)}));
    receive(bytes({header(19), {0}, u32(tree)}));    // already removed: nothing
    receive(bytes({header(19), {2}, u32(shell)}));   // not a coconut: nothing
    receive(bytes({header(19), {1}, u32(shell)}));
    receive(bytes({header(19), {9}, u32(4242)}));    // any other kind names a tree; never alive
    update(0.0f);
    EXPECT_TRUE(state.treeEntities.empty());
    EXPECT_TRUE(state.shellEntities.empty());
    // The coconut was never harvested, so it stays.
    EXPECT_EQ(state.coconutEntities, std::vector<uint32_t>{coconut});
    EXPECT_FALSE(registry.isAlive(tree));
    EXPECT_FALSE(registry.isAlive(shell));
    EXPECT_TRUE(registry.isAlive(coconut));
}

TEST_F(InboundGameplay, PickUpsRemoveTheDropWithThatIdIncludingALocalOneForIdZero) {
    const ecs::Entity local = registry.createEntity();
    const ecs::Entity networked = registry.createEntity();
    DroppedResourceItem localItem;
    localItem.dropId = 0;
    DroppedResourceItem networkItem;
    networkItem.dropId = 31;
    state.droppedItems = {{local, localItem}, {networked, networkItem}};
    state.lootDropEntities = {local, networked, local};
    // Type 21 with drop id 0 removes the local drop, along with every listing of it in
    // lootDropEntities, where it appears twice.
    receive(bytes({header(21), u32(0)}));
    // No drop has id 555, so nothing changes, and the networked drop, id 31, stays.
    receive(bytes({header(21), u32(555)}));
    update(0.0f);
    EXPECT_EQ(state.droppedItems.count(local), 0u);
    EXPECT_EQ(state.droppedItems.count(networked), 1u);
    EXPECT_EQ(state.lootDropEntities, std::vector<uint32_t>{networked});
    EXPECT_FALSE(registry.isAlive(local));
    EXPECT_TRUE(registry.isAlive(networked));
}

} // namespace
} // namespace vendrel::test
