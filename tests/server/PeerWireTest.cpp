// The peer's codec against the client's: client messages built by the client are read back by the peer
// field for field, and server messages built by the peer are read by the client to the same fields.

#include "game/auth/LiveAuthNetworkClient.h"
#include "game/network/CashShopSystem.h"
#include "game/network/CharacterSaveState.h"
#include "game/network/GameMessages.h"
#include "game/network/PacketCatalogue.h"
#include "game/network/PlayerInteractionMessages.h"
#include "game/network/RemoteSnapshotRecords.h"
#include "server/PeerWire.h"
#include "server/PeerWorld.h"
#include "tests/game/network/NetworkTestSupport.h"
#include "tests/server/PeerTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace vendrel::test {
namespace {

namespace peer = quoravel::peer;
namespace net = quoravel::network;
namespace shared = quoravel::shared;

// Copies a client builder's fixed-size array into a Bytes vector, so the client's output can be
// compared with the peer's vectors and passed wherever a length-carrying buffer is taken.
template <size_t N>
Bytes asBytes(const std::array<uint8_t, N>& a) {
    return Bytes(a.begin(), a.end());
}

// Runs the peer's decoder and records a failure, tagged with the type byte, when the drop reason
// is anything but None. The message is returned either way, so a refused decode also fails the
// caller's field checks: std::get on the wrong variant alternative throws, and gtest reports the
// exception.
peer::ClientMessage decoded(const Bytes& b) {
    peer::ClientMessage out;
    EXPECT_EQ(peer::decodeClientMessage(b, out), peer::DropReason::None) << int(b.at(0));
    return out;
}

// Places values at both ends of the record's arrays. In the bytes the peer reads, resource slot 10
// is the last count before the money and item slot 69 is the last slot before the location flag,
// so a shifted offset moves them off the checked bytes. Money 123456789012 is above 2^32, so a
// 32-bit field would lose its high bytes.
net::CharacterSaveState sampleSaveState() {
    net::CharacterSaveState s;
    s.resourceCounts[0] = 3;
    s.resourceCounts[10] = 999999;
    s.money = 123456789012ull;
    s.items[0] = {1, 2, 3, 0xCAFEBABEu};
    s.items[69] = {1, 5, 4, 7};
    s.hasLocation = 1;
    s.town = 6;
    s.position = core::Vec3{-91.5f, 1.4f, 54.25f};
    s.yaw = -2.5f;
    return s;
}

// Every client message: built by the client, its exact size, and the peer's reading of each field.
struct ClientCase {
    // The expected first byte, which is also the type the peer dispatches on.
    uint8_t type;
    // Total length including the 9-byte header of type byte, 4-byte sender and 4-byte sequence.
    size_t size;
    // The message as the client's own builder wrote it, so the peer is checked against the real
    // client rather than a copy of its layout.
    Bytes bytes;
    // Receives the peer's decoded message and checks each payload field against the values given
    // to the builder.
    std::function<void(const peer::ClientMessage&)> check;
};

// One case per client message built here. Most builders get sender 9, and the field values differ
// from one another, so a swapped pair of fields of the same width fails a check.
std::vector<ClientCase> clientCases() {
    using namespace net;
    PlayerTransformFields t;
    // All eight bytes differ, so any reordering of the 64-bit value reads back as a different
    // number.
    t.connectionValue = 0x0102030405060708ull;
    t.sessionClock = 12.5f;
    t.position = core::Vec3{1.5f, -2.25f, 3.0f};
    t.yaw = 0.75f;
    t.animationState = 4;
    t.health = 42.0f;
    t.maxHealth = 1.5f;
    // Copied into the save-report case's check lambda, which runs after this function has
    // returned.
    const net::CharacterSaveState save = sampleSaveState();
    std::vector<ClientCase> cases = {
        {0, 81, asBytes(buildConnectRequest("Rin of the Grove", 0xFEDCBA9876543210ull)),
         [](const peer::ClientMessage& m) {
             // 81 bytes: the header, a 64-byte name field and the 8-byte session value. The
             // builder takes no sender, so the peer must read 0 there.
             const auto& c = std::get<peer::ConnectRequest>(m.payload);
             EXPECT_EQ(c.name, "Rin of the Grove");
             EXPECT_EQ(c.sessionValue, 0xFEDCBA9876543210ull);
             EXPECT_EQ(m.header.senderId, 0u);
         }},
        {2, 46, asBytes(buildPlayerTransform(0x01020304u, 77, t)),
         [](const peer::ClientMessage& m) {
             // 46 bytes: header, 8-byte connection value, then clock, x, y, z and yaw, one
             // animation byte, health and max health, each float 4 bytes. It is the only case
             // built with a nonzero sequence, 77, which is why the size test skips its sequence
             // check.
             const auto& p = std::get<peer::PlayerTransform>(m.payload);
             EXPECT_EQ(m.header.senderId, 0x01020304u);
             EXPECT_EQ(m.header.sequence, 77u);
             EXPECT_EQ(p.connectionValue, 0x0102030405060708ull);
             EXPECT_EQ(p.clock, 12.5f);
             EXPECT_EQ(p.position.x, 1.5f);
             EXPECT_EQ(p.position.y, -2.25f);
             EXPECT_EQ(p.position.z, 3.0f);
             EXPECT_EQ(p.yaw, 0.75f);
             EXPECT_EQ(p.animationState, 4);
             EXPECT_EQ(p.health, 42.0f);
             EXPECT_EQ(p.maxHealth, 1.5f);
         }},
        {8, 17, asBytes(buildPlayerHit(9, 31, 7.5f)),
         [](const peer::ClientMessage& m) {
             // 17 bytes: header, 4-byte target id, 4-byte damage. The animal hit below decodes
             // into the same TargetDamage alternative, so only the type byte tells the two apart.
             EXPECT_EQ(std::get<peer::TargetDamage>(m.payload).target, 31u);
             EXPECT_EQ(std::get<peer::TargetDamage>(m.payload).damage, 7.5f);
         }},
        {11, 17, asBytes(buildAnimalHit(9, 5003, 12.0f)),
         [](const peer::ClientMessage& m) {
             EXPECT_EQ(std::get<peer::TargetDamage>(m.payload).target, 5003u);
             EXPECT_EQ(std::get<peer::TargetDamage>(m.payload).damage, 12.0f);
         }},
        {12, 38, asBytes(buildArrowVolleyEvent(9, {1, 2, 3}, {4, 5, 6}, kArrowTargetAnimal, 88)),
         [](const peer::ClientMessage& m) {
             // 38 bytes: header, origin and velocity as three floats each, a target-kind byte at
             // offset 33 and a 4-byte target id at 34. The client's animal-target constant must
             // reach the peer as kind 2.
             const auto& v = std::get<peer::ArrowVolley>(m.payload);
             EXPECT_EQ(v.origin.z, 3.0f);
             EXPECT_EQ(v.velocity.x, 4.0f);
             EXPECT_EQ(v.velocity.z, 6.0f);
             EXPECT_EQ(v.targetKind, 2);
             EXPECT_EQ(v.targetId, 88u);
         }},
        {14, 330, asBytes(buildChatMessage(9, 1, "Rin", "h\xC3\xA9llo")),
         [](const peer::ClientMessage& m) {
             // 330 bytes: header, channel byte, 64-byte sender field and 256-byte text field. The
             // text holds bytes above 0x7F, which must come through unchanged rather than be cut
             // or replaced.
             const auto& c = std::get<peer::Chat>(m.payload);
             EXPECT_EQ(c.channel, 1);
             EXPECT_EQ(c.sender, "Rin");
             EXPECT_EQ(c.text, "h\xC3\xA9llo");
         }},
        {16, 13, asBytes(buildCampfireFuelAdded(9, 25.0f)),
         [](const peer::ClientMessage& m) { EXPECT_EQ(std::get<peer::CampfireFuel>(m.payload).fuel, 25.0f); }},
        {19, 14, asBytes(buildResourceNodeHarvested(9, 2, 4242)),
         [](const peer::ClientMessage& m) {
             // 14 bytes: header, 1-byte node kind and 4-byte node id.
             EXPECT_EQ(std::get<peer::Harvest>(m.payload).nodeKind, 2);
             EXPECT_EQ(std::get<peer::Harvest>(m.payload).node, 4242u);
         }},
        {20, 10, asBytes(buildTravelRequest(9, shared::TownId::StormTown)),
         [](const peer::ClientMessage& m) { EXPECT_EQ(std::get<peer::Travel>(m.payload).town, 2); }},
        {21, 13, asBytes(buildDropPickUp(9, 606)),
         [](const peer::ClientMessage& m) { EXPECT_EQ(std::get<peer::IdMessage>(m.payload).id, 606u); }},
        {28, 13, asBytes(buildDuelChallenge(9, 12)),
         [](const peer::ClientMessage& m) { EXPECT_EQ(std::get<peer::IdMessage>(m.payload).id, 12u); }},
        {30, 14, asBytes(buildDuelAnswer(9, 13, 1)),
         [](const peer::ClientMessage& m) {
             // 14 bytes: header, 4-byte id and 1-byte accept flag; trade answers decode into the
             // same IdAnswer alternative.
             EXPECT_EQ(std::get<peer::IdAnswer>(m.payload).id, 13u);
             EXPECT_EQ(std::get<peer::IdAnswer>(m.payload).accept, 1);
         }},
        {35, 13, asBytes(buildTradeRequest(9, 14)),
         [](const peer::ClientMessage& m) { EXPECT_EQ(std::get<peer::IdMessage>(m.payload).id, 14u); }},
        {37, 14, asBytes(buildTradeAnswer(9, 15, 0)),
         [](const peer::ClientMessage& m) {
             EXPECT_EQ(std::get<peer::IdAnswer>(m.payload).id, 15u);
             EXPECT_EQ(std::get<peer::IdAnswer>(m.payload).accept, 0);
         }},
        {39, 18, asBytes(buildTradeOfferUpdate(9, 16, 3, 0xA0B0C0D0u)),
         [](const peer::ClientMessage& m) {
             // 18 bytes: header, 4-byte trade id, 1-byte kind and a 4-byte value whose four bytes
             // all differ, so byte order shows.
             const auto& o = std::get<peer::TradeOffer>(m.payload);
             EXPECT_EQ(o.tradeId, 16u);
             EXPECT_EQ(o.kind, 3);
             EXPECT_EQ(o.value, 0xA0B0C0D0u);
         }},
        {41, 13, asBytes(buildTradeReady(9, 17)),
         [](const peer::ClientMessage& m) { EXPECT_EQ(std::get<peer::IdMessage>(m.payload).id, 17u); }},
        {43, 13, asBytes(buildTradeConfirm(9, 18)),
         [](const peer::ClientMessage& m) { EXPECT_EQ(std::get<peer::IdMessage>(m.payload).id, 18u); }},
        {45, 13, asBytes(buildTradeCancel(9, 19)),
         [](const peer::ClientMessage& m) { EXPECT_EQ(std::get<peer::IdMessage>(m.payload).id, 19u); }},
        {51, 9, asBytes(buildCashShopCatalogRequest(9)),
         [](const peer::ClientMessage& m) { EXPECT_TRUE(std::holds_alternative<peer::HeaderOnly>(m.payload)); }},
        {53, 13, asBytes(buildCashShopPurchase(9, 103)),
         [](const peer::ClientMessage& m) { EXPECT_EQ(std::get<peer::IdMessage>(m.payload).id, 103u); }},
        {55, 13, asBytes(buildCashShopTopUp(9, 500)),
         [](const peer::ClientMessage& m) { EXPECT_EQ(std::get<peer::IdMessage>(m.payload).id, 500u); }},
        {58, 21, asBytes(buildLevelReport(9, 12, 0x123456789ull)),
         [](const peer::ClientMessage& m) {
             // 21 bytes: header, 4-byte level and 8-byte experience; 0x123456789 needs more than
             // 32 bits.
             EXPECT_EQ(std::get<peer::LevelReport>(m.payload).level, 12u);
             EXPECT_EQ(std::get<peer::LevelReport>(m.payload).experience, 0x123456789ull);
         }},
        {61, 573, asBytes(buildCharacterSaveStateReport(9, save)),
         [save](const peer::ClientMessage& m) {
             // 573 bytes: header plus the 564-byte record. Resource counts are 4 bytes each from
             // offset 4, so slot 10 sits at 4 + 40; money is 8 bytes at 48; item slots are 7 bytes
             // from 56, three single bytes then a 4-byte value, so slot 69 starts at 56 + 69 × 7 =
             // 539 and ends at 546.
             const auto& r = std::get<peer::SaveStateReport>(m.payload);
             EXPECT_EQ(peer::readU32(&r.record[4]), 3u);
             EXPECT_EQ(peer::readU32(&r.record[4 + 40]), 999999u);
             EXPECT_EQ(peer::readU64(&r.record[48]), save.money);
             EXPECT_EQ(Bytes(r.record.begin() + 56, r.record.begin() + 63), bytes({{1, 2, 3}, u32(0xCAFEBABEu)}));
             EXPECT_EQ(Bytes(r.record.begin() + 539, r.record.begin() + 546), bytes({{1, 5, 4}, u32(7)}));
             // Besides the raw record, the peer decodes the location into its own fields, and
             // these must match the sample's flag, town, position and yaw.
             EXPECT_EQ(r.location.hasPosition, 1);
             EXPECT_EQ(r.location.town, 6);
             EXPECT_EQ(r.location.position.x, -91.5f);
             EXPECT_EQ(r.location.position.y, 1.4f);
             EXPECT_EQ(r.location.position.z, 54.25f);
             EXPECT_EQ(r.location.yaw, -2.5f);
         }},
    };
    return cases;
}

// For each case: the type byte matches, the builder's length and the peer's size table agree, the
// sequence is 0 except on the transform, and the decoded payload holds what was built.
TEST(PeerWire, EveryClientMessageHasItsExactSizeAndThePeerReadsEachField) {
    for (const ClientCase& c : clientCases()) {
        // Tags each failure with the type byte, as all cases run inside one test.
        SCOPED_TRACE(int(c.type));
        // ASSERT returns from the whole test: with a wrong type byte every later read would be of
        // some other message.
        ASSERT_EQ(c.bytes[0], c.type);
        EXPECT_EQ(c.bytes.size(), c.size);
        // The peer's table of expected lengths must give the same size as the client's builder for
        // every type.
        EXPECT_EQ(peer::clientMessageSize(c.type), c.size);
        if (c.type != 2) {
            // Bytes 5 to 8 hold the little-endian sequence, after the type byte and the 4-byte
            // sender; their OR is 0 only when all four are.
            EXPECT_EQ(c.bytes[5] | c.bytes[6] | c.bytes[7] | c.bytes[8], 0); // sequence 0
        }
        c.check(decoded(c.bytes));
    }
}

// Pins byte positions on both sides, so a layout change that client and peer made in step with
// each other is still caught.
TEST(PeerWire, GoldenBytes) {
    // LoginRequest("abc", "pw1") as the peer expects it, byte by byte.
    Bytes login(105, 0);
    // 0x18 is type 24, the login request. The 105 bytes are the 9-byte header, a 32-byte username
    // field at 9 and a 64-byte password field at 41; the zero bytes after each text pad its field.
    login[0] = 0x18;
    login[9] = 'a', login[10] = 'b', login[11] = 'c';
    login[41] = 'p', login[42] = 'w', login[43] = '1';
    peer::ClientMessage m = decoded(login);
    EXPECT_EQ(std::get<peer::LoginRequest>(m.payload).username, "abc");
    EXPECT_EQ(std::get<peer::LoginRequest>(m.payload).password, "pw1");

    // The client's PlayerTransform: sender 0x01020304 at byte 1, max health 1.5 at byte 42.
    net::PlayerTransformFields fields;
    // Only max health is set; every other field keeps its default value.
    fields.maxHealth = 1.5f;
    const auto transform = net::buildPlayerTransform(0x01020304u, 1, fields);
    // Sender 0x01020304 is stored least significant byte first.
    EXPECT_EQ(Bytes(transform.begin() + 1, transform.begin() + 5), Bytes({0x04, 0x03, 0x02, 0x01}));
    // 1.5f is 0x3FC00000 in IEEE-754 single precision, so little-endian 00 00 C0 3F.
    EXPECT_EQ(Bytes(transform.begin() + 42, transform.begin() + 46), Bytes({0x00, 0x00, 0xC0, 0x3F}));
    // And the peer writes the same little-endian forms.
    const Bytes hit = peer::encodePlayerHit(0x01020304u, 1.5f);
    // The peer's 17-byte PlayerHit: after the header come the target id and the damage, written
    // little-endian like the client's.
    EXPECT_EQ(Bytes(hit.begin() + 9, hit.end()), Bytes({0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0xC0, 0x3F}));
}

// The login replies the peer builds, read by the client's login connection.
TEST(PeerWire, LoginRepliesDecodeInTheClient) {
    // The replies reach the client only through handleBinaryMessage below.
    quoravel::auth::LiveAuthNetworkClient client("ws://127.0.0.1:1/");
    std::vector<std::string> seen;
    // Each callback prints its arguments into one string, so a single vector comparison checks
    // which callbacks ran, in what order, and with what values.
    client.onRegisterResponse = [&](bool ok, uint64_t value, shared::AuthErrorCode code) {
        seen.push_back("register " + std::to_string(ok) + " " + std::to_string(value) + " " +
                       std::to_string(int(code)));
    };
    client.onLoginResponse = [&](bool ok, uint64_t loginValue, uint64_t session, const shared::SavedLoginLocation& l,
                                 shared::AuthErrorCode code) {
        seen.push_back("login " + std::to_string(ok) + " " + std::to_string(loginValue) + " " +
                       std::to_string(session) + " " + std::to_string(int(code)) + " " + std::to_string(l.town) +
                       " " + std::to_string(l.hasPosition) + " " + std::to_string(l.x) + " " + std::to_string(l.y) +
                       " " + std::to_string(l.z) + " " + std::to_string(l.yaw));
    };
    client.onServerListResponse = [&](const std::vector<quoravel::auth::AuthServerListing>& servers) {
        std::string line = "servers";
        for (const auto& s : servers) line += " " + std::to_string(s.id) + ":" + s.name + ":" + std::to_string(s.online);
        seen.push_back(line);
    };
    // Town 3 with position flag 1, position (1.5, 2, −3.25) and yaw 0.5; the login line prints
    // town before the flag.
    peer::SavedLocation location{3, 1, {1.5f, 2.0f, -3.25f}, 0.5f};
    const std::vector<peer::ServerEntry> servers = {{1, "Harbor", true}, {2, "Ridge", false}};
    // A refused registration with value 5 and code 2, an accepted login with code 0, and a
    // two-entry server list, fed one after another.
    for (const Bytes& reply : {peer::encodeRegisterResponse(false, 5, 2),
                               peer::encodeLoginResponse(true, 77, 0x1122334455667788ull, 0, location),
                               peer::encodeServerList(servers)}) {
        client.handleBinaryMessage(reply.data(), reply.size());
    }
    // std::to_string prints floats with six decimals and the 64-bit session in decimal:
    // 1234605616436508552 is 0x1122334455667788.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "register 0 5 2",
                        "login 1 77 1234605616436508552 0 3 1 1.500000 2.000000 -3.250000 0.500000",
                        "servers 1:Harbor:1 2:Ridge:0",
                    }));
}

