/*
 * Checks each outgoing message builder byte for byte against a written layout, and checks that its
 * size equals the packet catalogue's sent size for the type. The layouts show a 9-byte header of
 * the type byte and two little-endian 32-bit fields. Payload numbers follow in little-endian
 * order, and text sits in fixed, zero-padded fields. A second test checks how overlong text is
 * cut.
 */
#include "game/network/GameMessages.h"
#include "game/network/PacketCatalogue.h"
#include "tests/game/network/NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace vendrel::test {
namespace {

using namespace quoravel::network;
using quoravel::shared::PacketType;
using quoravel::shared::TownId;

// Copies a fixed-size MessageBytes into Bytes so messages of different lengths fit one table and
// compare directly.
template <size_t N>
Bytes asBytes(const MessageBytes<N>& message) {
    return Bytes(message.begin(), message.end());
}

struct MessageCase {
    const char* name;
    PacketType type;
    Bytes built;
    Bytes expected;
};

TEST(GameMessages, EachMessageIsBuiltByteByByte) {
    PlayerTransformFields transform;
    // Distinct bytes make the expected 08-down-to-01 order prove a little-endian write.
    transform.connectionValue = 0x0102030405060708ull;
    transform.sessionClock = 2.0f;
    transform.position = core::Vec3{1.0f, -0.5f, 0.5f};
    transform.yaw = 0.5f;
    transform.animationState = 3;
    transform.health = 60.0f;
    transform.maxHealth = 100.0f;

    // ConnectRequest is a zero header, a 64-byte name field padded after 'Lan', then the 64-bit
    // value in little-endian order. Later cases show 300 as 2C 01 00 00 and 0x100000002 as 2 0 0 0
    // 1 0 0 0.
    const MessageCase cases[] = {
        {"ConnectRequest", PacketType::ConnectRequest, asBytes(buildConnectRequest("Lan", 0x8877665544332211ull)),
         bytes({{0, 0, 0, 0, 0, 0, 0, 0, 0}, {'L', 'a', 'n'}, zeros(61),
                {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}})},
        {"PlayerTransform", PacketType::PlayerTransform, asBytes(buildPlayerTransform(7, 3, transform)),
         {2, 7, 0, 0, 0, 3, 0, 0, 0,
          0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
          0x00, 0x00, 0x00, 0x40,                          // session clock 2.0
          0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xBF,  // x 1.0, y -0.5
          0x00, 0x00, 0x00, 0x3F,                          // z 0.5
          0x00, 0x00, 0x00, 0x3F,                          // yaw 0.5
          3,                                               // draw_arrow
          0x00, 0x00, 0x70, 0x42, 0x00, 0x00, 0xC8, 0x42}}, // 60 of 100
        {"PlayerHit", PacketType::PlayerHit, asBytes(buildPlayerHit(7, 0x0A0B0C0D, 1.0f)),
         {8, 7, 0, 0, 0, 0, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0x00, 0x00, 0x80, 0x3F}},
        {"AnimalHit", PacketType::AnimalHit, asBytes(buildAnimalHit(0x01000000, 42, 2.0f)),
         {11, 0, 0, 0, 1, 0, 0, 0, 0, 42, 0, 0, 0, 0x00, 0x00, 0x00, 0x40}},
        {"ArrowVolleyEvent", PacketType::ArrowVolleyEvent,
         asBytes(buildArrowVolleyEvent(7, {1.0f, 2.0f, 0.5f}, {-0.5f, 0.0f, 1.0f}, kArrowTargetAnimal, 300)),
         {12, 7, 0, 0, 0, 0, 0, 0, 0,
          0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x3F,
          0x00, 0x00, 0x00, 0xBF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,
          2, 0x2C, 0x01, 0x00, 0x00}},
        {"ChatMessage", PacketType::ChatMessage, asBytes(buildChatMessage(7, 1, "Mai", "hi all")),
         bytes({header(14, 7), {1}, text("Mai", 64), text("hi all", 256)})},
        {"CampfireFuelAdded", PacketType::CampfireFuelAdded, asBytes(buildCampfireFuelAdded(7, 60.0f)),
         {16, 7, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x70, 0x42}},
        {"ResourceNodeHarvested", PacketType::ResourceNodeHarvested,
         asBytes(buildResourceNodeHarvested(7, 2, 0x00040005)),
         {19, 7, 0, 0, 0, 0, 0, 0, 0, 2, 0x05, 0x00, 0x04, 0x00}},
        {"DropPickUp", PacketType::DropPickUp, asBytes(buildDropPickUp(7, 0xFFFFFFFE)),
         {21, 7, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"TravelRequest", PacketType::TravelRequest, asBytes(buildTravelRequest(7, TownId::MistTown)),
         {20, 7, 0, 0, 0, 0, 0, 0, 0, 4}},
        {"LevelReport", PacketType::LevelReport, asBytes(buildLevelReport(7, 12, 0x100000002ull)),
         {58, 7, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.built, c.expected);
        // Catches a builder whose size drifts from the catalogue entry for its type.
        EXPECT_EQ(c.built.size(), sentPacketSize(c.type)) << "the catalogue's size";
    }
}

TEST(GameMessages, TextFieldsAreCutAtCharacterBoundariesAndAlwaysEndInZero) {
    const std::string longChat(300, 'a');
    const auto chat = buildChatMessage(1, 0, std::string(64, 'n'), longChat);
    // Chat text starts after the 9-byte header and the channel byte, at offset 10. A 64-character
    // name keeps 63 plus the zero, and 300 characters of text keep 255.
    EXPECT_EQ(Bytes(chat.begin() + 10, chat.begin() + 74), text(std::string(63, 'n'), 64));
    EXPECT_EQ(Bytes(chat.begin() + 74, chat.end()), text(std::string(255, 'a'), 256));

    // "é" is two bytes; at bytes 62 and 63 it would lose its zero terminator, so it goes whole.
    const std::string name = std::string(62, 'x') + "\xC3\xA9";
    const auto request = buildConnectRequest(name, 0);
    // ConnectRequest has no channel byte, so its name field spans bytes 9 to 73. The 64-byte name
    // drops the whole two-byte character and keeps 62 bytes.
    EXPECT_EQ(Bytes(request.begin() + 9, request.begin() + 73), text(std::string(62, 'x'), 64));
    const auto exact = buildConnectRequest(std::string(63, 'y'), 0);
    // Exactly 63 bytes fit together with the terminator, so they are kept whole.
    EXPECT_EQ(Bytes(exact.begin() + 9, exact.begin() + 73), text(std::string(63, 'y'), 64));
}

} // namespace
} // namespace vendrel::test
