/*
 * Drives a PeerWorld made from test options and a RecordingSink. The fixture writes client
 * messages byte by byte with head, field, le32, le64, lef and cat, hands them to received or
 * datagram, moves the world on with tick, and reads back what the world sent by connection and
 * message type. The world is built on the first call to world(), so a test sets its options before
 * that call; restart discards the world and the sink's records, so each case of a table gets a
 * fresh world built from the options as they stand then. Tests that set options.clock move the
 * clock used for rate allowances and log budgets separately from the time passed to tick.
 */
#include "server/PeerWorld.h"

#include "game/network/InboundPlayerInteractionPacketRouter.h"
#include "game/network/RemoteAnimalDeathApplier.h"
#include "game/network/RemoteAvatarSnapshotSystem.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "tests/server/PeerTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

namespace vendrel::quoravel::peer::test {
namespace {

// The avatar count of a batch, little-endian at bytes 13 and 14, after the 9-byte header and the
// 4-byte time. at() throws on a short batch instead of reading past it.
uint16_t readU16Count(const Bytes& batch) {
    return uint16_t(batch.at(13) | batch.at(14) << 8);
}

// 233 bytes: type 22 header, 32-byte name, 64-byte password and a 128-byte field left empty.
Bytes registerRequest(const std::string& name, const std::string& password) {
    return cat({head(22), field(name, 32), field(password, 64), field("", 128)});
}
// 105 bytes: type 24 header, 32-byte name and 64-byte password.
Bytes loginRequest(const std::string& name, const std::string& password) {
    return cat({head(24), field(name, 32), field(password, 64)});
}
// 81 bytes: type 0 header with sender 0, 64-byte shown name, then the 8-byte session value from a
// login reply.
Bytes connectRequest(const std::string& name, uint64_t session) {
    return cat({head(0), field(name, 64), le64(session)});
}
// A 46-byte transform: the header carries id and sequence, then the connection value, clock 1.0,
// position (x, 1.4, 3.0), yaw 0.5, animation state 1, health and max health 100. Only x and health
// vary from call to call.
Bytes transform(uint32_t id, uint32_t sequence, uint64_t connection, float x, float health = 50.0f) {
    return cat({head(2, id, sequence), le64(connection), lef(1.0f), lef(x), lef(1.4f), lef(3.0f), lef(0.5f), {1},
                lef(health), lef(100.0f)});
}
// A type 61 report around a zero record with money at 48 and a location in bytes 546 to 563: flag
// 1, town, then x, y 2.0, z −7.5 and yaw 1.25. The same bytes, behind a type 60 header, are what
// the world is expected to send back.
Bytes saveReport(uint32_t id, uint8_t town, float x, uint64_t money) {
    Bytes record(kSaveRecordSize, 0);
    const Bytes m = le64(money);
    std::copy(m.begin(), m.end(), record.begin() + 48);
    record[546] = 1;
    record[547] = town;
    const Bytes px = lef(x), py = lef(2.0f), pz = lef(-7.5f), yaw = lef(1.25f);
    std::copy(px.begin(), px.end(), record.begin() + 548);
    std::copy(py.begin(), py.end(), record.begin() + 552);
    std::copy(pz.begin(), pz.end(), record.begin() + 556);
    std::copy(yaw.begin(), yaw.end(), record.begin() + 560);
    return cat({head(61, id), record});
}

class PeerWorldTest : public ::testing::Test {
protected:
    // A low iteration count keeps the many password hashes fast; a test may change it before the
    // world is made.
    PeerWorldTest() { options.pbkdf2Iterations = 1000; }

    // Built on first use from options as they are then; later changes to options reach a world
    // only after restart or made.reset.
    PeerWorld& world() {
        if (!made) made.emplace(options, sink);
        return *made;
    }
    void in(ConnId conn, const Bytes& bytes) { world().received(conn, bytes); }
    // The newest message of the given type sent to conn, or an empty vector when there is none, so
    // callers can test its size.
    Bytes last(ConnId conn, uint8_t type) {
        auto all = sink.of(conn, type);
        return all.empty() ? Bytes{} : all.back();
    }

    // Logs in on its own login connection and returns the session value (0 when refused).
    uint64_t login(const std::string& name, const std::string& password) {
        // A fresh connection id on every call, so attempts never share a connection's failure
        // count.
        const ConnId conn = nextConn++;
        world().opened(conn);
        in(conn, loginRequest(name, password));
        const Bytes reply = last(conn, msg::LoginResponse);
        world().closed(conn);
        // A login reply is 45 bytes: success flag at 9, session value at 18 to 25. A refusal or
        // any other reply gives 0.
        return reply.size() == 45 && reply[9] != 0 ? readU64(&reply[18]) : 0;
    }

    // Registers and logs in `name`, then connects on a new game connection; returns it and the id.
    std::pair<ConnId, uint32_t> enter(const std::string& name, const std::string& shownAs = "") {
        // Registration, login and game each use their own connection. The password is "pw-"
        // followed by the name, which tests reuse to log the same account in again.
        const ConnId loginConn = nextConn++;
        world().opened(loginConn);
        in(loginConn, registerRequest(name, "pw-" + name));
        world().closed(loginConn);
        const uint64_t session = login(name, "pw-" + name);
        const ConnId conn = nextConn++;
        world().opened(conn);
        // Unless shownAs is given, the connect asks for a name unlike the account's, so tests can
        // see which of the two the world passes on.
        in(conn, connectRequest(shownAs.empty() ? "Shown " + name : shownAs, session));
        const Bytes reply = last(conn, msg::ConnectResponse);
        // A connect reply is 21 bytes: entity id at 9 to 12 and connection value at 13 to 20.
        // Anything else yields id 0, which callers assert against.
        if (reply.size() != 21) return {conn, 0};
        // Kept so transforms from this connection can carry the value the world handed out.
        values[conn] = readU64(&reply[13]);
        return {conn, readU32(&reply[9])};
    }
    // 0 for a connection that never entered, since operator[] inserts a zero entry.
    uint64_t connectionValue(ConnId conn) { return values[conn]; }

    // A fresh world for the next case of a table.
    void restart() {
        // Drops the world and what the sink recorded. Options and nextConn stay, so connection ids
        // keep rising from case to case.
        made.reset();
        sink.sent.clear();
        sink.closed.clear();
        values.clear();
    }

    // What a client makes of everything the peer sent it so far: its duel and trade state.
    GameplayState clientStateOf(ConnId conn, uint32_t ownId) {
        // Replays every message sent to conn, in recorded order, through the client's interaction
        // router, giving the duel and trade state that client would end up in.
        GameplayState state;
        network::NetworkConnectionState connection;
        connection.assignedEntityId = ownId;
        network::RemoteAvatarSnapshotSystem avatars; // none shown: every entity is 0
        network::InboundPlayerInteractionPacketRouter router(state, connection, avatars);
        for (const Bytes& message : sink.sent[conn]) router.route(message.data(), message.size());
        // Routing can add sound cues to a shared queue; clearing it keeps calls from piling cues
        // up from one test to the next.
        sfx::cueRequests().pending.clear();
        return state;
    }

