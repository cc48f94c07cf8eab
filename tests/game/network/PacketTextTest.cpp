/*
 * Checks how text goes into and comes out of fixed-size packet fields. packetTextCutLength keeps
 * at most fieldSize − 1 bytes, so a zero terminator always fits, and it backs off to the start of
 * any UTF-8 character that would otherwise be split. writePacketText copies that many bytes and
 * zero-fills the rest of the field. readPacketText takes bytes up to the first zero, or the whole
 * field if there is none, so what is written reads back as the cut text.
 */
#include "game/network/PacketText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendrel::quoravel::network {
namespace {

using Bytes = std::vector<uint8_t>;

const std::string kTwoByte = "\xC3\xA2";       // â
const std::string kThreeByte = "\xE1\xBA\xA1";  // ạ
// The longest UTF-8 sequence: a lead byte and three continuation bytes.
const std::string kFourByte = "\xF0\x9F\x90\x89";

struct CutCase {
    const char* label;
    std::string text;
    size_t fieldSize;
    size_t expected;
};

TEST(PacketText, CutsAtACharacterBoundaryBelowTheFieldSize) {
    // In a 64-byte field the limit is 63: 62 ASCII bytes plus a two-byte character would end at
    // index 63, so the cut falls back to 62. Forty continuation bytes never start a character, so
    // 0 are kept, and a field of 0 or 1 byte keeps none.
    const CutCase cases[] = {
        {"empty", "", 64, 0},
        {"63 ASCII bytes fit whole", std::string(63, 'a'), 64, 63},
        {"64 ASCII bytes keep 63", std::string(64, 'a'), 64, 63},
        {"far longer ASCII keeps 63", std::string(300, 'a'), 64, 63},
        {"index 63 continues a two-byte character", std::string(62, 'a') + kTwoByte, 64, 62},
        {"two-byte character ends at index 62", std::string(61, 'a') + kTwoByte + "b", 64, 63},
        {"31 bytes fit a 32-byte field", std::string(31, 'u'), 32, 31},
        {"32 bytes cut to 31", std::string(32, 'u'), 32, 31},
        {"three-byte character at 30..32", std::string(30, 'u') + kThreeByte, 32, 30},
        {"four-byte character at 29..32", std::string(29, 'u') + kFourByte, 32, 29},
        {"Vietnamese text shorter than the field", "Nguy\xE1\xBB\x85n", 32, 8},
        {"only continuation bytes", std::string(40, '\x80'), 32, 0},
        {"field of one byte holds only the terminator", "a", 1, 0},
        {"field of zero bytes holds nothing", "a", 0, 0},
        {"e-mail above 127 bytes", std::string(126, 'e') + kThreeByte, 128, 126},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(packetTextCutLength(c.text, c.fieldSize), c.expected);
    }
}

TEST(PacketText, WriteCopiesTheFittingBytesAndZeroFillsTheRest) {
    struct WriteCase {
        std::string text;
        size_t copied;
    };
    const WriteCase cases[] = {
        {"", 0},
        {"hai", 3},
        {std::string(63, 'n'), 63},
        {std::string(64, 'n'), 63},
        {std::string(62, 'n') + kTwoByte, 62},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.text.size());
        // The 0xEE filler shows that every byte after the copied text is rewritten to zero.
        Bytes field(64, 0xEE);
        ASSERT_EQ(writePacketText(field, c.text), c.copied);
        EXPECT_EQ(Bytes(field.begin(), field.begin() + long(c.copied)),
                  Bytes(c.text.begin(), c.text.begin() + long(c.copied)));
        EXPECT_EQ(Bytes(field.begin() + long(c.copied), field.end()), Bytes(64 - c.copied, 0));
    }
}

TEST(PacketText, ReadStopsAtTheFirstZeroOrTakesTheWholeField) {
    Bytes full(64, 'x');
    // A field with no zero byte reads as all 64 bytes, so the reader stops at the field's end.
    EXPECT_EQ(readPacketText(full), std::string(64, 'x'));

    Bytes padded(64, 0);
    padded[0] = 'a';
    padded[1] = 'b';
    padded[3] = 'c';  // after the terminator: not part of the text
    EXPECT_EQ(readPacketText(padded), "ab");

    EXPECT_EQ(readPacketText(Bytes(64, 0)), "");
    EXPECT_EQ(readPacketText(std::span<const uint8_t>()), "");
}

TEST(PacketText, WrittenTextReadsBackAsTheCutText) {
    const std::string name = std::string(60, 'a') + kFourByte + "tail";
    Bytes field(64, 0);
    // 60 ASCII bytes and then a four-byte character: 60 + 4 = 64 is more than the 63 that fit, so
    // the copy stops at 60 and the read gives those same 60 back.
    size_t copied = writePacketText(field, name);
    EXPECT_EQ(copied, 60u);
    EXPECT_EQ(readPacketText(field), name.substr(0, copied));
}

} // namespace
} // namespace vendrel::quoravel::network
