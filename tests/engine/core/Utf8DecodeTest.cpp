#include "engine/core/Utf8Decode.h"

#include <gtest/gtest.h>

#include <string>

using vendrel::core::decodeUtf8;

TEST(DecodeUtf8, Table)
{
    struct Case {
        std::string bytes;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"A\xC3\xA9", {0x41, 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x90\x80\x80", {0x10000}},
        {"\x80" "A", {0x41}},         // stray continuation byte
        {"\xFF" "A", {0x41}},         // invalid lead byte
        {"\xC3" "AB", {0x42}},        // broken sequence swallows the offending byte
        {"A\xC3", {0x41}},            // truncated tail
        {"\xE4" "A", {}},             // truncated tail drops even non-continuation bytes
        {"\xC0\x80", {0}},            // overlong kept as decoded
        {"\xED\xA0\x80", {0xD800}},   // surrogate kept
        {"\xF7\xBF\xBF\xBF", {0x1FFFFF}},
        {std::string("a\0b", 3), {0x61, 0, 0x62}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeUtf8(c.bytes), c.expected) << "input size " << c.bytes.size();
    }
}