TEST(PeerWire, BatchesAndDeathsDecodeInTheClient) {
    // Avatar records hold id, position, yaw, animation state, health and max health; the second
    // record differs from the first in every field.
    const peer::AvatarRecord avatars[] = {{5, {1, 2, 3}, 0.5f, 6, 80, 100}, {9, {-4, 0, 7}, -1, 1, 1.5f, 2}};
    Bytes batch;
    // Writes the 9-byte header, the batch time as a float, a 2-byte count and then the records.
    peer::encodeAvatarBatch(batch, 12.75f, avatars);
    float time = 0;
    std::vector<net::AvatarSnapshotRecord> a;
    // ASSERT, because the reads below index two records.
    ASSERT_TRUE(net::parseAvatarSnapshotBatch(batch, time, a));
    EXPECT_EQ(time, 12.75f);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].networkId, 9u);
    EXPECT_EQ(a[1].position.x, -4.0f);
    EXPECT_EQ(a[1].position.z, 7.0f);
    EXPECT_EQ(a[1].yaw, -1.0f);
    EXPECT_EQ(a[0].animationState, 6);
    EXPECT_EQ(a[1].health, 1.5f);
    EXPECT_EQ(a[1].maxHealth, 2.0f);

    // Animal records hold id, species, position, yaw, health, max health, tier and loot seed.
    const peer::AnimalRecord animals[] = {{5003, 4, {10, 0.4f, -20}, 1.25f, 33, 130, 3, 0xDEADBEEFu}};
    // Reuses batch: the animal parse reading exactly one record relies on the encoder replacing
    // what the avatar batch left there.
    peer::encodeAnimalBatch(batch, 3.5f, animals);
    std::vector<net::AnimalSnapshotRecord> b;
    ASSERT_TRUE(net::parseAnimalSnapshotBatch(batch, time, b));
    EXPECT_EQ(time, 3.5f);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].networkId, 5003u);
    EXPECT_EQ(b[0].species, 4);
    EXPECT_EQ(b[0].x, 10.0f);
    EXPECT_EQ(b[0].z, -20.0f);
    EXPECT_EQ(b[0].yaw, 1.25f);
    EXPECT_EQ(b[0].health, 33.0f);
    EXPECT_EQ(b[0].maxHealth, 130.0f);
    EXPECT_EQ(b[0].tier, 3);
    EXPECT_EQ(b[0].lootSeed, 0xDEADBEEFu);

    // An empty batch still carries its time and count.
    peer::encodeAvatarBatch(batch, 1.0f, {});
    // 15 bytes: 9 of header, 4 for the time and 2 for a count of 0.
    EXPECT_EQ(batch.size(), 15u);
    EXPECT_TRUE(net::parseAvatarSnapshotBatch(batch, time, a));
    EXPECT_TRUE(a.empty());

    // 35 bytes: header, animal id, species byte, position, killer id, tier byte and loot seed.
    const Bytes died = peer::encodeAnimalDied(animals[0], 42);
    ASSERT_EQ(died.size(), 35u);
    // parseAnimalDied takes a fixed 35-byte array, so the vector is copied into one first.
    std::array<uint8_t, 35> whole{};
    std::copy(died.begin(), died.end(), whole.begin());
    const net::AnimalDiedFields d = net::parseAnimalDied(whole);
    EXPECT_EQ(d.animalId, 5003u);
    EXPECT_EQ(d.species, 4);
    EXPECT_EQ(d.x, 10.0f);
    EXPECT_EQ(d.z, -20.0f);
    EXPECT_EQ(d.killerId, 42u);
    EXPECT_EQ(d.tier, 3);
    EXPECT_EQ(d.lootSeed, 0xDEADBEEFu);
}

