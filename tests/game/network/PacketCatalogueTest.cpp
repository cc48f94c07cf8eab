/*
 * Pins the packet catalogue. For each listed type number it checks the exact size the client
 * sends, the smallest size it will read, which connection accepts the type, and its name. kSizes
 * is the whole catalogue: a row with sent 0 is only received, a row with minimum 0 is only sent,
 * and a row with both goes both ways. The helper message builds a zero-filled buffer whose first
 * byte is the type. That is all isReadablePacket is shown to need, since it judges a buffer by its
 * connection, first byte and length.
 */
#include "game/network/PacketCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vendrel::quoravel::network {
namespace {

using shared::PacketType;
using Bytes = std::vector<uint8_t>;

struct SizeRow {
    int type;
    size_t sent;
    size_t minimum;
};

// The whole catalogue: exact sizes sent, smallest sizes read.
const SizeRow kSizes[] = {
    {0, 81, 0},   {1, 0, 21},    {2, 46, 0},    {3, 0, 9},     {7, 0, 77},    {8, 17, 17},  {9, 0, 21},
    {10, 0, 9},   {11, 17, 0},   {12, 38, 38},  {13, 0, 35},   {14, 330, 330}, {15, 0, 13}, {16, 13, 0},
    {19, 14, 14}, {20, 10, 0},   {21, 13, 13},  {22, 233, 0},  {23, 0, 19},   {24, 105, 0}, {25, 0, 45},
    {26, 9, 0},   {27, 0, 562},  {28, 13, 0},   {29, 0, 13},   {30, 14, 0},   {31, 0, 10},  {32, 0, 21},
    {33, 0, 18},  {35, 13, 0},   {36, 0, 13},   {37, 14, 0},   {38, 0, 18},   {39, 18, 0},  {40, 0, 18},
    {41, 13, 0},  {42, 0, 13},   {43, 13, 0},   {44, 0, 13},   {45, 13, 0},   {46, 0, 14},  {51, 9, 0},
    {52, 0, 2773}, {53, 13, 0},  {54, 0, 99},   {55, 13, 0},   {56, 0, 17},   {57, 0, 21},  {58, 21, 0},
    {59, 0, 9},   {60, 0, 573},  {61, 573, 0},
};

// Exactly the rows with a nonzero minimum, minus the three login replies 23, 25 and 27, which
// appear only in kReadOnLogin.
const std::set<int> kReadOnGame = {1,  3,  7,  8,  9,  10, 12, 13, 14, 15, 19, 21, 29, 31,
                                   32, 33, 36, 38, 40, 42, 44, 46, 52, 54, 56, 57, 59, 60};
const std::set<int> kReadOnLogin = {23, 25, 27};

// A number missing from kSizes must have no entry and be named "unknown", so any type added to the
// catalogue needs its row here.
TEST(PacketCatalogue, EveryListedNumberHasItsSizesAndNoOtherNumberExists) {
    std::set<int> listed;
    for (const SizeRow& row : kSizes) {
        SCOPED_TRACE(row.type);
        listed.insert(row.type);
        const PacketCatalogueEntry* entry = findPacketCatalogueEntry(uint8_t(row.type));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(int(entry->type), row.type);
        EXPECT_EQ(sentPacketSize(PacketType(row.type)), row.sent);
        EXPECT_EQ(minimumReceivedPacketSize(PacketType(row.type)), row.minimum);
        EXPECT_NE(packetTypeName(uint8_t(row.type)), "unknown");
    }
    // All 256 byte values are walked, so the gaps in the table, such as 4 to 6, 17, 18, 34 and 47
    // to 50, are covered too.
    for (int type = 0; type < 256; ++type) {
        if (!listed.count(type)) {
            SCOPED_TRACE(type);
            EXPECT_EQ(findPacketCatalogueEntry(uint8_t(type)), nullptr);
            EXPECT_EQ(packetTypeName(uint8_t(type)), "unknown");
        }
    }
    EXPECT_EQ(packetTypeName(uint8_t(PacketType::ChatMessage)), "ChatMessage");
}

TEST(PacketCatalogue, EachConnectionAcceptsExactlyItsServerMessages) {
    for (int type = 0; type < 256; ++type) {
        SCOPED_TRACE(type);
        // Each type must be accepted on exactly the connection whose set lists it and refused on
        // the other, so no server message is read on both links.
        EXPECT_EQ(isAcceptedOnConnection(PacketConnection::Game, uint8_t(type)), kReadOnGame.count(type) == 1);
        EXPECT_EQ(isAcceptedOnConnection(PacketConnection::Login, uint8_t(type)), kReadOnLogin.count(type) == 1);
    }
}

Bytes message(PacketType type, size_t size) {
    Bytes bytes(size, 0);
    // Size 0 gives an empty buffer with no type byte at all.
    if (size > 0) bytes[0] = uint8_t(type);
    return bytes;
}

// A type the client only sends, or a reply on the wrong connection, is unreadable at any size; a
// server message is readable from its minimum upward, e.g. ChatMessage at 330 and 331 but not 329.
TEST(PacketCatalogue, ReadableOnlyFromTheMinimumSizeOnAndAnyLongerSize) {
    struct Case {
        PacketConnection connection;
        PacketType type;
        size_t size;
        bool readable;
    };
    const Case cases[] = {
        {PacketConnection::Game, PacketType::SessionKicked, 9, true},
        {PacketConnection::Game, PacketType::SessionKicked, 8, false},
        {PacketConnection::Game, PacketType::ChatMessage, 329, false},
        {PacketConnection::Game, PacketType::ChatMessage, 330, true},
        {PacketConnection::Game, PacketType::ChatMessage, 331, true},
        {PacketConnection::Game, PacketType::AvatarSnapshotBatch, 9, true},
        {PacketConnection::Game, PacketType::PlayerTransform, 46, false},  // one the client sends
        {PacketConnection::Game, PacketType::LoginResponse, 45, false},    // a login reply on the game link
        {PacketConnection::Login, PacketType::LoginResponse, 44, false},
        {PacketConnection::Login, PacketType::LoginResponse, 45, true},
        {PacketConnection::Login, PacketType::RegisterResponse, 18, false},
        {PacketConnection::Login, PacketType::RegisterResponse, 19, true},
        {PacketConnection::Login, PacketType::ServerListResponse, 561, false},
        {PacketConnection::Login, PacketType::ServerListResponse, 562, true},
        {PacketConnection::Login, PacketType::ChatMessage, 330, false},
        {PacketConnection::Login, PacketType::LoginRequest, 105, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " of " << c.size << " bytes");
        Bytes bytes = message(c.type, c.size);
        EXPECT_EQ(isReadablePacket(c.connection, bytes.data(), bytes.size()), c.readable);
    }
    // A null buffer of length 0 is refused instead of being read.
    EXPECT_FALSE(isReadablePacket(PacketConnection::Game, nullptr, 0));
}

// A 9-byte message is a header alone, so it is readable only for the types whose minimum is 9 (3,
// 10 and 59 in kSizes) and dropped for every type with a payload.
TEST(PacketCatalogue, NineByteMessagesAreDroppedForEveryTypeWithAPayload) {
    for (int type : kReadOnGame) {
        SCOPED_TRACE(type);
        Bytes bytes = message(PacketType(type), 9);
        size_t minimum = minimumReceivedPacketSize(PacketType(type));
        EXPECT_EQ(isReadablePacket(PacketConnection::Game, bytes.data(), bytes.size()), minimum == 9);
    }
}

TEST(PacketCatalogue, EveryTruncatedPrefixOfAServerMessageIsDropped) {
    for (const SizeRow& row : kSizes) {
        if (row.minimum == 0) continue;
        // Each row is tested on the connection that accepts it, so the loop checks length and not
        // a connection refusal.
        PacketConnection connection = kReadOnLogin.count(row.type) ? PacketConnection::Login : PacketConnection::Game;
        Bytes bytes = message(PacketType(row.type), row.minimum);
        for (size_t size = 0; size < row.minimum; ++size) {
            // ASSERT stops the test at the first readable prefix, naming the type and length that
            // slipped through.
            ASSERT_FALSE(isReadablePacket(connection, bytes.data(), size)) << row.type << " at " << size;
        }
        EXPECT_TRUE(isReadablePacket(connection, bytes.data(), bytes.size())) << row.type;
    }
}

} // namespace
} // namespace vendrel::quoravel::network