    PeerOptions options;
    RecordingSink sink;
    std::optional<PeerWorld> made;
    std::map<ConnId, uint64_t> values; // connection values of entered players
    // Shared by the helpers, each of which takes the next id.
    ConnId nextConn = 1;
};

TEST_F(PeerWorldTest, LoginCases) {
    options.autoRegister = false;
    options.maxLoginFailures = 10; // all cases on one connection; the limit has its own test
    struct Step {
        const char* label;
        Bytes request;
        uint8_t replyType;
        bool ok;
        uint8_t code;
    };
    // Steps run in order on one connection and build on each other: the first step's account is
    // the one every later login is tried against.
    const Step steps[] = {
        {"register", registerRequest("ana", "secret1"), msg::RegisterResponse, true, 0},
        {"name taken", registerRequest("ana", "other"), msg::RegisterResponse, false, 2},
        {"right password", loginRequest("ana", "secret1"), msg::LoginResponse, true, 0},
        {"wrong password", loginRequest("ana", "secret2"), msg::LoginResponse, false, 1},
        {"password prefix", loginRequest("ana", "secret"), msg::LoginResponse, false, 1},
        {"unknown name", loginRequest("bob", "secret1"), msg::LoginResponse, false, 1},
    };
    world().opened(1);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        // Cleared so each step sees only its own reply.
        sink.clear();
        in(1, step.request);
        ASSERT_EQ(sink.sent[1].size(), 1u);
        const Bytes& reply = sink.sent[1][0];
        EXPECT_EQ(reply[0], step.replyType);
        // 45 bytes for a login reply, 19 for a registration reply.
        EXPECT_EQ(reply.size(), step.replyType == msg::LoginResponse ? 45u : 19u);
        EXPECT_EQ(reply[9] != 0, step.ok);
        // The error code sits at 26 in a login reply and at 18 in a registration reply: 2 for a
        // taken name, 1 for a wrong password and for an unknown name alike.
        EXPECT_EQ(reply[step.replyType == msg::LoginResponse ? 26 : 18], step.code);
        EXPECT_EQ(Bytes(reply.begin() + 1, reply.begin() + 9), Bytes(8, 0)); // sender 0, sequence 0
        if (step.replyType == msg::LoginResponse && step.ok) {
            EXPECT_NE(readU64(&reply[18]), 0u);
            EXPECT_EQ(reply[27], 5);  // a new account starts in town 5...
            EXPECT_EQ(reply[28], 0);  // ...without a position
        }
    }
    // Refusals are answered and counted as nothing else: no violation, and the connection stays
    // open.
    EXPECT_TRUE(world().violations().empty());
    EXPECT_TRUE(sink.closed.empty());
}

TEST_F(PeerWorldTest, AutoRegisterCreatesTheAccountAtItsFirstLoginOnly) {
    options.autoRegister = true;
    // The first login of an unknown name creates the account with the password given.
    EXPECT_NE(login("cara", "first"), 0u);
    EXPECT_NE(login("cara", "first"), 0u);
    // Once the account exists, another password is an ordinary wrong password.
    EXPECT_EQ(login("cara", "second"), 0u); // the first password stays
    EXPECT_TRUE(world().checkPassword("cara", "first"));
    EXPECT_FALSE(world().checkPassword("cara", "second"));
}

TEST_F(PeerWorldTest, SessionValuesAreRandomAndAreUsedOnce) {
    options.autoRegister = true;
    const uint64_t a = login("dan", "pw");
    const uint64_t b = login("dan", "pw");
    // Each login of one account gets a fresh value.
    EXPECT_NE(a, b);

    world().opened(10);
    // The newer value is accepted once.
    in(10, connectRequest("Dan", b));
    EXPECT_EQ(last(10, msg::ConnectResponse).size(), 21u);
    EXPECT_EQ(sink.closed.count(10), 0u);

    struct Refused {
        const char* label;
        uint64_t session;
    };
    // Four values the world must refuse: b after its use, a after the account's next login
    // replaced it, a value made from both, and 0. Each refusal closes the connection with a policy
    // violation and sends no connect reply.
    for (const Refused& r : {Refused{"reused", b}, Refused{"replaced by the account's next login", a},
                             Refused{"unknown", a ^ b ^ 1}, Refused{"zero", 0}}) {
        SCOPED_TRACE(r.label);
        const ConnId conn = nextConn++ + 100;
        world().opened(conn);
        in(conn, connectRequest("Dan", r.session));
        EXPECT_EQ(sink.closed[conn], kClosePolicyViolation);
        EXPECT_TRUE(sink.of(conn, msg::ConnectResponse).empty());
    }
}

TEST_F(PeerWorldTest, ConnectingSendsIdRecordLevelAndNamesBothWays) {
    // One bot, which takes entity id 1, so players start at 2.
    options.bots = 1;
    auto [first, firstId] = enter("eve");
    auto [second, secondId] = enter("finn");
    EXPECT_EQ(firstId, 2u); // the bot took 1
    EXPECT_EQ(secondId, 3u);
    EXPECT_NE(connectionValue(first), connectionValue(second));

    // A new account's record is 564 zero bytes behind the 9-byte header.
    const Bytes record = last(second, msg::CharacterSaveStateSync);
    ASSERT_EQ(record.size(), 573u);
    EXPECT_EQ(Bytes(record.begin() + 9, record.end()), Bytes(kSaveRecordSize, 0));
    // A new account starts at level 1 with 0 experience: type 57, a 4-byte level, an 8-byte
    // experience.
    EXPECT_EQ(last(second, msg::LevelSync), cat({head(57), le32(1), le64(0)}));

    // The newcomer learns the bot and the first player; the first player learns the newcomer.
    const auto names = sink.of(second, msg::PlayerName);
    // Two PlayerName messages (type 7, 4-byte id, 64-byte name): the bot's first, then the first
    // player's.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], cat({head(7), le32(1), field("Wanderer 1", 64)}));
    // Names go out as account names, not as the "Shown …" names the connects asked for.
    EXPECT_EQ(names[1], cat({head(7), le32(firstId), field("eve", 64)}));
    EXPECT_EQ(last(first, msg::PlayerName), cat({head(7), le32(secondId), field("finn", 64)}));
}

TEST_F(PeerWorldTest, ReportedLocationReturnsAtTheNextLoginAndTheRecordAtTheNextConnection) {
    auto [conn, id] = enter("gus");
    // Town 2 at x 12.5, with money 777.
    in(conn, saveReport(id, 2, 12.5f, 777));
    // A level report: level 9, experience 12345.
    in(conn, cat({head(58, id), le32(9), le64(12345)}));
    // Closing the game connection ends the player; what it reported must outlive it.
    world().closed(conn);

    const ConnId loginConn = 50;
    world().opened(loginConn);
    in(loginConn, loginRequest("gus", "pw-gus"));
    const Bytes reply = last(loginConn, msg::LoginResponse);
    ASSERT_EQ(reply.size(), 45u);
    // From byte 27: town 2, position flag 1, then x, y, z and yaw as reported.
    EXPECT_EQ(Bytes(reply.begin() + 27, reply.end()),
              cat({{2, 1}, lef(12.5f), lef(2.0f), lef(-7.5f), lef(1.25f)}));

    const ConnId game = 51;
    world().opened(game);
    in(game, connectRequest("Gus", readU64(&reply[18])));
    const Bytes report = saveReport(id, 2, 12.5f, 777);
    // The record returns byte for byte, under type 60 rather than 61 and with sender 0.
    EXPECT_EQ(last(game, msg::CharacterSaveStateSync), cat({head(60), Bytes(report.begin() + 9, report.end())}));
    // The reported level and experience return at the next connection.
    EXPECT_EQ(last(game, msg::LevelSync), cat({head(57), le32(9), le64(12345)}));
    EXPECT_TRUE(world().violations().empty());
}

// A preset record is the account's saved state and start, whether the account exists yet or is made at
// its first login; a record a client could not report is refused and changes nothing.
TEST_F(PeerWorldTest, APresetRecordIsTheAccountsSavedStateAndStart) {
    options.autoRegister = true;
    // Only the record is used; the header, with id 0, is cut off below.
    const Bytes report = saveReport(0, 5, 31.5f, 4200);
    std::array<uint8_t, kSaveRecordSize> record{};
    std::copy(report.begin() + 9, report.end(), record.begin());
    std::array<uint8_t, kSaveRecordSize> outOfRange = record;
    outOfRange[546] = 2; // a location flag past 1

    struct Case {
        const char* label;
        bool registeredFirst;
        const std::array<uint8_t, kSaveRecordSize>& preset;
        bool taken;
    };
    for (const Case& c : {Case{"before the account exists", false, record, true},
                          Case{"for an existing account", true, record, true},
                          Case{"out of range", false, outOfRange, false}}) {
        SCOPED_TRACE(c.label);
        // One account per case: the names differ by case, so no case sees another's account.
        const std::string name = std::string("preset-") + (c.registeredFirst ? "old" : c.taken ? "new" : "bad");
        if (c.registeredFirst) {
            // This case's account exists before the preset, made at its first login.
            ASSERT_NE(login(name, "pw"), 0u);
        }
        // presetAccount reports whether it took the record.
        EXPECT_EQ(world().presetAccount(name, c.preset), c.taken);
        const ConnId loginConn = nextConn++;
        world().opened(loginConn);
        in(loginConn, loginRequest(name, "pw"));
        const Bytes reply = last(loginConn, msg::LoginResponse);
        ASSERT_EQ(reply.size(), 45u);
        // Town 5 with flag 0 and a zero position: what an account without a preset gets.
        const Bytes noLocation = cat({{5, 0}, lef(0.0f), lef(0.0f), lef(0.0f), lef(0.0f)});
        EXPECT_EQ(Bytes(reply.begin() + 27, reply.end()),
                  c.taken ? cat({{5, 1}, lef(31.5f), lef(2.0f), lef(-7.5f), lef(1.25f)}) : noLocation);

        const ConnId game = nextConn++;
        world().opened(game);
        in(game, connectRequest(name, readU64(&reply[18])));
        const Bytes sync = last(game, msg::CharacterSaveStateSync);
        ASSERT_EQ(sync.size(), 573u);
        // The sync carries the preset record, or all zeros when the preset was refused.
        EXPECT_EQ(Bytes(sync.begin() + 9, sync.end()),
                  c.taken ? Bytes(record.begin(), record.end()) : Bytes(kSaveRecordSize, 0));
        world().closed(game);
    }
}

TEST_F(PeerWorldTest, StrictChecksRecordViolations) {
    options.autoRegister = true;
    struct Case {
        const char* label;
        bool game;         // on an entered game connection (id known) or a fresh connection
        // Builds the offending message from the entered player's id and connection value.
        Bytes (*message)(uint32_t id, uint64_t value);
        const char* what;  // part of the recorded reason
        // 0 when the case does not check a close code.
        uint16_t closeCode;
    };
    // Each case breaks one rule: chat (type 14, right size) as a first message, a login with
    // sender 1, a server-list request (type 26) with sequence 3, a login one byte short, a chat
    // one byte long, a pick-up (type 21) under another id, a pick-up with sequence 1, a transform
    // with sequence 0, a transform with a NaN x, a server-list request after entering, and travel
    // to town 8.
    const Case cases[] = {
        {"first message not a request", false, [](uint32_t, uint64_t) { return cat({head(14), Bytes(321, 0)}); },
         "first message", kCloseProtocolError},
        {"login header sender not zero", false,
         [](uint32_t, uint64_t) { return cat({head(24, 1), field("x", 32), field("y", 64)}); }, "login header", 0},
        {"login header sequence not zero", false,
         [](uint32_t, uint64_t) { return cat({head(26, 0, 3)}); }, "login header", 0},
        {"login request one byte short", false,
         [](uint32_t, uint64_t) { return cat({head(24), field("x", 32), field("y", 63)}); }, "wrong size", 0},
        {"chat one byte long", true,
         [](uint32_t id, uint64_t) { return cat({head(14, id), Bytes(322, 0)}); }, "wrong size", 0},
        {"sender not the assigned id", true,
         [](uint32_t id, uint64_t) { return cat({head(21, id + 1), le32(4)}); }, "sender id", 0},
        {"sequence on a non-transform message", true,
         [](uint32_t id, uint64_t) { return cat({head(21, id, 1), le32(4)}); }, "sequence is not 0", 0},
        {"transform sequence 0", true,
         [](uint32_t id, uint64_t value) { return transform(id, 0, value, 1.0f); }, "sequence 0", 0},
        {"transform with NaN", true,
         [](uint32_t id, uint64_t value) { return transform(id, 5, value, std::nanf("")); }, "not a number", 0},
        {"login message on the game connection", true,
         [](uint32_t, uint64_t) { return cat({head(26)}); }, "login message on the game", 0},
        {"travel to town 8", true,
         [](uint32_t id, uint64_t) { return cat({head(20, id), {8}}); }, "out of range", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh world and sink per case, so the one violation expected is this case's alone.
        made.reset();
        sink = RecordingSink{};
        // Fresh-connection cases use 900; game cases use the connection enter returns.
        ConnId conn = 900;
        uint32_t id = 0;
        uint64_t value = 0;
        if (c.game) {
            std::tie(conn, id) = enter("hal");
            value = connectionValue(conn);
        } else {
            world().opened(conn);
        }
        // Entering makes no violations, so the one counted below comes from the message.
        ASSERT_TRUE(world().violations().empty());
        in(conn, c.message(id, value));
        const auto violations = world().violations();
        // Exactly one violation, on this connection, whose text contains the case's phrase.
        ASSERT_EQ(violations.size(), 1u);
        EXPECT_EQ(violations[0].conn, conn);
        EXPECT_NE(violations[0].what.find(c.what), std::string::npos) << violations[0].what;
        if (c.closeCode != 0) {
            EXPECT_EQ(sink.closed[conn], c.closeCode);
        }
    }
}

TEST_F(PeerWorldTest, TransformsOlderThanTheNewestAreIgnoredOnEitherPath) {
    auto [a, aId] = enter("ivy");
    auto [b, bId] = enter("jon");
    const uint64_t value = connectionValue(a);
    // Sequence 5 on the stream sets a's newest position, with x 10.
    in(a, transform(aId, 5, value, 10.0f));
    world().datagram(transform(aId, 4, value, 99.0f));        // older, by datagram
    world().datagram(transform(aId, 6, value ^ 1, 99.0f));    // someone else's value
    // Batches go out on ticks, and the batch time is the time passed to tick.
    world().tick(1.0);
    const Bytes batch = last(b, msg::AvatarSnapshotBatch);
    // One avatar: 15 bytes of header, time and count, plus one 29-byte record.
    ASSERT_EQ(batch.size(), 15u + 29u);
    EXPECT_EQ(readF32(&batch[9]), 1.0f);
    // Each record starts with the 4-byte id, so x follows at 19.
    EXPECT_EQ(readU32(&batch[15]), aId);
    EXPECT_EQ(readF32(&batch[19]), 10.0f);

    // A newer sequence is taken from a datagram as well.
    world().datagram(transform(aId, 7, value, 20.0f));
    world().tick(1.1);
    EXPECT_EQ(readF32(&last(b, msg::AvatarSnapshotBatch)[19]), 20.0f);
    // Player a sees nobody: b never sent a position.
    EXPECT_EQ(last(a, msg::AvatarSnapshotBatch), cat({head(3), lef(1.1f), {0, 0}}));
}

TEST_F(PeerWorldTest, ChatGoesToTheOthersOnlyUnderTheSendersAccount) {
    auto [a, aId] = enter("kai");
    // A second account asking to be shown as the first one still speaks as itself.
    auto [b, bId] = enter("lea", "kai");
    sink.clear();
    // The sender field names someone else; the relay writes the account name in its place.
    in(a, cat({head(14, aId), {1}, field("Someone Else", 64), field("hello there", 256)}));
    // The sender gets no echo of its own chat.
    EXPECT_TRUE(sink.of(a, msg::ChatMessage).empty());
    // Relayed with sender 0 in the header and the channel and text unchanged.
    EXPECT_EQ(last(b, msg::ChatMessage), cat({head(14), {1}, field("kai", 64), field("hello there", 256)}));
    in(b, cat({head(14, bId), {0}, field("kai", 64), field("it is me, kai", 256)}));
    EXPECT_EQ(last(a, msg::ChatMessage), cat({head(14), {0}, field("lea", 64), field("it is me, kai", 256)}));
}

TEST_F(PeerWorldTest, PlayerHitsAreRelayedOnlyInsideARunningDuelOfTheTwoInOneTown) {
    auto [a, aId] = enter("ada");
    auto [b, bId] = enter("ben");
    auto [c, cId] = enter("cy");
    // 17 bytes: type 8 header with the sender, then target id and damage.
    auto hit = [](uint32_t from, uint32_t target, float damage) {
        return cat({head(8, from), le32(target), lef(damage)});
    };
    // How many PlayerHit messages a connection got since the last clear.
    auto relayed = [&](ConnId to) { return sink.of(to, msg::PlayerHit).size(); };
    in(a, cat({head(28, aId), le32(bId)}));
    // b's acceptance starts a duel of a and b; c stays out of it.
    in(b, cat({head(30, bId), le32(aId), {1}})); // a and b duel; c watches
    struct Case {
        const char* label;
        ConnId from;
        uint32_t fromId;
        uint32_t target;
        float damage;
        ConnId receiver; // 0: nobody may receive it
    };
    // Damage is relayed only inside (0, 250]: 250 passes, while 250.5, 0, −50 and 1e9 do not. A
    // target outside the duel, oneself or an id no player has is refused as well.
    const Case cases[] = {
        {"in the duel", a, aId, bId, 25.0f, b},
        {"back in the duel, the strongest arrow", b, bId, aId, 250.0f, a},
        {"outside any duel", c, cId, aId, 10.0f, 0},
        {"duellist on an onlooker", a, aId, cId, 10.0f, 0},
        {"one message kills", a, aId, bId, 1.0e9f, 0},
        {"just above the bound", a, aId, bId, 250.5f, 0},
        {"zero", a, aId, bId, 0.0f, 0},
        {"negative heals", a, aId, bId, -50.0f, 0},
        {"self", a, aId, aId, 10.0f, 0},
        {"nobody", a, aId, 999, 10.0f, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        sink.clear();
        const uint64_t before = world().violationCount();
        in(k.from, hit(k.fromId, k.target, k.damage));
        for (ConnId to : {a, b, c}) {
            // Exactly the expected receiver gets one copy, and no one else gets any.
            EXPECT_EQ(relayed(to), to == k.receiver ? 1u : 0u) << to;
        }
        if (k.receiver != 0) {
            // Relayed as sent, but with sender 0.
            EXPECT_EQ(last(k.receiver, msg::PlayerHit), cat({head(8), le32(k.target), lef(k.damage)}));
        }
        // A refused hit counts one violation and a relayed hit counts none.
        EXPECT_EQ(world().violationCount(), before + (k.receiver == 0 ? 1u : 0u));
    }
    // The same two in different towns.
    in(b, cat({head(20, bId), {2}}));
    sink.clear();
    in(a, hit(aId, bId, 10.0f));
    EXPECT_EQ(relayed(b), 0u);
}

TEST_F(PeerWorldTest, NamesAreLoggedWithTheirControlCharactersEscaped) {
    ::vendrel::test::LogCapture log;
    world().opened(1);
    // A name with a newline, quotes and a carriage return; registering it and failing its login
    // each write a log line.
    in(1, registerRequest("mal\nFORGED \"line\"\r", "pw"));
    in(1, loginRequest("mal\nFORGED \"line\"\r", "wrong"));
    const std::string all = log.all();
    // Control characters and quotes appear as \x and two hex digits: newline 0a, quote 22,
    // carriage return 0d.
    EXPECT_NE(all.find("mal\\x0aFORGED \\x22line\\x22\\x0d"), std::string::npos) << all;
    size_t lines = 0;
    // Splits the captured log at each newline and checks every line.
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find('\n', start);
        const std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find("FORGED") != std::string::npos) {
            EXPECT_NE(line.find("mal\\x0aFORGED"), std::string::npos) << line; // never at the start of a line
        }
        // No carriage return is left in any line.
        EXPECT_EQ(line.find('\r'), std::string::npos);
        ++lines;
        start = end == std::string::npos ? all.size() : end + 1;
    }
    EXPECT_EQ(lines, 2u); // "registered" and "login refused"
}

TEST_F(PeerWorldTest, ALoginConnectionIsClosedAfterThreeWrongPasswords) {
    options.maxLoginFailures = 3;
    // Makes the account with password "pw-zoe" on connections of its own.
    enter("zoe");
    world().opened(40);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        in(40, loginRequest("zoe", "guess" + std::to_string(attempt)));
        // Each wrong attempt is still answered.
        EXPECT_EQ(sink.of(40, msg::LoginResponse).size(), size_t(attempt));
        // The connection closes at the third failure, not before.
        EXPECT_EQ(sink.closed.count(40), attempt == 3 ? 1u : 0u);
    }
    EXPECT_EQ(sink.closed[40], kClosePolicyViolation);
    in(40, loginRequest("zoe", "pw-zoe")); // nothing more is read from it, the right password included
    EXPECT_EQ(sink.of(40, msg::LoginResponse).size(), 3u);
    // The count belongs to the connection: a fresh one logs in with the right password.
    EXPECT_NE(login("zoe", "pw-zoe"), 0u); // a fresh connection is served
}

TEST_F(PeerWorldTest, ASecondConnectionOfTheSameAccountKicksTheFirst) {
    auto [first, firstId] = enter("ivy");
    auto [other, otherId] = enter("jon");
    (void)otherId;
    // A fresh session value for the account that is already playing on first.
    const uint64_t session = login("ivy", "pw-ivy");
    world().opened(70);
    // Cleared so only what the second connect causes is checked.
    sink.clear();
    in(70, connectRequest("ivy", session));
    ASSERT_EQ(last(70, msg::ConnectResponse).size(), 21u);
    const uint32_t secondId = readU32(&last(70, msg::ConnectResponse)[9]);
    // The old connection gets a single SessionKicked, a bare 9-byte type 59 header, and is closed.
    EXPECT_EQ(sink.of(first, msg::SessionKicked), std::vector<Bytes>{head(59)});
    EXPECT_EQ(sink.closed.count(first), 1u);
    EXPECT_TRUE(sink.of(70, msg::SessionKicked).empty());
    EXPECT_TRUE(sink.of(other, msg::SessionKicked).empty());
    // The new player replaces the old: two players, not three.
    EXPECT_EQ(world().playerCount(), 2u);
    // The kicked connection is heard no more; its player is gone from everyone's batches.
    in(first, cat({head(14, firstId), {0}, field("", 64), field("still here?", 256)}));
    EXPECT_TRUE(sink.of(other, msg::ChatMessage).empty());
    world().tick(1.0);
    const Bytes batch = last(other, msg::AvatarSnapshotBatch);
    // Every 29-byte record of the batch is checked for the old id.
    for (size_t k = 0; k < readU16Count(batch); ++k) EXPECT_NE(readU32(&batch[15 + 29 * k]), firstId);
    world().closed(first);
    // Closing the kicked connection afterwards leaves the new player in place.
    EXPECT_EQ(world().playerCount(), 2u);
    (void)secondId;
}