// The game messages the peer builds, through the client's own receive path.
class PeerToClient : public ConnectedSessionFixture {};

TEST_F(PeerToClient, GameMessagesDecodeInTheClient) {
    // 1: a fresh session learns its id and connection value.
    receive(peer::encodeConnectResponse(31, 0x0A0B0C0D0E0F1011ull));
    // Each message goes into the client's receive path; its effects are read only after update
    // runs.
    receive(peer::encodePlayerName(12, "Wanderer 1"));
    receive(peer::encodeChat(1, "Rin", "see you at the well"));
    receive(peer::encodeCampfireSync(62.5f));
    // Level 4 with 20 experience.
    receive(peer::encodeLevelSync(4, 20));
    update(0.0f);
    EXPECT_EQ(network.connection.assignedEntityId, 31u);
    EXPECT_EQ(network.connection.connectionValue, 0x0A0B0C0D0E0F1011ull);
    EXPECT_EQ(network.playerNames[12], "Wanderer 1");
    ASSERT_FALSE(state.chatMessages.empty());
    EXPECT_EQ(state.chatMessages.back().channel, 1);
    EXPECT_EQ(state.chatMessages.back().sender, "Rin");
    EXPECT_EQ(state.chatMessages.back().text, "see you at the well");
    EXPECT_EQ(state.campfireFuel, 62.5f);
    EXPECT_EQ(state.playerLevel, 4);
    EXPECT_EQ(state.playerExperience, 20.0f);

    // 60: the record reaches the save-state tracker unchanged.
    const net::CharacterSaveState save = sampleSaveState();
    // The client's own report minus its 9-byte header is the kSaveRecordSize-byte record the peer
    // sends back in a sync.
    const auto report = net::buildCharacterSaveStateReport(31, save);
    std::array<uint8_t, peer::kSaveRecordSize> record{};
    std::copy(report.begin() + 9, report.end(), record.begin());
    receive(peer::encodeSaveStateSync(record));
    update(0.0f);
    // A sync turns the tracker's reporting on and makes the record its last reported state.
    EXPECT_TRUE(network.saveStateReports.reportingEnabled);
    EXPECT_EQ(network.saveStateReports.lastReported.money, save.money);
    EXPECT_EQ(network.saveStateReports.lastReported.town, 6);
    EXPECT_EQ(network.saveStateReports.lastReported.position.z, 54.25f);
    EXPECT_EQ(network.saveStateReports.lastReported.items[69].seed, 7u);

    // Duel and trade replies.
    receive(peer::encodeIdMessage(peer::msg::DuelChallengeReceived, 12));
    update(0.0f);
    EXPECT_EQ(state.duelChallengerId, 12u);
    // Duel 5 between player 12 and this session's own id, 31.
    receive(peer::encodeDuelStarted(5, 12, 31));
    update(0.0f);
    EXPECT_EQ(state.duelId, 5u);
    // The winner, 31, is the session's own id, so the duel counts as won and the duel id returns
    // to 0.
    receive(peer::encodeDuelEnded(5, 31));
    update(0.0f);
    EXPECT_EQ(state.duelId, 0u);
    EXPECT_TRUE(state.duelWon);

    receive(peer::encodeIdMessage(peer::msg::TradeRequestReceived, 12));
    update(0.0f);
    EXPECT_EQ(state.tradeRequesterId, 12u);
    // Trade 9 accepted with partner 12; the client's trade state becomes 2.
    receive(peer::encodeTradeAnswerResult(9, 12, true));
    update(0.0f);
    EXPECT_EQ(state.tradeId, 9u);
    EXPECT_EQ(state.tradeState, 2);
    // Kind 3 of value 4000 in trade 9; this and the ready message below are both applied by the
    // one update.
    receive(peer::encodeTradePartnerOffer(9, 3, 4000));
    receive(peer::encodeIdMessage(peer::msg::TradePartnerReady, 9));
    update(0.0f);
    EXPECT_EQ(state.tradePartnerOfferKind, 3);
    EXPECT_EQ(state.tradePartnerOfferValue, 4000u);
    EXPECT_TRUE(state.tradePartnerReady);
    // Trade 9 cancelled with reason 1: the trade state returns to 0 and the reason is kept.
    receive(peer::encodeTradeCancelled(9, 1));
    update(0.0f);
    EXPECT_EQ(state.tradeState, 0);
    EXPECT_EQ(state.tradeCancelReason, 1);

    // Cash shop: the whole catalogue, a top-up and a purchase.
    receive(peer::encodeCashShopCatalog(250, peer::PeerWorld::catalogue()));
    update(0.0f);
    EXPECT_EQ(state.diamondBalance, 250);
    ASSERT_EQ(state.cashShopListings.size(), peer::PeerWorld::catalogue().size());
    for (size_t i = 0; i < state.cashShopListings.size(); ++i) {
        const peer::Listing& l = peer::PeerWorld::catalogue()[i];
        EXPECT_EQ(state.cashShopListings[i].listingId, l.listingId);
        EXPECT_EQ(state.cashShopListings[i].category, l.category);
        EXPECT_EQ(state.cashShopListings[i].rarity, l.rarity);
        EXPECT_EQ(state.cashShopListings[i].priceDiamonds, l.priceDiamonds);
        EXPECT_EQ(state.cashShopListings[i].durationDays, l.durationDays);
        EXPECT_EQ(state.cashShopListings[i].guaranteeRolls, l.guaranteeRolls);
        EXPECT_EQ(state.cashShopListings[i].name, l.name);
    }
    receive(peer::encodeCashShopBalance(900));
    update(0.0f);
    EXPECT_EQ(state.diamondBalance, 900);
    // Result code 0 with balance 850: the client takes its balance from the purchase result too.
    receive(peer::encodeCashShopPurchaseResult(0, 850, 0, "Azure Cape"));
    update(0.0f);
    EXPECT_EQ(state.diamondBalance, 850);
}

