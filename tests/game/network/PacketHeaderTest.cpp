/*
 * Checks the nine-byte packet header: a type byte, then the sender id and the sequence as
 * little-endian 32-bit values with no padding between them. Reads and writes fail on short buffers
 * without touching their output, beginPacket also zeroes the payload, and the transform sequence
 * counter starts at 1 and wraps.
 */
#include "game/network/PacketHeader.h"
#include "game/network/PacketType.h"

#include <gtest/gtest.h>

#include <vector>

namespace vendrel::quoravel::network {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(PacketHeader, WritesTypeSenderAndSequenceLittleEndianPacked) {
    // The 0xEE filler would show in the comparison any byte the writer skipped.
    Bytes out(9, 0xEE);
    PacketHeader header{uint8_t(shared::PacketType::PlayerTransform), 0x04030201u, 0xA0B0C0D0u};
    ASSERT_EQ(writePacketHeader(out, header), kPacketHeaderSize);
    EXPECT_EQ(out, (Bytes{2, 0x01, 0x02, 0x03, 0x04, 0xD0, 0xC0, 0xB0, 0xA0}));

    PacketHeader read;
    ASSERT_TRUE(readPacketHeader(read, out));
    EXPECT_EQ(read.type, 2);
    EXPECT_EQ(read.senderId, 0x04030201u);
    EXPECT_EQ(read.sequence, 0xA0B0C0D0u);
}

TEST(PacketHeader, EveryTruncatedPrefixFailsToReadAndTrailingBytesAreIgnored) {
    Bytes message{59, 1, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB};
    for (size_t size = 0; size < kPacketHeaderSize; ++size) {
        SCOPED_TRACE(size);
        // Starting from 7s shows that a failed read leaves every field as it was.
        PacketHeader read{7, 7, 7};
        EXPECT_FALSE(readPacketHeader(read, std::span<const uint8_t>(message.data(), size)));
        EXPECT_EQ(read.type, 7);
        EXPECT_EQ(read.senderId, 7u);
        EXPECT_EQ(read.sequence, 7u);
    }
    PacketHeader read;
    ASSERT_TRUE(readPacketHeader(read, message));
    EXPECT_EQ(read.type, 59);
    EXPECT_EQ(read.senderId, 1u);
    EXPECT_EQ(read.sequence, 2u);
}

TEST(PacketHeader, ShortBufferIsLeftUntouched) {
    Bytes out(8, 0xEE);
    // A buffer one byte short of the header makes the write return 0 and leaves all eight bytes as
    // they were.
    EXPECT_EQ(writePacketHeader(out, PacketHeader{1, 2, 3}), 0u);
    EXPECT_EQ(out, Bytes(8, 0xEE));
}

TEST(PacketHeader, BeginPacketZeroFillsTheWholeMessage) {
    // beginPacket returns the header size, 9, and also zeroes the 37 payload bytes that follow.
    Bytes message(46, 0xEE);
    ASSERT_EQ(beginPacket(message, PacketHeader{uint8_t(shared::PacketType::PlayerTransform), 5, 1}), 9u);
    Bytes expected(46, 0);
    expected[0] = 2;
    expected[1] = 5;
    expected[5] = 1;
    EXPECT_EQ(message, expected);
}

TEST(PlayerTransformSequence, FirstTransformCarriesOneAndEachNextOneMore) {
    PlayerTransformSequence sequence;
    EXPECT_EQ(sequence.last, 0u);
    EXPECT_EQ(sequence.advance(), 1u);
    EXPECT_EQ(sequence.advance(), 2u);
    // Advancing from 0xFFFFFFFF wraps to 0 through unsigned arithmetic.
    sequence.last = 0xFFFFFFFFu;
    EXPECT_EQ(sequence.advance(), 0u);
}

} // namespace
} // namespace vendrel::quoravel::network