TEST_F(PeerWorldTest, DuelAndTradeTravelBothWays) {
    auto [a, aId] = enter("max");
    auto [b, bId] = enter("nia");
    sink.clear();
    in(a, cat({head(28, aId), le32(bId)}));
    // DuelChallengeReceived is type 29 with the challenger's id.
    EXPECT_EQ(last(b, msg::DuelChallengeReceived), cat({head(29), le32(aId)}));
    in(b, cat({head(30, bId), le32(aId), {1}}));
    // DuelAnswerResult is type 31 with a 1-byte answer.
    EXPECT_EQ(last(a, msg::DuelAnswerResult), cat({head(31), {1}}));
    // DuelStarted is type 32 with duel id 1, the challenger and the challenged, and both players
    // get the same bytes.
    const Bytes started = cat({head(32), le32(1), le32(aId), le32(bId)});
    EXPECT_EQ(last(a, msg::DuelStarted), started);
    EXPECT_EQ(last(b, msg::DuelStarted), started);
    // A transform with health 0 from b.
    in(b, transform(bId, 1, connectionValue(b), 0.0f, 0.0f)); // b falls
    // DuelEnded is type 33: duel id, one zero byte, then the winner, a.
    EXPECT_EQ(last(a, msg::DuelEnded), cat({head(33), le32(1), {0}, le32(aId)}));
    EXPECT_EQ(last(b, msg::DuelEnded), cat({head(33), le32(1), {0}, le32(aId)}));

    in(b, cat({head(35, bId), le32(aId)}));
    EXPECT_EQ(last(a, msg::TradeRequestReceived), cat({head(36), le32(bId)}));
    in(a, cat({head(37, aId), le32(bId), {1}}));
    // TradeAnswerResult is type 38: trade id, the other side's id and the answer, so each side
    // gets its partner's id.
    EXPECT_EQ(last(b, msg::TradeAnswerResult), cat({head(38), le32(1), le32(aId), {1}}));
    EXPECT_EQ(last(a, msg::TradeAnswerResult), cat({head(38), le32(1), le32(bId), {1}}));
    // Kind 2 of 500 in trade 1, relayed as type 40 with the same fields.
    in(a, cat({head(39, aId), le32(1), {2}, le32(500)}));
    EXPECT_EQ(last(b, msg::TradePartnerOffer), cat({head(40), le32(1), {2}, le32(500)}));
    in(b, cat({head(41, bId), le32(1)}));
    EXPECT_EQ(last(a, msg::TradePartnerReady), cat({head(42), le32(1)}));
    in(a, cat({head(41, aId), le32(1)}));
    // Both sides are ready and a confirms; b has not confirmed yet.
    in(a, cat({head(43, aId), le32(1)}));
    EXPECT_TRUE(sink.of(a, msg::TradeCompleted).empty()); // waits for both confirmations
    in(b, cat({head(43, bId), le32(1)}));
    // TradeCompleted, type 44, goes to both sides once both have confirmed.
    EXPECT_EQ(last(a, msg::TradeCompleted), cat({head(44), le32(1)}));
    EXPECT_EQ(last(b, msg::TradeCompleted), cat({head(44), le32(1)}));

    // A second trade, cancelled by one side and then by the other leaving.
    in(a, cat({head(35, aId), le32(bId)}));
    in(b, cat({head(37, bId), le32(aId), {1}}));
    in(a, cat({head(45, aId), le32(2)}));
    // TradeCancelled is type 46: trade 2 with reason 1.
    EXPECT_EQ(last(b, msg::TradeCancelled), cat({head(46), le32(2), {1}}));
    in(a, cat({head(35, aId), le32(bId)}));
    in(b, cat({head(37, bId), le32(aId), {0}}));
    // A refused request gets trade id 0 and answer 0.
    EXPECT_EQ(last(a, msg::TradeAnswerResult), cat({head(38), le32(0), le32(bId), {0}}));
    // None of the exchange counts as a violation.
    EXPECT_TRUE(world().violations().empty());
}

TEST_F(PeerWorldTest, AnAnimalHitToZeroDiesOnceForTheWholeTownAndComesBackAfterTwentySecondsUnderANewId) {
    options.animals = 12;
    auto [a, aId] = enter("oli");
    auto [b, bId] = enter("pia");
    (void)bId;
    world().tick(0.0);
    const Bytes batch = last(a, msg::AnimalSnapshotBatch);
    // 12 records of 34 bytes: id, species at 4, position, yaw at 17, health at 21, max health,
    // tier at 29 and loot seed at 30.
    ASSERT_EQ(batch.size(), 15u + 12u * 34u);
    const uint32_t animal = readU32(&batch[15]);
    const float health = readF32(&batch[15 + 21]);
    EXPECT_EQ(batch[15 + 4], 0); // species of the first: rooster
    ASSERT_GT(health, 0.0f);
    // One short of the animal's health, so it lives.
    in(a, cat({head(11, aId), le32(animal), lef(health - 1.0f)}));
    EXPECT_TRUE(sink.of(b, msg::AnimalDied).empty());
    // 5 more brings the total to health + 4, past zero.
    in(a, cat({head(11, aId), le32(animal), lef(5.0f)}));
    in(a, cat({head(11, aId), le32(animal), lef(5.0f)})); // already dead: nothing more
    for (ConnId conn : {a, b}) {
        const auto deaths = sink.of(conn, msg::AnimalDied);
        ASSERT_EQ(deaths.size(), 1u);
        EXPECT_EQ(deaths[0].size(), 35u);
        // AnimalDied carries the animal id at 9, the killer at 26 and the loot seed at 31.
        EXPECT_EQ(readU32(&deaths[0][9]), animal);
        EXPECT_EQ(readU32(&deaths[0][26]), aId);
        EXPECT_EQ(readU32(&deaths[0][31]), readU32(&batch[15 + 30])); // the kill seed of the living animal
    }
    world().tick(1.0);
    // One record fewer after the death.
    EXPECT_EQ(last(a, msg::AnimalSnapshotBatch).size(), 15u + 11u * 34u);
    world().tick(19.9);
    // Still 11 at 19.9 and back to 12 at 20.1: the test expects the twenty seconds to run from the
    // tick at 0 before the kill.
    EXPECT_EQ(last(a, msg::AnimalSnapshotBatch).size(), 15u + 11u * 34u);
    world().tick(20.1);
    const Bytes back = last(a, msg::AnimalSnapshotBatch);
    ASSERT_EQ(back.size(), 15u + 12u * 34u);
    std::set<uint32_t> ids;
    // All 12 ids are distinct.
    for (size_t i = 0; i < 12; ++i) ids.insert(readU32(&back[15 + 34 * i]));
    EXPECT_EQ(ids.size(), 12u);
    // A new animal to the clients, whose drops cannot take the ids of the dead one's.
    EXPECT_EQ(ids.count(animal), 0u);
}

TEST_F(PeerWorldTest, APinnedAnimalStaysWhereAndHowItWasPutWhileTheOthersWander) {
    options.animals = 2;
    auto [a, aId] = enter("nia");
    (void)aId;
    world().tick(0.0);
    // The first animal is pinned; the second is watched for movement.
    const uint32_t pinned = world().animals()[0].record.id;
    const Vec3f start = world().animals()[1].record.position;
    // Pinning a known id returns true and sets position and yaw.
    EXPECT_TRUE(world().pinAnimal(pinned, {3.0f, 0.4f, -7.0f}, 1.25f));
    // An id no animal has is refused.
    EXPECT_FALSE(world().pinAnimal(999999, {}));
    // Twenty ticks half a second apart: ten seconds of world time.
    for (int t = 1; t <= 20; ++t) {
        world().tick(0.5 * t);
    }
    const Bytes batch = last(a, msg::AnimalSnapshotBatch);
    ASSERT_EQ(batch.size(), 15u + 2u * 34u);
    for (size_t i = 0; i < 2; ++i) {
        // Per record: id at 0, x at 5, z at 13, yaw at 17.
        const uint8_t* record = &batch[15 + i * 34];
        const float x = readF32(record + 5);
        const float z = readF32(record + 13);
        if (readU32(record) == pinned) {
            EXPECT_FLOAT_EQ(x, 3.0f);
            EXPECT_FLOAT_EQ(z, -7.0f);
            EXPECT_FLOAT_EQ(readF32(record + 17), 1.25f) << "the pinned animal keeps the yaw it was given";
        } else {
            // The other animal's distance in x and z from its start must exceed 1.
            EXPECT_GT(std::hypot(x - start.x, z - start.z), 1.0f) << "the other animal wanders";
        }
    }
}

TEST_F(PeerWorldTest, TravelMovesThePlayerToTheAnimalsAndPlayersOfThatTown) {
    options.animals = 3;
    auto [a, aId] = enter("quin");
    auto [b, bId] = enter("rue");
    // b sends a position, so it would show in batches of players sharing its town.
    in(b, transform(bId, 1, connectionValue(b), 4.0f));
    in(a, cat({head(20, aId), {2}}));
    world().tick(0.5);
    // b stayed in the town a left, so a's avatar batch is empty.
    EXPECT_EQ(readU16Count(last(a, msg::AvatarSnapshotBatch)), 0u);
    const Bytes animals = last(a, msg::AnimalSnapshotBatch);
    ASSERT_EQ(animals.size(), 15u + 3u * 34u);
    // The test expects town 2's animal ids to lie from 2000 to 2999.
    EXPECT_EQ(readU32(&animals[15]) / 1000, 2u); // animals of town 2
}

TEST_F(PeerWorldTest, CashShop) {
    auto [a, aId] = enter("sam");
    in(a, cat({head(51, aId)}));
    const Bytes catalogue = last(a, msg::CashShopCatalog);
    // Fixed size: 9-byte header, 8-byte balance, 4-byte count, then 32 slots of 86 bytes, 21 + 32
    // × 86 = 2773.
    ASSERT_EQ(catalogue.size(), 2773u);
    // A new account's balance is 0.
    EXPECT_EQ(readU64(&catalogue[9]), 0u);
    const uint32_t count = readU32(&catalogue[17]);
    EXPECT_GE(count, 12u);
    // The first listing's id is at 21 and its 8-byte price at 21 + 9.
    const uint32_t listing = readU32(&catalogue[21]);
    const uint64_t price = readU64(&catalogue[21 + 9]);
    ASSERT_GT(price, 0u);

    in(a, cat({head(53, aId), le32(listing)}));
    EXPECT_EQ(last(a, msg::CashShopPurchaseResult)[9], 1); // not enough Diamonds
    // Tops up exactly the price; the top-up amount is a 4-byte field.
    in(a, cat({head(55, aId), le32(uint32_t(price))}));
    // CashShopBalance is type 56 with the new 8-byte balance.
    EXPECT_EQ(last(a, msg::CashShopBalance), cat({head(56), le64(price)}));
    in(a, cat({head(55, aId), le32(7)}));
    // A second top-up of 7 adds to the first.
    EXPECT_EQ(last(a, msg::CashShopBalance), cat({head(56), le64(price + 7)}));
    in(a, cat({head(53, aId), le32(listing)}));
    const Bytes bought = last(a, msg::CashShopPurchaseResult);
    // 99 bytes: result code at 9, remaining balance at 14, and the listing's 64-byte name from 35.
    ASSERT_EQ(bought.size(), 99u);
    EXPECT_EQ(bought[9], 0);
    // price + 7 − price leaves 7.
    EXPECT_EQ(readU64(&bought[14]), 7u);
    // The name is the same 64 bytes as the listing's name field, at offsets 22 to 85 of its slot.
    EXPECT_EQ(Bytes(bought.begin() + 35, bought.end()), Bytes(catalogue.begin() + 21 + 22, catalogue.begin() + 21 + 86));
    // An id no listing has.
    in(a, cat({head(53, aId), le32(0xFFFFFFF0u)}));
    EXPECT_EQ(last(a, msg::CashShopPurchaseResult)[9], 2); // no such item
    in(a, cat({head(51, aId)}));
    // The next catalogue carries the balance left after the purchase.
    EXPECT_EQ(readU64(&last(a, msg::CashShopCatalog)[9]), 7u);
}

TEST_F(PeerWorldTest, CatalogueFillsASecondPageAndOnlyVipPacksLastDays) {
    const auto listings = PeerWorld::catalogue();
    ASSERT_EQ(listings.size(), kCatalogueListings); // all one message holds
    std::map<uint8_t, size_t> perCategory;
    std::set<uint32_t> ids;
    for (const Listing& l : listings) {
        SCOPED_TRACE(l.name);
        ++perCategory[l.category];
        // No listing id repeats.
        EXPECT_TRUE(ids.insert(l.listingId).second);
        EXPECT_GT(l.priceDiamonds, 0u);
        EXPECT_LE(l.rarity, 4);
        // Category 3, and only it, has durations.
        EXPECT_EQ(l.durationDays > 0, l.category == 3);
        // Guarantee rolls appear only in category 2.
        EXPECT_TRUE(l.category == 2 || l.guaranteeRolls == 0);
        const bool weapon = l.name.find("Arrow") != std::string::npos || l.name.find("Bow") != std::string::npos;
        // A name containing "Arrow" or "Bow" belongs to category 4.
        EXPECT_TRUE(!weapon || l.category == 4);
    }
    // Five categories are in use.
    EXPECT_EQ(perCategory.size(), 5u);
    EXPECT_GT(perCategory[0], 9u); // a second page of nine cards
    EXPECT_GT(perCategory[3], 9u);
}

TEST_F(PeerWorldTest, TheNightMarketLanternIsNotAvailableByDay) {
    const auto listings = PeerWorld::catalogue();
    const auto lantern = std::find_if(listings.begin(), listings.end(),
                                      [](const Listing& l) { return l.name == "Night Market Lantern"; });
    ASSERT_NE(lantern, listings.end());
    struct Case {
        float timeOfDay;
        uint8_t result;
    };
    // Times 0.5 and 0.3 refuse the lantern with code 3; 0.9 and 0.1 sell it.
    for (const Case c : {Case{0.5f, 3}, Case{0.3f, 3}, Case{0.9f, 0}, Case{0.1f, 0}}) {
        SCOPED_TRACE(c.timeOfDay);
        options.startTimeOfDay = c.timeOfDay;
        // Remade so the new start time applies; the sink keeps its records, and last picks the
        // newest.
        made.reset();
        auto [a, aId] = enter("lux");
        // A top-up of 1000 first, enough for the lantern.
        in(a, cat({head(55, aId), le32(1000)}));
        in(a, cat({head(53, aId), le32(lantern->listingId)}));
        const Bytes result = last(a, msg::CashShopPurchaseResult);
        ASSERT_EQ(result.size(), 99u);
        EXPECT_EQ(result[9], c.result);
        // The last balance message is the top-up's, 1000, whether the purchase went through or
        // not.
        EXPECT_EQ(readU64(&last(a, msg::CashShopBalance)[9]), 1000u);
        if (c.result == 0) {
            // A sale's result carries the balance less the lantern's price.
            EXPECT_EQ(readU64(&result[14]), 1000u - lantern->priceDiamonds);
        }
    }
}

TEST_F(PeerWorldTest, TheSkyTurnsSlowlyAndReachesEveryPlayerEachTick) {
    // A 600-second day, so 6000 ticks of 0.1 s make exactly one.
    options.daySeconds = 600.0;
    options.startTimeOfDay = 0.3f;
    auto [a, aId] = enter("uma");
    (void)aId;
    // An init-capture copies a into the lambda.
    const auto syncs = [&, a = a] { return sink.of(a, msg::EnvironmentSync); };
    ASSERT_EQ(syncs().size(), 1u); // at once when entering
    // A 21-byte sync: time of day at 9, weather at 13, flash at 17.
    EXPECT_EQ(readF32(&syncs()[0][9]), 0.3f);
    float previous = 0.3f;
    float maxStep = 0.0f;
    double now = 0.0;
    for (int i = 0; i < 6000; ++i) { // ten minutes of ticks: one whole day
        world().tick(now);
        now += 0.1;
        // The sync sent on this tick.
        const Bytes sync = syncs().back();
        ASSERT_EQ(sync.size(), 21u);
        const float time = readF32(&sync[9]), weather = readF32(&sync[13]), flash = readF32(&sync[17]);
        ASSERT_TRUE(time >= 0.0f && time < 1.0f && weather >= 0.0f && weather <= 1.0f && flash >= 0.0f &&
                    flash <= 1.0f);
        // The step forward modulo one day: from 0.9998 to 0.0001 it comes out as 0.0003, not
        // −0.9997.
        const float step = std::fmod(time - previous + 1.0f, 1.0f);
        maxStep = std::max(maxStep, step);
        previous = time;
        // Clearing every 500 ticks keeps the sink small; the next tick sends a new sync for back()
        // to read.
        if (i % 500 == 0) sink.clear();
    }
    EXPECT_LT(maxStep, 0.001f); // no visible jump: a tick moves the sky by 1/6000 of a day
    EXPECT_NEAR(previous, 0.3f, 0.002f); // and the day came round once
    // The world's own time of day is the one it last sent.
    EXPECT_EQ(world().environment().timeOfDay, previous);
}