TEST_F(PeerToClient, TheSkyAndTheKickDecodeInTheClient) {
    receive(peer::encodeConnectResponse(31, 7));
    // Time of day, weather intensity and lightning flash, in that order.
    receive(peer::encodeEnvironmentSync(0.625f, 0.5f, 1.0f));
    update(0.0f);
    EXPECT_EQ(environment.timeOfDay, 0.625f);
    EXPECT_EQ(environment.weatherIntensity, 0.5f);
    EXPECT_EQ(environment.lightningFlash, 1.0f);
    // A header-only message; after it the client counts as kicked and as offline.
    receive(peer::encodeSessionKicked());
    update(0.0f);
    EXPECT_TRUE(network.connection.kicked);
    EXPECT_FALSE(network.online());
}

// --- decoder robustness: prefixes, a trailing byte, bit flips and seeded random bytes, each in a heap
// buffer of exactly its size so that any read past the end trips the address sanitizer ---

using Feed = std::function<void(const uint8_t*, size_t)>;

// Feeds variants of `valid`; returns how many were fed.
size_t feedVariants(const Bytes& valid, const Feed& feed, std::mt19937& random, bool withPrefixes = true) {
    size_t fed = 0;
    auto exact = [&](const Bytes& b) {
        // An empty variant still gets a 1-byte allocation, while feed is told its size is 0.
        std::unique_ptr<uint8_t[]> heap(new uint8_t[b.size() ? b.size() : 1]);
        std::copy(b.begin(), b.end(), heap.get());
        feed(heap.get(), b.size());
        ++fed;
    };
    if (withPrefixes) {
        // Every strict prefix, from 0 bytes up to one short of the whole message.
        for (size_t n = 0; n < valid.size(); ++n) exact(Bytes(valid.begin(), valid.begin() + n));
    }
    Bytes longer = valid;
    // One byte too many.
    longer.push_back(0xA5);
    exact(longer);
    // Single-bit flips: every bit of a message up to 64 bytes, every 37th bit of a longer one. A
    // 573-byte save report has 4584 bits, so it gets flips at 0, 37, …, 4551: 124 variants.
    for (size_t bit = 0; bit < valid.size() * 8; bit += valid.size() > 64 ? 37 : 1) {
        Bytes flipped = valid;
        flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
        exact(flipped);
    }
    for (int i = 0; i < 40; ++i) {
        // Random lengths from 0 up to 15 bytes past the valid size.
        Bytes noise(random() % (valid.size() + 16));
        for (uint8_t& b : noise) b = uint8_t(random());
        if (!noise.empty() && i % 2 == 0) noise[0] = valid[0]; // past the type check
        exact(noise);
    }
    return fed;
}