TEST_F(PeerWorldTest, AStillSkyStaysClearAtItsStartTime) {
    options.stillSky = true;
    options.startTimeOfDay = 0.5f;
    auto [a, aId] = enter("vera");
    (void)aId;
    double now = 0.0;
    for (int i = 0; i < 12000; ++i) { // twenty minutes of ticks: rain spells would have come
        world().tick(now);
        now += 0.1;
        if (i % 500 == 0) sink.clear();
    }
    const Bytes sync = sink.of(a, msg::EnvironmentSync).back();
    // After 1200 seconds the time is still 0.5, and weather and flash are 0.
    EXPECT_EQ(readF32(&sync[9]), 0.5f);
    EXPECT_EQ(readF32(&sync[13]), 0.0f);
    EXPECT_EQ(readF32(&sync[17]), 0.0f);
}

TEST_F(PeerWorldTest, ServerListIsAlwaysFullSize) {
    struct Case {
        const char* option;
        std::vector<ServerEntry> expected;
    };
    const Case cases[] = {
        {nullptr, {{1, "Quoravel", true}}},
        {"1:Harbor:1;2:Ridge:0", {{1, "Harbor", true}, {2, "Ridge", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "default");
        PeerOptions parsed;
        std::string error;
        std::vector<std::string> args;
        // Entries are id:name:online, separated by semicolons.
        if (c.option) args = {"--servers", c.option};
        ASSERT_TRUE(parsePeerOptions(args, parsed, error)) << error;
        RecordingSink local;
        PeerWorld w(parsed, local);
        w.opened(1);
        // A header-only server-list request, type 26, on a fresh connection.
        w.received(1, cat({head(26)}));
        const Bytes reply = local.of(1, msg::ServerListResponse).at(0);
        // 562 bytes whatever the count: 9-byte header, count byte, and 8 entries of 69 bytes.
        ASSERT_EQ(reply.size(), 562u);
        ASSERT_EQ(reply[9], c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Each entry: 4-byte id, 64-byte name, then an online byte at 78 + 69 × i.
            EXPECT_EQ(readU32(&reply[10 + 69 * i]), c.expected[i].id);
            EXPECT_EQ(readText(&reply[14 + 69 * i], 64), c.expected[i].name);
            EXPECT_EQ(reply[78 + 69 * i] != 0, c.expected[i].online);
        }
    }
}

TEST(PeerOptions, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    // Refused: a port above 65535, a missing value, negative or non-numeric counts, server entries
    // without the online part or with online 2, an empty or nine-entry list, an unknown flag, and
    // zero limits.
    const Case cases[] = {
        {{}, true},
        {{"--port", "0", "--auto-register", "--animals", "12", "--bots", "2"}, true},
        {{"--port", "65536"}, false},
        {{"--port"}, false},
        {{"--animals", "-1"}, false},
        {{"--bots", "x"}, false},
        {{"--servers", "1:A"}, false},
        {{"--servers", "1:A:2"}, false},
        {{"--servers", ""}, false},
        {{"--servers", "1:A:1;2:B:1;3:C:1;4:D:1;5:E:1;6:F:1;7:G:1;8:H:1;9:I:1"}, false},
        {{"--verbose"}, false},
        {{"--udp-port", "0", "--max-connections", "64", "--day-minutes", "20"}, true},
        {{"--max-connections", "0"}, false},
        {{"--day-minutes", "0"}, false},
        {{"--udp-port", "70000"}, false},
        {{"--login-seconds", "0"}, false},
        {{"--connections-per-address", "0"}, false},
    };
    for (const Case& c : cases) {
        PeerOptions options;
        std::string error;
        EXPECT_EQ(parsePeerOptions(c.args, options, error), c.ok) << (c.args.empty() ? "" : c.args[0]);
        // An error message comes with each refusal and only then.
        EXPECT_EQ(error.empty(), c.ok);
    }
    PeerOptions options;
    std::string error;
    const std::vector<std::string> args = {"--port", "4321", "--auto-register", "--animals", "12",
                                           "--bots", "2", "--login-seconds", "600", "--connections-per-address", "32"};
    ASSERT_TRUE(parsePeerOptions(args, options, error));
    // --login-seconds sets loginTimeout in seconds.
    EXPECT_EQ(options.loginTimeout, std::chrono::seconds(600));
    EXPECT_EQ(options.connectionsPerAddress, 32u);
    EXPECT_EQ(options.port, 4321);
    EXPECT_TRUE(options.autoRegister);
    EXPECT_EQ(options.animals, 12);
    EXPECT_EQ(options.bots, 2);
}

TEST_F(PeerWorldTest, BotsWalkACircleAndAreSeenByPlayersOfTheirTown) {
    options.bots = 2;
    auto [a, aId] = enter("tia");
    (void)aId;
    world().tick(0.0);
    const Bytes first = last(a, msg::AvatarSnapshotBatch);
    // Two bot records of 29 bytes, both in the player's town.
    ASSERT_EQ(first.size(), 15u + 2u * 29u);
    world().tick(1.0);
    const Bytes second = last(a, msg::AvatarSnapshotBatch);
    ASSERT_EQ(second.size(), first.size());
    // The first record's x changes from one tick to the next.
    EXPECT_NE(readF32(&first[19]), readF32(&second[19])); // it moved
    // The first record is id 1.
    EXPECT_EQ(readU32(&second[15]), 1u);
}

// Like transform, but with both x and z set and full health, 100 of 100.
Bytes transformAt(uint32_t id, uint32_t sequence, uint64_t connection, float x, float z) {
    return cat({head(2, id, sequence), le64(connection), lef(1.0f), lef(x), lef(1.4f), lef(z), lef(0.5f), {1},
                lef(100.0f), lef(100.0f)});
}

// The drop ids a client gives the loot of the kill `death` announces.
std::vector<uint32_t> clientDropIds(const Bytes& death) {
    GameplayState state;
    // The client's own loot queueing, run on the parsed death, so the ids are the ones a client
    // gives that kill's drops.
    network::RemoteAnimalDeathApplier::queueNetworkedLootDrops(
        state, network::parseAnimalDied(std::span<const uint8_t, 35>(death.data(), 35)));
    std::vector<uint32_t> ids;
    for (const LootDropRequest& drop : state.pendingLootDrops) ids.push_back(drop.dropId);
    return ids;
}

TEST_F(PeerWorldTest, BotsNowAndThenChatAndHuntNearThemselvesAndPickUpAllTheLootOfTheirKills) {
    options.bots = 1;
    options.animals = 25; // every tier: kills drop from none to five items besides the meat
    auto [a, aId] = enter("ray");
    // Near enough for the bot to notice, away from the animals' spawn point: the animals closest to the
    // player are not those closest to the bot.
    in(a, transformAt(aId, 1, connectionValue(a), -89.2f + 28.0f, -94.2f + 28.0f));
    double now = 0.0;
    // 6000 ticks of 0.1 s: ten minutes of world time.
    for (int i = 0; i < 6000; ++i, now += 0.1) world().tick(now);

    const auto chats = sink.of(a, msg::ChatMessage);
    ASSERT_FALSE(chats.empty());
    // A chat has the channel at 9, a 64-byte sender from 10 and 256 bytes of text from 74; the
    // first chat a hears is the bot's and is not empty.
    EXPECT_EQ(readText(&chats[0][10], 64), "Wanderer 1");
    EXPECT_FALSE(readText(&chats[0][74], 256).empty());
    const auto volleys = sink.of(a, msg::ArrowVolleyEvent);
    ASSERT_FALSE(volleys.empty());
    const auto deaths = sink.of(a, msg::AnimalDied);
    ASSERT_FALSE(deaths.empty());
    std::set<uint32_t> killed;
    std::vector<uint32_t> loot;
    for (const Bytes& d : deaths) {
        EXPECT_EQ(readU32(&d[26]), 1u); // the bot
        EXPECT_TRUE(killed.insert(readU32(&d[9])).second) << "an animal that came back has a new id";
        // Each kill was shot at first, with an arrow aimed at that animal.
        EXPECT_TRUE(std::any_of(volleys.begin(), volleys.end(), [&](const Bytes& v) {
            // Target kind 2 at 33, the id at 34.
            return v[33] == 2 && readU32(&v[34]) == readU32(&d[9]);
        }));
        // Collected in kill order, as a client would number the drops.
        for (uint32_t id : clientDropIds(d)) loot.push_back(id);
    }
    // The prey is the animal nearest the bot, as the town's last snapshot before the shot showed them.
    const Bytes* animalsSeen = nullptr;
    int huntsChecked = 0;
    // Walks a's messages in recorded order, keeping the last animal batch seen before each volley
    // at an animal.
    for (const Bytes& m : sink.sent[a]) {
        if (m[0] == msg::AnimalSnapshotBatch) animalsSeen = &m;
        if (m[0] != msg::ArrowVolleyEvent || m[33] != 2 || animalsSeen == nullptr) continue;
        float nearest = 1e9f, prey = 1e9f;
        for (size_t i = 15; i + 34 <= animalsSeen->size(); i += 34) {
            // Distance in x and z from the volley's origin (x at 9, z at 17) to each animal of
            // that batch.
            const float d = std::hypot(readF32(&(*animalsSeen)[i + 5]) - readF32(&m[9]),
                                       readF32(&(*animalsSeen)[i + 13]) - readF32(&m[17]));
            nearest = std::min(nearest, d);
            if (readU32(&(*animalsSeen)[i]) == readU32(&m[34])) prey = d;
        }
        // The prey lies at most 0.1 farther than the nearest animal, and under 20 away.
        EXPECT_LE(prey, nearest + 0.1f);
        EXPECT_LT(prey, 20.0f);
        ++huntsChecked;
    }
    EXPECT_GT(huntsChecked, 0);
    for (const Bytes& v : volleys) {
        float speed = 0;
        // Velocity at 21, 25 and 29; every arrow flies at speed 30.
        for (int k = 0; k < 3; ++k) speed += readF32(&v[21 + 4 * k]) * readF32(&v[21 + 4 * k]);
        EXPECT_NEAR(std::sqrt(speed), 30.0f, 0.01f);
        // Each volley starts within 40 of the player at (−61.2, −66.2).
        EXPECT_LT(std::hypot(readF32(&v[9]) + 89.2f - 28.0f, readF32(&v[17]) + 94.2f - 28.0f), 40.0f); // near the player
    }
    // Every drop of every kill is picked up, as the client numbers them (the last kill's may still lie).
    std::vector<uint32_t> pickedUp;
    // A pick-up carries the drop id at 9.
    for (const Bytes& p : sink.of(a, msg::DropPickUp)) pickedUp.push_back(readU32(&p[9]));
    ASSERT_LE(pickedUp.size(), loot.size());
    EXPECT_GT(loot.size(), deaths.size()) << "items besides the meat";
    // The pick-ups follow the loot's order, as a prefix of it.
    EXPECT_EQ(pickedUp, std::vector<uint32_t>(loot.begin(), loot.begin() + ptrdiff_t(pickedUp.size())));
    // At most six drops lie unpicked: the last kill's meat and up to five items.
    EXPECT_GE(pickedUp.size() + 6, loot.size());
    EXPECT_EQ(std::set<uint32_t>(loot.begin(), loot.end()).size(), loot.size()) << "no drop id repeats";
    EXPECT_TRUE(sink.of(a, msg::PlayerHit).empty()); // bots hurt nobody outside a duel
    EXPECT_EQ(world().violationCount(), 0u);
}

TEST_F(PeerWorldTest, ABotAcceptsADuelShootsBackAndLosesAtZeroHealth) {
    options.bots = 1;
    auto [a, aId] = enter("sol");
    // Near the bot, at (−85, −90).
    in(a, transformAt(aId, 1, connectionValue(a), -85.0f, -90.0f));
    world().tick(0.0);
    in(a, cat({head(28, aId), le32(1)}));
    // The bot accepts at once.
    EXPECT_EQ(last(a, msg::DuelAnswerResult), cat({head(31), {1}}));
    const Bytes started = last(a, msg::DuelStarted);
    // Duel 1: a the challenger, bot 1 the challenged.
    ASSERT_EQ(started, cat({head(32), le32(1), le32(aId), le32(1)}));
    double now = 0.0;
    // Five seconds of ticks.
    for (int i = 0; i < 50; ++i) world().tick(now += 0.1);
    const auto hits = sink.of(a, msg::PlayerHit);
    ASSERT_GE(hits.size(), 2u);
    // The bot's first hit on a is 12.
    EXPECT_EQ(hits[0], cat({head(8), le32(aId), lef(12.0f)}));
    const auto volleys = sink.of(a, msg::ArrowVolleyEvent);
    // Kind 1 at 33, a player, with a's id at 34.
    EXPECT_TRUE(std::any_of(volleys.begin(), volleys.end(),
                            [aId = aId](const Bytes& v) { return v[33] == 1 && readU32(&v[34]) == aId; }));
    // A busy bot refuses a second challenger.
    auto [b, bId] = enter("tom");
    in(b, cat({head(28, bId), le32(1)}));
    // While dueling the bot declines a second challenger.
    EXPECT_EQ(last(b, msg::DuelAnswerResult), cat({head(31), {0}}));

    // 60, inside the bound: the duel goes on.
    in(a, cat({head(8, aId), le32(1), lef(60.0f)}));
    EXPECT_TRUE(sink.of(a, msg::DuelEnded).empty());
    in(a, cat({head(8, aId), le32(1), lef(60.0f)}));
    // A second 60 ends it, with a the winner.
    EXPECT_EQ(last(a, msg::DuelEnded), cat({head(33), le32(1), {0}, le32(aId)}));
    sink.clear();
    for (int i = 0; i < 50; ++i) world().tick(now += 0.1);
    // The bot stops shooting once the duel is over.
    EXPECT_TRUE(sink.of(a, msg::PlayerHit).empty());
    in(a, cat({head(8, aId), le32(1), lef(10.0f)})); // the duel is over
    // The hit after the duel is the test's only violation.
    EXPECT_EQ(world().violationCount(), 1u);
}

TEST_F(PeerWorldTest, ChatAndVolleysBeyondTheSendersRateAreDroppedAsViolations) {
    PeerTime now{};
    options.clock = [&] { return now; };
    const auto [a, aId] = enter("ada");
    const auto [b, bId] = enter("ben");
    const ConnId from = a, to = b; // for the lambda below
    struct Case {
        const char* label;
        Bytes message;
        RateLimit limit;
        const char* violation;
    };
    const Case cases[] = {
        {"chat", cat({head(14, aId), {0}, field("", 64), field("hello", 256)}), options.chatLimit,
         "chat faster than a player types, dropped"},
        {"volley", cat({head(12, aId), lef(1), lef(2), lef(3), lef(0), lef(0), lef(20), {0}, le32(0)}),
         options.volleyLimit, "volleys faster than a player shoots, dropped"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const uint8_t type = k.message[0];
        // Sends count copies and returns how many b heard and how many violations they added.
        auto send = [&](int count) {
            sink.clear();
            const uint64_t before = world().violationCount();
            for (int i = 0; i < count; ++i) in(from, k.message);
            return std::pair{sink.of(to, type).size(), world().violationCount() - before};
        };
        // The limits come from options, so the test follows whatever they are set to.
        const int burst = int(k.limit.burst), perSecond = int(k.limit.perSecond);
        // A full allowance lets burst through, and each of the 3 beyond it is dropped and counted.
        EXPECT_EQ(send(burst + 3), std::pair(size_t(burst), uint64_t(3)));
        EXPECT_EQ(world().violations().back().what, k.violation);
        // One second refills perSecond.
        now += std::chrono::seconds(1);
        EXPECT_EQ(send(perSecond + 2), std::pair(size_t(perSecond), uint64_t(2)));
        // A quiet spell fills the allowance up to the burst, not beyond.
        now += std::chrono::hours(1);
        EXPECT_EQ(send(burst + 1), std::pair(size_t(burst), uint64_t(1)));
    }
    // The other player's allowance is its own.
    sink.clear();
    in(b, cat({head(14, bId), {0}, field("", 64), field("hi", 256)}));
    // b's chat is untouched by a's use.
    EXPECT_EQ(sink.of(a, msg::ChatMessage).size(), 1u);
}

TEST_F(PeerWorldTest, ViolationLinesAreLimitedPerMinuteAndWhatWasHeldBackIsCounted) {
    ::vendrel::test::LogCapture log;
    PeerTime now{};
    options.clock = [&] { return now; };
    auto [a, aId] = enter("ada");
    auto [b, bId] = enter("ben");
    // Type 0xEE with ten more bytes, refused as a violation.
    const Bytes junk = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Bytes deadlyHit = cat({head(8, aId), le32(bId), lef(1.0e9f)});
    const std::string line = "quoravel-peer: protocol violation on connection";
    log.clear();
    // 50 violations: the budget's lines, then one note that the rest are counted.
    for (int i = 0; i < 50; ++i) in(a, junk);
    EXPECT_EQ(log.count(line), int(kViolationLinesPerMinute));
    EXPECT_EQ(log.count("more this minute are counted, not logged"), 1);
    now += std::chrono::seconds(59);
    // Still inside the minute, the hit is counted but not logged.
    in(a, deadlyHit); // still the same minute
    EXPECT_FALSE(log.has("PlayerHit damage outside"));
    // A tick inside the minute reports nothing held back.
    world().tick(1.0);
    EXPECT_FALSE(log.has("more protocol violations were not logged"));

    // The next minute logs again, and the tick tells what was held back, in one line.
    now += std::chrono::seconds(2);
    in(a, deadlyHit);
    EXPECT_TRUE(log.hasWarn("message type 8: PlayerHit damage outside (0, 250]"));
    world().tick(2.0);
    // 52 so far: 50 junk and 2 hits. The first minute's 51 violations, less the lines it logged,
    // were held back: 41.
    EXPECT_TRUE(log.hasWarn("41 more protocol violations were not logged (52 so far)"));

    // The next count waits for its own minute.
    for (int i = 0; i < 20; ++i) in(a, junk);
    world().tick(3.0);
    EXPECT_FALSE(log.has("11 more protocol violations"));
    now += std::chrono::seconds(61);
    world().tick(4.0);
    // Of the second minute's 21 violations, 11 were held back, and 72 have been counted in all.
    EXPECT_TRUE(log.hasWarn("11 more protocol violations were not logged (72 so far)"));
    world().tick(5.0);
    // One report per minute: the tick at 5.0 adds none.
    EXPECT_EQ(log.count("more protocol violations were not logged"), 2);
    EXPECT_EQ(world().violationCount(), 72u);
}

TEST_F(PeerWorldTest, ConnectionsThatCostNothingCannotFillTheLog) {
    // Each connection spends one line of its own budget, then closes and another comes: the ceiling
    // over all budgets holds the minute's lines, and what it held back is told in one line.
    ::vendrel::test::LogCapture log;
    PeerTime now{};
    options.clock = [&] { return now; };
    const Bytes junk = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    constexpr int kConnections = 300;
    for (int i = 0; i < kConnections; ++i) {
        const ConnId conn = nextConn++;
        world().opened(conn);
        in(conn, junk); // its first message, and its last: the connection is closed for it
        world().closed(conn);
        if (i % 10 == 0) world().tick(double(i) * 0.1);
    }
    // The ceiling over all connections caps the minute's lines, however much of their own budgets
    // the connections left unused.
    EXPECT_EQ(log.count("protocol violation on connection"), int(kViolationLinesPerMinuteInAll));
    EXPECT_FALSE(log.has("more protocol violations were not logged"));
    // After the minute one tick reports what was held back, and the next tick adds nothing.
    now += std::chrono::seconds(61);
    world().tick(100.0);
    world().tick(100.1);
    EXPECT_EQ(log.count("more protocol violations were not logged"), 1);
    // 300 violations less the ceiling's lines.
    EXPECT_TRUE(log.hasWarn(std::to_string(kConnections - int(kViolationLinesPerMinuteInAll)) +
                            " more protocol violations were not logged (300 so far)"));
}

TEST(PeerLogBudget, ABudgetThatHeldLinesBackMayGoOnceItsWindowHasPassed) {
    // A datagram source's budget goes when idle; one that once held lines back must go as well, or the
    // kept sources fill for good and every new source shares the one budget beyond them.
    const PeerTime start{};
    // Two lines per one-minute window.
    LogBudget budget(2, std::chrono::minutes(1));
    HeldBackLines held;
    for (int i = 0; i < 5; ++i) {
        // Five at once: two admitted, three held back.
        if (!budget.admit(start)) held.add(start);
    }
    // The window ends at 60 seconds, not before.
    EXPECT_FALSE(budget.idle(start + std::chrono::seconds(59)));
    EXPECT_TRUE(budget.idle(start + std::chrono::seconds(60)));
    // Held lines are handed out only once their window has passed, and only once.
    EXPECT_EQ(held.take(start + std::chrono::seconds(59)), 0u);
    EXPECT_EQ(held.take(start + std::chrono::seconds(60)), 3u);
    EXPECT_EQ(held.take(start + std::chrono::seconds(200)), 0u);
}

TEST_F(PeerWorldTest, LoginAndRegistrationLinesShareOneBudgetAMinute) {
    // A program churning connections, each with a login of an unknown name and a registration without
    // a password: both are refused at once, with no hash to pay for. The minute logs its budget, the tick
    // after it tells what was held back, and the next minute logs again.
    ::vendrel::test::LogCapture log;
    PeerTime now{};
    options.clock = [&] { return now; };
    constexpr int kConnections = 200;
    for (int i = 0; i < kConnections; ++i) {
        const ConnId conn = nextConn++;
        world().opened(conn);
        // Two refusals per connection: a login of an unknown name and a registration with an empty
        // password.
        in(conn, loginRequest("nobody" + std::to_string(i), "pw"));
        in(conn, registerRequest("nopassword", ""));
        world().closed(conn);
        if (i % 10 == 0) world().tick(double(i) * 0.1);
    }
    const auto accountLines = [&] { return log.count("login refused for") + log.count("registration refused for"); };
    // Both kinds draw on one budget of account lines.
    EXPECT_EQ(accountLines(), int(kAccountLinesPerMinute));
    EXPECT_EQ(log.count("(more login and registration lines this minute are counted, not logged)"), 1);
    EXPECT_FALSE(log.has("more login and registration lines were not logged"));

    now += std::chrono::seconds(61);
    world().tick(100.0);
    world().tick(100.1);
    EXPECT_EQ(log.count("more login and registration lines were not logged"), 1);
    // The 400 refusals less the budget, told in one line.
    EXPECT_TRUE(log.has(std::to_string(2 * kConnections - int(kAccountLinesPerMinute)) +
                        " more login and registration lines were not logged"))
        << log.all();
    world().opened(nextConn);
    in(nextConn, loginRequest("latecomer", "pw"));
    // A new minute logs again.
    EXPECT_TRUE(log.has("login refused for \"latecomer\""));
}

TEST_F(PeerWorldTest, ASessionValueIsKeptUntilItIsUsedOrItsAccountLogsInAgain) {
    // The client keeps its value from the login reply until the player picks a server, however long the
    // list stays open, and cannot reconnect: the value must still be good then, ticks or not.
    options.autoRegister = true;
    PeerTime now{};
    options.clock = [&] { return now; };
    struct Case {
        const char* label;
        std::chrono::seconds wait;
        bool loginAgain;
        bool taken;
    };
    const Case cases[] = {
        {"at once", std::chrono::seconds(0), false, true},
        {"after ten minutes on the server list", std::chrono::minutes(10), false, true},
        {"after a day", std::chrono::hours(24), false, true},
        {"the account logged in again meanwhile", std::chrono::seconds(5), true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        restart();
        const uint64_t session = login("ivo", "pw");
        ASSERT_NE(session, 0u);
        // Another account's value, which must stay good whatever the first account does.
        const uint64_t other = login("eva", "pw"); // another account's value stays whatever ivo does
        const uint64_t again = k.loginAgain ? login("ivo", "pw") : 0;
        // Ticks every 30 seconds of clock until the wait is over: a day is 2880 ticks.
        for (auto waited = std::chrono::seconds(0); waited < k.wait; waited += std::chrono::seconds(30)) {
            now += std::chrono::seconds(30);
            world().tick(double(waited.count()));
        }
        const auto enters = [&](uint64_t value) {
            const ConnId conn = nextConn++;
            world().opened(conn);
            in(conn, connectRequest("Ivo", value));
            return last(conn, msg::ConnectResponse).size() == 21;
        };
        // The value still enters after the wait, unless the account logged in again.
        EXPECT_EQ(enters(session), k.taken);
        if (k.loginAgain) {
            // The second login's newer value is good.
            EXPECT_TRUE(enters(again));
        }
        // The other account's value is untouched.
        EXPECT_TRUE(enters(other));
    }
}

TEST_F(PeerWorldTest, APlayerWaitingOnTheServerListEntersWhateverNumberOfAccountsLogInMeanwhile) {
    options.autoRegister = true;
    options.pbkdf2Iterations = 1; // thousands of logins
    // No limit on new accounts.
    options.accountLimit = RateLimit{1e9, 1e9};
    const ConnId waiting = nextConn++;
    world().opened(waiting);
    in(waiting, loginRequest("ivo", "pw"));
    // The waiting connection asks for the server list and keeps its session value.
    in(waiting, cat({head(msg::ServerListRequest)}));
    const Bytes reply = last(waiting, msg::LoginResponse);
    ASSERT_EQ(reply.size(), 45u);
    ASSERT_FALSE(sink.of(waiting, msg::ServerListResponse).empty());
    std::vector<uint64_t> others;
    // 4100 other accounts each log in once.
    for (int i = 0; i < 4100; ++i) {
        others.push_back(login("a" + std::to_string(i), "pw"));
        ASSERT_NE(others.back(), 0u) << i;
    }
    const auto enters = [&](uint64_t value) {
        const ConnId conn = nextConn++;
        world().opened(conn);
        in(conn, connectRequest("A", value));
        return last(conn, msg::ConnectResponse).size() == 21;
    };
    // The first login's value still enters, as do the first and last of the others.
    EXPECT_TRUE(enters(readU64(&reply[18])));
    EXPECT_TRUE(enters(others.front()));
    EXPECT_TRUE(enters(others.back()));
}

TEST_F(PeerWorldTest, OnlyAnAccountThatIsMadeSpendsTheNewAccountRate) {
    // Logins and registrations of new names whose hash makes no account: the connection leaves before its
    // hash, the hash queue is full, or another connection took the name meanwhile. None of them may keep
    // a new player out.
    options.autoRegister = true;
    options.accountLimit = RateLimit{1e-9, 3.0}; // three new accounts, and no more for the test's length
    struct Case {
        const char* label;
        int attempts;
        std::function<void(int)> attempt;
    };
    const Case cases[] = {
        {"closed before its hash", 50,
         [this](int i) {
             // The sink keeps hash jobs until runHeldHashes.
             sink.holdHashes = true;
             const ConnId conn = nextConn++;
             world().opened(conn);
             in(conn, loginRequest("gone" + std::to_string(i), "pw"));
             world().closed(conn);
             // Runs the held jobs with the predicate false for every connection; this one is
             // already closed.
             sink.runHeldHashes([](ConnId) { return false; });
             sink.holdHashes = false;
         }},
        {"refused by the hash queue's bound", 50,
         [this](int i) {
             // The sink refuses to take the hash job.
             sink.refuseHashes = true;
             const ConnId conn = nextConn++;
             world().opened(conn);
             in(conn, registerRequest("full" + std::to_string(i), "pw"));
             sink.refuseHashes = false;
         }},
        // Each makes one account of the three: two leave one for the newcomer.
        {"the name taken while it was hashed", 2,
         [this](int i) {
             // Two connections ask for one new name before either hash runs; the login with the
             // other password must be refused.
             sink.holdHashes = true;
             const std::string name = "twin" + std::to_string(i);
             const ConnId first = nextConn++, second = nextConn++;
             world().opened(first);
             world().opened(second);
             in(first, registerRequest(name, "pw"));
             in(second, loginRequest(name, "other"));
             sink.holdHashes = false;
             sink.runHeldHashes([](ConnId) { return true; });
             EXPECT_EQ(last(second, msg::LoginResponse).at(9), 0);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        restart();
        for (int i = 0; i < k.attempts; ++i) k.attempt(i);
        // The newcomer still gets an account.
        EXPECT_NE(login("newcomer", "pw"), 0u);
    }
}

TEST_F(PeerWorldTest, AViolationOfAConnectionThatSignedInIsLoggedWhateverJunkConnectionsSpend) {
    // Fresh connections with ten junk messages each spend their ceiling every minute; what a player, or a
    // connection that logged in, gets wrong is still logged within its account's budget.
    ::vendrel::test::LogCapture log;
    PeerTime now{};
    options.clock = [&] { return now; };
    options.autoRegister = true;
    const Bytes junk = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Thirty connections, each with a server-list request and ten junk messages.
    const auto churn = [&] {
        for (int i = 0; i < 30; ++i) {
            const ConnId conn = nextConn++;
            world().opened(conn);
            in(conn, cat({head(msg::ServerListRequest)}));
            for (int n = 0; n < 10; ++n) in(conn, junk);
            world().closed(conn);
        }
    };
    struct Case {
        const char* label;
        std::function<std::pair<ConnId, Bytes>()> offender; // its connection and what it sends wrong
        const char* line;
    };
    const Case cases[] = {
        {"a player's PlayerHit beyond the strongest arrow",
         [&] {
             // A player's hit far beyond 250.
             auto [a, aId] = enter("uli");
             auto [b, bId] = enter("val");
             return std::make_pair(a, cat({head(8, aId), le32(bId), lef(1.0e9f)}));
         },
         "message type 8: PlayerHit damage outside (0, 250]"},
        {"a game message on a connection that logged in",
         [&] {
             const ConnId conn = nextConn++;
             world().opened(conn);
             in(conn, loginRequest("wes", "pw"));
             // Signed in by auto-registration.
             EXPECT_TRUE(world().signedIn(conn));
             return std::make_pair(conn, cat({head(msg::CampfireFuelAdded), lef(1.0f)}));
         },
         "a game message on the login connection"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        restart();
        log.clear();
        const auto [conn, wrong] = k.offender();
        for (int minute = 0; minute < 3; ++minute) {
            churn();
            // The churn spends the ceiling each minute.
            ASSERT_EQ(log.count("protocol violation on connection"), int(kViolationLinesPerMinuteInAll));
            const int before = log.count(k.line);
            in(conn, wrong);
            // The offender's line is logged anyway.
            EXPECT_EQ(log.count(k.line), before + 1) << "minute " << minute;
            now += std::chrono::seconds(61);
            world().tick(double(minute));
            log.clear();
        }
    }
}

TEST_F(PeerWorldTest, SignedInConnectionsLogWithinTheBudgetOfTheirAccountAndOneCeilingOverAllAccounts) {
    // Logging in or entering again gives a client a new connection, not more lines: each account has one
    // budget for all its connections, and the accounts a program can make share one ceiling.
    ::vendrel::test::LogCapture log;
    PeerTime now{};
    options.clock = [&] { return now; };
    options.autoRegister = true;
    options.accountLimit = RateLimit{1e9, 1e9};
    const Bytes junk = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Logs in, sends 12 junk messages and closes.
    const auto loginWithJunk = [&](const std::string& name) {
        const ConnId conn = nextConn++;
        world().opened(conn);
        in(conn, loginRequest(name, "pw"));
        EXPECT_TRUE(world().signedIn(conn));
        for (int n = 0; n < 12; ++n) in(conn, junk);
        world().closed(conn);
    };
    struct Case {
        const char* label;
        std::function<void()> flood;
        int lines; // violation lines the flood's minute logs
    };
    const Case cases[] = {
        {"one account logging in on 64 connections",
         [&] {
             // 64 connections of one account share its one budget.
             for (int i = 0; i < 64; ++i) loginWithJunk("joe");
         },
         int(kViolationLinesPerMinute)},
        {"one account entering as a player 20 times",
         [&] {
             // Twenty game connections of one account share that budget too.
             for (int i = 0; i < 20; ++i) {
                 const uint64_t session = login("joe", "pw");
                 const ConnId conn = nextConn++;
                 world().opened(conn);
                 in(conn, connectRequest("Joe", session));
                 for (int n = 0; n < 12; ++n) in(conn, junk);
             }
         },
         int(kViolationLinesPerMinute)},
        {"400 accounts logging in once each",
         [&] {
             // 400 accounts stop together at the ceiling over all accounts.
             for (int i = 0; i < 400; ++i) loginWithJunk("u" + std::to_string(i));
         },
         int(kAccountViolationLinesPerMinuteInAll)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        restart();
        log.clear();
        k.flood();
        EXPECT_EQ(log.count("protocol violation on connection"), k.lines);
        // The next minute logs again, and what the last one held back is told in one line.
        now += std::chrono::seconds(61);
        world().tick(1.0);
        // One line tells what was held back.
        EXPECT_EQ(log.count("more protocol violations were not logged"), 1);
        log.clear();
        loginWithJunk("joe");
        // A new minute gives the account its whole budget again.
        EXPECT_EQ(log.count("protocol violation on connection"), int(kViolationLinesPerMinute));
    }
}

TEST_F(PeerWorldTest, APlayersViolationIsLoggedWhileLoginConnectionsOfManyAccountsSpendTheirs) {
    // One program with 40 accounts of its own logs in with junk on every login connection, minute after
    // minute: the login connections' ceiling is spent, and what a player gets wrong is still logged.
    ::vendrel::test::LogCapture log;
    PeerTime now{};
    options.clock = [&] { return now; };
    options.autoRegister = true;
    // No limit on new accounts.
    options.accountLimit = RateLimit{1e9, 1e9};
    restart();
    const auto [a, aId] = enter("uli");
    const auto [b, bId] = enter("val");
    const Bytes hit = cat({head(8, aId), le32(bId), lef(1.0e9f)});
    const Bytes junk = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int minute = 0; minute < 3; ++minute) {
        // 40 accounts, each with 12 junk messages on its login connection.
        for (int i = 0; i < 40; ++i) {
            const ConnId conn = nextConn++;
            world().opened(conn);
            in(conn, loginRequest("own" + std::to_string(i), "pw"));
            ASSERT_TRUE(world().signedIn(conn));
            for (int n = 0; n < 12; ++n) in(conn, junk);
            world().closed(conn);
        }
        // The login connections' lines stop at the ceiling.
        ASSERT_EQ(log.count("protocol violation on connection"), int(kAccountViolationLinesPerMinuteInAll));
        in(a, hit);
        // The player's hit is still logged, once.
        EXPECT_EQ(log.count("PlayerHit damage outside"), 1) << "minute " << minute;
        now += std::chrono::seconds(61);
        world().tick(double(minute));
        log.clear();
    }
}

TEST_F(PeerWorldTest, APlayersFirstViolationLineOfEachMinuteIsLoggedWhateverThePlayersCeiling) {
    // Forty players of one program send junk every minute and spend the players' ceiling: each player's
    // first line of the minute is still logged, one a player beyond the ceiling, and so is another player's.
    ::vendrel::test::LogCapture log;
    PeerTime now{};
    options.clock = [&] { return now; };
    options.accountLimit = RateLimit{1e9, 1e9};
    std::vector<ConnId> crowd;
    for (int i = 0; i < 40; ++i) crowd.push_back(enter("own" + std::to_string(i)).first);
    const auto [a, aId] = enter("uli");
    const auto [b, bId] = enter("val");
    const Bytes hit = cat({head(msg::PlayerHit, aId), le32(bId), lef(1.0e9f)});
    const Bytes junk = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // How many of the 40 remain once whole budgets of kViolationLinesPerMinute fill the ceiling;
    // each of them still logs its first line of the minute.
    const int beyond = 40 - int(kAccountViolationLinesPerMinuteInAll / kViolationLinesPerMinute);
    for (int minute = 0; minute < 3; ++minute) {
        SCOPED_TRACE(minute);
        for (ConnId conn : crowd) {
            for (int n = 0; n < 12; ++n) in(conn, junk);
        }
        // The ceiling, plus one line for each player beyond it.
        EXPECT_EQ(log.count("protocol violation on connection"), int(kAccountViolationLinesPerMinuteInAll) + beyond);
        in(a, hit);
        in(a, hit);
        // Only a's first hit of the minute is logged, the ceiling being spent.
        EXPECT_EQ(log.count("PlayerHit damage outside"), 1);
        now += std::chrono::seconds(61);
        world().tick(double(minute));
        log.clear();
    }
}

TEST_F(PeerWorldTest, AProgramCyclingAccountsThroughThePlacesLogsWithinTheCeilingsOfEachMinute) {
    // One program with the run's address cycles 300 accounts through 24 places, four at a time: each logs
    // in, enters, sends ten messages of the wrong size and leaves. Each kind of line stays within its
    // ceiling, players' first violation lines past theirs within one a place, and after the minute the
    // held-back counts take one line each.
    ::vendrel::test::LogCapture log;
    PeerTime now{};
    options.clock = [&] { return now; };
    options.maxConnections = 24;
    options.accountLimit = RateLimit{1e9, 1e9};
    constexpr int kAccounts = 300;
    // 24 places.
    const int places = int(options.maxConnections);
    const auto lines = [&](std::string_view text) {
        std::vector<std::string> found;
        std::istringstream all(log.all());
        for (std::string line; std::getline(all, line);) {
            if (line.find(text) != std::string::npos) found.push_back(line);
        }
        return found;
    };
    const std::string heldBack = "(more this minute are counted, not logged)";
    for (int minute = 0; minute < 2; ++minute) {
        SCOPED_TRACE(minute);
        log.clear();
        // 75 groups of four.
        for (int first = 0; first < kAccounts; first += 4) {
            std::vector<std::pair<ConnId, uint32_t>> group;
            for (int i = first; i < first + 4; ++i) {
                group.push_back(enter("own" + std::to_string(i))); // registers anew in the first minute only
                ASSERT_NE(group.back().second, 0u) << i;
            }
            for (const auto& [conn, id] : group) {
                // Ten transforms, sequences 1 to 10, each with a 5-byte body: 14 bytes, the wrong
                // size.
                for (uint32_t n = 1; n <= 10; ++n) in(conn, cat({head(msg::PlayerTransform, id, n), Bytes(5)}));
            }
            for (const auto& [conn, id] : group) world().closed(conn);
            // A tick per group.
            world().tick(double(minute) * 61.0 + double(first) * 0.1);
        }
        // Player lines stay within their ceiling.
        const size_t playerLines =
            lines("entered town").size() + lines(" left").size() + lines("asked to be shown as").size();
        EXPECT_EQ(playerLines, kPlayerLinesPerMinute);
        EXPECT_EQ(lines("(more lines of players entering and leaving this minute are counted, not logged)").size(), 1u);
        const size_t accountLines = lines("registered \"").size() + lines("registration refused for").size() +
                                    lines("logged in").size();
        EXPECT_EQ(accountLines, kAccountLinesPerMinute);
        // The players' ceiling, then one first line a place; of those only the last says more are held back.
        const std::vector<std::string> violations = lines("protocol violation on connection");
        // The ceiling, then one first line per place.
        ASSERT_EQ(violations.size(), size_t(kAccountViolationLinesPerMinuteInAll) + size_t(places));
        for (size_t i = kAccountViolationLinesPerMinuteInAll; i + 1 < violations.size(); ++i) {
            EXPECT_EQ(violations[i].find(heldBack), std::string::npos) << violations[i];
        }
        // Only the last says more are held back.
        EXPECT_NE(violations.back().find(heldBack), std::string::npos);
        // lines("") matches every line.
        const size_t logged = lines("").size(); // every line the minute wrote
        EXPECT_EQ(logged, playerLines + accountLines + violations.size()) << log.all();

        now += std::chrono::seconds(61);
        world().tick(double(minute) * 61.0 + 60.5);
        // Three summary lines after the minute.
        EXPECT_EQ(lines("").size(), logged + 3) << log.all();
        EXPECT_EQ(lines("more lines of players entering and leaving were not logged").size(), 1u);
        EXPECT_EQ(lines("more login and registration lines were not logged").size(), 1u);
        EXPECT_EQ(lines("more protocol violations were not logged").size(), 1u);
    }
}

TEST_F(PeerWorldTest, NewAccountsHaveARateAndTheRestAreRefusedAsFailedAttempts) {
    options.autoRegister = true;
    // One new account a second, three at once.
    options.accountLimit = RateLimit{1.0, 3.0};
    options.maxLoginFailures = 1; // a refusal for the rate is no failure of the connection
    PeerTime now{};
    options.clock = [&] { return now; };
    struct Case {
        const char* label;
        bool registering;
    };
    for (const Case& k : {Case{"RegisterRequest", true}, Case{"a first login with auto-register", false}}) {
        SCOPED_TRACE(k.label);
        restart();
        const ConnId conn = nextConn++;
        world().opened(conn);
        const uint8_t replyType = k.registering ? msg::RegisterResponse : msg::LoginResponse;
        auto ask = [&](const std::string& name) {
            sink.clear();
            in(conn, k.registering ? registerRequest(name, "pw") : loginRequest(name, "pw"));
            const Bytes reply = last(conn, replyType);
            return !reply.empty() && reply[9] != 0;
        };
        // Three new accounts.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(ask("new" + std::to_string(i))) << i;
        EXPECT_FALSE(ask("new3"));
        // Refused with the failed-attempt code, 1, at 18 or at 26.
        EXPECT_EQ(last(conn, replyType)[k.registering ? 18 : 26], 1); // the answer of a failed attempt
        EXPECT_FALSE(ask("new4"));
        // Two refusals, and the connection stays open.
        EXPECT_EQ(sink.closed.count(conn), 0u);
        now += std::chrono::seconds(1);
        // One second later, one more.
        EXPECT_TRUE(ask("new5"));
        EXPECT_FALSE(ask("new6"));
        // An account that exists logs in whatever the rate.
        if (!k.registering) {
            // An existing account logs in whatever the rate.
            EXPECT_TRUE(ask("new0"));
        }
    }
}

TEST_F(PeerWorldTest, PlayersLeaveSomePlacesForClientsStillLoggingIn) {
    options.maxConnections = 20;
    // Players fill all but kPlacesKeptForLogins places.
    const size_t most = options.maxConnections - kPlacesKeptForLogins;
    for (size_t i = 0; i < most; ++i) ASSERT_NE(enter("p" + std::to_string(i)).second, 0u) << i;
    EXPECT_EQ(world().playerCount(), most);

    // One more is refused, with a code that tells it to come back; its session value stays good.
    const ConnId loginConn = nextConn++;
    world().opened(loginConn);
    // Registers on a login connection left open.
    in(loginConn, registerRequest("late", "pw"));
    const uint64_t session = login("late", "pw");
    ASSERT_NE(session, 0u);
    const ConnId refused = nextConn++;
    world().opened(refused);
    in(refused, connectRequest("Late", session));
    EXPECT_TRUE(sink.of(refused, msg::ConnectResponse).empty());
    // Closed with try-again-later and no response.
    EXPECT_EQ(sink.closed[refused], kCloseTryAgainLater);
    world().closed(refused);

    // The same account signing in again replaces its player rather than adding one.
    const uint64_t again = login("p0", "pw-p0");
    const ConnId replacing = nextConn++;
    world().opened(replacing);
    in(replacing, connectRequest("P0", again));
    EXPECT_EQ(last(replacing, msg::ConnectResponse).size(), 21u);
    // Still the same number of players.
    EXPECT_EQ(world().playerCount(), most);

    // A place a player frees is taken.
    world().closed(replacing);
    const ConnId next = nextConn++;
    world().opened(next);
    in(next, connectRequest("Late", session));
    // The refused value still enters.
    EXPECT_EQ(last(next, msg::ConnectResponse).size(), 21u);
}

} // namespace
} // namespace vendrel::quoravel::peer::test

namespace vendrel::quoravel::peer::test {
namespace {

// 13 bytes: type 28 header and the target's id.
Bytes challenge(uint32_t from, uint32_t target) { return cat({head(28, from), le32(target)}); }
// 14 bytes: type 30 header, challenger's id, accept flag.
Bytes duelAnswer(uint32_t from, uint32_t challenger, uint8_t accept) {
    return cat({head(30, from), le32(challenger), {accept}});
}
// Type 35 and the target's id.
Bytes tradeRequest(uint32_t from, uint32_t target) { return cat({head(35, from), le32(target)}); }
// Type 37, requester's id, accept flag.
Bytes tradeAnswer(uint32_t from, uint32_t requester, uint8_t accept) {
    return cat({head(37, from), le32(requester), {accept}});
}
// 18 bytes: type 39, trade id, kind, value.
Bytes offer(uint32_t from, uint32_t trade, uint8_t kind, uint32_t value) {
    return cat({head(39, from), le32(trade), {kind}, le32(value)});
}
// Ready (41), confirm (43) or cancel (45) of a trade.
Bytes tradeStep(uint8_t type, uint32_t from, uint32_t trade) { return cat({head(type, from), le32(trade)}); }
// 10 bytes: type 20 and the town.
Bytes travel(uint32_t from, uint8_t town) { return cat({head(20, from), {town}}); }
// A DuelAnswerResult with answer 0.
const Bytes kDeclined = cat({head(31), {0}});

// Whichever way the opponent goes, the one who stays wins and its client is free for the next duel.
TEST_F(PeerWorldTest, ADuelEndsForThePlayerWhoStaysWhicheverWayTheOtherGoes) {
    enum class Way { Disconnects, IsKickedBySecondLogin, Travels, Falls };
    const struct {
        const char* label;
        Way way;
    } cases[] = {
        {"disconnects", Way::Disconnects},
        {"is kicked by a second login", Way::IsKickedBySecondLogin},
        {"travels to another town", Way::Travels},
        {"falls", Way::Falls},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        restart();
        auto [a, aId] = enter("stays");
        auto [b, bId] = enter("goes");
        in(a, challenge(aId, bId));
        in(b, duelAnswer(bId, aId, 1));
        // 2 is the client's in-duel state.
        ASSERT_EQ(clientStateOf(a, aId).playerInteractionState, 2);
        ASSERT_EQ(world().duelCount(), 1u);
        switch (c.way) {
        case Way::Disconnects: world().closed(b); break;
        case Way::IsKickedBySecondLogin: {
            const uint64_t session = login("goes", "pw-goes");
            world().opened(90);
            // A second login of the opponent's account, on connection 90.
            in(90, connectRequest("goes", session));
            break;
        }
        case Way::Travels: in(b, travel(bId, 2)); break;
        // Health 0.
        case Way::Falls: in(b, transform(bId, 1, connectionValue(b), 0.0f, 0.0f)); break;
        }
        // Duel 1 ended, a the winner.
        const Bytes ended = cat({head(33), le32(1), {0}, le32(aId)});
        // Exactly one DuelEnded to a.
        EXPECT_EQ(sink.of(a, msg::DuelEnded), std::vector<Bytes>{ended});
        EXPECT_EQ(world().duelCount(), 0u);
        const GameplayState stayer = clientStateOf(a, aId);
        // The client returns to 0, with duel id 0 and the duel won.
        EXPECT_EQ(stayer.playerInteractionState, 0);
        EXPECT_EQ(stayer.duelId, 0u);
        EXPECT_TRUE(stayer.duelWon);
        if (c.way == Way::Travels || c.way == Way::Falls) { // still connected: told it lost
            EXPECT_EQ(sink.of(b, msg::DuelEnded), std::vector<Bytes>{ended});
            EXPECT_EQ(clientStateOf(b, bId).playerInteractionState, 0);
        }
        // A new challenger; a is free.
        auto [n, nId] = enter("next");
        in(n, challenge(nId, aId));
        EXPECT_EQ(last(a, msg::DuelChallengeReceived), cat({head(29), le32(nId)}));
        in(a, duelAnswer(aId, nId, 1));
        EXPECT_EQ(clientStateOf(a, aId).playerInteractionState, 2);
        EXPECT_EQ(world().duelCount(), 1u);
    }
}

// One duel and one trade per player at a time, both players in one town; what cannot start is answered
// no, so no client waits on it.
TEST_F(PeerWorldTest, DuelsAndTradesAreOneAtATimePerPlayerAndInOneTown) {
    // Plain variables: the cases' lambdas capture them.
    ConnId a = 0, b = 0, c = 0, d = 0;
    uint32_t aId = 0, bId = 0, cId = 0, dId = 0;
    std::tie(a, aId) = enter("amy");
    std::tie(b, bId) = enter("bob");
    std::tie(c, cId) = enter("cal");
    std::tie(d, dId) = enter("dot");
    // a and b duel and trade; d travels to town 2.
    in(a, challenge(aId, bId));
    in(b, duelAnswer(bId, aId, 1));
    in(a, tradeRequest(aId, bId));
    in(b, tradeAnswer(bId, aId, 1));
    ASSERT_EQ(world().duelCount(), 1u);
    ASSERT_EQ(world().tradeCount(), 1u);
    in(d, travel(dId, 2));

    struct Case {
        const char* label;
        std::function<void()> act;
        ConnId answered;        // who gets the refusal (0: nobody)
        Bytes refusal;
        bool violation;
    };
    const Case cases[] = {
        {"a challenge to a duellist", [&] { in(c, challenge(cId, aId)); }, c, kDeclined, false},
        {"a duellist challenges", [&] { in(a, challenge(aId, cId)); }, 0, {}, true},
        {"a challenge to another town", [&] { in(c, challenge(cId, dId)); }, c, kDeclined, false},
        {"a challenge to oneself", [&] { in(c, challenge(cId, cId)); }, 0, {}, true},
        {"a request to a trader", [&] { in(c, tradeRequest(cId, bId)); }, c, cat({head(38), le32(0), le32(bId), {0}}),
         false},
        {"a trader asks", [&] { in(b, tradeRequest(bId, cId)); }, 0, {}, true},
        {"a request to another town", [&] { in(c, tradeRequest(cId, dId)); }, c,
         cat({head(38), le32(0), le32(dId), {0}}), false},
        {"an acceptance after the challenger left town",
         [&] {
             // d comes back to the others' town, challenges c, then leaves for town 3 before c
             // answers.
             in(d, travel(dId, 5));
             in(d, challenge(dId, cId));
             in(d, travel(dId, 3));
             sink.clear();
             in(c, duelAnswer(cId, dId, 1));
         },
         c, kDeclined, false},
        {"an acceptance of a request withdrawn by a newer one",
         [&] {
             in(d, travel(dId, 5));
             in(d, tradeRequest(dId, cId));
             auto [e, eId] = enter("eve");
             in(e, tradeRequest(eId, cId)); // the newer request stands; d hears no
             EXPECT_EQ(last(d, msg::TradeAnswerResult), cat({head(38), le32(0), le32(cId), {0}}));
             sink.clear();
             // c accepts d's withdrawn request.
             in(c, tradeAnswer(cId, dId, 1));
         },
         c, cat({head(38), le32(0), le32(dId), {0}}), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        sink.clear();
        const uint64_t before = world().violationCount();
        k.act();
        // No case starts or asks anything.
        for (ConnId to : {a, b, c, d}) {
            EXPECT_TRUE(sink.of(to, msg::DuelChallengeReceived).empty()) << to;
            EXPECT_TRUE(sink.of(to, msg::TradeRequestReceived).empty()) << to;
            EXPECT_TRUE(sink.of(to, msg::DuelStarted).empty()) << to;
        }
        if (k.answered != 0) {
            // The refusal is the last message the asker got.
            EXPECT_EQ(sink.sent[k.answered].back(), k.refusal);
        }
        // Only asks the sender could not make count as violations: a duellist or trader asking, or
        // asking oneself.
        EXPECT_EQ(world().violationCount(), before + (k.violation ? 1u : 0u));
        // The duel and the trade stand.
        EXPECT_EQ(world().duelCount(), 1u);
        EXPECT_EQ(world().tradeCount(), 1u);
    }
    // The refused acceptance left c's client out of any duel.
    EXPECT_EQ(clientStateOf(c, cId).playerInteractionState, 0);
}

// A challenge that can no longer be answered is answered no, so its challenger does not wait for ever.
TEST_F(PeerWorldTest, AWaitingChallengerIsToldNoWhenItsChallengeGoes) {
    enum class Way { ChallengedLeaves, ChallengedTravels, NewerChallenge, ChallengedStartsAnotherDuel };
    const struct {
        const char* label;
        Way way;
    } cases[] = {
        {"the challenged player leaves", Way::ChallengedLeaves},
        {"the challenged player travels", Way::ChallengedTravels},
        {"a newer challenge replaces it", Way::NewerChallenge},
        {"the challenged player starts another duel", Way::ChallengedStartsAnotherDuel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        restart();
        auto [a, aId] = enter("waits");
        auto [b, bId] = enter("asked");
        auto [n, nId] = enter("newer");
        in(a, challenge(aId, bId));
        // No answer yet.
        ASSERT_TRUE(sink.of(a, msg::DuelAnswerResult).empty());
        switch (c.way) {
        case Way::ChallengedLeaves: world().closed(b); break;
        case Way::ChallengedTravels: in(b, travel(bId, 2)); break;
        case Way::NewerChallenge: in(n, challenge(nId, bId)); break;
        // b challenges n and n accepts.
        case Way::ChallengedStartsAnotherDuel: in(b, challenge(bId, nId)); in(n, duelAnswer(nId, bId, 1)); break;
        }
        // Exactly one decline.
        EXPECT_EQ(sink.of(a, msg::DuelAnswerResult), std::vector<Bytes>{kDeclined});
        EXPECT_EQ(clientStateOf(a, aId).playerInteractionState, 0);
        // At most one ask left, n's to b in the newer-challenge case.
        EXPECT_LE(world().pendingAskCount(), 1u);
    }
}

TEST_F(PeerWorldTest, ATradeOfferIsOneBagStackOrNothing) {
    auto [a, aId] = enter("gus");
    auto [b, bId] = enter("hal");
    in(a, tradeRequest(aId, bId));
    in(b, tradeAnswer(bId, aId, 1));
    const struct {
        uint8_t kind;
        uint32_t value;
        bool relayed;
    } cases[] = {
        {2, 500, true},      {11, 999999, true},        {1, 0, true},       {0, 0, true},
        {12, 1, false},      {255, 4294967295u, false}, {3, 1000000, false}, {0, 5, false},
    };
    // Kinds up to 11 pass, 12 and 255 do not; kind 0 passes only with value 0; 999999 passes for
    // kind 11 while 1000000 fails for kind 3.
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.kind) + " x " + std::to_string(k.value));
        sink.clear();
        const uint64_t before = world().violationCount();
        in(a, offer(aId, 1, k.kind, k.value));
        EXPECT_EQ(sink.of(b, msg::TradePartnerOffer).size(), k.relayed ? 1u : 0u);
        if (k.relayed) {
            // Relayed unchanged.
            EXPECT_EQ(last(b, msg::TradePartnerOffer), cat({head(40), le32(1), {k.kind}, le32(k.value)}));
        }
        // Each refused offer counts one violation.
        EXPECT_EQ(world().violationCount(), before + (k.relayed ? 0u : 1u));
    }
}

// b confirms having seen 100; its confirmation reaches the peer after a changed the offer to 1. It must
// not complete the trade at 1: a confirmation counts only while both sides stand ready on the offers.
TEST_F(PeerWorldTest, AConfirmationCountsOnlyForTheOffersBothSidesReadiedOn) {
    auto [a, aId] = enter("ian");
    auto [b, bId] = enter("jay");
    in(a, tradeRequest(aId, bId));
    in(b, tradeAnswer(bId, aId, 1));
    // a offers 100, then both sides ready.
    in(a, offer(aId, 1, 2, 100));
    in(b, tradeStep(41, bId, 1));
    in(a, tradeStep(41, aId, 1));
    in(a, offer(aId, 1, 2, 1));     // the change...
    in(b, tradeStep(43, bId, 1));   // ...overtakes b's confirmation of 100
    in(a, tradeStep(41, aId, 1));
    in(a, tradeStep(43, aId, 1));
    // No completion: b's confirmation was for 100.
    EXPECT_TRUE(sink.of(a, msg::TradeCompleted).empty());
    EXPECT_TRUE(sink.of(b, msg::TradeCompleted).empty());
    // The trade is still open.
    EXPECT_EQ(world().tradeCount(), 1u);
    // b sees 1, readies and confirms, and a confirms again: done.
    in(b, tradeStep(41, bId, 1));
    // b readies on 1 and confirms.
    in(b, tradeStep(43, bId, 1));
    EXPECT_TRUE(sink.of(a, msg::TradeCompleted).empty());
    // a's confirmation completes it.
    in(a, tradeStep(43, aId, 1));
    EXPECT_EQ(last(a, msg::TradeCompleted), cat({head(44), le32(1)}));
    EXPECT_EQ(last(b, msg::TradeCompleted), cat({head(44), le32(1)}));
    EXPECT_EQ(world().tradeCount(), 0u);
}

// Two colluding clients challenge and accept, ask and accept, as fast as they can.
TEST_F(PeerWorldTest, AFloodOfChallengesAndRequestsHoldsOneDuelAndOneTradePerPlayer) {
    // No rate: every ask and answer of the flood reaches the bookkeeping.
    options.askLimit = options.tradeStepLimit = RateLimit{1e9, 1e9};
    auto [a, aId] = enter("kip");
    auto [b, bId] = enter("lou");
    auto [c, cId] = enter("moe");
    // 10000 rounds.
    constexpr int kRounds = 10000;
    for (int i = 0; i < kRounds; ++i) {
        in(a, challenge(aId, bId));
        in(b, duelAnswer(bId, aId, 1));
        in(a, tradeRequest(aId, bId));
        in(b, tradeAnswer(bId, aId, 1));
        // c alternates targets.
        in(c, challenge(cId, i % 2 == 0 ? aId : bId));
        in(c, tradeRequest(cId, i % 2 == 0 ? aId : bId));
    }
    EXPECT_EQ(world().duelCount(), 1u);
    EXPECT_EQ(world().tradeCount(), 1u);
    // At most two pending asks per player.
    EXPECT_LE(world().pendingAskCount(), 2 * world().playerCount());
    // One duel started in all, and one trade answered.
    EXPECT_EQ(sink.of(a, msg::DuelStarted).size(), 1u);
    EXPECT_EQ(sink.of(a, msg::TradeAnswerResult).size(), 1u);
}

// A bot's duel ends when its opponent leaves the town or the world, and a hit on a bot passes the
// checks a hit on a player does.
TEST_F(PeerWorldTest, ABotsDuelEndsAsAPlayersDoesAndHitsOnItFollowThePlayersRules) {
    const struct {
        const char* label;
        bool travels;
    } cases[] = {{"the opponent travels", true}, {"the opponent disconnects", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        restart();
        // Set after restart, before the world is rebuilt.
        options.bots = 1;
        auto [a, aId] = enter("ned");
        auto [b, bId] = enter("oz");
        // Bot id 1 accepts at once.
        in(a, challenge(aId, 1));
        ASSERT_EQ(last(a, msg::DuelStarted), cat({head(32), le32(1), le32(aId), le32(1)}));
        // b's challenge to the busy bot is declined.
        in(b, challenge(bId, 1));
        EXPECT_EQ(last(b, msg::DuelAnswerResult), kDeclined); // busy
        const uint64_t before = world().violationCount();
        // 500 exceeds 250: one violation, and the duel goes on.
        in(a, cat({head(8, aId), le32(1), lef(500.0f)}));
        EXPECT_EQ(world().violationCount(), before + 1);
        EXPECT_TRUE(sink.of(a, msg::DuelEnded).empty()) << "one message beyond any arrow ended the duel";
        if (k.travels) {
            in(a, travel(aId, 2));
            // The bot, id 1, wins.
            EXPECT_EQ(last(a, msg::DuelEnded), cat({head(33), le32(1), {0}, le32(1)}));
            EXPECT_EQ(clientStateOf(a, aId).playerInteractionState, 0);
        } else {
            world().closed(a);
        }
        // No duel left.
        EXPECT_EQ(world().duelCount(), 0u);
        in(b, challenge(bId, 1));
        EXPECT_EQ(last(b, msg::DuelAnswerResult), cat({head(31), {1}}));
        // b's duel with the bot is duel 2.
        EXPECT_EQ(last(b, msg::DuelStarted), cat({head(32), le32(2), le32(bId), le32(1)}));
    }
}

// The name comes again before a challenge or request, as the client may have let it go, but not when
// it went to that client moments ago.
TEST_F(PeerWorldTest, AChallengeOrRequestComesRightAfterTheSendersNameUnlessItWentMomentsAgo) {
    PeerTime now{};
    options.clock = [&] { return now; };
    // Both helpers take (from, target).
    for (auto ask : {challenge, tradeRequest}) {
        restart();
        auto [a, aId] = enter("pia");
        auto [b, bId] = enter("quin"); // each learns the other's name now
        const Bytes name = cat({head(7), le32(aId), field("pia", 64)});
        const Bytes message = ask(aId, bId);
        SCOPED_TRACE(int(message[0]));
        sink.clear();
        in(a, message);
        // Only the ask arrives: its type is the request's plus one, 29 or 36.
        ASSERT_EQ(sink.sent[b].size(), 1u) << "the name went at the connect";
        EXPECT_EQ(sink.sent[b][0][0], message[0] + 1);

        // Moves the clock by kNameResendSeconds.
        now += std::chrono::duration_cast<PeerTime::duration>(std::chrono::duration<double>(kNameResendSeconds));
        sink.clear();
        in(a, message);
        in(a, message);
        // The name, then two asks.
        ASSERT_EQ(sink.sent[b].size(), 3u);
        EXPECT_EQ(sink.sent[b][0], name);
        EXPECT_EQ(sink.sent[b][1][0], message[0] + 1);
        EXPECT_EQ(sink.sent[b][2][0], message[0] + 1) << "the name went just before";
    }
}

// Rain, storm and clear sky come in spells of minutes; the intensity eases between them, so each band
// the client draws differently (clear, rain, lightning) lasts a minute or more.
TEST_F(PeerWorldTest, WeatherComesInSpellsOfMinutesAndAStormBuildsAndClearsOverAMinuteOrMore) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        restart();
        // Set after restart, before the world is rebuilt.
        options.seed = seed;
        // 2 above kStormWeather, 1 above kRainWeather, else 0.
        const auto band = [](float w) { return w > kStormWeather ? 2 : w > kRainWeather ? 1 : 0; };
        constexpr double kStep = 0.5;
        int current = band(world().environment().weather);
        double since = 0.0;
        double shortest = 1e9;
        float steepest = 0.0f;
        float previous = world().environment().weather;
        std::array<int, 3> seen{};
        // Six hours in half-second ticks: 43200.
        for (double now = 0.0; now < 6 * 3600.0; now += kStep) {
            world().tick(now);
            const float w = world().environment().weather;
            // Weather change per second.
            steepest = std::max(steepest, std::abs(w - previous) / float(kStep));
            previous = w;
            const int b = band(w);
            // Each band change records how long the previous band lasted; the first change counts
            // from 0.
            if (b != current) {
                shortest = std::min(shortest, now - since);
                ++seen[b];
                current = b;
                since = now;
            }
        }
        // Each band lasted at least 60 seconds.
        EXPECT_GE(shortest, 60.0);
        EXPECT_LE(steepest, kWeatherChangePerSecond * 1.01f);
        EXPECT_GT(seen[1], 3) << "rain now and then";
        EXPECT_GT(seen[2], 0) << "a storm now and then";
        // From the heaviest rain (0.6) to the storm's 0.95 takes a minute or more.
        EXPECT_GE((0.95f - 0.6f) / steepest, 60.0f);
    }
}

// Two players who asked each other: the one who accepts hears yes only, for duels as for trades, and
// both clients end in it.
TEST_F(PeerWorldTest, CrossedAsksStartForBothWithoutANoFirst) {
    const struct {
        const char* label;
        Bytes (*ask)(uint32_t, uint32_t);
        Bytes (*answer)(uint32_t, uint32_t, uint8_t);
        uint8_t result;
    } cases[] = {
        {"duel", challenge, duelAnswer, msg::DuelAnswerResult},
        {"trade", tradeRequest, tradeAnswer, msg::TradeAnswerResult},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        restart();
        auto [a, aId] = enter("ira");
        auto [b, bId] = enter("jon");
        in(a, k.ask(aId, bId));
        // b asks a before a answers.
        in(b, k.ask(bId, aId));
        sink.clear();
        in(a, k.answer(aId, bId, 1)); // a accepts b's ask while its own to b is out
        for (auto [conn, id] : {std::pair{a, aId}, std::pair{b, bId}}) {
            // Every result has a nonzero last byte.
            for (const Bytes& result : sink.of(conn, k.result)) EXPECT_NE(result.back(), 0) << "a no to " << conn;
            const GameplayState client = clientStateOf(conn, id);
            if (k.result == msg::TradeAnswerResult) {
                // Trade id 1.
                EXPECT_EQ(client.tradeId, 1u);
            } else {
                // In-duel state 2.
                EXPECT_EQ(client.playerInteractionState, 2);
            }
        }
        // No ask left, and no violation.
        EXPECT_EQ(world().pendingAskCount(), 0u);
        EXPECT_EQ(world().violationCount(), 0u);
    }
}

// Each kind of message the peer relays or answers is held to its own rate at the sender: the excess is
// dropped before anyone hears of it, and counted as a violation.
TEST_F(PeerWorldTest, EveryRelayedOrAnsweredMessageHasARateAtItsSender) {
    PeerTime now{};
    options.clock = [&] { return now; };
    ConnId a = 0, b = 0, c = 0, d = 0;
    uint32_t aId = 0, bId = 0, cId = 0, dId = 0;
    std::tie(a, aId) = enter("kai");
    std::tie(b, bId) = enter("lea");
    std::tie(c, cId) = enter("mia");
    std::tie(d, dId) = enter("ned");
    auto [e, eId] = enter("oda");
    auto [f, fId] = enter("pim");
    in(a, tradeRequest(aId, bId));
    in(b, tradeAnswer(bId, aId, 1)); // trade 1 of a and b
    ASSERT_EQ(world().tradeCount(), 1u);
    in(e, challenge(eId, fId));
    in(f, duelAnswer(fId, eId, 1)); // a duel of e and f
    ASSERT_EQ(world().duelCount(), 1u);
    // A login connection for the server-list case.
    const ConnId login = 100;
    world().opened(login);
    struct Case {
        const char* label;
        ConnId from;
        Bytes message;
        ConnId to;
        uint8_t heard; // what `to` gets for each message let through
        RateLimit limit;
    };
    const Case cases[] = {
        {"challenges", c, challenge(cId, bId), b, msg::DuelChallengeReceived, options.askLimit},
        {"trade requests", c, tradeRequest(cId, dId), d, msg::TradeRequestReceived, options.askLimit},
        {"trade offers", a, offer(aId, 1, 2, 5), b, msg::TradePartnerOffer, options.tradeStepLimit},
        {"duel hits", e, cat({head(8, eId), le32(fId), lef(1.0f)}), f, msg::PlayerHit, options.volleyLimit},
        {"harvests", a, cat({head(19, aId), {1}, le32(77)}), c, msg::ResourceNodeHarvested, options.harvestLimit},
        {"pick-ups", a, cat({head(21, aId), le32(808)}), c, msg::DropPickUp, options.pickUpLimit},
        {"cash shop catalogues", a, cat({head(51, aId)}), a, msg::CashShopCatalog, options.shopLimit},
        {"server lists", login, cat({head(26)}), login, msg::ServerListResponse, options.loginLimit},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        now += std::chrono::hours(1); // every allowance full
        const auto send = [&](int count) {
            sink.clear();
            const uint64_t before = world().violationCount();
            for (int i = 0; i < count; ++i) in(k.from, k.message);
            // Sends count copies and returns how many `to` heard and how many violations they
            // added.
            return std::pair{sink.of(k.to, k.heard).size(), world().violationCount() - before};
        };
        const int burst = int(k.limit.burst), perSecond = int(k.limit.perSecond);
        // burst pass, 3 are dropped.
        EXPECT_EQ(send(burst + 3), std::pair(size_t(burst), uint64_t(3)));
        // Every drop's text ends with ", dropped".
        EXPECT_TRUE(world().violations().back().what.ends_with(", dropped")) << world().violations().back().what;
        now += std::chrono::seconds(1);
        // A second later, perSecond pass.
        EXPECT_EQ(send(perSecond + 2), std::pair(size_t(perSecond), uint64_t(2)));
    }
    // The trade and the duel stand.
    EXPECT_EQ(world().tradeCount(), 1u);
    EXPECT_EQ(world().duelCount(), 1u);
}

// Fuel fed many times within one tick goes out once, at its newest level, to the whole town.
TEST_F(PeerWorldTest, OnlyTheNewestCampfireLevelGoesOutEachTick) {
    PeerTime now{};
    options.clock = [&] { return now; };
    auto [a, aId] = enter("nan");
    auto [b, bId] = enter("ole");
    (void)bId;
    // 2.5 fuel.
    const Bytes feed = cat({head(16, aId), lef(2.5f)});
    world().tick(0.0);
    sink.clear();
    for (int i = 0; i < 4; ++i) in(a, feed);
    // Nothing goes out before the tick.
    EXPECT_TRUE(sink.of(b, msg::CampfireSync).empty());
    world().tick(0.1);
    for (ConnId conn : {a, b}) {
        const auto syncs = sink.of(conn, msg::CampfireSync);
        ASSERT_EQ(syncs.size(), 1u);
        // The fire level is 10.0 after four feeds of 2.5.
        EXPECT_EQ(syncs[0], encodeCampfireSync(10.0f));
    }
    world().tick(0.2);
    // No change, nothing sent.
    EXPECT_EQ(sink.of(b, msg::CampfireSync).size(), 1u) << "nothing new, nothing sent";
    // Beyond its rate the fuel is dropped before it reaches the fire.
    sink.clear();
    const uint64_t before = world().violationCount();
    // burst feeds at the same clock: the four above already used part of the allowance.
    for (int i = 0; i < int(options.campfireLimit.burst); ++i) in(a, feed);
    world().tick(0.3);
    // 4 dropped.
    EXPECT_EQ(world().violationCount() - before, 4u);
    ASSERT_EQ(sink.of(b, msg::CampfireSync).size(), 1u);
    // 10 + 2.5 × (burst − 4).
    EXPECT_EQ(sink.of(b, msg::CampfireSync)[0], encodeCampfireSync(10.0f + 2.5f * float(options.campfireLimit.burst - 4)));
}

// A player who travels learns the fire and the people of the town it enters, and they learn its name;
// the players of the town it left are not named again.
TEST_F(PeerWorldTest, APlayerEnteringATownByTravelLearnsItsFireAndItsPlayersNames) {
    PeerTime now{};
    options.clock = [&] { return now; };
    auto [a, aId] = enter("pat");
    auto [b, bId] = enter("quy");
    auto [c, cId] = enter("ron");
    // c travels to town 2 and feeds its fire to 7.
    in(c, travel(cId, 2));
    in(c, cat({head(16, cId), lef(7.0f)}));
    world().tick(0.0);
    now += std::chrono::seconds(60); // the names of the connect are long forgotten
    sink.clear();
    in(a, travel(aId, 2));
    // a gets town 2's fire.
    EXPECT_EQ(sink.of(a, msg::CampfireSync), std::vector<Bytes>{encodeCampfireSync(7.0f)});
    // a learns c's name, and c learns a's.
    EXPECT_EQ(sink.of(a, msg::PlayerName), std::vector<Bytes>{cat({head(7), le32(cId), field("ron", 64)})});
    EXPECT_EQ(sink.of(c, msg::PlayerName), std::vector<Bytes>{cat({head(7), le32(aId), field("pat", 64)})});
    // b, in the town a left, gets no name.
    EXPECT_TRUE(sink.of(b, msg::PlayerName).empty());
    // Back and forth at once: the names went moments ago.
    in(a, travel(aId, 5));
    in(a, travel(aId, 2));
    // c's and b's names: c's went moments ago, so it is not sent again.
    EXPECT_EQ(sink.of(a, msg::PlayerName).size(), 2u) << "b's name, which a had not been sent for a minute";
    // Three campfire syncs, one per town entered.
    EXPECT_EQ(sink.of(a, msg::CampfireSync).size(), 3u);
    (void)bId;
}

// A peer that stalled (suspended, or starved of the processor) goes on where it stopped: one tick moves
// the sky by a few ticks' worth at most.
TEST_F(PeerWorldTest, ALongStallDoesNotJumpTheSky) {
    options.seed = 7;
    options.daySeconds = 720.0;
    // Two ordinary ticks.
    world().tick(0.0);
    world().tick(0.1);
    const PeerEnvironment before = world().environment();
    // A 1000-second jump moves the world by at most kMaxTickStep.
    world().tick(1000.0);
    const PeerEnvironment after = world().environment();
    // kMaxTickStep / 720 of a day.
    EXPECT_NEAR(after.timeOfDay, before.timeOfDay, kMaxTickStep / 720.0 + 1e-6);
    EXPECT_LE(std::abs(after.weather - before.weather), kWeatherChangePerSecond * kMaxTickStep + 1e-6f);
    world().tick(1000.1); // and the next tick is an ordinary one
    // The next step is 0.1 s: 0.1/720 of a day.
    EXPECT_NEAR(world().environment().timeOfDay - after.timeOfDay, 0.1 / 720.0, 1e-5);
}

// A bot asked to trade says no, and says so in the chat, only to the one who asked.
TEST_F(PeerWorldTest, ABotAskedToTradeDeclinesInTheChat) {
    options.bots = 1;
    auto [a, aId] = enter("sam");
    auto [b, bId] = enter("ted");
    (void)bId;
    sink.clear();
    // A trade request to bot id 1.
    in(a, tradeRequest(aId, 1));
    // Declined: trade 0, bot 1, answer 0.
    EXPECT_EQ(sink.of(a, msg::TradeAnswerResult), std::vector<Bytes>{cat({head(38), le32(0), le32(1), {0}})});
    const auto lines = sink.of(a, msg::ChatMessage);
    ASSERT_EQ(lines.size(), 1u);
    // Chat from the bot's name, with text.
    EXPECT_EQ(readText(&lines[0][10], 64), "Wanderer 1");
    EXPECT_FALSE(readText(&lines[0][74], 256).empty());
    // Only the asker hears.
    EXPECT_TRUE(sink.of(b, msg::ChatMessage).empty());
    // The client has no trade.
    EXPECT_EQ(clientStateOf(a, aId).tradeId, 0u);
}

// One client's stream of junk, or one address's junk datagrams, uses up its own log budget only: the
// violations of others are still logged.
TEST_F(PeerWorldTest, OneNoisySourceDoesNotHideTheViolationsOfAnother) {
    const Bytes junk = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const struct {
        const char* label;
        std::function<void(PeerWorld&, ConnId)> noise;
    } cases[] = {
        {"another connection", [&](PeerWorld& w, ConnId other) { w.received(other, junk); }},
        {"datagrams from one address", [&](PeerWorld& w, ConnId) { w.datagram(junk, 0x7F000002); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        restart();
        ::vendrel::test::LogCapture log;
        PeerTime now{};
        options.clock = [&] { return now; };
        auto [a, aId] = enter("uli");
        auto [b, bId] = enter("val");
        // 100 noise messages.
        for (int i = 0; i < 100; ++i) k.noise(world(), b);
        // Only that source's budget is spent.
        EXPECT_EQ(log.count("protocol violation on connection"), int(kViolationLinesPerMinute));
        in(a, cat({head(8, aId), le32(bId), lef(1.0e9f)}));
        // a's line is still logged.
        EXPECT_TRUE(log.hasWarn("message type 8: PlayerHit damage outside (0, 250]"));
        // Datagram violations are logged as connection 0.
        const int before = log.count("protocol violation on connection 0,");
        world().datagram(junk, 0x7F000003); // another address
        EXPECT_EQ(log.count("protocol violation on connection 0,"), before + 1);
    }
}

} // namespace
} // namespace vendrel::quoravel::peer::test