TEST(PeerDecoders, MalformedClientMessagesAreDroppedWithTheirReasonCounted) {
    // A fixed seed, so the random variants are the same on every run.
    std::mt19937 random(1234);
    peer::test::RecordingSink sink;
    peer::PeerOptions options;
    // Auto-registration lets connection 1's login below succeed without an account; 1000
    // iterations keep its hash cheap.
    options.autoRegister = true;
    options.pbkdf2Iterations = 1000;
    peer::PeerWorld world(options, sink);
    for (const ClientCase& c : clientCases()) {
        SCOPED_TRACE(int(c.type));
        // Prefixes and the trailing byte are all wrong sizes.
        const auto wrongBefore = world.dropped(peer::DropReason::WrongSize) +
                                 world.dropped(peer::DropReason::ShorterThanHeader);
        // n below size sends a strict prefix, and n equal to size sends the whole message plus a
        // zero byte. That makes size + 1 datagrams, each of which must raise exactly one of the
        // two counters by one.
        for (size_t n = 0; n <= c.bytes.size(); ++n) {
            Bytes b(c.bytes.begin(), c.bytes.begin() + std::min(n, c.bytes.size()));
            if (n == c.bytes.size()) b.push_back(0);
            std::unique_ptr<uint8_t[]> heap(new uint8_t[b.size() + (b.empty() ? 1 : 0)]);
            std::copy(b.begin(), b.end(), heap.get());
            // Through the datagram path, where the world counts each drop under its reason.
            world.datagram(std::span<const uint8_t>(heap.get(), b.size()));
        }
        EXPECT_EQ(world.dropped(peer::DropReason::WrongSize) + world.dropped(peer::DropReason::ShorterThanHeader),
                  wrongBefore + c.bytes.size() + 1);
        // Whatever else arrives, the decoder reads only inside the buffer and says why it refused.
        feedVariants(c.bytes, [](const uint8_t* data, size_t size) {
            peer::ClientMessage out;
            const peer::DropReason reason = peer::decodeClientMessage(std::span<const uint8_t>(data, size), out);
            // Any reason returned lies inside the enum and has a printable name.
            EXPECT_LT(reason, peer::DropReason::Count);
            EXPECT_NE(peer::dropReasonName(reason), "unknown");
        }, random, false);
    }
    // And the world survives all of it on live connections of both roles.
    world.opened(1);
    world.received(1, peer::test::cat({peer::test::head(24), peer::test::field("zed", 32), peer::test::field("pw", 64)}));
    world.opened(2);
    for (const ClientCase& c : clientCases()) {
        // Each variant, prefixes included this time, goes to both connections and as a datagram.
        feedVariants(c.bytes, [&](const uint8_t* data, size_t size) {
            world.received(1, std::span<const uint8_t>(data, size));
            world.received(2, std::span<const uint8_t>(data, size));
            world.datagram(std::span<const uint8_t>(data, size));
        }, random);
    }
    // A tick after the flood runs the world's periodic work over whatever state the flood left.
    world.tick(1.0);
}



// Every server message the peer builds, fed malformed to the client's decoders.
std::vector<Bytes> serverMessages() {
    // One record each is enough for the batch decoders.
    const peer::AvatarRecord avatars[] = {{5, {1, 2, 3}, 0.5f, 6, 80, 100}};
    const peer::AnimalRecord animals[] = {{5003, 4, {10, 0.4f, -20}, 1.25f, 33, 130, 3, 7}};
    Bytes avatarBatch, animalBatch;
    peer::encodeAvatarBatch(avatarBatch, 2.0f, avatars);
    peer::encodeAnimalBatch(animalBatch, 2.0f, animals);
    // A zero record with the location flag at 546 set to 1 and the town at 547 set to 2, so the
    // location part of the record is not empty.
    std::array<uint8_t, peer::kSaveRecordSize> record{};
    record[546] = 1;
    record[547] = 2;
    // Valid arguments throughout, so each message is a plain example of its type before it is cut
    // or scrambled.
    return {
        peer::encodeConnectResponse(31, 99), peer::encodePlayerName(12, "Wanderer 1"),
        peer::encodePlayerHit(31, 2.0f), peer::encodeArrowVolley({{1, 2, 3}, {0, 1, 0}, 1, 31}),
        peer::encodeChat(0, "Rin", "hi"), peer::encodeCampfireSync(50), peer::encodeHarvest(0, 77),
        peer::encodeDropPickUp(5), peer::encodeIdMessage(peer::msg::DuelChallengeReceived, 12),
        peer::encodeDuelAnswerResult(true), peer::encodeDuelStarted(1, 12, 31), peer::encodeDuelEnded(1, 12),
        peer::encodeIdMessage(peer::msg::TradeRequestReceived, 12), peer::encodeTradeAnswerResult(1, 12, true),
        peer::encodeTradePartnerOffer(1, 1, 2), peer::encodeIdMessage(peer::msg::TradePartnerReady, 1),
        peer::encodeIdMessage(peer::msg::TradeCompleted, 1), peer::encodeTradeCancelled(1, 1),
        peer::encodeCashShopCatalog(5, peer::PeerWorld::catalogue()),
        peer::encodeCashShopPurchaseResult(0, 1, 0, "Hat"), peer::encodeCashShopBalance(3),
        peer::encodeLevelSync(2, 3), peer::encodeSaveStateSync(record), avatarBatch, animalBatch,
        peer::encodeAnimalDied(animals[0], 31), peer::encodeEnvironmentSync(0.5f, 0.25f, 0.0f),
        peer::encodeCashShopPurchaseResult(3, 1, 0, ""),
        peer::encodeSessionKicked(), // last: it ends the session
    };
}

TEST_F(PeerToClient, MalformedServerMessagesAreDroppedSilently) {
    std::mt19937 random(99);
    for (const Bytes& valid : serverMessages()) {
        SCOPED_TRACE(int(valid[0]));
        // Each truncated prefix is dropped without a line.
        for (size_t n = 0; n < std::min<size_t>(valid.size(), 40); ++n) {
            LogCapture log;
            // One spare byte, so an empty prefix still gets an allocation.
            std::unique_ptr<uint8_t[]> heap(new uint8_t[n + 1]);
            std::copy(valid.begin(), valid.begin() + n, heap.get());
            network.handlers->dispatch(heap.get(), n);
            // A prefix shorter than the header, or shorter than the client's minimum size for its
            // type, must be dropped without any log line; longer prefixes are only required to be
            // read without crashing.
            if (n < 9 || n < net::minimumReceivedPacketSize(quoravel::shared::PacketType(valid[0]))) {
                EXPECT_EQ(log.all(), "") << n;
            }
        }
        // The full set of variants, prefixes included, through the same dispatcher.
        feedVariants(valid, [&](const uint8_t* data, size_t size) { network.handlers->dispatch(data, size); },
                     random);
        update(0.0f); // applies the queued batches and events
        // The pure readers as well.
        feedVariants(valid, [](const uint8_t* data, size_t size) {
            float time = 0;
            std::vector<net::AvatarSnapshotRecord> a;
            std::vector<net::AnimalSnapshotRecord> b;
            net::parseAvatarSnapshotBatch(std::span<const uint8_t>(data, size), time, a);
            net::parseAnimalSnapshotBatch(std::span<const uint8_t>(data, size), time, b);
            net::CharacterSaveState s;
            // The save-state reader gets only the bytes after the 9-byte header; inputs shorter
            // than the header have no body to give it.
            if (size >= 9) net::readCharacterSaveState(s, std::span<const uint8_t>(data + 9, size - 9));
        }, random);
    }
}

TEST(ClientDecoders, LoginRepliesFedMalformedNeverCrash) {
    std::mt19937 random(7);
    quoravel::auth::LiveAuthNetworkClient client("ws://127.0.0.1:1/");
    int calls = 0;
    // Every callback only counts, so the test can tell whether any reply was accepted.
    client.onRegisterResponse = [&](bool, uint64_t, shared::AuthErrorCode) { ++calls; };
    client.onLoginResponse = [&](bool, uint64_t, uint64_t, const shared::SavedLoginLocation&,
                                 shared::AuthErrorCode) { ++calls; };
    client.onServerListResponse = [&](const std::vector<quoravel::auth::AuthServerListing>&) { ++calls; };
    const std::vector<peer::ServerEntry> servers = {{1, "A", true}};
    for (const Bytes& valid : {peer::encodeRegisterResponse(true, 1, 0),
                               peer::encodeLoginResponse(true, 1, 2, 0, peer::SavedLocation{}),
                               peer::encodeServerList(servers)}) {
        calls = 0;
        // Each strict prefix of a valid reply must reach no callback.
        for (size_t n = 0; n < valid.size(); ++n) {
            std::unique_ptr<uint8_t[]> heap(new uint8_t[n + 1]);
            std::copy(valid.begin(), valid.begin() + n, heap.get());
            client.handleBinaryMessage(heap.get(), n);
        }
        EXPECT_EQ(calls, 0) << int(valid[0]); // no prefix is read
        // Variants without prefixes: calls is no longer checked, so only crashes and sanitizer
        // reports would fail here.
        feedVariants(valid, [&](const uint8_t* data, size_t size) { client.handleBinaryMessage(data, size); },
                     random, false);
    }
}

} // namespace
} // namespace vendrel::test
